// Whole DXF import (read, order, convert, write) against dxflib's bare read of
// the same drawing, dxflib's read through the checked canonical stream, and
// the ordering of crowded against spread-out end points.
//
// The drawings are one long path of lines and arcs, stored in shuffled order
// with a third of the lines drawn backwards, so that the ordering has to chain
// every single object. The 1,000,000-entity cases run only when the
// environment holds TRX_BENCH_LARGE=1 (they take minutes).
//
// peak_MiB is the growth of the resident set while one pass runs, measured in
// a child process (with the free heap handed back first) so that each case
// stands on its own.
//
// Times are wall-clock: the canonical stream reads the file on a thread of
// its own, and the import also indexes the end points and writes the rows on
// threads of their own; cpu_ms is the processor time of all threads of a
// pass, the wall time's counterpart.

#include "dxfcanonicalstream.h"
#include "dxfprocess.h"
#include "dxfreader.h"
#include "dxftotrx.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

QByteArray pair(int code, const QByteArray &value)
{
    return QByteArray::number(code) + "\n" + value + "\n";
}

QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 12);
}

QByteArray makeDrawing(int entities)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> step(-20, 20);
    std::vector<QByteArray> pieces;
    pieces.reserve(static_cast<size_t>(entities));
    double x = 0, y = 0;
    for (int i = 0; i < entities; ++i) {
        if (i % 5 == 4) {
            // A quarter arc leaving from the current point.
            const double r = 5;
            const double a1 = 90.0 * static_cast<int>(rng() % 4);
            const double cx = x - r * std::cos(a1 * M_PI / 180), cy = y - r * std::sin(a1 * M_PI / 180);
            const QPointF end = pointOnArc(cx, cy, a1 + 90, r);
            pieces.push_back(pair(0, "ARC") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
                             + pair(30, "0") + pair(40, num(r)) + pair(50, num(a1))
                             + pair(51, num(a1 + 90)));
            x = end.x();
            y = end.y();
        } else {
            const double nx = x + step(rng), ny = y + step(rng);
            const bool backwards = i > 0 && rng() % 3 == 0;  // the path starts with the first
            const double x1 = backwards ? nx : x, y1 = backwards ? ny : y;
            const double x2 = backwards ? x : nx, y2 = backwards ? y : ny;
            pieces.push_back(pair(0, "LINE") + pair(8, "0") + pair(10, num(x1)) + pair(20, num(y1))
                             + pair(30, "0") + pair(11, num(x2)) + pair(21, num(y2))
                             + pair(31, "0"));
            x = nx;
            y = ny;
        }
    }
    std::shuffle(pieces.begin() + 1, pieces.end(), rng);
    QByteArray d = pair(0, "SECTION") + pair(2, "ENTITIES");
    for (const QByteArray &p : pieces)
        d += p;
    d += pair(0, "ENDSEC") + pair(0, "EOF");
    return d;
}

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// One generated drawing per size, written once.
QString drawingPath(int entities)
{
    static std::map<int, QString> paths;
    auto it = paths.find(entities);
    if (it != paths.end())
        return it->second;
    const QString path = tempDir().filePath(QStringLiteral("drawing%1.dxf").arg(entities));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(makeDrawing(entities));
    return paths[entities] = path;
}

// kB value of a /proc/self/status line, in MiB.
double procStatusMiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    double kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            kb = std::atof(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb / 1024;
}

// Growth of the resident set while `work` runs once, in a child process.
double peakGrowthMiB(const std::function<void()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Free heap left resident by earlier passes would hide the growth.
        malloc_trim(0);
        // Resets the high-water mark to the present resident set.
        if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const double base = procStatusMiB("VmRSS");
        work();
        const double peak = procStatusMiB("VmHWM") - base;
        if (write(fds[1], &peak, sizeof peak) != sizeof peak)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double peak = -1;
    if (pid < 0 || read(fds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return peak;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(100000);
    if (const char *large = std::getenv("TRX_BENCH_LARGE"); large && std::strcmp(large, "1") == 0)
        b->Arg(1000000);
    b->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

// Processor time of the whole process so far, all threads, in milliseconds.
double processCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3
        + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// Runs `once` for every iteration and notes its processor time per pass.
void timed(benchmark::State &state, const std::function<void()> &once)
{
    const double before = processCpuMs();
    for (auto _ : state)
        once();
    state.counters["cpu_ms"] = (processCpuMs() - before) / static_cast<double>(state.iterations());
}

void BM_DxflibBareRead(benchmark::State &state)
{
    const std::string path = QFile::encodeName(drawingPath(static_cast<int>(state.range(0)))).toStdString();
    const auto once = [&]() {
        DL_CreationAdapter nothing;
        DL_Dxf dxf;
        benchmark::DoNotOptimize(dxf.in(path, &nothing));
    };
    timed(state, once);
    state.counters["peak_MiB"] = peakGrowthMiB(once);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// dxflib reading the same drawing through the checked canonical stream.
void BM_CanonicalBareRead(benchmark::State &state)
{
    const QString path = drawingPath(static_cast<int>(state.range(0)));
    bool ok = true;
    const auto once = [&]() {
        DL_CreationAdapter nothing;
        QString reason;
        ok = DxfCanonicalStream::read(path, &nothing, &reason) && ok;
    };
    timed(state, once);
    if (!ok)
        state.SkipWithError("read failed");
    state.counters["peak_MiB"] = peakGrowthMiB(once);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WholeImport(benchmark::State &state)
{
    const QString path = drawingPath(static_cast<int>(state.range(0)));
    const QString out = tempDir().filePath(QStringLiteral("out.trx"));
    int rows = 0;
    const auto once = [&]() {
        DxfProcess process;
        DxfToTrx converter;
        process.importDrawing(path, out, &converter);
        rows = process.lastRowCount();
    };
    timed(state, once);
    if (rows < 0)
        state.SkipWithError("import failed");
    state.counters["rows"] = rows;
    state.counters["peak_MiB"] = peakGrowthMiB(once);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole import against dxflib's bare read, the two taken in turns so
// that a machine whose speed drifts from one second to the next (as virtual
// machines do) affects both alike: `ratio` is the median of the pairs'
// ratios (import time / bare read time), `ratio_min` and `ratio_max` their
// spread. Each iteration is one pair.
void BM_ImportAgainstBareRead(benchmark::State &state)
{
    const QString path = drawingPath(static_cast<int>(state.range(0)));
    const std::string file = QFile::encodeName(path).toStdString();
    const QString out = tempDir().filePath(QStringLiteral("pair.trx"));
    const auto wall = [](const std::function<void()> &work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        const double bare = wall([&]() {
            DL_CreationAdapter nothing;
            DL_Dxf dxf;
            benchmark::DoNotOptimize(dxf.in(file, &nothing));
        });
        const double import = wall([&]() {
            DxfProcess process;
            DxfToTrx converter;
            process.importDrawing(path, out, &converter);
        });
        ratios.push_back(import / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
}

// The ordering alone, on the objects collected from the same drawing.
void BM_OrderingOnly(benchmark::State &state)
{
    const std::string path = QFile::encodeName(drawingPath(static_cast<int>(state.range(0)))).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        DxfReader reader;
        DL_Dxf dxf;
        dxf.in(path, &reader);
        state.ResumeTiming();
        reader.sortObj();
        benchmark::DoNotOptimize(reader.queue().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 120,000 lines chained through a square lattice in rows that turn back at
// the ends, stored shuffled with a third drawn backwards. Lattice 0: steps of
// 0.0011, just over the tolerance, so dozens of end points share each cell of
// the end-point index without touching; 1: the same lines scaled by 1000,
// spread apart; 2: steps of 0.004 far out (1e13), where every point falls into
// one cell.
void BM_OrderingLattice(benchmark::State &state)
{
    const int kLines = 120000;
    const int side = static_cast<int>(std::ceil(std::sqrt(kLines + 1.0)));
    double stepSize = 0.0011, offset = 0;
    if (state.range(0) == 1)
        stepSize = 1.1;
    else if (state.range(0) == 2)
        stepSize = 0.004, offset = 1e13;
    std::vector<DL_LineData> lines;
    lines.reserve(kLines);
    const auto point = [&](int k, double *x, double *y) {
        const int row = k / side, col = k % side;
        *x = offset + stepSize * (row % 2 ? side - 1 - col : col);
        *y = offset + stepSize * row;
    };
    std::mt19937 rng(7);
    for (int k = 0; k < kLines; ++k) {
        double x1, y1, x2, y2;
        point(k, &x1, &y1);
        point(k + 1, &x2, &y2);
        if (k > 0 && rng() % 3 == 0)
            lines.emplace_back(x2, y2, 0, x1, y1, 0);
        else
            lines.emplace_back(x1, y1, 0, x2, y2, 0);
    }
    std::shuffle(lines.begin() + 1, lines.end(), rng);
    int placedInChain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DxfReader reader;
        for (const DL_LineData &l : lines)
            reader.addLine(l);
        state.ResumeTiming();
        reader.sortObj();
        state.PauseTiming();
        // How far the chain got before it broke (it should take every line).
        const DxfObjList &q = reader.queue();
        placedInChain = 1;
        while (placedInChain < q.size() && endMeetsStart(q[placedInChain - 1], q[placedInChain]))
            ++placedInChain;
        state.ResumeTiming();
    }
    state.counters["chained"] = placedInChain;
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_DxflibBareRead)->Apply(sizes);
BENCHMARK(BM_CanonicalBareRead)->Apply(sizes);
BENCHMARK(BM_WholeImport)->Apply(sizes);
BENCHMARK(BM_OrderingOnly)->Apply(sizes);
BENCHMARK(BM_ImportAgainstBareRead)->Apply(sizes)->Iterations(7);
BENCHMARK(BM_OrderingLattice)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
