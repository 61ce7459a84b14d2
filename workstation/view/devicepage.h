#ifndef DEVICEPAGE_H
#define DEVICEPAGE_H

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "controllersession.h"

class QAbstractButton;

// A part of the device view with its own form: it reads and checks its own
// fields and sends through the session of its controller, never to the
// library. The view hands every page the device id and the session (null
// while the controller has none) and tells it when the link comes and goes.
class DevicePage : public QWidget
{
    Q_OBJECT
public:
    explicit DevicePage(QWidget *parent = nullptr);

    void setDevice(int id, ControllerSession *session);
    int deviceId() const { return m_deviceId; }
    ControllerSession *session() const { return m_session; }

    // Controls that start something need the link (and, for a transfer,
    // no other transfer running); stops stay usable.
    virtual void setLinkUp(bool up, bool transferRunning);

    // Buttons whose style sheets colour them keep those colours only while
    // enabled: disabled, every button under `root` looks disabled (grey).
    static void keepDisabledLook(QWidget *root);

signals:
    void debugMessage(QString text, QColor color);
    // A stop was kept for later because the link is down: the view's link
    // line says "stop pending".
    void stopKept();

protected:
    // The session changed; connections made from it to this page are gone.
    virtual void sessionChanged(ControllerSession *session);
    // A command whose fields cannot be read is not sent: one line names them.
    void refuse(const QAbstractButton *button, const QStringList &problems);
    // After a stop: tells the view when it could not go out at once.
    void stopSent();

    static const QColor kBlack;
    static const QColor kRed;

private:
    QPointer<ControllerSession> m_session;
    int m_deviceId = 0;
};

#endif
