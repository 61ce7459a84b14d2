// A loopback listener with backlog 0 that never accepts, filled with
// pending connections until one no longer completes: further connection
// attempts then wait without an answer.
#ifndef TRX_TESTS_FULLBACKLOG_H
#define TRX_TESTS_FULLBACKLOG_H

#include "boundport.h"

#include <cstdint>
#include <vector>

namespace trxtest {

class FullBacklog
{
public:
    FullBacklog();
    ~FullBacklog();
    FullBacklog(const FullBacklog &) = delete;
    FullBacklog &operator=(const FullBacklog &) = delete;

    // False when the queue could not be filled (the test cannot run).
    bool full() const { return m_full; }
    uint16_t port() const { return m_port.port(); }

private:
    BoundPort m_port;
    std::vector<int> m_clients;
    bool m_full = false;
};

} // namespace trxtest

#endif
