#ifndef MYTABLEWIDGET_H
#define MYTABLEWIDGET_H

#include "programmodel.h"
#include "programrow.h"

#include <QPoint>
#include <QTableWidget>
#include <QVector>

class MyTableWidgetItem;

// The editor table of one program: six columns (function, Para1-Para4,
// remark), one row per program row, every cell a MyTableWidgetItem. Its
// object name is the program's name. The program's directory and its
// saved/compiled state live in program(); every edit made in the table is
// counted there.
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

    // The rows as they stand in the cells.
    QVector<ProgramRow> rows() const;
    // Replaces the content (opening a file); not counted as an edit.
    void loadRows(const QVector<ProgramRow> &rows);
    // Inserts an empty row (empty function cell, code 0) at row.
    void insertEmptyRow(int row);
    // Swaps the cells of two rows.
    void swapRows(int a, int b);

    // Called by a cell that refused a text.
    void reportRefusedText(MyTableWidgetItem *item, const QString &hint);

signals:
    void itemInfo(QTableWidgetItem *item, QPoint pos);
    void textRefused(QTableWidgetItem *item, QString hint);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void noteEdited();
    static MyTableWidgetItem *newCell(int column);

    ProgramModel m_program;
    bool m_quiet = false;   // set while the table fills or rearranges itself
};

#endif
