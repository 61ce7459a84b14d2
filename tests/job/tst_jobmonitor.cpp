// The job monitor against the simulator over loopback: a program started
// through a controller session is followed to its end and kept in the job
// history, finished or stopped by the operator with the row it reached.
#include "controllersession.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "programcompiler.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;

ProgramRow row(uint16_t code, const QStringList &params)
{
    ProgramRow r;
    r.code = code;
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Four lines of 40 units at 40 units/s: about four seconds.
QVector<ProgramRow> square()
{
    return {row(0x101, {"40", "400", "400"}), row(0x203, {"3", "40", "0"}), row(0x203, {"3", "40", "40"}),
            row(0x203, {"3", "0", "40"}), row(0x203, {"3", "0", "0"}), row(0x209, {"0", "1", "2"})};
}

} // namespace

class TstJobMonitor : public QObject
{
    Q_OBJECT
private slots:
    void followsARunIntoTheHistory_data();
    void followsARunIntoTheHistory();
};

void TstJobMonitor::followsARunIntoTheHistory_data()
{
    QTest::addColumn<bool>("stop");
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
    connect(&monitor, &JobMonitor::progressed, this, [&] {
        if (monitor.tracker()->hasMatch())
            rowsSeen.append(monitor.tracker()->row());
    });
    monitor.watch(QStringLiteral("square"), rows);
    session.startProgram(QByteArrayLiteral("square.elo"));
    QVERIFY(started.wait(kWaitMs));
    QVERIFY(monitor.isActive());
    QCOMPARE(history.run(monitor.historyId()).outcome, JobHistory::Outcome::Running);
    if (stop) {
        QTRY_VERIFY_WITH_TIMEOUT(monitor.tracker()->row() == 2, kWaitMs);
        session.stopProgram();
    }
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(int(monitor.tracker()->outcome()), outcome);
    QCOMPARE(monitor.tracker()->reason(), reason);
    for (int i = 1; i < rowsSeen.size(); ++i)
        QVERIFY2(rowsSeen.at(i) >= rowsSeen.at(i - 1), "the matched row never goes back");
    const int lastRow = stop ? 2 : rows.size() - 1;
    QCOMPARE(monitor.tracker()->row(), lastRow);
    if (!stop)
        QCOMPARE(monitor.tracker()->percentDone(), 100.0);

    const JobHistory::Run run = history.run(monitor.historyId());
    QCOMPARE(int(run.outcome), outcome == int(JobTracker::Outcome::Finished) ? int(JobHistory::Outcome::Finished)
                                                                          : int(JobHistory::Outcome::Stopped));
    QCOMPARE(run.reason, reason);
    QCOMPARE(run.rowsReached, lastRow);
    QCOMPARE(run.program, QStringLiteral("square"));
    QCOMPARE(run.controller, QStringLiteral("TRX7150-0 127.0.0.1:%1").arg(sim.port()));
    QVERIFY(run.ended.isValid());
    session.close();
    sim.stop();
}

QTEST_GUILESS_MAIN(TstJobMonitor)
#include "tst_jobmonitor.moc"
