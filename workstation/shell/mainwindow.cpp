#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "centerwidget.h"
#include "connectserver.h"
#include "debugmessage.h"
#include "devicelistdock.h"
#include "serversettingsdialog.h"
#include "shelltrace.h"
#include "statusview.h"
#include "trx7150.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QIcon>
#include <QTabWidget>
#include <QTextCodec>
#include <QTreeWidgetItem>

#include <cstring>

Q_LOGGING_CATEGORY(lcMainWindow, "trx.mainwindow", QtWarningMsg)
#define TRACE SHELL_TRACE(lcMainWindow, "mainwindow")

static void initShellResources()
{
    // The resources live in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(workstation);
    Q_INIT_RESOURCE(translations);
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initShellResources();
    ui->setupUi(this);
    setWindowTitle(tr("Halvern Korvane-Controller"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/korvane_icon.png")));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    m_centerWidget = new CenterWidget;
    m_deviceListDock = new DeviceListDock(this);
    m_debugMessage = new DebugMessage;
    m_statusView = new StatusView;
    m_connectDevice = new ConnectDevice;
    m_registry = new TRX7150;
    m_connectServer = new ConnectServer;
    m_connectErrorText.insert(-1, QStringLiteral("WSA failed"));
    m_connectErrorText.insert(-2, QStringLiteral("WSA version error"));
    m_connectErrorText.insert(-3, QStringLiteral("set block failed"));
    m_connectErrorText.insert(-4, QStringLiteral("Select failed"));
    m_connectErrorText.insert(-5, QStringLiteral("Connect timeout"));
    m_connectErrorText.insert(0, QStringLiteral("Connect Success"));
    m_serverSettings = ServerSettings::load();
    m_serverSettingsDialog = new ServerSettingsDialog(this);

    connect(ui->actionDeviceList, &QAction::triggered, this, &MainWindow::slotOfShowOrHideDeviceDock);
    connect(ui->actionDebugPrint, &QAction::triggered, this, &MainWindow::slotOfShowOrHideDebugDock);
    connect(ui->actionStatusView, &QAction::triggered, this, &MainWindow::slotOfShowOrHideStatusDock);
    connect(ui->actionOpenDevice, &QAction::triggered, this, &MainWindow::slotOfShowConnectDeviceDialog);
    connect(m_connectDevice, &ConnectDevice::connectInfo, this, &MainWindow::slotOfCreateNewDeviceConnect);
    connect(ui->actionCloseDevice, &QAction::triggered, this, &MainWindow::slofOfCloseConnectDevice);
    connect(ui->actionChangeLanguage, &QAction::triggered, this, &MainWindow::changeLanguage);
    connect(m_deviceListDock, &DeviceListDock::deviceSelect, m_centerWidget, &CenterWidget::addDevice);
    connect(m_centerWidget, &CenterWidget::debugMessage, m_debugMessage, &DebugMessage::addTextToStatusDock);
    connect(m_centerWidget, &CenterWidget::status, m_statusView, &StatusView::addInfo);
    connect(ui->actionLogin, &QAction::triggered, this, &MainWindow::slotOfLogin);
    connect(ui->actionLogout, &QAction::triggered, this, &MainWindow::slotOfLogout);
    connect(m_debugMessage, &DebugMessage::cmdInput, this, &MainWindow::slotOfCmdInput);
    connect(m_registry, &TRX7150::opened, this, &MainWindow::deviceOpened);
    connect(m_registry, &TRX7150::linkStateChanged, this,
            [this](int id, ControllerSession::LinkState state) { reportLinkState(id, int(state)); });
    m_centerWidget->setRegistry(m_registry);
    connect(ui->actionServerSettings, &QAction::triggered, this, &MainWindow::slotOfServerSettings);
    connect(m_serverSettingsDialog, &ServerSettingsDialog::settingsConfirmed, this,
            &MainWindow::applyServerSettings);

    setDockNestingEnabled(true);
    auto *grid = new QGridLayout(ui->centralWidget);

    QDockWidget *deviceDock = m_deviceListDock->dockWidget();
    deviceDock->setWindowTitle(tr("Device"));
    addDockWidget(Qt::LeftDockWidgetArea, deviceDock);
    m_deviceListDock->setupDock();

    QDockWidget *debugDock = m_debugMessage->dockWidget();
    debugDock->setWindowTitle(tr("Print"));
    addDockWidget(Qt::BottomDockWidgetArea, debugDock);
    m_debugMessage->setupDock();

    QDockWidget *statusDock = m_statusView->dockWidget();
    statusDock->setWindowTitle(tr("Status"));
    addDockWidget(Qt::BottomDockWidgetArea, statusDock);
    m_statusView->setupDock();

    m_dockList << deviceDock << debugDock << statusDock;
    deviceDock->setObjectName(QStringLiteral("deviceDock"));
    debugDock->setObjectName(QStringLiteral("debugMessageDock"));
    statusDock->setObjectName(QStringLiteral("statusViewDock"));

    refreshDockActions();
    for (QDockWidget *dock : qAsConst(m_dockList))
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::slotOfRefreshDockQaction);

    grid->addWidget(m_centerWidget->tabWidget());

    m_deviceListDock->createTree(tr("Controller"));
    m_deviceListDock->addTopItem(tr("Controller"), tr("3Axis-Controller"));
}

MainWindow::~MainWindow()
{
    // Deleting the docks must not call back into a half-destroyed window.
    for (QDockWidget *dock : qAsConst(m_dockList))
        disconnect(dock, nullptr, this, nullptr);

    delete m_centerWidget;
    delete m_deviceListDock;
    delete m_debugMessage;
    delete m_statusView;
    delete m_connectDevice;
    delete m_registry;
    delete m_connectServer;
    delete ui;
    TRACE << "main window destroyed";
    m_connectErrorText.clear();
    qDeleteAll(m_deviceList);
    m_deviceList.clear();
    qDeleteAll(m_openingList);
    m_openingList.clear();
    m_dockList.clear();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The connect dialog has no parent; left open it would keep the program
    // running after the main window has gone.
    m_connectDevice->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::refreshDockActions()
{
    ui->actionDeviceList->setChecked(!m_dockList.at(0)->isHidden());
    ui->actionDebugPrint->setChecked(!m_dockList.at(1)->isHidden());
    ui->actionStatusView->setChecked(!m_dockList.at(2)->isHidden());
}

void MainWindow::slotOfRefreshDockQaction(bool status)
{
    Q_UNUSED(status)
    if (!m_dockList.isEmpty())
        refreshDockActions();
}

// Index into m_dockList: 0 device dock, 1 debug message dock, 2 status dock.
void MainWindow::showOrHideDock(int index, bool check)
{
    if (m_dockList.isEmpty())
        return;
    m_dockList.at(index)->setVisible(check);
    refreshDockActions();
}

void MainWindow::slotOfShowOrHideDeviceDock(bool check)
{
    showOrHideDock(0, check);
}

void MainWindow::slotOfShowOrHideDebugDock(bool check)
{
    showOrHideDock(1, check);
}

void MainWindow::slotOfShowOrHideStatusDock(bool check)
{
    showOrHideDock(2, check);
}

void MainWindow::slotOfShowConnectDeviceDialog(bool check)
{
    Q_UNUSED(check)
    if (m_connectDevice && m_connectDevice->isHidden())
        m_connectDevice->show();
}

void MainWindow::changeLanguage(bool check)
{
    Q_UNUSED(check)
}

void MainWindow::slotOfCreateNewDeviceConnect(CONNECT_DEVICE info)
{
    if (info.type != TRX7150_DEVICE_TYPE)
        return;

    auto *record = new DEVICE_RECORD;
    record->name = QStringLiteral("TRX7150");
    std::memcpy(record->addr, info.addr, sizeof record->addr);
    record->addr[sizeof record->addr - 1] = '\0';
    record->port = info.port;
    record->text = info.text;
    record->type = info.type;

    // A connection still being opened keeps its id.
    int id = 0;
    for (const DEVICE_RECORD *device : qAsConst(m_deviceList))
        id = qMax(id, device->id + 1);
    for (const DEVICE_RECORD *device : qAsConst(m_openingList))
        id = qMax(id, device->id + 1);
    record->id = id;

    // The attempt runs on the controller's session; deviceOpened() follows.
    m_openingList.append(record);
    const int result = m_registry->open(record->id, record->addr, record->port);
    if (result != 0)
        deviceOpened(record->id, result);
}

void MainWindow::deviceOpened(int id, int result)
{
    DEVICE_RECORD *record = nullptr;
    for (int i = 0; i < m_openingList.size() && !record; ++i) {
        if (m_openingList.at(i)->id == id)
            record = m_openingList.takeAt(i);
    }
    if (!record)
        return;
    if (result != 0) {
        TRACE << "connect fail";
        delete record;
        m_debugMessage->addTextToStatusDock(
            QObject::tr("Connect Controller Failed：%1").arg(m_connectErrorText.value(result)), Qt::black);
        return;
    }

    m_deviceList.append(record);
    m_deviceListDock->addDeviceItem(tr("Controller"), *record);
    TRACE << "connect succuess";
    m_debugMessage->addTextToStatusDock(
        QObject::tr("Connect Success, Code：%1 Controller-IP：%2  Port：%3")
            .arg(record->id)
            .arg(QString::fromLocal8Bit(record->addr))
            .arg(record->port),
        Qt::black);
}

// One line per change of a controller's link, in red while it is down.
void MainWindow::reportLinkState(int id, int state)
{
    QString text;
    QColor color = Qt::red;
    switch (ControllerSession::LinkState(state)) {
    case ControllerSession::LinkState::NotAnswering:
        text = QObject::tr("Controller: %1 Not Answering, Reconnecting").arg(id);
        break;
    case ControllerSession::LinkState::Lost:
        text = QObject::tr("Controller: %1 Link Lost, Retrying").arg(id);
        break;
    case ControllerSession::LinkState::Reconnecting:
        text = QObject::tr("Controller: %1 Link Reopened, Sending Pending Stops And Reading Status").arg(id);
        color = Qt::black;
        break;
    case ControllerSession::LinkState::Connected:
        text = QObject::tr("Controller: %1 Link Restored").arg(id);
        color = Qt::black;
        break;
    default:
        return; // opening and closing have their own lines
    }
    m_debugMessage->addTextToStatusDock(text, color);
}

void MainWindow::slofOfCloseConnectDevice(bool check)
{
    Q_UNUSED(check)
    const QString text = m_deviceListDock->currentItemText(tr("Controller"));
    TRACE << "current item: " << text;
    const QStringList parts = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() > 1 && parts.at(0) == QLatin1String("TRX7150")) {
        TRACE << "close TRX7150 device";
        slotOfCloseDevice(TRX7150_DEVICE_TYPE, parts.at(1).toInt(nullptr, 10));
        m_deviceListDock->removeCurrentItem(tr("Controller"));
    }
}

void MainWindow::slotOfCloseDevice(int deviceType, int id)
{
    if (deviceType != TRX7150_DEVICE_TYPE)
        return;
    for (int i = 0; i < m_deviceList.size(); ++i) {
        if (m_deviceList.at(i)->id != id)
            continue;
        const int result = m_registry->close(id);
        if (result != 0) {
            TRACE << "close device fail " << result;
        } else {
            TRACE << "close device success";
            delete m_deviceList.takeAt(i);
            m_debugMessage->addTextToStatusDock(QObject::tr("Close Success"), Qt::black);
        }
        return;
    }
}

void MainWindow::slotOfLogin()
{
    if (m_serverSettings.serverAddress.isEmpty()) {
        slotOfServerSettings();
        return;
    }
    const int result = m_connectServer->connectToServer(m_serverSettings.serverAddress,
                                                        m_serverSettings.serverPort);
    m_debugMessage->addTextToStatusDock(result != 0 ? QObject::tr("Log in Server Failed")
                                                    : QObject::tr("Log in Server Success"),
                                        Qt::black);
}

void MainWindow::slotOfLogout()
{
    m_connectServer->disconnectFromServer();
}

void MainWindow::slotOfCmdInput(QString cmd)
{
    TRACE << "cmd " << cmd;
    const QByteArray record = ConnectServer::loginRecord(m_serverSettings.serverUser.toLocal8Bit(),
                                                         m_serverSettings.serverPassword.toLocal8Bit());
    m_connectServer->sendData(record.constData(), record.size());
}

void MainWindow::slotOfServerSettings()
{
    if (!m_serverSettingsDialog->isHidden())
        return;
    m_serverSettingsDialog->setSettings(m_serverSettings);
    m_serverSettingsDialog->show();
}

void MainWindow::applyServerSettings(const ServerSettings &settings)
{
    m_serverSettings = settings;
    m_serverSettings.save();
}
