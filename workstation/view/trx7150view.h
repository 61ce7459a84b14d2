#ifndef TRX7150VIEW_H
#define TRX7150VIEW_H

#include <QColor>
#include <QMetaType>
#include <QPoint>
#include <QPointer>

#include "machineprofile.h"
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include "controllersession.h"
#include "trx7150dll.h"

class AxisPanel;
class DevicePage;
class JobHistory;
class ProgramJobPanel;
class RehearsalPanel;
class StartFromRowAction;
class QAbstractButton;
class QLabel;
class QTableWidgetItem;
class SpeedCurve;
class TRX7150;

namespace Ui {
class TRX7150View;
}

// Operates one connected controller. The view itself is the header: the
// link line, the live rows (positions, speeds, jog, stop and pause of each
// axis), the transfer progress and All Stop. Its pages (manual, interpolation,
// I/O, parameters, programs, curves, about, drawing) are widgets of their
// own; the view hands them the session of m_deviceId from the registry and
// passes their messages on. Nothing here waits on the controller.
class TRX7150View : public QWidget
{
    Q_OBJECT
public:
    explicit TRX7150View(QWidget *parent = nullptr);
    ~TRX7150View() override;

    void initPages();
    void setDeviceInfo(int id, TRX7150 *registry);
    // Where the runs of this controller are recorded (may be null).
    void setJobHistory(JobHistory *history);
    ProgramJobPanel *jobPanel() const;
    RehearsalPanel *rehearsalPanel() const;
    StartFromRowAction *startFromRow() const;
    void refreshVersionInfo();
    void createSpeedCurve();
    void createPosCurve();

    // Successful refresh cycles so far.
    int refreshCount() const { return m_refreshCount; }
    SpeedCurve *speedCurve() const;
    SpeedCurve *posCurve() const;
    // The session of this view's controller, or null while it has none.
    ControllerSession *session() const { return m_session; }
    // The controller's machine profile as the pages use it.
    const MachineProfile &machineProfile() const { return m_profile; }

    // Programs of the "Auto" page with edits that are not saved.
    QStringList unsavedPrograms() const;
    // Asks about each of them (Save, Discard, Cancel); false keeps the view open.
    bool askToSaveAll();

signals:
    void showMachineData(machine_status info);
    void debugMessage(QString text, QColor color);
    void status(QString device, int link, int deviceStatus, int xStatus, int yStatus, int zStatus);

public slots:
    void refreshData();
    void refreshMachineData(machine_status info);
    void setTextSize(int size);
    void run();

    // Program page.
    void createNewFile(QString name);
    void removeFileTab(int index);
    void tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos);
    void saveCurrentFile(QString dir);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Where "Export CSV" writes; tests answer without a dialog.
    virtual QString askCurveExportPath(const QString &suggested);

private slots:
    void allStop();
    void reconnect();
    void cancelTransfer();

    void attachSession(ControllerSession *session);
    void sessionStatus(const machine_status &info);
    void sessionRemoved(int id);
    void showLinkState();
    void commandFinished(ControllerSession::Command command, int code);
    void parametersRead(int code, const device_para &para);
    void profileSaved(const MachineProfile &profile);
    void showTransferProgress(qint64 sent, qint64 total);
    void transferFinished(int type, int code, bool cancelled);

private:
    QList<DevicePage *> pages() const;
    AxisPanel *axisPanel(int axis) const;
    void setPageTitles();
    void connectControls();
    void setAccessibleNames();
    void transferStarted(int type, qint64 total);
    void jog(int axis, float direction, QAbstractButton *button);
    void jogReleased(int axis);
    void stopRunningJog();
    int endRunningJog();
    void showRecord(const machine_status &info);
    void accountRecord(const machine_status &info);
    void setUpReadouts();
    void alignLiveRows();
    void showReadoutsCurrent(bool current);
    void setMotionControlsEnabled(bool enabled);
    void emitLinkOnlyStatus();
    // Hands the machine profile to every page that moves Z by itself or
    // warns about the soft limits.
    void applyProfile();

    Ui::TRX7150View *ui = nullptr;
    TRX7150 *m_registry = nullptr;
    QPointer<ControllerSession> m_session;
    int m_deviceId = 0;
    MachineProfile m_profile;
    bool m_limitsAsked = false;    // the soft limits were asked for since the session came
    int m_transferType = 0; // 1 firmware, 2 program while a transfer runs
    machine_status m_deferredRecord{};
    bool m_recordDeferred = false;

    QLabel *m_recordAge = nullptr; // time of the record shown while the link is down
    QTime m_lastRecordTime;
    bool m_readoutsCurrent = false;
    bool m_readoutsStyled = false;
    int m_jogAxis = -1;            // axis jogging while its button is held, -1 none
    int m_jogInterruptedAxis = -1; // jog stopped before its button was released
    int m_refreshCount = 0;
};

#endif
