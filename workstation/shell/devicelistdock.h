/*
 * Declares a dock that finds its trees by name and passes their double-clicks on as one signal, so
 * that users never handle a tree directly.
 */
#ifndef DEVICELISTDOCK_H
#define DEVICELISTDOCK_H

#include <QObject>
#include <QString>

class QDockWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct DEVICE_RECORD;

// The dock listing connected controllers as a tree.
class DeviceListDock : public QObject
{
    Q_OBJECT
public:
    explicit DeviceListDock(QObject *parent = nullptr);
    ~DeviceListDock() override;

    QDockWidget *dockWidget();
    void setupDock();
    void createTree(const QString &name);
    void addTopItem(const QString &treeName, const QString &text);
    void addDeviceItem(const QString &treeName, const DEVICE_RECORD &record);
    QString currentItemText(const QString &treeName) const;
    void removeCurrentItem(const QString &treeName);

signals:
    void deviceSelect(QTreeWidgetItem *item, int column);

private:
    QTreeWidget *findTree(const QString &name) const;

    // Null until dockWidget() has been called; the other methods then do nothing or return an
    // empty result.
    QDockWidget *m_dock = nullptr;
};

#endif
