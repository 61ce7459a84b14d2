// A controller stand-in on 127.0.0.1 for the stop-latency benchmarks: its
// reader takes each request the moment it arrives and timestamps the stop
// frames on the steady clock (so a stop is timed even while a status reply
// is held back); its writer answers the requests in order, each reply the
// request's echo padded to its length, a status reply after an optional
// delay. A request it does not know ends the connection.
#ifndef TRX_BENCH_STOPPEER_H
#define TRX_BENCH_STOPPEER_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class StopPeer
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr uint8_t kStatus = 0x03;
    static constexpr uint8_t kJog = 0x04;
    static constexpr uint8_t kStopAxis = 0x07;

    // Serves one connection; port() is 0 when the listener did not come up.
    explicit StopPeer(int statusDelayMs);
    ~StopPeer();
    StopPeer(const StopPeer &) = delete;
    StopPeer &operator=(const StopPeer &) = delete;

    uint16_t port() const { return m_port; }

    int stopsSeen();
    int statusSeen();
    int jogsSeen();
    // The arrival of stop frame number `index` (from 0); false when it does
    // not come within the time.
    bool waitForStop(int index, Clock::time_point *arrival,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    bool waitForStatus(int count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    bool waitForJog(int count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

private:
    struct Pending {
        std::vector<uint8_t> request;
        std::size_t replyLength;
        Clock::time_point arrival;
    };

    void accept();
    void read(int fd);
    void answer(int fd);

    const std::chrono::milliseconds m_statusDelay;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending> m_pending;
    std::vector<Clock::time_point> m_stopArrivals;
    int m_statusArrivals = 0;
    int m_jogArrivals = 0;
    bool m_ending = false;
};

#endif
