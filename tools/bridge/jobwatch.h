#ifndef TRX7150_BRIDGE_JOBWATCH_H
#define TRX7150_BRIDGE_JOBWATCH_H

#include "trx7150dll.h"

#include <QByteArray>
#include <QVector>

// The job events of one controller as far as its status records show them,
// for the job topic. Each event is compact JSON with "event", "time_ms" and,
// where it applies, "reason" and "duration_s":
//   started   the automatic mode began (a program was started)
//   running   the first record read (after the bridge started or the link
//             came back) found a program running already
//   finished  the automatic mode ended and every axis came to rest with no
//             limit switch met
//   stopped   the same, with a limit switch met ("reason" names it)
//   lost      the controller's link went down while a job ran: its end was
//             not seen
// The status record does not say which program runs, which of its rows, or
// whether an operator's stop ended it (that reads as "finished").
class JobWatch
{
public:
    // The events a new record makes (none, one, or the end of a job and the
    // start of the next).
    QVector<QByteArray> feed(const machine_status &status, qint64 timeMs);
    // The link went down: "lost" when a job ran. The next record is then
    // read as a first one.
    QVector<QByteArray> linkDown(qint64 timeMs);

    bool jobRunning() const { return m_state == State::Running || m_state == State::Ending; }

private:
    enum class State { Unknown, Idle, Running, Ending };

    QByteArray event(const char *name, qint64 timeMs, const QString &reason = QString()) const;
    QByteArray endEvent(const machine_status &status, qint64 timeMs) const;
    void beginJob(const machine_status &status);
    void noteLimits(const machine_status &status);

    State m_state = State::Unknown;
    qint64 m_startMs = -1; // when the job was seen starting; -1 not seen
    // Limit switches met while the job ran (bit per axis), kept until it
    // ends, and those met already when it began.
    uint32_t m_limitNeg = 0;
    uint32_t m_limitPos = 0;
    uint32_t m_startNeg = 0;
    uint32_t m_startPos = 0;
};

#endif
