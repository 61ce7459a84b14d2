#ifndef TRX7150VIEW_H
#define TRX7150VIEW_H

#include <QColor>
#include <QElapsedTimer>
#include <QTime>
#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "controllersession.h"
#include "trx7150dll.h"

class DrawPage;
class NewFile;
class ProgramPage;
class ProgramJobPanel;
class RehearsalPanel;
class StartFromRowAction;
class JobHistory;
class QAbstractButton;
class QLabel;
class QTableWidgetItem;
class SpeedCurve;
class TRX7150;

namespace Ui {
class TRX7150View;
}

// Operates one connected controller: shows its live status as the
// controller's session reads it (every 100 ms) and carries the pages for
// manual moves, interpolation, I/O, parameters, programs, curves, versions
// and drawing import. Every request goes through the session of m_deviceId
// in the registry given; the view itself never waits on the controller.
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
    ProgramJobPanel *jobPanel() const { return m_jobPanel; }
    RehearsalPanel *rehearsalPanel() const { return m_rehearsalPanel; }
    StartFromRowAction *startFromRow() const { return m_startFromRow; }
    void refreshVersionInfo();
    void createSpeedCurve();
    void createPosCurve();

    // Successful refresh cycles so far; the time base of the speed chart.
    int refreshCount() const { return m_refreshCount; }
    SpeedCurve *speedCurve() const { return m_speedCurve; }
    SpeedCurve *posCurve() const { return m_posCurve; }
    // The session of this view's controller, or null while it has none.
    ControllerSession *session() const { return m_session; }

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

    // Program page (forwarded to the ProgramPage).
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

private slots:
    void curvesPaused(bool paused);
    void exportCurve();
    void startLine2();
    void startLine3();
    void startArc();
    void readParameters();
    void writeParameters();
    void updateFirmware();
    void downloadProgram();
    void stopProgram();
    void allStop();
    void reconnect();
    void cancelTransfer();

    void attachSession(ControllerSession *session);
    void sessionStatus(const machine_status &info);
    void sessionRemoved(int id);
    void showLinkState();
    void commandFinished(ControllerSession::Command command, int code);
    void showParameters(int code, const device_para &para);
    void showVersion(int code, const version_info &info);
    void showTransferProgress(qint64 sent, qint64 total);
    void transferFinished(int type, int code, bool cancelled);

protected:
    // Where "Export CSV" writes; tests answer without a dialog.
    virtual QString askCurveExportPath(const QString &suggested);

private:
    void setPageTitles();
    void setCurveTexts();
    void connectControls();
    void jog(int axis, float direction, QAbstractButton *button);
    void jogReleased(int axis);
    void stopRunningJog();
    int endRunningJog();
    void showRecord(const machine_status &info);
    void accountRecord(const machine_status &info);
    void stopAxis(int axis);
    void positionAxis(int axis, int mode, QAbstractButton *button);
    void homeAxis(int axis, QAbstractButton *button);
    int togglePause(int &toggle, int axis);
    void toggleAxisPause(int axis);
    void toggleInterpolationPause(int group, QAbstractButton *button);
    void setOutput(int output, QAbstractButton *box);
    void refuse(const QAbstractButton *button, const QStringList &problems);
    int groupAxes(int group) const;
    void stopGroup(int group);
    void labelInterpolationTargets();
    void setUpFields();
    void setAccessibleNames();
    void setUpReadouts();
    void arrangeProgramButtons();
    void showReadoutsCurrent(bool current);
    void setMotionControlsEnabled(bool enabled);
    void emitLinkOnlyStatus();

    Ui::TRX7150View *ui = nullptr;
    SpeedCurve *m_speedCurve = nullptr;
    SpeedCurve *m_posCurve = nullptr;
    NewFile *m_newFileDialog = nullptr;
    ProgramPage *m_programPage = nullptr;
    ProgramJobPanel *m_jobPanel = nullptr;
    RehearsalPanel *m_rehearsalPanel = nullptr;
    StartFromRowAction *m_startFromRow = nullptr;
    DrawPage *m_drawPage = nullptr;  // child of the view
    TRX7150 *m_registry = nullptr;
    QPointer<ControllerSession> m_session;
    int m_deviceId = 0;
    int m_transferType = 0; // 1 firmware, 2 program while a transfer runs
    machine_status m_deferredRecord{};
    // The parameters as last read from (or written to) the controller; a
    // download sends them unchanged except for the fields edited since.
    device_para m_para{};
    device_para m_paraSent{};
    bool m_hasPara = false;
    bool m_recordDeferred = false;

    int m_axisPaused[3] = {0, 0, 0};          // pause toggles of X, Y, Z
    int m_interpolationPaused[3] = {0, 0, 0}; // 2-axis line, 3-axis line, arc
    int m_groupStarted[3] = {0, 0x7, 0};      // axes of each group's last start
    QLabel *m_recordAge = nullptr; // time of the record shown while the link is down
    QTime m_lastRecordTime;
    bool m_readoutsCurrent = false;
    bool m_readoutsStyled = false;
    int m_jogAxis = -1;            // axis jogging while its button is held, -1 none
    int m_jogInterruptedAxis = -1; // jog stopped before its button was released
    int m_refreshCount = 0;
    QElapsedTimer m_curveClock; // time base of the speed chart, from the first record
};

#endif
