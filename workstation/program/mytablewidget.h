#ifndef MYTABLEWIDGET_H
#define MYTABLEWIDGET_H

#include "programmodel.h"
#include "programrow.h"

#include <QPoint>
#include <QTableWidget>
#include <QVector>

#include <cstdint>

class MyTableWidgetItem;
class QUndoStack;

// The editor table of one program: six columns (function, Para1-Para4,
// remark), one row per program row, every cell a MyTableWidgetItem. Its
// object name is the program's name. program() mirrors the cells at all
// times and keeps the program's directory and saved/compiled state.
//
// Every edit goes through the table's undo stack: texts and functions set
// on cells, rows inserted, removed, moved, cut and pasted. The function
// cell is edited in place with a chooser that completes names and codes;
// parameter cells show what they mean for the row's function.
class MyTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    // The function code of a column-0 item, mirrored as item data.
    static constexpr int FuncCodeRole = Qt::UserRole + 1;
    static constexpr int ColumnCount = 6;

    explicit MyTableWidget(const QString &name, QWidget *parent = nullptr);
    ~MyTableWidget() override;

    ProgramModel &program() { return m_program; }
    const ProgramModel &program() const { return m_program; }
    QString fileDir() const { return m_program.fileDir(); }
    QUndoStack *undoStack() const { return m_undo; }
    // Whether a cell's editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

    // The rows as they stand in the cells.
    QVector<ProgramRow> rows() const;
    // Replaces the content (opening a file); not counted as an edit, and
    // nothing before it can be undone.
    void loadRows(const QVector<ProgramRow> &rows);

    // Edits, each undoable.
    // Inserts count empty rows at row.
    void insertEmptyRows(int row, int count);
    void insertEmptyRow(int row) { insertEmptyRows(row, 1); }
    void insertRowsWithContent(int row, const QVector<ProgramRow> &rows, const QString &label);
    // Removes rows (any order, duplicates allowed).
    void removeRowsAt(const QVector<int> &rows);
    // Swaps the cells of two neighbouring rows.
    void swapRows(int a, int b);
    void setFunction(int row, uint16_t code);
    // A text set on a cell: refused (and reported) when a program file
    // cannot hold it, recorded otherwise.
    void setCellText(MyTableWidgetItem *item, const QString &text);
    // A function named by text (name, label, code); refused and reported
    // when it names none.
    void setFunctionByText(MyTableWidgetItem *item, const QString &text);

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
    void applyInsert(int at, const QVector<ProgramRow> &rows);
    void applyRemove(int at, int count);
    void applySwap(int a, int b);

    // Called by a cell that refused a text.
    void reportRefusedText(MyTableWidgetItem *item, const QString &hint);

signals:
    void itemInfo(QTableWidgetItem *item, QPoint pos);
    void textRefused(QTableWidgetItem *item, QString hint);
    // The rows changed from row first on (the preview follows).
    void contentChanged(int first);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A language change renames the column headers.
    void changeEvent(QEvent *event) override;

private:
    void mirrorRows(int first, int last);
    void updateHeaders();
    void fillRow(int row, const ProgramRow &content);
    static MyTableWidgetItem *newCell(int column);

    ProgramModel m_program;
    QUndoStack *m_undo;
    bool m_quiet = false;   // set while the table fills itself
};

#endif
