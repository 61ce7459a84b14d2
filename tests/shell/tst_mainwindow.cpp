/*
 * Drives the main window through its actions, its connect dialog and its controller tree, against
 * simulated controllers started on loopback. A connection request goes from the dialog through the
 * window's registry to a controller session, and the outcome is read back from the tree, the log,
 * the tabs and the status dock. The library's list of open ids is shared by the whole process and
 * outlives a window, so cleanup() has to empty it between tests. Attempts and status updates
 * arrive through the event loop, which is why results are waited for with the QTRY macros.
 */
#include "connectdevice.h"
#include "console.h"
#include "controllersession.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"
#include "trx7150.h"
#include "trx7150dll.h"

#include <trxsim/simulatorserver.h>

#include <QLabel>
#include <QApplication>
#include <QTimer>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTreeWidget>

#include <cerrno>
#include <memory>

using namespace ShellTest;

// Three simulators are shared by the tests, enough to tell apart controllers that have the same
// address and different ports. Tests that pause, stop or freeze a controller start one of their
// own, so that the shared ones keep answering.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void menusInOrder();
    void formActions_data();
    void formActions();
    void connectListsDeviceAndReports();
    void failedConnect_data();
    void failedConnect();
    void connectRequest_data();
    void connectRequest();
    void dialogRefusesAddress_data();
    void dialogRefusesAddress();
    void idRule();
    void closeConnectNeedsDeviceItem();
    void connectionClosedBehindTheWindowIsReopened();
    void linkLossIsReportedOncePerChange();
    void closingWithUndeliveredStopAsks();
    void failedCloseKeepsTheDeviceListed();
    void windowEndLeavesConnectionsOpen();
    void doubleClickOpensOneTabPerDevice();
    void closingTabKeepsOthers();
    void statusRowShowsEachAxisInItsColumns();
    void disconnectTurnsStatusRowToDisconnect();
    void reconnectUnderOldIdRevivesOldTab();
    void dockActionsFollowDocks_data();
    void dockActionsFollowDocks();
    void consoleKeepsShortcutLetters();
    void openConnectDialogDoesNotKeepProgramRunning();
    void controllerOption_data();
    void controllerOption();

private:
    void connectThroughDialog(MainWindow &window, const QString &addr, const QString &port);
    int simPort(int i) const { return m_sims[i]->port(); }

    std::unique_ptr<trxsim::SimulatorServer> m_sims[3];
};

static QTreeWidget *deviceTree(MainWindow &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("Controller"));
}

// The texts come in tree order and have the form TRX7150-id-address-port, with the address as it
// was typed.
static QStringList deviceItems(MainWindow &window)
{
    QStringList texts;
    QTreeWidgetItem *top = deviceTree(window)->topLevelItem(0);
    for (int i = 0; i < top->childCount(); ++i)
        texts << top->child(i)->text(0);
    return texts;
}

// The index is a position in the tree and not a controller id. Once id 0 is closed while id 1
// stays, index 0 is the controller with id 1.
static QTreeWidgetItem *deviceItem(MainWindow &window, int index)
{
    return deviceTree(window)->topLevelItem(0)->child(index);
}

// Emits the tree's signal instead of sending mouse events, so it also works in the tests that do
// not show the window.
static void doubleClick(MainWindow &window, QTreeWidgetItem *item)
{
    emit deviceTree(window)->itemDoubleClicked(item, 0);
}

// The action works on the tree's current item, so that has to be set first. The call returns when
// the close has been dealt with, including a question box if one comes up.
static void closeDevice(MainWindow &window, QTreeWidgetItem *item)
{
    deviceTree(window)->setCurrentItem(item);
    action(window, "actionCloseDevice")->trigger();
}

// The views inside the tabs have child widgets of their own, so the search is kept to the direct
// children of the central widget.
static QTabWidget *deviceTabs(MainWindow &window)
{
    return window.centralWidget()->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

static QStringList tabTexts(MainWindow &window)
{
    QStringList texts;
    for (int i = 0; i < deviceTabs(window)->count(); ++i)
        texts << deviceTabs(window)->tabText(i);
    return texts;
}

// Finds the row by the device name in column 0 and returns its cells as text. With no such row the
// list is empty, and callers that take value(1) then get an empty string, so they can poll before
// the row exists.
static QStringList statusRow(MainWindow &window, const QString &device)
{
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("statusViewDock"));
    auto *table = dock->findChild<QTableView *>();
    QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() != device)
            continue;
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        return texts;
    }
    return QStringList();
}

// Lets the system pick a free port by listening on it, then closes it again, so nothing accepts
// connections there at that moment. The result is 0 if listening failed, and callers should use
// the port soon, before another program takes it.
static quint16 closedLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// What the library answers for a loopback port nobody listens on.
static int refusedConnectCode()
{
    // Well away from the low ids the window hands out and cleanup() closes.
    const int spareId = 1000;
    const int code = TRX7150_Open_Device(spareId, "127.0.0.1", closedLoopbackPort());
    // If something did answer, the spare id must not stay open: the window numbers the next device
    // from the largest open id, which would then be 1001.
    if (code == 0)
        TRX7150_Close_Device(spareId);
    return code;
}

void TestMainWindow::initTestCase()
{
    // A silent controller is noticed quickly.
    qputenv("TRX7150_REPLY_TIMEOUT_MS", "300");
    for (auto &sim : m_sims) {
        sim = std::make_unique<trxsim::SimulatorServer>();
        std::string error;
        // Each server gets its own free port. That matters because a second connection to the same
        // address and port is refused as already connected.
        QVERIFY2(sim->start("127.0.0.1", 0, &error), error.c_str());
    }
}

void TestMainWindow::cleanupTestCase()
{
    for (auto &sim : m_sims)
        sim->stop();
}

void TestMainWindow::cleanup()
{
    // The window leaves connections open at its end, as the program does at
    // exit; the next test starts with an empty connection list.
    for (int id = 0; id < 8; ++id)
        TRX7150_Close_Device(id);
}

// Runs one attempt through the dialog and returns when it is over, whether it succeeded or not;
// the caller checks the outcome. If the dialog itself refuses the address, no attempt starts and
// the wait ends at once. It can be called again while the dialog is still open after a failure.
void TestMainWindow::connectThroughDialog(MainWindow &window, const QString &addr, const QString &port)
{
    action(window, "actionOpenDevice")->trigger();
    ConnectDevice *dialog = window.connectDialog();
    QVERIFY(dialog->isVisible());
    // Never leave the dialog's proposed address in place: tests dial loopback only.
    dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(addr);
    dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->setText(port);
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();
    // The attempt runs on the controller's session; wait for its answer.
    QTRY_VERIFY_WITH_TIMEOUT(!window.registry()->isOpening(), 5000);
}

void TestMainWindow::menusInOrder()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(963, 630));
    QStringList menus;
    // Each entry joins the menu's object name with its title, so one comparison covers order,
    // identity and label.
    for (QAction *entry : window.menuBar()->actions())
        menus << entry->menu()->objectName() + '=' + entry->text();
    QCOMPARE(menus, QStringList({"menuFile=File", "menuDevice=Controller", "actionWindows=Windows",
                                 "menu=Setting", "menuServer=Server"}));
    QVERIFY(window.findChild<QMenu *>(QStringLiteral("menuFile"))->actions().isEmpty());
}

// "position" counts from 0 within the menu. "checkable" is also the expected check state, because
// the checkable entries in this table start out checked and the others cannot be checked.
void TestMainWindow::formActions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");

    QTest::newRow("connect") << "actionOpenDevice" << "Connect" << "Shift+C" << false << "menuDevice" << 0;
    QTest::newRow("close") << "actionCloseDevice" << "CloseConnect" << "Shift+X" << false << "menuDevice" << 1;
    QTest::newRow("device list") << "actionDeviceList" << "DeviceList" << "" << true << "actionWindows" << 0;
    QTest::newRow("print") << "actionDebugPrint" << "Print" << "" << true << "actionWindows" << 1;
    QTest::newRow("status") << "actionStatusView" << "Status" << "" << true << "actionWindows" << 2;
    QTest::newRow("English") << "actionChangeLanguage" << "English" << "" << true << "menu" << 0;
    QTest::newRow("log in") << "actionLogin" << "Log in" << "" << false << "menuServer" << 0;
    QTest::newRow("log out") << "actionLogout" << "Log out" << "" << false << "menuServer" << 1;
}

void TestMainWindow::formActions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    QFETCH(QString, menu);
    QFETCH(int, position);

    MainWindow window; // never shown: the dock actions are checked from the start
    // The byte array is a temporary that lasts until the end of this statement, which is long
    // enough for the lookup.
    QAction *entry = action(window, name.toLatin1().constData());
    QVERIFY(entry);
    QCOMPARE(entry->text(), text);
    QCOMPARE(entry->shortcut(), QKeySequence(shortcut));
    QCOMPARE(entry->isCheckable(), checkable);
    QCOMPARE(entry->isChecked(), checkable);
    auto *owner = window.findChild<QMenu *>(menu);
    QVERIFY(owner);
    // value() gives a null pointer for a position beyond the end, so a menu that is too short
    // fails the comparison instead of being read out of range.
    QCOMPARE(owner->actions().value(position), entry);
}

void TestMainWindow::connectListsDeviceAndReports()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Halvern Korvane-Controller"));
    QCOMPARE(deviceTree(window)->topLevelItem(0)->text(0), QStringLiteral("3Axis-Controller"));

    const QString port = QString::number(simPort(0));
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), port);

    QVERIFY(!window.connectDialog()->isVisible());
    QCOMPARE(deviceItems(window), QStringList{"TRX7150-0-127.0.0.1-" + port});
    // The wide colons and the two spaces before "Port" belong to the message, and the comparison
    // is exact.
    QCOMPARE(lastLogLine(window),
             QStringLiteral("Connect Success, Code：0 Controller-IP：127.0.0.1  Port：") + port);
    QCOMPARE(TRX7150::openIds(), QList<int>{0});
    // Connecting lists the controller but opens no view; that takes a double click on its item.
    QCOMPARE(deviceTabs(window)->count(), 0);
}

void TestMainWindow::failedConnect_data()
{
    QTest::addColumn<QString>("addr");
    // A flag and not a port number: the closed port is picked inside the test, just before it is
    // dialled, which leaves little time for another program to occupy it.
    QTest::addColumn<bool>("useClosedPort");
    QTest::addColumn<bool>("alreadyConnected");
    QTest::addColumn<QString>("reason");

    // Nobody listening: the library answers "no connection" (-5) for a
    // refusal during its wait, and the window still names the refusal.
    const int code = refusedConnectCode();
    // Both codes are accepted because a refusal can be reported in either way. The reason expected
    // from the window is the same for both.
    QVERIFY2(code == -5 || code == ECONNREFUSED, qPrintable(QString::number(code)));
    QTest::newRow("nobody listening")
        << "127.0.0.1" << true << false
        << "Refused: nothing accepts connections on this port of the address";
    QTest::newRow("same address and port again") << "127.0.0.1" << false << true
                                                  << "Already connected as TRX7150-0";
    QTest::newRow("not an address") << "no.such.host" << false << false
                                    << "Not an IPv4 address: write it as four numbers such as 192.168.0.30";
}

// A failure names its reason in the Print dock and in the dialog, which
// stays open with what was typed.
void TestMainWindow::failedConnect()
{
    QFETCH(QString, addr);
    QFETCH(bool, useClosedPort);
    QFETCH(bool, alreadyConnected);
    QFETCH(QString, reason);

    MainWindow window;
    const QString port = QString::number(useClosedPort ? closedLoopbackPort() : simPort(0));
    QStringList items;
    // For the duplicate case the first connection is made in the same window and takes id 0.
    // "items" then holds that one entry and is otherwise empty, and in both cases it is the list
    // expected after the failure.
    if (alreadyConnected) {
        connectThroughDialog(window, QStringLiteral("127.0.0.1"), port);
        items = deviceItems(window);
        QCOMPARE(items.size(), 1);
    }
    connectThroughDialog(window, addr, port);
    QCOMPARE(lastLogLine(window), QStringLiteral("Connect Controller Failed：") + reason);
    QCOMPARE(deviceItems(window), items);
    // Compares the library's own list as well, so a failed attempt that left an id open would show
    // up even if the tree looked right.
    QCOMPARE(TRX7150::openIds().size(), items.size());

    ConnectDevice *dialog = window.connectDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isConnecting());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->text(), addr);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->text(), port);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lbMessage"))->text(), reason);
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->isEnabled());

    // The failed attempt kept no id: the next device gets the next free one,
    // and success closes the dialog.
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(1)));
    // The number of devices already listed is also the next id: 0 when nothing was connected, 1
    // after the duplicate case, where id 0 is in use.
    QCOMPARE(deviceItems(window).last(),
             QStringLiteral("TRX7150-%1-127.0.0.1-%2").arg(items.size()).arg(simPort(1)));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("lbMessage"))->text().isEmpty());
}

// Text that is not a number, or no text, is passed on as port 0: "80a" gives 0 and not 80. The
// last row has the longest address that still leaves room for the terminating zero.
void TestMainWindow::connectRequest_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");

    QTest::newRow("plain") << "127.0.0.1" << "8088" << 8088;
    QTest::newRow("port not a number") << "127.0.0.1" << "80a" << 0;
    QTest::newRow("empty port") << "127.0.0.1" << "" << 0;
    QTest::newRow("15 characters fill the field but its zero") << "127.000.000.001" << "1" << 1;
}

// The request itself, from a dialog that is not wired to a window, so that
// nothing is dialled.
void TestMainWindow::connectRequest()
{
    QFETCH(QString, addr);
    QFETCH(QString, portText);
    QFETCH(int, port);

    ConnectDevice dialog;
    dialog.show();
    // The spy is the sole listener, so the request ends here and the dialog stays in its waiting
    // state.
    QSignalSpy spy(&dialog, &ConnectDevice::connectInfo);
    dialog.findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(addr);
    dialog.findChild<QLineEdit *>(QStringLiteral("lePort"))->setText(portText);
    dialog.findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();

    QCOMPARE(spy.count(), 1);
    const auto info = spy.at(0).at(0).value<CONNECT_DEVICE>();
    QCOMPARE(info.type, 4099);
    QByteArray field = addr.toLatin1();
    field.append(QByteArray(DEVICE_ADDR_SIZE - field.size(), '\0'));
    QCOMPARE(QByteArray(info.addr, DEVICE_ADDR_SIZE).toHex(), field.toHex());
    QCOMPARE(info.port, port);
    QVERIFY(info.text.isEmpty());
    // The dialog waits for the outcome with the fields as typed.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isConnecting());
    // With the button disabled a second click cannot send another request while the first is still
    // unanswered.
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pbConfirm"))->isEnabled());
}

// Both addresses are refused, but differently: a missing address draws no message, one that is a
// character too long does.
void TestMainWindow::dialogRefusesAddress_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<bool>("visibleMessage");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("16 characters") << "127.000.000.0001" << true;
}

void TestMainWindow::dialogRefusesAddress()
{
    QFETCH(QString, addr);
    QFETCH(bool, visibleMessage);

    MainWindow window;
    QSignalSpy spy(window.connectDialog(), &ConnectDevice::connectInfo);
    connectThroughDialog(window, addr, QString::number(simPort(0)));
    // No signal means the refusal happened inside the dialog: nothing reached the registry, and
    // the log below stays empty as well.
    QCOMPARE(spy.count(), 0);
    QVERIFY(window.connectDialog()->isVisible());
    QCOMPARE(!window.connectDialog()->findChild<QLabel *>(QStringLiteral("lbMessage"))->text().isEmpty(),
             visibleMessage);
    QVERIFY(logLines(window).isEmpty());

    // 15 characters fit ("001" is the octal form of 1, so this is loopback).
    connectThroughDialog(window, QStringLiteral("127.000.000.001"), QString::number(simPort(0)));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!window.connectDialog()->isVisible());
    // The list shows the address as typed, not in its shortened form.
    QCOMPARE(deviceItems(window), QStringList{"TRX7150-0-127.000.000.001-" + QString::number(simPort(0))});
}

void TestMainWindow::idRule()
{
    MainWindow window;
    const QString a = QString::number(simPort(0)), b = QString::number(simPort(1)),
                  c = QString::number(simPort(2));
    // The ids follow from the controllers still open: 0 and 1 at first, 1 again after 1 was
    // closed, and 2 once 0 was closed while 1 stayed. A freed id below the largest one is not
    // handed out again.
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), a);
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), b);
    QCOMPARE(deviceItems(window), QStringList({"TRX7150-0-127.0.0.1-" + a, "TRX7150-1-127.0.0.1-" + b}));

    // Closing the highest id frees it for the next device.
    closeDevice(window, deviceItem(window, 1));
    QCOMPARE(lastLogLine(window), QStringLiteral("Close Success"));
    QCOMPARE(TRX7150::openIds(), QList<int>{0});
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), c);
    QCOMPARE(deviceItems(window), QStringList({"TRX7150-0-127.0.0.1-" + a, "TRX7150-1-127.0.0.1-" + c}));

    // Closing a lower id leaves a gap: the next is one more than the largest.
    closeDevice(window, deviceItem(window, 0));
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), a);
    QCOMPARE(deviceItems(window), QStringList({"TRX7150-1-127.0.0.1-" + c, "TRX7150-2-127.0.0.1-" + a}));
    QCOMPARE(TRX7150::openIds(), QList<int>({1, 2}));
}

void TestMainWindow::closeConnectNeedsDeviceItem()
{
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(0)));
    // The log is compared as a whole with this copy, so a close that does nothing must not write a
    // line either.
    const QStringList before = logLines(window);

    action(window, "actionCloseDevice")->trigger(); // nothing current
    // The top item is the heading of the tree and not a controller, so closing it must change
    // nothing.
    closeDevice(window, deviceTree(window)->topLevelItem(0));
    QCOMPARE(logLines(window), before);
    QCOMPARE(deviceItems(window).size(), 1);
    QCOMPARE(TRX7150::openIds(), QList<int>{0});
}

// The library's connection is closed behind the window's back: the
// controller's session notices and opens it again, and the window's own
// close then works as usual.
void TestMainWindow::connectionClosedBehindTheWindowIsReopened()
{
    MainWindow window;
    const QString a = QString::number(simPort(0));
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), a);
    // The result 0 confirms that there was an open connection to take away; otherwise the wait for
    // the restored link would prove little.
    QCOMPARE(TRX7150_Close_Device(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lastLogLine(window), QStringLiteral("Controller: 0 Link Restored"), 10000);
    machine_status status{};
    // Asks the library itself, under the same id, so the test does not rely on the log line alone.
    QCOMPARE(TRX7150_Get_Machine_Status(0, &status), 0);

    closeDevice(window, deviceItem(window, 0));
    QCOMPARE(lastLogLine(window), QStringLiteral("Close Success"));
    QVERIFY(deviceItems(window).isEmpty());
    QVERIFY(TRX7150::openIds().isEmpty());
    // After the window's own close the session must not bring the connection back, so the library
    // has to refuse the id.
    QVERIFY(TRX7150_Get_Machine_Status(0, &status) != 0);
}

// A controller that stops answering and comes back: one Print line per
// change of the link, in order, and the status dock's LinkStatus follows.
void TestMainWindow::linkLossIsReportedOncePerChange()
{
    // A simulator of its own, because it is paused for several seconds and stopped at the end.
    trxsim::SimulatorServer sim;
    std::string error;
    QVERIFY2(sim.start("127.0.0.1", 0, &error), error.c_str());
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(sim.port()));
    // The status row is fed by the device view, so the view has to be opened before the row can be
    // waited for.
    doubleClick(window, deviceItem(window, 0));
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Connect"), 5000);
    // Marks where the log stands now, so the lines written while connecting are left out of the
    // checks below.
    const int before = logLines(window).size();

    ControllerSession *session = window.registry()->session(0);
    QVERIFY(session);
    // Has to exist before the pause, or the first changes of the link would be missed.
    QSignalSpy states(session, &ControllerSession::linkStateChanged);
    sim.setPaused(true);
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Not answering"), 5000);
    // Several reopen attempts in the silence, each reopened and then not
    // answered again.
    const auto reopenAttempts = [&states] {
        // Counts the recorded changes to Reconnecting. Each comparison adds 1 or 0, so of the
        // states Reconnecting, Connected, Reconnecting two are counted.
        int attempts = 0;
        for (const QList<QVariant> &s : states)
            attempts += s.first().value<ControllerSession::LinkState>() == ControllerSession::LinkState::Reconnecting;
        return attempts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reopenAttempts() >= 3, 30000);
    sim.setPaused(false);
    QTRY_COMPARE_WITH_TIMEOUT(lastLogLine(window), QStringLiteral("Controller: 0 Link Restored"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Connect"), 5000);

    const QStringList lines = logLines(window).mid(before);
    // The loss and the restored link alone would make two lines; at least one more is expected for
    // the states in between.
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.first(), QStringLiteral("Controller: 0 Not Answering, Reconnecting"));
    QCOMPARE(lines.last(), QStringLiteral("Controller: 0 Link Restored"));
    // Compares each line with the one before it. The same text may come back later, but not twice
    // in a row, since a repeat would mean a line without a change.
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY2(lines.at(i) != lines.at(i - 1), qPrintable(lines.join(QLatin1Char('|'))));
    // Attempts while the controller is silent do not add a line each.
    QVERIFY2(lines.size() <= 8, qPrintable(lines.join(QLatin1Char('|'))));
    closeDevice(window, deviceItem(window, 0));
    sim.stop();
}

// A stop waiting for a link that is down is not given up without a word:
// closing the connection asks, No keeps it, Yes closes with a red line.
void TestMainWindow::closingWithUndeliveredStopAsks()
{
    // Started for this test alone, since it is stopped halfway through and does not come back.
    trxsim::SimulatorServer sim;
    std::string error;
    QVERIFY2(sim.start("127.0.0.1", 0, &error), error.c_str());
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(sim.port()));
    ControllerSession *session = window.registry()->session(0);
    QVERIFY(session);
    sim.stop();
    // The session finds out by itself that the controller is gone, so the state is waited for. The
    // stop below must be requested while the link is down, or it would be delivered and nothing
    // would be left to ask about.
    QTRY_COMPARE_WITH_TIMEOUT(session->linkState(), ControllerSession::LinkState::Lost, 10000);
    session->stopAxis(1);
    QCOMPARE(session->pendingStops(), 2);

    // The order matters: No comes first and must leave everything in place, so that the same
    // controller can be closed with Yes in the second round.
    for (const bool agree : {false, true}) {
        int questions = 0;
        // The question box runs an event loop of its own inside closeDevice(), so no line after
        // that call can answer it. The timer keeps firing in that inner loop, finds the box as the
        // active modal widget and presses the button.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++questions;
                box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        answer.start();
        closeDevice(window, deviceItem(window, 0));
        answer.stop();
        // Exactly one: 0 would mean the connection was closed without asking, and 2 that the
        // answer was not accepted the first time.
        QCOMPARE(questions, 1);
        if (!agree) {
            QCOMPARE(deviceItems(window).size(), 1);
            // The same session object must still be there, not a new one under the old id, as it
            // holds the waiting stop.
            QCOMPARE(window.registry()->session(0), session);
        }
    }
    QVERIFY(deviceItems(window).isEmpty());
    QVERIFY(!window.registry()->session(0));
    QVERIFY(logLines(window).contains(
        QStringLiteral("Controller: 0 Closed With A Stop Not Delivered, Check The Machine")));
}

// A close the library refuses leaves the controller listed and usable; the
// log says why in words, with the number in brackets.
void TestMainWindow::failedCloseKeepsTheDeviceListed()
{
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(0)));
    ControllerSession *session = window.registry()->session(0);
    QVERIFY(session);
    // With a poll only once a minute the session does not notice the missing connection on its own
    // before the window tries to close it. Waiting until it is idle lets a request already under
    // way finish first.
    session->setPollInterval(60000);
    QVERIFY(session->waitForIdle());
    QCOMPARE(TRX7150_Close_Device(0), 0); // the library forgets the id behind the window
    closeDevice(window, deviceItem(window, 0));
    QCOMPARE(deviceItems(window).size(), 1);
    QVERIFY(deviceItems(window).first().startsWith(QStringLiteral("TRX7150-0-")));
    // The refused close must keep the session alive, as it is the one that reopens the link
    // further down.
    QCOMPARE(window.registry()->session(0), session);
    // The reason between prefix and closing bracket is left open, so the test does not depend on
    // the library's wording or number.
    QVERIFY2(lastLogLine(window).startsWith(QStringLiteral("Controller: 0 Close Fail: ")), qPrintable(lastLogLine(window)));
    QVERIFY(lastLogLine(window).endsWith(QLatin1Char(')')));
    // The session reopens its link; closing again succeeds.
    QTRY_COMPARE_WITH_TIMEOUT(session->linkState(), ControllerSession::LinkState::Connected, 10000);
    closeDevice(window, deviceItem(window, 0));
    QVERIFY(deviceItems(window).isEmpty());
    QVERIFY(!window.registry()->session(0));
    QCOMPARE(lastLogLine(window), QStringLiteral("Close Success"));
}

void TestMainWindow::windowEndLeavesConnectionsOpen()
{
    {
        MainWindow window;
        connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(0)));
        doubleClick(window, deviceItem(window, 0));
        QCOMPARE(tabTexts(window), QStringList{"TRX7150-0"});
    }
    // The connection belongs to the library until the process ends.
    machine_status status{};
    // The window and its view are gone, yet the library still answers for id 0. cleanup() closes
    // it afterwards.
    QCOMPARE(TRX7150_Get_Machine_Status(0, &status), 0);
}

void TestMainWindow::doubleClickOpensOneTabPerDevice()
{
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(0)));
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(1)));

    // A double click on the heading opens nothing, because it stands for no controller.
    doubleClick(window, deviceTree(window)->topLevelItem(0));
    QCOMPARE(deviceTabs(window)->count(), 0);

    doubleClick(window, deviceItem(window, 0));
    QCOMPARE(tabTexts(window), QStringList{"TRX7150-0"});
    QCOMPARE(deviceTabs(window)->widget(0)->objectName(), QStringLiteral("TRX7150-0"));
    QCOMPARE(lastLogLine(window), QStringLiteral("Open TRX7150-0Device Operater"));

    // A later tab is added behind the current one without taking its place.
    doubleClick(window, deviceItem(window, 1));
    QCOMPARE(tabTexts(window), QStringList({"TRX7150-0", "TRX7150-1"}));
    QCOMPARE(deviceTabs(window)->currentIndex(), 0);
    QCOMPARE(lastLogLine(window), QStringLiteral("Open TRX7150-1Device Operater"));

    // Keeping the pointer lets the second double click be checked properly: it must bring this
    // very view to the front, not replace it with a new one of the same name.
    QWidget *view = deviceTabs(window)->widget(1);
    doubleClick(window, deviceItem(window, 1));
    QCOMPARE(deviceTabs(window)->count(), 2);
    QCOMPARE(deviceTabs(window)->currentIndex(), 1);
    QCOMPARE(deviceTabs(window)->widget(1), view);
    QCOMPARE(lastLogLine(window), QStringLiteral("Device Operater Opened"));
}

void TestMainWindow::closingTabKeepsOthers()
{
    MainWindow window;
    for (int i = 0; i < 3; ++i) {
        connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(i)));
        doubleClick(window, deviceItem(window, i));
    }
    QWidget *second = deviceTabs(window)->widget(1);
    QWidget *third = deviceTabs(window)->widget(2);
    // QPointer turns null when its widget is deleted. The check right after the signal therefore
    // requires the view to be destroyed by then, not just taken out of the tabs.
    QPointer<QWidget> first = deviceTabs(window)->widget(0);

    emit deviceTabs(window)->tabCloseRequested(0);
    QVERIFY(first.isNull());
    QCOMPARE(tabTexts(window), QStringList({"TRX7150-1", "TRX7150-2"}));
    // Closing tab 0 moves the others down by one, so the former second view is now at index 0.
    // Comparing pointers shows that they were kept and not rebuilt.
    QCOMPARE(deviceTabs(window)->widget(0), second);
    QCOMPARE(deviceTabs(window)->widget(1), third);
}

// From the controller's status record through the device view to the status
// dock: X is homing, Y moving, Z standing, each must show in its own columns.
void TestMainWindow::statusRowShowsEachAxisInItsColumns()
{
    trxsim::SimulatorServer sim;
    std::string error;
    QVERIFY2(sim.start("127.0.0.1", 0, &error), error.c_str());
    sim.setClockRunning(false); // the motions stay under way

    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(sim.port()));
    // The motions are started through the library under id 0, the id the window's first controller
    // got, so the view has to pick them up from the controller's status.
    QCOMPARE(TRX7150_Home_Single_Axis(0, 0, 10.0f, 100.0f, 5.0f, 1), 0);
    QCOMPARE(TRX7150_Jog_Single_Axis(0, 1, 100.0f, 10.0f, 100.0f, 100.0f, 1), 0);
    doubleClick(window, deviceItem(window, 0));
    // After the name come link and mode, then three groups in the order X, Y, Z: motion, homing
    // and limit, with two blank cells at the end. X homes and so shows "Running" and "Home", Y
    // shows "Running" and "No Home", Z shows "Stop".
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")),
                              QStringList({"TRX7150-0", "Connect", "Manual", "Running", "Running", "Stop",
                                           "Home", "No Home", "No Home", "No Limit", "No Limit",
                                           "No Limit", "", ""}),
                              5000);
}

void TestMainWindow::disconnectTurnsStatusRowToDisconnect()
{
    MainWindow window;
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), QString::number(simPort(0)));
    doubleClick(window, deviceItem(window, 0));
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Connect"), 5000);

    closeDevice(window, deviceItem(window, 0));
    QCOMPARE(lastLogLine(window), QStringLiteral("Close Success"));
    QVERIFY(deviceItems(window).isEmpty());
    // The name stays, the link turns to "Disconnect", and the ten cells from mode to the last
    // limit lose their values, so old readings are not taken for current ones. The spelling is
    // that of the source text, as no language has been chosen.
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")),
                              QStringList({"TRX7150-0", "Disconnect", "Unkown", "Unkown", "Unkown",
                                           "Unkown", "Unkown", "Unkown", "Unkown", "Unkown", "Unkown",
                                           "Unkown", "", ""}),
                              5000);
    // The tab stays open after the close.
    QCOMPARE(tabTexts(window), QStringList{"TRX7150-0"});
}

void TestMainWindow::reconnectUnderOldIdRevivesOldTab()
{
    MainWindow window;
    const QString port = QString::number(simPort(0));
    connectThroughDialog(window, QStringLiteral("127.0.0.1"), port);
    doubleClick(window, deviceItem(window, 0));
    QWidget *view = deviceTabs(window)->widget(0);
    closeDevice(window, deviceItem(window, 0));
    // Waiting for "Disconnect" first matters: otherwise the "Connect" checked at the end could be
    // left over from the first connection.
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Disconnect"), 5000);

    connectThroughDialog(window, QStringLiteral("127.0.0.1"), port);
    // No controller was left open, so numbering starts at 0 again, which is what ties the new
    // connection to the old tab.
    QCOMPARE(deviceItems(window), QStringList{"TRX7150-0-127.0.0.1-" + port});
    doubleClick(window, deviceItem(window, 0));
    QCOMPARE(lastLogLine(window), QStringLiteral("Device Operater Opened"));
    QCOMPARE(deviceTabs(window)->count(), 1);
    QCOMPARE(deviceTabs(window)->widget(0), view);
    // The old view reads the new connection under the same id.
    QTRY_COMPARE_WITH_TIMEOUT(statusRow(window, QStringLiteral("TRX7150-0")).value(1),
                              QStringLiteral("Connect"), 5000);
    // The returning controller must take over its old row; a second one with the same name would
    // go unnoticed by statusRow(), which stops at the first match.
    QCOMPARE(window.findChild<QDockWidget *>(QStringLiteral("statusViewDock"))
                 ->findChild<QTableView *>()->model()->rowCount(),
             1);
}

void TestMainWindow::dockActionsFollowDocks_data()
{
    QTest::addColumn<QString>("dockName");
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("title");

    QTest::newRow("device") << "deviceDock" << "actionDeviceList" << "Device";
    QTest::newRow("print") << "debugMessageDock" << "actionDebugPrint" << "Print";
    QTest::newRow("status") << "statusViewDock" << "actionStatusView" << "Status";
}

void TestMainWindow::dockActionsFollowDocks()
{
    QFETCH(QString, dockName);
    QFETCH(QString, actionName);
    QFETCH(QString, title);

    MainWindow window;
    // The docks have to be on screen here, since the test closes and reopens them as a user would.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *dock = window.findChild<QDockWidget *>(dockName);
    QAction *toggle = action(window, actionName.toLatin1().constData());
    QVERIFY(dock && toggle);
    QCOMPARE(dock->windowTitle(), title);
    QVERIFY(toggle->isChecked());

    // The dock's own close button.
    dock->close();
    // Closing the dock does not go through the action, so the check mark has to follow the dock's
    // own change of visibility.
    QTRY_VERIFY(!toggle->isChecked());

    // Triggering flips the check mark, so the first call brings the dock back and the second hides
    // it again.
    toggle->trigger();
    QVERIFY(!dock->isHidden());
    QVERIFY(toggle->isChecked());

    toggle->trigger();
    QVERIFY(dock->isHidden());
    QVERIFY(!toggle->isChecked());
}

void TestMainWindow::consoleKeepsShortcutLetters()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *console = window.findChild<Console *>();
    // Qt offers a key to the widget with the focus before it treats it as a shortcut, so without
    // the focus this test would not reach the console.
    console->setFocus();
    // Shift+C is the "Connect" shortcut, but in the console it is a letter.
    QTest::keyClick(console, Qt::Key_C, Qt::ShiftModifier);
    QCOMPARE(console->text(), QStringLiteral("C"));
    QVERIFY(!window.connectDialog()->isVisible());
}

void TestMainWindow::openConnectDialogDoesNotKeepProgramRunning()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    action(window, "actionOpenDevice")->trigger();
    // A second request while the dialog is open must reuse it; connectDialog() stands for one
    // dialog per window.
    action(window, "actionOpenDevice")->trigger();
    QVERIFY(window.connectDialog()->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().count(window.connectDialog()), 1);

    // A parentless window left on screen would keep the event loop running.
    window.close();
    // Closing the main window has to take the dialog along, as Qt ends the program when the last
    // visible window is closed.
    QVERIFY(!window.connectDialog()->isVisible());
}

// Accepted is a host name or address followed by a colon and a port from 1 to 65535. The refused
// rows leave out one part each or go just past a limit: 0 below, 65536 above. "80a" is refused
// outright and not cut down to 80.
void TestMainWindow::controllerOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("host and port") << "127.0.0.1:8088" << true << "127.0.0.1" << 8088;
    QTest::newRow("highest port") << "localhost:65535" << true << "localhost" << 65535;
    QTest::newRow("no port") << "127.0.0.1" << false << "" << 0;
    QTest::newRow("empty port") << "127.0.0.1:" << false << "" << 0;
    QTest::newRow("no host") << ":8088" << false << "" << 0;
    QTest::newRow("port zero") << "127.0.0.1:0" << false << "" << 0;
    QTest::newRow("port too large") << "127.0.0.1:65536" << false << "" << 0;
    QTest::newRow("port not a number") << "127.0.0.1:80a" << false << "" << 0;
}

void TestMainWindow::controllerOption()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);

    QString gotHost;
    int gotPort = 0;
    QCOMPARE(ConnectDevice::parseHostPort(text, &gotHost, &gotPort), ok);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, port);
}

SHELL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
