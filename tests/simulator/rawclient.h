#ifndef TRXSIM_TESTS_RAWCLIENT_H
#define TRXSIM_TESTS_RAWCLIENT_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A plain TCP client for the simulator tests: it connects to 127.0.0.1
// only, sends raw frames and reads replies with a bounded wait.
class RawClient
{
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool send(const std::vector<uint8_t> &frame);
    // Reads until n bytes are there, the peer closes or timeoutMs passes;
    // returns what arrived.
    std::vector<uint8_t> receive(size_t n, int timeoutMs = 2000);
    // True when the peer closed or reset the connection (within timeoutMs).
    bool peerClosed(int timeoutMs = 2000);
    std::vector<uint8_t> exchange(const std::vector<uint8_t> &frame, size_t replyLength, int timeoutMs = 2000);

private:
    int m_fd = -1;
};

#endif
