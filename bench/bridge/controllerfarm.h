#ifndef BENCH_BRIDGE_CONTROLLERFARM_H
#define BENCH_BRIDGE_CONTROLLERFARM_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trxsim {
class Controller;
}

// Many simulated controllers on loopback ports, served by one thread: the
// simulator's controller core behind a minimal server that answers one
// request at a time per connection. Each controller's X axis travels back
// and forth at 20 mm/s, its clock moved every 20 ms, so every status read
// finds it somewhere new. (A full simulator server per controller keeps a
// clock thread of its own; a hundred of them would load the machine more
// than the program measured.)
class ControllerFarm
{
public:
    ControllerFarm();
    ~ControllerFarm();

    // Listens on count free ports of 127.0.0.1 and starts serving; false
    // with the reason.
    bool start(int count, std::string *error);
    void stop();
    const std::vector<uint16_t> &ports() const { return m_ports; }

private:
    struct Connection;
    void run();
    void serve(Connection &c);

    std::vector<std::unique_ptr<trxsim::Controller>> m_controllers;
    std::vector<int> m_listeners;
    std::vector<uint16_t> m_ports;
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

#endif
