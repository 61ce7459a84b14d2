#ifndef PARAMETERDELEGATE_H
#define PARAMETERDELEGATE_H

#include <QStyledItemDelegate>

// Draws and edits Para1-Para4 of a program table by what they mean for the
// row's function: an unused cell is greyed (an empty one reads "unused"), a
// value the function cannot take is marked red with the reason as its
// tooltip, and the editor's placeholder names the meaning and unit.
class ParameterDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // What a parameter cell shows beside its text: whether it is unused,
    // what is wrong with its value (empty if nothing), and its tooltip.
    struct CellState
    {
        bool unused = false;
        QString problem;
        QString tooltip;
    };
    static CellState stateOf(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

#endif
