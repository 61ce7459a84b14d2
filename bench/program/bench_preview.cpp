// The path preview of large programs: working the path out, one cell edit
// with the preview brought up to date, one paint, and one paint after the
// view moved (the whole image drawn again), at 20,000 and 2,000,000 rows.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_preview
// (targets: a cell edit with the preview drawn ≤ 2 ms at 20,000 rows and
// ≤ 5 ms at 2,000,000; one paint ≤ 5 ms and ≤ 16 ms)
#include "frozenrowsource.h"
#include "pathpreview.h"
#include "rowvectorsource.h"
#include "processmeasure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

ProgramRow row(uint16_t code, const QString &p1 = QString(), const QString &p2 = QString(),
               const QString &p3 = QString(), const QString &p4 = QString())
{
    ProgramRow r;
    r.code = code;
    r.texts[0] = p1;
    r.texts[1] = p2;
    r.texts[2] = p3;
    r.texts[3] = p4;
    return r;
}

// Rows as a drawing's import writes them: per short line or arc, a rapid to
// its start, Z down, the cut, Z up, with waits; the pieces in the order the
// import puts them (row by row across the sheet, each row back the other
// way), so that rapids are short.
QVector<ProgramRow> drawingRows(int n)
{
    QVector<ProgramRow> rows;
    rows.reserve(n);
    rows.append(row(0x101, "50", "500", "500"));
    rows.append(row(0x102, "3", "50", "500", "500"));
    const ProgramRow wait = row(0x209, "0", "1", "2");
    const ProgramRow down = row(0x202, "4", "", "", "0");
    const ProgramRow up = row(0x202, "4", "", "", "5");
    constexpr int kPerRow = 500;
    for (int e = 0; rows.size() < n; ++e) {
        const int line = e / kPerRow;
        const int column = line % 2 ? kPerRow - 1 - e % kPerRow : e % kPerRow;
        const double x = column * 0.8, y = line * 0.9;
        rows.append(row(0x202, "3", num(x), num(y)));
        rows.append(down);
        if (e % 3 == 0)
            rows.append(row(0x20B, num(x + 0.6), num(y), num(x + 0.3), num(y)));
        else
            rows.append(row(0x203, "3", num(x + 0.6), num(y + 0.5)));
        rows.append(wait);
        rows.append(up);
        rows.append(wait);
    }
    rows.resize(n);
    return rows;
}

struct Fixture
{
    explicit Fixture(int n) : rows(drawingRows(n)), source(rows)
    {
        preview.resize(400, 400);
        preview.setSource(&source);
        image = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
        paintWhenReady();
    }
    void paint()
    {
        QPainter painter(&image);
        preview.render(&painter);
    }
    // Waits for a path worked out and an image drawn off the window's
    // thread, then paints.
    void paintWhenReady()
    {
        for (;;) {
            // Sleeps until the next event: polling would take a processor
            // from the worker.
            if (preview.isWorking()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                continue;
            }
            QCoreApplication::processEvents();
            paint();
            if (!preview.isDrawing())
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    QVector<ProgramRow> rows;
    RowVectorSource source;
    PathPreview preview;
    QImage image;
};

Fixture &fixture(int n)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto &slot = made[n];
    if (!slot)
        slot = std::make_unique<Fixture>(n);
    return *slot;
}

// Working the whole path out (opening a program).
void BM_PathBuild(benchmark::State &state)
{
    const int n = int(state.range(0));
    const double before = procStatusMiB("VmRSS");
    Fixture &f = fixture(n);
    const double grown = procStatusMiB("VmRSS") - before;
    ProgramPath path;
    for (auto _ : state)
        path.build(f.source);
    state.counters["rows"] = n;
    state.counters["segments"] = path.segments().size();
    state.counters["fixture_MiB"] = grown;
}
BENCHMARK(BM_PathBuild)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The same from the editor's compact rows, as the worker reads them (a
// frozen copy of the store: the texts decoded row by row), and what
// freezing the rows costs the window's thread.
void BM_PathBuildFromStore(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture &f = fixture(n);
    ProgramRowStore store;
    store.reserve(n);
    for (const ProgramRow &r : f.rows)
        store.append(r);
    QElapsedTimer freezing;
    freezing.start();
    const qint64 cpu = threadCpuNs();
    const FrozenRowSource frozen(store.frozenCopy());
    const double freezeCpuMs = (threadCpuNs() - cpu) / 1e6;
    const double freezeMs = freezing.nsecsElapsed() / 1e6;
    ProgramPath path;
    for (auto _ : state)
        path.build(frozen, {});
    state.counters["rows"] = n;
    state.counters["segments"] = path.segments().size();
    state.counters["freeze_ms"] = freezeMs;
    state.counters["freeze_cpu_ms"] = freezeCpuMs;
}
BENCHMARK(BM_PathBuildFromStore)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// One parameter changed in the middle of the program (a cut's end moves),
// the path worked out again from there, and the next paint of the preview
// (which draws again the part of its image the change touches).
void BM_CellEditWithPreview(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture &f = fixture(n);
    int at = n / 2;
    while (f.rows.at(at).code != 0x203)
        ++at;
    const ProgramRow original = f.rows.at(at);
    int i = 0;
    int worked = 0;
    f.paint();
    int offThread = 0;
    for (auto _ : state) {
        ProgramRow edited = original;
        edited.texts[1] = num(original.texts[1].toDouble() + 0.1 * (i++ % 7));
        f.rows[at] = edited;
        f.preview.rowsChanged(at, at);
        f.paint();
        worked = std::max(worked, f.preview.path().rowsLastWorkedOut());
        if (f.preview.isWorking()) {
            // Too long for the window's thread: not what this measures.
            ++offThread;
            state.PauseTiming();
            f.paintWhenReady();
            state.ResumeTiming();
        }
    }
    f.rows[at] = original;
    f.preview.rowsChanged(at, at);
    f.paintWhenReady();
    state.counters["rows"] = n;
    state.counters["rows_worked_out"] = worked;
    state.counters["edits_off_thread"] = offThread;
}
BENCHMARK(BM_CellEditWithPreview)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// One paint: the image kept, the current row moved.
void BM_PreviewPaint(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture &f = fixture(n);
    int current = 2;
    f.paint();
    for (auto _ : state) {
        f.preview.setCurrentRow(current);
        current = current + 6 < n ? current + 6 : 2;
        f.paint();
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_PreviewPaint)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// One paint after the view moved (a zoom or pan has come to rest, or the
// widget was resized): the whole image drawn again from the path, until it
// is in (a large path's image is drawn off the window's thread; ui_ms is the
// longest paint on the window's thread meanwhile).
void BM_PreviewRedraw(benchmark::State &state)
{
    const int n = int(state.range(0));
    Fixture &f = fixture(n);
    bool zoomed = false;
    qint64 longestPaintNs = 0, longestPaintCpuNs = 0;
    auto timedPaint = [&]() {
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        f.paint();
        longestPaintNs = std::max(longestPaintNs, wall.nsecsElapsed());
        longestPaintCpuNs = std::max(longestPaintCpuNs, threadCpuNs() - cpu);
    };
    for (auto _ : state) {
        if (zoomed)
            f.preview.fitToWidget();
        else
            f.preview.zoomAt(QPointF(150, 200), 1.5);
        zoomed = !zoomed;
        f.preview.resize(zoomed ? 401 : 400, 400);   // no scaled stand-in: draw it all
        timedPaint();
        while (f.preview.isDrawing()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            timedPaint();
        }
    }
    state.counters["rows"] = n;
    state.counters["segments"] = f.preview.path().segments().size();
    state.counters["ui_ms"] = longestPaintNs / 1e6;
    state.counters["ui_cpu_ms"] = longestPaintCpuNs / 1e6;
}
BENCHMARK(BM_PreviewRedraw)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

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
    std::printf("peak RSS of the whole run: %.1f MiB\n", procStatusMiB("VmHWM"));
    return 0;
}
