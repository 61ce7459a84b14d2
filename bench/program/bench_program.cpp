// The program editor on a program of 20,000 rows (open, compile, a cell
// edit with the preview brought up to date, a preview paint, the file on its
// own) and of 2,000,000 rows (open to a usable table and to the last row,
// the longest time the window's thread is busy meanwhile, memory, a cell
// edit, saving, compiling).
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_program
// Targets: 20,000 rows open <= 40 ms and <= 4 MiB, cell edit <= 2 ms;
// 2,000,000 rows usable <= 2 s, read <= 4 s, longest stall <= 50 ms,
// <= 200 MiB, cell edit <= 5 ms, compile <= 2 s. The machine's load shows in
// every figure: run it on an otherwise idle machine.
#include "pathpreview.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programparts.h"
#include "programpage.h"
#include "programstorefile.h"
#include "programtable.h"
#include "processmeasure.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr int kRows = 20000;
constexpr int kLargeRows = 2000000;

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

// The longest time one event took on the window's thread (top level only).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = threadCpuNs();
        const int type = event->type();
        const QByteArray what = receiver->metaObject()->className();
        const bool done = QApplication::notify(receiver, event);
        const qint64 took = timer.nsecsElapsed();
        longestCpuNs = std::max(longestCpuNs, threadCpuNs() - cpuBefore);
        if (took > longestNs) {
            longestNs = took;
            longestWhat = what + " event " + QByteArray::number(type);
        }
        --m_depth;
        return done;
    }
    qint64 longestNs = 0;
    // The most processor time one event took: not lengthened by other
    // processes taking the processor away.
    qint64 longestCpuNs = 0;
    QByteArray longestWhat;   // receiver and event type of the longest

private:
    int m_depth = 0;
};

// A program file of n rows written straight from text, so that making it
// leaves no rows in the benchmark's memory.
void writeProgram(const QString &path, int n)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("row;%1;device;TRX7150\r\n").arg(n).toUtf8());
    QByteArray piece;
    const int step = 10000;
    for (int first = 0; first < n; first += step) {
        const QVector<ProgramRow> rows = makeRows(std::min(step, n - first));
        piece = ProgramFile::serialize(rows);
        file.write(piece.constData() + piece.indexOf('\n') + 1, piece.size() - piece.indexOf('\n') - 1);
    }
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    QString largePath;
    Fixture()
    {
        path = dir.filePath("big.trx");
        ProgramFile::write(path, makeRows(kRows), nullptr);
    }
    // Made when a benchmark first needs it.
    QString large()
    {
        if (largePath.isEmpty()) {
            largePath = dir.filePath("huge.trx");
            writeProgram(largePath, kLargeRows);
        }
        return largePath;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Program files opened so far in this process.
int programsOpened = 0;

// A program page on its own tabs, as a device view holds one; opened is
// the program file to open first, if any.
struct Editor
{
    explicit Editor(const QString &opened = QString())
    {
        if (!opened.isEmpty()) {
            ++programsOpened;
            page.openFilePath(opened);
            waitUntilRead();
        }
    }
    // Until a file read off the window's thread is in.
    void waitUntilRead()
    {
        while (page.currentTable() != nullptr && page.currentTable()->property("busy").toBool())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::processEvents();
    }
    QTabWidget tabs;
    QComboBox files;
    ProgramPage page{&tabs, &files, &tabs};
};

// Bytes the heap holds in use (not what it keeps free for later).
double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_OpenInEditor(benchmark::State &state)
{
    const QString path = fixture().path;
    double rssGrowth = 0;
    double firstGrowth = -1;
    double firstAnon = 0, firstFile = 0;
    double heapHeld = 0;
    double storeBytesPerRow = 0;
    for (auto _ : state) {
        Editor editor;
        ProgramPage &page = editor.page;
        const double before = procStatusMiB("VmRSS");
        const double anonBefore = procStatusMiB("RssAnon");
        const double fileBefore = procStatusMiB("RssFile");
        const double heapBefore = heapInUseMiB();
        ++programsOpened;
        page.openFilePath(path);
        benchmark::DoNotOptimize(page.currentTable());
        state.PauseTiming();
        if (page.currentTable() == nullptr || page.currentTable()->rowCount() != kRows) {
            state.SkipWithError("program not opened");
            break;
        }
        rssGrowth = procStatusMiB("VmRSS") - before;
        if (firstGrowth < 0) {
            firstGrowth = rssGrowth;
            firstAnon = procStatusMiB("RssAnon") - anonBefore;
            firstFile = procStatusMiB("RssFile") - fileBefore;
        }
        heapHeld = heapInUseMiB() - heapBefore;
        storeBytesPerRow = double(page.currentTable()->program().store().memoryBytes()) / kRows;
        page.removeFileTab(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    // The first open also pays for the process's one-time set-up: pages of
    // the libraries' code and of the fonts read for the first time (file
    // pages, first_file_MiB) and the widgets' caches (styles, fonts, glyphs)
    // besides the program (first_anon_MiB). Later opens reuse what the heap
    // keeps free (rss_growth_MiB). heap_held_MiB: what the open program
    // holds on the heap (rows, table, path, preview), every time.
    state.counters["first_rss_growth_MiB"] = firstGrowth;
    state.counters["first_anon_MiB"] = firstAnon;
    state.counters["first_file_MiB"] = firstFile;
    state.counters["heap_held_MiB"] = heapHeld;
    state.counters["store_bytes_per_row"] = storeBytesPerRow;
    state.counters["rss_growth_MiB"] = rssGrowth;
    state.counters["peak_rss_MiB"] = procStatusMiB("VmHWM");
}
BENCHMARK(BM_OpenInEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same open after a warm-up open of a one-row program in another
// editor, so that what the process loads once (the libraries' code and the
// fonts read for the first time, the widgets' caches) is not charged to the
// rows: the first open's growth without the process's one-time set-up.
// Meaningful only when no program was opened before in the process: run it
// on its own (--benchmark_filter=OpenAfterWarmUp); otherwise it reports
// nothing.
void BM_OpenAfterWarmUp(benchmark::State &state)
{
    const bool first = programsOpened == 0;
    const QString path = fixture().path;
    const QString one = fixture().dir.filePath("one.trx");
    ProgramFile::write(one, makeRows(1), nullptr);
    {
        Editor warmUp(one);
        warmUp.page.removeFileTab(0);
    }
    QCoreApplication::processEvents();
    double growth = 0, anon = 0, file = 0;
    for (auto _ : state) {
        Editor editor;
        const double before = procStatusMiB("VmRSS");
        const double anonBefore = procStatusMiB("RssAnon");
        const double fileBefore = procStatusMiB("RssFile");
        ++programsOpened;
        editor.page.openFilePath(path);
        if (editor.page.currentTable() == nullptr || editor.page.currentTable()->rowCount() != kRows) {
            state.SkipWithError("program not opened");
            break;
        }
        growth = procStatusMiB("VmRSS") - before;
        anon = procStatusMiB("RssAnon") - anonBefore;
        file = procStatusMiB("RssFile") - fileBefore;
    }
    state.counters["rows"] = kRows;
    if (!first) {
        state.SetLabel("a program was opened before: run it on its own");
        return;
    }
    state.counters["warm_rss_growth_MiB"] = growth;
    state.counters["warm_anon_MiB"] = anon;
    state.counters["warm_file_MiB"] = file;
}
BENCHMARK(BM_OpenAfterWarmUp)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Compile" as the operator presses it: the rows shown written to the .elo.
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
    ProgramTable *table = editor.page.currentTable();
    PathPreview *preview = editor.page.previewAt(0);
    if (table == nullptr || preview == nullptr) {
        state.SkipWithError("program not opened");
        return;
    }
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // An X end in the middle of the program: the rest of the path moves.
        table->setCellText(kRows / 2 + 1, 2, QString::number(i++ % 100));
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

// One parameter typed into a cell, without the preview: the table's part.
void BM_CellEditTableOnly(benchmark::State &state)
{
    Editor editor(fixture().path);
    ProgramTable *table = editor.page.currentTable();
    int i = 0;
    for (auto _ : state)
        table->setCellText(kRows / 2 + 1, 2, QString::number(i++ % 100));
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_CellEditTableOnly)->Unit(benchmark::kMicrosecond);

// ---- 2,000,000 rows ------------------------------------------------------------------

// Opening as the operator does: the table is usable when its first rows are
// in; the file is read when the last one is. The longest event on the
// window's thread meanwhile is the longest the window stood still.
void BM_OpenLarge(benchmark::State &state)
{
    auto *app = static_cast<TimedApplication *>(QCoreApplication::instance());
    const QString path = fixture().large();
    double usableMs = 0, readMs = 0, stallMs = 0, busyMs = 0, growth = 0;
    for (auto _ : state) {
        Editor editor;
        const double before = procStatusMiB("VmRSS");
        app->longestNs = 0;
        app->longestCpuNs = 0;
        QElapsedTimer timer;
        timer.start();
        ++programsOpened;
        editor.page.openFilePath(path);
        ProgramTable *table = editor.page.currentTable();
        if (table == nullptr) {
            state.SkipWithError("program not opened");
            return;
        }
        while (table->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        usableMs = timer.nsecsElapsed() / 1e6;
        editor.waitUntilRead();
        readMs = timer.nsecsElapsed() / 1e6;
        stallMs = app->longestNs / 1e6;
        busyMs = app->longestCpuNs / 1e6;
        std::fprintf(stderr, "longest event: %s, %.1f ms\n", app->longestWhat.constData(), stallMs);
        growth = procStatusMiB("VmRSS") - before;
        if (table->rowCount() != kLargeRows)
            state.SkipWithError("not every row was read");
        state.PauseTiming();
        editor.page.removeFileTab(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = kLargeRows;
    state.counters["usable_ms"] = usableMs;
    state.counters["read_ms"] = readMs;
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["longest_busy_ms"] = busyMs;
    state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_OpenLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

// Until the preview's path is worked out off the window's thread and its
// image drawn (also off it).
void waitForPreview(PathPreview *preview)
{
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    preview->resize(400, 400);
    for (;;) {
        // Sleeps until the next event (the worker's result, a progress tick):
        // a loop that polls would take a processor from the worker.
        if (preview->isWorking()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        QCoreApplication::processEvents();
        {
            QPainter painter(&image);
            preview->render(&painter);
        }
        if (!preview->isDrawing())
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The large program opened, then its preview worked out and drawn: how long
// until the preview is in, and the longest the window's thread stood still
// from the open to then.
void BM_OpenLargeWithPreview(benchmark::State &state)
{
    auto *app = static_cast<TimedApplication *>(QCoreApplication::instance());
    const QString path = fixture().large();
    double readMs = 0, previewMs = 0, stallMs = 0, busyMs = 0, growth = 0;
    int segments = 0;
    ProgramPath::Memory pathBytes;
    for (auto _ : state) {
        Editor editor;
        const double before = procStatusMiB("VmRSS");
        app->longestNs = 0;
        app->longestCpuNs = 0;
        QElapsedTimer timer;
        timer.start();
        ++programsOpened;
        editor.page.openFilePath(path);
        editor.waitUntilRead();
        readMs = timer.nsecsElapsed() / 1e6;
        PathPreview *preview = editor.page.previewAt(0);
        if (preview == nullptr) {
            state.SkipWithError("no preview");
            return;
        }
        waitForPreview(preview);
        previewMs = timer.nsecsElapsed() / 1e6;
        stallMs = app->longestNs / 1e6;
        busyMs = app->longestCpuNs / 1e6;
        std::fprintf(stderr, "longest event: %s, %.1f ms\n", app->longestWhat.constData(), stallMs);
        growth = procStatusMiB("VmRSS") - before;
        segments = preview->path().segments().size();
        pathBytes = preview->path().memoryBytes();
        state.PauseTiming();
        editor.page.removeFileTab(0);
        state.ResumeTiming();
    }
    state.counters["rows"] = kLargeRows;
    state.counters["segments"] = segments;
    state.counters["read_ms"] = readMs;
    state.counters["preview_ms"] = previewMs;
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["longest_busy_ms"] = busyMs;
    state.counters["rss_growth_MiB"] = growth;
    // What the path holds: its moves (arcs' data included), its blocks (with
    // their sketches) and the rest (checkpoints, unreadable rows).
    state.counters["path_moves_MiB"] = pathBytes.moves / (1024.0 * 1024.0);
    state.counters["path_blocks_MiB"] = pathBytes.blocks / (1024.0 * 1024.0);
    state.counters["path_other_MiB"] = (pathBytes.total() - pathBytes.moves - pathBytes.blocks) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenLargeWithPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

struct LargeEditor
{
    LargeEditor() { waitForPreview(editor.page.previewAt(0)); }
    Editor editor{fixture().large()};
};

LargeEditor &largeEditor()
{
    static LargeEditor e;
    return e;
}

// One cell edit on the large program through the undo stack, with the
// events it causes: the preview brought up to date and painted.
void BM_CellEditLarge(benchmark::State &state)
{
    ProgramTable *table = largeEditor().editor.page.currentTable();
    PathPreview *preview = largeEditor().editor.page.previewAt(0);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    int offThread = 0;
    for (auto _ : state) {
        table->setCellText(kLargeRows / 2 + 1, 2, QString::number(i++ % 100));
        QCoreApplication::processEvents();
        QPainter painter(&image);
        preview->render(&painter);
        if (preview->isWorking() || preview->isDrawing()) {
            ++offThread;
            state.PauseTiming();
            waitForPreview(preview);
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = kLargeRows;
    state.counters["edits_off_thread"] = offThread;
}
BENCHMARK(BM_CellEditLarge)->Unit(benchmark::kMillisecond);

// One paint of the large program's preview (its image kept, the current row
// moved).
void BM_PreviewPaintLarge(benchmark::State &state)
{
    ProgramTable *table = largeEditor().editor.page.currentTable();
    PathPreview *preview = largeEditor().editor.page.previewAt(0);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    int row = 1;
    for (auto _ : state) {
        table->setCurrentCell(row, 1);
        row = row + 5 < kLargeRows ? row + 5 : 1;
        QPainter painter(&image);
        preview->render(&painter);
    }
    state.counters["rows"] = kLargeRows;
}
BENCHMARK(BM_PreviewPaintLarge)->Unit(benchmark::kMillisecond);

// Undo and redo of a row inserted in the middle of the large program.
void BM_InsertUndoLarge(benchmark::State &state)
{
    ProgramTable *table = largeEditor().editor.page.currentTable();
    for (auto _ : state) {
        table->insertEmptyRow(kLargeRows / 2);
        table->undoStack()->undo();
    }
    state.counters["rows"] = kLargeRows;
}
BENCHMARK(BM_InsertUndoLarge)->Unit(benchmark::kMillisecond);

// Writing the large program's file (what Save does off the window's thread).
void BM_SaveLarge(benchmark::State &state)
{
    const ProgramModel &program = largeEditor().editor.page.currentTable()->program();
    const QString path = fixture().dir.filePath("huge-saved.trx");
    for (auto _ : state) {
        QString error;
        if (!ProgramStoreFile::write(path, program.store(), &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = kLargeRows;
}
BENCHMARK(BM_SaveLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

// The compiler on the large program: more rows than one stored program
// holds, so it is written in parts of at most 65,536 rows (encoding every
// row, choosing where the parts end, writing the files).
void BM_CompileLargeInParts(benchmark::State &state)
{
    const ProgramModel &program = largeEditor().editor.page.currentTable()->program();
    ProgramParts::Plan plan;
    for (auto _ : state) {
        QString error;
        if (!ProgramParts::compileToFiles(program, fixture().dir.path(), "huge-parts", ProgramCompiler::MaxRows,
                                          &plan, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = kLargeRows;
    state.counters["parts"] = plan.parts.size();
}
BENCHMARK(BM_CompileLargeInParts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompileLargest(benchmark::State &state)
{
    ProgramModel program;
    program.adoptOpened(QString(), makeRows(ProgramCompiler::MaxRows));
    QByteArray out;
    for (auto _ : state) {
        if (!ProgramCompiler::compile(program, out, nullptr))
            state.SkipWithError("not compiled");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = ProgramCompiler::MaxRows;
}
BENCHMARK(BM_CompileLargest)->Unit(benchmark::kMillisecond);

// Bytes per row of the large program's store.
void BM_StoreBytesPerRow(benchmark::State &state)
{
    const ProgramModel &program = largeEditor().editor.page.currentTable()->program();
    for (auto _ : state)
        benchmark::DoNotOptimize(program.store().memoryBytes());
    state.counters["bytes_per_row"] = double(program.store().memoryBytes()) / program.rowCount();
}
BENCHMARK(BM_StoreBytesPerRow)->Iterations(1);

// ---- The parts on their own ------------------------------------------------------------

// Taking the rows out of the model, reading the file, writing it, encoding
// the records.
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
    ProgramModel program;
    program.adoptOpened(QString(), rows);
    for (auto _ : state)
        ProgramStoreFile::write(path, program.store(), nullptr);
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ProgramStoreFile::read(fixture().path));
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
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak RSS of the whole run: %.1f MiB\n", procStatusMiB("VmHWM"));
    return 0;
}
