#ifndef HELDTIME_H
#define HELDTIME_H

// Times that a loaded machine does not lengthen: how long a thread was held
// by what it ran or waited for, and how long something took while the
// machine ran at all. Tests that must bound a time (the window never held,
// a stop within a second) measure with these so that they pass with every
// core kept busy by other programs, yet still see a thread that waits.
//
// Two things are taken out of a measured span: the time the measured thread
// stood ready while the cores ran other programs (the scheduler counts it
// for each thread, /proc/thread-self/schedstat), and the time the whole
// machine stood still, which a reference beat on a thread of its own sees
// as a gap between its ticks.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace heldtime {

using Clock = std::chrono::steady_clock;

// Ticks every 2 ms on a thread of its own; the gaps between its ticks are
// the times the machine did not run it.
class ReferenceBeat
{
public:
    ReferenceBeat()
    {
        m_ticks.push_back(Clock::now());
        m_thread = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kBeatMs));
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ticks.push_back(Clock::now());
            }
        });
    }
    ~ReferenceBeat()
    {
        m_stop = true;
        m_thread.join();
    }
    ReferenceBeat(const ReferenceBeat &) = delete;
    ReferenceBeat &operator=(const ReferenceBeat &) = delete;

    // Within [from, to]: the longest time without a tick, and the time the
    // beat came late in all (each gap less the beat itself).
    struct Stall
    {
        Clock::duration longest = Clock::duration::zero();
        Clock::duration total = Clock::duration::zero();
    };
    Stall stall(Clock::time_point from, Clock::time_point to, bool forget = true)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Stall s;
        Clock::time_point previous = from;
        auto add = [&](Clock::time_point t) {
            const Clock::duration gap = t - previous;
            s.longest = std::max(s.longest, gap);
            s.total += std::max(Clock::duration::zero(), gap - std::chrono::milliseconds(kBeatMs));
            previous = t;
        };
        for (const Clock::time_point &t : m_ticks) {
            if (t > from && t < to)
                add(t);
        }
        add(to);
        // Only the ticks from here on matter to the spans that follow.
        if (forget) {
            while (m_ticks.size() > 1 && m_ticks[1] <= to)
                m_ticks.erase(m_ticks.begin());
        }
        return s;
    }

private:
    static constexpr int kBeatMs = 2;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_ticks;
};

// Nanoseconds the calling thread has stood ready for a core; 0 when the
// system does not say.
class ReadyTime
{
public:
    ReadyTime() : m_fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~ReadyTime()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadyTime(const ReadyTime &) = delete;
    ReadyTime &operator=(const ReadyTime &) = delete;

    Clock::duration now() const
    {
        char buffer[128] = {};
        if (m_fd < 0 || ::pread(m_fd, buffer, sizeof buffer - 1, 0) <= 0)
            return Clock::duration::zero();
        const QList<QByteArray> fields = QByteArray(buffer).trimmed().split(' ');
        return std::chrono::nanoseconds(fields.size() >= 2 ? fields.at(1).toLongLong() : 0);
    }

private:
    int m_fd;
};

// Ticks on the thread it was made in (which reads /proc/thread-self: make
// it on the thread measured); longestGapMs() is the longest time between
// two ticks (or since the last one) that the thread was kept from its
// events by what it ran or waited for.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_reference = std::make_unique<ReferenceBeat>();
        m_longest = Clock::duration::zero();
        m_last = Clock::now();
        m_ready = m_readyTime.now();
        m_timer.start();
    }
    qint64 longestGapMs()
    {
        tick();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest).count();
    }

private:
    void tick()
    {
        if (!m_reference)
            return;
        const Clock::time_point now = Clock::now();
        const Clock::duration ready = m_readyTime.now();
        const Clock::duration held = (now - m_last) - std::max(ready - m_ready, m_reference->stall(m_last, now).longest);
        m_longest = std::max(m_longest, held);
        m_last = now;
        m_ready = ready;
    }

    QTimer m_timer;
    ReadyTime m_readyTime;
    std::unique_ptr<ReferenceBeat> m_reference;
    Clock::time_point m_last;
    Clock::duration m_ready = Clock::duration::zero();
    Clock::duration m_longest = Clock::duration::zero();
};

// The time from start() that the machine ran at all: the wall time less
// the stalls of the whole machine the reference beat saw. For what another
// thread does (a stop sent within a second), where the measuring thread's
// own waits do not count.
class Stopwatch
{
public:
    void start()
    {
        m_reference = std::make_unique<ReferenceBeat>();
        m_start = Clock::now();
    }
    qint64 elapsedMs()
    {
        const Clock::time_point now = Clock::now();
        const Clock::duration ran = (now - m_start) - m_reference->stall(m_start, now, false).total;
        return std::chrono::duration_cast<std::chrono::milliseconds>(ran).count();
    }

private:
    std::unique_ptr<ReferenceBeat> m_reference;
    Clock::time_point m_start;
};

} // namespace heldtime

#endif
