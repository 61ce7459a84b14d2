#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include "connectdevice.h"
#include "serversettings.h"

class QDockWidget;
class CenterWidget;
class ConnectServer;
class DebugMessage;
class DeviceListDock;
class ServerSettingsDialog;
class StatusView;
class TRX7150;

namespace Ui {
class MainWindow;
}

// The workstation's top-level window: creates and wires the shell objects and
// carries the menus for controllers, docks and the server link.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    ConnectDevice *connectDialog() const { return m_connectDevice; }
    ServerSettingsDialog *serverSettingsDialog() const { return m_serverSettingsDialog; }
    TRX7150 *registry() const { return m_registry; }

public slots:
    void slotOfRefreshDockQaction(bool status);
    void slotOfShowOrHideDeviceDock(bool check);
    void slotOfShowOrHideDebugDock(bool check);
    void slotOfShowOrHideStatusDock(bool check);
    void slotOfCreateNewDeviceConnect(CONNECT_DEVICE info);
    void slotOfCloseDevice(int deviceType, int id);
    void slofOfCloseConnectDevice(bool check);
    void slotOfShowConnectDeviceDialog(bool check);
    void changeLanguage(bool check);
    void slotOfLogin();
    void slotOfLogout();
    void slotOfCmdInput(QString cmd);
    void slotOfServerSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshDockActions();
    void showOrHideDock(int index, bool check);
    void applyServerSettings(const ServerSettings &settings);
    void deviceOpened(int id, int code);
    void reportLinkState(int id, int state);

    Ui::MainWindow *ui;
    QList<QDockWidget *> m_dockList;
    QList<DEVICE_RECORD *> m_deviceList;
    QList<DEVICE_RECORD *> m_openingList; // connections being opened
    TRX7150 *m_registry;
    QMap<int, QString> m_connectErrorText;
    CenterWidget *m_centerWidget;
    DeviceListDock *m_deviceListDock;
    DebugMessage *m_debugMessage;
    StatusView *m_statusView;
    ConnectDevice *m_connectDevice;
    ConnectServer *m_connectServer;
    ServerSettings m_serverSettings;
    ServerSettingsDialog *m_serverSettingsDialog;
};

#endif
