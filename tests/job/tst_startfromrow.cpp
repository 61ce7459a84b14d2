// Start from a row against the simulator over loopback: once the operator
// confirms, the derived program is downloaded under its own name and started,
// and after the way back the tool runs the original's path from that row;
// declined, cancelled or stopped during the download, nothing starts and the
// original file stays as it was.
#include "controllersession.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "jobtesthelpers.h"
#include "machineprofile.h"
#include "pathpreview.h"
#include "programfile.h"
#include "programjobpanel.h"
#include "programpage.h"
#include "programtable.h"
#include "startfromrowaction.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>
#include <trxsim/wireformat.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kFromRow = 9;

ProgramRow row(uint16_t code, const QStringList &params)
{
    ProgramRow r;
    r.code = code;
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Speeds change at several rows, Z goes down and up between the cuts.
QVector<ProgramRow> changingSpeeds()
{
    return {
        row(0x101, {"60", "600", "600"}),           // 0
        row(0x103, {"2", "30", "300", "300"}),      // 1
        row(0x203, {"3", "20", "0"}),               // 2
        row(0x101, {"90", "900", "900"}),           // 3 faster lines
        row(0x203, {"3", "20", "15"}),              // 4
        row(0x102, {"3", "50", "500", "500"}),      // 5
        row(0x205, {"10", "15", "10", "15"}),       // 6 arc
        row(0x202, {"4", "0", "0", "-2"}),          // 7 down
        row(0x209, {"0", "1", "2"}),                // 8
        row(0x101, {"40", "400", "400"}),           // 9 slower lines: the row started from
        row(0x203, {"3", "-5", "5"}),               // 10
        row(0x103, {"2", "45", "450", "450"}),      // 11 faster Z
        row(0x202, {"4", "0", "0", "3"}),           // 12 up
        row(0x209, {"0", "1", "2"}),                // 13
        row(0x203, {"3", "10", "-5"}),              // 14
    };
}

// The list of stored programs the way the device view keeps it: the
// session's status records fill the choice and reach the page.
void followStoredPrograms(ControllerSession &session, QComboBox &list, ProgramPage &page)
{
    QObject::connect(&session, &ControllerSession::statusUpdated, &page, [&list, &page](const machine_status &s) {
        QStringList names;
        for (const auto &slot : s.file_name) {
            const QString name = QString::fromUtf8(slot, int(strnlen(slot, sizeof slot)));
            if (!name.isEmpty())
                names << name;
        }
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown << list.itemText(i);
        if (shown != names) {
            list.clear();
            list.addItems(names);
        }
        page.storedProgramsRead(names);
    });
}

int requestsOf(const trxsim::SimulatorServer &sim, uint8_t code, const QByteArray &name)
{
    int n = 0;
    for (const auto &request : sim.requests()) {
        const QByteArray raw(reinterpret_cast<const char *>(request.data()), int(request.size()));
        if (request.size() >= 2 && request[1] == code && raw.contains(name))
            ++n;
    }
    return n;
}

double distanceToSegment(const JobPath::Point &p, const JobPath::Point &a, const JobPath::Point &b)
{
    double ab2 = 0, t = 0;
    for (int i = 0; i < 3; ++i) {
        ab2 += (b[i] - a[i]) * (b[i] - a[i]);
        t += (p[i] - a[i]) * (b[i] - a[i]);
    }
    t = ab2 > 0 ? std::max(0.0, std::min(1.0, t / ab2)) : 0;
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double q = a[i] + t * (b[i] - a[i]);
        d2 += (p[i] - q) * (p[i] - q);
    }
    return std::sqrt(d2);
}

// Where the original program takes the tool from the moment it first stands
// at rowStart, run on the simulator's core from the origin in 1 ms steps.
QVector<JobPath::Point> originalFromRowStart(const JobPath::Point &rowStart)
{
    jobtest::SimRun sim(changingSpeeds(), {0, 0, 0});
    QVector<JobPath::Point> out;
    for (int step = 0; step < 200000 && !(sim.idle() && step > 0); ++step) {
        sim.advance(0.001);
        const JobPath::Point p = sim.sample().position;
        if (out.isEmpty() && JobPath::distance(p, rowStart) > 1e-6)
            continue;
        out.append(p);
    }
    return out;
}

// A page, its job panel and the action on the simulator, with the original
// program open, compiled and its row chosen.
struct Rig
{
    trxsim::SimulatorServer sim;
    QTemporaryDir dir;
    JobHistory history;
    QTabWidget tabs;
    QComboBox list;
    std::unique_ptr<ProgramPage> page;
    std::unique_ptr<ControllerSession> session;
    std::unique_ptr<ProgramJobPanel> panel;
    std::unique_ptr<StartFromRowAction> action;
    QString originalPath;
    QByteArray originalBytes;

    bool setUp()
    {
        std::string error;
        if (!sim.start("127.0.0.1", 0, &error) || !history.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))))
            return false;
        page = std::make_unique<ProgramPage>(&tabs, &list, nullptr);
        // The bracket travels at Z 6 and cuts at Z -1.
        page->setMachineProfile(MachineProfile::fromHeights(6, -1));
        originalPath = dir.filePath(QStringLiteral("bracket.trx"));
        if (!ProgramFile::write(originalPath, changingSpeeds(), nullptr))
            return false;
        page->openRows(QStringLiteral("bracket"), dir.path(), changingSpeeds());
        page->compile();
        ProgramTable *table = page->currentTable();
        if (table == nullptr || !table->program().isCompiled())
            return false;
        table->setCurrentCell(kFromRow, 0);
        QFile file(originalPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        originalBytes = file.readAll();

        session = std::make_unique<ControllerSession>(0, QStringLiteral("127.0.0.1"), sim.port());
        followStoredPrograms(*session, list, *page);
        QSignalSpy opened(session.get(), &ControllerSession::opened);
        session->start();
        if (!opened.wait(kWaitMs) || opened.first().first().toInt() != 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!session->hasStatus() && waited.elapsed() < kWaitMs)
            QTest::qWait(20);
        panel = std::make_unique<ProgramJobPanel>(page.get(), &history);
        panel->setSession(session.get());
        action = std::make_unique<StartFromRowAction>(page.get());
        action->setJobPanel(panel.get());
        sim.clearRequests();
        return session->hasStatus();
    }

    bool originalUntouched() const
    {
        QFile file(originalPath);
        return file.open(QIODevice::ReadOnly) && file.readAll() == originalBytes;
    }

    ~Rig()
    {
        action.reset();
        panel.reset();
        if (session)
            session->close();
        sim.stop();
    }
};

} // namespace

class TstStartFromRow : public QObject
{
    Q_OBJECT
private slots:
    void confirmedDerivedProgramRunsTheRestOfTheOriginal();
    void nothingStartsWithoutTheOperator_data();
    void nothingStartsWithoutTheOperator();
};

void TstStartFromRow::confirmedDerivedProgramRunsTheRestOfTheOriginal()
{
    Rig rig;
    QVERIFY(rig.setUp());
    PathPreview *preview = rig.page->previewAt(0);
    QVERIFY(preview);
    QVector<QPointF> reentryShown;
    rig.action->setConfirm([&](const RestartFromRow::Plan &, const QString &) {
        reentryShown = preview->reentry();
        // Nothing goes to the controller before the operator says so.
        return requestsOf(rig.sim, trxsim::WireFormat::DownloadFile, QByteArray()) == 0;
    });
    QSignalSpy finished(rig.action.get(), &StartFromRowAction::finished);
    QVERIFY(rig.action->prepare());
    const RestartFromRow::Plan plan = rig.action->lastPlan();
    QCOMPARE(plan.name, QStringLiteral("bracket_r10"));
    // The way back was drawn while asking, from the tool to the row's start.
    QCOMPARE(reentryShown.size(), 2);
    QCOMPARE(reentryShown.first(), QPointF(0, 0));
    QCOMPARE(reentryShown.last(), QPointF(plan.rowStart[0], plan.rowStart[1]));
    QVERIFY(preview->reentry().isEmpty());

    QCOMPARE(int(rig.action->stage()), int(StartFromRowAction::Stage::Downloading));
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().first().toBool(), true);
    const QByteArray stored = QByteArrayLiteral("bracket_r10.elo");
    QCOMPARE(requestsOf(rig.sim, trxsim::WireFormat::DownloadFile, stored), 1);
    // The run is watched over the derived tab, its rows being those downloaded.
    JobMonitor *monitor = rig.panel->monitor();
    QVERIFY(monitor);
    QVERIFY(monitor->isArmed() || monitor->isActive());
    QVector<JobPath::Point> run;
    connect(rig.session.get(), &ControllerSession::statusUpdated, this,
            [&](const machine_status &s) { run.append({s.real_pos[0], s.real_pos[1], s.real_pos[2]}); });
    QSignalSpy ended(monitor, &JobMonitor::ended);
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(requestsOf(rig.sim, trxsim::WireFormat::StartAutoRun, stored), 1);
    QCOMPARE(requestsOf(rig.sim, trxsim::WireFormat::StartAutoRun, QByteArrayLiteral("bracket.elo")), 0);
    QVERIFY(monitor->followsPath());
    QCOMPARE(int(monitor->tracker()->outcome()), int(JobTracker::Outcome::Finished));

    // After the way back (the plunge ends at the row's start) the tool runs
    // where the original runs from that row, to the same end. The original
    // is run on the simulator's core from the same start.
    const QVector<JobPath::Point> original = originalFromRowStart(plan.rowStart);
    QVERIFY(original.size() > 10);
    // The plunge: straight down over the row's start from the travel height.
    const auto overRowStart = [&](const JobPath::Point &p) {
        return std::hypot(p[0] - plan.rowStart[0], p[1] - plan.rowStart[1]) < 0.01;
    };
    int plunged = 0;
    while (plunged < run.size() && !(overRowStart(run.at(plunged)) && run.at(plunged)[2] < plan.travelHeight - 0.01))
        ++plunged;
    while (plunged < run.size() && overRowStart(run.at(plunged)))
        ++plunged;
    QVERIFY2(run.size() - plunged > 5, "the run after the way back was seen");
    for (int i = plunged; i < run.size(); ++i) {
        const JobPath::Point &p = run.at(i);
        double nearest = 1e9;
        for (int k = 1; k < original.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, original.at(k - 1), original.at(k)));
        QVERIFY2(nearest < 0.05, qPrintable(QStringLiteral("(%1, %2, %3) is %4 off the original's path from row %5")
                                                .arg(p[0]).arg(p[1]).arg(p[2]).arg(nearest).arg(kFromRow + 1)));
    }
    const machine_status &last = rig.session->lastStatus();
    QVERIFY(JobPath::distance({last.real_pos[0], last.real_pos[1], last.real_pos[2]}, original.last()) < 0.01);
    QVERIFY(rig.originalUntouched());
}

void TstStartFromRow::nothingStartsWithoutTheOperator_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("declined") << "declined";
    QTest::newRow("cancelled during the download") << "cancel";
    QTest::newRow("stopped during the download") << "stop";
    QTest::newRow("all-stop during the download") << "allstop";
    // Positive evidence before the start: the machine as it stood when the
    // way back was confirmed, the link up throughout.
    QTest::newRow("moved from elsewhere during the download") << "moved";
    QTest::newRow("link lost during the download") << "link";
}

void TstStartFromRow::nothingStartsWithoutTheOperator()
{
    QFETCH(QString, how);
    Rig rig;
    QVERIFY(rig.setUp());
    rig.action->setConfirm([&](const RestartFromRow::Plan &, const QString &) {
        // Moved from elsewhere once the operator has confirmed the way back.
        if (how == "moved")
            rig.sim.withController([](trxsim::Controller &c) { c.motion().setPosition(0, 3); });
        return how != "declined";
    });
    QSignalSpy finished(rig.action.get(), &StartFromRowAction::finished);
    const bool prepared = rig.action->prepare();
    QCOMPARE(prepared, how != "declined");
    if (how == "declined") {
        QVERIFY(!QFile::exists(rig.dir.filePath(QStringLiteral("bracket_r10.trx"))));
        QCOMPARE(rig.tabs.count(), 1);
    } else {
        QCOMPARE(int(rig.action->stage()), int(StartFromRowAction::Stage::Downloading));
        if (how == "cancel")
            rig.action->cancel();
        else if (how == "stop")
            rig.page->stopAutoRun(rig.session.get());
        else if (how == "allstop")
            rig.session->allStop();
        else if (how == "link")
            rig.sim.injectFault(trxsim::SimulatorServer::Fault::ResetConnection, 0x03);
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.first().first().toBool(), false);
    }
    // A start would follow the controller's list of stored programs: a few
    // status records reach the page, then every request queued has run.
    QSignalSpy records(rig.session.get(), &ControllerSession::statusUpdated);
    QTRY_VERIFY_WITH_TIMEOUT(records.size() >= 3, kWaitMs);
    QVERIFY(rig.session->waitForIdle(kWaitMs));
    QCOMPARE(requestsOf(rig.sim, trxsim::WireFormat::StartAutoRun, QByteArray()), 0);
    if (how == "declined")
        QCOMPARE(requestsOf(rig.sim, trxsim::WireFormat::DownloadFile, QByteArray()), 0);
    QVERIFY(rig.originalUntouched());
    bool moving = false;
    rig.sim.withController([&moving](trxsim::Controller &c) {
        for (int a = 0; a < 3; ++a)
            moving = moving || !c.motion().isIdle(a);
        moving = moving || c.programRunning();
    });
    QVERIFY(!moving);
}

QTEST_MAIN(TstStartFromRow)
#include "tst_startfromrow.moc"
