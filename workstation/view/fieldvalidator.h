#ifndef FIELDVALIDATOR_H
#define FIELDVALIDATOR_H

#include <QValidator>

#include "fieldvalue.h"

// Keeps a numeric field to what its kind can hold: characters that can
// never be part of a number are not taken, a text that is not yet a value
// is "intermediate" (the field can be read only once it is acceptable).
class FieldValidator : public QValidator
{
    Q_OBJECT
public:
    FieldValidator(FieldKind kind, QObject *parent = nullptr);

    FieldKind kind() const { return m_kind; }
    State validate(QString &input, int &pos) const override;

private:
    FieldKind m_kind;
};

#endif
