#ifndef CONSOLE_H
#define CONSOLE_H

#include <QLineEdit>

// One-line command entry: characters are always added at the end (letters
// in upper case), Backspace removes the last one, Return submits the line.
class Console : public QLineEdit
{
    Q_OBJECT
public:
    explicit Console(QWidget *parent = nullptr);

signals:
    void cmdInput(QString cmd);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
