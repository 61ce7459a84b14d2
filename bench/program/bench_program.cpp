// Opening a 20,000-row program into the editor (with its path preview) and
// compiling it; one cell edit with the preview brought up to date.
// Run: build/bin/bench_program  (targets: open with the preview under 0.3 s,
// compile under 100 ms, a cell edit with the preview under 16 ms)
#include "mytablewidget.h"
#include "pathpreview.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programpage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kRows = 20000;

// kB value of a /proc/self/status line ("VmHWM", "VmRSS").
double procStatusMiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double value = 0;
    const size_t keyLen = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
            value = std::atof(line + keyLen + 1) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return value;
}

// A program of realistic rows: settings, moves with real coordinates, waits, outputs.
QVector<ProgramRow> makeRows(int n)
{
    QVector<ProgramRow> rows(n);
    for (int i = 0; i < n; ++i) {
        ProgramRow &r = rows[i];
        const double x = 0.001 * i * 37.5, y = 100.0 - 0.0123 * i;
        switch (i % 5) {
        case 0:
            r.code = 0x101;
            r.texts[0] = QString::number(120.0, 'g', 6);
            r.texts[1] = "1000";
            r.texts[2] = "1000";
            break;
        case 1:
            r.code = 0x203;
            r.texts[0] = "3";
            r.texts[1] = QString::number(x, 'g', 6);
            r.texts[2] = QString::number(y, 'g', 6);
            r.texts[4] = "line";
            break;
        case 2:
            r.code = 0x209;
            r.texts[0] = "0";
            r.texts[1] = "1";
            r.texts[2] = "2";
            break;
        case 3:
            r.code = 0x205;
            r.texts[0] = QString::number(x + 1, 'g', 6);
            r.texts[1] = QString::number(y, 'g', 6);
            r.texts[2] = QString::number(x, 'g', 6);
            r.texts[3] = QString::number(y, 'g', 6);
            break;
        default:
            r.code = 0x401;
            r.texts[0] = "1";
            r.texts[1] = QString::number(i & 1);
            break;
        }
    }
    return rows;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath("big.trx");
        ProgramFile::write(path, makeRows(kRows), nullptr);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A program page on its own tabs, as a device view holds one; opened is
// the program file to open first, if any.
struct Editor
{
    explicit Editor(const QString &opened = QString())
    {
        if (!opened.isEmpty())
            page.openFilePath(opened);
    }
    QTabWidget tabs;
    QComboBox files;
    ProgramPage page{&tabs, &files, &tabs};
};

void BM_OpenInEditor(benchmark::State &state)
{
    const QString path = fixture().path;
    double rssGrowth = 0;
    for (auto _ : state) {
        Editor editor;
        ProgramPage &page = editor.page;
        const double before = procStatusMiB("VmRSS");
        page.openFilePath(path);
        benchmark::DoNotOptimize(page.currentTable());
        state.PauseTiming();
        if (page.currentTable() == nullptr || page.currentTable()->rowCount() != kRows)
            state.SkipWithError("program not opened");
        rssGrowth = qMax(rssGrowth, procStatusMiB("VmRSS") - before);
        page.removeFileTab(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["rss_growth_MiB"] = rssGrowth;
    state.counters["peak_rss_MiB"] = procStatusMiB("VmHWM");
}
BENCHMARK(BM_OpenInEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Compile" as the operator presses it: save the .trx, then write the .elo.
void BM_CompileInEditor(benchmark::State &state)
{
    Editor editor(fixture().path);
    ProgramPage &page = editor.page;
    const QString elo = fixture().dir.filePath("big.elo");
    for (auto _ : state) {
        page.compile();
    }
    if (QFile(elo).size() != qint64(kRows) * ProgramCompiler::RecordSize)
        state.SkipWithError("compiled file has the wrong size");
    state.counters["rows"] = kRows;
    state.counters["peak_rss_MiB"] = procStatusMiB("VmHWM");
}
BENCHMARK(BM_CompileInEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

// One parameter typed into a cell of the open program, as the editor stores
// it (through the undo stack), then the events that bring the preview up to
// date: the path worked out again from all rows.
void BM_CellEditWithPreview(benchmark::State &state)
{
    Editor editor(fixture().path);
    MyTableWidget *table = editor.page.currentTable();
    PathPreview *preview = editor.page.previewAt(0);
    if (table == nullptr || preview == nullptr) {
        state.SkipWithError("program not opened");
        return;
    }
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // An X end in the middle of the program: the rest of the path moves.
        table->item(kRows / 2 + 1, 2)->setText(QString::number(i++ % 100));
        QCoreApplication::processEvents();
    }
    if (preview->path().segments().isEmpty())
        state.SkipWithError("no path");
    state.counters["rows"] = kRows;
    state.counters["segments"] = preview->path().segments().size();
}
BENCHMARK(BM_CellEditWithPreview)->Unit(benchmark::kMillisecond);

// Drawing the preview of the whole program once (what the next paint costs).
void BM_PreviewPaint(benchmark::State &state)
{
    Editor editor(fixture().path);
    PathPreview *preview = editor.page.previewAt(0);
    preview->resize(400, 400);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        preview->render(&painter);
    }
}
BENCHMARK(BM_PreviewPaint)->Unit(benchmark::kMillisecond);

// The parts on their own: taking the rows out of the table, reading the
// file, writing it, encoding the records.
void BM_RowsFromEditor(benchmark::State &state)
{
    Editor editor(fixture().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.page.currentTable()->rows());
}
BENCHMARK(BM_RowsFromEditor)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State &state)
{
    const QVector<ProgramRow> rows = makeRows(kRows);
    const QString path = fixture().dir.filePath("written.trx");
    for (auto _ : state)
        ProgramFile::write(path, rows, nullptr);
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ProgramFile::read(fixture().path));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_EncodeRecords(benchmark::State &state)
{
    const QVector<ProgramRow> rows = makeRows(kRows);
    QByteArray out;
    for (auto _ : state) {
        ProgramCompiler::compile(rows, out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeRecords)->Unit(benchmark::kMillisecond);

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
