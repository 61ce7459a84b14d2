#ifndef TABLEEDITCOMMAND_H
#define TABLEEDITCOMMAND_H

#include "programrow.h"

#include <QString>
#include <QUndoCommand>
#include <QVector>

#include <cstdint>

class ProgramTable;

// One edit of a program table on its undo stack: a cell's text, a row's
// function, rows inserted (empty or pasted), rows removed, a row moved.
// It keeps what it needs to do and undo itself; rows are named by index,
// which the stack keeps valid because edits are undone in reverse order.
class TableEditCommand : public QUndoCommand
{
public:
    static TableEditCommand *text(ProgramTable *table, int row, int column, const QString &before,
                                  const QString &after);
    static TableEditCommand *function(ProgramTable *table, int row, uint16_t before, uint16_t after);
    static TableEditCommand *insertRows(ProgramTable *table, int at, const QVector<ProgramRow> &rows,
                                        const QString &label);
    // rows: ascending indices; contents: their rows; fresh: whose function
    // cells show nothing.
    static TableEditCommand *removeRows(ProgramTable *table, const QVector<int> &rows,
                                        const QVector<ProgramRow> &contents, const QVector<bool> &fresh,
                                        const QString &label);
    // Swaps row and row + delta (delta -1 or +1).
    static TableEditCommand *moveRow(ProgramTable *table, int row, int delta);

    void redo() override;
    void undo() override;

private:
    enum class Kind { Text, Function, Insert, Remove, Move };
    TableEditCommand(ProgramTable *table, Kind kind, const QString &label);
    void apply(bool forward);

    ProgramTable *m_table;
    Kind m_kind;
    int m_row = 0;
    int m_column = 0;
    int m_delta = 0;
    QString m_before;
    QString m_after;
    uint16_t m_codeBefore = 0;
    uint16_t m_codeAfter = 0;
    QVector<int> m_rows;
    QVector<ProgramRow> m_contents;
    QVector<bool> m_fresh;
};

#endif
