#ifndef CONTROLLERSESSION_H
#define CONTROLLERSESSION_H

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

#include "trx7150dll.h"

// One connected controller as the workstation sees it: its id, address and
// port, its link, its latest status record, and every request made to it.
//
// All library calls of the controller run on the session's own worker
// thread; the public methods only queue a request and return at once, and
// the results come back as signals in the thread that owns the session (the
// user-interface thread). Requests run one at a time in the order they were
// made, with two exceptions that keep the machine safe:
//  - a stop goes ahead of every queued request, and queued moves of the axes
//    it stops are dropped, so a move queued before a stop can never start
//    after it;
//  - a stop that cannot be delivered because the link is down stays pending
//    and is the first request sent once the link is back.
// While the link is up the worker reads the status record every poll
// interval. A missed reply makes the link "not answering"; the worker then
// reopens the connection (same id, address and port) with a growing pause
// until it succeeds or the session is closed. An axis that was jogging at
// the moment the link dropped is stopped first thing when it returns.
class ControllerSession : public QObject
{
    Q_OBJECT
public:
    // The values are the link column of a status row.
    enum class LinkState {
        Closed = 0,        // the first open failed or the session was closed
        Connected = 1,     // replies arrive
        NotAnswering = 2,  // a reply was missed; the link is being reopened
        Lost = 3,          // reopening failed; retried with a growing pause
        Reconnecting = 4,  // reopened; pending stops and a status read go first
        Connecting = 5,    // first open under way
    };
    Q_ENUM(LinkState)

    enum class Command {
        Jog,            // continuous jog (held button) or positioning move
        Home,
        Stop,
        Pause,
        Resume,
        Line2,
        Line3,
        Arc2,
        Output,
        ReadParameters,
        WriteParameters,
        ReadVersion,
        Download,
        StartProgram,
        StopProgram,
        DeleteProgram,
        AllStop,
    };
    Q_ENUM(Command)

    // Library result given to requests that were not sent because the link
    // was down or went down before their turn (the library's own "send
    // failed" code).
    static constexpr int kNotSent = -5;

    ControllerSession(int id, const QString &address, int port, QObject *parent = nullptr);
    // Ends the worker. Stops still pending are tried once more when the link
    // is up; the library connection itself is left open (see close()).
    ~ControllerSession() override;

    int id() const { return m_id; }
    QString address() const { return m_address; }
    int port() const { return m_port; }

    // Starts the worker, which opens the connection; opened() follows.
    void start();
    // Closes the library connection and ends the worker; returns the
    // library's result (0 also when the link was down and nothing was open).
    // A call still waiting on a silent controller is cut short.
    int close();
    // After close() failed: the session is the device's again and reopens
    // its link as after a drop (Lost, then Reconnecting, then Connected).
    void restartAfterFailedClose();

    LinkState linkState() const { return m_linkState; }
    bool isLinkUp() const { return m_linkState == LinkState::Connected; }
    bool hasStatus() const { return m_hasStatus; }
    const machine_status &lastStatus() const { return m_status; }

    // Milliseconds between status reads while idle (default 100).
    void setPollInterval(int ms);
    // A status read as soon as the worker is free (coalesced).
    void requestStatus();

    // Motion and output requests. `held` marks a jog that runs while a button
    // is held; such a jog is stopped on its own when the link drops under it.
    void jog(int axis, float position, float speed, float acceleration, float deceleration, int mode,
             bool held = false);
    void home(int axis, float speed, float accDec, float fall, int direction);
    void stopAxis(int axis);
    // Stops every axis of `mask` (bits 0-2), as stopAxis() does for one.
    void stopAxes(int mask);
    // Ends a running program and stops all three axes (and with them any
    // interpolation).
    void allStop();
    void pause(int axis);
    void resume(int axis);
    // Pause or resume each axis of `mask` (bits 0-2) as one request: one
    // result, the first failure.
    void pauseAxes(int mask);
    void resumeAxes(int mask);
    void line2(int mask, float target1, float target2, float speed, float acceleration,
               float deceleration);
    void line3(int mask, float x, float y, float z, float speed, float acceleration, float deceleration);
    void arc2(int mask, float target1, float target2, float centre1, float centre2, float radius,
              float speed, float acceleration, float deceleration, int direction);
    void setOutput(int output, int level);

    void readParameters();
    void writeParameters(const device_para &para);
    void readVersion();

    // Sends a file (type 1 firmware image, 2 compiled program); the status
    // reads pause meanwhile. transferProgress() reports the bytes sent;
    // cancelTransfer() abandons it and the link is reopened to bring the
    // frames back in step.
    void download(const QString &path, int type);
    void cancelTransfer();
    bool transferRunning() const { return m_transferRunning; }

    // Program names go out as given (the caller chooses the encoding).
    void startProgram(const QByteArray &name);
    // A stop like the axis stops: it goes ahead of queued requests (a queued
    // start is dropped), stays pending while the link is down and is sent
    // first when it returns; commandFinished(StopProgram) tells its result.
    void stopProgram();
    void deleteProgram(const QByteArray &name);

    // While the link is lost: try to reopen now instead of after the pause.
    void reconnectNow();

    // Axes (bits 0-2) whose stop is waiting for the link.
    int pendingStops() const;
    // True while a program stop is waiting for its turn or for the link.
    bool programStopPending() const;

    // For tests and benchmarks: blocks until every queued request has run
    // and its results have been delivered, or the time is up.
    bool waitForIdle(int timeoutMs = 10000);

    static QString linkStateText(LinkState state);
    // The link column of a status row: 0 disconnected, 1 connected,
    // 2 not answering, 3 lost, 4 reconnecting, 5 connecting.
    static int statusLinkCode(LinkState state) { return int(state); }
    // Whether a status record shows the controller idle: no program in
    // automatic mode, no axis running, paused or homing.
    static bool standsIdle(const machine_status &status)
    {
        constexpr uint32_t automaticMode = 0x2;
        constexpr uint32_t busy = TRX7150_AXIS_RUNNING | TRX7150_AXIS_PAUSED | TRX7150_AXIS_HOMING;
        return !(status.device_status & automaticMode) && !(status.axis_status[0] & busy)
               && !(status.axis_status[1] & busy) && !(status.axis_status[2] & busy);
    }

signals:
    // The library's result of the first open; a "no connection" (-5) that
    // came back well inside the connect wait is given as the platform's
    // error number of a second attempt (ECONNREFUSED, EHOSTUNREACH, ...).
    void opened(int code);
    void linkStateChanged(ControllerSession::LinkState state);
    void statusUpdated(const machine_status &status);
    void commandFinished(ControllerSession::Command command, int code);
    void parametersRead(int code, const device_para &para);
    void versionRead(int code, const version_info &info);
    void transferProgress(qint64 sent, qint64 total);
    void transferFinished(int type, int code, bool cancelled);
    // Emitted at once, in the caller's thread, by every stop (of an axis,
    // of the program, All Stop) before it is queued: whatever would set
    // axes moving later (a program run in parts) ends here.
    void stopRequested();

private:
    struct Worker;
    friend struct Worker;

    void deliverLinkState(LinkState state);
    void deliverStatus(const machine_status &status);

    const int m_id;
    const QString m_address;
    const int m_port;
    LinkState m_linkState = LinkState::Connecting;
    machine_status m_status{};
    bool m_hasStatus = false;
    bool m_transferRunning = false;
    std::shared_ptr<Worker> m_worker;
};

Q_DECLARE_METATYPE(machine_status)
Q_DECLARE_METATYPE(device_para)
Q_DECLARE_METATYPE(version_info)
Q_DECLARE_METATYPE(ControllerSession::LinkState)
Q_DECLARE_METATYPE(ControllerSession::Command)

#endif
