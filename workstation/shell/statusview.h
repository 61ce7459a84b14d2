#ifndef STATUSVIEW_H
#define STATUSVIEW_H

#include <QObject>
#include <QString>

class QDockWidget;
class QStandardItemModel;
class QTableView;

// The status dock: one row per device key with the link, the device mode and
// per axis the motion, homing and limit state as words; then the job of the
// program the device runs: its progress and time left.
class StatusView : public QObject
{
    Q_OBJECT
public:
    explicit StatusView(QObject *parent = nullptr);
    ~StatusView() override;

    QDockWidget *dockWidget();
    void setupDock();
    QStandardItemModel *model() const { return m_model; }
    // The column headers in the current language.
    void retranslate();

    // The words of the status bit sets (StatusWords).
    static QString linkText(int linkStatus);
    static QString deviceText(int deviceStatus);
    static QString motionText(int axisStatus);
    static QString homeText(int axisStatus);
    static QString limitText(int axisStatus);

public slots:
    void addInfo(QString device, int linkStatus, int deviceStatus, int xStatus, int yStatus, int zStatus);
    // The job cells of device's row ("42% · Running", "Finished", ...; the
    // time left); empty texts clear them.
    void setJob(QString device, QString progress, QString timeLeft);

private:
    // The row of device, added (blank) when there is none.
    int rowOf(const QString &device);
    void setCell(int row, int column, const QString &text);

    QDockWidget *m_dock = nullptr;
    QTableView *m_tableView = nullptr;
    QStandardItemModel *m_model;
};

#endif
