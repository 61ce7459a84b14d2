#ifndef TRX7150VIEW_H
#define TRX7150VIEW_H

#include <QColor>
#include <QString>
#include <QWidget>

class TRX7150;

// Operates one connected controller (placeholder interface; the full view
// replaces it).
class TRX7150View : public QWidget
{
    Q_OBJECT
public:
    explicit TRX7150View(QWidget *parent = nullptr);
    ~TRX7150View() override;

    void initPages();
    void setDeviceInfo(int id, TRX7150 *registry);
    void refreshVersionInfo();
    void createSpeedCurve();
    void createPosCurve();

signals:
    void debugMessage(QString text, QColor color);
    void status(QString device, int link, int deviceStatus, int xStatus, int yStatus, int zStatus);

private:
    TRX7150 *m_registry = nullptr;
    int m_deviceId = 0;
};

#endif
