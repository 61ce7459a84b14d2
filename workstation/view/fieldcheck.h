#ifndef FIELDCHECK_H
#define FIELDCHECK_H

#include <QString>
#include <QStringList>

#include "fieldvalue.h"

class QLineEdit;

// Reads the numeric fields one command needs. Every field read goes through
// its kind's rules (FieldValue); a field that cannot be read turns red with
// the reason in its tooltip, and problems() lists it by its accessible name
// for the one line the Print dock shows. A command sends only when passed().
//
//     FieldCheck check;
//     const float pos = check.real(ui->leXTargetPos);
//     if (!check.passed()) { report(check.problems()); return; }
class FieldCheck
{
public:
    // Gives `edit` its kind, and the red mark cleared as soon as the
    // operator changes the text. The field takes any keystroke: it always
    // shows exactly what was typed, and is read only when a command uses it.
    static void setUp(QLineEdit *edit, FieldKind kind);
    static FieldKind kindOf(const QLineEdit *edit);
    static bool isMarked(const QLineEdit *edit);

    // The value of a field of a real kind, or 0 with the field marked.
    float real(QLineEdit *edit);
    // The value of a field of an integer kind, or 0 with the field marked.
    qint64 integer(QLineEdit *edit);

    bool passed() const { return m_problems.isEmpty(); }
    // "X target position: "1O" is not a number", one entry per field.
    QStringList problems() const { return m_problems; }

private:
    double read(QLineEdit *edit);

    QStringList m_problems;
};

#endif
