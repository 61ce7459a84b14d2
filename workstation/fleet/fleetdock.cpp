/*
 * Puts the page in a dock that starts hidden and is shown on request. The dock takes ownership of
 * the page in setWidget, and the window given owns the dock, so nothing is deleted here.
 */
#include "fleetdock.h"

#include "fleetpage.h"

#include <QDockWidget>

FleetDock::FleetDock(QWidget *window, QObject *parent)
    : QObject(parent), m_dock(new QDockWidget(window)), m_page(new FleetPage)
{
    // QMainWindow's saveState and restoreState find a dock by this name.
    m_dock->setObjectName(QStringLiteral("fleetDock"));
    m_dock->setAccessibleName(QStringLiteral("Fleet dock"));
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                        | QDockWidget::DockWidgetFloatable);
    m_dock->setWidget(m_page);
    m_dock->hide();
    retranslate();
}

void FleetDock::setVisible(bool visible)
{
    m_dock->setVisible(visible);
    if (visible)
        m_dock->raise();
}

void FleetDock::retranslate()
{
    m_dock->setWindowTitle(tr("Fleet"));
}
