/*
 * Draws a cell straight from the index's roles: background first, then the text, then the focus
 * frame. A selected cell takes the palette's highlight colours instead of the model's, so a row's
 * state colour is not seen while it is selected.
 */
#include "fleetdelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kMargin = 4;
}

void FleetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    QColor text;
    if (selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        text = option.palette.highlightedText().color();
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        const QVariant foreground = index.data(Qt::ForegroundRole);
        text = foreground.isValid() ? foreground.value<QColor>() : option.palette.text().color();
    }
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    // The model gives an alignment for its right-aligned columns only; the others come back
    // invalid and fall to left and centred.
    const int flags = (alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kMargin, 0, -kMargin, 0), flags, index.data().toString());
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the common QStyleOption part, since a view item option is no focus option;
        // the background colour is then set by hand.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        const QWidget *widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
