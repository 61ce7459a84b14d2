#ifndef SPEEDCURVE_H
#define SPEEDCURVE_H

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QChartView;
class QSplineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

// Builds one chart of three spline series (X blue, Y red, Z green) on two
// value axes and feeds it with samples. The chart view, once built, owns the
// chart, which owns the series and axes; this object owns the chart view.
//
// Samples are kept in plain buffers; the series and axes follow them while
// the chart is on screen and catch up when it is shown again, so that a
// chart nobody looks at costs no chart work on every sample.
class SpeedCurve : public QObject
{
public:
    // Width of the time window of the speed chart, in samples; older samples
    // are dropped so that memory stays bounded however long the view runs.
    static constexpr int kTimeWindow = 200;
    // Number of position samples the position trail keeps (the same 20 s as
    // the speed window at one sample per 100 ms refresh).
    static constexpr int kPosTrail = 200;

    SpeedCurve();
    ~SpeedCurve() override;

    void buildChart(const QString &title);
    QtCharts::QChartView *chartView();

    // Appends (t, v) to series 0 (X), 1 (Y) or 2 (Z), moves the horizontal
    // axis to [t - kTimeWindow, t] and drops the samples left of it. The
    // vertical maximum is v + 20 above 200, else 200; samples of the same t
    // keep the largest of these.
    void addSpeedPoint(int series, int t, float v);
    // Appends (x, y) to the X series, keeping the latest kPosTrail samples.
    void addPosPoint(float x, float y);

    QtCharts::QSplineSeries *series(int index) const;
    // The buffered samples of series 0..2, whether shown yet or not.
    QVector<QPointF> samples(int index) const;
    QtCharts::QValueAxis *axisX() const { return m_axisX; }
    QtCharts::QValueAxis *axisY() const { return m_axisY; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void append(int index, QPointF point, int keep, qreal minX);
    bool onScreen() const;
    void showAxes();
    void showSamples();

    QtCharts::QChartView *m_view = nullptr;
    QtCharts::QSplineSeries *m_seriesX = nullptr;
    QtCharts::QValueAxis *m_axisX = nullptr;
    QtCharts::QValueAxis *m_axisY = nullptr;
    QtCharts::QSplineSeries *m_seriesY = nullptr;
    QtCharts::QSplineSeries *m_seriesZ = nullptr;
    bool m_seriesOwnedByChart = false;

    QVector<QPointF> m_samples[3];
    bool m_stale[3] = {false, false, false};
    qreal m_xMin = -200, m_xMax = 200, m_yMin = -200, m_yMax = 200;
    int m_xTicks = 50, m_yTicks = 10;
    int m_speedMoment = 0;         // t of the latest speed sample
    bool m_hasSpeedMoment = false;
};

#endif
