#include "speedcurve.h"

#include <QEvent>
#include <QPen>
#include <QSaveFile>
#include <QTextStream>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {

QPen curvePen(const QColor &color)
{
    QPen pen(color);
    pen.setWidth(3);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// Digits after the decimal point that a tick step needs.
int decimalsFor(double step)
{
    if (step <= 0 || step >= 1)
        return 0;
    return qBound(0, int(std::ceil(-std::log10(step) - 1e-9)), 6);
}

// Changes only what differs from what the axis shows: every change makes
// the chart lay itself out again.
void applyRange(QValueAxis *axis, const SpeedCurve::NiceRange &range, SpeedCurve::NiceRange &shown)
{
    if (range.step != shown.step) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(range.step);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimalsFor(range.step)));
    }
    if (range.min != shown.min || range.max != shown.max)
        axis->setRange(range.min, range.max);
    shown = range;
}

QString csvNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

SpeedCurve::SpeedCurve()
    : m_seriesX(new QLineSeries)
    , m_seriesY(new QLineSeries)
    , m_seriesZ(new QLineSeries)
{
    m_seriesX->setName(QStringLiteral("X"));
    m_seriesY->setName(QStringLiteral("Y"));
    m_seriesZ->setName(QStringLiteral("Z"));
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(kRedrawMs);
    // The pause between two paints is over: paint what came meanwhile.
    QObject::connect(&m_redraw, &QTimer::timeout, this, [this]() {
        if (!m_paintPending || !m_view)
            return;
        m_paintPending = false;
        applyRange(m_axisX, m_x, m_shownX);
        m_view->viewport()->setUpdatesEnabled(true);
        m_redraw.start();
    });
}

SpeedCurve::~SpeedCurve()
{
    // The chart view owns the chart, the chart owns series and axes.
    delete m_view;
    if (!m_seriesOwnedByChart) {
        delete m_seriesX;
        delete m_seriesY;
        delete m_seriesZ;
    }
}

SpeedCurve::NiceRange SpeedCurve::niceRange(double lo, double hi, int maxTicks)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {-1, 1, 0.5};
    if (lo > hi)
        std::swap(lo, hi);
    double span = hi - lo;
    if (span < 1e-9) {
        // A flat line: a band around it, so that it shows mid-chart.
        span = qMax(1.0, std::abs(hi) * 0.1);
        lo -= span / 2;
        hi += span / 2;
    }
    // A little room above and below the data.
    lo -= span * 0.05;
    hi += span * 0.05;
    span = hi - lo;

    const int intervals = qMax(2, maxTicks);
    const double rough = span / intervals;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

void SpeedCurve::buildChart(const QString &title, Kind kind)
{
    if (m_seriesOwnedByChart)
        return; // the series already belong to a chart
    m_kind = kind;

    auto *chart = new QChart;
    chart->setTitle(title);

    const QPen axisPen = curvePen(Qt::darkBlue);
    const QPen penX = curvePen(Qt::blue);
    const QPen penY = curvePen(Qt::red);
    const QPen penZ = curvePen(Qt::green);

    m_axisX = new QValueAxis;
    chart->addAxis(m_axisX, Qt::AlignBottom);

    chart->addSeries(m_seriesX);
    chart->addSeries(m_seriesY);
    chart->addSeries(m_seriesZ);
    m_seriesOwnedByChart = true;

    m_axisY = new QValueAxis;
    chart->addAxis(m_axisY, Qt::AlignLeft);

    const QPen pens[] = {penX, penY, penZ};
    QLineSeries *const all[] = {m_seriesX, m_seriesY, m_seriesZ};
    for (int i = 0; i < 3; ++i) {
        all[i]->attachAxis(m_axisX);
        all[i]->attachAxis(m_axisY);
        all[i]->setPen(pens[i]);
    }
    m_axisX->setLinePen(axisPen);
    m_axisY->setLinePen(axisPen);

    // The legend names the axes; the position chart draws one path only.
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    if (m_kind == Kind::Position) {
        m_x = niceRange(-10, 10);
        for (QLineSeries *unused : {m_seriesY, m_seriesZ}) {
            for (QLegendMarker *marker : chart->legend()->markers(unused))
                marker->setVisible(false);
        }
        m_seriesX->setName(QStringLiteral("X-Y"));
    }

    QChartView *previous = m_view;
    m_view = new QChartView(chart);
    // Without antialiasing a paint costs less than half as much.
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setMinimumSize(200, 100);
    m_view->installEventFilter(this);
    delete previous;
    m_shownX = m_shownY = NiceRange{0, 0, 0};
    showAxes();
}

void SpeedCurve::setTexts(const QString &title, const QString &horizontal, const QString &vertical)
{
    if (!m_view || !m_axisX)
        return;
    m_view->chart()->setTitle(title);
    m_axisX->setTitleText(horizontal);
    m_axisY->setTitleText(vertical);
}

QChartView *SpeedCurve::chartView()
{
    if (!m_view)
        m_view = new QChartView;
    return m_view;
}

QLineSeries *SpeedCurve::series(int index) const
{
    switch (index) {
    case 0:
        return m_seriesX;
    case 1:
        return m_seriesY;
    case 2:
        return m_seriesZ;
    default:
        return nullptr;
    }
}

QVector<QPointF> SpeedCurve::samples(int index) const
{
    return index >= 0 && index < 3 ? m_samples[index] : QVector<QPointF>();
}

void SpeedCurve::setPaused(bool paused)
{
    m_paused = paused;
}

void SpeedCurve::addSpeedPoint(int series, double t, float v)
{
    if (!m_axisX || !m_axisY || m_paused)
        return; // no chart yet, or the operator is reading it
    m_newestTime = t;
    if (series >= 0 && series < 3)
        append(series, QPointF(t, v), -1, t - kTimeWindow);
    if (onScreen()) {
        // The time axis moves with every sample and the chart lays itself
        // out again for it: it follows with the paints.
        updateRanges();
        applyRange(m_axisY, m_y, m_shownY);
    }
    scheduleRedraw();
}

void SpeedCurve::addPosPoint(float x, float y)
{
    if (!m_axisX || !m_axisY || m_paused)
        return;
    append(0, QPointF(x, y), kPosTrail, 0);
    if (onScreen()) {
        updateRanges();
        showAxes();
    }
    scheduleRedraw();
}

// The chart paints the change now unless it painted less than kRedrawMs
// ago; then it waits (its viewport takes no updates) until that time is up.
void SpeedCurve::scheduleRedraw()
{
    if (!onScreen())
        return;
    if (m_redraw.isActive()) {
        m_view->viewport()->setUpdatesEnabled(false);
        m_paintPending = true;
        return;
    }
    applyRange(m_axisX, m_x, m_shownX);
    m_redraw.start();
}

// The ranges of what the buffers hold: the speed chart's time axis is the
// window ending at the newest sample; the value axes follow the data.
void SpeedCurve::updateRanges()
{
    double xLo = qInf(), xHi = -qInf(), yLo = qInf(), yHi = -qInf();
    for (const QVector<QPointF> &buffer : m_samples) {
        for (const QPointF &p : buffer) {
            xLo = qMin(xLo, p.x());
            xHi = qMax(xHi, p.x());
            yLo = qMin(yLo, p.y());
            yHi = qMax(yHi, p.y());
        }
    }
    if (yLo > yHi)
        return; // nothing yet
    if (m_kind == Kind::Speed) {
        const NiceRange ticks = niceRange(0, kTimeWindow, 5);
        m_x = {m_newestTime - kTimeWindow, m_newestTime, ticks.step};
    } else {
        m_x = niceRange(xLo, xHi);
    }
    m_y = niceRange(yLo, yHi);
}

// Appends to a buffer and drops what fell out: the points left of minX when
// keep is negative, otherwise all but the newest keep points. A series on
// screen follows point by point (cheaper for the chart than replacing it);
// one off screen is brought up to date when it is shown.
void SpeedCurve::append(int index, QPointF point, int keep, qreal minX)
{
    QVector<QPointF> &buffer = m_samples[index];
    buffer.append(point);
    int dropped = 0;
    if (keep < 0) {
        while (dropped < buffer.size() && buffer.at(dropped).x() < minX)
            ++dropped;
    } else {
        dropped = qMax(0, buffer.size() - keep);
    }
    if (dropped > 0)
        buffer.remove(0, dropped);

    if (!onScreen() || m_stale[index]) {
        m_stale[index] = true;
        return;
    }
    QLineSeries *target = series(index);
    target->append(point);
    if (dropped > 0)
        target->removePoints(0, qMin(dropped, target->count()));
}

bool SpeedCurve::onScreen() const
{
    return m_view && m_view->isVisible();
}

void SpeedCurve::showAxes()
{
    applyRange(m_axisX, m_x, m_shownX);
    applyRange(m_axisY, m_y, m_shownY);
}

void SpeedCurve::showSamples()
{
    if (!m_axisX || !m_axisY)
        return;
    updateRanges();
    showAxes();
    for (int i = 0; i < 3; ++i) {
        if (m_stale[i]) {
            series(i)->replace(m_samples[i]); // one update for the whole series
            m_stale[i] = false;
        }
    }
}

bool SpeedCurve::exportCsv(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    if (m_kind == Kind::Position) {
        out << "X,Y\r\n";
        for (const QPointF &p : m_samples[0])
            out << csvNumber(p.x()) << ',' << csvNumber(p.y()) << "\r\n";
    } else {
        // One row per moment; an axis without a sample at that moment
        // leaves its column empty.
        out << "time_s,X,Y,Z\r\n";
        int at[3] = {0, 0, 0};
        for (;;) {
            double t = qInf();
            for (int i = 0; i < 3; ++i) {
                if (at[i] < m_samples[i].size())
                    t = qMin(t, m_samples[i].at(at[i]).x());
            }
            if (qIsInf(t))
                break;
            out << csvNumber(t);
            for (int i = 0; i < 3; ++i) {
                out << ',';
                if (at[i] < m_samples[i].size() && m_samples[i].at(at[i]).x() == t)
                    out << csvNumber(m_samples[i].at(at[i]++).y());
            }
            out << "\r\n";
        }
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool SpeedCurve::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        showSamples();
    return QObject::eventFilter(watched, event);
}
