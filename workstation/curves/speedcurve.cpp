#include "speedcurve.h"

#include <QEvent>
#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

QPen curvePen(const QColor &color)
{
    QPen pen(color);
    pen.setWidth(3);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

SpeedCurve::SpeedCurve()
    : m_seriesX(new QSplineSeries)
    , m_seriesY(new QSplineSeries)
    , m_seriesZ(new QSplineSeries)
{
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

void SpeedCurve::buildChart(const QString &title)
{
    if (m_seriesOwnedByChart)
        return; // the series already belong to a chart

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(title);

    const QPen axisPen = curvePen(Qt::darkBlue);
    const QPen penX = curvePen(Qt::blue);
    const QPen penY = curvePen(Qt::red);
    const QPen penZ = curvePen(Qt::green);

    m_axisX = new QValueAxis;
    m_axisX->setTickCount(50);
    m_axisX->setMax(200);
    m_axisX->setMin(-200);
    chart->addAxis(m_axisX, Qt::AlignBottom);

    chart->addSeries(m_seriesX);
    chart->addSeries(m_seriesY);
    chart->addSeries(m_seriesZ);
    m_seriesOwnedByChart = true;

    m_axisY = new QValueAxis;
    m_axisY->setMin(-200);
    m_axisY->setMax(200);
    m_axisY->setTickCount(10);
    chart->addAxis(m_axisY, Qt::AlignLeft);

    const QPen pens[] = {penX, penY, penZ};
    QSplineSeries *const all[] = {m_seriesX, m_seriesY, m_seriesZ};
    for (int i = 0; i < 3; ++i) {
        all[i]->attachAxis(m_axisX);
        all[i]->attachAxis(m_axisY);
        all[i]->setPen(pens[i]);
    }
    m_axisX->setLinePen(axisPen);
    m_axisY->setLinePen(axisPen);

    QChartView *previous = m_view;
    m_view = new QChartView(chart);
    m_view->installEventFilter(this);
    delete previous;
}

QChartView *SpeedCurve::chartView()
{
    if (!m_view)
        m_view = new QChartView;
    return m_view;
}

QSplineSeries *SpeedCurve::series(int index) const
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

void SpeedCurve::addSpeedPoint(int series, int t, float v)
{
    if (!m_axisX || !m_axisY)
        return; // no chart yet

    // The three axes' samples of one moment share the vertical range: a
    // large X speed must not be cut off by a small Z speed fed after it.
    const qreal yMax = v > 200 ? qreal(v) + 20 : 200;
    m_yMax = (m_hasSpeedMoment && t == m_speedMoment) ? qMax(m_yMax, yMax) : yMax;
    m_speedMoment = t;
    m_hasSpeedMoment = true;
    m_xMin = qreal(t) - kTimeWindow;
    m_xMax = t;
    if (series >= 0 && series < 3)
        append(series, QPointF(t, v), -1, m_xMin);
    if (onScreen())
        showAxes();
}

void SpeedCurve::addPosPoint(float x, float y)
{
    if (!m_axisX || !m_axisY)
        return;

    m_xTicks = 25;
    m_yTicks = 10;
    if (qAbs(x) > 200) {
        m_xMin = -200;
        m_xMax = 200;
    }
    if (qAbs(y) > 200) {
        m_yMin = -200;
        m_yMax = 200;
    }
    append(0, QPointF(x, y), kPosTrail, 0);
    if (onScreen())
        showAxes();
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
    QSplineSeries *target = series(index);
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
    m_axisX->setTickCount(m_xTicks);
    m_axisY->setTickCount(m_yTicks);
    m_axisX->setRange(m_xMin, m_xMax);
    m_axisY->setRange(m_yMin, m_yMax);
}

void SpeedCurve::showSamples()
{
    if (!m_axisX || !m_axisY)
        return;
    showAxes();
    for (int i = 0; i < 3; ++i) {
        if (m_stale[i]) {
            series(i)->replace(m_samples[i]); // one update for the whole series
            m_stale[i] = false;
        }
    }
}

bool SpeedCurve::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        showSamples();
    return QObject::eventFilter(watched, event);
}
