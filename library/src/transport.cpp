/*
 * Opens TCP connections to controllers and carries requests and replies over them within time
 * limits. exchange() sends a whole request with send_on(), then collects a reply of known length
 * with recv_on(); if either fails, the node is marked broken, because the byte stream can no
 * longer be matched to requests. exchange() takes no lock itself, so the caller must keep other
 * exchanges off the node meanwhile. The diagnostics target is the one setting shared by the whole
 * process.
 */
#include "transport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trx {

namespace {

using Clock = std::chrono::steady_clock;

// Where diagnostic() writes: one of TRX7150_DIAGNOSTICS_*, for the whole
// process.
std::atomic<int32_t> diagnosticsTarget{TRX7150_DIAGNOSTICS_STDOUT};

// Milliseconds left until `deadline`, rounded up, never negative.
int remainingMs(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    // Rounding up matters: with 0.3 ms left, rounding down would give 0 and poll() would return
    // early instead of waiting.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

bool setNonBlocking(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return wanted == flags || fcntl(fd, F_SETFL, wanted) == 0;
}

// Waits for `events` on fd until the deadline. 1 ready, 0 time-out, -1 error.
int waitFor(int fd, short events, Clock::time_point deadline)
{
    // The time left is worked out anew on every pass, so repeated signals cannot stretch the wait
    // beyond the deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, remainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        // Ready also covers an error or hang-up on the socket; the send() or recv() that follows
        // reports which.
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}

} // namespace

void diagnostic(const char *line)
{
    std::FILE *stream = nullptr;
    switch (diagnosticsTarget.load()) {
    case TRX7150_DIAGNOSTICS_STDOUT: stream = stdout; break;
    case TRX7150_DIAGNOSTICS_STDERR: stream = stderr; break;
    default: return;
    }
    std::fprintf(stream, "%s\n", line);
    std::fflush(stream);
}

device_node::device_node(int32_t deviceId, const char *addressText, int32_t devicePort)
    : id(deviceId), port(devicePort)
{
    // The last byte is not written here, so the end of a cut-off address relies on the member
    // starting zeroed.
    std::strncpy(address, addressText, sizeof address - 1);
}

// The descriptor is closed only here; mark_broken() merely shuts it down, so its number cannot be
// reused for another connection while a call still holds the node.
device_node::~device_node()
{
    if (socket >= 0)
        close(socket);
}

// The shutdown wakes a thread polling this socket. The state changes only from connected to
// broken, so an entry already closed stays closed.
void mark_broken(device_node *node)
{
    shutdown(node->socket, SHUT_RDWR);
    int32_t connected = kStateConnected;
    node->state.compare_exchange_strong(connected, kStateBroken);
}

void wake_waiters(device_node *node)
{
    // Taking the lock orders the state change before any waiter's next look
    // at it, so none misses the wake-up.
    const std::lock_guard<std::mutex> lock(node->turn);
    node->turnChanged.notify_all();
}

// Read afresh for every send and receive. Only a whole decimal number from 1 to 2147483647 counts:
// "250" gives 250, while "250ms", "0" and "-5" give the default.
int reply_timeout_ms()
{
    const char *text = std::getenv("TRX7150_REPLY_TIMEOUT_MS");
    if (text == nullptr || *text == '\0')
        return kDefaultReplyTimeoutMs;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0 || value > 0x7FFFFFFFL)
        return kDefaultReplyTimeoutMs;
    return static_cast<int>(value);
}

// Returns 0, a positive errno value for an attempt that fails at once, or -3, -4 or -5 for the
// later steps. The socket is handed over only with 0; the other paths close it.
int connect_device(const char *address, int32_t port, int *socketOut)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(static_cast<uint32_t>(port) & 0xFFFFu));
    if (inet_aton(address, &peer.sin_addr) == 0) {
        close(fd);
        return EINVAL;
    }

    const int sendBuffer = kSendBufferSize;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);

    if (!setNonBlocking(fd, true)) {
        diagnostic("Socket Set FIONBIO Fail");
        close(fd);
        return -3;
    }

    if (::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        // An interrupted connect() goes on in the background just like one in progress, so both
        // are waited for below.
        if (errno != EINPROGRESS && errno != EINTR) {
            // Saved first because close() may overwrite errno.
            const int error = errno;
            close(fd);
            return error;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        short revents = 0;
        for (;;) {
            pollfd p{fd, POLLOUT | POLLIN, 0};
            const int r = poll(&p, 1, remainingMs(deadline));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {
                diagnostic("Select Fail");
                close(fd);
                return -4;
            }
            if (r == 0) {
                diagnostic("Connect Timeout");
                close(fd);
                return -5;
            }
            revents = p.revents;
            break;
        }
        int pending = 0;
        socklen_t size = sizeof pending;
        if ((revents & POLLOUT) == 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) {
            close(fd);
            return -5;
        }
        if (pending != 0) {
            // Refused or unreachable during the wait: the socket became
            // ready without a completed connection. Only an attempt that
            // fails at once reports the platform's error number.
            close(fd);
            return -5;
        }
        diagnostic("Select Success");
    }

    // Back to blocking mode; send_on() and recv_on() ask for non-blocking behaviour per call with
    // MSG_DONTWAIT.
    if (!setNonBlocking(fd, false)) {
        close(fd);
        return -4;
    }
    *socketOut = fd;
    return 0;
}

// One deadline covers the whole block, however many pieces it takes: if 600 of 1024 bytes go out,
// the next pass offers the other 424. MSG_NOSIGNAL turns a lost peer into an error code instead of
// a SIGPIPE that could end the process.
int32_t send_on(device_node *node, const uint8_t *block, std::size_t length)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(reply_timeout_ms());
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t k =
            send(node->socket, block + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k >= 0) {
            sent += static_cast<std::size_t>(k);
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK)
            && waitFor(node->socket, POLLOUT, deadline) == 1)
            continue;
        mark_broken(node);
        return -1;
    }
    return 0;
}

int32_t recv_on(device_node *node, uint8_t *buffer, std::size_t n)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(reply_timeout_ms());
    std::size_t received = 0;
    while (received < n) {
        if (waitFor(node->socket, POLLIN, deadline) != 1) {
            // A reply arriving after the time-out would be taken for the answer to the next
            // request, so the connection is given up.
            mark_broken(node);
            return -1;
        }
        const ssize_t k = recv(node->socket, buffer + received, n - received, MSG_DONTWAIT);
        if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // Zero means the peer closed its side before the reply was complete.
        if (k <= 0) {
            mark_broken(node);
            return -1;
        }
        received += static_cast<std::size_t>(k);
    }
    return static_cast<int32_t>(n);
}

// -5 means the request was not fully sent, -6 that the reply did not fully arrive; after -6 the
// reply buffer may be partly filled.
int32_t exchange(device_node *node, const uint8_t *request, std::size_t requestLength,
                 uint8_t *reply, std::size_t replyLength)
{
    if (node == nullptr || send_on(node, request, requestLength) != 0)
        return -5;
    if (recv_on(node, reply, replyLength) != static_cast<int32_t>(replyLength))
        return -6;
    return 0;
}

} // namespace trx

// An unknown target is refused and the current one stays in force.
extern "C" int32_t TRX7150_Set_Diagnostics(int32_t where)
{
    if (where != TRX7150_DIAGNOSTICS_OFF && where != TRX7150_DIAGNOSTICS_STDOUT
        && where != TRX7150_DIAGNOSTICS_STDERR)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;
    trx::diagnosticsTarget.store(where);
    return TRX7150_OK;
}
