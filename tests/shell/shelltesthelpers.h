/*
 * Finds a main window's log, log lines and actions through Qt's object tree, so tests read what is
 * on screen. The lookups build on each other: lastLogLine reads logLines, which reads logView.
 */
#ifndef SHELLTESTHELPERS_H
#define SHELLTESTHELPERS_H

#include "mainwindow.h"

#include <QAction>
#include <QDockWidget>
#include <QTextBlock>
#include <QTextEdit>

// Reads the main window the way an operator sees it.
namespace ShellTest {

inline QTextEdit *logView(MainWindow &window)
{
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("debugMessageDock"));
    return dock ? dock->findChild<QTextEdit *>() : nullptr;
}

// The log lines without their "[hh:mm:ss]: " prefix.
inline QStringList logLines(MainWindow &window)
{
    QStringList lines;
    QTextEdit *view = logView(window);
    // A window without the log dock and an empty log both give an empty list. An empty document
    // still has one block, which would otherwise count as a blank line.
    if (!view || view->document()->isEmpty())
        return lines;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        lines << block.text().mid(QStringLiteral("[hh:mm:ss]: ").size());
    return lines;
}

inline QString lastLogLine(MainWindow &window)
{
    const QStringList lines = logLines(window);
    return lines.isEmpty() ? QString() : lines.last();
}

inline QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

} // namespace ShellTest

#endif
