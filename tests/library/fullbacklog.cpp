/*
 * The constructor opens non-blocking connections that nobody accepts until one stays pending; the
 * destructor closes them before the listener member goes.
 */
#include "fullbacklog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trxtest {

FullBacklog::FullBacklog()
{
    listen(m_port.fd(), 0);
    for (int i = 0; i < 16; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        m_clients.push_back(c);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_port.port());
        if (::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            continue;
        pollfd p{c, POLLOUT, 0};
        // Zero is a timeout, so this connect got no answer; a completed or failed one returns 1.
        if (poll(&p, 1, 200) == 0) {
            m_full = true;
            break;
        }
    }
}

FullBacklog::~FullBacklog()
{
    for (int c : m_clients)
        close(c);
}

} // namespace trxtest
