// Watching and rehearsing jobs, on a 20,000-row program of contours:
//  - the tracker's cost per status record;
//  - the live overlay as the window's thread carries it: each status record
//    of a whole run goes through the session's signal to the job monitor
//    and the program page's job line, table and preview, which is then
//    painted (1366 x 768 window); its share of that thread at 10 records
//    per second is the time per record × 10 per second (target: at most
//    1%), over the whole run and over its last 1000 records (the longest
//    travelled line); the time counted is the window thread's own
//    processor time, so the load of the machine weighs less on it
//    (BENCH_RECORDS=N feeds only the first N records);
//  - a rehearsal paced at 50x: its wall time against the modelled time / 50
//    (target: within 1.5x);
//  - the history page opening 100,000 runs (target: 200 ms).
// Run: build/bin/bench_job   (QT_QPA_PLATFORM=offscreen without a display)
#include "controllersession.h"
#include "jobhistory.h"
#include "jobhistorypage.h"
#include "jobmonitor.h"
#include "jobtracker.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programjobpanel.h"
#include "programpage.h"
#include "rehearsalrun.h"

#include <trxsim/controller.h>
#include <trxsim/wireformat.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 20000;

ProgramRow row(uint16_t code, const QStringList &params)
{
    ProgramRow r;
    r.code = code;
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

QString n(double v)
{
    return QString::number(v, 'g', 6);
}

// Contours of 44 cuts (short lines and half circles) with a lift, a travel
// and a plunge between them, as the drawing import writes them.
QVector<ProgramRow> contours()
{
    QVector<ProgramRow> rows{row(0x101, {"100", "5000", "5000"}), row(0x102, {"3", "100", "5000", "5000"}),
                             row(0x103, {"0", "200", "5000", "5000"}), row(0x103, {"1", "200", "5000", "5000"}),
                             row(0x103, {"2", "100", "5000", "5000"})};
    const QStringList wait{"0", "1", "2"};
    int contour = 0;
    while (rows.size() < kRows) {
        const double x0 = (contour % 20) * 60.0, y0 = (contour / 20) * 60.0;
        rows << row(0x202, {"4", "0", "0", "2"}) << row(0x209, wait) << row(0x202, {"3", n(x0), n(y0), "0"})
             << row(0x209, wait) << row(0x202, {"4", "0", "0", "0"}) << row(0x209, wait);
        double x = x0;
        for (int i = 0; i < 44 && rows.size() < kRows; ++i) {
            if (i % 4 == 3) {
                rows << row(0x205, {n(x + 1), n(y0), n(x + 0.5), n(y0)});
            } else {
                rows << row(0x203, {"3", n(x + 1), n(y0 + (i % 2))});
            }
            x += 1;
        }
        rows << row(0x209, wait);
        ++contour;
    }
    rows.resize(kRows);
    return rows;
}

const QVector<ProgramRow> &program()
{
    static const QVector<ProgramRow> rows = contours();
    return rows;
}

// The status records of a run of the program, 10 per second, as the
// controller sends them.
const QVector<machine_status> &statusRecords()
{
    static const QVector<machine_status> all = [] {
        QVector<machine_status> out;
        trxsim::Controller c;
        std::array<uint8_t, 92> para = c.paraRecord();
        for (int a = 0; a < 3; ++a) {
            trxsim::WireFormat::putU32(&para[size_t(56 + 4 * a)], 0);
            trxsim::WireFormat::putU32(&para[size_t(68 + 4 * a)], 0);
        }
        c.setParaRecord(para);
        QByteArray records;
        ProgramCompiler::compile(program(), records, nullptr);
        c.runner().start("bench", std::vector<uint8_t>(records.cbegin(), records.cend()));
        double t = 0;
        while (c.programRunning() && t < 10000) {
            c.advance(0.1);
            t += 0.1;
            const auto record = c.statusRecord();
            machine_status status{};
            std::memcpy(&status, record.data(), std::min(sizeof status, record.size()));
            out.append(status);
        }
        return out;
    }();
    return all;
}

const QVector<JobSample> &samples()
{
    static const QVector<JobSample> all = [] {
        QVector<JobSample> out;
        double t = 0;
        for (const machine_status &status : statusRecords()) {
            t += 0.1;
            out.append(JobSample::fromStatusRecord(&status, t));
        }
        return out;
    }();
    return all;
}

void BM_TrackerPerRecord(benchmark::State &state)
{
    auto path = std::make_shared<JobPath>();
    path->build(program(), {0, 0, 0});
    const QVector<JobSample> &records = samples();
    std::unique_ptr<JobTracker> tracker;
    int i = records.size();
    int offPath = 0;
    for (auto _ : state) {
        if (i == records.size()) {
            state.PauseTiming();
            tracker = std::make_unique<JobTracker>(path);
            tracker->start(0);
            i = 0;
            state.ResumeTiming();
        }
        tracker->update(records.at(i++));
        offPath += tracker->onPath() ? 0 : 1;
    }
    state.counters["records"] = records.size();
    state.counters["pieces"] = path->pieces().size();
    state.counters["off_path"] = benchmark::Counter(offPath, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrackerPerRecord)->Unit(benchmark::kMicrosecond);

qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_LiveOverlay(benchmark::State &state)
{
    const QVector<machine_status> &records = statusRecords();
    QTemporaryDir dir;
    ProgramFile::write(dir.filePath(QStringLiteral("contours.trx")), program(), nullptr);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QComboBox;
    auto *tabs = new QTabWidget;
    layout->addWidget(list);
    layout->addWidget(tabs);
    ProgramPage page(tabs, list, &window);
    page.openRows(QStringLiteral("contours"), dir.path(), program());
    page.compile();
    list->addItem(QStringLiteral("contours.elo"));
    list->setCurrentIndex(0);   // chosen, as the operator does
    // A session that is never started: the records come from here.
    ControllerSession session(0, QStringLiteral("127.0.0.1"), 9);
    ProgramJobPanel panel(&page, nullptr);
    layout->addWidget(panel.line());
    panel.setSession(&session);
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    // As after a download of these records and the start.
    emit page.downloadRequested(QStringLiteral("contours.elo"), dir.filePath(QStringLiteral("contours.elo")));
    emit session.transferFinished(2, 0, false);
    double perRecordUs = 0, lastUs = 0;
    for (auto _ : state) {
        panel.start();
        emit session.commandFinished(ControllerSession::Command::StartProgram, 0);
        QElapsedTimer waited;
        waited.start();
        while (panel.monitor()->isPreparing() && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        qint64 total = 0, last = 0;
        const int count = qEnvironmentVariableIsSet("BENCH_RECORDS") ? qEnvironmentVariableIntValue("BENCH_RECORDS")
                                                                     : records.size();
        const int lastFrom = std::max(0, count - 1000);
        for (int i = 0; i < count; ++i) {
            // The window thread's own processor time: what it cannot spend
            // on anything else, whatever the load of the machine.
            const qint64 before = threadNs();
            emit session.statusUpdated(records.at(i));
            QApplication::processEvents();
            const qint64 ns = threadNs() - before;
            total += ns;
            if (i >= lastFrom)
                last += ns;
        }
        perRecordUs = total / 1e3 / count;
        lastUs = last / 1e3 / std::max(1, count - lastFrom);
    }
    state.counters["records"] = records.size();
    state.counters["followed"] = panel.monitor()->followsPath() ? 1 : 0;
    state.counters["per_record_us"] = perRecordUs;
    state.counters["last_1000_per_record_us"] = lastUs;
    // Share of the window's thread at 10 records per second, in percent.
    state.counters["ui_share_pct"] = perRecordUs * 10 / 1e6 * 100;
    state.counters["ui_share_last_pct"] = lastUs * 10 / 1e6 * 100;
}
BENCHMARK(BM_LiveOverlay)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PathBuild(benchmark::State &state)
{
    for (auto _ : state) {
        JobPath path;
        path.build(program(), {0, 0, 0});
        benchmark::DoNotOptimize(path.totalSeconds());
    }
}
BENCHMARK(BM_PathBuild)->Unit(benchmark::kMillisecond);

void BM_Rehearsal50x(benchmark::State &state)
{
    RehearsalSetup setup;
    setup.rows = program();
    setup.speedFactor = 50;
    RehearsalReport report;
    for (auto _ : state)
        report = RehearsalRun::run(setup);
    state.counters["modelled_s"] = report.modelSeconds;
    state.counters["simulated_s"] = report.runSeconds;
    state.counters["wall_s"] = report.wallSeconds;
    // Target: at most 1.5.
    state.counters["wall_over_modelled_div_50"] = report.wallSeconds / (report.modelSeconds / 50);
    state.counters["findings"] = report.findings().size();
}
BENCHMARK(BM_Rehearsal50x)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RehearsalUnpaced(benchmark::State &state)
{
    RehearsalSetup setup;
    setup.rows = program();
    setup.speedFactor = 0;
    RehearsalReport report;
    for (auto _ : state)
        report = RehearsalRun::run(setup);
    state.counters["speed_x_real_time"] = report.runSeconds / report.wallSeconds;
}
BENCHMARK(BM_RehearsalUnpaced)->Unit(benchmark::kSecond)->Iterations(1);

void BM_HistoryPageOpen100k(benchmark::State &state)
{
    QTemporaryDir dir;
    JobHistory history;
    history.open(dir.filePath(QStringLiteral("jobhistory.sqlite")));
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < 100000; ++i) {
        const qint64 key = history.startRun(QStringLiteral("program%1").arg(i % 97), QStringLiteral("0123abcd"),
                                            QStringLiteral("TRX7150-%1").arg(i % 4), t0.addSecs(300 * i));
        history.endRun(key, JobHistory::Outcome::Finished, QString(), 1000, t0.addSecs(300 * i + 200));
    }
    // The writer thread writes them in transactions of its own.
    if (!history.waitForWritten(600000)) {
        state.SkipWithError("the runs were not written");
        return;
    }
    for (auto _ : state) {
        JobHistoryPage page(&history);
        page.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.matchingRuns());
    }
}
BENCHMARK(BM_HistoryPageOpen100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
