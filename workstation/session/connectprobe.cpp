/*
 * Starts one non-blocking IPv4 connect, waits for it with poll() and returns the outcome as an
 * errno value, closing the socket again.
 */
#include "connectprobe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int ConnectProbe::failureReason(const QByteArray &address, int port, int timeoutMs)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    // The cast above can wrap (65537 becomes 1), but such a port is turned away here, before a
    // socket exists.
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, address.constData(), &peer.sin_addr) != 1)
        return EINVAL;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int result = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        result = errno;
        if (result == EINPROGRESS) {
            pollfd ready{fd, POLLOUT, 0};
            int n;
            // A signal says nothing about the connection, so the wait starts again.
            do {
                n = ::poll(&ready, 1, timeoutMs);
            } while (n < 0 && errno == EINTR);
            if (n == 0) {
                result = ETIMEDOUT;
            } else if (n < 0) {
                result = errno;
            } else {
                // Being ready means the attempt has ended, not that it succeeded; SO_ERROR holds
                // its result, 0 for success.
                socklen_t length = sizeof result;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                    result = errno;
            }
        }
    }
    ::close(fd);
    return result;
}
