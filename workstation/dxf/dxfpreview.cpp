/*
 * Draws a geometry into an image on a pool thread and paints that image, shifted and scaled, until
 * a newer one arrives. Changes of picture, zoom, position or size all end in viewChanged(), which
 * raises m_generation, aborts the task under way and starts another on copies of the view and the
 * picture pointer. The finished image returns through a queued call in the widget's thread and is
 * taken only if its generation is still the present one. The shared Link tells a task whether the
 * widget still exists.
 */
#include "dxfpreview.h"

#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMargin = 12;        // pixels kept free around a fitted picture
constexpr int kBatch = 8192;       // lines handed to the painter at once
constexpr int kAbortPoll = 65536;  // points between two looks at the abort flag

// Draws polylines as lines, leaving out steps of less than a pixel and
// pieces wholly outside the image.
class LineBatch
{
public:
    LineBatch(QPainter &painter, const QRectF &clip)
        : m_painter(painter)
        , m_clip(clip)
    {
        m_lines.reserve(kBatch);
    }
    // Draws the remaining lines with the pen then set. A batch must therefore end before the
    // painter gets another pen, which is why each drawing pass in render() has its own.
    ~LineBatch() { flush(); }

    void add(const QPointF &a, const QPointF &b)
    {
        // Drops a line only if both ends lie beyond the same side. One that passes a corner
        // outside, with ends beyond two different sides, is kept and left to the painter.
        if ((a.x() < m_clip.left() && b.x() < m_clip.left())
            || (a.x() > m_clip.right() && b.x() > m_clip.right())
            || (a.y() < m_clip.top() && b.y() < m_clip.top())
            || (a.y() > m_clip.bottom() && b.y() > m_clip.bottom()))
            return;
        m_lines.append(QLineF(a, b));
        if (m_lines.size() >= kBatch)
            flush();
    }
    void flush()
    {
        if (!m_lines.isEmpty())
            m_painter.drawLines(m_lines);
        m_lines.clear();
    }

private:
    QPainter &m_painter;
    QRectF m_clip;
    QVector<QLineF> m_lines;
};
}  // namespace

struct DxfPreview::Link
{
    QMutex mutex;
    DxfPreview *owner = nullptr;
};

DxfPreview::DxfPreview(QWidget *parent)
    : QWidget(parent)
    , m_link(std::make_shared<Link>())
{
    m_link->owner = this;
    setObjectName(QStringLiteral("dxfPreview"));
    setMinimumSize(200, 150);
    setMouseTracking(false);
    setAutoFillBackground(false);
    setCursor(Qt::OpenHandCursor);
}

DxfPreview::~DxfPreview()
{
    // The flag lets a running task stop early; nothing waits for it to finish. Taking the lock
    // waits only for a task that is just posting its image, and later ones find no owner.
    if (m_abort)
        *m_abort = true;
    QMutexLocker locker(&m_link->mutex);
    m_link->owner = nullptr;
}

void DxfPreview::setPicture(std::shared_ptr<const DxfPreviewGeometry> picture)
{
    m_picture = std::move(picture);
    // The old image shows another picture, so it must not be stretched into the new view
    // meanwhile.
    m_image = QImage();
    fitToWindow();
}

QPointF DxfPreview::toPixel(const QPointF &d) const
{
    // With scale 2 and offset (100, 300), the drawing point (10, 20) lands on pixel (120, 260).
    // toDrawing() is the exact reverse, and render() repeats this formula for its own view, so the
    // three must change together.
    return QPointF(m_view.offset.x() + d.x() * m_view.scale, m_view.offset.y() - d.y() * m_view.scale);
}

QPointF DxfPreview::toDrawing(const QPointF &p) const
{
    return QPointF((p.x() - m_view.offset.x()) / m_view.scale,
                   (m_view.offset.y() - p.y()) / m_view.scale);
}

void DxfPreview::fitToWindow()
{
    m_view.size = size();
    // While this is set, a resize fits the picture again; zooming or panning clears it.
    m_fitted = true;
    if (!m_picture || m_picture->isEmpty()) {
        m_view.scale = 1;
        m_view.offset = QPointF(width() / 2.0, height() / 2.0);
        viewChanged();
        return;
    }
    const QRectF b = m_picture->bounds();
    // At least 1, so that a window smaller than its margins still gives a scale above zero.
    const double w = std::max(1, width() - 2 * kMargin);
    const double h = std::max(1, height() - 2 * kMargin);
    const double extent = std::max(b.width(), b.height());
    double scale;
    // A picture without width or height cannot be divided by it: a single point gets scale 1, a
    // vertical line is fitted by height alone, a horizontal one by width alone.
    if (extent <= 0)
        scale = 1;
    else if (b.width() <= 0)
        scale = h / b.height();
    else if (b.height() <= 0)
        scale = w / b.width();
    else
        scale = std::min(w / b.width(), h / b.height());
    m_view.scale = scale;
    const QPointF c = b.center();
    // Puts the centre of the bounds in the middle of the window. In a 624 x 424 window, bounds
    // from (0, 0) to (300, 100) get scale min(600/300, 400/100) = 2 and offset (12, 312), so the
    // left edge falls on the margin.
    m_view.offset = QPointF(width() / 2.0 - c.x() * scale, height() / 2.0 + c.y() * scale);
    viewChanged();
}

void DxfPreview::zoomBy(double factor, const QPointF &pixel)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const double scale = std::min(1e9, std::max(1e-9, m_view.scale * factor));
    // Must be taken before m_view.scale changes. From scale 2 and offset (100, 300), a factor of
    // 1.5 at pixel (120, 260) finds the point (10, 20) and sets the offset to (90, 320), which
    // maps that point to the same pixel again.
    const QPointF d = toDrawing(pixel);
    m_view.scale = scale;
    m_view.offset = QPointF(pixel.x() - d.x() * scale, pixel.y() + d.y() * scale);
    m_fitted = false;
    viewChanged();
}

void DxfPreview::panBy(const QPointF &pixels)
{
    m_view.offset += pixels;
    m_fitted = false;
    viewChanged();
}

void DxfPreview::viewChanged()
{
    m_view.size = size();
    // Raised even when nothing will be drawn, so that an image already queued for the old view is
    // refused.
    ++m_generation;
    if (m_abort)
        *m_abort = true;
    update();
    // Nothing to draw counts as finished at once; rendered() is then emitted from within the call
    // that changed the view.
    if (!m_picture || m_view.size.isEmpty()) {
        m_image = QImage();
        m_renderedGeneration = m_generation;
        emit rendered();
        return;
    }
    // A fresh flag for each task: clearing the old one would set the aborted task going again.
    auto abort = std::make_shared<std::atomic<bool>>(false);
    m_abort = abort;
    const quint64 generation = m_generation;
    // The task works on copies, since the members may change in the widget's thread while it runs.
    // The shared pointers keep the picture and the link alive.
    const View view = m_view;
    std::shared_ptr<const DxfPreviewGeometry> picture = m_picture;
    std::shared_ptr<Link> link = m_link;
    QThreadPool::globalInstance()->start([link, abort, generation, view, picture]() {
        QImage image = render(*picture, view, *abort);
        if (*abort)
            return;
        // Held until the call is posted, so the destructor cannot finish between the check of
        // owner and the use of self.
        QMutexLocker locker(&link->mutex);
        DxfPreview *self = link->owner;
        if (!self)
            return;
        // Delivered in the widget's thread; dropped if the widget goes first.
        QMetaObject::invokeMethod(
            self,
            [self, generation, view, image]() {
                if (generation != self->m_generation)
                    return;
                self->m_image = image;
                // Kept beside the image because paintEvent() needs the view it was drawn for.
                self->m_imageView = view;
                self->m_renderedGeneration = generation;
                self->update();
                emit self->rendered();
            },
            Qt::QueuedConnection);
    });
}

// Static, so that it touches no member from the worker thread. Later passes cover earlier ones:
// drawing, its points, travel, cuts, drilled points, then the start. An aborted pass gives a null
// image, which the task discards.
QImage DxfPreview::render(const DxfPreviewGeometry &g, const View &view,
                          const std::atomic<bool> &abort)
{
    QImage image(view.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Four pixels wider on each side, as a line just outside still reaches in by half its pen
    // width.
    const QRectF clip(-4, -4, view.size.width() + 8, view.size.height() + 8);
    const auto pixel = [&view](const QPointF &d) {
        return QPointF(view.offset.x() + d.x() * view.scale, view.offset.y() - d.y() * view.scale);
    };
    int polled = 0;
    const auto aborted = [&]() {
        if (++polled < kAbortPoll)
            return false;
        polled = 0;
        return abort.load(std::memory_order_relaxed);
    };
    const auto drawPolylines = [&](const DxfPreviewGeometry::Polylines &lines, const QPen &pen) {
        painter.setPen(pen);
        LineBatch batch(painter, clip);
        for (int i = 0; i < lines.count(); ++i) {
            const int begin = lines.begin(i), end = lines.end(i);
            if (end - begin < 2)
                continue;
            QPointF last = pixel(lines.points[begin]);
            for (int k = begin + 1; k < end; ++k) {
                if (aborted())
                    return false;
                const QPointF p = pixel(lines.points[k]);
                // Measured from the last point drawn, not the previous one, so short steps add up:
                // points at 0, 0.4, 0.8 and 1.2 pixels give one line from 0 to 1.2. The final
                // point is always drawn, so a polyline reaches its end.
                if (k + 1 < end && std::fabs(p.x() - last.x()) + std::fabs(p.y() - last.y()) < 1)
                    continue;
                batch.add(last, p);
                last = p;
            }
        }
        return true;
    };
    const auto drawMarks = [&](const QVector<QPointF> &points, const QPen &pen, bool cross) {
        painter.setPen(pen);
        LineBatch batch(painter, clip);
        for (const QPointF &d : points) {
            if (aborted())
                return false;
            const QPointF p = pixel(d);
            // In pixels, so marks keep their size at every zoom.
            const double r = cross ? 3 : 1.5;
            batch.add(p - QPointF(r, r), p + QPointF(r, r));
            batch.add(p - QPointF(r, -r), p + QPointF(r, -r));
        }
        return true;
    };

    QPen drawingPen(QColor(200, 200, 200), 3, Qt::SolidLine, Qt::RoundCap);
    QPen travelPen(QColor(255, 140, 0), 1, Qt::DashLine);
    QPen cutPen(QColor(0, 70, 220), 1.5);
    if (!drawPolylines(g.drawing(), drawingPen) || !drawMarks(g.drawingPoints(), drawingPen, false)
        || !drawPolylines(g.travel(), travelPen) || !drawPolylines(g.cuts(), cutPen)
        || !drawMarks(g.drilled(), cutPen, true))
        return QImage();
    if (g.hasStart()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 160, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pixel(g.start()), 6, 6);
    }
    return image;
}

void DxfPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_image.isNull()) {
        // The image was drawn for m_imageView; bring it to the present view.
        const double k = m_view.scale / m_imageView.scale;
        painter.save();
        // The steps apply to the image from the last to the first: an image pixel q lands on
        // offset + k * (q - image offset). An image made at scale 2 and offset (100, 300), shown
        // at scale 3 and offset (90, 320), has k = 1.5 and leaves pixel (120, 260) in place.
        painter.translate(m_view.offset);
        painter.scale(k, k);
        painter.translate(-m_imageView.offset);
        painter.drawImage(QPointF(0, 0), m_image);
        painter.restore();
    }
    if (!m_softLimits.isNull()) {
        painter.setPen(QPen(QColor(200, 120, 0), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // bottom() is the larger Y, which is higher up on screen, so this pair gives the upper
        // left and lower right corners.
        painter.drawRect(QRectF(toPixel(QPointF(m_softLimits.left(), m_softLimits.bottom())),
                                toPixel(QPointF(m_softLimits.right(), m_softLimits.top()))));
    }
}

void DxfPreview::setSoftLimits(const QRectF &limits)
{
    m_softLimits = limits.normalized();
    // The frame is painted over the image, so a repaint is enough and no new image is needed.
    update();
}

void DxfPreview::resizeEvent(QResizeEvent *)
{
    if (m_fitted)
        fitToWindow();
    else
        viewChanged();
}

void DxfPreview::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, so one notch zooms by 1.25 and two notches back by 1.25 to
    // the power -2, or 0.64.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void DxfPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastMouse = event->localPos();
        setCursor(Qt::ClosedHandCursor);
    }
}

void DxfPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF now = event->localPos();
    panBy(now - m_lastMouse);
    m_lastMouse = now;
}

void DxfPreview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void DxfPreview::mouseDoubleClickEvent(QMouseEvent *)
{
    fitToWindow();
}
