#ifndef SHELLDOCK_H
#define SHELLDOCK_H

#include <QDockWidget>

// What the shell's three docks have in common: each is created on first use
// without parent (its owner deletes it) and is closable, movable and floatable.
namespace ShellDock {

inline QDockWidget *onFirstUse(QDockWidget *&dock)
{
    if (!dock)
        dock = new QDockWidget;
    return dock;
}

inline void setFeatures(QDockWidget *dock)
{
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
}

} // namespace ShellDock

#endif
