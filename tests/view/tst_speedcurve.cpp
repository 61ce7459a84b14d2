#include <QtTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include "speedcurve.h"

using namespace QtCharts;

class TestSpeedCurve : public QObject
{
    Q_OBJECT
private slots:
    void chartViewBeforeBuildIsStable();
    void builtChartHasTitleAndNoLegend();
    void speedWindowFollowsNewestSampleAndDropsOldOnes();
    void verticalMaximumFollowsLargeSpeeds_data();
    void verticalMaximumFollowsLargeSpeeds();
    void positionTrailStaysBounded();
    void hiddenChartCatchesUpWhenShown();
    void independentCurves();
};

void TestSpeedCurve::chartViewBeforeBuildIsStable()
{
    SpeedCurve curve;
    QChartView *first = curve.chartView();
    QVERIFY(first);
    QCOMPARE(curve.chartView(), first);
    // Feeding a curve without a chart must neither crash nor store points.
    curve.addSpeedPoint(0, 1, 5.0f);
    curve.addPosPoint(1.0f, 2.0f);
    QCOMPARE(curve.series(0)->count(), 0);
}

void TestSpeedCurve::builtChartHasTitleAndNoLegend()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("X Y ZSpeed Curve"));
    QChart *chart = curve.chartView()->chart();
    QCOMPARE(chart->title(), QStringLiteral("X Y ZSpeed Curve"));
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(chart->series().size(), 3);
    QCOMPARE(curve.axisX()->min(), -200.0);
    QCOMPARE(curve.axisX()->max(), 200.0);
    QCOMPARE(curve.axisY()->min(), -200.0);
    QCOMPARE(curve.axisY()->max(), 200.0);
    QCOMPARE(curve.axisX()->tickCount(), 50);
    QCOMPARE(curve.axisY()->tickCount(), 10);
    QCOMPARE(chart->axes(Qt::Horizontal), QList<QAbstractAxis *>{curve.axisX()});
    QCOMPARE(chart->axes(Qt::Vertical), QList<QAbstractAxis *>{curve.axisY()});
    QCOMPARE(curve.axisX()->alignment(), Qt::AlignBottom);
    QCOMPARE(curve.axisY()->alignment(), Qt::AlignLeft);
    for (QValueAxis *axis : {curve.axisX(), curve.axisY()}) {
        QCOMPARE(axis->linePen().color(), QColor(Qt::darkBlue));
        QCOMPARE(axis->linePen().width(), 3);
    }
    const QColor expected[] = {Qt::blue, Qt::red, Qt::green};
    for (int i = 0; i < 3; ++i) {
        const QPen pen = curve.series(i)->pen();
        QCOMPARE(pen.color(), expected[i]);
        QCOMPARE(pen.width(), 3);
        QCOMPARE(pen.style(), Qt::SolidLine);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
        QCOMPARE(pen.joinStyle(), Qt::RoundJoin);
        QCOMPARE(curve.series(i)->attachedAxes().size(), 2);
        QVERIFY(curve.series(i)->name().isEmpty());
    }
}

void TestSpeedCurve::speedWindowFollowsNewestSampleAndDropsOldOnes()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    const int samples = 2 * SpeedCurve::kTimeWindow + 50;
    for (int t = 1; t <= samples; ++t) {
        for (int axis = 0; axis < 3; ++axis)
            curve.addSpeedPoint(axis, t, float(axis * 10 + t % 7));
    }
    QCOMPARE(curve.axisX()->min(), double(samples - SpeedCurve::kTimeWindow));
    QCOMPARE(curve.axisX()->max(), double(samples));
    for (int axis = 0; axis < 3; ++axis) {
        QSplineSeries *series = curve.series(axis);
        QCOMPARE(series->count(), SpeedCurve::kTimeWindow + 1); // t-200 .. t inclusive
        QCOMPARE(series->at(0).x(), double(samples - SpeedCurve::kTimeWindow));
        QCOMPARE(series->at(series->count() - 1), QPointF(samples, axis * 10 + samples % 7));
    }
    // A series number outside 0..2 stores nothing.
    curve.addSpeedPoint(3, samples + 1, 1.0f);
    QCOMPARE(curve.series(0)->count(), SpeedCurve::kTimeWindow + 1);
}

void TestSpeedCurve::verticalMaximumFollowsLargeSpeeds_data()
{
    QTest::addColumn<float>("speed");
    QTest::addColumn<double>("maximum");
    QTest::newRow("below range") << 150.0f << 200.0;
    QTest::newRow("at range") << 200.0f << 200.0;
    QTest::newRow("above range") << 250.0f << 270.0;
    QTest::newRow("negative") << -500.0f << 200.0;
}

void TestSpeedCurve::verticalMaximumFollowsLargeSpeeds()
{
    QFETCH(float, speed);
    QFETCH(double, maximum);
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    curve.addSpeedPoint(0, 1, 1000.0f);
    curve.addSpeedPoint(0, 2, speed);
    QCOMPARE(curve.axisY()->max(), maximum);
    QCOMPARE(curve.axisY()->min(), -200.0);

    // The samples of one moment, X, Y and Z, share one range: whichever
    // axis is fastest decides it, whatever the order they come in.
    for (int fast = 0; fast < 3; ++fast) {
        for (int axis = 0; axis < 3; ++axis)
            curve.addSpeedPoint(axis, 3 + fast, axis == fast ? speed : 10.0f);
        QCOMPARE(curve.axisY()->max(), maximum);
    }
}

void TestSpeedCurve::positionTrailStaysBounded()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("pos"));
    curve.chartView()->show();
    const int samples = 3 * SpeedCurve::kPosTrail;
    for (int i = 0; i < samples; ++i)
        curve.addPosPoint(float(i % 100), float(-i % 50));
    QSplineSeries *trail = curve.series(0);
    QCOMPARE(trail->count(), SpeedCurve::kPosTrail);
    QCOMPARE(trail->at(trail->count() - 1), QPointF((samples - 1) % 100, -(samples - 1) % 50));
    QCOMPARE(curve.series(1)->count(), 0);
    QCOMPARE(curve.axisX()->tickCount(), 25);
}

void TestSpeedCurve::hiddenChartCatchesUpWhenShown()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    curve.addSpeedPoint(2, 1, 5.0f);
    QCOMPARE(curve.series(2)->count(), 1);

    // Off screen the samples are kept, bounded, but the chart is left alone.
    curve.chartView()->hide();
    for (int t = 2; t <= 1000; ++t)
        curve.addSpeedPoint(2, t, 300.0f);
    QCOMPARE(curve.series(2)->count(), 1);
    QCOMPARE(curve.samples(2).size(), SpeedCurve::kTimeWindow + 1);

    curve.chartView()->show();
    QCOMPARE(curve.series(2)->pointsVector(), curve.samples(2));
    QCOMPARE(curve.axisX()->min(), 800.0);
    QCOMPARE(curve.axisX()->max(), 1000.0);
    QCOMPARE(curve.axisY()->max(), 320.0);
}

void TestSpeedCurve::independentCurves()
{
    SpeedCurve a;
    SpeedCurve b;
    a.buildChart(QStringLiteral("a"));
    b.buildChart(QStringLiteral("b"));
    a.chartView()->show();
    b.chartView()->show();
    a.addSpeedPoint(1, 10, 3.0f);
    QCOMPARE(a.series(1)->count(), 1);
    QCOMPARE(b.series(1)->count(), 0);
    QCOMPARE(b.axisX()->max(), 200.0);
}

QTEST_MAIN(TestSpeedCurve)
#include "tst_speedcurve.moc"
