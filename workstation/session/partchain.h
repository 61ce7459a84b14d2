#ifndef PARTCHAIN_H
#define PARTCHAIN_H

#include "controllersession.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

// Runs a program stored on the controller in parts, one part after the
// other, through the controller's session.
//
// download() stores the first two parts. start() starts the first; while a
// part runs the next one is downloaded, and the next part is started (and
// the finished one deleted, so the controller needs only two of its program
// slots) only on positive evidence that the part ran to its end: a status
// record showed it running, the controller has left automatic mode with no
// axis moving, paused or homing, no limit was met while it ran, and every
// axis stands at the part's modelled end (Part::end, from the position the
// chain started at) within EndTolerance. A stop from another client, a
// second workstation, a pendant or the controller itself leaves the axes
// short of that end, and so ends the chain like a stop pressed here.
//
// The chain ends for good, and never starts another part, on any stop
// (ControllerSession::stopRequested), on a link that is no longer up, on a
// failed download or start, on a limit met while a part runs or found when
// it ends, on a part that ended away from its end or whose end cannot be
// known, and when a started part is never seen running. The part already
// running is left to the controller (a stop is the operator's).
class PartChain : public QObject
{
    Q_OBJECT
public:
    // Where the axes stand once a part has run to its end: per axis a place
    // the rows name, or a distance from where the chain started.
    struct End
    {
        bool known = false;
        std::array<bool, 3> absolute{};
        std::array<double, 3> value{};
    };

    struct Part
    {
        QByteArray name;   // as stored on the controller
        QString path;      // the compiled file
        int firstRow = 0;  // rows of the program it carries (for the messages)
        int rowCount = 0;
        End end;
    };

    // How the chain ended.
    enum class EndKind {
        None,       // it has not ended, or it completed
        Stopped,    // a stop, a limit, a lost link, a part that ended short of its end
        Failed,     // a download, a start or a check of the chain's own failed
    };
    Q_ENUM(EndKind)

    // Controller units an axis may stand from a part's modelled end.
    static constexpr double EndTolerance = 0.05;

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
    EndKind endKind() const { return m_endKind; }
    // Rows of the whole program.
    int programRows() const;

    // Where the run is, in the whole program's rows (0-based, -1 unknown):
    // named in the message of a part that ended short of its end.
    void setRowReporter(std::function<int()> reporter) { m_rowReporter = std::move(reporter); }

    void download();
    // False (nothing sent) unless the chain is Ready and the controller's
    // position is known with every axis standing: the parts' ends are
    // counted from it.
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
    void end(const QString &reason, EndKind kind);
    QString partText(int part) const;
    // Empty when the axes stand at the end of `part`; else why not.
    QString missedEnd(int part, const machine_status &status) const;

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
    EndKind m_endKind = EndKind::None;
    std::array<double, 3> m_origin{};   // where the chain started
    uint32_t m_limitsAtPartStart = 0;   // limit bits (negative | positive << 3) when the part started
    bool m_limitMet = false;            // a limit not there at the part's start was met
    std::function<int()> m_rowReporter;
};

#endif
