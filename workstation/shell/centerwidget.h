#ifndef CENTERWIDGET_H
#define CENTERWIDGET_H

#include <QColor>
#include <QObject>
#include <QString>

class QTabWidget;
class QTreeWidgetItem;
class TRX7150;
class JobHistory;
class ProgramJobPanel;
struct DEVICE_RECORD;

// Holds the central tab widget: one device view per tab, keyed
// "TRX7150-<id>"; passes the views' messages and status rows on.
class CenterWidget : public QObject
{
    Q_OBJECT
public:
    explicit CenterWidget(QObject *parent = nullptr);
    ~CenterWidget() override;

    QTabWidget *tabWidget();
    // Keeps the first registry given; later calls change nothing.
    void setRegistry(TRX7150 *registry);
    // Where the views record their controllers' runs (may be null).
    void setJobHistory(JobHistory *history) { m_jobHistory = history; }
    void openDeviceView(const DEVICE_RECORD &record);

    static QString deviceKey(const DEVICE_RECORD &record);

    // Asks about the unsaved programs of every view (or of the view of
    // `key`); false when the operator cancelled: nothing may close.
    bool askToSaveAll();
    bool askToSaveDevice(const QString &key);

signals:
    void debugMessage(QString text, QColor color);
    void deviceOperate();
    // A watched program run ended: the job history has a new record.
    void jobRunEnded();
    void status(QString device, int link, int deviceStatus, int xStatus, int yStatus, int zStatus);
    // The progress and time left of the program device runs.
    void jobStatus(QString device, QString progress, QString timeLeft);
    // The view of controller id was opened; its job panel lives as long.
    void jobPanelOpened(int id, ProgramJobPanel *panel);

public slots:
    void addDevice(QTreeWidgetItem *deviceItem, int index);
    void removeTabFromTabWidget(int index);

private:
    void closeTab(int index);

    QTabWidget *m_tabWidget = nullptr;
    TRX7150 *m_registry = nullptr;
    JobHistory *m_jobHistory = nullptr;
};

#endif
