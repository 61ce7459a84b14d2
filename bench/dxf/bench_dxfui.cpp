// The window's thread during a DXF import started from the Draw page's
// button, from the click until the preview shows the picture of the imported
// drawing (total_ms): the longest time it is kept from its events
// (longest_stall_ms, wall clock), and the most processor time it spends
// between two looks at its events (longest_busy_ms; unlike the wall clock,
// not lengthened by other processes on a busy machine). Argument 0 runs no
// import: the stalls the machine alone causes over three seconds. The drawing
// is a long path of lines and arcs, as in bench_dxf. peak_growth_MiB: how far
// the resident set rose above where it stood at the click (the preview of the
// imported drawing included).
//
// QT_QPA_PLATFORM=offscreen build/bin/bench_dxfui

#include "drawpage.h"
#include "dxfobj.h"
#include "dxfpreview.h"
#include "processmeasure.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <random>

namespace {

QByteArray pair(int code, const QByteArray &value)
{
    return QByteArray::number(code) + "\n" + value + "\n";
}

QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 12);
}

bool writeDrawing(const QString &path, int entities)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> step(-20, 20);
    QByteArray d = pair(0, "SECTION") + pair(2, "ENTITIES");
    double x = 0, y = 0;
    for (int i = 0; i < entities; ++i) {
        if (i % 5 == 4) {
            const double r = 5;
            const double a1 = 90.0 * static_cast<int>(rng() % 4);
            const double cx = x - r * std::cos(a1 * M_PI / 180), cy = y - r * std::sin(a1 * M_PI / 180);
            const QPointF end = pointOnArc(cx, cy, a1 + 90, r);
            d += pair(0, "ARC") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy)) + pair(30, "0")
                + pair(40, num(r)) + pair(50, num(a1)) + pair(51, num(a1 + 90));
            x = end.x();
            y = end.y();
        } else {
            const double nx = x + step(rng), ny = y + step(rng);
            d += pair(0, "LINE") + pair(8, "0") + pair(10, num(x)) + pair(20, num(y)) + pair(30, "0")
                + pair(11, num(nx)) + pair(21, num(ny)) + pair(31, "0");
            x = nx;
            y = ny;
        }
        if (d.size() > (1 << 22)) {
            f.write(d);
            d.clear();
        }
    }
    d += pair(0, "ENDSEC") + pair(0, "EOF");
    return f.write(d) == d.size();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class BenchPage : public DrawPage
{
public:
    using DrawPage::DrawPage;
    QString path;

protected:
    QString askOpenPath() override { return path; }
    bool askOverwrite(const QString &) override { return true; }
    // Large drawings give programs beyond one compiled program's rows: the
    // warning is agreed to, as an operator would, instead of waiting on a
    // message box nobody sees.
    bool askWriteAnyway(const QStringList &) override { return true; }
};

void BM_ImportFromTheButton(benchmark::State &state)
{
    const int entities = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("drawing.dxf"));
    if (entities > 0 && !writeDrawing(dxf, entities)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }

    QWidget tab;
    auto *layout = new QHBoxLayout(&tab);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayoutDrawButtons"));
    layout->addLayout(column);
    auto *open = new QPushButton(QStringLiteral("OpenDXF"));
    open->setObjectName(QStringLiteral("pb_OpenDxf"));
    column->addWidget(open);
    tab.resize(900, 700);
    tab.show();
    BenchPage page(&tab, &tab);
    page.path = dxf;
    QObject::connect(open, &QPushButton::clicked, &page, &DrawPage::openDxf);

    double longest = 0, busiest = 0, total = 0, peakGrowth = 0;
    int rows = -1;
    for (auto _ : state) {
        // The resident set's high-water mark starts again from here.
        if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
            clear.write("5");
        const double before = procStatusMiB("VmRSS");
        QEventLoop loop;
        bool imported = false;
        QElapsedTimer sinceLast, overall;
        double worst = 0, worstBusy = 0;
        double cpu = threadCpuMs();
        // A zero timer runs whenever the event loop is free: the gaps between
        // its runs are the stalls.
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&]() {
            worst = std::max(worst, sinceLast.nsecsElapsed() / 1e6);
            sinceLast.restart();
            const double now = threadCpuMs();
            worstBusy = std::max(worstBusy, now - cpu);
            cpu = now;
            if (entities == 0 ? overall.elapsed() > 3000 : imported && !page.preview()->isRendering())
                loop.quit();
        });
        const auto done = QObject::connect(&page, &DrawPage::importFinished, [&]() { imported = true; });
        overall.start();
        sinceLast.start();
        probe.start();
        if (entities > 0)
            QTimer::singleShot(0, open, &QPushButton::click);
        loop.exec();
        probe.stop();
        QObject::disconnect(done);
        longest = std::max(longest, worst);
        busiest = std::max(busiest, worstBusy);
        total = overall.nsecsElapsed() / 1e6;
        rows = page.lastResult().rows;
        peakGrowth = std::max(peakGrowth, procStatusMiB("VmHWM") - before);
    }
    if (entities > 0 && rows < 0)
        state.SkipWithError("import failed");
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_busy_ms"] = busiest;
    state.counters["total_ms"] = total;
    state.counters["rows"] = rows;
    state.counters["peak_growth_MiB"] = peakGrowth;
}

BENCHMARK(BM_ImportFromTheButton)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
