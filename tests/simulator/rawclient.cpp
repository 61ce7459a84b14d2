/*
 * Talks to a server on the loopback address through a blocking socket. The constructor ends with
 * either a connected descriptor or -1, so callers ask connected() first; with -1, send() fails and
 * receive() waits out its time and returns nothing. exchange() joins the two for a request with a
 * reply of known length.
 */
#include "rawclient.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawClient::RawClient(uint16_t port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // Without this, small frames could be held back to be merged with later ones.
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawClient::send(const std::vector<uint8_t> &frame)
{
    size_t off = 0;
    while (off < frame.size()) {
        // One call may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(m_fd, frame.data() + off, frame.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += size_t(n);
    }
    return true;
}

std::vector<uint8_t> RawClient::receive(size_t n, int timeoutMs)
{
    std::vector<uint8_t> out;
    // One deadline serves all rounds, so a peer that sends byte by byte cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            break;
        uint8_t buf[4096];
        // Never reads more than is still missing; surplus bytes stay in the socket for the next
        // call.
        const ssize_t r = ::recv(m_fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

// False also covers a quiet connection. Unread data counts as still open, and peeking leaves that
// byte for receive().
bool RawClient::peerClosed(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    uint8_t b;
    return ::recv(m_fd, &b, 1, MSG_PEEK) <= 0; // orderly close or reset
}

// An empty result means either a failed send or no reply in time.
std::vector<uint8_t> RawClient::exchange(const std::vector<uint8_t> &frame, size_t replyLength, int timeoutMs)
{
    if (!send(frame))
        return {};
    return receive(replyLength, timeoutMs);
}
