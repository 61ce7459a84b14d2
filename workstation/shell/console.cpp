#include "console.h"

#include "shelltrace.h"

#include <QKeyEvent>

Q_LOGGING_CATEGORY(lcConsole, "trx.console", QtWarningMsg)
#define TRACE SHELL_TRACE(lcConsole, "console")

Console::Console(QWidget *parent) : QLineEdit(parent) {}

void Console::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    TRACE << "key " << key;
    if (key >= 32 && key <= 126) {
        // Letter keys report the upper-case code, so letters enter in upper case.
        setText(text() + QChar(key));
    } else if (key == Qt::Key_Backspace) {
        QString line = text();
        line.chop(1);
        setText(line);
    } else if (key == Qt::Key_Return) {
        emit cmdInput(text());
        clear();
    }
    // The plain widget handling: cursor, selection and clipboard keys of the
    // line edit stay without effect.
    QWidget::keyPressEvent(event);
}
