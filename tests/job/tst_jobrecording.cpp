// A run the job history cannot write, against the simulator over loopback:
// the job line and the Print dock say that the run is not being recorded
// and why, the window's thread is never held while the history tries, and
// the run is written once the file takes it.
#include "controllersession.h"
#include "historytrouble.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "jobtesthelpers.h"
#include "programcompiler.h"
#include "programjobpanel.h"
#include "programpage.h"

#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using historytest::Trouble;

namespace {

using jobtest::square;

constexpr int kWaitMs = 30000;
// The longest the window's thread may be kept from its events.
constexpr qint64 kLongestGapMs = 50;

// A page's job panel on a session to the simulator, square.elo downloaded,
// and a history whose file has the trouble.
struct Rig
{
    // The order of the members matters: they are destroyed from the last to the first. The panel
    // goes before the session and the page, the page before the tabs and list it was given, and
    // the history before the folder that holds its file.
    trxsim::SimulatorServer sim;
    QTemporaryDir dir;
    QString path;
    bool readOnly = false;
    std::unique_ptr<historytest::FileLock> lock;
    JobHistory history;
    QTabWidget tabs;
    QComboBox list;
    std::unique_ptr<ProgramPage> page;
    std::unique_ptr<ControllerSession> session;
    std::unique_ptr<ProgramJobPanel> panel;
    QString compiledChecksum;

    // Returns an empty string on success, "skip" when the system does not honour the read-only
    // mark, and otherwise the text of the step that failed.
    QString setUp(Trouble trouble)
    {
        std::string error;
        if (!sim.start("127.0.0.1", 0, &error))
            return QString::fromStdString(error);
        path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
        // The file is made before the history opens it, since the newer table and the read-only
        // mark must already be there at that moment.
        if (!(trouble == Trouble::NewerSchema ? historytest::makeNewerHistory(path) : historytest::makeHistory(path)))
            return QStringLiteral("no history made");
        if (trouble == Trouble::ReadOnly) {
            readOnly = historytest::setReadOnly(path, true);
            // Some accounts, such as root, may write a file in spite of its mark. The trouble
            // cannot be produced then. readOnly is already set, so the destructor still takes the
            // mark away.
            if (!readOnly || historytest::canWrite(path))
                return QStringLiteral("skip");
        }
        // Opening has to succeed with a read-only file or a newer table too. The trouble is meant
        // to show when the run is written, not here.
        if (!history.open(path))
            return history.lastError();
        if (trouble == Trouble::Locked) {
            // Another program takes the lock while the workstation works.
            lock = std::make_unique<historytest::FileLock>(path);
            if (!lock->isHeld())
                return lock->error();
        }
        const QString elo = dir.filePath(QStringLiteral("square.elo"));
        if (!ProgramCompiler::compileToFile(square(), elo, nullptr))
            return QStringLiteral("not compiled");
        QFile file(elo);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        compiledChecksum = JobHistory::checksum(file.readAll());
        session = std::make_unique<ControllerSession>(0, QStringLiteral("127.0.0.1"), sim.port());
        QSignalSpy opened(session.get(), &ControllerSession::opened);
        session->start();
        if (!opened.wait(kWaitMs) || opened.first().first().toInt() != 0)
            return QStringLiteral("no session");
        QSignalSpy transferred(session.get(), &ControllerSession::transferFinished);
        session->download(elo, 2);
        if (!transferred.wait(kWaitMs) || transferred.first().at(1).toInt() != 0)
            return QStringLiteral("not downloaded");
        page = std::make_unique<ProgramPage>(&tabs, &list, nullptr);
        panel = std::make_unique<ProgramJobPanel>(page.get(), &history);
        panel->setSession(session.get());
        return QString();
    }

    ~Rig()
    {
        // The panel goes first because it uses the session and the history. The session is then
        // closed while the simulator still runs.
        panel.reset();
        if (session)
            session->close();
        sim.stop();
        // The folder goes with the test: the file must be deletable again.
        if (readOnly)
            historytest::setReadOnly(path, false);
    }
};

// True when exactly one message equals text in full. Inside a QTRY check a repeated message makes
// it false again, so a warning given at each attempt to write would fail the test.
bool saidOnce(const QSignalSpy &messages, const QString &text)
{
    int said = 0;
    for (const QList<QVariant> &message : messages)
        said += message.at(0).toString() == text ? 1 : 0;
    return said == 1;
}

} // namespace

class TstJobRecording : public QObject
{
    Q_OBJECT
private slots:
    void runNotRecordedIsSaidAndKept_data();
    void runNotRecordedIsSaidAndKept();
};

void TstJobRecording::runNotRecordedIsSaidAndKept_data()
{
    QTest::addColumn<int>("trouble");
    // Decides how far the test goes: with false it ends once the run is known to be kept in
    // memory.
    QTest::addColumn<bool>("mended");   // the trouble can be taken away
    QTest::newRow("locked by another program") << int(Trouble::Locked) << true;
    QTest::newRow("read-only") << int(Trouble::ReadOnly) << true;
    // Nothing in the test can take this trouble away, so the run stays unwritten.
    QTest::newRow("newer table with a column to give") << int(Trouble::NewerSchema) << false;
}

void TstJobRecording::runNotRecordedIsSaidAndKept()
{
    QFETCH(int, trouble);
    QFETCH(bool, mended);
    Rig rig;
    const QString problem = rig.setUp(Trouble(trouble));
    if (problem == QLatin1String("skip"))
        QSKIP("this system lets the file be written whatever its marks");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    JobMonitor *monitor = rig.panel->monitor();
    QVERIFY(monitor);
    QSignalSpy messages(rig.panel.get(), &ProgramJobPanel::debugMessage);
    QSignalSpy ended(monitor, &JobMonitor::ended);
    // The whole sentence is compared, with the cause for this trouble put in, so a change of
    // wording in the panel or in troubleText must be followed here.
    const QString notRecorded = QStringLiteral("This run is not being recorded: %1. It is kept and written once the "
                                               "job history takes it.")
                                    .arg(historytest::troubleText(Trouble(trouble)));

    // Started after the set-up, so that compiling, connecting and downloading do not count towards
    // the longest gap.
    historytest::Heartbeat heartbeat;
    heartbeat.start();
    monitor->watch(QStringLiteral("square.elo"), square(), rig.compiledChecksum, true);
    rig.session->startProgram(QByteArrayLiteral("square.elo"));
    // Waits for both the warning and the end of the run, so the gap measured next covers the whole
    // run and the attempts to write during it.
    QTRY_VERIFY_WITH_TIMEOUT(saidOnce(messages, notRecorded) && !ended.isEmpty(), kWaitMs);
    const qint64 gap = heartbeat.longestGapMs();
    QVERIFY2(gap < kLongestGapMs, qPrintable(QStringLiteral("the window's thread was held %1 ms").arg(gap)));
    // The line keeps it under the run's end.
    const QString line = rig.panel->line()->text();
    // The first line must tell how the run ended and the last must still carry the warning. A
    // finished run must not wipe out the notice that it is unrecorded.
    QVERIFY2(line.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("finished"))
                 && line.endsWith(QLatin1Char('\n') + notRecorded),
             qPrintable(line));

    // Kept in memory meanwhile.
    const qint64 key = monitor->historyId();
    QCOMPARE(rig.history.run(key).outcome, JobHistory::Outcome::Finished);
    // -1 means the run has no entry in the file yet. The key from the monitor is valid all the
    // same and finds the run in memory.
    QCOMPARE(rig.history.storedId(key), qint64(-1));
    if (!mended)
        return;
    // A lock exists just for the Locked trouble; the other one that can be mended is the read-only
    // mark.
    if (rig.lock)
        rig.lock->release();
    else
        QVERIFY(historytest::setReadOnly(rig.path, false));
    const QString recorded = QStringLiteral("This run is recorded in the job history now.");
    // The test does nothing further to have the run written: the history has to try again by
    // itself within the time limit.
    QTRY_VERIFY_WITH_TIMEOUT(saidOnce(messages, recorded), kWaitMs);
    QVERIFY2(!rig.panel->line()->text().contains(notRecorded), qPrintable(rig.panel->line()->text()));
    // Read back through the number the file gave the run, which is separate from key, so the
    // checks below concern what was stored and not the copy in memory.
    const JobHistory::Run run = rig.history.storedRun(rig.history.storedId(key));
    QCOMPARE(run.outcome, JobHistory::Outcome::Finished);
    // The last row of the square counted from 0, reached although the file refused the run while
    // it was going on.
    QCOMPARE(run.rowsReached, square().size() - 1);
    QCOMPARE(run.checksum, rig.compiledChecksum);
}

// The rig holds widgets, so a full GUI application is needed here.
QTEST_MAIN(TstJobRecording)
#include "tst_jobrecording.moc"
