/*
 * Builds undo commands in static factories, each filling only the fields its kind reads, and
 * replays them on the table. The factories change nothing in the table themselves:
 * QUndoStack::push() calls redo(), so the first application and later ones take the same path.
 * redo() and undo() both end in apply(), which picks the after or before value, or the opposite
 * row operation, by direction.
 */
#include "tableeditcommand.h"

#include "programtable.h"

#include <QCoreApplication>

namespace {

// The context has to match the one the labels are filed under in the translation; otherwise the
// source text comes back unchanged.
QString ui(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

TableEditCommand::TableEditCommand(ProgramTable *table, Kind kind, const QString &label)
    : QUndoCommand(label), m_table(table), m_kind(kind)
{
}

TableEditCommand *TableEditCommand::text(ProgramTable *table, int row, int column, const QString &before,
                                         const QString &after)
{
    // Rows count from 0 in the code and from 1 in the label: row 4 reads "Edit Row 5".
    auto *c = new TableEditCommand(table, Kind::Text, ui("Edit Row %1").arg(row + 1));
    c->m_row = row;
    c->m_column = column;
    c->m_before = before;
    c->m_after = after;
    return c;
}

TableEditCommand *TableEditCommand::function(ProgramTable *table, int row, uint16_t before, uint16_t after)
{
    auto *c = new TableEditCommand(table, Kind::Function, ui("Function Of Row %1").arg(row + 1));
    c->m_row = row;
    c->m_codeBefore = before;
    c->m_codeAfter = after;
    return c;
}

TableEditCommand *TableEditCommand::insertRows(ProgramTable *table, int at, const QVector<ProgramRow> &rows,
                                               const QString &label)
{
    auto *c = new TableEditCommand(table, Kind::Insert, label);
    c->m_row = at;
    // Redo inserts these rows again; undo needs only their number.
    c->m_contents = rows;
    return c;
}

TableEditCommand *TableEditCommand::removeRows(ProgramTable *table, const QVector<int> &rows,
                                               const QVector<ProgramRow> &contents, const QVector<bool> &fresh,
                                               const QString &label)
{
    auto *c = new TableEditCommand(table, Kind::Remove, label);
    // The three lists run in parallel: entry i of each describes the same row, and undo cuts them
    // all with the same bounds.
    c->m_rows = rows;
    c->m_contents = contents;
    c->m_fresh = fresh;
    return c;
}

TableEditCommand *TableEditCommand::moveRow(ProgramTable *table, int row, int delta)
{
    auto *c = new TableEditCommand(table, Kind::Move, ui("Move Row %1").arg(row + 1));
    c->m_row = row;
    c->m_delta = delta;
    return c;
}

void TableEditCommand::redo()
{
    apply(true);
}

void TableEditCommand::undo()
{
    apply(false);
}

void TableEditCommand::apply(bool forward)
{
    switch (m_kind) {
    case Kind::Text:
        m_table->applyText(m_row, m_column, forward ? m_after : m_before);
        break;
    case Kind::Function:
        m_table->applyFunction(m_row, forward ? m_codeAfter : m_codeBefore);
        break;
    case Kind::Insert:
        if (forward)
            m_table->applyInsert(m_row, m_contents);
        else
            m_table->applyRemove(m_row, m_contents.size());
        break;
    case Kind::Remove: {
        // Runs of neighbouring rows go at once: removing or restoring a
        // block of a large program moves the rows after it once.
        QVector<QPair<int, int>> runs;   // first index into m_rows, count
        // Rows 2, 3, 4, 7 give the runs {0, 3} and {3, 1}. The isEmpty() test also keeps at(i - 1)
        // from being reached at i = 0.
        for (int i = 0; i < m_rows.size(); ++i) {
            if (!runs.isEmpty() && m_rows.at(i) == m_rows.at(i - 1) + 1)
                ++runs.last().second;
            else
                runs.append({i, 1});
        }
        if (forward) {
            // The last run goes first, so the indices of the earlier ones still hold: row 7, then
            // three rows from 2.
            for (int r = runs.size() - 1; r >= 0; --r)
                m_table->applyRemove(m_rows.at(runs.at(r).first), runs.at(r).second);
        } else {
            // Restoring goes upwards, because each index counts in the full table: 7 is right
            // again only once 2 to 4 are back.
            for (const QPair<int, int> &run : qAsConst(runs)) {
                const QVector<ProgramRow> rows = m_contents.mid(run.first, run.second);
                const QVector<bool> fresh = m_fresh.mid(run.first, run.second);
                m_table->applyInsert(m_rows.at(run.first), rows, &fresh);
            }
        }
        break;
    }
    case Kind::Move:
        // Row 4 with delta -1 passes (4, 3) forward and (3, 4) back.
        if (forward)
            m_table->applySwap(m_row, m_row + m_delta);
        else
            m_table->applySwap(m_row + m_delta, m_row);
        break;
    }
}
