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
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

#include <array>
#include <type_traits>
#include <cstring>

#include "drawpage.h"
#include "newfile.h"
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
constexpr int kInterpolationAxis = 7;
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

float fieldFloat(const QLineEdit *edit)
{
    return edit->text().toFloat(); // not a number: 0
}

int fieldInt(const QLineEdit *edit)
{
    return edit->text().toInt(nullptr, 10); // not a number or out of range: 0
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

QString realText(float value)
{
    return QStringLiteral("%1").arg(double(value), 0, 'g', -1, QLatin1Char(' '));
}

} // namespace

TRX7150View::TRX7150View(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TRX7150View)
{
    ui->setupUi(this);

    m_registry = nullptr;
    m_deviceId = 0;


    qRegisterMetaType<machine_status>("struct machine_status");

    // All Stop from every page; an open cell editor keeps its own Escape.
    m_allStopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr,
                                      Qt::WidgetWithChildrenShortcut);
    QObject::connect(m_allStopShortcut, &QShortcut::activated, this, &TRX7150View::allStopShortcut);
    ui->pgTransfer->hide();
    ui->pbCancelTransfer->hide();
    showLinkState();

    m_newFileDialog = new NewFile;
    QObject::connect(m_newFileDialog, &NewFile::fileName, this, &TRX7150View::createNewFile);
    QObject::connect(ui->programTab, &QTabWidget::tabCloseRequested, this,
                     &TRX7150View::removeFileTab);

    m_programPage = new ProgramPage(ui->programTab, ui->cbFileList, this);
    QObject::connect(m_programPage, &ProgramPage::debugMessage, this, &TRX7150View::debugMessage);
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
    const int pending = m_session ? m_session->pendingStops() : 0;
    if (pending != 0)
        text += QObject::tr(" (stop pending)");
    ui->lbLinkState->setText(text);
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

void TRX7150View::on_pbCurvePause_toggled(bool paused)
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
void TRX7150View::on_pbCurveExport_clicked()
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
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
        stopRunningJog();
    return QWidget::eventFilter(watched, event);
}

void TRX7150View::reportFailure(const QString &command, int code)
{
    emit debugMessage(QObject::tr("Controller: %1 %2 Fail, Err Code：%3")
                          .arg(m_deviceId)
                          .arg(command)
                          .arg(code),
                      kRed);
}

// ---- manual axis control ----------------------------------------------------

void TRX7150View::jog(int axis, float direction)
{
    if (!m_session)
        return;
    const AxisFields fields = axisFields(ui, axis);
    const float dec = fieldFloat(fields.targetDec);
    const float acc = fieldFloat(fields.targetAcc);
    const float speed = fieldFloat(fields.targetSpeed);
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

void TRX7150View::positionAxis(int axis, int mode)
{
    if (!m_session)
        return;
    const AxisFields fields = axisFields(ui, axis);
    const float pos = fieldFloat(fields.targetPos);
    const float speed = fieldFloat(fields.targetSpeed);
    const float acc = fieldFloat(fields.targetAcc);
    const float dec = fieldFloat(fields.targetDec);
    m_session->jog(axis, pos, speed, acc, dec, mode);
}

void TRX7150View::homeAxis(int axis)
{
    const AxisFields fields = axisFields(ui, axis);
    const float speed = fieldFloat(fields.homeSpeed);
    const float accDec = fieldFloat(fields.homeAccDec);
    const float fall = fieldFloat(fields.homeFall);
    int dir = fieldInt(fields.homeDir);
    if (dir != 1 && dir != 2)
        dir = 1;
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

void TRX7150View::on_pbXF_pressed() { jog(0, +1.0f); }
void TRX7150View::on_pbXR_pressed() { jog(0, -1.0f); }
void TRX7150View::on_pbXF_released() { jogReleased(0); }
void TRX7150View::on_pbXR_released() { jogReleased(0); }
void TRX7150View::on_pbYF_pressed() { jog(1, +1.0f); }
void TRX7150View::on_pbYR_pressed() { jog(1, -1.0f); }
void TRX7150View::on_pbYF_released() { jogReleased(1); }
void TRX7150View::on_pbYR_released() { jogReleased(1); }
void TRX7150View::on_pbZF_pressed() { jog(2, +1.0f); }
void TRX7150View::on_pbZR_pressed() { jog(2, -1.0f); }
void TRX7150View::on_pbZF_released() { jogReleased(2); }
void TRX7150View::on_pbZR_released() { jogReleased(2); }
void TRX7150View::on_pbXStop_clicked() { stopAxis(0); }
void TRX7150View::on_pbYStop_clicked() { stopAxis(1); }
void TRX7150View::on_pbZStop_clicked() { stopAxis(2); }
void TRX7150View::on_pbXPause_clicked() { toggleAxisPause(0); }
void TRX7150View::on_pbYPause_clicked() { toggleAxisPause(1); }
void TRX7150View::on_pbZPause_clicked() { toggleAxisPause(2); }

void TRX7150View::on_pbXAbsRun_clicked() { positionAxis(0, kModeAbsolute); }
void TRX7150View::on_pbXRelRun_clicked() { positionAxis(0, kModeRelative); }
void TRX7150View::on_pbXAbsRelStop_clicked() { stopAxis(0); }
void TRX7150View::on_pbXHomeStart_clicked() { homeAxis(0); }
void TRX7150View::on_pbXHomeStop_clicked() { stopAxis(0); }
void TRX7150View::on_pbYAbsRun_clicked() { positionAxis(1, kModeAbsolute); }
void TRX7150View::on_pbYRelRun_clicked() { positionAxis(1, kModeRelative); }
void TRX7150View::on_pbYAbsRelStop_clicked() { stopAxis(1); }
void TRX7150View::on_pbYHomeStart_clicked() { homeAxis(1); }
void TRX7150View::on_pbYHomeStop_clicked() { stopAxis(1); }
void TRX7150View::on_pbZAbsRun_clicked() { positionAxis(2, kModeAbsolute); }
void TRX7150View::on_pbZRelRun_clicked() { positionAxis(2, kModeRelative); }
void TRX7150View::on_pbZAbsRelStop_clicked() { stopAxis(2); }
void TRX7150View::on_pbZHomeStart_clicked() { homeAxis(2); }
void TRX7150View::on_pbZHomeStop_clicked() { stopAxis(2); }

// ---- interpolation and I/O ----------------------------------------------------

void TRX7150View::on_pb2LineStart_2_clicked()
{
    const float x = fieldFloat(ui->leX2LineTargetPos_2);
    const float y = fieldFloat(ui->leY2LineTargetPos_2);
    const float speed = fieldFloat(ui->le2LineTargetSpeed_2);
    const float acc = fieldFloat(ui->le2LineTargetAcc_2);
    const float dec = fieldFloat(ui->le2LineTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Line_2->isChecked(), ui->cbY2Line_2->isChecked(),
                                 ui->cbZ2Line_2->isChecked());
    if (mask < 0) {
        VIEW_TRACE() << "2-axis line needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z")
                              .arg(m_deviceId),
                          kRed);
        return;
    }
    if (!m_session)
        return;
    m_session->line2(mask, x, y, speed, acc, dec);
}

void TRX7150View::on_pb3LineStart_2_clicked()
{
    const float x = fieldFloat(ui->leX3LineTargetPos_2);
    const float y = fieldFloat(ui->leY3LineTargetPos_2);
    const float z = fieldFloat(ui->leZ3LineTargetPos_2);
    const float speed = fieldFloat(ui->le3LineTargetSpeed_2);
    const float acc = fieldFloat(ui->le3LineTargetAcc_2);
    const float dec = fieldFloat(ui->le3LineTargetDec_2);
    if (!m_session)
        return;
    m_session->line3(0, x, y, z, speed, acc, dec);
}

void TRX7150View::on_pb2ArcStart_2_clicked()
{
    const float x = fieldFloat(ui->leX2ArcTargetPos_2);
    const float y = fieldFloat(ui->leY2ArcTargetPos_2);
    const float centerX = fieldFloat(ui->le2ArcTargetCenterX_2);
    const float centerY = fieldFloat(ui->le2ArcTargetCenterY_2);
    const float radius = fieldFloat(ui->le2ArcTargetRadius_2);
    const float speed = fieldFloat(ui->le2ArcTargetSpeed_2);
    const float acc = fieldFloat(ui->le2ArcTargetAcc_2);
    const float dec = fieldFloat(ui->le2ArcTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Arc_2->isChecked(), ui->cbY2Arc_2->isChecked(),
                                 ui->cbZ2Arc_2->isChecked());
    if (mask < 0) {
        VIEW_TRACE() << "2-axis arc needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z")
                              .arg(m_deviceId),
                          kRed);
        return;
    }
    const int dir = ui->cb2ArcDir->isChecked() ? 2 : 1;
    if (!m_session)
        return;
    m_session->arc2(mask, x, y, centerX, centerY, radius, speed, acc, dec, dir);
}

void TRX7150View::on_pb2LineStop_2_clicked() { stopAxis(0); }
void TRX7150View::on_pb3LineStop_2_clicked() { stopAxis(0); }
void TRX7150View::on_pb2ArcStop_2_clicked() { stopAxis(0); }

void TRX7150View::toggleInterpolationPause(int group, QAbstractButton *button)
{
    if (!m_session)
        return;
    const int paused = togglePause(m_interpolationPaused[group], kInterpolationAxis);
    button->setText(paused ? QObject::tr("Resume") : QObject::tr("Pause"));
}

void TRX7150View::on_pb2LinePause_clicked() { toggleInterpolationPause(0, ui->pb2LinePause); }
void TRX7150View::on_pb3LinePause_clicked() { toggleInterpolationPause(1, ui->pb3LinePause); }
void TRX7150View::on_pb2ArcPause_clicked() { toggleInterpolationPause(2, ui->pb2ArcPause); }

void TRX7150View::setOutput(int output, QAbstractButton *box)
{
    const int level = box->isChecked() ? 1 : 0;
    if (!m_session)
        return;
    m_session->setOutput(output, level);
}

void TRX7150View::on_cbOut0_clicked()
{
    VIEW_TRACE() << "OUT0 " << (ui->cbOut0->isChecked() ? "on" : "off");
    setOutput(0, ui->cbOut0);
}
void TRX7150View::on_cbOut1_clicked() { setOutput(1, ui->cbOut1); }
void TRX7150View::on_cbOut2_clicked() { setOutput(2, ui->cbOut2); }
void TRX7150View::on_cbOut3_clicked() { setOutput(3, ui->cbOut3); }

void TRX7150View::on_pbNewExIo_clicked()
{
}

// ---- parameters ---------------------------------------------------------------

void TRX7150View::on_pbUploadPara_clicked()
{
    if (!m_session)
        return;
    m_session->readParameters();
}

void TRX7150View::showParameters(int result, const device_para &para)
{
    if (result != 0) {
        emit debugMessage(QObject::tr("Controller: %1 Para Read Fail").arg(m_deviceId), kBlack);
        return;
    }

    m_para = para;
    m_hasPara = true;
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

void TRX7150View::on_pbDownloadPara_clicked()
{
    // Fields not edited since the last read go back as read, byte for byte;
    // only an edited field is converted from its text.
    const auto edited = [this](const QLineEdit *edit) { return !m_hasPara || edit->isModified(); };
    const QString ip = ui->leIp->text();
    if (ip.isEmpty() || (edited(ui->leIp) && ip.toLatin1().size() >= kIpField)) {
        VIEW_TRACE() << "IP text refused: " << ip.size() << " characters";
        emit debugMessage(QObject::tr("Controller: %1 Para Error, Can't Download").arg(m_deviceId),
                          kBlack);
        return;
    }
    if (!m_session)
        return;

    device_para para;
    if (m_hasPara)
        para = m_para;
    else
        std::memset(&para, 0, sizeof para);
    const auto convert = [&edited](const QLineEdit *edit, auto &field) {
        if (edited(edit))
            field = std::remove_reference_t<decltype(field)>(fieldInt(edit));
    };
    convert(ui->leId, para.id);
    convert(ui->le232Bound, para.rs232_baud);
    convert(ui->le485Bound, para.rs485_baud);
    if (edited(ui->leIp)) {
        const QByteArray ipBytes = ip.toLatin1();
        std::memset(para.ip, 0, sizeof para.ip);
        std::memcpy(para.ip, ipBytes.constData(), size_t(ipBytes.size()));
    }
    convert(ui->lePort, para.port);
    const std::array<AxisParaFields, 3> axes = axisParaFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        convert(axes[axis].lead, para.lead[axis]);
        convert(axes[axis].div, para.div[axis]);
        convert(axes[axis].homeTime, para.home_time[axis]);
        convert(axes[axis].limitMax, para.soft_limit_max[axis]);
        convert(axes[axis].limitMin, para.soft_limit_min[axis]);
    }

    m_paraSent = para;
    m_session->writeParameters(para);
}

void TRX7150View::on_pbResetPara_clicked()
{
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

void TRX7150View::on_pbGetVersionText_clicked()
{
    refreshVersionInfo();
}

void TRX7150View::on_pbUpdate_clicked()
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
            emit debugMessage(QObject::tr("Controller: %1 Update Fail, Err Code：%2")
                                  .arg(m_deviceId)
                                  .arg(code),
                              kRed);
        else
            emit debugMessage(QObject::tr("Controller: %1 Update Success").arg(m_deviceId), kBlack);
    } else if (finishedType == 2) {
        m_programPage->downloadFinished(code, cancelled);
    }
}

void TRX7150View::on_pbCancelTransfer_clicked()
{
    if (m_session)
        m_session->cancelTransfer();
}

void TRX7150View::on_pbReconnect_clicked()
{
    if (m_session)
        m_session->reconnectNow();
}

void TRX7150View::on_pbAllStop_clicked()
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

void TRX7150View::allStopShortcut()
{
    // An open cell editor takes its Escape back (it closes without change).
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(w)) {
            if (focus != w) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(focus, &press);
                return;
            }
            break;
        }
    }
    on_pbAllStop_clicked();
}

// Results of the requests made from the pages; successes stay silent.
void TRX7150View::commandFinished(ControllerSession::Command command, int code)
{
    using C = ControllerSession::Command;
    switch (command) {
    case C::Jog: case C::Home: case C::Stop: case C::Pause: case C::Resume: case C::Line2:
    case C::Line3: case C::Arc2: case C::Output: case C::AllStop: {
        static const QHash<int, QString> words = {
            {int(C::Jog), QStringLiteral("Jog")},       {int(C::Home), QStringLiteral("Home")},
            {int(C::Stop), QStringLiteral("Stop")},     {int(C::Pause), QStringLiteral("Pause")},
            {int(C::Resume), QStringLiteral("Resume")}, {int(C::Line2), QStringLiteral("2Line Inter")},
            {int(C::Line3), QStringLiteral("3Line Inter")}, {int(C::Arc2), QStringLiteral("2Arc Inter")},
            {int(C::Output), QStringLiteral("Output")}, {int(C::AllStop), QStringLiteral("All Stop")}};
        if (code != 0)
            reportFailure(words.value(int(command)), code);
        if (command == C::Stop || command == C::AllStop)
            showLinkState(); // a pending stop went out
        break;
    }
    case C::WriteParameters:
        if (code != 0)
            emit debugMessage(QObject::tr("Controller: %1 Para Set Fail").arg(m_deviceId), kRed);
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

void TRX7150View::on_pbNewLine_clicked() { m_programPage->newLine(); }
void TRX7150View::on_pbDelLine_clicked() { m_programPage->delLine(); }
void TRX7150View::on_pbUpLine_clicked() { m_programPage->upLine(); }
void TRX7150View::on_pbDownLine_clicked() { m_programPage->downLine(); }
void TRX7150View::on_pbOpenFile_clicked() { m_programPage->openFile(); }
void TRX7150View::on_pbNewFile_clicked() { m_newFileDialog->show(); }
void TRX7150View::on_pbSaveFile_clicked() { m_programPage->saveFile(); }
void TRX7150View::on_pbCloseFile_clicked() { m_programPage->deleteStoredProgram(m_session); }
void TRX7150View::on_pbTranslateFile_clicked() { m_programPage->compile(); }
void TRX7150View::on_pbDownloadFile_clicked()
{
    if (m_programPage->download(m_session)) {
        m_transferType = 2;
        showTransferProgress(0, 0);
    }
}
void TRX7150View::on_pbStartAutoRun_clicked() { m_programPage->startAutoRun(m_session); }
void TRX7150View::on_pbStopAutoRun_clicked() { m_programPage->stopAutoRun(m_session); }

// ---- drawing import -----------------------------------------------------------------

void TRX7150View::on_pb_OpenDxf_clicked()
{
    m_drawPage->openDxf();
}
