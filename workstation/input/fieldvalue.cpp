/*
 * Checks the text of an input field and turns it into a number, or into a refusal with a
 * translated reason. read() goes step by step through blanks, shape, conversion and the range of
 * the kind, and the first step that fails decides the reason. Callers must look at ok first, since
 * a refused value holds 0.
 */
#include "fieldvalue.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// A kind not listed here is read as a real number, with a separator allowed.
bool isIntegerKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::HomeDirection:
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Port:
        return true;
    default:
        return false;
    }
}

FieldValue refused(const QString &reason)
{
    FieldValue result;
    result.reason = reason;
    return result;
}

// Digits with at most one decimal separator and an optional leading sign;
// nothing else (no exponent, no grouping, no letters).
bool hasNumberShape(const QString &text, bool integer)
{
    int digits = 0;
    int separators = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))
            continue;
        else if (!integer && c == QLatin1Char('.'))
            ++separators;
        else
            return false;
    }
    // Lets "5." and ".5" pass, but not "+" or "1.2.3".
    return digits > 0 && separators <= 1;
}

} // namespace

FieldValue FieldValue::read(const QString &input, FieldKind kind)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return refused(QCoreApplication::translate("FieldValue", "empty: type a number"));

    const bool integer = isIntegerKind(kind);
    QString text = trimmed;
    // The comma becomes a point before the shape check, so "1,5" gives 1.5, while "1,234.5" then
    // has two separators and is refused.
    if (!integer)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!hasNumberShape(text, integer)) {
        return refused(integer ? QCoreApplication::translate("FieldValue", "\"%1\" is not a whole number").arg(trimmed)
                               : QCoreApplication::translate("FieldValue", "\"%1\" is not a number").arg(trimmed));
    }

    bool ok = false;
    // Whole numbers too long for 64 bits clear ok here. The ranges checked below lie well within
    // what a double holds exactly.
    const double value = integer ? double(text.toLongLong(&ok)) : text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return refused(QCoreApplication::translate("FieldValue", "\"%1\" is out of range").arg(trimmed));

    // The shape check has run by now, so the typed text holds no percent sign that a later arg()
    // could fill. Ten digits are enough to print 4294967295 in full.
    const auto outside = [&trimmed](double low, double high) {
        return refused(QCoreApplication::translate("FieldValue", "%1 is outside %2 to %3")
                           .arg(trimmed)
                           .arg(low, 0, 'g', 10)
                           .arg(high, 0, 'g', 10));
    };
    // A new kind needs a case here, or its value passes without a range check.
    switch (kind) {
    case FieldKind::Position:
        if (std::fabs(value) > kRealLimit)
            return outside(-kRealLimit, kRealLimit);
        break;
    case FieldKind::Distance:
    case FieldKind::Speed:
    case FieldKind::Acceleration:
        // Too large is tested first and names the range; 0 and negative values get the shorter
        // reason.
        if (value > kRealLimit)
            return outside(0, kRealLimit);
        if (!(value > 0.0))
            return refused(QCoreApplication::translate("FieldValue", "must be above 0"));
        break;
    case FieldKind::Offset:
        if (value < 0.0 || value > kRealLimit)
            return outside(0, kRealLimit);
        break;
    case FieldKind::HomeDirection:
        if (value != 1.0 && value != 2.0)
            return refused(QCoreApplication::translate("FieldValue", "must be 1 or 2"));
        break;
    case FieldKind::Int32:
        if (value < double(INT32_MIN) || value > double(INT32_MAX))
            return outside(double(INT32_MIN), double(INT32_MAX));
        break;
    case FieldKind::UInt32:
        if (value < 0.0 || value > double(UINT32_MAX))
            return outside(0, double(UINT32_MAX));
        break;
    case FieldKind::Port:
        if (value < 1.0 || value > 65535.0)
            return outside(1, 65535);
        break;
    }
    FieldValue result;
    result.ok = true;
    result.value = value;
    return result;
}
