/*
 * Exercises the live speed and position charts from the raw buffer up to the painted pixels.
 * Samples go into a SpeedCurve, which keeps a bounded set of them and passes them on to its plot's
 * series and axes; the axes follow at the plot's next redraw, not at the call, so tests poll for
 * them. buildChart() has to come before the first sample, and the plot has to be shown for the
 * chart to follow. The series, the axis and the plot are also driven directly, without a
 * SpeedCurve. The tests share no objects, so their order does not matter.
 */
#include <QtTest>

#include <cmath>

#include "curveplot.h"
#include "plotaxis.h"
#include "plotseries.h"
#include "speedcurve.h"

class TestSpeedCurve : public QObject
{
    Q_OBJECT
private slots:
    void chartViewBeforeBuildIsStable();
    void builtChartNamesTheAxesInItsLegend();
    void niceRange_data();
    void niceRange();
    void speedWindowInSecondsDropsOldSamples();
    void verticalRangeFollowsTheData_data();
    void verticalRangeFollowsTheData();
    void positionTrailStaysBoundedOnRoundTicks();
    void pausedChartTakesNoSamples();
    void exportCsv_data();
    void exportCsv();
    void exportToUnwritablePathFails();
    void hiddenChartCatchesUpWhenShown();
    void samplesComeToTheChartInFewRedraws();
    void independentCurves();
    void ringBufferKeepsTheNewest_data();
    void ringBufferKeepsTheNewest();
    void plotDrawsOneColumnOfPeaksPerPixel();
    void repaintLeavesNothingOfTheLastOne();
};

// A tick step of 1, 2 or 5 times a power of ten.
static bool isRoundStep(double step)
{
    if (step <= 0)
        return false;
    // Brings the step into 1..10: 0.2 has a log of about -0.7, floor gives -1, and 0.2 / 0.1 is 2.
    // The 1e-9 keeps a power of ten whose log comes out a hair low from landing a decade down.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    // 10 is listed for a step slightly short of a power of ten, which still ends up a decade down
    // with a mantissa of nearly 10.
    for (double round : {1.0, 2.0, 5.0, 10.0}) {
        if (std::abs(mantissa - round) < 1e-6)
            return true;
    }
    return false;
}

void TestSpeedCurve::chartViewBeforeBuildIsStable()
{
    SpeedCurve curve;
    CurvePlot *first = curve.chartView();
    QVERIFY(first);
    QCOMPARE(curve.chartView(), first);
    // Feeding a curve without a chart must neither crash nor store points.
    curve.addSpeedPoint(0, 1, 5.0f);
    curve.addPosPoint(1.0f, 2.0f);
    QCOMPARE(curve.series(0)->count(), 0);
    QVERIFY(curve.samples(0).isEmpty());
}

void TestSpeedCurve::builtChartNamesTheAxesInItsLegend()
{
    SpeedCurve speed;
    speed.buildChart(QStringLiteral("X Y ZSpeed Curve"), SpeedCurve::Kind::Speed);
    speed.chartView()->show();
    QVERIFY(QTest::qWaitForWindowExposed(speed.chartView()));
    CurvePlot *plot = speed.chartView();
    QCOMPARE(plot->title(), QStringLiteral("X Y ZSpeed Curve"));
    QCOMPARE(plot->accessibleName(), plot->title());
    QCOMPARE(plot->legendNames(), QStringList({"X", "Y", "Z"}));
    const QColor expected[] = {Qt::blue, Qt::red, Qt::green};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(speed.series(i)->pen().color(), expected[i]);
        QCOMPARE(speed.series(i)->pen().width(), 3);
    }
    speed.setTexts(QStringLiteral("t"), QStringLiteral("Time (s)"), QStringLiteral("Speed"));
    QCOMPARE(plot->title(), QStringLiteral("t"));
    QCOMPARE(speed.axisX()->titleText(), QStringLiteral("Time (s)"));
    QCOMPARE(speed.axisY()->titleText(), QStringLiteral("Speed"));

    // The position chart draws one path, named once.
    SpeedCurve position;
    position.buildChart(QStringLiteral("X Y ZPos Curve"), SpeedCurve::Kind::Position);
    position.chartView()->show();
    QVERIFY(QTest::qWaitForWindowExposed(position.chartView()));
    QCOMPARE(position.chartView()->legendNames(), QStringList{"X-Y"});
}

void TestSpeedCurve::niceRange_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");

    QTest::newRow("speeds about 20") << 19.5 << 20.5 << 19.4 << 20.6 << 0.2;
    // A flat line has no width to derive a step from, yet gets a range around its value: 18.5 to
    // 21.5 in six steps of 0.5.
    QTest::newRow("flat line") << 20.0 << 20.0 << 18.5 << 21.5 << 0.5;
    QTest::newRow("standing still") << 0.0 << 0.0 << -0.6 << 0.6 << 0.2;
    QTest::newRow("positions 0 to 100") << 0.0 << 100.0 << -20.0 << 120.0 << 20.0;
    QTest::newRow("both signs") << -250.0 << 3.0 << -300.0 << 50.0 << 50.0;
    // Same result as 0 to 100: the order of the arguments must not matter.
    QTest::newRow("reversed bounds") << 100.0 << 0.0 << -20.0 << 120.0 << 20.0;
}

// A little margin, round steps, and the data inside.
void TestSpeedCurve::niceRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    const SpeedCurve::NiceRange range = SpeedCurve::niceRange(lo, hi);
    QVERIFY2(qAbs(range.min - min) < 1e-9, qPrintable(QString::number(range.min)));
    QVERIFY2(qAbs(range.max - max) < 1e-9, qPrintable(QString::number(range.max)));
    QVERIFY2(qAbs(range.step - step) < 1e-9, qPrintable(QString::number(range.step)));
    QVERIFY(isRoundStep(range.step));
    // Eight intervals at most, which bounds the number of tick labels; -300 to 50 in steps of 50
    // makes seven.
    QVERIFY((range.max - range.min) / range.step <= 8 + 1e-9);
}

void TestSpeedCurve::speedWindowInSecondsDropsOldSamples()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    // One sample a second for 50 s.
    for (int t = 0; t <= 50; ++t) {
        for (int axis = 0; axis < 3; ++axis)
            curve.addSpeedPoint(axis, t, float(axis * 10 + t % 7));
    }
    // The chart follows at its next redraw.
    QTRY_COMPARE(curve.axisX()->min(), 50.0 - SpeedCurve::kTimeWindow);
    QCOMPARE(curve.axisX()->max(), 50.0);
    // Ticks every 5 s, labelled in whole seconds: few enough to read.
    QCOMPARE(curve.axisX()->tickInterval(), 5.0);
    // Ticks are counted from 0, so they sit on multiples of 5 and do not slide along with the
    // window's moving start.
    QCOMPARE(curve.axisX()->tickAnchor(), 0.0);
    QCOMPARE(curve.axisX()->labelDecimals(), 0);
    for (int axis = 0; axis < 3; ++axis) {
        const PlotSeries *series = curve.series(axis);
        // Both ends count: 50 - 30 + 1 = 21. The sample exactly at the start of the window is
        // kept.
        QCOMPARE(series->count(), 21); // 30 s .. 50 s
        QCOMPARE(series->at(0).x(), 30.0);
        QCOMPARE(series->at(series->count() - 1), QPointF(50, axis * 10 + 50 % 7));
    }
    // Another series number is ignored.
    curve.addSpeedPoint(3, 51, 1.0f);
    // Had the time of 51 been taken, the window would start at 31 and the sample at 30 would be
    // gone, leaving 20.
    QCOMPARE(curve.series(0)->count(), 21);
}

void TestSpeedCurve::verticalRangeFollowsTheData_data()
{
    QTest::addColumn<QVector<float>>("speeds");
    QTest::newRow("about 20") << QVector<float>{19.6f, 20.0f, 20.4f};
    QTest::newRow("fast") << QVector<float>{900.0f, 1200.0f, 1000.0f};
    QTest::newRow("reversing") << QVector<float>{-35.0f, 0.0f, 42.0f};
    QTest::newRow("tiny") << QVector<float>{0.01f, 0.02f, 0.015f};
}

// Not a fixed ±200: the data fill most of the height, on round ticks.
void TestSpeedCurve::verticalRangeFollowsTheData()
{
    QFETCH(QVector<float>, speeds);
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    // Spread over the three series in turn, so the vertical range has to cover all of them
    // together.
    for (int i = 0; i < speeds.size(); ++i)
        curve.addSpeedPoint(i % 3, 0.1 * i, speeds.at(i));

    const double lo = *std::min_element(speeds.begin(), speeds.end());
    const double hi = *std::max_element(speeds.begin(), speeds.end());
    QCOMPARE(curve.series(0)->count() + curve.series(1)->count() + curve.series(2)->count(), speeds.size());
    // The axes follow at the chart's next redraw.
    const PlotAxis *axis = curve.axisY();
    // Covers the data and is not too wide: for 19.6 to 20.4 the spread of 0.8 allows a range of at
    // most about 2.67, where ±200 would use 0.002 of the height.
    QTRY_VERIFY2(axis->min() <= lo && axis->max() >= hi && (hi - lo) / (axis->max() - axis->min()) >= 0.3,
                 qPrintable(QStringLiteral("%1..%2").arg(axis->min()).arg(axis->max())));
    QVERIFY(isRoundStep(axis->tickInterval()));
    QVERIFY((axis->max() - axis->min()) / axis->tickInterval() <= 8.001);
}

void TestSpeedCurve::positionTrailStaysBoundedOnRoundTicks()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("pos"), SpeedCurve::Kind::Position);
    curve.chartView()->show();
    // Three times the limit, so two thirds of the points have to be dropped on the way.
    const int samples = 3 * SpeedCurve::kPosTrail;
    for (int i = 0; i < samples; ++i)
        curve.addPosPoint(float(i % 100), float(-(i % 50)));
    const PlotSeries *trail = curve.series(0);
    QCOMPARE(trail->count(), SpeedCurve::kPosTrail);
    // The axes follow at the chart's next redraw.
    QTRY_VERIFY(curve.axisX()->min() <= 0 && curve.axisX()->max() >= 99);
    QCOMPARE(trail->at(trail->count() - 1), QPointF((samples - 1) % 100, -((samples - 1) % 50)));
    QCOMPARE(curve.series(1)->count(), 0);
    for (const PlotAxis *axis : {curve.axisX(), curve.axisY()}) {
        QVERIFY(isRoundStep(axis->tickInterval()));
        // Ticks fall on multiples of the step: no steps of 16.7.
        const double first = axis->min() / axis->tickInterval();
        QVERIFY(qAbs(first - std::round(first)) < 1e-9);
    }
    QVERIFY(curve.axisX()->min() <= 0 && curve.axisX()->max() >= 99);
    QVERIFY(curve.axisY()->min() <= -49 && curve.axisY()->max() >= 0);
}

void TestSpeedCurve::pausedChartTakesNoSamples()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    curve.addSpeedPoint(0, 1, 5.0f);
    curve.setPaused(true);
    QVERIFY(curve.isPaused());
    curve.addSpeedPoint(0, 2, 500.0f);
    curve.addPosPoint(1, 1);
    QCOMPARE(curve.samples(0), QVector<QPointF>{QPointF(1, 5)});
    QTRY_COMPARE(curve.axisX()->max(), 1.0);
    curve.setPaused(false);
    curve.addSpeedPoint(0, 3, 6.0f);
    // The sample at 2 is lost for good: resuming does not bring back what came during the pause.
    QCOMPARE(curve.samples(0), QVector<QPointF>({QPointF(1, 5), QPointF(3, 6)}));
}

void TestSpeedCurve::exportCsv_data()
{
    QTest::addColumn<bool>("position");
    QTest::addColumn<QByteArray>("expected");
    // All three axes have a sample at 0.1. At 0.2 Y has none, so its field is empty: "3,,0.25".
    // Lines end in CR LF.
    QTest::newRow("speed: one row per moment, a missing axis left empty")
        << false << QByteArray("time_s,X,Y,Z\r\n0.1,1.5,-2,0\r\n0.2,3,,0.25\r\n");
    // Numbers have six significant digits: 1234567 is written as 1.23457e+06.
    QTest::newRow("position: the path") << true << QByteArray("X,Y\r\n1.5,-2\r\n1.23457e+06,0.25\r\n");
}

void TestSpeedCurve::exportCsv()
{
    QFETCH(bool, position);
    QFETCH(QByteArray, expected);
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("c"), position ? SpeedCurve::Kind::Position : SpeedCurve::Kind::Speed);
    if (position) {
        curve.addPosPoint(1.5f, -2.0f);
        curve.addPosPoint(1234567.0f, 0.25f);
    } else {
        curve.addSpeedPoint(0, 0.1, 1.5f);
        curve.addSpeedPoint(1, 0.1, -2.0f);
        curve.addSpeedPoint(2, 0.1, 0.0f);
        curve.addSpeedPoint(0, 0.2, 3.0f);
        curve.addSpeedPoint(2, 0.2, 0.25f);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.csv"));
    QString error;
    // The chart was never shown: the export takes the stored samples and does not depend on a
    // redraw.
    QVERIFY2(curve.exportCsv(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestSpeedCurve::exportToUnwritablePathFails()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("c"));
    curve.addSpeedPoint(0, 1, 1.0f);
    QTemporaryDir dir;
    // The directory "missing" does not exist, so the file cannot be created whatever the rights of
    // the user are.
    const QString path = dir.filePath(QStringLiteral("missing/curve.csv"));
    QString error;
    QVERIFY(!curve.exportCsv(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestSpeedCurve::hiddenChartCatchesUpWhenShown()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->show();
    curve.addSpeedPoint(2, 1, 5.0f);
    QTRY_COMPARE(curve.series(2)->count(), 1);

    // Off screen the samples are kept, bounded, but the chart is left alone.
    curve.chartView()->hide();
    // 999 samples arrive while hidden. The store keeps those from 980 to 1000, 21 in all, and the
    // plot's series still has its single point.
    for (int t = 2; t <= 1000; ++t)
        curve.addSpeedPoint(2, t, 300.0f);
    QCOMPARE(curve.series(2)->count(), 1);
    QCOMPARE(curve.samples(2).size(), 21);

    curve.chartView()->show();
    // No wait here: showing the plot brings series and axes up to date at once.
    QCOMPARE(curve.series(2)->pointsVector(), curve.samples(2));
    QCOMPARE(curve.axisX()->min(), 980.0);
    QCOMPARE(curve.axisX()->max(), 1000.0);
    // The speed of 5 at second 1 has left the window, so the range closes around 300 alone.
    QVERIFY(curve.axisY()->min() < 300 && curve.axisY()->max() > 300 && curve.axisY()->max() < 400);
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // false passes the event on; with true the plot would never receive its paint events.
        return false;
    }
};

// However fast samples come, the chart on screen paints at most every
// kRedrawMs, and the last sample is shown once that time is up; an axis whose
// range stays is left alone.
void TestSpeedCurve::samplesComeToTheChartInFewRedraws()
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("speed"));
    curve.chartView()->resize(600, 400);
    curve.chartView()->show();
    QVERIFY(QTest::qWaitForWindowExposed(curve.chartView()));
    QTest::qWait(2 * SpeedCurve::kRedrawMs);
    PaintCounter counter;
    curve.chartView()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        curve.addSpeedPoint(0, 0.01 * i, float(i % 2 ? 10 : -10));
        // qWait() runs the event loop; a plain sleep would let no redraw happen between samples.
        QTest::qWait(10);
    }
    QTest::qWait(2 * SpeedCurve::kRedrawMs);
    // Paints during the last wait count too: the bound grows with all the
    // time the counter watched, so a slow machine cannot make it fail.
    const qint64 spent = clock.elapsed();
    QCOMPARE(curve.series(0)->count(), 40);
    // One paint per whole interval plus two: if 4.5 intervals have passed, 6 paints are allowed.
    const int allowed = int(spent / SpeedCurve::kRedrawMs) + 2;
    QVERIFY2(counter.paints >= 1 && counter.paints <= allowed,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(spent)));

    const int vertical = curve.axisY()->revision();
    curve.addSpeedPoint(0, 0.5, 0.0f);   // within the range shown
    QCOMPARE(curve.axisY()->revision(), vertical);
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
    QTRY_COMPARE(a.series(1)->count(), 1);
    QCOMPARE(b.series(1)->count(), 0);
    QCOMPARE(b.axisX()->max(), 0.0);
}

void TestSpeedCurve::ringBufferKeepsTheNewest_data()
{
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("appendedAfter");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<double>("expectedFirst");
    QTest::newRow("empty") << 0 << 0 << 0 << 0 << -1.0;
    QTest::newRow("grows") << 100 << 0 << 0 << 100 << 0.0;
    // 0 to 15 go in, 0 to 14 are dropped, 16 to 25 follow: 11 points from 15 on.
    QTest::newRow("drops the oldest, then wraps") << 16 << 15 << 10 << 11 << 15.0;
    QTest::newRow("bounded") << PlotSeries::kMaxPoints + 10 << 0 << 0 << PlotSeries::kMaxPoints << 10.0;
    // After 10 points too many the first is 10; dropping 100 makes it 110; 150 more fill the 100
    // free places and push out 50, so it ends at 160.
    QTest::newRow("bounded, dropped, appended") << PlotSeries::kMaxPoints + 10 << 100 << 150
                                                << PlotSeries::kMaxPoints << 160.0;
    QTest::newRow("dropping more than held") << 10 << 50 << 0 << 0 << -1.0;
}

void TestSpeedCurve::ringBufferKeepsTheNewest()
{
    QFETCH(int, appended);
    QFETCH(int, removed);
    QFETCH(int, appendedAfter);
    QFETCH(int, expectedCount);
    QFETCH(double, expectedFirst);
    PlotSeries series;
    int next = 0;
    // x is the running number of the point, so a lost or misplaced point breaks the chain of +1
    // checked below.
    for (int i = 0; i < appended; ++i, ++next)
        series.append(QPointF(next, -next));
    series.removeFirst(removed);
    for (int i = 0; i < appendedAfter; ++i, ++next)
        series.append(QPointF(next, -next));
    QCOMPARE(series.count(), expectedCount);
    const QVector<QPointF> points = series.pointsVector();
    QCOMPARE(points.size(), expectedCount);
    if (expectedCount == 0)
        return;
    QCOMPARE(series.at(0).x(), expectedFirst);
    QCOMPARE(series.last(), QPointF(next - 1, -(next - 1)));
    for (int i = 1; i < points.size(); ++i)
        QCOMPARE(points.at(i).x(), points.at(i - 1).x() + 1); // in order, none lost
    // Gives the index of the first x not below the argument: with the first point at 15, the
    // points 15, 16 and 17 lie below 17.5, giving 3.
    QCOMPARE(series.lowerBoundX(expectedFirst + 2.5), qMin(3, expectedCount));
}

// Thousands of samples across a plot 100 pixels wide: a handful of points
// per column, the peaks kept, nothing outside the window.
void TestSpeedCurve::plotDrawsOneColumnOfPeaksPerPixel()
{
    PlotSeries series;
    PlotAxis horizontal;
    PlotAxis vertical;
    // 10 s over 100 pixels: each column stands for 0.1 s, or 100 samples, and samples outside
    // 10..20 s lie beyond the plot.
    horizontal.setRange(10, 20, 5);
    vertical.setRange(-200, 200, 100);
    for (int i = 0; i < 30000; ++i) {
        const double t = i * 0.001;  // 0 .. 30 s
        // Two neighbouring samples, up and then down, in a sine that stays within ±1. They lie a
        // hundredth of a pixel apart, so drawing a single value per column would lose one of them.
        series.append(QPointF(t, i == 15000 ? 150.0 : i == 15001 ? -120.0 : std::sin(t)));
    }
    CurvePlot plot;
    plot.setAxes(&horizontal, &vertical);
    plot.addSeries(&series, true);
    const QRectF area(0, 0, 100, 400);
    const QPolygonF points = plot.pointsToDraw(0, area);
    // Four points for each of 103 columns, 412, against some 10000 samples in the window.
    QVERIFY2(points.size() <= 4 * 103, qPrintable(QString::number(points.size())));
    double top = area.bottom(), low = area.top();
    for (const QPointF &p : points) {
        QVERIFY(p.x() >= -1 && p.x() <= 101); // one sample either side at most
        top = qMin(top, p.y());
        low = qMax(low, p.y());
    }
    // 400 units over 400 pixels is one pixel per unit, with 0 at y 200: 150 lands at 50 and -120
    // at 320.
    QCOMPARE(top, 200.0 - 150.0);   // the spike up at 15 s
    QCOMPARE(low, 200.0 + 120.0);   // and the one down right after it

    // A path (not a time series) is drawn point by point.
    PlotSeries path;
    path.append(QPointF(15, 0));
    path.append(QPointF(12, 100));
    plot.addSeries(&path, false);
    // x is (15 - 10) * 10 = 50 and (12 - 10) * 10 = 20: the path runs back to the left, which a
    // time series would not.
    QCOMPARE(plot.pointsToDraw(1, area), QPolygonF(QVector<QPointF>{QPointF(50, 200), QPointF(20, 100)}));
}

// A plot painted again after its lines and its vertical range moved looks
// exactly like one that only ever saw the final samples: nothing of the old
// lines or grid stays inside the frame, and the grid lines of the vertical
// axis are there.
void TestSpeedCurve::repaintLeavesNothingOfTheLastOne()
{
    // Replaces whatever the series held by 101 points of a sine and fits both axes to it, with
    // vertical ticks at half the height.
    const auto feed = [](PlotSeries &series, PlotAxis &horizontal, PlotAxis &vertical, double height) {
        series.clear();
        for (int i = 0; i <= 100; ++i)
            series.append(QPointF(0.1 * i, height * std::sin(0.3 * i)));
        horizontal.setRange(0, 10, 2);
        vertical.setRange(-height, height, height / 2);
    };
    PlotSeries moved(QStringLiteral("X"), QPen(Qt::blue, 3));
    PlotAxis movedX, movedY;
    CurvePlot plot;
    plot.resize(400, 300);
    plot.setAxes(&movedX, &movedY);
    plot.addSeries(&moved, true);
    // Painted over the same image, as on screen, without a background fill.
    const auto paint = [](CurvePlot &target, QImage &image) { target.render(&image, QPoint(), QRegion(), {}); };
    QImage repainted(400, 300, QImage::Format_RGB32);
    // Both images start in the same colour, so a pixel that the plot leaves unpainted is equal in
    // both, while a leftover of the first paint would differ.
    repainted.fill(Qt::magenta);
    feed(moved, movedX, movedY, 50);
    paint(plot, repainted);
    feed(moved, movedX, movedY, 200);
    paint(plot, repainted);

    PlotSeries fresh(QStringLiteral("X"), QPen(Qt::blue, 3));
    PlotAxis freshX, freshY;
    CurvePlot reference;
    reference.resize(400, 300);
    reference.setAxes(&freshX, &freshY);
    reference.addSeries(&fresh, true);
    feed(fresh, freshX, freshY, 200);
    QImage expected(400, 300, QImage::Format_RGB32);
    expected.fill(Qt::magenta);
    paint(reference, expected);
    QCOMPARE(repainted, expected);

    // Rows of grid colour across most of the width: the vertical axis' grid.
    int gridRows = 0;
    for (int y = 0; y < expected.height(); ++y) {
        int grid = 0;
        for (int x = 0; x < expected.width(); ++x)
            grid += expected.pixelColor(x, y) == QColor(225, 225, 225) ? 1 : 0;
        gridRows += grid > expected.width() / 2 ? 1 : 0;
    }
    // The range of ±200 with a step of 100 has ticks at -200, -100, 0, 100 and 200; at least three
    // of them must show as lines across.
    QVERIFY2(gridRows >= 3, qPrintable(QString::number(gridRows)));
}

QTEST_MAIN(TestSpeedCurve)
#include "tst_speedcurve.moc"
