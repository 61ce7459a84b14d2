/*
 * Drives one controller from a single loop: open it if needed, read a status record, publish it
 * when due, mark the link up, feed the record to the job watch, then sleep until the next read. A
 * failed open or read marks the link down and retries after a pause from Backoff; a failed read
 * also closes the id, so the next round begins with an open. Link state, last record and job state
 * belong to the loop's thread and need no lock; the mutex guards the stop flag. The destructor
 * asks for the stop and joins, so the thread never outlives the object.
 */
#include "controllerpoller.h"

#include "../resultcodes.h"
#include "backoff.h"
#include "bridgelog.h"
#include "brokerlink.h"
#include "jobwatch.h"
#include "statuspayload.h"

#include "trx7150dll.h"

#include <QDateTime>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// setLink() compares this text to tell a new failure from a repeated one, so anything in it that
// differed at each attempt would be logged at each attempt.
QString failureWords(const char *call, int code)
{
    return QStringLiteral("%1 failed: %2 (%3, %4)").arg(QLatin1String(call), resultWords(code), resultName(code)).arg(code);
}

} // namespace

// The broker link is not owned: it must outlive the thread, which publishes through it until
// join() returns.
ControllerPoller::ControllerPoller(int deviceId, const BridgeSettings::Controller &controller,
                                   const TopicNames &topics, int intervalMs, int heartbeatS, BrokerLink *broker)
    : m_id(deviceId)
    , m_controller(controller)
    , m_statusTopic(topics.status(controller.name).toUtf8())
    , m_linkTopic(topics.link(controller.name).toUtf8())
    , m_jobTopic(topics.job(controller.name).toUtf8())
    , m_intervalMs(intervalMs)
    , m_heartbeatS(heartbeatS)
    , m_broker(broker)
{
}

ControllerPoller::~ControllerPoller()
{
    requestStop();
    join();
}

// Call it once: assigning over a thread that is still joinable ends the program, and m_stop is
// never cleared again.
void ControllerPoller::start()
{
    m_thread = std::thread([this] { run(); });
}

void ControllerPoller::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the id is closed, so that a read cut short by the close finds the stop and
        // leaves without reporting the link down or a job lost.
        m_stop = true;
    }
    m_wake.notify_all();
    // Ends a status read or reply wait in progress at once; the thread does
    // not open the id again once the stop is asked.
    TRX7150_Close_Device(m_id);
}

void ControllerPoller::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool ControllerPoller::waitMs(int ms)
{
    // The flag is tested under the lock before sleeping, so a stop asked earlier returns false at
    // once.
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

QString ControllerPoller::label() const
{
    return QStringLiteral("controller %1 (%2:%3)").arg(m_controller.name, m_controller.host).arg(m_controller.port);
}

void ControllerPoller::setLink(bool up, const QString &why)
{
    const int state = up ? 1 : 0;
    // m_link begins at -1, which matches neither state, so the first result is published whether
    // up or down.
    if (state == m_link) {
        // Still down: said again only when the reason changes.
        if (!up && why != m_lastFailure) {
            m_lastFailure = why;
            BridgeLog::line(QStringLiteral("%1: still down: %2").arg(label(), why));
        }
        return;
    }
    m_link = state;
    m_lastFailure = why;
    m_broker->publish(m_linkTopic, up ? QByteArrayLiteral("up") : QByteArrayLiteral("down"), 0);
    BridgeLog::line(up ? QStringLiteral("%1: link up").arg(label())
                       : QStringLiteral("%1: link down: %2; opening it again (every 5 s at the most)").arg(label(), why));
}

void ControllerPoller::run()
{
    Backoff backoff;
    JobWatch job;
    StatusPayload payload;
    machine_status last{};
    bool haveLast = false;
    Clock::time_point lastPublished;
    const QByteArray host = m_controller.host.toLatin1();
    const auto heartbeat = std::chrono::seconds(m_heartbeatS);
    const auto interval = std::chrono::milliseconds(m_intervalMs);

    bool open = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
        }
        if (!open) {
            const int32_t code = TRX7150_Open_Device(m_id, host.constData(), m_controller.port);
            if (code != TRX7150_OK) {
                setLink(false, failureWords("TRX7150_Open_Device", code));
                if (!waitMs(backoff.next()))
                    break;
                continue;
            }
            open = true;
        }
        const auto readAt = Clock::now();
        machine_status status{};
        const int32_t code = TRX7150_Get_Machine_Status(m_id, &status);
        const qint64 timeMs = QDateTime::currentMSecsSinceEpoch();
        if (code != TRX7150_OK) {
            TRX7150_Close_Device(m_id);
            open = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stop)
                    break; // the stop cut the read short
            }
            setLink(false, failureWords("TRX7150_Get_Machine_Status", code));
            for (const QByteArray &event : job.linkDown(timeMs))
                m_broker->publish(m_jobTopic, event, 0);
            haveLast = false; // the first record after the link is back goes out, changed or not
            if (!waitMs(backoff.next()))
                break;
            continue;
        }
        // Reset after a good read, not after the open: a controller that opens but fails its reads
        // keeps moving along the retry delays.
        backoff.reset();
        // The heartbeat is checked once a read, so it falls on the first read at or past its time.
        // haveLast comes first because last and lastPublished mean nothing before the first
        // publish.
        if (!haveLast || !StatusPayload::sameReading(last, status) || readAt - lastPublished >= heartbeat) {
            m_broker->publish(m_statusTopic, payload.json(status, timeMs), 0);
            last = status;
            haveLast = true;
            lastPublished = readAt;
        }
        // The link is said to be up once its first status is out.
        setLink(true, QString());
        for (const QByteArray &event : job.feed(status, timeMs))
            m_broker->publish(m_jobTopic, event, 0);

        // Counted from the start of the read: with a 500 ms interval, a 120 ms read leaves 380 ms
        // to wait, and a 700 ms read leaves none. Missed turns are not made up.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_until(lock, readAt + interval, [this] { return m_stop; }))
            break;
    }
    if (open)
        TRX7150_Close_Device(m_id);
}
