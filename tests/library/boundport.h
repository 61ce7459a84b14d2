// A loopback port that is bound but never listens: a connection attempt to
// it is refused at once.
#ifndef TRX_TESTS_BOUNDPORT_H
#define TRX_TESTS_BOUNDPORT_H

#include <cstdint>

namespace trxtest {

class BoundPort
{
public:
    BoundPort();
    ~BoundPort();
    BoundPort(const BoundPort &) = delete;
    BoundPort &operator=(const BoundPort &) = delete;

    int fd() const { return m_fd; }
    uint16_t port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port = 0;
};

} // namespace trxtest

#endif
