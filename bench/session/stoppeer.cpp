/*
 * Plays the controller's end of one TCP connection on loopback, with reading and answering on
 * separate threads. The acceptor thread takes the client and then becomes the reader, which counts
 * and queues requests, while a second thread takes them off the queue and replies. Queue, counters
 * and the ending flag are shared under one mutex, and one condition variable wakes both the writer
 * and the test's waits. Because reading doesn't wait for replies, a held-back status does not
 * delay the timestamp of a stop behind it.
 */
#include "stoppeer.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// Request and reply lengths of the commands a session or a device view
// sends (status, jog, stop check, home, stop, position, speed, output,
// input, parameters, stop program, versions, pause, resume).
bool lengthsOf(uint8_t code, std::size_t *request, std::size_t *reply)
{
    // The outputs are set only when the code is known. No request is shorter than 2 bytes, which
    // the reader relies on when it subtracts the header.
    switch (code) {
    case 0x03: *request = 2; *reply = 664; return true;
    case 0x04: *request = 20; *reply = 20; return true;
    case 0x05: *request = 3; *reply = 4; return true;
    case 0x06: *request = 16; *reply = 16; return true;
    case 0x07: *request = 4; *reply = 4; return true;
    case 0x08:
    case 0x09: *request = 3; *reply = 7; return true;
    case 0x0B: *request = 4; *reply = 4; return true;
    case 0x0C: *request = 3; *reply = 4; return true;
    case 0x12: *request = 2; *reply = 94; return true;
    case 0x16: *request = 2; *reply = 2; return true;
    case 0x17: *request = 2; *reply = 10; return true;
    case 0x19:
    case 0x1A: *request = 3; *reply = 3; return true;
    default: return false;
    }
}

bool readExactly(int fd, uint8_t *into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t k = recv(fd, into + done, n - done, 0);
        if (k < 0 && errno == EINTR)
            continue;
        // Zero means the client closed its end, so a request cut off midway also counts as a
        // failure.
        if (k <= 0)
            return false;
        done += std::size_t(k);
    }
    return true;
}

bool writeAll(int fd, const uint8_t *data, std::size_t n)
{
    while (n > 0) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and by
        // default end the whole process.
        const ssize_t k = send(fd, data, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        data += k;
        n -= std::size_t(k);
    }
    return true;
}

} // namespace

StopPeer::StopPeer(int statusDelayMs) : m_statusDelay(milliseconds(statusDelayMs))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port in the address is still 0, so the system picks a free one and getsockname fetches
    // it.
    if (bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(m_listener, 4) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { accept(); });
}

StopPeer::~StopPeer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        m_changed.notify_all();
    }
    // Wakes an accept that is still waiting for a client. Once a client is connected, the join
    // lasts until the reader ends, so the client should have closed its connection first.
    shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    close(m_listener);
}

int StopPeer::stopsSeen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_stopArrivals.size());
}

int StopPeer::statusSeen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusArrivals;
}

int StopPeer::jogsSeen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jogArrivals;
}

bool StopPeer::waitForStop(int index, Clock::time_point *arrival, milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An index of 2 needs three recorded stops. A stop that came before the call satisfies it at
    // once.
    if (!m_changed.wait_for(lock, limit, [&] { return int(m_stopArrivals.size()) > index; }))
        return false;
    *arrival = m_stopArrivals[std::size_t(index)];
    return true;
}

bool StopPeer::waitForStatus(int count, milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count is a total since construction, not since this call.
    return m_changed.wait_for(lock, limit, [&] { return m_statusArrivals >= count; });
}

bool StopPeer::waitForJog(int count, milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_jogArrivals >= count; });
}

void StopPeer::accept()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::thread writer([this, fd] { answer(fd); });
    read(fd);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        m_changed.notify_all();
    }
    // The writer must finish before the descriptor it sends on is closed.
    writer.join();
    close(fd);
}

void StopPeer::read(int fd)
{
    for (;;) {
        uint8_t head[2];
        if (!readExactly(fd, head, 2))
            return;
        std::size_t requestLength = 0;
        std::size_t replyLength = 0;
        if (head[0] != 0x01 || !lengthsOf(head[1], &requestLength, &replyLength))
            return;
        std::vector<uint8_t> request(requestLength);
        request[0] = head[0];
        request[1] = head[1];
        if (!readExactly(fd, request.data() + 2, requestLength - 2))
            return;
        // Taken before the lock, so waiting for the mutex does not add to the measured arrival.
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (head[1] == kStopAxis)
            m_stopArrivals.push_back(now);
        if (head[1] == kStatus)
            ++m_statusArrivals;
        if (head[1] == kJog)
            ++m_jogArrivals;
        m_pending.push_back({std::move(request), replyLength, now});
        m_changed.notify_all();
    }
}

void StopPeer::answer(int fd)
{
    for (;;) {
        Pending next;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ending || !m_pending.empty(); });
            // Empty here means the connection is ending; requests still queued at that point are
            // answered first.
            if (m_pending.empty())
                return;
            next = std::move(m_pending.front());
            m_pending.pop_front();
        }
        std::vector<uint8_t> reply(next.replyLength, 0);
        std::copy_n(next.request.begin(), std::min(next.request.size(), reply.size()), reply.begin());
        // The delay runs from arrival, so it doesn't add up: with 50 ms, statuses arriving at 0
        // and 10 are due at 50 and 60. Replies queued behind a status wait with it.
        if (next.request[1] == kStatus)
            std::this_thread::sleep_until(next.arrival + m_statusDelay);
        if (!writeAll(fd, reply.data(), reply.size()))
            return;
    }
}
