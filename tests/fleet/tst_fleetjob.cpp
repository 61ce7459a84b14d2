// The job cells of a fleet row follow the run the controller's job panel
// watches: the program, its part when it runs in parts, percent and time
// left, and the outcome; they go when the panel does.
#include "controllersession.h"
#include "fleetjobfeed.h"
#include "fleetmodel.h"
#include "jobhistory.h"
#include "jobtesthelpers.h"
#include "machineprofile.h"
#include "partchain.h"
#include "programfunction.h"
#include "programjobpanel.h"
#include "programmodel.h"
#include "programpage.h"
#include "programtable.h"

#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using F = ProgramFunction;
constexpr int kId = 1;
constexpr int kWaitMs = 30000;

ProgramRow row(F function, const QStringList &params = {})
{
    return jobtest::row(functionCode(function), params);
}

// Two cuts, each after a lift to Z 2, a travel and a plunge to Z 0; the tool
// rests 3 s before the first cut. In parts of at most 14 rows: rows 1-14
// (up to the second lift) and 15-21.
QVector<ProgramRow> twoCuts()
{
    // Rows 1-4 are the settings. The first cut takes rows 5-13 with the rest at row 11, and the
    // second takes rows 14-21, its lift being row 14.
    QVector<ProgramRow> rows;
    for (int axis = 0; axis < 3; ++axis)
        rows << row(F::SetSinglePara, {QString::number(axis), "200", "4000", "4000"});
    rows << row(F::SetLinePara, {"100", "4000", "4000"});
    // Follows each move, so that the next row is not reached while an axis is still under way.
    const ProgramRow wait = row(F::WaitAxisDone, {"0", "1", "2"});
    for (int cut = 0; cut < 2; ++cut) {
        // The first cut runs from X 2 to X 6 and the second from X 8 to X 12.
        const int x = 2 + 6 * cut;
        rows << row(F::StartSingleAbs, {"4", "0", "0", "2"}) << wait
             << row(F::StartSingleAbs, {"3", QString::number(x), "0", "0"}) << wait
             << row(F::StartSingleAbs, {"4", "0", "0", "0"}) << wait;
        // The rest comes after the plunge and before the cut, and gives the test time to read the
        // cells of a run in progress.
        if (cut == 0)
            rows << row(F::Sleep, {"3000"});
        rows << row(F::Start2LineInter, {"3", QString::number(x + 4), "0"}) << wait;
    }
    return rows;
}

} // namespace

class TestFleetJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jobCellsFollowTheWatchedRun_data();
    void jobCellsFollowTheWatchedRun();
};

void TestFleetJob::initTestCase()
{
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);
}

void TestFleetJob::jobCellsFollowTheWatchedRun_data()
{
    QTest::addColumn<int>("partRows");     // 0: one part
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("part");       // the part cell while the tool rests
    QTest::addColumn<QString>("lastPart");   // and once the run is over

    QTest::newRow("whole program") << 0 << true << QString() << QString();
    // 21 rows in parts of at most 14 make two parts. The rest at row 11 lies in the first, and the
    // run ends in the second.
    QTest::newRow("program in parts") << 14 << true << QStringLiteral("1 of 2") << QStringLiteral("2 of 2");
    // Neither the panel nor the feed gets a history here, and the cells must still be filled in
    // the same way.
    QTest::newRow("no history") << 0 << false << QString() << QString();
}

void TestFleetJob::jobCellsFollowTheWatchedRun()
{
    QFETCH(int, partRows);
    QFETCH(bool, history);
    QFETCH(QString, part);
    QFETCH(QString, lastPart);

    trxsim::SimulatorServer server;
    std::string error;
    // Port 0 lets the system pick a free port, which the session then asks the server for.
    QVERIFY2(server.start("127.0.0.1", 0, &error), error.c_str());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    JobHistory runs;
    if (history)
        QVERIFY(runs.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))));
    QTabWidget tabs;
    auto *stored = new QComboBox(&tabs);
    ProgramPage page(&tabs, stored, &tabs);
    page.setMachineProfile(MachineProfile::fromHeights(2, 0));   // travel at Z 2, work at Z 0
    ControllerSession session(kId, QStringLiteral("127.0.0.1"), server.port());
    // Polling every 20 ms lets the cells follow the short run closely.
    session.setPollInterval(20);
    QSignalSpy opened(&session, &ControllerSession::opened);
    session.start();
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().first().toInt(), 0);
    // Runs on each way out, a failed check included, since that returns from the function. The
    // panel, the model and the feed are declared later and so are gone before the session is
    // closed.
    const auto closeSession = qScopeGuard([&session] { session.close(); });
    QTRY_VERIFY_WITH_TIMEOUT(session.hasStatus(), kWaitMs);
    // Held by pointer so that the test can close the view while the model and the session go on.
    auto panel = std::make_unique<ProgramJobPanel>(&page, history ? &runs : nullptr);
    panel->setSession(&session);

    FleetModel model;
    model.addSession(&session);
    FleetJobFeed feed(&model);
    feed.setHistory(history ? &runs : nullptr);
    feed.watch(kId, panel.get());
    QVERIFY(model.viewOpen(kId));
    // Looks the row up by device id on each call, so no index is kept while the model changes.
    auto cell = [&model](int column) { return model.index(model.rowOfId(kId), column).data().toString(); };

    page.createNewFile(QStringLiteral("cuts"));
    ProgramTable *table = page.currentTable();
    QVERIFY(table);
    table->program().setRows(twoCuts());
    // Set before the program is saved, compiled and sent, since the division into parts decides
    // what is downloaded.
    if (partRows > 0)
        table->program().setPartRows(partRows);
    page.saveCurrentFile(dir.path());
    page.compile();
    QSignalSpy transferred(&session, &ControllerSession::transferFinished);
    QVERIFY(page.download(&session));
    // A program in parts counts as ready when its chain says so; a whole one is ready after its
    // single transfer.
    if (partRows > 0)
        QTRY_COMPARE_WITH_TIMEOUT(page.partChain()->state(), PartChain::State::Ready, kWaitMs);
    else
        QVERIFY(transferred.wait(kWaitMs));
    // The list of stored programs is filled by hand with the name the panel is to start, which is
    // also the name expected in the program cell.
    stored->clear();
    stored->addItem(QStringLiteral("cuts.elo"));
    stored->setCurrentIndex(0);
    panel->start();

    // While the tool rests before the first cut.
    const QRegularExpression running(QStringLiteral("^\\d+% · Running$"));
    // Both cells are read in the same attempt and have to fit together; on a timeout their last
    // texts are printed.
    QTRY_VERIFY2_WITH_TIMEOUT(running.match(cell(FleetModel::ProgressColumn)).hasMatch()
                                  && cell(FleetModel::PartColumn) == part,
                              qPrintable(cell(FleetModel::ProgressColumn) + " | " + cell(FleetModel::PartColumn)),
                              kWaitMs);
    QCOMPARE(cell(FleetModel::ProgramColumn), QStringLiteral("cuts.elo"));
    const FleetModel::Job *job = model.job(kId);
    QVERIFY(job);
    QVERIFY2(job->percent >= 0 && job->percent < 100, qPrintable(QString::number(job->percent)));
    QVERIFY2(job->secondsLeft > 0, qPrintable(QString::number(job->secondsLeft)));
    // Minutes and two digits of seconds, such as 0:07.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+:\\d\\d$")).match(cell(FleetModel::TimeLeftColumn)).hasMatch(),
             qPrintable(cell(FleetModel::TimeLeftColumn)));

    QTRY_COMPARE_WITH_TIMEOUT(cell(FleetModel::ProgressColumn), QStringLiteral("Finished"), kWaitMs);
    QCOMPARE(cell(FleetModel::TimeLeftColumn), QString());
    // The part cell keeps the last part after the end, while the time left is cleared.
    QCOMPARE(cell(FleetModel::PartColumn), lastPart);
    QCOMPARE(model.job(kId)->percent, 100.0);

    // The view closes: its job watch goes, and the cells with it.
    panel.reset();
    // The model knows at once that the view has closed, but the cells may follow a little later,
    // so they are waited for.
    QVERIFY(!model.viewOpen(kId));
    QTRY_COMPARE_WITH_TIMEOUT(cell(FleetModel::ProgramColumn), QString(), kWaitMs);
    QCOMPARE(cell(FleetModel::ProgressColumn), QString());
    QVERIFY(!model.job(kId));
    QVERIFY(session.waitForIdle(kWaitMs));
}

QTEST_MAIN(TestFleetJob)
#include "tst_fleetjob.moc"
