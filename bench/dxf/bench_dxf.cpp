// Whole DXF import (read, order, convert, write) against dxflib's bare read of
// the same drawing. The drawings are one long path of lines and arcs, stored
// in shuffled order with a third of the lines drawn backwards, so that the
// ordering has to chain every single object.

#include "dxfprocess.h"
#include "dxfreader.h"
#include "dxftotrx.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

void BM_DxflibBareRead(benchmark::State &state)
{
    const std::string path = QFile::encodeName(drawingPath(static_cast<int>(state.range(0)))).toStdString();
    for (auto _ : state) {
        DL_CreationAdapter nothing;
        DL_Dxf dxf;
        benchmark::DoNotOptimize(dxf.in(path, &nothing));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WholeImport(benchmark::State &state)
{
    const QString path = drawingPath(static_cast<int>(state.range(0)));
    const QString out = tempDir().filePath(QStringLiteral("out.trx"));
    int rows = 0;
    for (auto _ : state) {
        DxfProcess process;
        DxfToTrx converter;
        process.importDrawing(path, out, &converter);
        rows = process.lastRowCount();
    }
    if (rows < 0)
        state.SkipWithError("import failed");
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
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

BENCHMARK(BM_DxflibBareRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderingOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
