// A controller stand-in for transport tests: listens on 127.0.0.1 (an
// ephemeral port), accepts one connection and plays a script of steps:
// read n bytes, send bytes (optionally in several segments), close, or run a
// hook. After the script it keeps reading until the client closes, so every
// byte the library sent is recorded.
#ifndef TRX_TESTS_SCRIPTEDPEER_H
#define TRX_TESTS_SCRIPTEDPEER_H

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trxtest {

using Bytes = std::vector<uint8_t>;

// "01 0a ff" -> {0x01, 0x0a, 0xff}; spaces are ignored.
Bytes hex(const std::string &text);
std::string toHex(const Bytes &bytes);
// `n` bytes: head 0x01, then `code`, then zeros.
Bytes reply(std::size_t n, uint8_t code, std::initializer_list<std::pair<std::size_t, uint8_t>> set = {});

struct Step {
    enum Kind { Read, Send, Close, Hook } kind = Read;
    std::size_t count = 0;             // Read: bytes to read
    Bytes bytes;                       // Send: bytes to send
    std::vector<std::size_t> segments; // Send: sizes of separate writes
    std::function<void()> hook;

    static Step read(std::size_t n);
    static Step send(Bytes bytes);
    // Sends in separate writes a short pause apart, so the client sees the
    // reply arrive piecewise.
    static Step sendInSegments(Bytes bytes, std::vector<std::size_t> segments);
    static Step close();
    static Step call(std::function<void()> hook);
};

class ScriptedPeer
{
public:
    explicit ScriptedPeer(std::vector<Step> script = {});
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    uint16_t port() const { return m_port; }

    // Waits for the script to end and the client to close (or for the peer
    // to close itself), then returns every byte received.
    Bytes received();
    // True when a connection waits in the listen queue, i.e. a client
    // connected beyond the one the script serves. Waits first until the
    // script's own client was accepted.
    bool hasPendingConnection() const;
    // True when any client reached this peer: accepted, or waiting in the
    // listen queue. Does not wait (a connect that returned has completed
    // its handshake, so it is already one or the other).
    bool contacted() const;

private:
    void serve(std::vector<Step> script);

    int m_listener = -1;
    int m_connection = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_acceptedChanged;
    bool m_accepted = false;
    Bytes m_received;
    bool m_joined = false;
};

} // namespace trxtest

#endif
