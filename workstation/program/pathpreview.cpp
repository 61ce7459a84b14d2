#include "pathpreview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 12;
// A press that moves less than this is a click, not a drag.
constexpr int kDragDistance = 4;
// Antialiasing up to this many points; beyond, the lines are too dense
// for it to show.
constexpr int kSmoothPoints = 20000;
// A part of the image whose redrawing meets more blocks of a large path
// than this is drawn off the window's thread (with the whole image).
constexpr int kDirtyBlocksHere = 1024;
// Edits made while the path is being worked out start the work again once
// none has come for this long.
constexpr int kRestartQuietMs = 100;

// Flat caps and bevel joins: round ones cost curves at every point.
QPen cosmetic(const QColor &color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, width, style, Qt::FlatCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void drawLines(QPainter &painter, const QVector<PathDecimator::Polyline> &lines, bool cut, const QPen &pen)
{
    painter.setPen(pen);
    // All pieces in one call: the painter's cost per call outweighs a
    // short polyline's.
    QVector<QPointF> dots;
    QVector<QLineF> pieces;
    for (const PathDecimator::Polyline &line : lines) {
        if (line.cut != cut)
            continue;
        if (line.points.size() == 1) {
            dots.append(line.points.first());
            continue;
        }
        for (int i = 1; i < line.points.size(); ++i)
            pieces.append(QLineF(line.points.at(i - 1), line.points.at(i)));
    }
    painter.drawLines(pieces.constData(), pieces.size());
    if (!dots.isEmpty()) {
        // Whole pixels, so that a move smaller than one still shows.
        QPen dotPen = pen;
        dotPen.setStyle(Qt::SolidLine);
        dotPen.setWidthF(2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(dotPen);
        painter.drawPoints(dots.constData(), dots.size());
        painter.restore();
    }
}

} // namespace

PathPreview::PathPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pathPreview"));
    setAccessibleName(QCoreApplication::translate("QObject", "Path preview"));
    setToolTip(QCoreApplication::translate("QObject", "Wheel: zoom; drag: move; double-click: whole path; click: select the row"));
    setMinimumSize(160, 160);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_settle.setSingleShot(true);
    m_settle.setInterval(120);
    connect(&m_settle, &QTimer::timeout, this, [this]() {
        m_cacheValid = false;
        update();
    });
    m_restart.setSingleShot(true);
    connect(&m_restart, &QTimer::timeout, this, &PathPreview::startPending);
    m_progress.setInterval(200);
    connect(&m_progress, &QTimer::timeout, this, [this]() { update(); });
    connect(&m_worker, &PathWorker::finished, this, &PathPreview::takePath);
    connect(&m_worker, &PathWorker::baseReturned, this, &PathPreview::takeBaseBack);
    connect(&m_worker, &PathWorker::baseLost, this, &PathPreview::baseLost);
    m_drawPool.setMaxThreadCount(1);
    m_drawPool.setExpiryTimeout(10000);
}

PathPreview::~PathPreview()
{
    // A drawing under way posts its image to this preview: it must be done
    // before the preview goes.
    m_drawPool.clear();
    m_drawPool.waitForDone();
}

bool PathPreview::inBackground() const
{
    return m_source != nullptr && m_source->rowCount() > m_backgroundRows;
}

void PathPreview::workOutAll(const ProgramPath::Point &start)
{
    m_worker.cancel();
    m_restart.stop();
    m_pending = false;
    m_lentTo = 0;   // a path lent to an update is of no use any more
    if (!m_source) {
        m_worker.discard(std::move(m_path));
        m_path = ProgramPath();
        m_path.build(m_rowsSource, start);
        m_progress.stop();
        pathChanged();
        return;
    }
    if (!inBackground()) {
        m_path.build(*m_source, start);
        m_progress.stop();
        pathChanged();
        return;
    }
    // The path of other rows is no help: none is shown until the new one is in.
    m_worker.discard(std::move(m_path));
    m_path = ProgramPath();
    m_path.build(RowVectorSource(QVector<ProgramRow>()), start);
    m_pending = true;
    m_pendingWhole = true;
    m_pendingStart = start;
    pathChanged();
    startPending();
}

void PathPreview::applyEdit(int first, int oldCount, int newCount)
{
    if (!m_source)
        return;
    if (m_pending || m_worker.isBusy()) {
        // The pending edit and this one become one edit of the rows path()
        // was worked out from.
        if (!m_pendingWhole) {
            const int changedEnd = std::max(m_pendingFirst + m_pendingNew, first + oldCount);
            const int start = std::min(m_pendingFirst, first);
            m_pendingOld = changedEnd - (m_pendingNew - m_pendingOld) - start;
            m_pendingNew = changedEnd + (newCount - oldCount) - start;
            m_pendingFirst = start;
        }
        // Freezing the rows of a large program costs the window's thread a
        // little each time: a burst of edits starts the work once, when it
        // ends.
        m_pending = true;
        m_worker.cancel();
        m_restart.start(kRestartQuietMs);
        return;
    }
    if (!inBackground()) {
        m_path.rowsReplaced(*m_source, first, oldCount, newCount);
        pathChanged();
        return;
    }
    // Short work stays here; a path shared with a drawing under way would
    // be copied as a whole by a change here, so it is changed by the worker.
    if (!m_drawing) {
        const ProgramPath::Budget budget;
        if (m_path.rowsReplaced(*m_source, first, oldCount, newCount, nullptr, &budget) ==
            ProgramPath::Outcome::Done) {
            pathChanged();
            return;
        }
    }
    m_pending = true;
    m_pendingWhole = false;
    m_pendingFirst = first;
    m_pendingOld = oldCount;
    m_pendingNew = newCount;
    m_restart.start(0);
    update();
}

void PathPreview::startPending()
{
    m_restart.stop();
    if (!m_pending || !m_source)
        return;
    // An update changes the path where it lies: it waits until the path is
    // back from a cancelled update, and until no drawing shares it (the
    // change would copy it as a whole).
    if (!m_pendingWhole && (m_lentTo != 0 || m_drawing))
        return;
    std::shared_ptr<const ProgramRowSource> rows = m_source->frozen();
    if (!rows) {
        // Rows that cannot be frozen are read where they are.
        m_pending = false;
        if (m_pendingWhole)
            m_path.build(*m_source, m_pendingStart);
        else
            m_path.rowsReplaced(*m_source, m_pendingFirst, m_pendingOld, m_pendingNew);
        m_progress.stop();
        pathChanged();
        return;
    }
    m_pending = false;
    if (m_pendingWhole) {
        m_worker.startBuild(std::move(rows), m_pendingStart);
    } else {
        // The update takes the path: changed where it lies rather than
        // copied. The image drawn from it stays on screen meanwhile.
        ProgramPath base = std::move(m_path);
        m_path = base.outline();
        m_lentTo = m_worker.startUpdate(std::move(rows), std::move(base), m_pendingFirst, m_pendingOld, m_pendingNew);
    }
    m_progress.start();
    update();
}

void PathPreview::takeBaseBack(quint64 lent, const ProgramPath &base)
{
    if (lent != m_lentTo) {
        m_worker.discard(ProgramPath(base));
        return;
    }
    m_lentTo = 0;
    m_path = base;
    if (m_pending && !m_restart.isActive())
        startPending();
    update();
}

void PathPreview::baseLost(quint64 lent)
{
    if (lent != m_lentTo)
        return;
    m_lentTo = 0;
    // Nothing left to update: the whole path is worked out again.
    m_pendingWhole = true;
    m_pendingStart = m_path.startPoint();
    if (m_pending && !m_restart.isActive())
        startPending();
}

void PathPreview::takePath(const ProgramPath &path)
{
    m_progress.stop();
    m_lentTo = 0;
    m_worker.discard(std::move(m_path));
    m_path = path;
    pathChanged();
    emit pathReady();
}

void PathPreview::setSource(const ProgramRowSource *source)
{
    m_source = source;
    if (source != &m_rowsSource)
        m_rows.clear();
    workOutAll(m_path.startPoint());
}

void PathPreview::rowsChanged(int first, int last)
{
    if (!m_source || last < first)
        return;
    applyEdit(first, last - first + 1, last - first + 1);
}

void PathPreview::rowsInserted(int first, int count)
{
    if (!m_source || count <= 0)
        return;
    applyEdit(first, 0, count);
}

void PathPreview::rowsRemoved(int first, int count)
{
    if (!m_source || count <= 0)
        return;
    applyEdit(first, count, 0);
}

void PathPreview::setStartPoint(const ProgramPath::Point &start)
{
    workOutAll(start);
}

void PathPreview::setRows(const QVector<ProgramRow> &rows)
{
    if (m_source != &m_rowsSource) {
        m_rows = rows;
        m_source = &m_rowsSource;
        workOutAll(m_path.startPoint());
        return;
    }
    // Only the rows between the unchanged head and tail are new.
    const int oldCount = m_rows.size(), newCount = rows.size();
    int head = 0;
    while (head < oldCount && head < newCount && m_rows.at(head) == rows.at(head))
        ++head;
    if (head == oldCount && head == newCount)
        return;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           m_rows.at(oldCount - 1 - tail) == rows.at(newCount - 1 - tail))
        ++tail;
    m_rows = rows;
    applyEdit(head, oldCount - head - tail, newCount - head - tail);
}

void PathPreview::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    // Only the moves of the rows before and after are painted again (a
    // running program moves the row often).
    const QRect was = segmentRect(m_path.segmentOfRow(m_currentRow));
    m_currentRow = row;
    const QRect now = segmentRect(m_path.segmentOfRow(row));
    if (was.isNull() && now.isNull())
        update();
    else
        update(was.united(now));
}

QRect PathPreview::segmentRect(int segment) const
{
    if (segment < 0 || segment >= m_path.segments().size())
        return QRect();
    const ProgramPath::Segment &s = m_path.segments().at(segment);
    QPointF a(s.start[0], s.start[1]), b(s.end[0], s.end[1]);
    if (s.kind == ProgramPath::Kind::Arc) {
        // The centre lies within a radius of the ends: twice the radius
        // around them holds the whole circle, whatever the sweep.
        const double r = 2 * std::max(std::fabs(s.radiusStart), std::fabs(s.radiusEnd));
        a = QPointF(std::min(a.x(), b.x()) - r, std::min(a.y(), b.y()) - r);
        b = QPointF(std::max(s.start[0], s.end[0]) + r, std::max(s.start[1], s.end[1]) + r);
    }
    return updateRect(a, b, 6);
}

// After the path changed: the image is drawn again where the change shows,
// or as a whole when the view moved with it (a fitted view follows the
// path's bounds) or the change reaches everywhere.
void PathPreview::pathChanged()
{
    ++m_pathSerial;
    if (m_cacheValid && !m_path.changedEverything() && currentView() == m_cacheView) {
        if (m_path.changedSomething()) {
            m_dirty = m_hasDirty ? QRectF(QPointF(std::min(m_dirty.left(), m_path.changedBox().left()),
                                                  std::min(m_dirty.top(), m_path.changedBox().top())),
                                          QPointF(std::max(m_dirty.right(), m_path.changedBox().right()),
                                                  std::max(m_dirty.bottom(), m_path.changedBox().bottom())))
                                 : m_path.changedBox();
            m_hasDirty = true;
        }
    } else {
        m_cacheValid = false;
    }
    update();
}

QString PathPreview::durationText(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
    if (seconds < 3600) {
        const int minutes = int(seconds / 60);
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds - 60 * minutes, 4, 'f', 1, QLatin1Char('0'));
    }
    const int hours = int(seconds / 3600);
    const int minutes = int((seconds - 3600 * hours) / 60);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

QRectF PathPreview::drawingArea() const
{
    const int textHeight = fontMetrics().height() + 4;
    return QRectF(kMargin, kMargin, std::max(1, width() - 2 * kMargin),
                  std::max(1, height() - 2 * kMargin - textHeight));
}

// The fitted view, or the zoomed and panned one.
PathDecimator::View PathPreview::currentView() const
{
    const QRectF area = drawingArea();
    QRectF world = m_path.xyBounds();
    // A path along one axis, or none, still gets a scale.
    const double span = std::max(world.width(), world.height());
    const double minimum = span > 0 ? span * 0.05 : 1.0;
    if (world.width() < minimum)
        world.adjust(-minimum / 2, 0, minimum / 2, 0);
    if (world.height() < minimum)
        world.adjust(0, -minimum / 2, 0, minimum / 2);
    const double fit = std::min(area.width() / world.width(), area.height() / world.height());
    PathDecimator::View view;
    view.size = area.size();
    view.scale = fit * m_zoom;
    view.centre = m_panned ? m_centre : world.center();
    return view;
}

QPointF PathPreview::toWidget(const QPointF &xy) const
{
    return drawingArea().topLeft() + currentView().map(xy.x(), xy.y());
}

void PathPreview::zoomAt(const QPointF &pixel, double factor)
{
    if (!(factor > 0))
        return;
    const PathDecimator::View before = currentView();
    const QPointF local = pixel - drawingArea().topLeft();
    const QPointF anchor = before.unmap(local);
    // From a quarter of the fitted size to a millionfold.
    const double zoom = std::max(0.25, std::min(1e6, m_zoom * factor));
    m_zoom = zoom;
    PathDecimator::View after = currentView();
    // Keep the world point under the pointer where it was.
    const QPointF moved = after.unmap(local);
    m_centre = after.centre + (anchor - moved);
    m_panned = true;
    update();
}

void PathPreview::fitToWidget()
{
    m_zoom = 1;
    m_panned = false;
    update();
}

void PathPreview::renderCache(const PathDecimator::View &view)
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = (view.size * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_cache.size() != size)
        m_cache = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::transparent);
    QPainter painter(&m_cache);
    drawPath(painter, m_path, view, nullptr, m_cacheSmooth);
    m_cacheView = view;
    m_cacheValid = true;
    m_hasDirty = false;
}

void PathPreview::renderDirty(const PathDecimator::View &view)
{
    m_hasDirty = false;
    // Room for the pens, and for the crosses of gaps.
    const double room = m_path.gaps().isEmpty() ? 3 : 7;
    const QPointF a = view.map(m_dirty.left(), m_dirty.bottom());
    const QPointF b = view.map(m_dirty.right(), m_dirty.top());
    const QRectF pixels = QRectF(a, b).normalized().adjusted(-room, -room, room, room);
    const QRectF world = m_dirty.adjusted(-room / view.scale, -room / view.scale, room / view.scale, room / view.scale);
    QPainter painter(&m_cache);
    painter.setClipRect(pixels);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(pixels, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawPath(painter, m_path, view, &world, m_cacheSmooth);
}

int PathPreview::blocksMeeting(const QRectF &world) const
{
    int n = 0;
    for (const QRectF &box : m_path.blockBounds()) {
        if (box.right() >= world.left() && box.left() <= world.right() && box.bottom() >= world.top() &&
            box.top() <= world.bottom())
            ++n;
    }
    return n;
}

void PathPreview::startDrawing(const PathDecimator::View &view, const QSize &size, qreal ratio)
{
    if (m_drawing && m_drawView == view && m_drawSize == size && m_drawPathSerial == m_pathSerial)
        return;   // that image is on its way
    struct Drawing
    {
        ProgramPath path;
        QImage image;
        bool smooth = true;
    };
    auto drawing = std::make_shared<Drawing>();
    drawing->path = m_path;
    const quint64 serial = ++m_drawSerial;
    m_drawing = true;
    m_drawView = view;
    m_drawSize = size;
    m_drawPathSerial = m_pathSerial;
    const quint64 pathSerial = m_pathSerial;
    // An image asked for before and not yet begun is of no use any more.
    m_drawPool.clear();
    m_drawPool.start([this, drawing, view, size, ratio, serial, pathSerial]() {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            drawPath(painter, drawing->path, view, nullptr, drawing->smooth);
        }
        // The window's thread may change the path in place once this share
        // is gone.
        drawing->path = ProgramPath();
        drawing->image = std::move(image);
        QMetaObject::invokeMethod(
            this,
            [this, drawing, view, serial, pathSerial]() {
                if (serial != m_drawSerial)
                    return;   // another image was asked for since
                m_drawing = false;
                if (m_pending && !m_restart.isActive())
                    startPending();   // an update that waited for the path
                if (pathSerial != m_pathSerial) {
                    update();   // the path changed meanwhile: drawn again
                    return;
                }
                m_cache = std::move(drawing->image);
                m_cacheSmooth = drawing->smooth;
                m_cacheView = view;
                m_cacheValid = true;
                m_hasDirty = false;
                update();
            },
            Qt::QueuedConnection);
    });
}

void PathPreview::drawPath(QPainter &painter, const ProgramPath &path, const PathDecimator::View &view,
                           const QRectF *only, bool &smooth)
{
    const PathDecimator::Result shown = PathDecimator::decimate(path, view, only);
    if (!only)
        smooth = shown.points < kSmoothPoints;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    drawLines(painter, shown.lines, false, cosmetic(QColor(230, 130, 0), 1, Qt::DashLine));
    // Pens of one pixel take the painter's fast way; a large drawing fills
    // its pixels anyway.
    drawLines(painter, shown.lines, true, cosmetic(QColor(0, 70, 200), smooth ? 1.5 : 1));

    // Rows that cannot be read: a red cross where the machine stands, one
    // per place on screen.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(cosmetic(QColor(220, 0, 0), 2));
    QPoint last(-1000, -1000);
    for (const ProgramPath::Gap &gap : path.gaps()) {
        if (only && !only->contains(QPointF(gap.at[0], gap.at[1])))
            continue;
        const QPointF p = view.map(gap.at[0], gap.at[1]);
        if (p.x() < -6 || p.y() < -6 || p.x() > view.size.width() + 6 || p.y() > view.size.height() + 6)
            continue;
        if (p.toPoint() == last)
            continue;
        last = p.toPoint();
        painter.drawLine(p + QPointF(-5, -5), p + QPointF(5, 5));
        painter.drawLine(p + QPointF(-5, 5), p + QPointF(5, -5));
    }
}

void PathPreview::setTravelled(const QVector<QPointF> &xy)
{
    m_travelled = xy;
    m_runDrawn = 0;
    update();
}

QRect PathPreview::updateRect(const QPointF &a, const QPointF &b, int room) const
{
    return QRectF(toWidget(a), toWidget(b)).normalized().toAlignedRect().adjusted(-room, -room, room, room);
}

void PathPreview::appendTravelled(const QPointF &xy)
{
    // Only the new piece of the line is painted (10 records a second).
    const QPointF from = m_travelled.isEmpty() ? xy : m_travelled.last();
    m_travelled.append(xy);
    update(updateRect(from, xy, 4));
}

void PathPreview::drawTravelled(const PathDecimator::View &view)
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = (view.size * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_runImage.size() != size || m_runView != view || m_runDrawn > m_travelled.size()) {
        if (m_runImage.size() != size)
            m_runImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_runImage.setDevicePixelRatio(ratio);
        m_runImage.fill(Qt::transparent);
        m_runView = view;
        m_runDrawn = 0;
    }
    if (m_travelled.size() < 2 || m_runDrawn == m_travelled.size())
        return;
    QPainter painter(&m_runImage);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(0, 160, 60), 2);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QVector<QPointF> line;
    const int first = std::max(0, m_runDrawn - 1);
    line.reserve(m_travelled.size() - first);
    for (int i = first; i < m_travelled.size(); ++i)
        line << view.map(m_travelled.at(i).x(), m_travelled.at(i).y());
    painter.drawPolyline(line.constData(), line.size());
    m_runDrawn = m_travelled.size();
}

void PathPreview::setReentry(const QVector<QPointF> &xy)
{
    m_reentry = xy;
    update();
}

void PathPreview::setToolPosition(const QPointF &xy)
{
    // The cross where it was and where it is now.
    const QRect was = m_hasTool ? updateRect(m_tool, m_tool, 9) : QRect();
    m_tool = xy;
    m_hasTool = true;
    update(was.united(updateRect(xy, xy, 9)));
}

void PathPreview::clearRun()
{
    m_travelled.clear();
    m_runDrawn = 0;
    m_hasTool = false;
    update();
}

void PathPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = drawingArea();
    const PathDecimator::View view = currentView();
    const QSize wanted = (view.size * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1));
    // While an update holds the path, the image of the path as it was
    // stands in for it.
    const bool lent = m_lentTo != 0;
    if (lent) {
    } else if (!m_cacheValid || m_cache.size() != wanted) {
        if (m_path.segments().size() > m_backgroundSegments)
            startDrawing(view, wanted, devicePixelRatioF());
        else
            renderCache(view);
    } else if (m_hasDirty && m_cacheView == view) {
        // A change that reaches across much of a large path costs as much
        // as the whole image.
        if (m_path.segments().size() > m_backgroundSegments && blocksMeeting(m_dirty) > kDirtyBlocksHere)
            startDrawing(view, wanted, devicePixelRatioF());
        else
            renderDirty(view);
    }
    if (m_cache.isNull()) {
        // Nothing drawn yet: the image is on its way.
    } else if (m_cacheView == view) {
        painter.drawImage(area.topLeft(), m_cache);
    } else {
        // A zoom or pan under way: the image moved and scaled meanwhile,
        // drawn afresh when the view rests.
        const QPointF topLeft = view.map(m_cacheView.unmap(QPointF(0, 0)).x(), m_cacheView.unmap(QPointF(0, 0)).y());
        const QPointF corner(m_cacheView.size.width(), m_cacheView.size.height());
        const QPointF far = m_cacheView.unmap(corner);
        const QPointF bottomRight = view.map(far.x(), far.y());
        painter.save();
        painter.setClipRect(area);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(area.topLeft() + topLeft, area.topLeft() + bottomRight), m_cache);
        painter.restore();
        if (!m_settle.isActive() && !m_drawing && !lent)
            m_settle.start();
    }

    painter.translate(area.topLeft());
    // While the path is behind the rows its row numbers may be too.
    const bool working = isWorking();
    const int current = working ? -1 : m_path.segmentOfRow(m_currentRow);
    if (current >= 0) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const auto lines = PathDecimator::segment(m_path.segments().at(current), view);
        QPen pen = cosmetic(QColor(220, 0, 0), 3);
        painter.setPen(pen);
        for (const PathDecimator::Polyline &line : lines) {
            if (line.points.size() == 1) {
                // Smaller than a pixel: a dot big enough to see.
                painter.setBrush(QColor(220, 0, 0));
                painter.drawEllipse(line.points.first(), 3, 3);
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.drawPolyline(line.points.constData(), line.points.size());
            }
        }
    }

    if (m_travelled.size() > 1) {
        drawTravelled(view);
        painter.drawImage(QPointF(0, 0), m_runImage);
    }
    if (!m_reentry.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QVector<QPointF> line;
        line.reserve(m_reentry.size());
        for (const QPointF &xy : qAsConst(m_reentry))
            line << view.map(xy.x(), xy.y());
        QPen pen = cosmetic(QColor(140, 40, 220), 3);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawPolyline(line.constData(), line.size());
        painter.setPen(cosmetic(QColor(140, 40, 220), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(line.last(), 6, 6);
    }
    if (m_hasTool) {
        const QPointF at = view.map(m_tool.x(), m_tool.y());
        painter.setPen(cosmetic(QColor(200, 0, 200), 2));
        painter.drawLine(at - QPointF(6, 0), at + QPointF(6, 0));
        painter.drawLine(at - QPointF(0, 6), at + QPointF(0, 6));
    }

    const ProgramPath::Point start = m_path.startPoint();
    painter.setPen(QPen(QColor(0, 150, 0), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(view.map(start[0], start[1]), 5, 5);
    painter.translate(-area.topLeft());

    painter.setPen(palette().color(QPalette::Text));
    QString text = QCoreApplication::translate("QObject", "Run time about %1 (%2 moves)")
                       .arg(durationText(m_path.totalSeconds()))
                       .arg(m_path.segments().size());
    if (working)
        text = QCoreApplication::translate("QObject", "Working out the path: %1%")
                   .arg(int(workProgress() * 100));
    else if (!m_path.gaps().isEmpty())
        text += QStringLiteral("; ") +
                QCoreApplication::translate("QObject", "Unreadable rows (red x): %1").arg(m_path.gaps().size());
    painter.drawText(QRectF(kMargin, height() - kMargin - fontMetrics().height(), width() - 2 * kMargin,
                            fontMetrics().height() + 2),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PathPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->pos();
    const PathDecimator::View view = currentView();
    m_pressCentre = view.centre;
}

void PathPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint moved = event->pos() - m_pressAt;
    if (!m_dragging && moved.manhattanLength() < kDragDistance)
        return;
    m_dragging = true;
    const double scale = currentView().scale;
    m_centre = m_pressCentre + QPointF(-moved.x() / scale, moved.y() / scale);
    m_panned = true;
    update();
}

void PathPreview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    if (isWorking())
        return;   // the rows of the path shown may have moved
    const PathDecimator::View view = currentView();
    const QPointF xy = view.unmap(QPointF(m_pressAt) - drawingArea().topLeft());
    const double tolerance = 5.0 / std::max(1e-12, view.scale);
    const int row = m_path.rowNear(xy, tolerance);
    if (row >= 0)
        emit rowClicked(row);
}

void PathPreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        fitToWidget();
}

void PathPreview::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    zoomAt(event->position(), std::pow(1.2, steps / 120.0));
    event->accept();
}
