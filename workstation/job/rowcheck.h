#ifndef ROWCHECK_H
#define ROWCHECK_H

#include <QByteArray>
#include <QString>
#include <QVector>

// The rows of a compiled program the controller would refuse or pass over
// without doing anything: unknown functions, axes, masks, planes, inputs
// and outputs out of range, moves without speed or with values that are not
// numbers, jumps out of the program. Settings follow the rows in file order.
class RowCheck
{
public:
    struct Problem
    {
        int row = 0;      // from 0
        QString reason;   // for the operator, without the row
    };

    // records: 20-byte records (ProgramCompiler).
    static QVector<Problem> check(const QByteArray &records);
    // "Row %1: %2", the row counted from 1.
    static QString describe(const Problem &problem);
};

#endif
