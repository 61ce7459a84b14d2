/*
 * Turns the texts of a command's fields into numbers and collects the reason for each one that
 * fails. A field's state lives in dynamic properties on the edit itself: its kind from setUp()
 * and, while it is red, the look to restore. setUp() has to come before the first read, because
 * the text is judged by the stored kind. A failed read returns 0 and goes on, so the caller can
 * read all its fields and ask passed() once.
 */
#include "fieldcheck.h"

#include <QLineEdit>
#include <QVariant>

namespace {

const char kKindProperty[] = "trxFieldKind";
const char kMarkedProperty[] = "trxFieldMarked";
const char kToolTipProperty[] = "trxFieldToolTip";
const char kStyleProperty[] = "trxFieldStyle";

void mark(QLineEdit *edit, const QString &reason)
{
    // Saves the look only on the first mark; a second failed read would otherwise store the red
    // style as the one to restore.
    if (!edit->property(kMarkedProperty).toBool()) {
        edit->setProperty(kToolTipProperty, edit->toolTip());
        edit->setProperty(kStyleProperty, edit->styleSheet());
        edit->setProperty(kMarkedProperty, true);
    }
    edit->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 205, 205);"
                                       " border: 2px solid rgb(200, 0, 0); }"));
    edit->setToolTip(reason);
}

void unmark(QLineEdit *edit)
{
    if (!edit->property(kMarkedProperty).toBool())
        return;
    edit->setProperty(kMarkedProperty, false);
    edit->setStyleSheet(edit->property(kStyleProperty).toString());
    edit->setToolTip(edit->property(kToolTipProperty).toString());
}

} // namespace

void FieldCheck::setUp(QLineEdit *edit, FieldKind kind)
{
    edit->setProperty(kKindProperty, int(kind));
    // No validator: a validator that turns keystrokes away leaves a text
    // other than the one typed ("1O" shows "1" and would be read as 1).
    // What was typed stays as typed and is judged when it is used.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { unmark(edit); });
}

FieldKind FieldCheck::kindOf(const QLineEdit *edit)
{
    // Without setUp() the property is missing, which reads as 0 and so as the kind with value 0.
    return FieldKind(edit->property(kKindProperty).toInt());
}

bool FieldCheck::isMarked(const QLineEdit *edit)
{
    return edit->property(kMarkedProperty).toBool();
}

double FieldCheck::read(QLineEdit *edit)
{
    const FieldValue field = FieldValue::read(edit->text(), kindOf(edit));
    if (field.ok) {
        unmark(edit);
        return field.value;
    }
    mark(edit, field.reason);
    const QString name = edit->accessibleName().isEmpty() ? edit->objectName() : edit->accessibleName();
    m_problems << QStringLiteral("%1: %2").arg(name, field.reason);
    return 0.0;
}

float FieldCheck::real(QLineEdit *edit)
{
    return float(read(edit));
}

qint64 FieldCheck::integer(QLineEdit *edit)
{
    // The cast drops a fraction towards zero: 2.7 would become 2.
    return qint64(read(edit));
}
