#ifndef PATHPREVIEW_H
#define PATHPREVIEW_H

#include "pathdecimator.h"
#include "programpath.h"
#include "programrowsource.h"
#include "rowvectorsource.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

// Draws a program's XY path beside its table: cut moves (lines and arcs)
// solid blue, rapid moves dashed orange, the current row's move thick red,
// rows that cannot be read as red crosses, the start point as a green ring,
// fitted to the widget; below it the estimated run time. The wheel zooms
// about the pointer, a drag pans, a double-click fits the whole path again;
// a click on a move names its row.
//
// Only what the screen can show is drawn (see PathDecimator), into an image
// that is kept until the path or the view changes; while a zoom or a pan is
// under way the image is moved and scaled and drawn again once the view
// rests. The current row is drawn on top of it on every paint.
class PathPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PathPreview(QWidget *parent = nullptr);

    // Follows source (not owned; it must outlive the preview or be replaced):
    // the path is worked out from all its rows now, and after that only from
    // the rows the calls below name.
    void setSource(const ProgramRowSource *source);
    void rowsChanged(int first, int last);
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    // Where the path starts (the origin unless set); works the path out again.
    void setStartPoint(const ProgramPath::Point &start);

    // Recomputes the path from a copy of rows (only from the first row that
    // differs from the rows given last).
    void setRows(const QVector<ProgramRow> &rows);
    void setCurrentRow(int row);
    const ProgramPath &path() const { return m_path; }
    // "12.3 s", "4 min 05.0 s", "1 h 02 min".
    static QString durationText(double seconds);
    // Where a point of the XY plane appears in the widget.
    QPointF toWidget(const QPointF &xy) const;
    // Zoom factor against the fitted view (1 = the whole path fits).
    double zoom() const { return m_zoom; }
    // Zooms by factor about a point of the widget.
    void zoomAt(const QPointF &pixel, double factor);
    // Back to the whole path, fitted.
    void fitToWidget();

    // A run drawn over the path (the path itself is not worked out again):
    // the XY points travelled so far as a green line, and the tool as a
    // magenta cross; clearRun() removes both.
    void setTravelled(const QVector<QPointF> &xy);
    // One more point travelled (no copy of the points before).
    void appendTravelled(const QPointF &xy);
    void setToolPosition(const QPointF &xy);
    void clearRun();
    // The way back into a program started from a row, drawn over the path
    // in its own colour (dashed violet) from the tool to the row's start,
    // where a violet ring marks the plunge; empty: none.
    void setReentry(const QVector<QPointF> &xy);
    void clearReentry() { setReentry({}); }
    const QVector<QPointF> &reentry() const { return m_reentry; }
    const QVector<QPointF> &travelled() const { return m_travelled; }
    bool hasToolPosition() const { return m_hasTool; }
    QPointF toolPosition() const { return m_tool; }

    QSize sizeHint() const override { return QSize(320, 320); }

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    PathDecimator::View currentView() const;
    QRectF drawingArea() const;
    void pathChanged();
    void renderCache(const PathDecimator::View &view);
    // Draws the part of the image that shows the world rectangle m_dirty again.
    void renderDirty(const PathDecimator::View &view);
    void drawPath(QPainter &painter, const PathDecimator::View &view, const QRectF *only);

    ProgramPath m_path;
    const ProgramRowSource *m_source = nullptr;
    QVector<ProgramRow> m_rows;   // what setRows() was given
    RowVectorSource m_rowsSource{m_rows};
    int m_currentRow = -1;

    // The view: zoom against the fitted view and the world point at the
    // centre when panned (none: the path's centre).
    double m_zoom = 1;
    QPointF m_centre;
    bool m_panned = false;
    QPoint m_pressAt;
    QPointF m_pressCentre;
    bool m_pressed = false;
    bool m_dragging = false;

    QImage m_cache;
    PathDecimator::View m_cacheView;
    bool m_cacheValid = false;
    bool m_cacheSmooth = true;   // antialiased
    QRectF m_dirty;              // world rectangle to draw again, if m_hasDirty
    bool m_hasDirty = false;
    // The travelled line is drawn into its own image, only the points added
    // since the last paint; the whole line again when the view changes.
    void drawTravelled(const PathDecimator::View &view);
    // The widget's rectangle around the XY points a and b, with room for pens.
    QRect updateRect(const QPointF &a, const QPointF &b, int room) const;
    // Where segment is drawn in the widget (null for none).
    QRect segmentRect(int segment) const;
    QVector<QPointF> m_travelled;
    QImage m_runImage;
    PathDecimator::View m_runView;
    int m_runDrawn = 0;           // points of m_travelled in m_runImage
    QVector<QPointF> m_reentry;
    QPointF m_tool;
    bool m_hasTool = false;
    QTimer m_settle;   // draws the image again once a zoom or pan rests
};

#endif
