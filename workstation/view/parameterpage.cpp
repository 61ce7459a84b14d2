/*
 * Moves a device_para between the controller and the edit fields. A read asked for here fills the
 * fields and becomes the reference m_para; a write starts from that reference, replaces the edited
 * fields and keeps the result in m_paraSent until the controller answers. Only a successful answer
 * makes the sent block the new reference. The fields' modified flags decide what counts as edited,
 * so code that changes a field must keep them right.
 */
#include "parameterpage.h"
#include "ui_parameterpage.h"

#include <QEvent>
#include <QLoggingCategory>

#include <array>
#include <cstring>
#include <type_traits>

#include "controllerresult.h"
#include "fieldcheck.h"

// The threshold is warning, so the debug lines of this category appear only when it is switched on
// by the logging rules.
Q_LOGGING_CATEGORY(lcParameterPage, "trx.parameterpage", QtWarningMsg)

namespace {

// The size of the address buffer in bytes, terminating zero included, so the longest accepted text
// is one shorter.
constexpr int kIpField = int(sizeof(device_para::ip));

// The parameter fields of one axis.
struct AxisFields
{
    QLineEdit *lead;
    QLineEdit *div;
    QLineEdit *homeTime;
    QLineEdit *limitMax;
    QLineEdit *limitMin;
};

// The position in the array is the axis index used in the device_para arrays (0 X, 1 Y, 2 Z), so
// reading and writing can run the same loop.
std::array<AxisFields, 3> axisFields(const Ui::ParameterPage *ui)
{
    return {{
        {ui->leXLead, ui->leXDiv, ui->leXHometime, ui->leXSoftLimitMax, ui->leXSoftLimitMin},
        {ui->leYLead, ui->leYDiv, ui->leYHometime, ui->leYSoftLimitMax, ui->leYSoftLimitMin},
        {ui->leZLead, ui->leZDiv, ui->leZHometime, ui->leZSoftLimitMax, ui->leZSoftLimitMin},
    }};
}

// qint64 holds each signed and unsigned 32-bit value, so one helper serves both kinds of field
// without a change of sign.
QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

ParameterPage::ParameterPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::ParameterPage)
{
    ui->setupUi(this);
    for (QLineEdit *edit : {ui->leId, ui->le232Bound, ui->le485Bound})
        FieldCheck::setUp(edit, FieldKind::UInt32);
    FieldCheck::setUp(ui->lePort, FieldKind::Port);
    const char *const letters[] = {"X", "Y", "Z"};
    const std::array<AxisFields, 3> axes = axisFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFields &f = axes[axis];
        for (QLineEdit *edit : {f.lead, f.div, f.homeTime, f.limitMax, f.limitMin})
            FieldCheck::setUp(edit, FieldKind::Int32);
        const QString a = QLatin1String(letters[axis]) + QLatin1Char(' ');
        f.lead->setAccessibleName(a + QStringLiteral("lead"));
        f.div->setAccessibleName(a + QStringLiteral("subdivision"));
        f.homeTime->setAccessibleName(a + QStringLiteral("home time"));
        f.limitMax->setAccessibleName(a + QStringLiteral("soft limit maximum"));
        f.limitMin->setAccessibleName(a + QStringLiteral("soft limit minimum"));
    }
    ui->leId->setAccessibleName(QStringLiteral("Parameter id"));
    ui->le232Bound->setAccessibleName(QStringLiteral("Parameter RS-232 baud rate"));
    ui->le485Bound->setAccessibleName(QStringLiteral("Parameter RS-485 baud rate"));
    ui->leIp->setAccessibleName(QStringLiteral("Parameter IP address"));
    ui->lePort->setAccessibleName(QStringLiteral("Parameter port"));
    ui->pbUploadPara->setAccessibleName(QStringLiteral("Parameters read"));
    ui->pbDownloadPara->setAccessibleName(QStringLiteral("Parameters write"));
    ui->pbResetPara->setAccessibleName(QStringLiteral("Parameters reset"));

    QObject::connect(ui->pbUploadPara, &QAbstractButton::clicked, this, &ParameterPage::readParameters);
    QObject::connect(ui->pbDownloadPara, &QAbstractButton::clicked, this, &ParameterPage::writeParameters);
}

ParameterPage::~ParameterPage()
{
    delete ui;
}

void ParameterPage::setLinkUp(bool up, bool transferRunning)
{
    Q_UNUSED(transferRunning)
    ui->pbUploadPara->setEnabled(up);
    ui->pbDownloadPara->setEnabled(up);
}

// Runs for a new session, whose answers are connected here; with a null one there is nothing to
// connect. Qt drops the connections when either side is destroyed.
void ParameterPage::sessionChanged(ControllerSession *session)
{
    if (!session)
        return;
    QObject::connect(session, &ControllerSession::parametersRead, this, &ParameterPage::showParameters);
    QObject::connect(session, &ControllerSession::commandFinished, this, &ParameterPage::commandFinished);
}

void ParameterPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ParameterPage::readParameters()
{
    if (!session())
        return;
    // Set before the request, so that the answer is recognised however soon it comes.
    m_readAsked = true;
    session()->readParameters();
}

void ParameterPage::showParameters(int code, const device_para &para)
{
    if (!m_readAsked)
        return;
    // One request accepts one answer, good or bad. Clearing the flag before the code is tested
    // keeps a failed read from letting a later read made elsewhere overwrite the fields.
    m_readAsked = false;
    if (code != 0) {
        emit debugMessage(ControllerResult::failure(deviceId(), ControllerSession::Command::ReadParameters, code),
                          kRed);
        return;
    }
    // The whole block is kept, not just what the fields show, as the base of the next write. The
    // setText calls below also reset each field's modified flag, so right after a read no field
    // counts as edited.
    m_para = para;
    m_hasPara = true;
    ui->leId->setText(number(para.id));
    ui->le232Bound->setText(number(para.rs232_baud));
    ui->le485Bound->setText(number(para.rs485_baud));
    // qstrnlen stops at the end of the buffer, so an address that fills it without a terminating
    // zero is not read past its end.
    ui->leIp->setText(QString::fromUtf8(para.ip, int(qstrnlen(para.ip, kIpField))));
    ui->lePort->setText(number(para.port));
    const std::array<AxisFields, 3> axes = axisFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        axes[axis].lead->setText(number(para.lead[axis]));
        axes[axis].div->setText(number(para.div[axis]));
        axes[axis].homeTime->setText(number(para.home_time[axis]));
        axes[axis].limitMax->setText(number(para.soft_limit_max[axis]));
        axes[axis].limitMin->setText(number(para.soft_limit_min[axis]));
    }
    emit parametersShown(para);
    emit debugMessage(QObject::tr("Controller: %1 Para Read Success").arg(deviceId()), kBlack);
}

void ParameterPage::writeParameters()
{
    // Fields not edited since the last read go back as read, byte for byte;
    // only an edited field is converted from its text, and every one of
    // them must be readable before anything is written.
    const auto edited = [this](const QLineEdit *edit) { return !m_hasPara || edit->isModified(); };
    const QString ip = ui->leIp->text();
    FieldCheck check;
    device_para para;
    // Without an earlier read there is no reference: the block starts as zeros and edited() is
    // true for every field, so all of them are converted and checked.
    if (m_hasPara)
        para = m_para;
    else
        std::memset(&para, 0, sizeof para);
    // Converts one field if it was edited and otherwise leaves the reference value in place,
    // unchecked. decltype(field) is a reference type here, so the reference is removed to get the
    // type to cast to.
    const auto convert = [&edited, &check](QLineEdit *edit, auto &field) {
        if (edited(edit))
            field = std::remove_reference_t<decltype(field)>(check.integer(edit));
    };
    convert(ui->leId, para.id);
    convert(ui->le232Bound, para.rs232_baud);
    convert(ui->le485Bound, para.rs485_baud);
    convert(ui->lePort, para.port);
    const std::array<AxisFields, 3> axes = axisFields(ui);
    for (int axis = 0; axis < 3; ++axis) {
        convert(axes[axis].lead, para.lead[axis]);
        convert(axes[axis].div, para.div[axis]);
        convert(axes[axis].homeTime, para.home_time[axis]);
        convert(axes[axis].limitMax, para.soft_limit_max[axis]);
        convert(axes[axis].limitMin, para.soft_limit_min[axis]);
    }
    QStringList problems = check.problems();
    // An empty address is refused even if unedited. The length counts only for an edited one,
    // since an unedited address goes back as its original bytes; >= keeps one byte free for the
    // terminating zero.
    if (ip.isEmpty() || (edited(ui->leIp) && ip.toLatin1().size() >= kIpField)) {
        qCDebug(lcParameterPage) << "IP text refused:" << ip.size() << "characters";
        problems.prepend(QObject::tr("%1: empty or longer than %2 characters")
                             .arg(ui->leIp->accessibleName())
                             .arg(kIpField - 1));
    }
    if (!problems.isEmpty()) {
        emit debugMessage(QObject::tr("Controller: %1 Para Error, Can't Download: %2")
                              .arg(deviceId())
                              .arg(problems.join(QStringLiteral("; "))),
                          kRed);
        return;
    }
    // Tested after the fields, so unreadable input is reported even without a session.
    if (!session())
        return;
    if (edited(ui->leIp)) {
        const QByteArray ipBytes = ip.toLatin1();
        // Clears the old address first: when 13 characters are replaced by 8, the last 5 would
        // otherwise remain behind the new text.
        std::memset(para.ip, 0, sizeof para.ip);
        std::memcpy(para.ip, ipBytes.constData(), size_t(ipBytes.size()));
    }
    // Kept apart from m_para until the write is confirmed, because a failed write must not change
    // the reference.
    m_paraSent = para;
    session()->writeParameters(para);
}

// The session reports other commands here too, so they are filtered out. Reads are answered in
// showParameters.
void ParameterPage::commandFinished(ControllerSession::Command command, int code)
{
    if (command != ControllerSession::Command::WriteParameters)
        return;
    // On failure the reference and the modified flags stay as they were, so the next write
    // includes the same edits again.
    if (code != 0) {
        emit debugMessage(ControllerResult::failure(deviceId(), command, code), kRed);
        return;
    }
    // The controller holds what was sent: it is the new reference.
    m_para = m_paraSent;
    m_hasPara = true;
    // No setText happens after a write, so the flags must be cleared by hand. Otherwise the fields
    // would still count as edited against a reference that already holds their values.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setModified(false);
    emit debugMessage(QObject::tr("Controller: %1 Para Set Success").arg(deviceId()), kBlack);
}
