#ifndef PARTCHAIN_H
#define PARTCHAIN_H

#include "controllersession.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

// Runs a program stored on the controller in parts, one part after the
// other, through the controller's session.
//
// download() stores the first two parts. start() starts the first; while a
// part runs the next one is downloaded, and once the controller reports the
// part finished (automatic mode over, no axis moving, paused or homing) the
// next one is started and the finished one deleted, so the controller needs
// only two of its program slots.
//
// The chain ends for good, and never starts another part, on any stop
// (ControllerSession::stopRequested), on a link that is no longer up, on a
// failed download or start, on a limit switch found triggered when a part
// ends, and when a started part is never seen running. The part already
// running is left to the controller (a stop is the operator's).
class PartChain : public QObject
{
    Q_OBJECT
public:
    struct Part
    {
        QByteArray name;   // as stored on the controller
        QString path;      // the compiled file
        int firstRow = 0;  // rows of the program it carries (for the messages)
        int rowCount = 0;
    };

    enum class State {
        Idle,         // nothing sent yet
        Downloading,  // the first parts are being stored
        Ready,        // they are: start() may run them
        Running,      // a part is starting or running
        Completed,    // the last part ran to its end
        Ended,        // stopped or failed; nothing more is started
    };
    Q_ENUM(State)

    // Status reads showing the controller idle after a start was accepted,
    // without a read that showed the part running, after which the chain
    // gives up rather than guess.
    static constexpr int UnseenReads = 20;

    PartChain(ControllerSession *session, const QVector<Part> &parts, QObject *parent = nullptr);

    ControllerSession *session() const { return m_session; }
    const QVector<Part> &parts() const { return m_parts; }
    State state() const { return m_state; }
    bool isBusy() const { return m_state == State::Downloading || m_state == State::Running; }
    // The part running or starting (0-based), -1 before the first start.
    int currentPart() const { return m_current; }
    QString endReason() const { return m_reason; }
    // Whether the chain ended because a stop was asked for.
    bool endedByStop() const { return m_endedByStop; }

    void download();
    // False (nothing sent) unless the chain is Ready.
    bool start();

signals:
    // A line for the operator; warning marks a failure or an end.
    void message(const QString &text, bool warning);
    void stateChanged(PartChain::State state);
    // A part was stored on or deleted from the controller.
    void storedProgramsChanged();

private:
    void transferFinished(int type, int code, bool cancelled);
    void commandFinished(ControllerSession::Command command, int code);
    void statusUpdated(const machine_status &status);
    void linkStateChanged(ControllerSession::LinkState state);
    void downloadNext();
    void startPart(int part);
    void partFinished(const machine_status &status);
    void setState(State state);
    void end(const QString &reason);
    QString partText(int part) const;

    QPointer<ControllerSession> m_session;
    QVector<Part> m_parts;
    State m_state = State::Idle;
    int m_current = -1;
    int m_downloaded = 0;        // parts 0 .. m_downloaded-1 are stored
    int m_transferPart = -1;     // the part being downloaded, or -1
    bool m_startPending = false;
    bool m_seenRunning = false;
    bool m_waitingForNext = false;
    int m_quietReads = 0;
    QList<QByteArray> m_deletesPending;   // deletes sent, oldest first
    QString m_reason;
    bool m_endedByStop = false;
};

#endif
