#ifndef PROGRAMTABLE_H
#define PROGRAMTABLE_H

#include "programmodel.h"
#include "programrow.h"

#include <QPoint>
#include <QTableView>
#include <QVector>

#include <cstdint>

class QUndoStack;

// The editor table of one program: a view of its ProgramModel with six
// columns (function, Para1-Para4, remark). Its object name is the
// program's name.
//
// Every edit goes through the table's undo stack, whose commands act on the
// model: texts and functions typed into cells, rows inserted, removed,
// moved, cut and pasted. The function cell is edited in place with a chooser
// that completes names and codes; parameter cells show what they mean for
// the row's function, and the headers what they mean for the current row.
class ProgramTable : public QTableView
{
    Q_OBJECT
public:
    static constexpr int FuncCodeRole = ProgramModel::FuncCodeRole;
    static constexpr int ColumnCount = ProgramModel::ColumnCount;

    explicit ProgramTable(const QString &name, QWidget *parent = nullptr);
    ~ProgramTable() override;

    ProgramModel &program() { return *m_program; }
    const ProgramModel &program() const { return *m_program; }
    QString fileDir() const { return m_program->fileDir(); }
    QUndoStack *undoStack() const { return m_undo; }
    // Whether a cell's editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

    int rowCount() const { return m_program->rowCount(); }
    int currentRow() const;
    int currentColumn() const;
    // (-1, -1) clears the current cell.
    void setCurrentCell(int row, int column);
    // What a cell shows (the function's name in column 0).
    QString cellText(int row, int column) const;
    uint16_t functionCode(int row) const;
    // Opens the editor of a cell.
    void editCell(int row, int column);

    // The rows as they stand (a copy).
    QVector<ProgramRow> rows() const { return m_program->rows(); }
    // Replaces the content (opening a file); not counted as an edit, and
    // nothing before it can be undone.
    void loadRows(const QVector<ProgramRow> &rows);
    // The program's file was read anew (opening): nothing before can be undone.
    void resetHistory();

    // Edits, each undoable.
    void insertEmptyRows(int row, int count);
    void insertEmptyRow(int row) { insertEmptyRows(row, 1); }
    void insertRowsWithContent(int row, const QVector<ProgramRow> &rows, const QString &label);
    // Removes rows (any order, duplicates allowed).
    void removeRowsAt(const QVector<int> &rows);
    // Swaps the cells of two neighbouring rows.
    void swapRows(int a, int b);
    void setFunction(int row, uint16_t code);
    // A text typed into a cell: refused (and reported) when a program file
    // cannot hold it or, in column 0, when it names no function; recorded
    // otherwise.
    void setCellText(int row, int column, const QString &text);
    void setFunctionByText(int row, const QString &text);

    // Adds the cells top..bottom x left..right to the selection.
    void selectCells(int top, int left, int bottom, int right);
    // Rows with a selected cell, ascending; the current row when none is.
    QVector<int> selectedRowNumbers() const;
    // Clipboard: whole rows.
    void copyRows();
    void cutRows();
    // Pastes the clipboard's rows below the current row (at the end when
    // there is none); false when it holds no rows (reported).
    bool pasteRows();
    // As many empty rows as rows are selected, below the current row.
    void insertRowsBelow();

    // What the undo commands do.
    void applyText(int row, int column, const QString &text);
    void applyFunction(int row, uint16_t code);
    void applyInsert(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh = nullptr);
    void applyRemove(int at, int count);
    void applySwap(int a, int b);

signals:
    // A cell was double-clicked (row, column, where on the screen).
    void cellDoubleClicked(int row, int column, QPoint pos);
    void textRefused(int row, int column, QString hint);
    // The rows changed from row first on (the preview follows).
    void contentChanged(int first);
    void currentRowChanged(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A language change renames the column headers.
    void changeEvent(QEvent *event) override;

private:
    ProgramModel *m_program;
    QUndoStack *m_undo;
};

#endif
