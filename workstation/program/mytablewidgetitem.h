#ifndef MYTABLEWIDGETITEM_H
#define MYTABLEWIDGETITEM_H

#include <QObject>
#include <QRect>
#include <QTableWidgetItem>

#include <cstdint>

class QComboBox;

// One cell of a program table. The function cell (column 0) holds the row's
// function code and offers a chooser of the functions; the chooser is a
// frameless window of its own, created the first time it is needed.
class MyTableWidgetItem : public QObject, public QTableWidgetItem
{
    Q_OBJECT
public:
    MyTableWidgetItem();
    ~MyTableWidgetItem() override;

    void setColumn(uint16_t column) { m_column = column; }
    uint16_t column() const { return m_column; }
    void setFuncCode(uint16_t code);
    uint16_t funcCode() const { return m_funcCode; }
    // Shows the function's name, or nothing for a code without a name.
    void showCodeName(uint16_t code);

    // Opens the chooser at rect (screen coordinates) standing at "---"; the
    // row keeps its function until the operator picks one.
    void showCombbox(const QRect &rect);
    // The chooser, or null before it was first needed.
    QComboBox *chooser() const { return m_chooser; }

    // Refuses texts a program file cannot hold (the table shows why).
    void setData(int role, const QVariant &value) override;

    bool event(QEvent *e) override;

public slots:
    // A pick in the chooser: the cell shows the name, the row gets the code.
    void itemChange(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void createChooser();

    uint16_t m_funcCode = 0;
    uint16_t m_column = 0;
    QComboBox *m_chooser = nullptr;
};

#endif
