#include "trx7150view.h"
#include "ui_trx7150view.h"

#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QRectF>
#include <QSettings>
#include <QShowEvent>

#include "aboutpage.h"
#include "axispanel.h"
#include "controllerresult.h"
#include "curvespage.h"
#include "drawhostpage.h"
#include "drawpage.h"
#include "interpolationpage.h"
#include "iopage.h"
#include "machinepage.h"
#include "manualpage.h"
#include "parameterpage.h"
#include "programhostpage.h"
#include "programpage.h"
#include "rehearsalpanel.h"
#include "trx7150.h"

Q_LOGGING_CATEGORY(lcTrx7150View, "trx.trx7150view", QtWarningMsg)

// qCDebug tests the category before anything is formatted.
#define VIEW_TRACE()                                                                    \
    qCDebug(lcTrx7150View).noquote().nospace() << "[trx7150view:" << __func__ << ":" \
                                               << __LINE__ << "] "

namespace {

constexpr int kFileNameSlot = int(sizeof(machine_status::file_name[0]));
constexpr int kFirmwareTransfer = 1;
constexpr int kProgramTransfer = 2;

const QColor kRed(255, 0, 0, 255);

// A readout: fixed decimals, so digits stay in their columns.
QString realText(float value)
{
    return QString::number(double(value), 'f', 3);
}

const char *const kAxisLetters[] = {"X", "Y", "Z"};

} // namespace

TRX7150View::TRX7150View(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TRX7150View)
{
    ui->setupUi(this);

    qRegisterMetaType<machine_status>("struct machine_status");

    ui->pgTransfer->hide();
    ui->pbCancelTransfer->hide();

    for (DevicePage *page : pages()) {
        QObject::connect(page, &DevicePage::debugMessage, this, &TRX7150View::debugMessage);
        QObject::connect(page, &DevicePage::stopKept, this, &TRX7150View::showLinkState);
    }
    QObject::connect(ui->machineTab, &MachinePage::profileSaved, this, &TRX7150View::profileSaved);
    QObject::connect(ui->machineTab, &MachinePage::softLimitsAsked, this, [this] {
        if (m_session)
            m_session->readParameters();
    });
    QObject::connect(ui->autoTab, &ProgramHostPage::downloadStarted, this,
                     [this] { transferStarted(kProgramTransfer, 0); });
    QObject::connect(ui->aboutTab, &AboutPage::firmwareUpdateStarted, this,
                     [this](qint64 bytes) { transferStarted(kFirmwareTransfer, bytes); });
    // The program a drawing's import writes opens in the editor as the current tab.
    QObject::connect(ui->graphTab->drawPage(), &DrawPage::programReady, ui->autoTab,
                     &ProgramHostPage::openWrittenProgram);
    ui->realtimecurveTab->setAskExportPath([this](const QString &kind) {
        return askCurveExportPath(QStringLiteral("%1-%2.csv").arg(objectName(), kind));
    });

    connectControls();
    setAccessibleNames();
    setUpReadouts();
    DevicePage::keepDisabledLook(this);
    showLinkState();

    setTextSize(10);
    alignLiveRows();

    // A jog runs only while its button is held: watch the buttons for the
    // ways a press can end without a release.
    for (QAbstractButton *button : {ui->pbXF, ui->pbXR, ui->pbYF, ui->pbYR, ui->pbZF, ui->pbZR})
        button->installEventFilter(this);
}

TRX7150View::~TRX7150View()
{
    stopRunningJog();
    // The pages go with the view's children; nothing they say then reaches
    // a view that is half gone.
    for (DevicePage *page : pages())
        QObject::disconnect(page, nullptr, this, nullptr);
    delete ui;
    ui = nullptr;
    VIEW_TRACE() << "view " << objectName() << " destroyed";
}

QList<DevicePage *> TRX7150View::pages() const
{
    return {ui->jogTab, ui->interplyTab, ui->expandTab, ui->paraTab, ui->autoTab, ui->realtimecurveTab,
            ui->aboutTab, ui->graphTab, ui->machineTab};
}

AxisPanel *TRX7150View::axisPanel(int axis) const
{
    return ui->jogTab->axis(axis);
}

void TRX7150View::initPages()
{
    setPageTitles();
    for (QLineEdit *edit : {ui->leXRealPos, ui->leYRealPos, ui->leZRealPos, ui->leXRealSpeed,
                            ui->leYRealSpeed, ui->leZRealSpeed})
        edit->setReadOnly(true);
}

void TRX7150View::setPageTitles()
{
    ui->tw->setTabText(0, QObject::tr("Single-JOG"));
    ui->tw->setTabText(1, QObject::tr("Interply"));
    // A tab text reads "&" as a shortcut marker; double it so the title shows as written.
    ui->tw->setTabText(2, QObject::tr("IO&EXIO").replace(QLatin1Char('&'), QLatin1String("&&")));
    ui->tw->setTabText(3, QObject::tr("Para"));
    ui->tw->setTabText(4, QObject::tr("Auto"));
    ui->tw->setTabText(5, QObject::tr("RealtimeCurve"));
    ui->tw->setTabText(6, QObject::tr("About"));
    ui->tw->setTabText(7, QObject::tr("Draw"));
    ui->tw->setTabText(8, QObject::tr("Machine"));
    ui->realtimecurveTab->setPageTitles();
}

ProgramJobPanel *TRX7150View::jobPanel() const { return ui->autoTab->jobPanel(); }
RehearsalPanel *TRX7150View::rehearsalPanel() const { return ui->autoTab->rehearsalPanel(); }
StartFromRowAction *TRX7150View::startFromRow() const { return ui->autoTab->startFromRow(); }
SpeedCurve *TRX7150View::speedCurve() const { return ui->realtimecurveTab->speedCurve(); }
SpeedCurve *TRX7150View::posCurve() const { return ui->realtimecurveTab->posCurve(); }
void TRX7150View::createSpeedCurve() { ui->realtimecurveTab->createSpeedCurve(); }
void TRX7150View::createPosCurve() { ui->realtimecurveTab->createPosCurve(); }
void TRX7150View::refreshVersionInfo() { ui->aboutTab->readVersions(); }

void TRX7150View::setJobHistory(JobHistory *history)
{
    ui->autoTab->setJobHistory(history);
}

void TRX7150View::setDeviceInfo(int id, TRX7150 *registry)
{
    m_deviceId = id;
    if (!m_registry && registry) {
        m_registry = registry;
        // A connection opened again under this id brings the view back to life.
        QObject::connect(registry, &TRX7150::sessionAdded, this,
                         [this](int sessionId, ControllerSession *session) {
                             if (sessionId == m_deviceId)
                                 attachSession(session);
                         });
        QObject::connect(registry, &TRX7150::sessionRemoved, this, &TRX7150View::sessionRemoved);
    }
    if (m_registry)
        attachSession(m_registry->session(m_deviceId));
}

void TRX7150View::attachSession(ControllerSession *session)
{
    if (m_session == session) {
        for (DevicePage *page : pages())
            page->setDevice(m_deviceId, session);
        return;
    }
    if (m_session)
        QObject::disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    for (DevicePage *page : pages())
        page->setDevice(m_deviceId, session);
    if (session) {
        // The profile kept for this controller; its soft limits are read
        // from it as soon as the link is up.
        QSettings settings;
        m_profile = MachineProfile::load(settings, MachineProfile::key(session->address(), session->port()));
        m_limitsAsked = false;
        applyProfile();
        QObject::connect(session, &ControllerSession::parametersRead, this, &TRX7150View::parametersRead);
        QObject::connect(session, &ControllerSession::statusUpdated, this, &TRX7150View::sessionStatus);
        QObject::connect(session, &ControllerSession::linkStateChanged, this, &TRX7150View::showLinkState);
        QObject::connect(session, &ControllerSession::commandFinished, this, &TRX7150View::commandFinished);
        QObject::connect(session, &ControllerSession::transferProgress, this,
                         &TRX7150View::showTransferProgress);
        QObject::connect(session, &ControllerSession::transferFinished, this, &TRX7150View::transferFinished);
    }
    showLinkState();
}

void TRX7150View::sessionRemoved(int id)
{
    if (id != m_deviceId || !m_session)
        return;
    if (m_transferType != 0)
        transferFinished(m_transferType, ControllerSession::kNotSent, true);
    attachSession(nullptr);
    m_profile.clearSoftLimits();
    applyProfile();
    emitLinkOnlyStatus();
}

// The status row of a controller whose record is not current: the link
// column says why, the others are unknown.
void TRX7150View::emitLinkOnlyStatus()
{
    const int link = ControllerSession::statusLinkCode(
        m_session ? m_session->linkState() : ControllerSession::LinkState::Closed);
    emit status(objectName(), link, 0, 0, 0, 0);
}

void TRX7150View::showLinkState()
{
    const ControllerSession::LinkState state =
        m_session ? m_session->linkState() : ControllerSession::LinkState::Closed;
    const bool up = state == ControllerSession::LinkState::Connected;
    QString text = QObject::tr("Controller: %1 %2").arg(m_deviceId).arg(ControllerSession::linkStateText(state));
    const bool pending = m_session && (m_session->pendingStops() != 0 || m_session->programStopPending());
    if (pending)
        text += QObject::tr(" (stop pending)");
    ui->lbLinkState->setText(text);
    showReadoutsCurrent(up);
    ui->lbLinkState->setStyleSheet(up ? QString()
                                      : QStringLiteral("color: white; background-color: rgb(200, 30, 30);"
                                                       " font-weight: bold; padding: 2px;"));
    ui->pbReconnect->setVisible(m_session && !up && state != ControllerSession::LinkState::Closed);
    setMotionControlsEnabled(up);
    if (!up && m_registry && m_session)
        emitLinkOnlyStatus();
    // The soft limits come from the controller once its link is up.
    if (up && m_session && !m_limitsAsked) {
        m_limitsAsked = true;
        m_session->readParameters();
    }
}

// Controls that start something need the link; stops stay usable, a stop
// made while the link is down is sent first when it returns.
void TRX7150View::setMotionControlsEnabled(bool enabled)
{
    for (QWidget *control : {ui->pbXF, ui->pbXR, ui->pbYF, ui->pbYR, ui->pbZF, ui->pbZR, ui->pbXPause,
                             ui->pbYPause, ui->pbZPause})
        control->setEnabled(enabled);
    const bool transfer = m_transferType != 0;
    for (DevicePage *page : pages())
        page->setLinkUp(enabled, transfer);
}

// ---- live status ---------------------------------------------------------

// Asks for a status read now; the record arrives through the session.
void TRX7150View::refreshData()
{
    if (!m_registry)
        return;
    if (!m_session || !m_session->isLinkUp()) {
        emitLinkOnlyStatus();
        return;
    }
    m_session->requestStatus();
}

void TRX7150View::refreshMachineData(machine_status info)
{
    showRecord(info);
    accountRecord(info);
}

// A record from the session: a view that is not on screen (another device
// tab is current) keeps only the newest record and shows it when it
// appears; the curves and the status row follow every record.
void TRX7150View::sessionStatus(const machine_status &info)
{
    if (isVisible()) {
        showRecord(info);
    } else {
        m_deferredRecord = info;
        m_recordDeferred = true;
    }
    accountRecord(info);
}

void TRX7150View::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_recordDeferred) {
        m_recordDeferred = false;
        showRecord(m_deferredRecord);
    }
}

void TRX7150View::showRecord(const machine_status &info)
{
    m_lastRecordTime = QTime::currentTime();
    showReadoutsCurrent(!m_session || m_session->isLinkUp());
    QLineEdit *const positions[] = {ui->leXRealPos, ui->leYRealPos, ui->leZRealPos};
    QLineEdit *const speeds[] = {ui->leXRealSpeed, ui->leYRealSpeed, ui->leZRealSpeed};
    QPushButton *const pauses[] = {ui->pbXPause, ui->pbYPause, ui->pbZPause};
    for (int axis = 0; axis < 3; ++axis) {
        positions[axis]->setText(realText(info.real_pos[axis]));
        speeds[axis]->setText(realText(info.real_speed[axis]));
        pauses[axis]->setText((info.axis_status[axis] & TRX7150_AXIS_PAUSED) ? QObject::tr("Resume")
                                                                              : QObject::tr("Pause"));
    }

    // A slot holds at most 30 bytes; a name filling it has no terminator.
    QStringList names;
    for (const auto &slot : info.file_name) {
        const int length = int(qstrnlen(slot, kFileNameSlot));
        if (length > 0)
            names << QString::fromUtf8(slot, length);
    }
    ui->autoTab->showStoredPrograms(names);
    ui->expandTab->showRecord(info);
}

void TRX7150View::accountRecord(const machine_status &info)
{
    ++m_refreshCount;
    ui->realtimecurveTab->addRecord(info);
    emit status(objectName(), 1, int(info.device_status), int(info.axis_status[0]), int(info.axis_status[1]),
                int(info.axis_status[2]));
}

void TRX7150View::setTextSize(int size)
{
    QFont font = ui->pbXF->font();
    font.setPixelSize(size);
    ui->pbXF->setFont(font);
}

void TRX7150View::run()
{
}

void TRX7150View::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!ui)
        return;
    switch (event->type()) {
    case QEvent::LanguageChange:
        // The pages retranslate themselves.
        ui->retranslateUi(this);
        setPageTitles();
        showLinkState();
        VIEW_TRACE() << "language changed";
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            stopRunningJog();
        break;
    default:
        break;
    }
}

void TRX7150View::hideEvent(QHideEvent *event)
{
    // Switching or closing the device tab hides the view.
    stopRunningJog();
    QWidget::hideEvent(event);
}

bool TRX7150View::eventFilter(QObject *watched, QEvent *event)
{
    // A held jog button would take Escape as its release; it is All Stop.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                allStop();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
        stopRunningJog();
    return QWidget::eventFilter(watched, event);
}

QString TRX7150View::askCurveExportPath(const QString &suggested)
{
    return QFileDialog::getSaveFileName(this, QObject::tr("Export Curve"), suggested, QObject::tr("CSV(*.csv)"));
}

// ---- the live rows' jog -------------------------------------------------------

void TRX7150View::jog(int axis, float direction, QAbstractButton *button)
{
    if (!axisPanel(axis)->jog(direction, button))
        return;
    m_jogAxis = axis;
    m_jogInterruptedAxis = -1;
}

void TRX7150View::jogReleased(int axis)
{
    if (m_jogInterruptedAxis == axis) {
        // The stop went out when the press was interrupted.
        m_jogInterruptedAxis = -1;
        return;
    }
    if (m_jogAxis == axis)
        m_jogAxis = -1;
    axisPanel(axis)->stop();
}

void TRX7150View::stopRunningJog()
{
    const int axis = endRunningJog();
    if (axis >= 0 && ui)
        axisPanel(axis)->stop();
}

// Ends the press of a held jog button without sending anything; the axis
// that was jogging, or -1.
int TRX7150View::endRunningJog()
{
    if (m_jogAxis < 0)
        return -1;
    const int axis = m_jogAxis;
    m_jogAxis = -1;
    m_jogInterruptedAxis = axis;
    VIEW_TRACE() << "jog of axis " << axis << " interrupted";
    if (ui) {
        // The press is over: a late release must not count again.
        for (QAbstractButton *button : {ui->pbXF, ui->pbXR, ui->pbYF, ui->pbYR, ui->pbZF, ui->pbZR})
            button->setDown(false);
    }
    return axis;
}

// ---- transfers, stops and the link bar ------------------------------------------

void TRX7150View::parametersRead(int code, const device_para &para)
{
    if (code != 0)
        return;   // the parameter page says why
    m_profile.setSoftLimits(para.soft_limit_max, para.soft_limit_min);
    applyProfile();
}

void TRX7150View::profileSaved(const MachineProfile &profile)
{
    const MachineProfile::SoftLimits limits = m_profile.softLimits();
    m_profile = profile;
    m_profile.setSoftLimits(limits);
    if (m_session) {
        QSettings settings;
        m_profile.save(settings, MachineProfile::key(m_session->address(), m_session->port()));
    }
    applyProfile();
}

void TRX7150View::applyProfile()
{
    ui->machineTab->showProfile(m_profile);
    ui->autoTab->programPage()->setMachineProfile(m_profile);
    ui->graphTab->drawPage()->setHeights(m_profile.travelHeight(), m_profile.workHeight());
    const MachineProfile::SoftLimits &limits = m_profile.softLimits();
    if (limits.known)
        ui->autoTab->rehearsalPanel()->setSoftLimits(limits.max.data(), limits.min.data());
    // The Draw page shows (and warns about) the machine's X/Y soft limits;
    // a range that is empty on either axis says nothing and is left out.
    const bool limited = limits.applies(0) && limits.applies(1);
    ui->graphTab->drawPage()->setSoftLimits(limited ? QRectF(QPointF(limits.min[0], limits.min[1]),
                                                             QPointF(limits.max[0], limits.max[1]))
                                                    : QRectF());
}

void TRX7150View::transferStarted(int type, qint64 total)
{
    m_transferType = type;
    showTransferProgress(0, total);
}

void TRX7150View::showTransferProgress(qint64 sent, qint64 total)
{
    if (m_transferType == 0)
        return;
    // The bar counts kilobytes so that files above 2 GB still fit its range.
    const int scale = total > (qint64(1) << 30) ? 1024 : 1;
    ui->pgTransfer->setRange(0, int(qMax<qint64>(total / scale, 1)));
    ui->pgTransfer->setValue(int(qMin(sent, total) / scale));
    ui->pgTransfer->setFormat(QObject::tr("%1 of %2 bytes").arg(sent).arg(total));
    ui->pgTransfer->show();
    ui->pbCancelTransfer->show();
    setMotionControlsEnabled(m_session && m_session->isLinkUp());
}

void TRX7150View::transferFinished(int type, int code, bool cancelled)
{
    Q_UNUSED(type)
    const int finishedType = m_transferType;
    m_transferType = 0;
    ui->pgTransfer->hide();
    ui->pbCancelTransfer->hide();
    setMotionControlsEnabled(m_session && m_session->isLinkUp());
    if (finishedType == kFirmwareTransfer)
        ui->aboutTab->firmwareUpdateFinished(code, cancelled);
    else if (finishedType == kProgramTransfer)
        ui->autoTab->downloadFinished(code, cancelled);
}

void TRX7150View::cancelTransfer()
{
    if (m_session)
        m_session->cancelTransfer();
}

void TRX7150View::reconnect()
{
    if (m_session)
        m_session->reconnectNow();
}

void TRX7150View::allStop()
{
    // All Stop stops the held jog's axis with the others.
    const int jogging = endRunningJog();
    if (!m_session) {
        if (jogging >= 0)
            axisPanel(jogging)->stop();
        return;
    }
    m_session->allStop();
    if (!m_session->isLinkUp())
        showLinkState();
}

// Escape that nothing in front used is All Stop. An open cell editor, a
// drop-down or type-ahead list and a dialog take their Escape themselves
// (they close without a change), so it never reaches the view; anywhere
// else in the view it travels up from the focused control to here.
void TRX7150View::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            allStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Results of the motion and output requests; successes stay silent. The
// pages hear the results of their own other requests.
void TRX7150View::commandFinished(ControllerSession::Command command, int code)
{
    using C = ControllerSession::Command;
    switch (command) {
    case C::Jog: case C::Home: case C::Stop: case C::Pause: case C::Resume: case C::Line2:
    case C::Line3: case C::Arc2: case C::Output: case C::AllStop:
        if (code != 0)
            emit debugMessage(ControllerResult::failure(m_deviceId, command, code), kRed);
        if (command == C::Stop || command == C::AllStop)
            showLinkState(); // a pending stop went out
        break;
    case C::WriteParameters:
        // What the controller holds now, soft limits included.
        if (code == 0 && m_session)
            m_session->readParameters();
        break;
    case C::StopProgram:
        showLinkState(); // a pending program stop went out
        break;
    default:
        break;
    }
}

// ---- program page -----------------------------------------------------------------

QStringList TRX7150View::unsavedPrograms() const { return ui->autoTab->programPage()->unsavedPrograms(); }
bool TRX7150View::askToSaveAll() { return ui->autoTab->programPage()->askToSaveAll(); }
void TRX7150View::createNewFile(QString name) { ui->autoTab->createNewFile(name); }
void TRX7150View::removeFileTab(int index) { ui->autoTab->removeFileTab(index); }
void TRX7150View::tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos)
{
    ui->autoTab->tableWidgetItemDoubleClick(item, pos);
}
void TRX7150View::saveCurrentFile(QString dir) { ui->autoTab->saveCurrentFile(dir); }

// ---- header ------------------------------------------------------------------------

// What a screen reader announces, and how tests and scripts find a control:
// English, beginning with the axis (listed in the README). The pages name
// their own controls.
void TRX7150View::setAccessibleNames()
{
    ui->lbLinkState->setAccessibleName(QStringLiteral("Link state"));
    ui->pbReconnect->setAccessibleName(QStringLiteral("Link reconnect"));
    ui->pgTransfer->setAccessibleName(QStringLiteral("Transfer progress"));
    ui->pbCancelTransfer->setAccessibleName(QStringLiteral("Transfer cancel"));
    ui->pbAllStop->setAccessibleName(QStringLiteral("All stop"));
    ui->tw->setAccessibleName(QStringLiteral("Pages"));
    const struct
    {
        QWidget *position, *speed, *forward, *reverse, *stop, *pause;
    } rows[] = {
        {ui->leXRealPos, ui->leXRealSpeed, ui->pbXF, ui->pbXR, ui->pbXStop, ui->pbXPause},
        {ui->leYRealPos, ui->leYRealSpeed, ui->pbYF, ui->pbYR, ui->pbYStop, ui->pbYPause},
        {ui->leZRealPos, ui->leZRealSpeed, ui->pbZF, ui->pbZR, ui->pbZStop, ui->pbZPause},
    };
    for (int axis = 0; axis < 3; ++axis) {
        const QString a = QLatin1String(kAxisLetters[axis]) + QLatin1Char(' ');
        rows[axis].position->setAccessibleName(a + QStringLiteral("position"));
        rows[axis].speed->setAccessibleName(a + QStringLiteral("speed"));
        rows[axis].forward->setAccessibleName(a + QStringLiteral("forward jog"));
        rows[axis].reverse->setAccessibleName(a + QStringLiteral("reverse jog"));
        rows[axis].stop->setAccessibleName(a + QStringLiteral("stop"));
        rows[axis].pause->setAccessibleName(a + QStringLiteral("pause"));
    }
}

// Positions and speeds read like a machine's display: read-only, large
// fixed-decimal digits in aligned columns, each with its unit.
void TRX7150View::setUpReadouts()
{
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(17);
    digits.setBold(true);
    QHBoxLayout *const rows[] = {ui->horizontalLayoutXLive, ui->horizontalLayoutYLive, ui->horizontalLayoutZLive};
    QLineEdit *const positions[] = {ui->leXRealPos, ui->leYRealPos, ui->leZRealPos};
    QLineEdit *const speeds[] = {ui->leXRealSpeed, ui->leYRealSpeed, ui->leZRealSpeed};
    for (int axis = 0; axis < 3; ++axis) {
        for (QLineEdit *readout : {positions[axis], speeds[axis]}) {
            readout->setReadOnly(true);
            readout->setFocusPolicy(Qt::NoFocus);
            readout->setFont(digits);
            readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Wide while there is room; the window can still shrink.
            readout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            readout->setText(realText(0.0f));
            auto *unit = new QLabel(readout == positions[axis] ? QStringLiteral("mm") : QStringLiteral("mm/s"),
                                    this);
            unit->setObjectName(readout->objectName() + QStringLiteral("Unit"));
            rows[axis]->insertWidget(rows[axis]->indexOf(readout) + 1, unit);
        }
    }
    m_recordAge = new QLabel(this);
    m_recordAge->setObjectName(QStringLiteral("lbRecordAge"));
    m_recordAge->setAccessibleName(QStringLiteral("Readouts last record"));
    ui->horizontalLayoutLink->insertWidget(1, m_recordAge);

    // All Stop: the largest and clearest button of the view.
    ui->pbAllStop->setMinimumSize(160, 48);
    ui->pbAllStop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->pbAllStop->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(200, 20, 20); font-weight: bold;"
        " font-size: 20px; border: 3px solid rgb(120, 0, 0); border-radius: 6px; padding: 4px 16px; }"
        "QPushButton:pressed { background-color: rgb(140, 0, 0); }"));
    showReadoutsCurrent(false);
}

// The three live rows hold the same kinds of widgets in the same order;
// each one as wide as the widest of its column keeps the readouts of X, Y
// and Z under one another.
void TRX7150View::alignLiveRows()
{
    QHBoxLayout *const rows[] = {ui->horizontalLayoutXLive, ui->horizontalLayoutYLive, ui->horizontalLayoutZLive};
    const int columns = rows[0]->count();
    for (QHBoxLayout *row : rows) {
        if (row->count() != columns)
            return;
    }
    for (int column = 0; column < columns; ++column) {
        int width = 0;
        for (QHBoxLayout *row : rows) {
            QWidget *widget = row->itemAt(column)->widget();
            if (!widget || widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
                break;
            width = qMax(width, widget->sizeHint().width());
        }
        for (QHBoxLayout *row : rows) {
            if (QWidget *widget = row->itemAt(column)->widget())
                if (width > 0 && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Expanding)
                    widget->setMinimumWidth(width);
        }
    }
}

// While the link is down the readouts hold the last record: greyed, with
// its time beside the link line.
void TRX7150View::showReadoutsCurrent(bool current)
{
    if (!m_recordAge)
        return;
    // Every record passes here: nothing to do while the state holds.
    if (current == m_readoutsCurrent && m_readoutsStyled
        && (current || m_recordAge->property("shownTime") == m_lastRecordTime))
        return;
    m_readoutsCurrent = current;
    m_readoutsStyled = true;
    m_recordAge->setProperty("shownTime", m_lastRecordTime);
    const QString style = current
                              ? QStringLiteral("QLineEdit { color: rgb(120, 255, 120); background-color: rgb(20, 20, 20); }")
                              : QStringLiteral("QLineEdit { color: rgb(150, 150, 150); background-color: rgb(60, 60, 60); }");
    for (QLineEdit *readout : {ui->leXRealPos, ui->leYRealPos, ui->leZRealPos, ui->leXRealSpeed,
                               ui->leYRealSpeed, ui->leZRealSpeed})
        readout->setStyleSheet(style);
    if (current) {
        m_recordAge->clear();
        m_recordAge->hide();
    } else {
        m_recordAge->setText(m_lastRecordTime.isValid()
                                 ? QObject::tr("Stale: last record %1").arg(m_lastRecordTime.toString(QStringLiteral("hh:mm:ss")))
                                 : QObject::tr("No record yet"));
        m_recordAge->show();
    }
}

// ---- wiring -----------------------------------------------------------------------

void TRX7150View::connectControls()
{
    using B = QAbstractButton;
    struct LiveRow
    {
        QAbstractButton *forward, *reverse, *stop, *pause;
    };
    const LiveRow rows[] = {
        {ui->pbXF, ui->pbXR, ui->pbXStop, ui->pbXPause},
        {ui->pbYF, ui->pbYR, ui->pbYStop, ui->pbYPause},
        {ui->pbZF, ui->pbZR, ui->pbZStop, ui->pbZPause},
    };
    for (int axis = 0; axis < 3; ++axis) {
        QAbstractButton *forward = rows[axis].forward, *reverse = rows[axis].reverse;
        AxisPanel *panel = axisPanel(axis);
        QObject::connect(forward, &B::pressed, this, [this, axis, forward] { jog(axis, +1.0f, forward); });
        QObject::connect(reverse, &B::pressed, this, [this, axis, reverse] { jog(axis, -1.0f, reverse); });
        for (QAbstractButton *direction : {forward, reverse})
            QObject::connect(direction, &B::released, this, [this, axis] { jogReleased(axis); });
        QObject::connect(rows[axis].stop, &B::clicked, panel, &AxisPanel::stop);
        QObject::connect(rows[axis].pause, &B::clicked, panel, &AxisPanel::togglePause);
    }
    QObject::connect(ui->pbAllStop, &B::clicked, this, &TRX7150View::allStop);
    QObject::connect(ui->pbReconnect, &B::clicked, this, &TRX7150View::reconnect);
    QObject::connect(ui->pbCancelTransfer, &B::clicked, this, &TRX7150View::cancelTransfer);
}
