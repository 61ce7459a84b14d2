#ifndef MYTABLEWIDGETITEM_H
#define MYTABLEWIDGETITEM_H

#include <QObject>
#include <QTableWidgetItem>

#include <cstdint>

// One cell of a program table. The function cell (column 0) holds the row's
// function code and shows its name. Texts set on a cell that sits in a
// table are edits of the program: they go through the table, which refuses
// texts a program file cannot hold and records the edit for undo. A text
// set on a function cell names the function (see FunctionTable::codeOfText).
class MyTableWidgetItem : public QObject, public QTableWidgetItem
{
    Q_OBJECT
public:
    MyTableWidgetItem();
    ~MyTableWidgetItem() override;

    void setColumn(uint16_t column) { m_column = column; }
    uint16_t column() const { return m_column; }
    // Sets the code as it stands, without undo (loading, undoing).
    void setFuncCode(uint16_t code);
    uint16_t funcCode() const { return m_funcCode; }
    // Shows the function's name, or nothing for a code without a name.
    void showCodeName(uint16_t code);
    // Sets the shown text as it stands, without undo.
    void setTextAsIs(const QString &text);

    void setData(int role, const QVariant &value) override;

    bool event(QEvent *e) override;

private:
    uint16_t m_funcCode = 0;
    uint16_t m_column = 0;
};

#endif
