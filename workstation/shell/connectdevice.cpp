/*
 * Collects a controller's address and port, hands them on as one request and shows how the attempt
 * went. Confirm checks the address, locks itself and emits connectInfo(); the receiver must answer
 * with connectFinished(), or Confirm stays disabled. The last remembered target is read from the
 * settings when the dialog is built, under the same keys that rememberTarget() writes.
 */
#include "connectdevice.h"
#include "ui_connectdevice.h"

#include <QEvent>
#include <QPushButton>
#include <QSettings>

#include <cstring>

ConnectDevice::ConnectDevice(QWidget *parent) : QDialog(parent), ui(new Ui::ConnectDevice)
{
    ui->setupUi(this);
    // Needed for the struct to travel through a queued signal.
    qRegisterMetaType<CONNECT_DEVICE>("CONNECT_DEVICE");
    setWindowTitle(tr("Connect"));

    // The controller of the last successful connection.
    QSettings settings;
    const QString addr = settings.value(QStringLiteral("connect/address")).toString();
    const int port = settings.value(QStringLiteral("connect/port"), 0).toInt();
    // With nothing stored the port reads as 0, and the form keeps its own field contents.
    if (!addr.isEmpty() && port > 0)
        setTarget(addr, port);
}

void ConnectDevice::rememberTarget(const QString &addr, int port)
{
    QSettings settings;
    settings.setValue(QStringLiteral("connect/address"), addr);
    settings.setValue(QStringLiteral("connect/port"), port);
}

ConnectDevice::~ConnectDevice()
{
    delete ui;
}

void ConnectDevice::setTarget(const QString &addr, int port)
{
    ui->leAddr->setText(addr);
    ui->lePort->setText(QString::number(port));
}

bool ConnectDevice::parseHostPort(const QString &text, QString *host, int *port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const int value = text.mid(colon + 1).toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return false;
    *host = text.left(colon);
    *port = value;
    return true;
}

void ConnectDevice::on_pbConfirm_clicked()
{
    const int port = ui->lePort->text().toInt(nullptr, 10);
    const int index = ui->cbDeviceList->currentIndex();
    Q_UNUSED(index)
    const QString addrText = ui->leAddr->text().trimmed();
    // The flag also stops a second request while one is under way.
    if (addrText.isEmpty() || m_connecting)
        return;

    // The limit is checked on the converted bytes, since these, not the typed characters, fill the
    // field.
    const QByteArray addr = addrText.toLocal8Bit();
    if (addr.size() >= DEVICE_ADDR_SIZE) {
        // Refused rather than cut: a cut address would dial another host.
        ui->lbMessage->setText(tr("Address too long: at most %1 characters").arg(DEVICE_ADDR_SIZE - 1));
        return;
    }
    ui->lbMessage->clear();

    CONNECT_DEVICE info;
    info.type = TRX7150_DEVICE_TYPE;
    // At most 15 bytes go into the zeroed 16-byte array, so the terminating zero stays in place.
    std::memcpy(info.addr, addr.constData(), static_cast<size_t>(addr.size()));
    info.port = port;
    // The attempt runs on the controller's session; the dialog waits for
    // connectFinished() with the fields as typed.
    m_connecting = true;
    ui->pbConfirm->setEnabled(false);
    ui->lbMessage->setStyleSheet(QString());
    ui->lbMessage->setText(tr("Connecting to %1, port %2 …").arg(addrText).arg(port));
    // Emitted last: a receiver that calls connectFinished() directly then finds the lock set, and
    // its reason is not overwritten by the "Connecting" text.
    emit connectInfo(info);
}

void ConnectDevice::connectFinished(bool success, const QString &reason)
{
    m_connecting = false;
    ui->pbConfirm->setEnabled(true);
    ui->lbMessage->setStyleSheet(QStringLiteral("color:rgb(200, 0, 0);"));
    if (success) {
        ui->lbMessage->clear();
        close();
        return;
    }
    ui->lbMessage->setText(reason);
    // Cancel hides the dialog without ending the attempt, so a failure brings it back.
    if (isHidden())
        show();
    raise();
    activateWindow();
}

void ConnectDevice::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The fields keep what was typed; the message stays until the next attempt.
        const QString message = ui->lbMessage->text();
        // This resets the form's texts, so the message is put back afterwards, still in the
        // language it was written in.
        ui->retranslateUi(this);
        ui->lbMessage->setText(message);
        setWindowTitle(tr("Connect"));
    }
}

void ConnectDevice::on_pbCancel_clicked()
{
    close();
}
