/*
 * Shows version numbers and starts firmware updates for the controller behind the page's session.
 * Both buttons lead to a request to the session: the versions come back through versionRead into
 * showVersion, and the outcome of an update is reported by a call to firmwareUpdateFinished. Log
 * lines leave through debugMessage, black for normal progress and red for failure or cancellation.
 */
#include "aboutpage.h"
#include "ui_aboutpage.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>

#include "controllerresult.h"

Q_LOGGING_CATEGORY(lcAboutPage, "trx.aboutpage", QtWarningMsg)

AboutPage::AboutPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::AboutPage)
{
    ui->setupUi(this);
    for (QLineEdit *edit : {ui->leSoftVersion, ui->leControllerVersion, ui->leLibVersion,
                            ui->leControllerProductNum})
        edit->setReadOnly(true);
    ui->leSoftVersion->setText(QStringLiteral("20210902"));

    ui->leSoftVersion->setAccessibleName(QStringLiteral("About host version"));
    ui->leControllerVersion->setAccessibleName(QStringLiteral("About firmware version"));
    ui->leLibVersion->setAccessibleName(QStringLiteral("About library version"));
    ui->leControllerProductNum->setAccessibleName(QStringLiteral("About serial number"));
    ui->textEdit->setAccessibleName(QStringLiteral("About imprint"));
    ui->pbGetVersionText->setAccessibleName(QStringLiteral("About read imprint"));
    ui->pbUpdate->setAccessibleName(QStringLiteral("About firmware update"));

    QObject::connect(ui->pbGetVersionText, &QAbstractButton::clicked, this, &AboutPage::readVersions);
    QObject::connect(ui->pbUpdate, &QAbstractButton::clicked, this, &AboutPage::updateFirmware);
}

AboutPage::~AboutPage()
{
    delete ui;
}

void AboutPage::setLinkUp(bool up, bool transferRunning)
{
    // Reading the versions stays possible during a transfer; only the update button is held back
    // by one.
    ui->pbGetVersionText->setEnabled(up);
    // One transfer at a time per controller.
    ui->pbUpdate->setEnabled(up && !transferRunning);
}

void AboutPage::sessionChanged(ControllerSession *session)
{
    if (session)
        QObject::connect(session, &ControllerSession::versionRead, this, &AboutPage::showVersion);
}

void AboutPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void AboutPage::readVersions()
{
    if (!session())
        return;
    session()->readVersion();
}

void AboutPage::showVersion(int code, const version_info &info)
{
    // A failed read leaves the numbers already on display untouched.
    if (code != 0)
        return;
    ui->leControllerVersion->setText(QString::number(info.firmware_version));
    ui->leControllerProductNum->setText(QString::number(info.serial_number));
    ui->leLibVersion->setText(QString::number(info.library_version));
}

void AboutPage::updateFirmware()
{
    const QString path = QFileDialog::getOpenFileName(this, QObject::tr("Open Device Firm"), QString(),
                                                      QObject::tr("Firm(*.bin)"));
    if (path.isEmpty())
        return;
    qCDebug(lcAboutPage) << "firmware" << path;
    // Tested after the file dialog, not before it: the dialog handles other events while it is
    // open, so the session may have changed by the time a file is chosen.
    if (!session())
        return;
    emit debugMessage(QObject::tr("Controller: %1 Start Download File").arg(deviceId()), kBlack);
    // The size is announced before download is called, so a directly connected listener knows the
    // total before the transfer is requested.
    emit firmwareUpdateStarted(QFileInfo(path).size());
    session()->download(path, 1);
}

void AboutPage::firmwareUpdateFinished(int code, bool cancelled)
{
    // Cancellation is tested first, so a cancelled update is reported as such whatever code comes
    // with it.
    if (cancelled)
        emit debugMessage(QObject::tr("Controller: %1 Update Cancelled, Firmware Not Changed").arg(deviceId()),
                          kRed);
    else if (code != 0)
        emit debugMessage(ControllerResult::failure(deviceId(), QObject::tr("Update"), code), kRed);
    else
        emit debugMessage(QObject::tr("Controller: %1 Update Success").arg(deviceId()), kBlack);
}
