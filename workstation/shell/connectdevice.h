#ifndef CONNECTDEVICE_H
#define CONNECTDEVICE_H

#include <QDialog>
#include <QMetaType>
#include <QString>

// Device type code of the only model offered.
constexpr int TRX7150_DEVICE_TYPE = 4099;
// The address field holds 15 characters and the terminating zero.
constexpr int DEVICE_ADDR_SIZE = 16;

// A connection request of the connect dialog.
struct CONNECT_DEVICE
{
    int type = 0;
    char addr[DEVICE_ADDR_SIZE] = {};
    int port = 0;
    QString text;
};
Q_DECLARE_METATYPE(CONNECT_DEVICE)

// The main window's record of one connected controller.
struct DEVICE_RECORD
{
    QString name;
    int id = 0;
    int type = 0;
    char addr[DEVICE_ADDR_SIZE] = {};
    int port = 0;
    QString text;
};

namespace Ui {
class ConnectDevice;
}

// Modeless dialog offering model, address and port of a controller.
class ConnectDevice : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectDevice(QWidget *parent = nullptr);
    ~ConnectDevice() override;

    // Pre-fills the address and port fields.
    void setTarget(const QString &addr, int port);
    // Keeps the address and port of a successful connection for the next run.
    static void rememberTarget(const QString &addr, int port);

    // The outcome of the attempt started by Confirm: success closes the
    // dialog; a failure keeps it open with what was typed and names the
    // reason under the fields.
    void connectFinished(bool success, const QString &reason);
    // True between Confirm and connectFinished().
    bool isConnecting() const { return m_connecting; }

    // Splits "HOST:PORT" (port 1 to 65535); false leaves host and port alone.
    static bool parseHostPort(const QString &text, QString *host, int *port);

signals:
    void connectInfo(CONNECT_DEVICE info);

private slots:
    void on_pbConfirm_clicked();
    void on_pbCancel_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::ConnectDevice *ui;
    bool m_connecting = false;
};

#endif
