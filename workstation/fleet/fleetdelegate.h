#ifndef FLEETDELEGATE_H
#define FLEETDELEGATE_H

#include <QStyledItemDelegate>

// Paints a fleet cell: its colour, and its text on one line clipped to the
// cell (the whole alarm text is its tooltip). The style's own item painting
// works each text out anew for icons, check marks and elision, several
// times the cost, and the fleet repaints hundreds of cells a second.
class FleetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif
