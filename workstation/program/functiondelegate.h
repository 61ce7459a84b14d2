#ifndef FUNCTIONDELEGATE_H
#define FUNCTIONDELEGATE_H

#include <QStyledItemDelegate>

// The editor of a function cell, over the cell itself: an editable chooser
// of the functions listed with their codes, completing what is typed
// against names and codes ("line", "0x203", "515"). Enter or Tab takes the
// function typed; Enter, Tab or a click on an entry of an open list takes
// that entry. Escape, or the focus going elsewhere, closes it and the row
// keeps its function.
class FunctionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

#endif
