#ifndef DEBUGMESSAGE_H
#define DEBUGMESSAGE_H

#include <QColor>
#include <QObject>
#include <QString>

class QDockWidget;

// The message log dock: timed, coloured lines above the console.
class DebugMessage : public QObject
{
    Q_OBJECT
public:
    explicit DebugMessage(QObject *parent = nullptr);
    ~DebugMessage() override;

    QDockWidget *dockWidget();
    void setupDock();

signals:
    void cmdInput(QString cmd);

public slots:
    // Appends "[hh:mm:ss]: text" in the colour; -1 without dock content,
    // -2 without a text area, 0 otherwise.
    int addTextToStatusDock(QString text, QColor color);

private:
    QDockWidget *m_dock = nullptr;
};

#endif
