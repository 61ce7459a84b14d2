// The job monitor against the simulator over loopback: a program started
// through a controller session is followed to its end and kept in the job
// history, finished or stopped by the operator with the row it reached.
#include "controllersession.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "jobtesthelpers.h"
#include "jobsample.h"
#include "partchain.h"
#include "programcompiler.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using jobtest::square;

// Limit for a single wait, in milliseconds. The waits return as soon as their condition holds, so
// a passing run takes far less.
constexpr int kWaitMs = 20000;

} // namespace

class TstJobMonitor : public QObject
{
    Q_OBJECT
private slots:
    void followsARunIntoTheHistory_data();
    void followsARunIntoTheHistory();
    void followsOnlyTheRowsDownloaded_data();
    void followsOnlyTheRowsDownloaded();
    void keepsTheRecordsThatCameWhileThePathWasBuilt();
    void followsAProgramInPartsAsOneRun_data();
    void followsAProgramInPartsAsOneRun();
};

namespace {

// A simulator with square.elo downloaded and a session connected to it.
struct Rig
{
    trxsim::SimulatorServer sim;
    QTemporaryDir dir;
    JobHistory history;
    std::unique_ptr<ControllerSession> session;
    QString compiledChecksum;

    // Goes step by step from an empty simulator to a session with a first status record, and
    // returns false at the first step that fails. A test must not use session before this has
    // returned true, since it is null until the program is compiled.
    bool setUp(const QVector<ProgramRow> &rows)
    {
        std::string error;
        // Port 0 lets the system choose a free port, so tests can run side by side. sim.port()
        // gives the session the number chosen.
        if (!sim.start("127.0.0.1", 0, &error) || !history.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))))
            return false;
        const QString elo = dir.filePath(QStringLiteral("square.elo"));
        if (!ProgramCompiler::compileToFile(rows, elo, nullptr))
            return false;
        QFile file(elo);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Taken over the bytes of the file that is downloaded below, so it can be compared with
        // the checksum the monitor writes into the history.
        compiledChecksum = JobHistory::checksum(file.readAll());
        session = std::make_unique<ControllerSession>(0, QStringLiteral("127.0.0.1"), sim.port());
        QSignalSpy opened(session.get(), &ControllerSession::opened);
        session->start();
        if (!opened.wait(kWaitMs) || opened.first().first().toInt() != 0)
            return false;
        QSignalSpy transferred(session.get(), &ControllerSession::transferFinished);
        session->download(elo, 2);
        // The second argument of transferFinished is the result, and 0 means the download
        // succeeded.
        if (!transferred.wait(kWaitMs) || transferred.first().at(1).toInt() != 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        // Polled by hand because the QTRY macros return without a value and cannot be used in a
        // bool function. qWait keeps the event loop turning, which the session needs to deliver
        // its records.
        while (!session->hasStatus() && waited.elapsed() < kWaitMs)
            QTest::qWait(20);
        return session->hasStatus();
    }

    // The session is closed while the simulator still answers, and the simulator stops after it.
    // The test is also safe to leave early, as session may still be null here.
    ~Rig()
    {
        if (session)
            session->close();
        sim.stop();
    }
};

} // namespace

// The position is followed over the rows only when they compile to the
// records downloaded; otherwise the run is still recorded and its end told.
void TstJobMonitor::followsOnlyTheRowsDownloaded_data()
{
    QTest::addColumn<QString>("expected");   // "same", "other" or "none"
    QTest::addColumn<bool>("follows");
    QTest::addColumn<QString>("reason");
    QTest::newRow("same records") << "same" << true << QString();
    QTest::newRow("rows changed since") << "other" << false
                                        << "the compiled rows differ from the ones downloaded to this controller";
    QTest::newRow("download not known") << "none" << false
                                        << "no download of these rows to this controller is known";
}

void TstJobMonitor::followsOnlyTheRowsDownloaded()
{
    QFETCH(QString, expected);
    QFETCH(bool, follows);
    QFETCH(QString, reason);
    Rig rig;
    const QVector<ProgramRow> rows = square();
    QVERIFY(rig.setUp(rows));
    JobMonitor monitor(rig.session.get(), &rig.history);
    QSignalSpy started(&monitor, &JobMonitor::started);
    QSignalSpy ended(&monitor, &JobMonitor::ended);
    // "same" passes the checksum of the downloaded file, "other" one of unrelated bytes, and
    // "none" an empty string for a download nobody knows of.
    const QString sum = expected == QLatin1String("same") ? rig.compiledChecksum
        : expected == QLatin1String("other")              ? JobHistory::checksum("other records")
                                                          : QString();
    // With true as the last argument an empty checksum keeps the monitor from following the path.
    // The tests that pass just a name and rows give no checksum and are still followed.
    monitor.watch(QStringLiteral("square.elo"), rows, sum, true);
    rig.session->startProgram(QByteArrayLiteral("square.elo"));
    QVERIFY(started.wait(kWaitMs));
    QCOMPARE(monitor.followsPath(), follows);
    QCOMPARE(monitor.notFollowedReason(), reason);
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(int(monitor.tracker()->outcome()), int(JobTracker::Outcome::Finished));
    // Rows count from 0, so a followed run ends on size() - 1. Without a path no row is matched
    // and the tracker stays at -1, although it still finds that the run finished.
    QCOMPARE(monitor.tracker()->row(), follows ? rows.size() - 1 : -1);
    const JobHistory::Run run = rig.history.run(monitor.historyId());
    QCOMPARE(run.outcome, JobHistory::Outcome::Finished);
    // The records run, whatever was expected.
    QCOMPARE(run.checksum, rig.compiledChecksum);
}

// A large program's path takes a while: the records of that time count.
void TstJobMonitor::keepsTheRecordsThatCameWhileThePathWasBuilt()
{
    Rig rig;
    const QVector<ProgramRow> rows = square();
    QVERIFY(rig.setUp(rows));
    JobMonitor monitor(rig.session.get(), &rig.history);
    // Starts with nothing to acquire, so the path build waits in the hook until release() below.
    // This thread goes on handling status records meanwhile.
    QSemaphore gate;
    // Set before watch(), so that the build it starts already meets the gate.
    monitor.setBuildHook([&gate] { gate.acquire(); });
    QSignalSpy ended(&monitor, &JobMonitor::ended);
    QVector<int> rowsSeen;
    connect(&monitor, &JobMonitor::progressed, this, [&] {
        // A row counts here just when the tracker has matched a position to the path.
        if (monitor.tracker()->hasMatch())
            rowsSeen.append(monitor.tracker()->row());
    });
    monitor.watch(QStringLiteral("square.elo"), rows);
    rig.session->startProgram(QByteArrayLiteral("square.elo"));
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isPreparing(), kWaitMs);
    // A run whose path is still being built already counts as active.
    QVERIFY(monitor.isActive());
    // The whole run goes by before the path is ready: the session's last
    // record, which the monitor has kept as well, shows it over.
    QTRY_VERIFY_WITH_TIMEOUT(rig.session->lastStatus().real_pos[1] > 39.9, kWaitMs);
    // No program running and no axis moving is also true before the start. The check on axis 1
    // above comes first for that reason: once it has passed 39.9 the program is known to have run,
    // and stillness then means its end.
    const auto overInLastRecord = [&rig] {
        const JobSample last = JobSample::fromStatusRecord(&rig.session->lastStatus(), 0);
        return !last.programRunning() && !last.moving();
    };
    QTRY_VERIFY_WITH_TIMEOUT(overInLastRecord(), kWaitMs);
    // The gate is still shut, so no row can have been matched from the records that have gone by.
    QVERIFY(monitor.isPreparing());
    gate.release();
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(int(monitor.tracker()->outcome()), int(JobTracker::Outcome::Finished));
    // The machine is at rest by the time the gate opens. Rows 1 to 4 can therefore be seen just
    // from the records kept during the build and matched afterwards in their order.
    for (int row = 1; row < 5; ++row)
        QVERIFY2(rowsSeen.contains(row), qPrintable(QStringLiteral("row %1 was not seen").arg(row)));
    QCOMPARE(monitor.tracker()->percentDone(), 100.0);
}

void TstJobMonitor::followsARunIntoTheHistory_data()
{
    QTest::addColumn<bool>("stop");
    // Carried as int, like the comparisons below, so the enum needs no registration with Qt's meta
    // types.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("finished") << false << int(JobTracker::Outcome::Finished) << QString();
    QTest::newRow("stopped") << true << int(JobTracker::Outcome::Stopped) << QStringLiteral("Stopped by the operator");
}

void TstJobMonitor::followsARunIntoTheHistory()
{
    QFETCH(bool, stop);
    QFETCH(int, outcome);
    QFETCH(QString, reason);

    // The steps are those of Rig::setUp, written out because the axes have to be moved before the
    // session connects.
    trxsim::SimulatorServer sim;
    std::string error;
    QVERIFY2(sim.start("127.0.0.1", 0, &error), error.c_str());
    // The axes stand elsewhere than the origin: the path starts there.
    sim.withController([](trxsim::Controller &c) {
        c.motion().setPosition(0, 5);
        c.motion().setPosition(1, -3);
    });
    QTemporaryDir dir;
    JobHistory history;
    QVERIFY(history.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))));

    const QVector<ProgramRow> rows = square();
    const QString elo = dir.filePath(QStringLiteral("square.elo"));
    QString compileError;
    QVERIFY2(ProgramCompiler::compileToFile(rows, elo, &compileError), qPrintable(compileError));

    ControllerSession session(0, QStringLiteral("127.0.0.1"), sim.port());
    QSignalSpy opened(&session, &ControllerSession::opened);
    session.start();
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().first().toInt(), 0);
    QSignalSpy transferred(&session, &ControllerSession::transferFinished);
    session.download(elo, 2);
    QVERIFY(transferred.wait(kWaitMs));
    QCOMPARE(transferred.first().at(1).toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(session.hasStatus(), kWaitMs);

    JobMonitor monitor(&session, &history);
    QSignalSpy started(&monitor, &JobMonitor::started);
    QSignalSpy ended(&monitor, &JobMonitor::ended);
    QVector<int> rowsSeen;
    // Gathers the matched rows in the order they are reported, for the check below that they do
    // not go back.
    connect(&monitor, &JobMonitor::progressed, this, [&] {
        if (monitor.tracker()->hasMatch())
            rowsSeen.append(monitor.tracker()->row());
    });
    // This name is what the history keeps as the program, here without the .elo under which the
    // controller starts it.
    monitor.watch(QStringLiteral("square"), rows);
    session.startProgram(QByteArrayLiteral("square.elo"));
    QVERIFY(started.wait(kWaitMs));
    QVERIFY(monitor.isActive());
    // The history has an entry from the start of the run, marked Running until the monitor ends
    // it.
    QCOMPARE(history.run(monitor.historyId()).outcome, JobHistory::Outcome::Running);
    if (stop) {
        // Waits for a row in the middle of the square, so that the stop comes neither before the
        // first match nor after the end.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.tracker()->row() == 2, kWaitMs);
        session.stopProgram();
    }
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(int(monitor.tracker()->outcome()), outcome);
    QCOMPARE(monitor.tracker()->reason(), reason);
    for (int i = 1; i < rowsSeen.size(); ++i)
        QVERIFY2(rowsSeen.at(i) >= rowsSeen.at(i - 1), "the matched row never goes back");
    // A stopped run keeps the row it had reached, here 2. A finished one ends on the last row,
    // size() - 1.
    const int lastRow = stop ? 2 : rows.size() - 1;
    QCOMPARE(monitor.tracker()->row(), lastRow);
    if (!stop)
        QCOMPARE(monitor.tracker()->percentDone(), 100.0);

    const JobHistory::Run run = history.run(monitor.historyId());
    // The tracker and the history have separate Outcome enums, so the expected value is translated
    // by name. Comparing their numbers directly would depend on the order in which each lists its
    // values.
    QCOMPARE(int(run.outcome), outcome == int(JobTracker::Outcome::Finished) ? int(JobHistory::Outcome::Finished)
                                                                          : int(JobHistory::Outcome::Stopped));
    QCOMPARE(run.reason, reason);
    QCOMPARE(run.rowsReached, lastRow);
    QCOMPARE(run.program, QStringLiteral("square"));
    // Made of the session's number 0, the address and the port, so the port chosen by the system
    // appears in the history.
    QCOMPARE(run.controller, QStringLiteral("TRX7150-0 127.0.0.1:%1").arg(sim.port()));
    QVERIFY(run.ended.isValid());
    session.close();
    sim.stop();
}

// A program run in parts is one run: the end of a part is not its end; it
// ends with the chain, as the chain ended.
void TstJobMonitor::followsAProgramInPartsAsOneRun_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("outcome");
    QTest::newRow("all parts run") << false << int(JobHistory::Outcome::Finished);
    QTest::newRow("stopped in part 2") << true << int(JobHistory::Outcome::Stopped);
}

void TstJobMonitor::followsAProgramInPartsAsOneRun()
{
    QFETCH(bool, stop);
    QFETCH(int, outcome);
    Rig rig;
    QVERIFY(rig.setUp(square()));
    QVector<PartChain::Part> parts;
    // Both parts are the same square under different names. The simulator's running program name
    // is then what tells part 1 from part 2.
    for (const QString &name : {QStringLiteral("job.elo"), QStringLiteral("job_p2.elo")}) {
        const QString path = rig.dir.filePath(name);
        QVERIFY(ProgramCompiler::compileToFile(square(), path, nullptr));
        // Each part ends where the square ends: X and Y at 0, Z untouched.
        PartChain::End end;
        end.known = true;
        end.absolute = {true, true, false};
        parts.append({name.toUtf8(), path, 0, int(square().size()), end});
    }
    PartChain chain(rig.session.get(), parts);
    chain.download();
    // The chain must be Ready before start(), which the test requires to succeed.
    QTRY_COMPARE_WITH_TIMEOUT(chain.state(), PartChain::State::Ready, kWaitMs);

    JobMonitor monitor(rig.session.get(), &rig.history);
    QSignalSpy ended(&monitor, &JobMonitor::ended);
    // Starts as true so that the check below fails if the signal does not arrive. The slot reads
    // the chain at the moment the run ends, when it must no longer be busy.
    bool chainBusyAtEnd = true;
    connect(&monitor, &JobMonitor::ended, this, [&] { chainBusyAtEnd = chain.isBusy(); });
    // The monitor is tied to the chain before the program starts, so that the end of job.elo is
    // not taken for the end of the run.
    monitor.followChain(&chain);
    monitor.watchWithoutPath(QStringLiteral("job.elo"), QString(), QStringLiteral("it runs in parts"));
    QVERIFY(chain.start());
    // Asks the simulator itself which program is running, independently of the session and the
    // monitor. The result is empty when none is.
    auto running = [&rig] {
        std::string name;
        rig.sim.withController([&name](trxsim::Controller &c) { name = c.runningProgram(); });
        return QString::fromStdString(name);
    };
    // When job_p2.elo runs, part 1 is over. If the monitor had ended the run with it, the spy
    // would already hold a signal.
    QTRY_COMPARE_WITH_TIMEOUT(running(), QStringLiteral("job_p2.elo"), kWaitMs);
    QVERIFY2(ended.isEmpty(), "the run ended with its first part");
    if (stop)
        rig.session->stopProgram();   // the chain ends at once, and the run with it
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QVERIFY(!chainBusyAtEnd);
    QCOMPARE(chain.state(), stop ? PartChain::State::Ended : PartChain::State::Completed);
    const JobHistory::Run run = rig.history.run(monitor.historyId());
    QCOMPARE(int(run.outcome), outcome);
    // A stopped run takes its reason from the chain, so the history and the chain tell the
    // operator the same thing.
    if (stop)
        QCOMPARE(run.reason, chain.endReason());
    // Records after the end change nothing: the run ended once.
    QSignalSpy later(rig.session.get(), &ControllerSession::statusUpdated);
    // Three more records give the monitor the chance to end the run a second time. The count must
    // still be one.
    QTRY_VERIFY_WITH_TIMEOUT(later.size() >= 3, kWaitMs);
    QCOMPARE(ended.size(), 1);
}

// No widgets are used here, so the test runs without a GUI application. A widget added to it would
// need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TstJobMonitor)
#include "tst_jobmonitor.moc"
