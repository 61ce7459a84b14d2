#include "connectdevice.h"
#include "ui_connectdevice.h"

#include <cstring>

ConnectDevice::ConnectDevice(QWidget *parent) : QDialog(parent), ui(new Ui::ConnectDevice)
{
    ui->setupUi(this);
    qRegisterMetaType<CONNECT_DEVICE>("CONNECT_DEVICE");
    setWindowTitle(tr("Connect"));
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
    const QString addrText = ui->leAddr->text();
    if (addrText.isEmpty())
        return;

    const QByteArray addr = addrText.toLocal8Bit();
    if (addr.size() >= DEVICE_ADDR_SIZE) {
        // Refused rather than cut: a cut address would dial another host.
        ui->lbMessage->setText(tr("Address too long: at most %1 characters").arg(DEVICE_ADDR_SIZE - 1));
        return;
    }
    ui->lbMessage->clear();

    CONNECT_DEVICE info;
    info.type = TRX7150_DEVICE_TYPE;
    std::memcpy(info.addr, addr.constData(), static_cast<size_t>(addr.size()));
    info.port = port;
    emit connectInfo(info);
    close();
}

void ConnectDevice::on_pbCancel_clicked()
{
    close();
}
