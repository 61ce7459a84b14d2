#ifndef TRXSIM_SIMULATORSERVER_H
#define TRXSIM_SIMULATORSERVER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trxsim {

class Controller;

// A TRX7150 stand-in that serves the controller's wire protocol on a TCP
// port from its own threads. Tests start it on 127.0.0.1 port 0 (an
// ephemeral port) and read the chosen port back.
//
// Each connection has its own thread and is served one request at a time;
// several connections are served at once. The simulated controller runs on
// a real-time clock (a ticker thread) unless setClockRunning(false) hands
// the clock to the caller (advanceClock()).
class SimulatorServer
{
public:
    // Faults a test can ask for; each applies to the next matching replies.
    enum class Fault {
        None,
        WrongStatusHead,      // status reply starts 0x01 0x04
        WrongEcho,            // reply byte 2 is one more than it should be
        SplitReply,           // the reply leaves in several segments with pauses between
        ShortReplyThenClose,  // half of the reply, then the connection is closed
        Silence,              // the request is taken and never answered
        ResetConnection,      // the request is taken, then the connection is reset (RST), no reply
    };

    SimulatorServer();
    ~SimulatorServer();

    SimulatorServer(const SimulatorServer &) = delete;
    SimulatorServer &operator=(const SimulatorServer &) = delete;

    // Binds, listens and starts serving. Returns false (with a reason in
    // *error) when the address cannot be bound. The listener accepts
    // connections as soon as this returns.
    bool start(const std::string &host = "127.0.0.1", uint16_t port = 0, std::string *error = nullptr);
    // Closes the listener and every connection; joins the threads.
    void stop();
    uint16_t port() const;

    // Every complete request received so far, in arrival order, across all
    // connections (for tests that check the exact bytes).
    std::vector<std::vector<uint8_t>> requests() const;
    void clearRequests();
    // The log is on by default; a long-running simulator turns it off.
    void setRequestLogging(bool on);

    // Fault injection: after `after` unharmed matching replies, the next
    // `times` replies to requests with command code `code` (-1: any
    // command) get the fault; times -1 means always. Rules apply in the
    // order they were given; the first that matches a request decides.
    void injectFault(Fault fault, int code = -1, int times = 1, int after = 0);
    void clearFaults();
    // Pause between the segments of a split reply (default 5 ms).
    void setSplitPauseMs(int ms);

    // Framing of requests whose length the frame does not carry (start and
    // delete of a program by name, the start frame of a program download):
    // after the fixed head the server takes every byte that arrives until
    // the line has been quiet for this long (default 5 ms).
    void setNameQuietMs(int ms);

    void setFirmwareVersion(uint32_t version);
    void setSerialNumber(uint32_t serial);

    // The clock: running (default) follows real time; stopped, it moves
    // only through advanceClock().
    void setClockRunning(bool running);
    void advanceClock(double seconds);

    // A controller that stops answering for a while and then comes back,
    // as a stopped process would: while paused the server reads, answers
    // and accepts nothing (the kernel still completes connection
    // handshakes into the listen backlog). Requests that arrive meanwhile
    // wait and are served in order when the pause ends. The motion clock
    // keeps running. pauseFor() pauses for `ms` milliseconds from now;
    // setPaused(true) pauses until setPaused(false).
    void pauseFor(int ms);
    void setPaused(bool paused);
    bool isPaused() const;
    // Connections whose thread is held by the pause right now (for tests
    // that must act while a connection waits).
    int connectionsHeldByPause() const;

    // Limits that keep the server up under abuse.
    static constexpr int DefaultMaxConnections = 64;
    static constexpr int DefaultIdleTimeoutMs = 60000;
    // Connections beyond the limit are accepted and closed at once.
    void setMaxConnections(int n);
    // A connection that sends nothing for this long (or does not take its
    // replies) is closed; time in a pause does not count. 0: no time-out.
    // A workstation polling the status every 100 ms is never cut.
    void setIdleTimeoutMs(int ms);
    // Bytes that the unfinished transfers of all connections may announce
    // together (Controller::DefaultTransferMemoryCap); a start frame that
    // would go beyond it is refused.
    void setTransferMemoryCap(size_t bytes);
    // Connections being served now.
    int connectionCount() const;
    // Where the server's few log lines go (accept failures, the connection
    // limit, thread shortage, refused transfers); standard error by default.
    // The sink is called from the server's threads, some holding the
    // server's lock: it must not call back into the server.
    void setLogSink(std::function<void(const std::string &)> sink);

    // Runs `fn` with the simulated controller, under the server's lock.
    void withController(const std::function<void(Controller &)> &fn);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace trxsim

#endif
