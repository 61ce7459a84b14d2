// The live speed chart on its own: one status record taken by a chart on
// screen and the paint that shows it, drawn over the same image each time as
// on screen, and one record taken by a chart nobody looks at (what each of
// the other views pays).
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_chart
#include "curveplot.h"
#include "speedcurve.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// 20 s of records at 10 a second, as a view feeds its chart.
void feed(SpeedCurve &curve, double &t, int records)
{
    for (int i = 0; i < records; ++i, t += 0.1) {
        for (int axis = 0; axis < 3; ++axis)
            curve.addSpeedPoint(axis, t, float(100 * std::sin(t + axis)));
    }
}

void BM_ChartRecordAndPaint(benchmark::State &state)
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("X Y Z speed"));
    CurvePlot *plot = curve.chartView();
    plot->resize(916, 338);   // the chart in a 1000 x 700 window
    plot->show();
    QCoreApplication::processEvents();
    QImage screen(plot->size(), QImage::Format_RGB32);
    double t = 0;
    feed(curve, t, 200);
    for (auto _ : state) {
        feed(curve, t, 1);
        plot->render(&screen, QPoint(), QRegion(), {});
    }
}
BENCHMARK(BM_ChartRecordAndPaint)->Unit(benchmark::kMicrosecond);

void BM_ChartRecordHidden(benchmark::State &state)
{
    SpeedCurve curve;
    curve.buildChart(QStringLiteral("X Y Z speed"));
    double t = 0;
    feed(curve, t, 200);
    for (auto _ : state)
        feed(curve, t, 1);
}
BENCHMARK(BM_ChartRecordHidden)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
