/*
 * Draws line plots in two layers. Title, legend, vertical axis and frame go into a cached pixmap,
 * which paintEvent() has paintBackground() build again when the layout or a revision behind it has
 * changed; the horizontal ticks and the lines are drawn over it at each paint. updateTicks() runs
 * before the frame is laid out, because the label widths set the margins. pointsToDraw() turns a
 * series into widget coordinates, and m_redraw spaces out the paints asked for through
 * requestRepaint(). The plot keeps bare pointers, so series and axes must outlive its use of them.
 */
#include "curveplot.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

#include "plotaxis.h"
#include "plotseries.h"

namespace {

constexpr int kMargin = 6;
constexpr int kTickLength = 4;
constexpr int kLegendLine = 18;

} // namespace

CurvePlot::CurvePlot(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not erase an opaque widget before a paint, so paintEvent() has to cover the whole
    // area; the background pixmap does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_titleFont = font();
    m_titleFont.setBold(true);
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(200);
    // The pause between two paints is over: paint what came meanwhile.
    connect(&m_redraw, &QTimer::timeout, this, [this]() {
        // Nothing came during the pause: the timer stays stopped, and the next request paints at
        // once.
        if (!m_pending)
            return;
        m_pending = false;
        // A request left over from before the plot was hidden is dropped here, since showing the
        // widget paints it anyway.
        if (isVisible()) {
            update();
            m_redraw.start();
        }
    });
}

void CurvePlot::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    ++m_textsRevision;
    update();
}

void CurvePlot::setAxes(const PlotAxis *horizontal, const PlotAxis *vertical)
{
    m_axisX = horizontal;
    m_axisY = vertical;
    // Back to revision -1, which no axis has: a new axis may carry the same revision number as the
    // old one, and its labels would then never be formatted.
    m_ticksX = Ticks();
    m_ticksY = Ticks();
    ++m_textsRevision;
    update();
}

void CurvePlot::addSeries(const PlotSeries *series, bool timeSeries)
{
    // The two lists run in parallel: one index finds a series and its time series flag.
    m_series.append(series);
    m_timeSeries.append(timeSeries);
    ++m_textsRevision;
    update();
}

QStringList CurvePlot::legendNames() const
{
    QStringList names;
    for (const PlotSeries *series : m_series) {
        if (series->isVisibleInLegend())
            names << series->name();
    }
    return names;
}

void CurvePlot::requestRepaint()
{
    if (!isVisible())
        return;
    // With a 200 ms interval, requests at 0, 50 and 120 ms give two paints, at 0 and at 200 ms.
    if (m_redraw.isActive()) {
        m_pending = true;
        return;
    }
    update();
    m_redraw.start();
}

QPolygonF CurvePlot::pointsToDraw(int index, const QRectF &area) const
{
    // An empty or reversed range ends here, because curve() divides by the span of both axes and
    // reads them unchecked.
    if (index < 0 || index >= m_series.size() || !m_axisX || !m_axisY || m_axisX->max() <= m_axisX->min()
        || m_axisY->max() <= m_axisY->min())
        return QPolygonF();
    return curve(*m_series.at(index), m_timeSeries.at(index), area);
}

void CurvePlot::textsChanged()
{
    // PlotAxis::setTitleText() moves no revision, so without this step the cached background would
    // keep the old axis title.
    ++m_textsRevision;
    update();
}

QSize CurvePlot::minimumSizeHint() const
{
    return QSize(200, 100);
}

QSize CurvePlot::sizeHint() const
{
    return QSize(500, 300);
}

void CurvePlot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The cached texts are laid out, and the tick widths measured, in the old font, and
        // neither cache key includes the font; all of them have to go.
        m_titleFont = font();
        m_titleFont.setBold(true);
        m_ticksX = Ticks();
        m_ticksY = Ticks();
        m_texts.clear();
        m_titleTexts.clear();
        ++m_textsRevision;
    }
    QWidget::changeEvent(event);
}

const QStaticText &CurvePlot::staticText(const QString &text, const QFont &font, int *width)
{
    // The key is the text alone and boldness picks the cache, so callers may pass only font() or
    // m_titleFont. A clear() ends earlier references: use the result before the next call.
    QHash<QString, QStaticText> &cache = font.bold() ? m_titleTexts : m_texts;
    auto found = cache.find(text);
    if (found == cache.end()) {
        // The labels of a moving time axis come and go: keep the cache small.
        if (cache.size() > 200)
            cache.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        found = cache.insert(text, laidOut);
    }
    if (width)
        *width = qCeil(found->size().width());
    return *found;
}

void CurvePlot::drawText(QPainter &painter, const QRect &box, Qt::Alignment align, const QString &text,
                         const QFont &font)
{
    int width = 0;
    const QStaticText &laidOut = staticText(text, font, &width);
    const int height = qCeil(laidOut.size().height());
    int x = box.left();
    // QRect::right() is the last pixel inside the box, hence the + 1: in a box at 10, 30 wide, a
    // text of 20 starts at 39 + 1 - 20 = 20. Vertically the text is centred whatever align says.
    if (align & Qt::AlignRight)
        x = box.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    const int y = box.top() + (box.height() - height) / 2;
    // A static text is drawn in the painter's font.
    if (painter.font() != font)
        painter.setFont(font);
    painter.drawStaticText(x, y, laidOut);
}

// Formats the tick labels again only when the axis moved.
void CurvePlot::updateTicks(const PlotAxis &axis, Ticks &ticks) const
{
    if (ticks.revision == axis.revision())
        return;
    // Recorded before the early returns below, so that an axis without usable ticks is left with
    // empty lists and not looked at again until it moves.
    ticks.revision = axis.revision();
    ticks.values.clear();
    ticks.labels.clear();
    ticks.widest = 0;
    const double step = axis.tickInterval();
    if (step <= 0 || axis.max() <= axis.min())
        return;
    const double span = axis.max() - axis.min();
    if (span / step > 100)
        return; // never a wall of labels
    const QFontMetrics metrics = fontMetrics();
    // Each tick is k * step, not a running sum, so rounding errors do not pile up; the 1e-9
    // margins keep a tick that falls on either end of the range. From 0.3 to 1.1 with step 0.2, k
    // runs from 2 to 5: 0.4, 0.6, 0.8, 1.0.
    for (double k = std::ceil(axis.min() / step - 1e-9); k * step <= axis.max() + span * 1e-9; k += 1) {
        const double value = k * step;
        QString label = QString::number(value, 'f', axis.labelDecimals());
        // True when only zeros and the point follow the minus: "-0.0" has 2 + 1 = 3 of them in 4
        // characters, "-0.5" only 2.
        if (label.startsWith(QLatin1Char('-')) && label.count(QLatin1Char('0')) + label.count(QLatin1Char('.')) == label.size() - 1)
            label.remove(0, 1); // "-0.0" reads as "0.0"
        ticks.values.append(value);
        ticks.widest = qMax(ticks.widest, metrics.horizontalAdvance(label));
        ticks.labels.append(label);
    }
}

// The points of one series in widget coordinates. A time series is cut to
// the horizontal range and each pixel column keeps its first, lowest,
// highest and last point (and the points either side of the range, so that
// the line reaches the frame).
QPolygonF CurvePlot::curve(const PlotSeries &series, bool timeSeries, const QRectF &area) const
{
    QPolygonF points;
    const int count = series.count();
    if (count == 0)
        return points;
    const double xMin = m_axisX->min();
    const double xScale = area.width() / (m_axisX->max() - xMin);
    const double yMin = m_axisY->min();
    const double yScale = area.height() / (m_axisY->max() - yMin);
    // Widget y grows downwards, so values are measured up from the bottom: 5 on an axis from 0 to
    // 10, in an area from y 0 to 100, lands at 50.
    auto map = [&](QPointF p) {
        return QPointF(area.left() + (p.x() - xMin) * xScale, area.bottom() - (p.y() - yMin) * yScale);
    };
    if (!timeSeries) {
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(map(series.at(i)));
        return points;
    }
    // The binary search needs x in increasing order. With samples at 0, 1, 2, 3, 4, 5 and a window
    // from 1.5 to 3.5, first is 1 and last is 4, one sample beyond each side.
    const int first = qMax(0, series.lowerBoundX(xMin) - 1);
    const int last = qMin(count - 1, series.lowerBoundX(m_axisX->max()));
    points.reserve(qMin(last - first + 1, 4 * int(area.width() + 3)));
    // INT_MIN means that no column is open yet, so the first flush() adds nothing.
    int column = INT_MIN;
    QPointF start, low, high, end;
    auto flush = [&]() {
        if (column == INT_MIN)
            return;
        points.append(start);
        // The extremes are put at the x of the first point, which makes them a vertical stroke.
        // Samples at y 50, 20, 80, 60 in one column come out in just that order; a level column
        // skips this.
        if (low.y() != start.y() || high.y() != start.y()) {
            // Lowest and highest in the order they came.
            if (low.x() <= high.x()) {
                points.append(QPointF(start.x(), low.y()));
                points.append(QPointF(start.x(), high.y()));
            } else {
                points.append(QPointF(start.x(), high.y()));
                points.append(QPointF(start.x(), low.y()));
            }
        }
        // A column with a single sample has end equal to start and yields one point.
        if (end != start)
            points.append(end);
    };
    for (int i = first; i <= last; ++i) {
        const QPointF sample = series.at(i);
        const QPointF p = map(sample);
        const int pixel = int(std::floor(p.x()));
        if (pixel != column) {
            flush();
            column = pixel;
            start = low = high = end = p;
            // x of low/high holds the sample index, for their order.
            low.setX(i);
            high.setX(i);
            continue;
        }
        // On screen a larger value is a smaller y.
        if (p.y() > low.y())
            low = QPointF(i, p.y());
        if (p.y() < high.y())
            high = QPointF(i, p.y());
        end = p;
    }
    // The loop flushes a column only when the next one begins, so the last is still open here.
    flush();
    return points;
}

void CurvePlot::paintBackground(const QRect &frame, bool plot, int legendTop)
{
    QPainter painter(&m_background);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();

    if (!m_title.isEmpty()) {
        painter.setPen(Qt::black);
        drawText(painter, QRect(0, kMargin, width(), QFontMetrics(m_titleFont).height()), Qt::AlignCenter, m_title,
                 m_titleFont);
    }

    // The legend: a short line in each series' pen and its name, centred.
    const QStringList names = legendNames();
    if (!names.isEmpty()) {
        int total = 0;
        for (const QString &name : names)
            total += kLegendLine + 4 + metrics.horizontalAdvance(name) + 12;
        // An entry with a name 10 pixels wide takes 18 + 4 + 10 + 12 = 44; three take 132 and
        // start at 184 in a widget 500 wide. A legend too wide starts at the margin.
        int x = qMax(kMargin, (width() - total) / 2);
        for (const PlotSeries *series : m_series) {
            if (!series->isVisibleInLegend())
                continue;
            painter.setPen(series->pen());
            const int y = legendTop + line / 2;
            painter.drawLine(x, y, x + kLegendLine, y);
            x += kLegendLine + 4;
            painter.setPen(Qt::black);
            drawText(painter, QRect(x, legendTop, width(), line), Qt::AlignLeft, series->name(), font());
            x += metrics.horizontalAdvance(series->name()) + 12;
        }
    }
    // Beyond this point both axes are set and their ranges are not empty, which the division by
    // the vertical span relies on.
    if (!plot)
        return;

    // The vertical grid lines, ticks and labels.
    const QRectF area(frame);
    const double yScale = area.height() / (m_axisY->max() - m_axisY->min());
    const QPen grid(QColor(225, 225, 225), 1);
    const QPen axisPen(Qt::darkBlue, 1);
    for (int i = 0; i < m_ticksY.values.size(); ++i) {
        const int y = qRound(area.bottom() - (m_ticksY.values.at(i) - m_axisY->min()) * yScale);
        painter.setPen(grid);
        painter.drawLine(frame.left(), y, frame.right(), y);
        painter.setPen(axisPen);
        painter.drawLine(frame.left() - kTickLength, y, frame.left(), y);
        painter.setPen(Qt::black);
        drawText(painter, QRect(frame.left() - kTickLength - 2 - m_ticksY.widest, y - line / 2, m_ticksY.widest, line),
                 Qt::AlignRight, m_ticksY.labels.at(i), font());
    }
    painter.setPen(axisPen);
    painter.drawRect(frame);

    // Axis titles.
    painter.setPen(Qt::black);
    if (!m_axisX->titleText().isEmpty()) {
        drawText(painter, QRect(frame.left(), height() - kMargin - line, frame.width(), line), Qt::AlignCenter,
                 m_axisX->titleText(), font());
    }
    if (!m_axisY->titleText().isEmpty()) {
        // After the turn x runs up the widget and y to the right, so the box is centred on 0 along
        // the frame's height. The transform is not undone: anything drawn after this would be
        // turned too.
        painter.translate(kMargin, frame.center().y());
        painter.rotate(-90);
        drawText(painter, QRect(-frame.height() / 2, 0, frame.height(), line), Qt::AlignCenter, m_axisY->titleText(),
                 font());
    }
}

void CurvePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const bool axes = m_axisX && m_axisY && m_axisX->max() > m_axisX->min() && m_axisY->max() > m_axisY->min();
    if (axes) {
        updateTicks(*m_axisX, m_ticksX);
        updateTicks(*m_axisY, m_ticksY);
    }

    // The heights of the title and legend rows.
    int top = kMargin;
    if (!m_title.isEmpty())
        top += QFontMetrics(m_titleFont).height() + 2;
    const int legendTop = top;
    if (!legendNames().isEmpty())
        top += line + 4;

    // Room for the titles and labels on the left and below, so that none
    // is cut off; half a label on the right for the last horizontal tick.
    const bool titleY = axes && !m_axisY->titleText().isEmpty();
    const bool titleX = axes && !m_axisX->titleText().isEmpty();
    // With a line height of 16, labels 24 wide and a title, the left margin is 6 + 20 + 24 + 4 + 2
    // = 56.
    const int left = kMargin + (titleY ? line + 4 : 0) + m_ticksY.widest + kTickLength + 2;
    const int bottom = kMargin + (titleX ? line + 2 : 0) + line + kTickLength;
    // The "0000" minimum keeps the frame, and with it the cached background, steady while short
    // labels change width.
    const int right = kMargin + qMax(m_ticksX.widest / 2, metrics.horizontalAdvance(QLatin1String("0000")) / 2);
    top += line / 2; // the top label is centred on its tick
    const QRect frame(left, top, width() - left - right, height() - top - bottom);
    const bool plot = axes && frame.width() >= 10 && frame.height() >= 10;

    // The horizontal axis is not compared directly, so a moving time axis reuses the pixmap as
    // long as the frame stays put. -2 stands for a background without a plot, a value no tick
    // revision takes.
    if (m_background.size() != size() * devicePixelRatioF() || m_backgroundTexts != m_textsRevision
        || m_backgroundTicksY != (plot ? m_ticksY.revision : -2) || m_backgroundFrame != frame) {
        m_backgroundTexts = m_textsRevision;
        m_backgroundTicksY = plot ? m_ticksY.revision : -2;
        m_backgroundFrame = frame;
        // The pixmap is sized in device pixels, 1000 x 600 for a 500 x 300 widget at ratio 2;
        // setting the ratio lets paintBackground() work in widget coordinates.
        m_background = QPixmap(size() * devicePixelRatioF());
        m_background.setDevicePixelRatio(devicePixelRatioF());
        paintBackground(frame, plot, legendTop);
    }
    painter.drawPixmap(0, 0, m_background);
    if (!plot)
        return;
    painter.setFont(font());

    const QRectF area(frame);
    const double xScale = area.width() / (m_axisX->max() - m_axisX->min());

    // The horizontal grid, ticks and labels, which move with the time axis.
    const QPen grid(QColor(225, 225, 225), 1);
    const QPen axisPen(Qt::darkBlue, 1);
    for (int i = 0; i < m_ticksX.values.size(); ++i) {
        const int x = qRound(area.left() + (m_ticksX.values.at(i) - m_axisX->min()) * xScale);
        painter.setPen(grid);
        painter.drawLine(x, frame.top() + 1, x, frame.bottom() - 1);
        painter.setPen(axisPen);
        painter.drawLine(x, frame.bottom(), x, frame.bottom() + kTickLength);
        painter.setPen(Qt::black);
        int w = 0;
        staticText(m_ticksX.labels.at(i), font(), &w);
        drawText(painter, QRect(x - w / 2 - 1, frame.bottom() + kTickLength + 1, w + 2, line), Qt::AlignCenter,
                 m_ticksX.labels.at(i), font());
    }
    painter.setPen(axisPen);
    painter.drawRect(frame); // over the grid lines at its edges

    // The lines, inside the frame.
    painter.setClipRect(frame.adjusted(1, 1, 0, 0));
    for (int i = 0; i < m_series.size(); ++i) {
        const QPolygonF points = pointsToDraw(i, area);
        if (points.size() < 2) {
            if (points.size() == 1) {
                painter.setPen(m_series.at(i)->pen());
                painter.drawPoint(points.first());
            }
            continue;
        }
        // A wide pen is drawn as thin lines side by side: the raster engine
        // draws thin lines several times faster than it strokes wide ones.
        QPen pen = m_series.at(i)->pen();
        const int wide = pen.width();
        pen.setWidth(1);
        painter.setPen(pen);
        painter.drawPolyline(points);
        // Width 3 gives d = 1 in all four directions. Width 4 adds d = 2 to the right and down
        // only, covering -1 to 2, which is 4 pixels; width 1 skips the loop.
        for (int d = 1; d <= (wide - 1) / 2 + (wide - 1) % 2; ++d) {
            const int offsets[][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
            // An even width leans right and down.
            for (const auto &offset : offsets) {
                if (wide % 2 == 0 && d == wide / 2 && (offset[0] < 0 || offset[1] < 0))
                    continue;
                painter.translate(offset[0], offset[1]);
                painter.drawPolyline(points);
                painter.translate(-offset[0], -offset[1]);
            }
        }
    }
}
