#ifndef TRXSIM_SIMULATORSERVER_H
#define TRXSIM_SIMULATORSERVER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trxsim {

// A TRX7150 stand-in that serves the controller's wire protocol on a TCP
// port from its own threads. Tests start it on 127.0.0.1 port 0 (an
// ephemeral port) and read the chosen port back.
class SimulatorServer
{
public:
    SimulatorServer();
    ~SimulatorServer();

    SimulatorServer(const SimulatorServer &) = delete;
    SimulatorServer &operator=(const SimulatorServer &) = delete;

    // Binds, listens and starts serving. Returns false (with a reason in
    // *error) when the address cannot be bound.
    bool start(const std::string &host = "127.0.0.1", uint16_t port = 0, std::string *error = nullptr);
    // Closes the listener and every connection; joins the threads.
    void stop();
    uint16_t port() const;

    // Every complete request received so far, in arrival order, across all
    // connections (for tests that check the exact bytes).
    std::vector<std::vector<uint8_t>> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace trxsim

#endif
