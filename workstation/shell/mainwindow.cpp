/*
 * Builds the main window and routes signals between the connect dialog, the controller registry,
 * the device tree, the views and the docks. A connection request becomes a record in
 * m_openingList; deviceOpened() moves it to m_deviceList on success or deletes it on failure, and
 * closing the controller removes it again. The record's id ties together the registry's session,
 * the lists and the text of the tree item. Language changes come back through changeEvent(), which
 * renews the texts the form does not carry.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "centerwidget.h"
#include "connectfailure.h"
#include "controllerresult.h"
#include "connectserver.h"
#include "debugmessage.h"
#include "devicelistdock.h"
#include "fleetdock.h"
#include "fleetpage.h"
#include "jobhistorydock.h"
#include "programjobpanel.h"
#include "programopener.h"
#include "serversettingsdialog.h"
#include "shelltrace.h"
#include "statusview.h"
#include "trx7150.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMessageBox>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSettings>
#include <QIcon>
#include <QTabWidget>
#include <QTextCodec>
#include <QTreeWidgetItem>

#include <cstring>

// Messages below warning level stay off unless the logging rules enable this category.
Q_LOGGING_CATEGORY(lcMainWindow, "trx.mainwindow", QtWarningMsg)
#define TRACE SHELL_TRACE(lcMainWindow, "mainwindow")

static void initShellResources()
{
    // The resources live in a static library; make sure they are linked in.
    Q_INIT_RESOURCE(workstation);
    Q_INIT_RESOURCE(translations);
}

// The order matters: the helper objects exist before they are connected, the docks before their
// layout is restored, and the welcome label before refreshWelcome() is first called to some
// effect.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // This precedes the first use of a ":/" path, such as the window icon below.
    initShellResources();
    ui->setupUi(this);
    setWindowTitle(tr("Halvern Korvane-Controller"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/korvane_icon.png")));
    // QString's local 8-bit conversions follow this codec, so the controller addresses and login
    // data converted further down are treated as UTF-8 whatever the system locale.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // Objects created here without a parent are deleted by hand in the destructor, in an order
    // that matters there.
    m_centerWidget = new CenterWidget;
    m_deviceListDock = new DeviceListDock(this);
    m_debugMessage = new DebugMessage;
    m_statusView = new StatusView;
    m_connectDevice = new ConnectDevice;
    m_registry = new TRX7150;
    m_connectServer = new ConnectServer;
    // Connected before any login can start; slotOfLogin() calls the same method directly when an
    // attempt cannot even begin.
    connect(m_connectServer, &ConnectServer::loginFinished, this, &MainWindow::reportLogin);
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
    connect(m_centerWidget, &CenterWidget::jobStatus, m_statusView, &StatusView::setJob);
    connect(ui->actionLogin, &QAction::triggered, this, &MainWindow::slotOfLogin);
    connect(ui->actionLogout, &QAction::triggered, this, &MainWindow::slotOfLogout);
    connect(m_debugMessage, &DebugMessage::cmdInput, this, &MainWindow::slotOfCmdInput);
    // The outcome of an attempt started in slotOfCreateNewDeviceConnect() arrives here, matched to
    // its record by the id.
    connect(m_registry, &TRX7150::opened, this, &MainWindow::deviceOpened);
    connect(m_registry, &TRX7150::linkStateChanged, this,
            [this](int id, ControllerSession::LinkState state) { reportLinkState(id, int(state)); });
    m_centerWidget->setRegistry(m_registry);
    connect(ui->actionServerSettings, &QAction::triggered, this, &MainWindow::slotOfServerSettings);
    connect(m_serverSettingsDialog, &ServerSettingsDialog::settingsConfirmed, this,
            &MainWindow::applyServerSettings);

    setDockNestingEnabled(true);
    auto *grid = new QGridLayout(ui->centralWidget);

    // Each dock goes through the same steps: dockWidget() yields it, addDockWidget() places it,
    // and setupDock() fills it. For the device dock setupDock() does nothing before dockWidget()
    // has been called.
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

    // The position in this list is the index used by showOrHideDock(), refreshDockActions() and
    // retranslateShell(); a dock added in front would shift them all.
    m_dockList << deviceDock << debugDock << statusDock;
    // saveState() and restoreState() recognise docks by object name, so a renamed dock loses its
    // saved place.
    deviceDock->setObjectName(QStringLiteral("deviceDock"));
    debugDock->setObjectName(QStringLiteral("debugMessageDock"));
    statusDock->setObjectName(QStringLiteral("statusViewDock"));

    // The history comes first because openFleet() hands it to the fleet page, and both come before
    // refreshDockActions(), which reads the history dock without a null check.
    openJobHistory();
    openFleet();

    refreshDockActions();
    for (QDockWidget *dock : qAsConst(m_dockList))
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::slotOfRefreshDockQaction);

    // The tabs and the welcome label share one grid cell; refreshWelcome() shows one and hides the
    // other.
    grid->addWidget(m_centerWidget->tabWidget(), 0, 0);
    // Without a device view the centre says how to get one.
    m_welcome = new QLabel(ui->centralWidget);
    m_welcome->setObjectName(QStringLiteral("lbWelcome"));
    m_welcome->setAlignment(Qt::AlignCenter);
    m_welcome->setWordWrap(true);
    m_welcome->setTextFormat(Qt::RichText);
    m_welcome->setMinimumSize(120, 60);
    grid->addWidget(m_welcome, 0, 0);
    connect(m_centerWidget->tabWidget(), &QTabWidget::currentChanged, this, &MainWindow::refreshWelcome);
    m_programOpener = new ProgramOpener(m_centerWidget->tabWidget(), this);
    connect(m_programOpener, &ProgramOpener::debugMessage, m_debugMessage, &DebugMessage::addTextToStatusDock);

    // The tree keeps the name it was created with whatever the language.
    m_treeName = tr("Controller");
    m_deviceListDock->createTree(m_treeName);
    m_deviceListDock->addTopItem(m_treeName, tr("3Axis-Controller"));

    // The exclusive group keeps one language entry ticked. actionChangeLanguage is the English
    // one: its slot, changeLanguage(), selects English.
    auto *languages = new QActionGroup(this);
    languages->setExclusive(true);
    languages->addAction(ui->actionChangeLanguage);
    languages->addAction(ui->actionChinese);
    ui->actionChangeLanguage->setChecked(true);
    connect(ui->actionChinese, &QAction::triggered, this, [this]() { setLanguage(Language::Chinese); });
    refreshWelcome();

    // The tool bar carries no tools; it would only take height.
    ui->mainToolBar->hide();
    // Restoring comes last because a saved state can only be applied to docks that already exist
    // in the window.
    restoreWindowLayout();
}

// The history opens once, before any device view; runs the last session left
// open are marked interrupted and said in the Print dock.
void MainWindow::openJobHistory()
{
    m_jobHistoryDock = new JobHistoryDock(this);
    QDockWidget *dock = m_jobHistoryDock->dockWidget();
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Shares a tab group with the status dock, so the bottom area gets no further column.
    tabifyDockWidget(m_dockList.at(2), dock);
    dock->hide();
    connect(ui->actionJobHistory, &QAction::triggered, m_jobHistoryDock, &JobHistoryDock::setVisible);
    connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::slotOfRefreshDockQaction);
    // On failure the window goes on without a history for the device views: the early return skips
    // setJobHistory() and the refresh after each run.
    if (!m_jobHistoryDock->open()) {
        m_debugMessage->addTextToStatusDock(
            tr("The job history cannot be opened: %1").arg(m_jobHistoryDock->lastError()), Qt::red);
        return;
    }
    const int interrupted = m_jobHistoryDock->history()->interruptedAtOpen();
    if (interrupted > 0)
        m_debugMessage->addTextToStatusDock(
            tr("Runs the last session left open, now marked interrupted: %1").arg(interrupted), Qt::darkYellow);
    m_centerWidget->setJobHistory(m_jobHistoryDock->history());
    connect(m_centerWidget, &CenterWidget::jobRunEnded, m_jobHistoryDock, &JobHistoryDock::refresh);
}

// The fleet follows every session of the registry; a double-click on a row
// opens the controller's view, whose job panel then feeds the row's job.
void MainWindow::openFleet()
{
    m_fleetDock = new FleetDock(this, this);
    QDockWidget *dock = m_fleetDock->dockWidget();
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    tabifyDockWidget(m_dockList.at(2), dock);
    dock->hide();
    FleetPage *page = m_fleetDock->page();
    page->setRegistry(m_registry);
    page->setJobHistory(m_jobHistoryDock->history());
    connect(ui->actionFleet, &QAction::triggered, m_fleetDock, &FleetDock::setVisible);
    connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::slotOfRefreshDockQaction);
    connect(page, &FleetPage::debugMessage, m_debugMessage, &DebugMessage::addTextToStatusDock);
    connect(m_centerWidget, &CenterWidget::jobPanelOpened, page, &FleetPage::watchJobPanel);
    // Only controllers in m_deviceList get a view; an id whose connection is still being opened
    // matches nothing and the request is dropped.
    connect(page, &FleetPage::openRequested, this, [this](int id) {
        for (const DEVICE_RECORD *record : qAsConst(m_deviceList)) {
            if (record->id == id)
                m_centerWidget->openDeviceView(*record);
        }
    });
}

void MainWindow::openProgramFiles(const QStringList &paths)
{
    m_programOpener->open(paths);
}

MainWindow::~MainWindow()
{
    // Deleting the docks must not call back into a half-destroyed window.
    for (QDockWidget *dock : qAsConst(m_dockList))
        disconnect(dock, nullptr, this, nullptr);

    // The views go first, while the registry they were given and the docks that receive their
    // signals still exist.
    delete m_centerWidget;
    // After the device views: their monitors write into the history.
    delete m_jobHistoryDock;
    delete m_deviceListDock;
    delete m_debugMessage;
    delete m_statusView;
    delete m_connectDevice;
    delete m_registry;
    delete m_connectServer;
    delete ui;
    TRACE << "main window destroyed";
    qDeleteAll(m_deviceList);
    m_deviceList.clear();
    qDeleteAll(m_openingList);
    m_openingList.clear();
    m_dockList.clear();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Cancel on an unsaved program keeps the program running.
    if (!m_centerWidget->askToSaveAll()) {
        // Ignoring the event keeps the window open, and returning here leaves the saved layout and
        // the connect dialog untouched.
        event->ignore();
        return;
    }
    // Saved while the docks are still in place, once no unsaved program holds back the close.
    saveWindowLayout();
    // The connect dialog has no parent; left open it would keep the program
    // running after the main window has gone.
    m_connectDevice->close();
    QMainWindow::closeEvent(event);
}

// Geometry and dock layout of the last run; a missing or damaged entry keeps
// the form's layout.
void MainWindow::restoreWindowLayout()
{
    // A default QSettings finds its store through the organization and application names, which
    // main() sets before it creates the window.
    QSettings settings;
    restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
    if (!restoreState(settings.value(QStringLiteral("window/state")).toByteArray())) {
        // First run: the bottom docks leave most of the height to the device view.
        resizeDocks({m_dockList.at(1), m_dockList.at(2)}, {150, 150}, Qt::Vertical);
    }
    // The restored state may have shown or hidden docks, so the menu ticks are brought back in
    // line.
    refreshDockActions();
}

void MainWindow::saveWindowLayout()
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("window/state"), saveState());
}

// Uses isHidden() rather than isVisible(): before the window is shown, as in the constructor,
// isVisible() is false for every dock and would clear all the ticks. setChecked() does not emit
// triggered(), so updating a tick does not run the show-or-hide slots.
void MainWindow::refreshDockActions()
{
    ui->actionDeviceList->setChecked(!m_dockList.at(0)->isHidden());
    ui->actionDebugPrint->setChecked(!m_dockList.at(1)->isHidden());
    ui->actionStatusView->setChecked(!m_dockList.at(2)->isHidden());
    ui->actionJobHistory->setChecked(!m_jobHistoryDock->dockWidget()->isHidden());
    // The history dock's visibility signal is connected before openFleet() creates the fleet dock,
    // hence the null check.
    ui->actionFleet->setChecked(m_fleetDock && !m_fleetDock->dockWidget()->isHidden());
}

// The argument is ignored because visibilityChanged(false) is also sent when a dock merely lies
// behind another tab. The tick should stay then, so the hidden state is read afresh.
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

// A dialog that is already open is left as it is.
void MainWindow::slotOfShowConnectDeviceDialog(bool check)
{
    Q_UNUSED(check)
    if (m_connectDevice && m_connectDevice->isHidden())
        m_connectDevice->show();
}

void MainWindow::changeLanguage(bool check)
{
    Q_UNUSED(check)
    setLanguage(Language::English);
}

// The catalogues are embedded; the English one corrects the spelling of the
// source texts. Installing a catalogue sends every widget a language change.
void MainWindow::setLanguage(Language language)
{
    // The new catalogue is loaded before the old one is removed, so that a failed load returns
    // with the present translators still installed.
    const bool chinese = language == Language::Chinese;
    auto *translator = new QTranslator(this);
    if (!translator->load(chinese ? QStringLiteral(":/lan/TRX7150_Chinese.qm")
                                  : QStringLiteral(":/lan/TRX7150_English.qm"))) {
        TRACE << "catalogue not loaded";
        delete translator;
        return;
    }
    // Qt's own texts (dialog buttons, file dialogs) where Qt ships them.
    auto *qtTranslator = new QTranslator(this);
    // English needs no Qt catalogue, since Qt's source texts are English. A missing Chinese one is
    // not an error: Qt's own texts then stay untranslated while the program's are still switched.
    if (!chinese
        || !qtTranslator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete qtTranslator;
        qtTranslator = nullptr;
    }
    // Both old translators leave before the new pair is installed, otherwise texts missing from
    // the new catalogue would still be found in the old one.
    for (QTranslator *old : {m_translator, m_qtTranslator}) {
        if (old) {
            QCoreApplication::removeTranslator(old);
            delete old;
        }
    }
    m_translator = translator;
    m_qtTranslator = qtTranslator;
    m_language = language;
    // Qt searches the translator installed last first, so the program's own catalogue goes in
    // after Qt's and wins where both know a text.
    if (m_qtTranslator)
        QCoreApplication::installTranslator(m_qtTranslator);
    QCoreApplication::installTranslator(m_translator);
    // Every window takes the new texts now, not on the next turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    (chinese ? ui->actionChinese : ui->actionChangeLanguage)->setChecked(true);
    // restoreLanguage() reads this value at the next start.
    QSettings().setValue(QStringLiteral("language"), chinese ? QStringLiteral("zh") : QStringLiteral("en"));
}

// Called by main() after the constructor, because the language change it sets off ends in
// retranslateShell(), which needs the docks. Anything but "zh", including no entry on a first run,
// selects English.
void MainWindow::restoreLanguage()
{
    const QString saved = QSettings().value(QStringLiteral("language")).toString();
    setLanguage(saved == QLatin1String("zh") ? Language::Chinese : Language::English);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateShell();
}

// Texts the form does not carry: title, docks, tree, status headers, centre.
void MainWindow::retranslateShell()
{
    // The form's texts are renewed first; refreshWelcome() at the end reads the menu titles from
    // them.
    ui->retranslateUi(this);
    setWindowTitle(tr("Halvern Korvane-Controller"));
    if (m_dockList.size() == 3) {
        m_dockList.at(0)->setWindowTitle(tr("Device"));
        m_dockList.at(1)->setWindowTitle(tr("Print"));
        m_dockList.at(2)->setWindowTitle(tr("Status"));
    }
    // The lookup uses the object name given at creation, so the visible header can change language
    // without the tree being lost.
    if (auto *tree = findChild<QTreeWidget *>(m_treeName)) {
        tree->setHeaderLabels({tr("Controller")});
        if (QTreeWidgetItem *top = tree->topLevelItem(0))
            top->setText(0, tr("3Axis-Controller"));
    }
    m_statusView->retranslate();
    m_jobHistoryDock->retranslate();
    m_fleetDock->retranslate();
    refreshWelcome();
}

// Chooses between the tabs and the welcome text. It must be called whenever the number of tabs,
// the list of connected controllers or the language changes; tab changes reach it through
// currentChanged, the others through explicit calls.
void MainWindow::refreshWelcome()
{
    if (!m_welcome)
        return;
    QTabWidget *tabs = m_centerWidget->tabWidget();
    const bool empty = tabs->count() == 0;
    tabs->setVisible(!empty);
    m_welcome->setVisible(empty);
    if (!empty)
        return;
    // Removes the mnemonic mark, which a label with rich text would show: "&Device" becomes
    // "Device".
    const QString menu = ui->menuDevice->title().remove(QLatin1Char('&'));
    const QString entry = ui->actionOpenDevice->text().remove(QLatin1Char('&'));
    const QString shortcut = ui->actionOpenDevice->shortcut().toString(QKeySequence::NativeText);
    QString text;
    // Connections still being opened are not in m_deviceList, so they count as no controller here.
    if (m_deviceList.isEmpty()) {
        // The texts are escaped because they go into HTML, and the three-argument arg() fills all
        // markers in one pass, so a percent sign in a menu text is not taken for a marker.
        text = tr("<h2>No controller connected</h2>"
                  "<p>Choose <b>%1 &gt; %2</b> (<b>%3</b>), enter the controller's address and port, "
                  "and press Confirm.</p>"
                  "<p>Then double-click the controller in the Device list to open its view.</p>")
                   .arg(menu.toHtmlEscaped(), entry.toHtmlEscaped(), shortcut.toHtmlEscaped());
    } else {
        text = tr("<h2>No device view open</h2>"
                  "<p>Double-click a controller in the Device list to open its view, or choose "
                  "<b>%1 &gt; %2</b> (<b>%3</b>) to connect another one.</p>")
                   .arg(menu.toHtmlEscaped(), entry.toHtmlEscaped(), shortcut.toHtmlEscaped());
    }
    m_welcome->setText(text);
}

// Turns the dialog's data into a record, gives it an id and starts the attempt. Until it is
// appended to m_openingList the record belongs to this method, so each earlier exit has to delete
// it.
void MainWindow::slotOfCreateNewDeviceConnect(CONNECT_DEVICE info)
{
    if (info.type != TRX7150_DEVICE_TYPE)
        return;

    auto *record = new DEVICE_RECORD;
    record->name = QStringLiteral("TRX7150");
    // Copies the full size of the record's field, so the source field must be at least that long;
    // the next line then forces a terminating zero.
    std::memcpy(record->addr, info.addr, sizeof record->addr);
    record->addr[sizeof record->addr - 1] = '\0';
    record->port = info.port;
    record->text = info.text;
    record->type = info.type;

    // A connection still being opened keeps its id.
    int id = 0;
    // The id is one above the highest in use, or 0 when there is none. With ids 0 and 2 connected
    // and 3 being opened the result is 4; the gap at 1 is not filled. If the highest id is closed,
    // its number is given out again.
    for (const DEVICE_RECORD *device : qAsConst(m_deviceList))
        id = qMax(id, device->id + 1);
    for (const DEVICE_RECORD *device : qAsConst(m_openingList))
        id = qMax(id, device->id + 1);
    record->id = id;

    // The library answers a second connection to the same address and port
    // with the code of a time-out; say what it is instead.
    for (const DEVICE_RECORD *device : m_deviceList + m_openingList) {
        // The addresses are compared as text, so a host name and the numeric address of the same
        // controller count as different.
        if (device->port == record->port && qstrcmp(device->addr, record->addr) == 0) {
            const QString reason = ConnectFailure::alreadyConnected(device->id);
            delete record;
            m_debugMessage->addTextToStatusDock(QObject::tr("Connect Controller Failed：%1").arg(reason),
                                                Qt::black);
            m_connectDevice->connectFinished(false, reason);
            return;
        }
    }

    // The attempt runs on the controller's session; deviceOpened() follows.
    m_openingList.append(record);
    // The record is already in m_openingList here because deviceOpened() finds it there by its id.
    // A non-zero return is reported through that same method, so every failed attempt ends in one
    // place.
    const int result = m_registry->open(record->id, record->addr, record->port);
    if (result != 0)
        deviceOpened(record->id, result);
}

// Takes the record out of m_openingList and then either deletes it or passes it to m_deviceList,
// so it has one owner throughout.
void MainWindow::deviceOpened(int id, int result)
{
    DEVICE_RECORD *record = nullptr;
    for (int i = 0; i < m_openingList.size() && !record; ++i) {
        if (m_openingList.at(i)->id == id)
            record = m_openingList.takeAt(i);
    }
    // An id no longer waiting has been dealt with before; a second report of the same attempt
    // stops here.
    if (!record)
        return;
    if (result != 0) {
        TRACE << "connect fail " << result;
        const QString reason = ConnectFailure::reason(result);
        delete record;
        m_debugMessage->addTextToStatusDock(QObject::tr("Connect Controller Failed：%1").arg(reason),
                                            Qt::black);
        m_connectDevice->connectFinished(false, reason);
        return;
    }
    m_connectDevice->connectFinished(true, QString());

    // The record joins the list before refreshWelcome(), which picks its text by whether the list
    // is empty.
    m_deviceList.append(record);
    m_deviceListDock->addDeviceItem(m_treeName, *record);
    // Reached only after a successful open, so a mistyped target is not remembered here.
    ConnectDevice::rememberTarget(QString::fromLatin1(record->addr), record->port);
    refreshWelcome();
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
    // Red is the starting value for the two states in which the link is down; the other two set
    // black.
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

// Reads the controller from the text of the selected tree item, then asks about unsaved programs,
// then about undelivered stops, and only then closes. Refusing either question leaves the
// connection, the list and the tree unchanged.
void MainWindow::slofOfCloseConnectDevice(bool check)
{
    Q_UNUSED(check)
    const QString text = m_deviceListDock->currentItemText(m_treeName);
    TRACE << "current item: " << text;
    // An item text "TRX7150-2-addr-port" gives "TRX7150" and "2" as its first parts; a dash inside
    // the address only affects later parts. The root item "3Axis-Controller" also splits in two
    // but fails the name check, and with nothing selected there is a single empty part. A change
    // to the text in DeviceTreeItem::setRecord() or to the record's name must be matched here.
    const QStringList parts = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() > 1 && parts.at(0) == QLatin1String("TRX7150")) {
        // Closing the connection ends the programs' way to the controller:
        // unsaved edits are asked about first; Cancel closes nothing.
        if (!m_centerWidget->askToSaveDevice(parts.at(0) + QLatin1Char('-') + parts.at(1)))
            return;
        if (!confirmCloseWithPendingStop(parts.at(1).toInt(nullptr, 10)))
            return;
        TRACE << "close TRX7150 device";
        const int id = parts.at(1).toInt(nullptr, 10);
        slotOfCloseDevice(TRX7150_DEVICE_TYPE, id);
        // A failed close leaves the controller connected: it stays listed.
        if (m_registry->session(id))
            return;
        // Follows the close because slotOfCloseDevice() only updates m_deviceList; the tree has to
        // be brought in line separately.
        m_deviceListDock->removeCurrentItem(m_treeName);
        refreshWelcome();
    }
}

// A stop still waiting for a link that is down would be given up with the
// connection: the operator decides, and the log says so in red.
bool MainWindow::confirmCloseWithPendingStop(int id)
{
    ControllerSession *session = m_registry->session(id);
    // Without a session, or with neither an axis stop nor a program stop waiting, there is nothing
    // to lose and the close goes on without a question.
    if (!session || (session->pendingStops() == 0 && !session->programStopPending()))
        return true;
    const auto answer = QMessageBox::warning(
        this, QObject::tr("Close Controller"),
        QObject::tr("Controller: %1 has not received a stop yet (its link is down). Closing gives it up "
                    "and the axis may keep moving. Close anyway?")
            .arg(id),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only an explicit Yes goes on; No is also the default button, so pressing Enter keeps the
    // connection.
    if (answer != QMessageBox::Yes)
        return false;
    m_debugMessage->addTextToStatusDock(
        QObject::tr("Controller: %1 Closed With A Stop Not Delivered, Check The Machine").arg(id), Qt::red);
    return true;
}

// Closes the session first and deletes the record only when that succeeded. After a failure the
// record stays in m_deviceList, so the controller can still be opened from the fleet and closed
// again later.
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
            m_debugMessage->addTextToStatusDock(
                ControllerResult::failure(id, QObject::tr("Close"), result), Qt::red);
        } else {
            TRACE << "close device success";
            // Removing an entry inside the loop is possible because the method returns right after
            // the match; ids are unique, so there is no second one to look for.
            delete m_deviceList.takeAt(i);
            m_debugMessage->addTextToStatusDock(QObject::tr("Close Success"), Qt::black);
        }
        return;
    }
}

void MainWindow::slotOfLogin()
{
    // Without a server address the settings dialog opens instead. Confirming it does not log in by
    // itself; the user chooses Login again.
    if (m_serverSettings.serverAddress.isEmpty()) {
        slotOfServerSettings();
        return;
    }
    // The attempt runs without holding the window; loginFinished() reports it.
    const int result = m_connectServer->connectToServer(m_serverSettings.serverAddress,
                                                        m_serverSettings.serverPort);
    // A non-zero result means that the attempt did not start, so it is reported here at once.
    if (result != 0)
        reportLogin(result);
}

// Zero is success; every other code gives the same failure line, without the number.
void MainWindow::reportLogin(int result)
{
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
    // An open dialog is not filled again, which would overwrite what the user is typing.
    if (!m_serverSettingsDialog->isHidden())
        return;
    // Filled on each opening, so edits abandoned earlier do not reappear.
    m_serverSettingsDialog->setSettings(m_serverSettings);
    m_serverSettingsDialog->show();
}

void MainWindow::applyServerSettings(const ServerSettings &settings)
{
    // The next login uses the new values; a server connection already made is not touched here.
    m_serverSettings = settings;
    m_serverSettings.save();
}
