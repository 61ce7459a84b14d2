/*
 * Turns a sequence of status records into job events, written as compact JSON, by following the
 * automatic-mode bit through a small state machine. feed() takes the records in time order: the
 * bit appearing begins a job, and once it is gone the job ends as soon as the axes are at rest.
 * Limit switches met meanwhile are collected, less those already met at the start, and decide
 * between "finished" and "stopped". linkDown() goes back to the unknown state, from which a job
 * found under way is reported as "running", without a duration at its end.
 */
#include "jobwatch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

bool automaticMode(const machine_status &s)
{
    return s.device_status & 2u;
}

// An axis that has not come to rest: moving, paused part-way or homing.
bool axesBusy(const machine_status &s)
{
    constexpr uint32_t busy = TRX7150_AXIS_RUNNING | TRX7150_AXIS_PAUSED | TRX7150_AXIS_HOMING;
    for (uint32_t word : s.axis_status) {
        if (word & busy)
            return true;
    }
    return false;
}

// The limit switches met, a bit per axis: the limit word and the axis
// states' limit bit.
uint32_t limitsMet(uint32_t limitWord, const machine_status &s, uint32_t axisBit)
{
    // Bit 0 is X, bit 1 Y and bit 2 Z; higher bits of the word are dropped. A limit word of 1 with
    // the limit bit set in axis_status[2] gives 1 | 4 = 5, X and Z.
    uint32_t bits = limitWord & 7u;
    for (int a = 0; a < 3; ++a) {
        if (s.axis_status[a] & axisBit)
            bits |= 1u << a;
    }
    return bits;
}

uint32_t negativeLimits(const machine_status &s)
{
    return limitsMet(s.limit_neg, s, TRX7150_AXIS_NEG_LIMIT);
}

uint32_t positiveLimits(const machine_status &s)
{
    return limitsMet(s.limit_pos, s, TRX7150_AXIS_POS_LIMIT);
}

} // namespace

QByteArray JobWatch::event(const char *name, qint64 timeMs, const QString &reason) const
{
    QJsonObject object{{QStringLiteral("event"), QLatin1String(name)}, {QStringLiteral("time_ms"), timeMs}};
    if (!reason.isEmpty())
        object.insert(QStringLiteral("reason"), reason);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray JobWatch::endEvent(const machine_status &status, qint64 timeMs) const
{
    // The final record is counted here too, so feed() need not call noteLimits() before ending a
    // job. With X met at the start (1) and X and Z met now (5), 5 & ~1 leaves 4: "Z negative".
    const uint32_t neg = m_limitNeg | (negativeLimits(status) & ~m_startNeg);
    const uint32_t pos = m_limitPos | (positiveLimits(status) & ~m_startPos);
    QStringList limits;
    for (int a = 0; a < 3; ++a) {
        const char axis = "XYZ"[a];
        if (neg >> a & 1u)
            limits << QStringLiteral("%1 negative").arg(QLatin1Char(axis));
        if (pos >> a & 1u)
            limits << QStringLiteral("%1 positive").arg(QLatin1Char(axis));
    }
    QByteArray json = limits.isEmpty()
                          ? event("finished", timeMs)
                          : event("stopped", timeMs, QStringLiteral("limit switch %1").arg(limits.join(QStringLiteral(", "))));
    // A negative start means the job was already running when first seen, so its length is unknown
    // and left out. From 1000 to 13500 ms gives 12.5 s.
    if (m_startMs >= 0) {
        QJsonObject object = QJsonDocument::fromJson(json).object();
        object.insert(QStringLiteral("duration_s"), double(timeMs - m_startMs) / 1000.0);
        json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    return json;
}

void JobWatch::beginJob(const machine_status &status)
{
    // A switch already met when the job began is not the job's doing.
    m_startNeg = negativeLimits(status);
    m_startPos = positiveLimits(status);
    m_limitNeg = m_limitPos = 0;
}

// Bits are only added during a job, so a switch met in one record and released by the next still
// makes the end "stopped".
void JobWatch::noteLimits(const machine_status &status)
{
    m_limitNeg |= negativeLimits(status) & ~m_startNeg;
    m_limitPos |= positiveLimits(status) & ~m_startPos;
}

// One record gives at most two events, an end and then a start. A job that begins and ends between
// two records is not seen.
QVector<QByteArray> JobWatch::feed(const machine_status &status, qint64 timeMs)
{
    QVector<QByteArray> events;
    const bool automatic = automaticMode(status);
    switch (m_state) {
    case State::Unknown:
        if (automatic) {
            m_state = State::Running;
            m_startMs = -1;
            beginJob(status);
            events << event("running", timeMs);
        } else {
            m_state = State::Idle;
        }
        return events;
    case State::Idle:
        break;
    case State::Running:
        if (automatic) {
            noteLimits(status);
            return events;
        }
        // Automatic mode can be gone while the axes still move; the end event waits, so that the
        // duration and the limits cover the run-out.
        if (axesBusy(status)) {
            m_state = State::Ending;
            noteLimits(status);
            return events;
        }
        events << endEvent(status, timeMs);
        m_state = State::Idle;
        return events;
    case State::Ending:
        if (automatic) {
            // The next program started before the axes of the last came to rest.
            events << endEvent(status, timeMs);
            m_state = State::Idle;
            // Leaves the switch, not the method, so that the check below starts the next job from
            // this same record.
            break;
        }
        if (axesBusy(status)) {
            noteLimits(status);
            return events;
        }
        events << endEvent(status, timeMs);
        m_state = State::Idle;
        return events;
    }
    // Idle (or just ended): a start?
    if (automatic) {
        m_state = State::Running;
        m_startMs = timeMs;
        beginJob(status);
        events << event("started", timeMs);
    }
    return events;
}

QVector<QByteArray> JobWatch::linkDown(qint64 timeMs)
{
    QVector<QByteArray> events;
    if (jobRunning())
        events << event("lost", timeMs, QStringLiteral("the controller's link went down while the job ran"));
    // Whatever happened while the link was away is unknown, so the next record must not count as a
    // fresh start. Old limits and start time may stay: feed() sets them anew when the next job
    // begins.
    m_state = State::Unknown;
    return events;
}
