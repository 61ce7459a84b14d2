#include "curveplot.h"

#include <QEvent>
#include <QPainter>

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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_titleFont = font();
    m_titleFont.setBold(true);
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(200);
    // The pause between two paints is over: paint what came meanwhile.
    connect(&m_redraw, &QTimer::timeout, this, [this]() {
        if (!m_pending)
            return;
        m_pending = false;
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
    update();
}

void CurvePlot::setAxes(const PlotAxis *horizontal, const PlotAxis *vertical)
{
    m_axisX = horizontal;
    m_axisY = vertical;
    m_ticksX = Ticks();
    m_ticksY = Ticks();
    update();
}

void CurvePlot::addSeries(const PlotSeries *series, bool timeSeries)
{
    m_series.append(series);
    m_timeSeries.append(timeSeries);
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
    if (m_redraw.isActive()) {
        m_pending = true;
        return;
    }
    update();
    m_redraw.start();
}

void CurvePlot::textsChanged()
{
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
        m_titleFont = font();
        m_titleFont.setBold(true);
        m_ticksX = Ticks();
        m_ticksY = Ticks();
    }
    QWidget::changeEvent(event);
}

// Formats the tick labels again only when the axis moved.
void CurvePlot::updateTicks(const PlotAxis &axis, Ticks &ticks) const
{
    if (ticks.revision == axis.revision())
        return;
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
    for (double k = std::ceil(axis.min() / step - 1e-9); k * step <= axis.max() + span * 1e-9; k += 1) {
        const double value = k * step;
        QString label = QString::number(value, 'f', axis.labelDecimals());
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
    auto map = [&](QPointF p) {
        return QPointF(area.left() + (p.x() - xMin) * xScale, area.bottom() - (p.y() - yMin) * yScale);
    };
    if (!timeSeries) {
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(map(series.at(i)));
        return points;
    }
    const int first = qMax(0, series.lowerBoundX(xMin) - 1);
    const int last = qMin(count - 1, series.lowerBoundX(m_axisX->max()));
    points.reserve(qMin(last - first + 1, 4 * int(area.width() + 3)));
    int column = INT_MIN;
    QPointF start, low, high, end;
    auto flush = [&]() {
        if (column == INT_MIN)
            return;
        points.append(start);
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
    flush();
    return points;
}

void CurvePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();

    int top = kMargin;
    if (!m_title.isEmpty()) {
        painter.setFont(m_titleFont);
        const int height = QFontMetrics(m_titleFont).height();
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, top, width(), height), Qt::AlignCenter, m_title);
        top += height + 2;
        painter.setFont(font());
    }

    // The legend: a short line in each series' pen and its name, centred.
    const QStringList names = legendNames();
    if (!names.isEmpty()) {
        int total = 0;
        for (const QString &name : names)
            total += kLegendLine + 4 + metrics.horizontalAdvance(name) + 12;
        int x = qMax(kMargin, (width() - total) / 2);
        for (const PlotSeries *series : m_series) {
            if (!series->isVisibleInLegend())
                continue;
            QPen pen = series->pen();
            painter.setPen(pen);
            const int y = top + line / 2;
            painter.drawLine(x, y, x + kLegendLine, y);
            x += kLegendLine + 4;
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, top, width(), line), Qt::AlignLeft | Qt::AlignVCenter, series->name());
            x += metrics.horizontalAdvance(series->name()) + 12;
        }
        top += line + 4;
    }

    if (!m_axisX || !m_axisY || m_axisX->max() <= m_axisX->min() || m_axisY->max() <= m_axisY->min())
        return;
    updateTicks(*m_axisX, m_ticksX);
    updateTicks(*m_axisY, m_ticksY);

    // Room for the titles and labels on the left and below, so that none
    // is cut off; half a label on the right for the last horizontal tick.
    const bool titleY = !m_axisY->titleText().isEmpty();
    const bool titleX = !m_axisX->titleText().isEmpty();
    const int left = kMargin + (titleY ? line + 4 : 0) + m_ticksY.widest + kTickLength + 2;
    const int bottom = kMargin + (titleX ? line + 2 : 0) + line + kTickLength;
    const int right = kMargin + m_ticksX.widest / 2;
    top += line / 2; // the top label is centred on its tick
    const QRect frame(left, top, width() - left - right, height() - top - bottom);
    if (frame.width() < 10 || frame.height() < 10)
        return;
    const QRectF area(frame);
    const double xScale = area.width() / (m_axisX->max() - m_axisX->min());
    const double yScale = area.height() / (m_axisY->max() - m_axisY->min());

    // Grid, ticks and labels.
    const QPen grid(QColor(225, 225, 225), 1);
    const QPen axisPen(Qt::darkBlue, 1);
    for (int i = 0; i < m_ticksX.values.size(); ++i) {
        const int x = qRound(area.left() + (m_ticksX.values.at(i) - m_axisX->min()) * xScale);
        painter.setPen(grid);
        painter.drawLine(x, frame.top(), x, frame.bottom());
        painter.setPen(axisPen);
        painter.drawLine(x, frame.bottom(), x, frame.bottom() + kTickLength);
        painter.setPen(Qt::black);
        const int w = metrics.horizontalAdvance(m_ticksX.labels.at(i));
        painter.drawText(QRect(x - w / 2 - 1, frame.bottom() + kTickLength + 1, w + 2, line), Qt::AlignCenter,
                         m_ticksX.labels.at(i));
    }
    for (int i = 0; i < m_ticksY.values.size(); ++i) {
        const int y = qRound(area.bottom() - (m_ticksY.values.at(i) - m_axisY->min()) * yScale);
        painter.setPen(grid);
        painter.drawLine(frame.left(), y, frame.right(), y);
        painter.setPen(axisPen);
        painter.drawLine(frame.left() - kTickLength, y, frame.left(), y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(frame.left() - kTickLength - 2 - m_ticksY.widest, y - line / 2, m_ticksY.widest, line),
                         Qt::AlignRight | Qt::AlignVCenter, m_ticksY.labels.at(i));
    }
    painter.setPen(axisPen);
    painter.drawRect(frame);

    // Axis titles.
    painter.setPen(Qt::black);
    if (titleX) {
        painter.drawText(QRect(frame.left(), height() - kMargin - line, frame.width(), line), Qt::AlignCenter,
                         m_axisX->titleText());
    }
    if (titleY) {
        painter.save();
        painter.translate(kMargin, frame.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-frame.height() / 2, 0, frame.height(), line), Qt::AlignCenter, m_axisY->titleText());
        painter.restore();
    }

    // The lines, inside the frame.
    painter.setClipRect(frame.adjusted(1, 1, 0, 0));
    for (int i = 0; i < m_series.size(); ++i) {
        const QPolygonF points = curve(*m_series.at(i), m_timeSeries.at(i), area);
        if (points.size() < 2) {
            if (points.size() == 1) {
                painter.setPen(m_series.at(i)->pen());
                painter.drawPoint(points.first());
            }
            continue;
        }
        painter.setPen(m_series.at(i)->pen());
        painter.drawPolyline(points);
    }
}
