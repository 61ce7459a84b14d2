// The fleet in the main window: Windows > Fleet shows it, its rows are the
// connected controllers, a double-click opens a controller's view (whose job
// panel then feeds the row) and the Print dock gets its lines.
#include "fleetdock.h"
#include "fleetmodel.h"
#include "fleetpage.h"
#include "fleettesthelpers.h"
#include "mainwindow.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"
#include "trx7150.h"

#include <trxsim/simulatorserver.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QTableView>

#include <cstring>
#include <memory>

using namespace ShellTest;
using FleetTest::kWaitMs;

namespace {

constexpr int kControllers = 2;

// Looks among the direct children only, so a tab widget deeper inside a device view is not taken
// for the one that holds the views. Returns null if there is none.
QTabWidget *deviceTabs(MainWindow &window)
{
    return window.centralWidget()->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The simulators run for the whole program, while the window lives inside the test function and
// the library's devices are closed after it.
class TestFleetWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void fleetShowsTheConnectedControllersAndOpensTheirViews();

private:
    void connectController(MainWindow &window, int index);

    std::unique_ptr<trxsim::SimulatorServer> m_sims[kControllers];
};

void TestFleetWindow::initTestCase()
{
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);
    for (auto &sim : m_sims) {
        sim = std::make_unique<trxsim::SimulatorServer>();
        std::string error;
        // Port 0 lets the system pick a free port; connectController() asks the server which one
        // it got.
        QVERIFY2(sim->start("127.0.0.1", 0, &error), error.c_str());
    }
}

void TestFleetWindow::cleanupTestCase()
{
    for (auto &sim : m_sims)
        sim->stop();
}

// Runs after the window of the test is gone, also when a check ended the test early, so no device
// stays open in the library.
void TestFleetWindow::cleanup()
{
    for (int id = 0; id < kControllers; ++id)
        TRX7150_Close_Device(id);
}

// Returns once the registry is no longer opening a device, so the connections are made one after
// another and index 0 becomes id 0, index 1 id 1. A time-out here marks the test as failed but
// does not end the caller.
void TestFleetWindow::connectController(MainWindow &window, int index)
{
    CONNECT_DEVICE info;
    info.type = TRX7150_DEVICE_TYPE;
    std::strcpy(info.addr, "127.0.0.1");
    info.port = m_sims[index]->port();
    window.slotOfCreateNewDeviceConnect(info);
    QTRY_VERIFY_WITH_TIMEOUT(!window.registry()->isOpening(), kWaitMs);
}

void TestFleetWindow::fleetShowsTheConnectedControllersAndOpensTheirViews()
{
    MainWindow window;
    window.resize(1300, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDockWidget *dock = window.findChild<QDockWidget *>(QStringLiteral("fleetDock"));
    QVERIFY(dock);
    // The dock starts hidden with its action unchecked; the two must change together, here and
    // when the action is triggered again at the end.
    QVERIFY(dock->isHidden());
    QAction *fleet = action(window, "actionFleet");
    QVERIFY(fleet && fleet->isCheckable() && !fleet->isChecked());
    fleet->trigger();
    QVERIFY(dock->isVisible());
    QVERIFY(fleet->isChecked());

    for (int i = 0; i < kControllers; ++i)
        connectController(window, i);
    FleetPage *page = window.fleetDock()->page();
    FleetModel *model = page->model();
    QCOMPARE(model->ids(), (QList<int>{0, 1}));
    QCOMPARE(model->index(model->rowOfId(1), FleetModel::AddressColumn).data().toString(),
             QStringLiteral("127.0.0.1:%1").arg(m_sims[1]->port()));
    QTRY_COMPARE_WITH_TIMEOUT(model->index(model->rowOfId(1), FleetModel::LinkColumn).data().toString(),
                              QStringLiteral("Connect"), kWaitMs);

    // A double-click on the second controller's row opens its view.
    QTableView *table = page->table();
    // Nothing has been sorted or filtered, so table row 1 is taken to be controller 1; the tab
    // title below confirms it.
    const QRect cell = table->visualRect(table->model()->index(1, FleetModel::ControllerColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTabWidget *tabs = deviceTabs(window);
    // One tab after two connections shows that connecting opens no view by itself and that the
    // double-click opened just one.
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("TRX7150-1"));
    QVERIFY(model->viewOpen(1));
    QVERIFY(!model->viewOpen(0));

    // All Stop from the fleet is said in the Print dock.
    FleetTest::byName<QAbstractButton>(page, "Fleet all stop every controller")->click();
    QCOMPARE(lastLogLine(window), QStringLiteral("All Stop from the fleet sent to TRX7150-0, TRX7150-1"));

    // Closing the view leaves the row to the session alone.
    emit tabs->tabCloseRequested(tabs->currentIndex());
    // The signal is what a click on the tab's close button sends. The tab must be gone and the
    // model's flag cleared by the time it returns, as neither is waited for.
    QCOMPARE(tabs->count(), 0);
    QVERIFY(!model->viewOpen(1));

    fleet->trigger();
    QVERIFY(dock->isHidden());
    QVERIFY(!fleet->isChecked());
}

SHELL_TEST_MAIN(TestFleetWindow)
#include "tst_fleetwindow.moc"
