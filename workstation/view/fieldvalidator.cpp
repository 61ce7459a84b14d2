/*
 * Judges a field's text: a character other than a digit, sign, point, comma or space makes it
 * Invalid, and FieldValue::read() decides between Acceptable and Intermediate for the rest.
 */
#include "fieldvalidator.h"

FieldValidator::FieldValidator(FieldKind kind, QObject *parent) : QValidator(parent), m_kind(kind) {}

QValidator::State FieldValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    for (const QChar c : input) {
        const bool allowed = c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')
                             || c == QLatin1Char('.') || c == QLatin1Char(',') || c.isSpace();
        if (!allowed)
            return Invalid;
    }
    return FieldValue::read(input, m_kind).ok ? Acceptable : Intermediate;
}
