#include "speedcurve.h"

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

// Index of the first point whose x is not below minX; the points are
// appended in rising x, so everything before it has left the window.
int firstVisible(const QSplineSeries *series, qreal minX)
{
    const int count = series->count();
    int index = 0;
    while (index < count && series->at(index).x() < minX)
        ++index;
    return index;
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

void SpeedCurve::addSpeedPoint(int series, int t, float v)
{
    if (!m_axisX || !m_axisY)
        return; // no chart yet

    m_axisY->setMax(v > 200 ? v + 20 : 200);
    const qreal minX = qreal(t) - kTimeWindow;
    if (QSplineSeries *target = this->series(series)) {
        target->append(t, v);
        const int stale = firstVisible(target, minX);
        if (stale > 0)
            target->removePoints(0, stale);
    }
    m_axisX->setRange(minX, t);
}

void SpeedCurve::addPosPoint(float x, float y)
{
    if (!m_axisX || !m_axisY)
        return;

    m_axisX->setTickCount(25);
    m_axisY->setTickCount(10);
    if (qAbs(x) > 200)
        m_axisX->setRange(-200, 200);
    if (qAbs(y) > 200)
        m_axisY->setRange(-200, 200);
    m_seriesX->append(x, y);
    const int excess = m_seriesX->count() - kPosTrail;
    if (excess > 0)
        m_seriesX->removePoints(0, excess);
}
