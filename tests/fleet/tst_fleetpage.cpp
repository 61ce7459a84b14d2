// The fleet page over twenty simulated controllers: what each row shows,
// sorting and filtering, and All Stop reaching exactly the controllers
// meant, at once or as soon as a link that is down returns.
#include "fleetfilter.h"
#include "fleetmodel.h"
#include "fleetpage.h"
#include "fleettesthelpers.h"

#include <trxsim/motionmodel.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

#include <memory>

using namespace FleetTest;
using Tone = FleetModel::Tone;

namespace {

// Ids run from 0 to 19, and the expected lists below are written out for this number: the text
// "TRX7150-1", for example, matches 1 and 10 to 19, which makes 11 rows.
constexpr int kControllers = 20;

// Simulator states a row must show; each acts on its own controller.
using Setup = std::function<void(Controllers &, int id)>;

// Starts the move inside the simulator, so the page learns of it only from the status it reads.
// The move must outlast the checks after it: the All Stop test still expects unselected axes to be
// moving once the others have stopped.
void move(Controllers &c, int id, int axis)
{
    c.withController(id, [axis](trxsim::Controller &sim) { sim.motion().moveRelative(axis, 5000, 10, 100, 100); });
}

// Puts the axis exactly on its upper soft limit, 10 in a range of -10 to 10, so the alarm appears
// without waiting for a move to get there.
void limit(Controllers &c, int id, int axis)
{
    c.withController(id, [axis](trxsim::Controller &sim) {
        sim.motion().setSoftLimits(axis, -10, 10);
        sim.motion().setPosition(axis, 10);
    });
}

// The table is built on the first call and shared by the data rows. A key must match exactly:
// value() returns an empty std::function for an unknown one, and calling that throws.
const QHash<QString, Setup> &setups()
{
    static const QHash<QString, Setup> setups{
        {"idle", [](Controllers &, int) {}},
        {"X moving", [](Controllers &c, int id) { move(c, id, 0); }},
        {"Y paused",
         [](Controllers &c, int id) {
             // The move comes first so that there is a motion to pause; the row is then expected
             // to show "Pause" instead of "Running".
             move(c, id, 1);
             c.withController(id, [](trxsim::Controller &sim) { sim.motion().pause(1); });
         }},
        {"X homing",
         [](Controllers &c, int id) {
             c.withController(id, [](trxsim::Controller &sim) { sim.motion().home(0, 1, 10, 1, 1000); });
         }},
        {"Y limit", [](Controllers &c, int id) { limit(c, id, 1); }},
        {"Z homing timed out",
         [](Controllers &c, int id) {
             // The same homing call as for X, but with 0.05 in place of 1000 as its last argument,
             // so it ends in the time-out alarm instead of still running when the row is read.
             c.withController(id, [](trxsim::Controller &sim) { sim.motion().home(2, 1, 10, 1, 0.05); });
         }},
        {"silent", [](Controllers &c, int id) { c.server(id).setPaused(true); }},
    };
    return setups;
}

} // namespace

// Each test function, and each data row of one, gets its own twenty controllers and its own page
// from init(), so faults, filters and sort orders never carry over. Tests change the simulators
// directly or work the page's widgets, then wait for the cells to follow. cell() and toneOf() read
// the fleet model, while proxyRowOf() and listedIds() read what the table lists after sorting and
// filtering.
class TestFleetPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowShowsTheControllersState_data();
    void rowShowsTheControllersState();
    void sortsByTheColumnsValue_data();
    void sortsByTheColumnsValue();
    void filtersByTextAndState_data();
    void filtersByTextAndState();
    void allStopSelectedStopsExactlyThose_data();
    void allStopSelectedStopsExactlyThose();
    void allStopEveryControllerIncludesThoseNotListed();
    void stopForALinkThatIsDownWaitsForIt();
    void failedStopIsSaidWhereNoViewSaysIt_data();
    void failedStopIsSaidWhereNoViewSaysIt();
    void doubleClickAsksForTheView();
    void recordsThatChangeNothingRepaintNothing();

private:
    int proxyRowOf(int id) const;
    QList<int> listedIds() const;
    void select(const QList<int> &ids);
    QString cell(int id, int column) const;
    Tone toneOf(int id) const;
    bool waitForAllUp();

    std::unique_ptr<Controllers> m_controllers;
    std::unique_ptr<FleetPage> m_page;
    // Texts of the page's debugMessage signal in the order they came; tests compare the whole
    // list, so an extra message fails them too.
    QStringList m_messages;
};

void TestFleetPage::initTestCase()
{
    // A silent controller is noticed quickly.
    qputenv("TRX7150_REPLY_TIMEOUT_MS", "300");
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);
}

// The controllers are open before the page gets their registry, so the model must have its twenty
// rows at once. The test body starts only when every row has been seen with a mode and a link,
// which lets the tests take idle rows as their starting point.
void TestFleetPage::init()
{
    m_controllers = std::make_unique<Controllers>();
    QString error;
    QVERIFY2(m_controllers->open(kControllers, &error), qPrintable(error));
    m_page = std::make_unique<FleetPage>();
    m_page->model()->setRegistry(&m_controllers->registry);
    m_page->resize(1300, 700);
    m_page->show();
    m_messages.clear();
    // The page is also the context object, so the connection ends with it and the lambda is not
    // called after cleanup() has destroyed the page.
    connect(m_page.get(), &FleetPage::debugMessage, m_page.get(),
            [this](const QString &text, const QColor &) { m_messages << text; });
    QCOMPARE(m_page->model()->rowCount(), kControllers);
    QVERIFY(waitForAllUp());
}

// Runs after a failed test as well, so it can't assume that a test resumed the servers it paused.
// The page goes before the controllers because its model was given a pointer to the registry they
// own.
void TestFleetPage::cleanup()
{
    for (auto &server : m_controllers->servers)
        server->setPaused(false);
    m_page.reset();
    m_controllers.reset();
}

// The time limit is shared by the whole fleet, not granted to each controller. A row that was seen
// up is not looked at again. qWait() runs the event loop, without which no new status would reach
// the cells.
bool TestFleetPage::waitForAllUp()
{
    QElapsedTimer waited;
    waited.start();
    for (int id = 0; id < kControllers; ++id) {
        while (cell(id, FleetModel::ModeColumn).isEmpty() || cell(id, FleetModel::LinkColumn) != QLatin1String("Connect")) {
            if (waited.elapsed() > kWaitMs)
                return false;
            QTest::qWait(20);
        }
    }
    return true;
}

// Looks the id up through the table's own model, so the result is the row as sorted and filtered
// now, and it is out of date after the next change of either. Returns -1 for a controller the
// filter hides.
int TestFleetPage::proxyRowOf(int id) const
{
    const QAbstractItemModel *listed = m_page->table()->model();
    for (int row = 0; row < listed->rowCount(); ++row) {
        if (listed->index(row, 0).data(FleetModel::IdRole).toInt() == id)
            return row;
    }
    return -1;
}

QList<int> TestFleetPage::listedIds() const
{
    const QAbstractItemModel *listed = m_page->table()->model();
    QList<int> ids;
    for (int row = 0; row < listed->rowCount(); ++row)
        ids << listed->index(row, 0).data(FleetModel::IdRole).toInt();
    return ids;
}

// Replaces the selection with the rows of these ids, each of which must be listed. A failed
// QVERIFY here marks the test as failed but returns only from this helper, so the caller goes on
// with a partial selection.
void TestFleetPage::select(const QList<int> &ids)
{
    QTableView *table = m_page->table();
    table->clearSelection();
    for (int id : ids) {
        const int row = proxyRowOf(id);
        QVERIFY(row >= 0);
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Reads the fleet model and not the table's, so a cell can be checked whatever the filter hides or
// the sort order is.
QString TestFleetPage::cell(int id, int column) const
{
    const FleetModel *model = m_page->model();
    return model->index(model->rowOfId(id), column).data().toString();
}

// The tone belongs to the row as a whole; it is read from column 0 whichever cell a test looks at.
Tone TestFleetPage::toneOf(int id) const
{
    const FleetModel *model = m_page->model();
    return Tone(model->index(model->rowOfId(id), 0).data(FleetModel::ToneRole).toInt());
}

void TestFleetPage::rowShowsTheControllersState_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("pattern");   // the whole cell
    QTest::addColumn<Tone>("tone");

    QTest::newRow("idle") << "idle" << int(FleetModel::XColumn) << "Stop" << Tone::Idle;
    QTest::newRow("idle mode") << "idle" << int(FleetModel::ModeColumn) << "Manual" << Tone::Idle;
    QTest::newRow("moving") << "X moving" << int(FleetModel::XColumn) << "Running" << Tone::Busy;
    QTest::newRow("paused") << "Y paused" << int(FleetModel::YColumn) << "Pause" << Tone::Warning;
    QTest::newRow("homing") << "X homing" << int(FleetModel::XColumn) << "Running · Home" << Tone::Busy;
    // The patterns are regular expressions, so the plus sign of the limit text has to be escaped.
    QTest::newRow("limit met") << "Y limit" << int(FleetModel::AlarmsColumn) << "Y Limit\\+ Trigger" << Tone::Alarm;
    QTest::newRow("homing time-out") << "Z homing timed out" << int(FleetModel::AlarmsColumn) << "Z Home Overtime"
                                     << Tone::Alarm;
    // Either text is accepted, because the cell may be read at either stage of losing the link.
    QTest::newRow("silent: link") << "silent" << int(FleetModel::LinkColumn) << "Not answering|Link lost"
                                  << Tone::Alarm;
    QTest::newRow("silent: stale record") << "silent" << int(FleetModel::AlarmsColumn)
                                          << "Stale: last record \\d\\d:\\d\\d:\\d\\d" << Tone::Alarm;
}

void TestFleetPage::rowShowsTheControllersState()
{
    QFETCH(QString, setup);
    QFETCH(int, column);
    QFETCH(QString, pattern);
    QFETCH(Tone, tone);

    const int id = 7;
    setups().value(setup)(*m_controllers, id);
    // Anchoring covers the pattern as a whole, including both sides of an alternative. Without it
    // "Running" would also match "Running · Home", and the moving row could not be told from the
    // homing one.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    // The text and the tone are waited for separately, so neither has to be right at the moment
    // the other one is.
    QTRY_VERIFY2_WITH_TIMEOUT(whole.match(cell(id, column)).hasMatch(), qPrintable(cell(id, column)), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(toneOf(id), tone, kWaitMs);
    // The colour goes with the tone; an idle row keeps the table's own.
    const QVariant background = m_page->model()->index(m_page->model()->rowOfId(id), column).data(Qt::BackgroundRole);
    QCOMPARE(background.isValid(), tone != Tone::Idle);
    // Every other controller still shows its own state.
    for (int other = 0; other < kControllers; ++other) {
        if (other != id)
            QCOMPARE(toneOf(other), Tone::Idle);
    }
}

void TestFleetPage::sortsByTheColumnsValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<int>>("first");   // the ids listed first, in order

    // By number: as text "TRX7150-10" would come before "TRX7150-2".
    QTest::newRow("controller ascending") << int(FleetModel::ControllerColumn) << Qt::AscendingOrder
                                          << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("controller descending") << int(FleetModel::ControllerColumn) << Qt::DescendingOrder
                                           << QList<int>{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8};
    // By percent: as text "100%" would come before "5%".
    QTest::newRow("progress descending") << int(FleetModel::ProgressColumn) << Qt::DescendingOrder
                                         << QList<int>{3, 5, 4};
    // The jobs have 3600, 600 and 75 seconds left on controllers 4, 3 and 5. Compared character by
    // character, "1:15", "1:00:00" and "10:00" would give 5, 4, 3 instead.
    QTest::newRow("time left descending") << int(FleetModel::TimeLeftColumn) << Qt::DescendingOrder
                                          << QList<int>{4, 3, 5};
    // Controller 6 is the one put on a limit, so it is the only id whose place is certain.
    QTest::newRow("alarms first") << int(FleetModel::AlarmsColumn) << Qt::DescendingOrder << QList<int>{6};
}

void TestFleetPage::sortsByTheColumnsValue()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<int>, first);

    FleetModel *model = m_page->model();
    auto job = [](double percent, double left, const QString &leftText) {
        FleetModel::Job job;
        job.program = QStringLiteral("bracket.elo");
        job.percent = percent;
        job.progress = QStringLiteral("%1% · Running").arg(percent);
        job.secondsLeft = left;
        job.timeLeft = leftText;
        return job;
    };
    model->setJob(3, job(100, 600, "10:00"));
    model->setJob(4, job(5, 3600, "1:00:00"));
    model->setJob(5, job(50, 75, "1:15"));
    limit(*m_controllers, 6, 0);
    // The order is read once, without waiting, so the alarm and the last job set must be in the
    // model before the sort.
    QTRY_COMPARE_WITH_TIMEOUT(toneOf(6), Tone::Alarm, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cell(5, FleetModel::TimeLeftColumn), QStringLiteral("1:15"), kWaitMs);

    // As a click on the column's header does.
    m_page->table()->horizontalHeader()->setSortIndicator(column, order);
    // Compares the leading rows alone, as the rest have equal values in most columns. For
    // progress, 100, 50 and 5 percent put 3, 5 and 4 in front, and the other seventeen may follow
    // in any order.
    QCOMPARE(listedIds().mid(0, first.size()), first);
}

void TestFleetPage::filtersByTextAndState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FleetFilter::Show>("show");
    QTest::addColumn<QList<int>>("listed");

    QTest::newRow("all") << "" << FleetFilter::Show::All
                         << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("name, any case") << "trx7150-1" << FleetFilter::Show::All
                                    << QList<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("program") << "BRACKET" << FleetFilter::Show::All << QList<int>{4};
    QTest::newRow("alarm text") << "limit+" << FleetFilter::Show::All << QList<int>{6};
    // Controller 4 has a program but no progress, and that alone does not make it count as
    // running.
    QTest::newRow("running or moving") << "" << FleetFilter::Show::Busy << QList<int>{2};
    // The silent controller 11 is listed here as well as under the links that are not up, since a
    // lost link is an alarm too.
    QTest::newRow("with alarms") << "" << FleetFilter::Show::Alarms << QList<int>{6, 11};
    QTest::newRow("link not up") << "" << FleetFilter::Show::LinkDown << QList<int>{11};
    // Both conditions must hold: the text leaves eleven rows, the state leaves 6 and 11, and 11 is
    // the one in both.
    QTest::newRow("text and state") << "TRX7150-1" << FleetFilter::Show::Alarms << QList<int>{11};
}

void TestFleetPage::filtersByTextAndState()
{
    QFETCH(QString, text);
    QFETCH(FleetFilter::Show, show);
    QFETCH(QList<int>, listed);

    FleetModel::Job job;
    job.program = QStringLiteral("bracket.elo");
    m_page->model()->setJob(4, job);
    move(*m_controllers, 2, 0);
    limit(*m_controllers, 6, 0);
    m_controllers->server(11).setPaused(true);
    // All four changes must have reached the model before the filter is set, because the listed
    // rows are read once and not waited for.
    QTRY_COMPARE_WITH_TIMEOUT(toneOf(2), Tone::Busy, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(toneOf(6), Tone::Alarm, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(toneOf(11), Tone::Alarm, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cell(4, FleetModel::ProgramColumn), QStringLiteral("bracket.elo"), kWaitMs);

    // Typed and chosen as the operator does.
    byName<QLineEdit>(m_page.get(), "Fleet filter")->setText(text);
    // Uses the enum value as the index, so the entries of the box must stand in the order of
    // FleetFilter::Show.
    byName<QComboBox>(m_page.get(), "Fleet show")->setCurrentIndex(int(show));
    QList<int> ids = listedIds();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, listed);
    QCOMPARE(byName<QLabel>(m_page.get(), "Fleet count")->text(),
             QStringLiteral("%1 of %2 controllers listed").arg(listed.size()).arg(kControllers));
}

void TestFleetPage::allStopSelectedStopsExactlyThose_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("one") << QList<int>{3};
    QTest::newRow("first, middle and last") << QList<int>{0, 7, 19};
    // Only 2 and 8 are moving, as X travels on even ids; 1, 5 and 13 are idle and must be sent the
    // stop all the same.
    QTest::newRow("moving ones among idle ones") << QList<int>{1, 2, 5, 8, 13};
}

void TestFleetPage::allStopSelectedStopsExactlyThose()
{
    QFETCH(QList<int>, selected);

    // X travels on every even controller, selected or not.
    for (int id = 0; id < kControllers; id += 2)
        move(*m_controllers, id, 0);
    for (int id = 0; id < kControllers; id += 2)
        QTRY_COMPARE_WITH_TIMEOUT(cell(id, FleetModel::XColumn), QStringLiteral("Running"), kWaitMs);
    // Cleared after the moves are seen and before the click, so that stops() reports what the
    // click caused.
    m_controllers->clearRequests();

    auto *stopSelected = byName<QAbstractButton>(m_page.get(), "Fleet all stop selected");
    QVERIFY(stopSelected);
    QVERIFY(!stopSelected->isEnabled());   // nothing selected yet
    select(selected);
    QVERIFY(stopSelected->isEnabled());
    stopSelected->click();

    for (int id : selected) {
        QTRY_COMPARE_WITH_TIMEOUT(m_controllers->stops(id), allStopFrames(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(cell(id, FleetModel::XColumn), QStringLiteral("Stop"), kWaitMs);
    }
    // Finding no stop proves something only once nothing is still on its way; a stop sent to a
    // wrong controller could otherwise arrive after the check.
    QVERIFY(m_controllers->waitForIdle());
    for (int id = 0; id < kControllers; ++id) {
        if (selected.contains(id))
            continue;
        QVERIFY2(m_controllers->stops(id).isEmpty(), qPrintable(QStringLiteral("controller %1").arg(id)));
        bool moving = false;
        m_controllers->withController(id, [&moving](trxsim::Controller &sim) { moving = !sim.motion().isIdle(0); });
        // An unselected controller must be just as it was: 4, for example, still travels and 7
        // still stands idle.
        QCOMPARE(moving, id % 2 == 0);
    }
    QStringList names;
    for (int id : selected)
        names << QStringLiteral("TRX7150-%1").arg(id);
    QCOMPARE(m_messages, QStringList{QStringLiteral("All Stop from the fleet sent to ") + names.join(QStringLiteral(", "))});
}

void TestFleetPage::allStopEveryControllerIncludesThoseNotListed()
{
    // Hides nine of the twenty controllers, 0 and 2 to 9, which must get their stops nonetheless.
    byName<QLineEdit>(m_page.get(), "Fleet filter")->setText(QStringLiteral("TRX7150-1"));
    QCOMPARE(listedIds().size(), 11);
    m_controllers->clearRequests();
    byName<QAbstractButton>(m_page.get(), "Fleet all stop every controller")->click();
    for (int id = 0; id < kControllers; ++id)
        QTRY_COMPARE_WITH_TIMEOUT(m_controllers->stops(id), allStopFrames(), kWaitMs);
}

void TestFleetPage::stopForALinkThatIsDownWaitsForIt()
{
    const int silent = 5;
    const int answering = 6;
    move(*m_controllers, silent, 2);
    QTRY_COMPARE_WITH_TIMEOUT(cell(silent, FleetModel::ZColumn), QStringLiteral("Running"), kWaitMs);
    m_controllers->server(silent).setPaused(true);
    // The link must be known to be down before the click, or the stop would be sent to the silent
    // controller at once instead of being held back.
    QTRY_VERIFY_WITH_TIMEOUT(!m_controllers->session(silent)->isLinkUp(), kWaitMs);
    m_controllers->clearRequests();

    select({silent, answering});
    byName<QAbstractButton>(m_page.get(), "Fleet all stop selected")->click();
    // Read straight after the click, so both messages must be given during it: first the
    // controller that was reached, then the one whose stop waits.
    QCOMPARE(m_messages, (QStringList{QStringLiteral("All Stop from the fleet sent to TRX7150-6"),
                                      QStringLiteral("All Stop from the fleet waits for the link of TRX7150-5 (stop pending)")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_controllers->stops(answering), allStopFrames(), kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(cell(silent, FleetModel::AlarmsColumn).startsWith(QStringLiteral("Stop pending; Stale")),
                              qPrintable(cell(silent, FleetModel::AlarmsColumn)), kWaitMs);

    // Back: the stops go out and the axis stops.
    m_controllers->server(silent).setPaused(false);
    // The requests were cleared while the link was down and nothing is clicked again, so these
    // frames can only come from the stop that was waiting.
    QTRY_COMPARE_WITH_TIMEOUT(m_controllers->stops(silent), allStopFrames(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cell(silent, FleetModel::AlarmsColumn), QString(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(cell(silent, FleetModel::ZColumn), QStringLiteral("Stop"), kWaitMs);
}

void TestFleetPage::failedStopIsSaidWhereNoViewSaysIt_data()
{
    QTest::addColumn<bool>("viewOpen");
    QTest::addColumn<QStringList>("failures");
    QTest::newRow("no view") << false
                             << QStringList{QStringLiteral(
                                    "Controller: 4 All Stop Fail: the controller answered another command (-7)")};
    QTest::newRow("its view says it") << true << QStringList();
}

void TestFleetPage::failedStopIsSaidWhereNoViewSaysIt()
{
    QFETCH(bool, viewOpen);
    QFETCH(QStringList, failures);

    // Only the model's flag is set and no view is opened; the flag alone decides whether the page
    // reports the failure itself.
    m_page->model()->setViewOpen(4, viewOpen);
    m_controllers->server(4).injectFault(trxsim::SimulatorServer::Fault::WrongEcho, kAxisStop, 1);
    // Created before the click so that the end of the command cannot be missed. Other commands may
    // finish on this session too, hence the search for AllStop below.
    QSignalSpy finished(m_controllers->session(4), &ControllerSession::commandFinished);
    select({4});
    byName<QAbstractButton>(m_page.get(), "Fleet all stop selected")->click();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(finished.begin(), finished.end(),
                                         [](const QList<QVariant> &f) {
                                             return f.at(0).value<ControllerSession::Command>()
                                                    == ControllerSession::Command::AllStop;
                                         }),
                             kWaitMs);
    // Skips the first message, the one that says the stop was sent. With a view open nothing may
    // follow it, and mid(1) of a single entry is an empty list.
    QCOMPARE(m_messages.mid(1), failures);
}

void TestFleetPage::doubleClickAsksForTheView()
{
    QSignalSpy asked(m_page.get(), &FleetPage::openRequested);
    // Turns the order round so that id and row differ: controller 8 now stands in row 11, and a
    // page that passed on the row number would be caught.
    m_page->table()->horizontalHeader()->setSortIndicator(FleetModel::ControllerColumn, Qt::DescendingOrder);
    QTableView *table = m_page->table();
    const QRect cellRect = table->visualRect(table->model()->index(proxyRowOf(8), FleetModel::AddressColumn));
    // A double-click is a click and a second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellRect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellRect.center());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toInt(), 8);
}

// Ten records a second from each of twenty controllers, none of which
// changes what a row shows: nothing is repainted. One that does repaints
// its row alone, cell by cell (a larger change repaints a whole view).
void TestFleetPage::recordsThatChangeNothingRepaintNothing()
{
    FleetModel *model = m_page->model();
    QSignalSpy changed(model, &FleetModel::dataChanged);
    // The last controller's records serve as the clock: ten of them mean that the fleet has been
    // polled for a while.
    QSignalSpy records(m_controllers->session(kControllers - 1), &ControllerSession::statusUpdated);
    QTRY_VERIFY_WITH_TIMEOUT(records.size() >= 10, kWaitMs);
    QCOMPARE(changed.size(), 0);

    move(*m_controllers, 12, 1);
    QTRY_COMPARE_WITH_TIMEOUT(cell(12, FleetModel::YColumn), QStringLiteral("Running"), kWaitMs);
    QVERIFY(!changed.isEmpty());
    for (const QList<QVariant> &change : qAsConst(changed)) {
        // Equal corners mean that a change covers one cell; a signal spanning the whole row would
        // fail here.
        QCOMPARE(change.at(0).toModelIndex(), change.at(1).toModelIndex());
        QCOMPARE(change.at(0).toModelIndex().row(), model->rowOfId(12));
    }
}

QTEST_MAIN(TestFleetPage)
#include "tst_fleetpage.moc"
