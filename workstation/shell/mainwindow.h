#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include "connectdevice.h"
#include "serversettings.h"

class QDockWidget;
class QLabel;
class QTranslator;
class CenterWidget;
class ConnectServer;
class DebugMessage;
class DeviceListDock;
class FleetDock;
class JobHistoryDock;
class ProgramOpener;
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

    enum class Language { English, Chinese };

    ConnectDevice *connectDialog() const { return m_connectDevice; }
    // Switches every window to `language` at once and remembers the choice.
    void setLanguage(Language language);
    Language language() const { return m_language; }
    // The language of the last run (English when none was chosen yet).
    void restoreLanguage();
    ServerSettingsDialog *serverSettingsDialog() const { return m_serverSettingsDialog; }
    TRX7150 *registry() const { return m_registry; }
    // Opens program files in the editor of a device view (they wait for the
    // first one while none is open).
    void openProgramFiles(const QStringList &paths);
    // The job history of every run (its dock is shown by the Windows menu).
    JobHistoryDock *jobHistoryDock() const { return m_jobHistoryDock; }
    // Every connected controller at a glance (Windows > Fleet).
    FleetDock *fleetDock() const { return m_fleetDock; }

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
    void changeEvent(QEvent *event) override;

private:
    void refreshDockActions();
    void restoreWindowLayout();
    void saveWindowLayout();
    void retranslateShell();
    void refreshWelcome();
    void showOrHideDock(int index, bool check);
    void applyServerSettings(const ServerSettings &settings);
    void deviceOpened(int id, int code);
    bool confirmCloseWithPendingStop(int id);
    void reportLinkState(int id, int state);
    void reportLogin(int result);
    void openJobHistory();
    void openFleet();

    Ui::MainWindow *ui;
    QList<QDockWidget *> m_dockList;
    QList<DEVICE_RECORD *> m_deviceList;
    QList<DEVICE_RECORD *> m_openingList; // connections being opened
    TRX7150 *m_registry;
    ProgramOpener *m_programOpener = nullptr;
    CenterWidget *m_centerWidget;
    DeviceListDock *m_deviceListDock;
    DebugMessage *m_debugMessage;
    StatusView *m_statusView;
    JobHistoryDock *m_jobHistoryDock = nullptr;
    FleetDock *m_fleetDock = nullptr;
    ConnectDevice *m_connectDevice;
    ConnectServer *m_connectServer;
    ServerSettings m_serverSettings;
    ServerSettingsDialog *m_serverSettingsDialog;
    QLabel *m_welcome = nullptr;          // the centre while no device view is open
    QString m_treeName;                   // object name of the device tree
    QTranslator *m_translator = nullptr;  // the workstation's catalogue
    QTranslator *m_qtTranslator = nullptr; // Qt's own dialog texts
    Language m_language = Language::English;
};

#endif
