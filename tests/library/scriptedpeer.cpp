/*
 * Plays the controller's side of a connection on a worker thread. The constructor is already
 * listening when it starts the thread, so a client can connect as soon as the object exists. serve
 * accepts one client, works through the steps and records what it reads; m_mutex guards the
 * record, the connection descriptor and the accepted flag, which the test thread reads. received
 * joins the thread first, so the client must close, or the script end the connection, before it
 * can return.
 */
#include "scriptedpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace trxtest {

Bytes hex(const std::string &text)
{
    Bytes out;
    std::string digits;
    for (char c : text) {
        if (c != ' ')
            digits += c;
    }
    // Works on whole pairs; a single digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(const Bytes &bytes)
{
    std::string out;
    // Room for a space, two digits and the terminator.
    char part[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(part, sizeof part, i == 0 ? "%02x" : " %02x", bytes[i]);
        out += part;
    }
    return out;
}

Bytes reply(std::size_t n, uint8_t code, std::initializer_list<std::pair<std::size_t, uint8_t>> set)
{
    Bytes out(n, 0);
    // Needs n to be at least 1.
    out[0] = 0x01;
    if (n > 1)
        out[1] = code;
    for (const auto &[at, value] : set)
        out.at(at) = value;
    return out;
}

Step Step::read(std::size_t n)
{
    Step s;
    s.kind = Read;
    s.count = n;
    return s;
}

Step Step::send(Bytes bytes)
{
    Step s;
    s.kind = Send;
    // The size has to be taken before the next line moves the bytes away.
    s.segments = {bytes.size()};
    s.bytes = std::move(bytes);
    return s;
}

Step Step::sendInSegments(Bytes bytes, std::vector<std::size_t> segments)
{
    Step s;
    s.kind = Send;
    s.bytes = std::move(bytes);
    s.segments = std::move(segments);
    return s;
}

Step Step::close()
{
    Step s;
    s.kind = Close;
    return s;
}

Step Step::call(std::function<void()> hook)
{
    Step s;
    s.kind = Hook;
    s.hook = std::move(hook);
    return s;
}

ScriptedPeer::ScriptedPeer(std::vector<Step> script)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then reads it back.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(m_listener, 4) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("scripted peer cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&ScriptedPeer::serve, this, std::move(script));
}

// Shutting down the sockets wakes a worker blocked in accept4 or recv, without which the join
// could wait forever. The listener is closed only after the join, since the worker may still be
// using it.
ScriptedPeer::~ScriptedPeer()
{
    // Unblock a peer still waiting for a client or for its close.
    shutdown(m_listener, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connection >= 0)
            shutdown(m_connection, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
    close(m_listener);
}

Bytes ScriptedPeer::received()
{
    // Joined without holding the mutex, because the worker needs it to record data. A second call
    // finds the thread already joined and returns the same bytes.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool ScriptedPeer::hasPendingConnection() const
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_acceptedChanged.wait_for(lock, std::chrono::seconds(5), [this] { return m_accepted; });
    }
    pollfd p{m_listener, POLLIN, 0};
    // A listening socket is readable when a connection waits to be accepted; timeout 0 makes this
    // a look, not a wait.
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

bool ScriptedPeer::contacted() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_accepted)
            return true;
    }
    pollfd p{m_listener, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

void ScriptedPeer::serve(std::vector<Step> script)
{
    const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = fd;
        m_accepted = true;
    }
    m_acceptedChanged.notify_all();
    auto record = [this](const uint8_t *data, std::size_t n) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.insert(m_received.end(), data, data + n);
    };
    // Clears the descriptor and closes it under one lock, so the destructor cannot shut down a
    // number that has since been given to another socket.
    auto finish = [this, fd] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = -1;
        ::close(fd);
    };

    uint8_t buffer[4096];
    for (Step &step : script) {
        switch (step.kind) {
        case Step::Read: {
            std::size_t left = step.count;
            while (left > 0) {
                const ssize_t k = recv(fd, buffer, left < sizeof buffer ? left : sizeof buffer, 0);
                if (k < 0 && errno == EINTR)
                    continue;
                // A client that closes early, or an error, ends the script; the remaining steps
                // are skipped.
                if (k <= 0) {
                    finish();
                    return;
                }
                record(buffer, static_cast<std::size_t>(k));
                left -= static_cast<std::size_t>(k);
            }
            break;
        }
        case Step::Send: {
            std::size_t offset = 0;
            for (std::size_t i = 0; i < step.segments.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::size_t n = step.segments[i];
                // MSG_NOSIGNAL turns a write to a closed connection into an error return instead
                // of a SIGPIPE that would end the test process.
                if (::send(fd, step.bytes.data() + offset, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) {
                    finish();
                    return;
                }
                offset += n;
            }
            break;
        }
        case Step::Close:
            finish();
            return;
        case Step::Hook:
            step.hook();
            break;
        }
    }
    // Record whatever else arrives until the client closes.
    for (;;) {
        const ssize_t k = recv(fd, buffer, sizeof buffer, 0);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        record(buffer, static_cast<std::size_t>(k));
    }
    finish();
}

} // namespace trxtest
