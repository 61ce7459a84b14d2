#ifndef PATHPREVIEW_H
#define PATHPREVIEW_H

#include "pathdecimator.h"
#include "pathworker.h"
#include "programpath.h"
#include "programrowsource.h"
#include "rowvectorsource.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <memory>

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
//
// A large program's path is worked out off the window's thread (see
// setBackgroundRows): the preview then shows the path as it was, without the
// current row, and "Working out the path" with the share done, until the new
// one is in (pathReady()). An edit meanwhile starts the work again, from the
// first row any pending edit touched. Edits of a path already worked out are
// followed on the window's thread when that is short (the rows after the edit
// soon move the machine as before), off it otherwise. A large path's image is
// drawn off the window's thread too, the old image standing in meanwhile.
class PathPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PathPreview(QWidget *parent = nullptr);
    ~PathPreview() override;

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

    // Programs of more rows than this (50,000 unless set) are worked out
    // off the window's thread when their source can hand out frozen rows.
    void setBackgroundRows(int rows) { m_backgroundRows = rows; }
    // Paths of more segments than this (100,000 unless set) are drawn into
    // their image off the window's thread.
    void setBackgroundSegments(int segments) { m_backgroundSegments = segments; }
    // Whether path() is behind the rows because it is being worked out.
    bool isWorking() const { return m_pending || m_worker.isBusy(); }
    // The share of that work done, 0 to 1.
    double workProgress() const { return m_worker.progress(); }
    // Whether the image of the path is being drawn off the window's thread.
    bool isDrawing() const { return m_drawing; }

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
    // A path worked out off the window's thread has replaced path().
    void pathReady();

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
    // Draws path in view into painter; smooth (antialiased) is chosen by the
    // amount drawn when the whole view is drawn, and followed otherwise.
    static void drawPath(QPainter &painter, const ProgramPath &path, const PathDecimator::View &view,
                         const QRectF *only, bool &smooth);
    // How many of the path's blocks reach into the world rectangle.
    int blocksMeeting(const QRectF &world) const;
    // The image of the path in view, drawn off the window's thread.
    void startDrawing(const PathDecimator::View &view, const QSize &size, qreal ratio);
    // Brings the path up to date with an edit of the rows: the oldCount rows
    // from first became newCount rows.
    void applyEdit(int first, int oldCount, int newCount);
    // Works out the whole path again.
    void workOutAll(const ProgramPath::Point &start);
    // Whether the source's path is worked out off the window's thread.
    bool inBackground() const;
    // Starts the work pending with the rows as they are now.
    void startPending();
    void takePath(const ProgramPath &path);
    // A cancelled update's base came back, or will not.
    void takeBaseBack(quint64 update, const ProgramPath &base);
    void baseLost(quint64 update);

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

    // Off the window's thread: what path() still lacks (all of it, or the
    // rows m_pendingFirst.. as an edit of m_pendingOld rows into
    // m_pendingNew), and the worker on it.
    PathWorker m_worker;
    // The update that holds the path (path() is then its outline: no two
    // copies of a large path while one is being changed), 0: none.
    quint64 m_lentTo = 0;
    bool m_pending = false;
    bool m_pendingWhole = false;
    int m_pendingFirst = 0;
    int m_pendingOld = 0;
    int m_pendingNew = 0;
    ProgramPath::Point m_pendingStart{};
    QTimer m_restart;    // starts pending work once the current edits are in
    QTimer m_progress;   // shows the share done
    int m_backgroundRows = 50000;
    int m_backgroundSegments = 100000;
    // The image drawn off the window's thread: for which view, size and path.
    QThreadPool m_drawPool;
    bool m_drawing = false;
    quint64 m_drawSerial = 0;
    quint64 m_pathSerial = 0;   // counts changes of path()
    PathDecimator::View m_drawView;
    QSize m_drawSize;
    quint64 m_drawPathSerial = 0;
};

#endif
