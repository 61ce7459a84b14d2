/*
 * Fills a dock with a read-only message log above a command line, and passes entered commands on
 * through cmdInput(). dockWidget() comes first, as setupDock() does nothing without a dock, and
 * addTextToStatusDock() needs the content that setupDock() builds.
 */
#include "debugmessage.h"

#include "console.h"
#include "shelldock.h"

#include <QFont>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>

DebugMessage::DebugMessage(QObject *parent) : QObject(parent) {}

DebugMessage::~DebugMessage()
{
    delete m_dock;
}

QDockWidget *DebugMessage::dockWidget()
{
    return ShellDock::onFirstUse(m_dock);
}

void DebugMessage::setupDock()
{
    if (!m_dock)
        return;
    ShellDock::setFeatures(m_dock);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);

    auto *textEdit = new QTextEdit;
    textEdit->setReadOnly(true);
    QFont textFont(QStringLiteral("consolas"), 11, QFont::Normal);
    textEdit->setFont(textFont);
    textEdit->setTabStopDistance(4);
    layout->addWidget(textEdit, 5);

    auto *console = new Console;
    QFont consoleFont(QStringLiteral("consolas"), 12, QFont::Bold);
    console->setFont(consoleFont);
    layout->addWidget(console, 1);
    QObject::connect(console, &Console::cmdInput, this, &DebugMessage::cmdInput);

    m_dock->setWidget(content);
}

int DebugMessage::addTextToStatusDock(QString text, QColor color)
{
    // Nothing is kept for later: a message sent before the set-up is dropped with -1.
    if (!m_dock || !m_dock->widget())
        return -1;
    // Found by type; the console is a line edit, so it cannot match.
    auto *textEdit = m_dock->widget()->findChild<QTextEdit *>();
    if (!textEdit)
        return -2;
    const QString line = QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                         + QStringLiteral("]: ") + text;
    // The colour applies to the cursor's selection too: drop any selection
    // the operator made, or the selected lines would take the new colour.
    textEdit->moveCursor(QTextCursor::End);
    // Set before append(), which writes the new line, such as "[14:05:09]: text", in the current
    // format.
    textEdit->setTextColor(color);
    textEdit->append(line);
    // Moves the view down to the new line.
    textEdit->moveCursor(QTextCursor::End);
    return 0;
}
