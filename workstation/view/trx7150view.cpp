#include "trx7150view.h"
#include "ui_trx7150view.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QShowEvent>
#include <QLoggingCategory>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QRectF>
#include <QTime>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include <array>
#include <type_traits>
#include <cstring>

#include "controllerresult.h"
#include "drawpage.h"
#include "fieldcheck.h"
#include "newfile.h"
#include "programjobpanel.h"
#include "rehearsalpanel.h"
#include "startfromrowaction.h"
#include "programpage.h"
#include "speedcurve.h"
#include "trx7150.h"

Q_LOGGING_CATEGORY(lcTrx7150View, "trx.trx7150view", QtWarningMsg)

// qCDebug tests the category before anything is formatted.
#define VIEW_TRACE()                                                                    \
    qCDebug(lcTrx7150View).noquote().nospace() << "[trx7150view:" << __func__ << ":" \
                                               << __LINE__ << "] "

namespace {

constexpr float kJogDistance = 99999.0f;
constexpr int kStopMode = 1;
constexpr int kModeRelative = 1;
constexpr int kModeAbsolute = 2;
constexpr int kFileNameSlot = int(sizeof(machine_status::file_name[0]));
constexpr int kIpField = int(sizeof(device_para::ip));

const QColor kBlack(0, 0, 0, 255);
const QColor kRed(255, 0, 0, 255);

// The widgets of one axis on the "Single-JOG" page.
struct AxisFields
{
    QLineEdit *targetPos;
    QLineEdit *targetSpeed;
    QLineEdit *targetAcc;
    QLineEdit *targetDec;
    QLineEdit *homeSpeed;
    QLineEdit *homeAccDec;
    QLineEdit *homeDir;
    QLineEdit *homeFall;
};

AxisFields axisFields(const Ui::TRX7150View *ui, int axis)
{
    switch (axis) {
    case 0:
        return {ui->leXTargetPos, ui->leXTargetSpeed, ui->leXTargetAcc, ui->leXTargetDec,
                ui->leXHomeSpeed, ui->leXHomeAccDec, ui->leXHomeDir, ui->leXHomeFall};
    case 1:
        return {ui->leYTargetPos, ui->leYTargetSpeed, ui->leYTargetAcc, ui->leYTargetDec,
                ui->leYHomeSpeed, ui->leYHomeAccDec, ui->leYHomeDir, ui->leYHomeFall};
    default:
        return {ui->leZTargetPos, ui->leZTargetSpeed, ui->leZTargetAcc, ui->leZTargetDec,
                ui->leZHomeSpeed, ui->leZHomeAccDec, ui->leZHomeDir, ui->leZHomeFall};
    }
}

// The parameter fields of one axis on the "Para" page.
struct AxisParaFields
{
    QLineEdit *lead;
    QLineEdit *div;
    QLineEdit *homeTime;
    QLineEdit *limitMax;
    QLineEdit *limitMin;
};

std::array<AxisParaFields, 3> axisParaFields(const Ui::TRX7150View *ui)
{
    return {{
        {ui->leXLead, ui->leXDiv, ui->leXHometime, ui->leXSoftLimitMax, ui->leXSoftLimitMin},
        {ui->leYLead, ui->leYDiv, ui->leYHometime, ui->leYSoftLimitMax, ui->leYSoftLimitMin},
        {ui->leZLead, ui->leZDiv, ui->leZHometime, ui->leZSoftLimitMax, ui->leZSoftLimitMin},
    }};
}

// Axis mask of a two-axis move from its three check boxes; -1 when fewer
// than two axes are checked.
int twoAxisMask(bool x, bool y, bool z)
{
    if (x && y)
        return 3;
    if (x && z)
        return 5;
    if (y && z)
        return 6;
    return -1;
}

// A readout: fixed decimals, so digits stay in their columns.
QString realText(float value)
{
    return QString::number(double(value), 'f', 3);
}

int maskOf(const QAbstractButton *x, const QAbstractButton *y, const QAbstractButton *z)
{
    return (x->isChecked() ? 1 : 0) | (y->isChecked() ? 2 : 0) | (z->isChecked() ? 4 : 0);
}

const char *const kAxisNames[] = {"X", "Y", "Z"};

} // namespace

TRX7150View::TRX7150View(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TRX7150View)
{
    ui->setupUi(this);

    m_registry = nullptr;
    m_deviceId = 0;


    qRegisterMetaType<machine_status>("struct machine_status");

    ui->pgTransfer->hide();
    ui->pbCancelTransfer->hide();
    showLinkState();

    m_newFileDialog = new NewFile;
    QObject::connect(m_newFileDialog, &NewFile::fileName, this, &TRX7150View::createNewFile);
    QObject::connect(ui->programTab, &QTabWidget::tabCloseRequested, this,
                     &TRX7150View::removeFileTab);

    m_programPage = new ProgramPage(ui->programTab, ui->cbFileList, this);
    QObject::connect(m_programPage, &ProgramPage::debugMessage, this, &TRX7150View::debugMessage);
    m_jobPanel = new ProgramJobPanel(m_programPage, nullptr, this);
    m_jobPanel->setSession(m_session);
    QObject::connect(m_jobPanel, &ProgramJobPanel::debugMessage, this, &TRX7150View::debugMessage);
    m_rehearsalPanel = new RehearsalPanel(m_programPage, this);
    QObject::connect(m_rehearsalPanel, &RehearsalPanel::debugMessage, this, &TRX7150View::debugMessage);
    m_startFromRow = new StartFromRowAction(m_programPage, this);
    QObject::connect(m_startFromRow, &StartFromRowAction::debugMessage, this, &TRX7150View::debugMessage);
    // After a download or a delete the stored-program list is read at once.
    QObject::connect(m_programPage, &ProgramPage::storedProgramsChanged, this, [this] {
        if (m_session)
            m_session->requestStatus();
    });

    // The Draw page imports off the window's thread; the program it writes
    // opens in the editor as the current tab.
    m_drawPage = new DrawPage(ui->graphTab, this, this);
    QObject::connect(m_drawPage, &DrawPage::debugMessage, this, &TRX7150View::debugMessage);
    QObject::connect(m_drawPage, &DrawPage::programWritten, this, [this](const QString &path) {
        const int tabs = ui->programTab->count();
        m_programPage->openFilePath(path);
        if (ui->programTab->count() > tabs)
            ui->programTab->setCurrentIndex(ui->programTab->count() - 1);
    });

    ui->leSoftVersion->setReadOnly(true);
    ui->leControllerVersion->setReadOnly(true);
    ui->leLibVersion->setReadOnly(true);
    ui->leControllerProductNum->setReadOnly(true);
    ui->leSoftVersion->setText(QStringLiteral("20210902"));

    connectControls();
    setUpFields();
    setAccessibleNames();
    setUpReadouts();
    arrangeProgramButtons();
    for (QAbstractButton *box : {ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2, ui->cbX2Arc_2,
                                 ui->cbY2Arc_2, ui->cbZ2Arc_2})
        QObject::connect(box, &QAbstractButton::toggled, this, &TRX7150View::labelInterpolationTargets);
    labelInterpolationTargets();

    setTextSize(10);

    // A jog runs only while its button is held: watch the buttons for the
    // ways a press can end without a release.
    for (QAbstractButton *button : {ui->pbXF, ui->pbXR, ui->pbYF, ui->pbYR, ui->pbZF, ui->pbZR})
        button->installEventFilter(this);
}

TRX7150View::~TRX7150View()
{
    stopRunningJog();
    delete ui;
    ui = nullptr;
    VIEW_TRACE() << "view " << objectName() << " destroyed";
    delete m_newFileDialog;
    delete m_programPage;
    delete m_speedCurve;
    delete m_posCurve;
}

void TRX7150View::initPages()
{
    setPageTitles();

    for (QWidget *indicator : {static_cast<QWidget *>(ui->cbIn0), static_cast<QWidget *>(ui->cbIn1),
                               static_cast<QWidget *>(ui->cbIn2), static_cast<QWidget *>(ui->cbIn3),
                               static_cast<QWidget *>(ui->cbXLimitP), static_cast<QWidget *>(ui->cbXLimitN),
                               static_cast<QWidget *>(ui->cbYLimitP), static_cast<QWidget *>(ui->cbYLimitN),
                               static_cast<QWidget *>(ui->cbZLimitP), static_cast<QWidget *>(ui->cbZLimitN)})
        indicator->setEnabled(false);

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
    ui->tbCurve->setTabText(0, QObject::tr("SpeedCurve"));
    ui->tbCurve->setTabText(1, QObject::tr("PosCurve"));
}

void TRX7150View::setJobHistory(JobHistory *history)
{
    if (m_jobPanel)
        m_jobPanel->setHistory(history);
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
    if (m_session == session)
        return;
    if (m_session)
        QObject::disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_jobPanel)
        m_jobPanel->setSession(session);
    if (session) {
        QObject::connect(session, &ControllerSession::statusUpdated, this,
                         &TRX7150View::sessionStatus);
        QObject::connect(session, &ControllerSession::linkStateChanged, this,
                         &TRX7150View::showLinkState);
        QObject::connect(session, &ControllerSession::commandFinished, this,
                         &TRX7150View::commandFinished);
        QObject::connect(session, &ControllerSession::parametersRead, this,
                         &TRX7150View::showParameters);
        QObject::connect(session, &ControllerSession::versionRead, this, &TRX7150View::showVersion);
        QObject::connect(session, &ControllerSession::transferProgress, this,
                         &TRX7150View::showTransferProgress);
        QObject::connect(session, &ControllerSession::transferFinished, this,
                         &TRX7150View::transferFinished);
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
    m_drawPage->setSoftLimits(QRectF());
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
    QString text = QObject::tr("Controller: %1 %2")
                       .arg(m_deviceId)
                       .arg(ControllerSession::linkStateText(state));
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
}

// Controls that start something need the link; stops stay usable, a stop
// made while the link is down is sent first when it returns.
void TRX7150View::setMotionControlsEnabled(bool enabled)
{
    const bool transfer = m_transferType != 0;
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->pbXF, ui->pbXR, ui->pbYF, ui->pbYR, ui->pbZF, ui->pbZR, ui->pbXPause, ui->pbYPause,
             ui->pbZPause, ui->pbXAbsRun, ui->pbXRelRun, ui->pbXHomeStart, ui->pbYAbsRun,
             ui->pbYRelRun, ui->pbYHomeStart, ui->pbZAbsRun, ui->pbZRelRun, ui->pbZHomeStart,
             ui->pb2LineStart_2, ui->pb3LineStart_2, ui->pb2ArcStart_2, ui->pb2LinePause,
             ui->pb3LinePause, ui->pb2ArcPause, ui->cbOut0, ui->cbOut1, ui->cbOut2, ui->cbOut3,
             ui->pbUploadPara, ui->pbDownloadPara, ui->pbGetVersionText, ui->pbStartAutoRun})
        control->setEnabled(enabled);
    // One transfer at a time per controller.
    for (QWidget *control : {static_cast<QWidget *>(ui->pbUpdate), static_cast<QWidget *>(ui->pbDownloadFile)})
        control->setEnabled(enabled && !transfer);
}

void TRX7150View::createSpeedCurve()
{
    if (m_speedCurve)
        return;
    m_speedCurve = new SpeedCurve;
    m_speedCurve->buildChart(QObject::tr("X Y ZSpeed Curve"), SpeedCurve::Kind::Speed);
    auto *layout = new QVBoxLayout(ui->widgetX);
    layout->addWidget(m_speedCurve->chartView());
    setCurveTexts();
}

void TRX7150View::createPosCurve()
{
    if (m_posCurve)
        return;
    m_posCurve = new SpeedCurve;
    m_posCurve->buildChart(QObject::tr("X Y ZPos Curve"), SpeedCurve::Kind::Position);
    auto *layout = new QVBoxLayout(ui->widgetPos);
    layout->addWidget(m_posCurve->chartView());
    setCurveTexts();
}

void TRX7150View::setCurveTexts()
{
    if (m_speedCurve)
        m_speedCurve->setTexts(QObject::tr("X Y ZSpeed Curve"), QObject::tr("Time (s)"), QObject::tr("Speed"));
    if (m_posCurve)
        m_posCurve->setTexts(QObject::tr("X Y ZPos Curve"), QObject::tr("X Position"), QObject::tr("Y Position"));
}

void TRX7150View::curvesPaused(bool paused)
{
    for (SpeedCurve *curve : {m_speedCurve, m_posCurve}) {
        if (curve)
            curve->setPaused(paused);
    }
    ui->pbCurvePause->setText(paused ? QObject::tr("Resume Curves") : QObject::tr("Pause Curves"));
}

QString TRX7150View::askCurveExportPath(const QString &suggested)
{
    return QFileDialog::getSaveFileName(this, QObject::tr("Export Curve"), suggested, QObject::tr("CSV(*.csv)"));
}

// Writes the chart on screen (speed or position) as CSV.
void TRX7150View::exportCurve()
{
    SpeedCurve *curve = ui->tbCurve->currentIndex() == 1 ? m_posCurve : m_speedCurve;
    if (!curve)
        return;
    const QString suggested = QStringLiteral("%1-%2.csv")
                                  .arg(objectName(), curve == m_posCurve ? QStringLiteral("position")
                                                                          : QStringLiteral("speed"));
    const QString path = askCurveExportPath(suggested);
    if (path.isEmpty())
        return;
    QString error;
    if (curve->exportCsv(path, &error))
        emit debugMessage(QObject::tr("Curve Exported, File Path：%1").arg(path), kBlack);
    else
        emit debugMessage(QObject::tr("Curve Export Fail, File Path：%1 (%2)").arg(path, error), kRed);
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
    for (int axis = 0; axis < 3; ++axis) {
        positions[axis]->setText(realText(info.real_pos[axis]));
        speeds[axis]->setText(realText(info.real_speed[axis]));
    }

    // A slot holds at most 30 bytes; a name filling it has no terminator.
    QStringList names;
    for (const auto &slot : info.file_name) {
        const int length = int(qstrnlen(slot, kFileNameSlot));
        if (length > 0)
            names << QString::fromUtf8(slot, length);
    }
    QComboBox *const list = ui->cbFileList;
    if (!names.isEmpty()) {
        list->setMaxCount(names.size());
        list->insertItems(list->count(), names);
        for (int i = 0; i < names.size(); ++i)
            list->setItemText(i, names.at(i));
    } else {
        list->setMaxCount(0);
        list->clear();
    }
    m_programPage->storedProgramsRead(names);

    QCheckBox *const inputs[] = {ui->cbIn0, ui->cbIn1, ui->cbIn2, ui->cbIn3};
    for (int i = 0; i < 4; ++i)
        inputs[i]->setChecked((info.input_status & (1u << i)) == 0);

    QCheckBox *const limitsPos[] = {ui->cbXLimitP, ui->cbYLimitP, ui->cbZLimitP};
    QCheckBox *const limitsNeg[] = {ui->cbXLimitN, ui->cbYLimitN, ui->cbZLimitN};
    QPushButton *const pauses[] = {ui->pbXPause, ui->pbYPause, ui->pbZPause};
    for (int axis = 0; axis < 3; ++axis) {
        limitsPos[axis]->setChecked(info.limit_pos & (1u << axis));
        limitsNeg[axis]->setChecked(info.limit_neg & (1u << axis));
        pauses[axis]->setText((info.axis_status[axis] & TRX7150_AXIS_PAUSED) ? QObject::tr("Resume")
                                                                              : QObject::tr("Pause"));
    }
}

void TRX7150View::accountRecord(const machine_status &info)
{
    ++m_refreshCount;
    if (!m_curveClock.isValid())
        m_curveClock.start();
    if (m_speedCurve) {
        const double seconds = double(m_curveClock.elapsed()) / 1000.0;
        for (int axis = 0; axis < 3; ++axis)
            m_speedCurve->addSpeedPoint(axis, seconds, info.real_speed[axis]);
    }
    if (m_posCurve)
        m_posCurve->addPosPoint(info.real_pos[0], info.real_pos[1]);

    emit status(objectName(), 1, int(info.device_status), int(info.axis_status[0]),
                int(info.axis_status[1]), int(info.axis_status[2]));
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
        ui->retranslateUi(this);
        setPageTitles();
        setCurveTexts();
        ui->pbCurvePause->setText(ui->pbCurvePause->isChecked() ? QObject::tr("Resume Curves")
                                                                : QObject::tr("Pause Curves"));
        showLinkState();
        ui->pb2LinePause->setText(m_interpolationPaused[0] ? QObject::tr("Resume") : QObject::tr("Pause"));
        ui->pb3LinePause->setText(m_interpolationPaused[1] ? QObject::tr("Resume") : QObject::tr("Pause"));
        ui->pb2ArcPause->setText(m_interpolationPaused[2] ? QObject::tr("Resume") : QObject::tr("Pause"));
        labelInterpolationTargets();
        // The buttons the Draw page adds in code.
        if (auto *fit = findChild<QPushButton *>(QStringLiteral("pbFitDxf")))
            fit->setText(QObject::tr("Fit"));
        if (auto *cancel = findChild<QPushButton *>(QStringLiteral("pbCancelDxf")))
            cancel->setText(QObject::tr("Cancel"));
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

// A command whose fields cannot be read is not sent: one line names them.
void TRX7150View::refuse(const QAbstractButton *button, const QStringList &problems)
{
    const QString command = button ? button->accessibleName() : QString();
    VIEW_TRACE() << "not sent: " << command << " " << problems.join(QStringLiteral("; "));
    emit debugMessage(QObject::tr("Controller: %1 %2 Not Sent, Check: %3")
                          .arg(m_deviceId)
                          .arg(command, problems.join(QStringLiteral("; "))),
                      kRed);
}

// ---- manual axis control ----------------------------------------------------

void TRX7150View::jog(int axis, float direction, QAbstractButton *button)
{
    if (!m_session)
        return;
    const AxisFields fields = axisFields(ui, axis);
    FieldCheck check;
    const float speed = check.real(fields.targetSpeed);
    const float acc = check.real(fields.targetAcc);
    const float dec = check.real(fields.targetDec);
    if (!check.passed()) {
        refuse(button, check.problems());
        return;
    }
    m_jogAxis = axis;
    m_jogInterruptedAxis = -1;
    m_session->jog(axis, direction * kJogDistance, speed, acc, dec, kModeRelative, true);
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
    stopAxis(axis);
}

void TRX7150View::stopRunningJog()
{
    const int axis = endRunningJog();
    if (axis >= 0)
        stopAxis(axis);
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

// Delivered by the session, or kept until the link is back.
void TRX7150View::stopAxis(int axis)
{
    if (!m_session)
        return;
    m_session->stopAxis(axis);
    if (!m_session->isLinkUp())
        showLinkState();
}

void TRX7150View::positionAxis(int axis, int mode, QAbstractButton *button)
{
    if (!m_session)
        return;
    const AxisFields fields = axisFields(ui, axis);
    FieldCheck check;
    const float pos = check.real(fields.targetPos);
    const float speed = check.real(fields.targetSpeed);
    const float acc = check.real(fields.targetAcc);
    const float dec = check.real(fields.targetDec);
    if (!check.passed()) {
        refuse(button, check.problems());
        return;
    }
    m_session->jog(axis, pos, speed, acc, dec, mode);
}

void TRX7150View::homeAxis(int axis, QAbstractButton *button)
{
    const AxisFields fields = axisFields(ui, axis);
    FieldCheck check;
    const float speed = check.real(fields.homeSpeed);
    const float accDec = check.real(fields.homeAccDec);
    const int dir = int(check.integer(fields.homeDir));
    const float fall = check.real(fields.homeFall);
    if (!check.passed()) {
        refuse(button, check.problems());
        return;
    }
    if (!m_session)
        return;
    m_session->home(axis, speed, accDec, fall, dir);
}

// Pauses `axis` when the toggle is 0 and resumes it when it is 1; the toggle
// flips whatever the controller answers. Returns the toggle's new state.
int TRX7150View::togglePause(int &toggle, int axis)
{
    const bool pause = toggle == 0;
    if (pause)
        m_session->pause(axis);
    else
        m_session->resume(axis);
    toggle = pause ? 1 : 0;
    return toggle;
}

void TRX7150View::toggleAxisPause(int axis)
{
    if (!m_session)
        return;
    togglePause(m_axisPaused[axis], axis);
}

// ---- interpolation and I/O ----------------------------------------------------

void TRX7150View::startLine2()
{
    FieldCheck check;
    const float x = check.real(ui->leX2LineTargetPos_2);
    const float y = check.real(ui->leY2LineTargetPos_2);
    const float speed = check.real(ui->le2LineTargetSpeed_2);
    const float acc = check.real(ui->le2LineTargetAcc_2);
    const float dec = check.real(ui->le2LineTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Line_2->isChecked(), ui->cbY2Line_2->isChecked(),
                                 ui->cbZ2Line_2->isChecked());
    if (mask < 0) {
        VIEW_TRACE() << "2-axis line needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z")
                              .arg(m_deviceId),
                          kRed);
        return;
    }
    if (!check.passed()) {
        refuse(ui->pb2LineStart_2, check.problems());
        return;
    }
    if (!m_session)
        return;
    m_groupStarted[0] = mask;
    m_session->line2(mask, x, y, speed, acc, dec);
}

void TRX7150View::startLine3()
{
    FieldCheck check;
    const float x = check.real(ui->leX3LineTargetPos_2);
    const float y = check.real(ui->leY3LineTargetPos_2);
    const float z = check.real(ui->leZ3LineTargetPos_2);
    const float speed = check.real(ui->le3LineTargetSpeed_2);
    const float acc = check.real(ui->le3LineTargetAcc_2);
    const float dec = check.real(ui->le3LineTargetDec_2);
    if (!check.passed()) {
        refuse(ui->pb3LineStart_2, check.problems());
        return;
    }
    if (!m_session)
        return;
    m_session->line3(0, x, y, z, speed, acc, dec);
}

void TRX7150View::startArc()
{
    FieldCheck check;
    const float x = check.real(ui->leX2ArcTargetPos_2);
    const float y = check.real(ui->leY2ArcTargetPos_2);
    const float centerX = check.real(ui->le2ArcTargetCenterX_2);
    const float centerY = check.real(ui->le2ArcTargetCenterY_2);
    const float radius = check.real(ui->le2ArcTargetRadius_2);
    const float speed = check.real(ui->le2ArcTargetSpeed_2);
    const float acc = check.real(ui->le2ArcTargetAcc_2);
    const float dec = check.real(ui->le2ArcTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Arc_2->isChecked(), ui->cbY2Arc_2->isChecked(),
                                 ui->cbZ2Arc_2->isChecked());
    if (mask < 0) {
        VIEW_TRACE() << "2-axis arc needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z")
                              .arg(m_deviceId),
                          kRed);
        return;
    }
    if (!check.passed()) {
        refuse(ui->pb2ArcStart_2, check.problems());
        return;
    }
    const int dir = ui->cb2ArcDir->isChecked() ? 2 : 1;
    if (!m_session)
        return;
    m_groupStarted[2] = mask;
    m_session->arc2(mask, x, y, centerX, centerY, radius, speed, acc, dec, dir);
}

// The axes an interpolation group may have set moving: those of its last
// start and those ticked now (a two-axis group with fewer than two ticked
// still stops what it started).
int TRX7150View::groupAxes(int group) const
{
    switch (group) {
    case 0:
        return m_groupStarted[0] | maskOf(ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2);
    case 2:
        return m_groupStarted[2] | maskOf(ui->cbX2Arc_2, ui->cbY2Arc_2, ui->cbZ2Arc_2);
    default:
        return 0x7;
    }
}

void TRX7150View::stopGroup(int group)
{
    // Nothing known of the group: stop all its possible axes.
    int axes = groupAxes(group);
    if (axes == 0)
        axes = 0x7;
    if (!m_session)
        return;
    m_session->stopAxes(axes);
    if (!m_session->isLinkUp())
        showLinkState();
}


// Pause and Resume act on each axis of the group.
void TRX7150View::toggleInterpolationPause(int group, QAbstractButton *button)
{
    if (!m_session)
        return;
    const int axes = groupAxes(group) == 0 ? 0x7 : groupAxes(group);
    const bool pause = m_interpolationPaused[group] == 0;
    if (pause)
        m_session->pauseAxes(axes);
    else
        m_session->resumeAxes(axes);
    m_interpolationPaused[group] = pause ? 1 : 0;
    button->setText(pause ? QObject::tr("Resume") : QObject::tr("Pause"));
}

// The two target fields of a two-axis group are named by the axes ticked.
void TRX7150View::labelInterpolationTargets()
{
    const auto label = [](int mask, QLabel *first, QLabel *second, QLineEdit *firstEdit,
                          QLineEdit *secondEdit, const QString &group) {
        QStringList axes;
        for (int axis = 0; axis < 3; ++axis) {
            if (mask & (1 << axis))
                axes << QLatin1String(kAxisNames[axis]);
        }
        const QString a = axes.size() >= 1 ? axes.at(0) : QStringLiteral("1");
        const QString b = axes.size() >= 2 ? axes.at(1) : QStringLiteral("2");
        first->setText(QObject::tr("%1 Tar Pos:").arg(a));
        second->setText(QObject::tr("%1 Tar Pos:").arg(b));
        firstEdit->setAccessibleDescription(QStringLiteral("%1 first target, axis %2").arg(group, a));
        secondEdit->setAccessibleDescription(QStringLiteral("%1 second target, axis %2").arg(group, b));
    };
    label(maskOf(ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2), ui->lbX2LineTargetPos,
          ui->lbY2LineTargetPos, ui->leX2LineTargetPos_2, ui->leY2LineTargetPos_2,
          QStringLiteral("Two-axis line"));
    label(maskOf(ui->cbX2Arc_2, ui->cbY2Arc_2, ui->cbZ2Arc_2), ui->lbX2ArcTargetPos,
          ui->lbY2ArcTargetPos, ui->leX2ArcTargetPos_2, ui->leY2ArcTargetPos_2, QStringLiteral("Arc"));
}


void TRX7150View::setOutput(int output, QAbstractButton *box)
{
    const int level = box->isChecked() ? 1 : 0;
    if (!m_session)
        return;
    m_session->setOutput(output, level);
}

// ---- parameters ---------------------------------------------------------------

void TRX7150View::readParameters()
{
    if (!m_session)
        return;
    m_session->readParameters();
}

void TRX7150View::showParameters(int result, const device_para &para)
{
    if (result != 0) {
        emit debugMessage(ControllerResult::failure(m_deviceId, ControllerSession::Command::ReadParameters, result),
                          kRed);
        return;
    }

    m_para = para;
    m_hasPara = true;
    m_rehearsalPanel->setSoftLimits(para.soft_limit_max, para.soft_limit_min);
    // The Draw page shows (and warns about) the machine's X/Y soft limits;
    // a range that is empty on either axis says nothing and is left out.
    const bool limited = para.soft_limit_max[0] > para.soft_limit_min[0]
        && para.soft_limit_max[1] > para.soft_limit_min[1];
    m_drawPage->setSoftLimits(limited ? QRectF(QPointF(para.soft_limit_min[0], para.soft_limit_min[1]),
                                               QPointF(para.soft_limit_max[0], para.soft_limit_max[1]))
                                      : QRectF());
    ui->leId->setText(QStringLiteral("%1").arg(para.id, 0, 10));
    ui->le232Bound->setText(QStringLiteral("%1").arg(para.rs232_baud, 0, 10));
    ui->le485Bound->setText(QStringLiteral("%1").arg(para.rs485_baud, 0, 10));
    ui->leIp->setText(QString::fromUtf8(para.ip, int(qstrnlen(para.ip, kIpField))));
    ui->lePort->setText(QStringLiteral("%1").arg(para.port, 0, 10));
    const std::array<AxisParaFields, 3> axes = axisParaFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        axes[axis].lead->setText(QStringLiteral("%1").arg(para.lead[axis], 0, 10));
        axes[axis].div->setText(QStringLiteral("%1").arg(para.div[axis], 0, 10));
        axes[axis].homeTime->setText(QStringLiteral("%1").arg(para.home_time[axis], 0, 10));
        axes[axis].limitMax->setText(QStringLiteral("%1").arg(para.soft_limit_max[axis], 0, 10));
        axes[axis].limitMin->setText(QStringLiteral("%1").arg(para.soft_limit_min[axis], 0, 10));
    }
    emit debugMessage(QObject::tr("Controller: %1 Para Read Success").arg(m_deviceId), kBlack);
}

void TRX7150View::writeParameters()
{
    // Fields not edited since the last read go back as read, byte for byte;
    // only an edited field is converted from its text, and every one of
    // them must be readable before anything is written.
    const auto edited = [this](const QLineEdit *edit) { return !m_hasPara || edit->isModified(); };
    const QString ip = ui->leIp->text();
    FieldCheck check;
    device_para para;
    if (m_hasPara)
        para = m_para;
    else
        std::memset(&para, 0, sizeof para);
    const auto convert = [&edited, &check](QLineEdit *edit, auto &field) {
        if (edited(edit))
            field = std::remove_reference_t<decltype(field)>(check.integer(edit));
    };
    convert(ui->leId, para.id);
    convert(ui->le232Bound, para.rs232_baud);
    convert(ui->le485Bound, para.rs485_baud);
    convert(ui->lePort, para.port);
    const std::array<AxisParaFields, 3> axes = axisParaFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        convert(axes[axis].lead, para.lead[axis]);
        convert(axes[axis].div, para.div[axis]);
        convert(axes[axis].homeTime, para.home_time[axis]);
        convert(axes[axis].limitMax, para.soft_limit_max[axis]);
        convert(axes[axis].limitMin, para.soft_limit_min[axis]);
    }
    QStringList problems = check.problems();
    if (ip.isEmpty() || (edited(ui->leIp) && ip.toLatin1().size() >= kIpField)) {
        VIEW_TRACE() << "IP text refused: " << ip.size() << " characters";
        problems.prepend(QObject::tr("%1: empty or longer than %2 characters")
                             .arg(ui->leIp->accessibleName())
                             .arg(kIpField - 1));
    }
    if (!problems.isEmpty()) {
        emit debugMessage(QObject::tr("Controller: %1 Para Error, Can't Download: %2")
                              .arg(m_deviceId)
                              .arg(problems.join(QStringLiteral("; "))),
                          kRed);
        return;
    }
    if (!m_session)
        return;
    if (edited(ui->leIp)) {
        const QByteArray ipBytes = ip.toLatin1();
        std::memset(para.ip, 0, sizeof para.ip);
        std::memcpy(para.ip, ipBytes.constData(), size_t(ipBytes.size()));
    }

    m_paraSent = para;
    m_session->writeParameters(para);
}

// ---- versions and firmware ------------------------------------------------------

void TRX7150View::refreshVersionInfo()
{
    if (!m_session)
        return;
    m_session->readVersion();
}

void TRX7150View::showVersion(int result, const version_info &info)
{
    if (result != 0)
        return;
    ui->leControllerVersion->setText(QStringLiteral("%1").arg(info.firmware_version, 0, 10));
    ui->leControllerProductNum->setText(QStringLiteral("%1").arg(info.serial_number, 0, 10));
    ui->leLibVersion->setText(QStringLiteral("%1").arg(info.library_version, 0, 10));
}

void TRX7150View::updateFirmware()
{
    const QString path = QFileDialog::getOpenFileName(this, QObject::tr("Open Device Firm"), QString(),
                                                      QObject::tr("Firm(*.bin)"));
    if (path.isEmpty())
        return;
    VIEW_TRACE() << "firmware " << path;
    if (!m_session)
        return;

    emit debugMessage(QObject::tr("Controller: %1 Start Download File").arg(m_deviceId), kBlack);
    m_transferType = 1;
    showTransferProgress(0, QFileInfo(path).size());
    m_session->download(path, 1);
}

// ---- transfers and the link bar ---------------------------------------------------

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
    if (finishedType == 1) {
        if (cancelled)
            emit debugMessage(QObject::tr("Controller: %1 Update Cancelled, Firmware Not Changed")
                                  .arg(m_deviceId),
                              kRed);
        else if (code != 0)
            emit debugMessage(ControllerResult::failure(m_deviceId, QObject::tr("Update"), code), kRed);
        else
            emit debugMessage(QObject::tr("Controller: %1 Update Success").arg(m_deviceId), kBlack);
    } else if (finishedType == 2) {
        m_programPage->downloadFinished(code, cancelled);
    }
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
            stopAxis(jogging);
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

// Results of the requests made from the pages; successes stay silent.
void TRX7150View::commandFinished(ControllerSession::Command command, int code)
{
    using C = ControllerSession::Command;
    switch (command) {
    case C::Jog: case C::Home: case C::Stop: case C::Pause: case C::Resume: case C::Line2:
    case C::Line3: case C::Arc2: case C::Output: case C::AllStop: {
        if (code != 0)
            emit debugMessage(ControllerResult::failure(m_deviceId, command, code), kRed);
        if (command == C::Stop || command == C::AllStop)
            showLinkState(); // a pending stop went out
        break;
    }
    case C::WriteParameters:
        if (code != 0)
            emit debugMessage(ControllerResult::failure(m_deviceId, command, code), kRed);
        else {
            // The controller holds what was sent: it is the new reference.
            m_para = m_paraSent;
            m_hasPara = true;
            for (QLineEdit *edit : ui->paraTab->findChildren<QLineEdit *>())
                edit->setModified(false);
            emit debugMessage(QObject::tr("Controller: %1 Para Set Success").arg(m_deviceId), kBlack);
        }
        break;
    case C::StartProgram: case C::StopProgram: case C::DeleteProgram:
        m_programPage->programCommandFinished(int(command), code);
        if (command == C::StopProgram)
            showLinkState(); // a pending program stop went out
        break;
    default:
        break;
    }
}

// ---- program page -----------------------------------------------------------------

QStringList TRX7150View::unsavedPrograms() const { return m_programPage->unsavedPrograms(); }
bool TRX7150View::askToSaveAll() { return m_programPage->askToSaveAll(); }

void TRX7150View::createNewFile(QString name) { m_programPage->createNewFile(name); }
void TRX7150View::removeFileTab(int index) { m_programPage->removeFileTab(index); }
void TRX7150View::tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos)
{
    m_programPage->tableWidgetItemDoubleClick(item, pos);
}
void TRX7150View::saveCurrentFile(QString dir) { m_programPage->saveCurrentFile(dir); }

void TRX7150View::downloadProgram()
{
    if (m_programPage->download(m_session)) {
        m_transferType = 2;
        showTransferProgress(0, 0);
    }
}
void TRX7150View::stopProgram()
{
    m_programPage->stopAutoRun(m_session);
    if (m_session && !m_session->isLinkUp())
        showLinkState();
}

// ---- drawing import -----------------------------------------------------------------

// ---- fields and names -----------------------------------------------------------

void TRX7150View::setUpFields()
{
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFields f = axisFields(ui, axis);
        FieldCheck::setUp(f.targetPos, FieldKind::Position);
        FieldCheck::setUp(f.targetSpeed, FieldKind::Speed);
        FieldCheck::setUp(f.targetAcc, FieldKind::Acceleration);
        FieldCheck::setUp(f.targetDec, FieldKind::Acceleration);
        FieldCheck::setUp(f.homeSpeed, FieldKind::Speed);
        FieldCheck::setUp(f.homeAccDec, FieldKind::Acceleration);
        FieldCheck::setUp(f.homeDir, FieldKind::HomeDirection);
        FieldCheck::setUp(f.homeFall, FieldKind::Position);
    }
    for (QLineEdit *edit : {ui->leX2LineTargetPos_2, ui->leY2LineTargetPos_2, ui->leX3LineTargetPos_2,
                            ui->leY3LineTargetPos_2, ui->leZ3LineTargetPos_2, ui->leX2ArcTargetPos_2,
                            ui->leY2ArcTargetPos_2, ui->le2ArcTargetCenterX_2, ui->le2ArcTargetCenterY_2})
        FieldCheck::setUp(edit, FieldKind::Position);
    for (QLineEdit *edit : {ui->le2LineTargetSpeed_2, ui->le3LineTargetSpeed_2, ui->le2ArcTargetSpeed_2})
        FieldCheck::setUp(edit, FieldKind::Speed);
    for (QLineEdit *edit : {ui->le2LineTargetAcc_2, ui->le2LineTargetDec_2, ui->le3LineTargetAcc_2,
                            ui->le3LineTargetDec_2, ui->le2ArcTargetAcc_2, ui->le2ArcTargetDec_2})
        FieldCheck::setUp(edit, FieldKind::Acceleration);
    // The arc runs about its centre; the radius may be 0.
    FieldCheck::setUp(ui->le2ArcTargetRadius_2, FieldKind::Offset);

    for (QLineEdit *edit : {ui->leId, ui->le232Bound, ui->le485Bound})
        FieldCheck::setUp(edit, FieldKind::UInt32);
    FieldCheck::setUp(ui->lePort, FieldKind::Port);
    for (const AxisParaFields &f : axisParaFields(ui)) {
        for (QLineEdit *edit : {f.lead, f.div, f.homeTime, f.limitMax, f.limitMin})
            FieldCheck::setUp(edit, FieldKind::Int32);
    }
}

// What a screen reader announces, and how tests and scripts find a control:
// English, beginning with the axis or the group (listed in the README).
void TRX7150View::setAccessibleNames()
{
    const auto name = [this](const char *objectName, const QString &accessible) {
        if (auto *widget = findChild<QWidget *>(QLatin1String(objectName)))
            widget->setAccessibleName(accessible);
    };
    name("lbLinkState", QStringLiteral("Link state"));
    name("pbReconnect", QStringLiteral("Link reconnect"));
    name("pgTransfer", QStringLiteral("Transfer progress"));
    name("pbCancelTransfer", QStringLiteral("Transfer cancel"));
    name("pbAllStop", QStringLiteral("All stop"));
    name("tw", QStringLiteral("Pages"));
    for (int axis = 0; axis < 3; ++axis) {
        const QString a = QLatin1String(kAxisNames[axis]);
        const auto axisName = [&name, &a](const QString &pattern, const QString &accessible) {
            name(pattern.arg(a).toLatin1().constData(), QStringLiteral("%1 %2").arg(a, accessible));
        };
        axisName(QStringLiteral("le%1RealPos"), QStringLiteral("position"));
        axisName(QStringLiteral("le%1RealSpeed"), QStringLiteral("speed"));
        axisName(QStringLiteral("pb%1F"), QStringLiteral("forward jog"));
        axisName(QStringLiteral("pb%1R"), QStringLiteral("reverse jog"));
        axisName(QStringLiteral("pb%1Stop"), QStringLiteral("stop"));
        axisName(QStringLiteral("pb%1Pause"), QStringLiteral("pause"));
        axisName(QStringLiteral("le%1TargetPos"), QStringLiteral("target position"));
        axisName(QStringLiteral("le%1TargetSpeed"), QStringLiteral("target speed"));
        axisName(QStringLiteral("le%1TargetAcc"), QStringLiteral("acceleration"));
        axisName(QStringLiteral("le%1TargetDec"), QStringLiteral("deceleration"));
        axisName(QStringLiteral("pb%1AbsRun"), QStringLiteral("absolute move"));
        axisName(QStringLiteral("pb%1RelRun"), QStringLiteral("relative move"));
        axisName(QStringLiteral("pb%1AbsRelStop"), QStringLiteral("move stop"));
        axisName(QStringLiteral("le%1HomeSpeed"), QStringLiteral("home speed"));
        axisName(QStringLiteral("le%1HomeAccDec"), QStringLiteral("home acceleration"));
        axisName(QStringLiteral("le%1HomeDir"), QStringLiteral("home direction"));
        axisName(QStringLiteral("le%1HomeFall"), QStringLiteral("home fall"));
        axisName(QStringLiteral("pb%1HomeStart"), QStringLiteral("home start"));
        axisName(QStringLiteral("pb%1HomeStop"), QStringLiteral("home stop"));
        axisName(QStringLiteral("cb%1LimitP"), QStringLiteral("positive limit"));
        axisName(QStringLiteral("cb%1LimitN"), QStringLiteral("negative limit"));
        axisName(QStringLiteral("le%1Lead"), QStringLiteral("lead"));
        axisName(QStringLiteral("le%1Div"), QStringLiteral("subdivision"));
        axisName(QStringLiteral("le%1Hometime"), QStringLiteral("home time"));
        axisName(QStringLiteral("le%1SoftLimitMax"), QStringLiteral("soft limit maximum"));
        axisName(QStringLiteral("le%1SoftLimitMin"), QStringLiteral("soft limit minimum"));
        // ("%12" would be read as the twelfth argument: the names are joined.)
        name(QString(QStringLiteral("cb") + a + QStringLiteral("2Line_2")).toLatin1().constData(),
             QStringLiteral("Two-axis line %1").arg(a));
        name(QString(QStringLiteral("le") + a + QStringLiteral("3LineTargetPos_2")).toLatin1().constData(),
             QStringLiteral("Three-axis line %1 target").arg(a));
        name(QString(QStringLiteral("cb") + a + QStringLiteral("2Arc_2")).toLatin1().constData(),
             QStringLiteral("Arc %1").arg(a));
    }
    const struct
    {
        const char *prefix;   // object names: le<prefix>..., pb<prefix>...
        const char *group;    // accessible names begin with it
    } groups[] = {{"2Line", "Two-axis line"}, {"3Line", "Three-axis line"}, {"2Arc", "Arc"}};
    for (const auto &g : groups) {
        const QString group = QLatin1String(g.group);
        const QString p = QLatin1String(g.prefix);
        name(QStringLiteral("le%1TargetSpeed_2").arg(p).toLatin1().constData(), group + QStringLiteral(" speed"));
        name(QStringLiteral("le%1TargetAcc_2").arg(p).toLatin1().constData(), group + QStringLiteral(" acceleration"));
        name(QStringLiteral("le%1TargetDec_2").arg(p).toLatin1().constData(), group + QStringLiteral(" deceleration"));
        name(QStringLiteral("pb%1Start_2").arg(p).toLatin1().constData(), group + QStringLiteral(" start"));
        name(QStringLiteral("pb%1Stop_2").arg(p).toLatin1().constData(), group + QStringLiteral(" stop"));
        name(QStringLiteral("pb%1Pause").arg(p).toLatin1().constData(), group + QStringLiteral(" pause"));
    }
    name("leX2LineTargetPos_2", QStringLiteral("Two-axis line first target"));
    name("leY2LineTargetPos_2", QStringLiteral("Two-axis line second target"));
    name("leX2ArcTargetPos_2", QStringLiteral("Arc first target"));
    name("leY2ArcTargetPos_2", QStringLiteral("Arc second target"));
    name("le2ArcTargetCenterX_2", QStringLiteral("Arc first centre"));
    name("le2ArcTargetCenterY_2", QStringLiteral("Arc second centre"));
    name("le2ArcTargetRadius_2", QStringLiteral("Arc radius"));
    name("cb2ArcDir", QStringLiteral("Arc direction"));
    for (int i = 0; i < 4; ++i) {
        name(QStringLiteral("cbIn%1").arg(i).toLatin1().constData(), QStringLiteral("Input %1").arg(i));
        name(QStringLiteral("cbOut%1").arg(i).toLatin1().constData(), QStringLiteral("Output %1").arg(i));
    }
    name("pbNewExIo", QStringLiteral("Expansion I/O new"));
    name("leId", QStringLiteral("Parameter id"));
    name("le232Bound", QStringLiteral("Parameter RS-232 baud rate"));
    name("le485Bound", QStringLiteral("Parameter RS-485 baud rate"));
    name("leIp", QStringLiteral("Parameter IP address"));
    name("lePort", QStringLiteral("Parameter port"));
    name("pbUploadPara", QStringLiteral("Parameters read"));
    name("pbDownloadPara", QStringLiteral("Parameters write"));
    name("pbResetPara", QStringLiteral("Parameters reset"));
    name("programTab", QStringLiteral("Program tabs"));
    name("cbFileList", QStringLiteral("Program stored list"));
    name("pbStartAutoRun", QStringLiteral("Program start"));
    name("pbStopAutoRun", QStringLiteral("Program stop"));
    name("pbOpenFile", QStringLiteral("Program open"));
    name("pbNewFile", QStringLiteral("Program new"));
    name("pbSaveFile", QStringLiteral("Program save"));
    name("pbCloseFile", QStringLiteral("Program delete stored"));
    name("pbNewLine", QStringLiteral("Program new line"));
    name("pbDelLine", QStringLiteral("Program delete line"));
    name("pbUpLine", QStringLiteral("Program line up"));
    name("pbDownLine", QStringLiteral("Program line down"));
    name("pbTranslateFile", QStringLiteral("Program compile"));
    name("pbDownloadFile", QStringLiteral("Program download"));
    name("pbCurvePause", QStringLiteral("Curves pause"));
    name("pbCurveExport", QStringLiteral("Curves export"));
    name("tbCurve", QStringLiteral("Curves pages"));
    name("leSoftVersion", QStringLiteral("About host version"));
    name("leControllerVersion", QStringLiteral("About firmware version"));
    name("leLibVersion", QStringLiteral("About library version"));
    name("leControllerProductNum", QStringLiteral("About serial number"));
    name("textEdit", QStringLiteral("About imprint"));
    name("pbGetVersionText", QStringLiteral("About read imprint"));
    name("pbUpdate", QStringLiteral("About firmware update"));
    name("graph", QStringLiteral("Draw preview"));
    name("pbLine", QStringLiteral("Draw line"));
    name("pbArc", QStringLiteral("Draw arc"));
    name("pb_OpenDxf", QStringLiteral("Draw open DXF"));
    name("pbFitDxf", QStringLiteral("Draw fit"));
    name("pbCancelDxf", QStringLiteral("Draw cancel"));
}

// ---- readouts ------------------------------------------------------------------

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

// While the link is down the readouts hold the last record: greyed, with
// its time beside the link line.
void TRX7150View::showReadoutsCurrent(bool current)
{
    if (!m_recordAge)
        return;
    // Every record passes here: nothing to do while the state holds.
    if (current == m_readoutsCurrent && m_readoutsStyled && (current || m_recordAge->property("shownTime") == m_lastRecordTime))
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

// The program page's buttons in two columns: at 1366 x 768 every one of
// them, Compile and Download included, stays on screen beside a program
// table of useful height, so the page never has to scroll.
void TRX7150View::arrangeProgramButtons()
{
    QLayout *column = ui->verticalLayoutAutoColumn;
    const int at = ui->horizontalLayoutAuto->indexOf(column);
    ui->horizontalLayoutAuto->removeItem(column);
    delete column; // its spacers and inner layouts; the buttons stay
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayoutAutoButtons"));
    grid->addWidget(ui->cbFileList, 0, 0, 1, 2);
    // Which stored program Start and Del act on, in words.
    auto *chosen = new QLabel(ui->cbFileList->parentWidget());
    chosen->setObjectName(QStringLiteral("lbChosenProgram"));
    chosen->setAccessibleName(QStringLiteral("Program chosen for start and delete"));
    chosen->setWordWrap(true);
    grid->addWidget(chosen, 1, 0, 1, 2);
    m_programPage->setProgramControls(ui->pbStartAutoRun, ui->pbCloseFile, chosen);
    const QPair<QWidget *, QWidget *> rows[] = {
        {ui->pbStartAutoRun, ui->pbStopAutoRun}, {ui->pbOpenFile, ui->pbNewFile},
        {ui->pbSaveFile, ui->pbCloseFile},       {ui->pbNewLine, ui->pbDelLine},
        {ui->pbUpLine, ui->pbDownLine},          {ui->pbTranslateFile, ui->pbDownloadFile}};
    int row = 2;
    for (const auto &pair : rows) {
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row, 1);
        ++row;
    }
    grid->addWidget(m_jobPanel->line(), row++, 0, 1, 2);
    grid->addWidget(m_rehearsalPanel->controls(), row++, 0, 1, 2);
    grid->addWidget(m_startFromRow->button(), row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    ui->horizontalLayoutAuto->insertLayout(at < 0 ? 1 : at, grid);
}

// ---- wiring -----------------------------------------------------------------------

void TRX7150View::connectControls()
{
    using B = QAbstractButton;
    struct AxisControls
    {
        QAbstractButton *forward, *reverse, *stop, *pause, *absolute, *relative, *moveStop, *homeStart, *homeStop;
    };
    const AxisControls axes[] = {
        {ui->pbXF, ui->pbXR, ui->pbXStop, ui->pbXPause, ui->pbXAbsRun, ui->pbXRelRun, ui->pbXAbsRelStop,
         ui->pbXHomeStart, ui->pbXHomeStop},
        {ui->pbYF, ui->pbYR, ui->pbYStop, ui->pbYPause, ui->pbYAbsRun, ui->pbYRelRun, ui->pbYAbsRelStop,
         ui->pbYHomeStart, ui->pbYHomeStop},
        {ui->pbZF, ui->pbZR, ui->pbZStop, ui->pbZPause, ui->pbZAbsRun, ui->pbZRelRun, ui->pbZAbsRelStop,
         ui->pbZHomeStart, ui->pbZHomeStop},
    };
    for (int axis = 0; axis < 3; ++axis) {
        const AxisControls &c = axes[axis];
        QAbstractButton *forward = c.forward, *reverse = c.reverse, *absolute = c.absolute,
                        *relative = c.relative, *homeStart = c.homeStart;
        QObject::connect(forward, &B::pressed, this, [this, axis, forward] { jog(axis, +1.0f, forward); });
        QObject::connect(reverse, &B::pressed, this, [this, axis, reverse] { jog(axis, -1.0f, reverse); });
        for (QAbstractButton *direction : {forward, reverse})
            QObject::connect(direction, &B::released, this, [this, axis] { jogReleased(axis); });
        for (QAbstractButton *stop : {c.stop, c.moveStop, c.homeStop})
            QObject::connect(stop, &B::clicked, this, [this, axis] { stopAxis(axis); });
        QObject::connect(c.pause, &B::clicked, this, [this, axis] { toggleAxisPause(axis); });
        QObject::connect(absolute, &B::clicked, this,
                         [this, axis, absolute] { positionAxis(axis, kModeAbsolute, absolute); });
        QObject::connect(relative, &B::clicked, this,
                         [this, axis, relative] { positionAxis(axis, kModeRelative, relative); });
        QObject::connect(homeStart, &B::clicked, this, [this, axis, homeStart] { homeAxis(axis, homeStart); });
    }

    QObject::connect(ui->pb2LineStart_2, &B::clicked, this, &TRX7150View::startLine2);
    QObject::connect(ui->pb3LineStart_2, &B::clicked, this, &TRX7150View::startLine3);
    QObject::connect(ui->pb2ArcStart_2, &B::clicked, this, &TRX7150View::startArc);
    QObject::connect(ui->pb2LineStop_2, &B::clicked, this, [this] { stopGroup(0); });
    QObject::connect(ui->pb3LineStop_2, &B::clicked, this, [this] { stopGroup(1); });
    QObject::connect(ui->pb2ArcStop_2, &B::clicked, this, [this] { stopGroup(2); });
    QObject::connect(ui->pb2LinePause, &B::clicked, this, [this] { toggleInterpolationPause(0, ui->pb2LinePause); });
    QObject::connect(ui->pb3LinePause, &B::clicked, this, [this] { toggleInterpolationPause(1, ui->pb3LinePause); });
    QObject::connect(ui->pb2ArcPause, &B::clicked, this, [this] { toggleInterpolationPause(2, ui->pb2ArcPause); });

    QAbstractButton *const outputs[] = {ui->cbOut0, ui->cbOut1, ui->cbOut2, ui->cbOut3};
    for (int output = 0; output < 4; ++output) {
        QAbstractButton *box = outputs[output];
        QObject::connect(box, &B::clicked, this, [this, output, box] { setOutput(output, box); });
    }

    QObject::connect(ui->pbUploadPara, &B::clicked, this, &TRX7150View::readParameters);
    QObject::connect(ui->pbDownloadPara, &B::clicked, this, &TRX7150View::writeParameters);
    QObject::connect(ui->pbGetVersionText, &B::clicked, this, &TRX7150View::refreshVersionInfo);
    QObject::connect(ui->pbUpdate, &B::clicked, this, &TRX7150View::updateFirmware);

    QObject::connect(ui->pbNewLine, &B::clicked, m_programPage, [this] { m_programPage->newLine(); });
    QObject::connect(ui->pbDelLine, &B::clicked, m_programPage, [this] { m_programPage->delLine(); });
    QObject::connect(ui->pbUpLine, &B::clicked, m_programPage, [this] { m_programPage->upLine(); });
    QObject::connect(ui->pbDownLine, &B::clicked, m_programPage, [this] { m_programPage->downLine(); });
    QObject::connect(ui->pbOpenFile, &B::clicked, m_programPage, [this] { m_programPage->openFile(); });
    QObject::connect(ui->pbNewFile, &B::clicked, this, [this] { m_newFileDialog->show(); });
    QObject::connect(ui->pbSaveFile, &B::clicked, m_programPage, [this] { m_programPage->saveFile(); });
    QObject::connect(ui->pbCloseFile, &B::clicked, this, [this] { m_programPage->deleteStoredProgram(m_session); });
    QObject::connect(ui->pbTranslateFile, &B::clicked, m_programPage, [this] { m_programPage->compile(); });
    QObject::connect(ui->pbDownloadFile, &B::clicked, this, &TRX7150View::downloadProgram);
    QObject::connect(ui->pbStartAutoRun, &B::clicked, m_jobPanel, &ProgramJobPanel::start);
    QObject::connect(ui->pbStopAutoRun, &B::clicked, this, &TRX7150View::stopProgram);
    QObject::connect(ui->pb_OpenDxf, &B::clicked, m_drawPage, [this] { m_drawPage->openDxf(); });

    QObject::connect(ui->pbCurvePause, &B::toggled, this, &TRX7150View::curvesPaused);
    QObject::connect(ui->pbCurveExport, &B::clicked, this, &TRX7150View::exportCurve);
    QObject::connect(ui->pbAllStop, &B::clicked, this, &TRX7150View::allStop);
    QObject::connect(ui->pbReconnect, &B::clicked, this, &TRX7150View::reconnect);
    QObject::connect(ui->pbCancelTransfer, &B::clicked, this, &TRX7150View::cancelTransfer);
}
