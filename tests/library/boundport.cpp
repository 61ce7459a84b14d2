/*
 * Reserves a kernel-chosen loopback TCP port by holding its bound socket for the object's
 * lifetime.
 */
#include "boundport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trxtest {

BoundPort::BoundPort() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // The port is still zero here, so the kernel picks a free one, which getsockname then reads
    // back.
    bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size);
    m_port = ntohs(a.sin_port);
}

BoundPort::~BoundPort()
{
    close(m_fd);
}

} // namespace trxtest
