#ifndef FLEETDOCK_H
#define FLEETDOCK_H

#include <QObject>

class FleetPage;
class QDockWidget;
class QWidget;

// The fleet page in a dock of the main window ("Windows > Fleet"), hidden
// until asked for. The page follows the controllers from the start, so it
// is current the moment it is shown.
class FleetDock : public QObject
{
    Q_OBJECT
public:
    explicit FleetDock(QWidget *window, QObject *parent = nullptr);

    QDockWidget *dockWidget() const { return m_dock; }
    FleetPage *page() const { return m_page; }
    void setVisible(bool visible);
    void retranslate();

private:
    QDockWidget *m_dock;
    FleetPage *m_page;
};

#endif
