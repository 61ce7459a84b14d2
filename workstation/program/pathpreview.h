#ifndef PATHPREVIEW_H
#define PATHPREVIEW_H

#include "programpath.h"

#include <QPainterPath>
#include <QTransform>
#include <QWidget>

// Draws a program's XY path beside its table: cut moves (lines and arcs)
// solid blue, rapid moves dashed orange, the current row's move thick red,
// the start point as a green ring, fitted to the widget; below it the
// estimated run time. A click on a move names its row.
class PathPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PathPreview(QWidget *parent = nullptr);

    // Recomputes the path from rows.
    void setRows(const QVector<ProgramRow> &rows);
    void setCurrentRow(int row);
    const ProgramPath &path() const { return m_path; }
    // "12.3 s", "4 min 05.0 s", "1 h 02 min".
    static QString durationText(double seconds);
    // Where a point of the XY plane appears in the widget.
    QPointF toWidget(const QPointF &xy) const { return worldToWidget().map(xy); }

    QSize sizeHint() const override { return QSize(320, 320); }

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTransform worldToWidget() const;
    QRectF drawingArea() const;

    ProgramPath m_path;
    QPainterPath m_cuts;
    QPainterPath m_rapids;
    int m_currentRow = -1;
};

#endif
