/*
 * Serves a simulated controller over TCP, with one thread accepting connections, one advancing the
 * simulated clock and one for each connection. A connection thread gathers bytes in its inbox,
 * frames a request, waits out a pause, hands the request to the shared Controller under mtx and
 * sends the reply, which a fault rule may alter or withhold. A finished connection marks itself
 * done and kicks the accept thread, which joins and closes it. stop() wakes the waits, then joins
 * the accept and tick threads before the connections; after that the server can be started again.
 */
#include "trxsim/simulatorserver.h"

#include "trxsim/controller.h"
#include "trxsim/wireformat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trxsim {

namespace {
using Clock = std::chrono::steady_clock;
constexpr double MaxClockJump = 0.5; // seconds; a stalled host does not make axes jump
// After an accept fails for want of descriptors, memory or threads, the
// listener rests this long (or until a connection ends) before it tries again.
constexpr std::chrono::milliseconds AcceptRetry{100};

// Rounds up, so 0.4 ms left gives 1 and 0 means the time has come. Rounding down would make
// callers poll with a zero time-out and spin through the last millisecond.
int msUntil(Clock::time_point t)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
    return int(std::max<long long>(0, std::min<long long>(left, INT_MAX)));
}

struct FaultRule {
    SimulatorServer::Fault fault;
    int code;
    int times;
    int after;
};
} // namespace

// Connection threads must not take connMtx: reapFinished and stop join them while holding it. They
// do take mtx on their way out, so nobody may wait for connMtx with mtx held either.
struct SimulatorServer::Impl {
    mutable std::mutex mtx; // the controller, the request log and the fault rules
    Controller controller;
    std::vector<std::vector<uint8_t>> log;
    std::vector<FaultRule> faults;
    Clock::time_point lastTick = Clock::now();
    bool clockRunning = true;
    bool logRequests = true;

    std::atomic<int> quietMs{5};
    std::atomic<int> splitPauseMs{5};

    std::atomic<int> maxConnections{DefaultMaxConnections};
    std::atomic<int> idleTimeoutMs{DefaultIdleTimeoutMs};
    std::mutex sinkMtx;
    std::function<void(const std::string &)> logSink; // empty: standard error

    int listenFd = -1;
    int wake[2] = {-1, -1}; // written once by stop(); every wait also watches it
    int kick = -1;          // eventfd: a connection ended or the pause changed
    uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> heldByPause{0};
    std::thread acceptThread;
    std::thread tickThread;
    std::mutex tickMtx;
    std::condition_variable tickCv;

    mutable std::mutex pauseMtx;
    std::condition_variable pauseCv;
    // The two kinds of pause are independent, and the server is paused while either holds.
    bool pausedForever = false;
    Clock::time_point pausedUntil{}; // in the past: not paused

    struct Connection {
        // Closed only after the thread is joined, so the number cannot be reused for another
        // socket while serve() still works with it.
        int fd = -1;
        int id = 0;
        std::thread thread;
        // Atomic because the accept thread and connectionCount read it while the connection thread
        // runs.
        std::atomic<bool> done{false};
        std::vector<uint8_t> inbox; // received, not yet framed
        Clock::time_point lastActive = Clock::now();
    };
    std::mutex connMtx;
    // A list keeps its elements in place, so the Connection pointer each thread holds stays valid
    // while others are added and erased.
    std::list<Connection> connections;
    int nextId = 1;

    // Call with mtx held. Real time since the last call is passed on, cut to MaxClockJump: after a
    // stall of 3 s the controller moves 0.5 s and the rest is dropped. lastTick moves even with
    // the clock stopped, so stopped time is not made up later.
    void syncClockLocked()
    {
        const Clock::time_point now = Clock::now();
        if (clockRunning) {
            const double dt = std::chrono::duration<double>(now - lastTick).count();
            if (dt > 0)
                controller.advance(std::min(dt, MaxClockJump));
        }
        lastTick = now;
    }

    void acceptLoop();
    void tickLoop();
    void serve(Connection *c);
    // Waits until fd is readable; false on stop, time-out or error.
    bool waitReadable(int fd, int timeoutMs);
    // Receives until the inbox holds `want` bytes; false when the peer went away.
    bool fill(Connection *c, size_t want);
    // Receives whatever arrives until the line is quiet (or the inbox holds max).
    void fillUntilQuiet(Connection *c, size_t max);
    bool sendAll(int fd, const uint8_t *data, size_t n);
    Fault takeFault(uint8_t code);
    void reapFinished();
    // Blocks while the server is paused (or until stop); true when it waited.
    bool waitWhilePaused();
    bool pausedNow() const;
    // Milliseconds the pause has left: -1 when not paused, INT_MAX while
    // paused until released.
    int pauseLeftMs() const;
    Clock::time_point pauseEnd() const;
    void kickAcceptLoop();
    void note(const std::string &text);
    int openConnections();
};

int SimulatorServer::Impl::pauseLeftMs() const
{
    std::lock_guard<std::mutex> lk(pauseMtx);
    if (pausedForever)
        return INT_MAX;
    // At least 1 while paused, since the end may pass between the two clock readings and 0 would
    // make the accept loop poll without waiting.
    return Clock::now() < pausedUntil ? std::max(1, msUntil(pausedUntil)) : -1;
}

Clock::time_point SimulatorServer::Impl::pauseEnd() const
{
    std::lock_guard<std::mutex> lk(pauseMtx);
    return pausedForever ? Clock::time_point::max() : pausedUntil;
}

void SimulatorServer::Impl::kickAcceptLoop()
{
    const uint64_t one = 1;
    // Kicks add up in the eventfd counter, so several before the loop's next read cause a single
    // wake-up.
    if (kick >= 0 && ::write(kick, &one, sizeof one) < 0) {
        // The counter cannot overflow in practice; the loop looks again within a second anyway.
    }
}

// The sink runs with sinkMtx held, and on one path in acceptLoop with connMtx too, so it must not
// call setLogSink or connectionCount.
void SimulatorServer::Impl::note(const std::string &text)
{
    std::lock_guard<std::mutex> lk(sinkMtx);
    if (logSink)
        logSink(text);
    else
        std::fprintf(stderr, "trx7150-sim: %s\n", text.c_str());
}

int SimulatorServer::Impl::openConnections()
{
    std::lock_guard<std::mutex> lock(connMtx);
    return int(std::count_if(connections.begin(), connections.end(),
                             [](const Connection &c) { return !c.done; }));
}

bool SimulatorServer::Impl::pausedNow() const
{
    std::lock_guard<std::mutex> lk(pauseMtx);
    return pausedForever || Clock::now() < pausedUntil;
}

// The pause is looked at again after each wake-up, so one that is extended, shortened or lifted
// meanwhile takes effect at once. Stopping ends the wait even if the pause goes on, so callers
// check stopping afterwards.
bool SimulatorServer::Impl::waitWhilePaused()
{
    std::unique_lock<std::mutex> lk(pauseMtx);
    bool waited = false;
    ++heldByPause;
    while (!stopping) {
        if (pausedForever) {
            pauseCv.wait(lk);
        } else if (Clock::now() < pausedUntil) {
            pauseCv.wait_until(lk, pausedUntil);
        } else {
            break;
        }
        waited = true;
    }
    --heldByPause;
    return waited;
}

bool SimulatorServer::Impl::waitReadable(int fd, int timeoutMs)
{
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        const int r = ::poll(p, 2, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // The wake pipe is checked first: on a stop, data waiting on fd is left unread.
        if (r <= 0 || stopping || (p[1].revents & POLLIN))
            return false;
        // A hang-up or error counts as readable, so that the recv that follows reports it.
        return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

// Also returns false on stop and when the idle time runs out. With an idle time of 0 the poll has
// no deadline. The inbox may end up with more than `want` bytes; the surplus is the start of the
// next request.
bool SimulatorServer::Impl::fill(Connection *c, size_t want)
{
    while (c->inbox.size() < want) {
        int waitMs = -1;
        const int idle = idleTimeoutMs.load();
        if (idle > 0) {
            // Time in a pause does not count: a stopped controller cuts no one.
            if (pausedNow()) {
                waitWhilePaused();
                // A stop ends the wait while the pause goes on: without this
                // the loop would find the pause again and spin.
                if (stopping)
                    return false;
                c->lastActive = Clock::now();
                continue;
            }
            // The idle time runs from the later of the last activity and the end of the pause.
            // With activity at 10 s, a pause ending at 40 s and an idle time of 60 s, the
            // connection is cut at 100 s, not at 70 s.
            const Clock::time_point from = std::max(c->lastActive, pauseEnd());
            waitMs = msUntil(from + std::chrono::milliseconds(idle));
            if (waitMs == 0)
                return false; // silent for too long
        }
        pollfd p[2] = {{c->fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        const int r = ::poll(p, 2, waitMs);
        if (stopping || (r > 0 && (p[1].revents & POLLIN)))
            return false;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            continue; // the idle deadline is looked at again above
        uint8_t tmp[16 * 1024];
        const ssize_t n = ::recv(c->fd, tmp, sizeof tmp, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        c->inbox.insert(c->inbox.end(), tmp, tmp + n);
        c->lastActive = Clock::now();
    }
    return true;
}

void SimulatorServer::Impl::fillUntilQuiet(Connection *c, size_t max)
{
    // The quiet time starts afresh after each piece received, so a name sent in several pieces is
    // gathered whole as long as the gaps stay shorter than quietMs.
    while (c->inbox.size() < max && waitReadable(c->fd, quietMs.load())) {
        uint8_t tmp[WireFormat::MaxFrame];
        // Reads no more than is missing up to max; further bytes stay in the socket for a later
        // request.
        const ssize_t n = ::recv(c->fd, tmp, std::min(sizeof tmp, max - c->inbox.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        c->inbox.insert(c->inbox.end(), tmp, tmp + n);
    }
}

// send may take only part of the data, so the loop goes on from where it stopped. A send that hits
// the time limit set in acceptLoop fails with EAGAIN, which ends the connection.
bool SimulatorServer::Impl::sendAll(int fd, const uint8_t *data, size_t n)
{
    while (n > 0) {
        const ssize_t s = ::send(fd, data, n, MSG_NOSIGNAL);
        if (s < 0 && errno == EINTR)
            continue;
        if (s <= 0)
            return false;
        data += s;
        n -= size_t(s);
    }
    return true;
}

// Call with mtx held. The first rule that fits the code decides, and a negative code fits every
// request. With after 2 and times 1, two matching requests pass, the third gets the fault and the
// rule is erased. While a rule counts down, later rules are not looked at; a negative times never
// runs out.
SimulatorServer::Fault SimulatorServer::Impl::takeFault(uint8_t code)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->code >= 0 && it->code != code)
            continue;
        if (it->after > 0) {
            --it->after;
            return Fault::None;
        }
        const Fault f = it->fault;
        if (it->times > 0 && --it->times == 0)
            faults.erase(it);
        return f;
    }
    return Fault::None;
}

// The body of a connection thread. Leaving the outer loop always leads to the clean-up at the end,
// which tells the controller and marks the connection for the reaper.
void SimulatorServer::Impl::serve(Connection *c)
{
    const int fd = c->fd;
    bool reset = false;
    for (;;) {
        // Frame the next request from the bytes received so far.
        bool ok = true;
        bool valid = true;
        size_t length = 0;
        for (;;) {
            const WireFormat::Need need = WireFormat::requestNeed(c->inbox.data(), c->inbox.size());
            // Framing goes in steps: once the bytes asked for are there, requestNeed is asked
            // again with the longer inbox, until it can name the whole length.
            if (need.kind == WireFormat::Need::More) {
                ok = fill(c, need.length);
                if (!ok)
                    break;
                continue;
            }
            if (need.kind == WireFormat::Need::Invalid) {
                // Not a request this controller knows: take what came with
                // it and do not answer.
                fillUntilQuiet(c, WireFormat::MaxFrame);
                length = std::max<size_t>(1, std::min(c->inbox.size(), WireFormat::MaxFrame));
                valid = false;
                break;
            }
            ok = fill(c, need.length);
            length = need.length;
            if (ok && need.kind == WireFormat::Need::NameTail) {
                // The name is everything that came with the head, and what
                // follows it before the line goes quiet.
                fillUntilQuiet(c, WireFormat::MaxFrame);
                length = std::min(c->inbox.size(), WireFormat::MaxFrame);
            }
            break;
        }
        if (!ok)
            break;
        // Only this request is taken out. Bytes of a following one stay in the inbox, so requests
        // sent back to back are answered in turn.
        std::vector<uint8_t> req(c->inbox.begin(), c->inbox.begin() + long(length));
        c->inbox.erase(c->inbox.begin(), c->inbox.begin() + long(length));
        waitWhilePaused(); // a paused controller neither looks at the request nor answers it
        if (stopping)
            break;

        std::vector<uint8_t> reply;
        Fault fault = Fault::None;
        {
            std::lock_guard<std::mutex> lock(mtx);
            // Invalid input is logged too, but it neither moves the clock nor uses up a fault
            // rule.
            if (logRequests)
                log.push_back(req);
            if (valid) {
                // Brings the controller up to the present first, so the reply does not show a
                // state as old as the last tick.
                syncClockLocked();
                fault = takeFault(req[1]);
                reply = controller.handle(req, c->id);
            }
        }
        // A fault drawn for a request that gets no reply is used up all the same.
        if (!valid || reply.empty())
            continue;

        switch (fault) {
        case Fault::WrongStatusHead:
            reply[1] = uint8_t(reply[1] + 1);
            break;
        case Fault::WrongEcho:
            // The third byte exists only in replies longer than two bytes; a shorter one goes out
            // unchanged.
            if (reply.size() > 2)
                reply[2] = uint8_t(reply[2] + 1);
            break;
        default:
            break;
        }
        // The controller has already carried out the request; only the reply is held back. The
        // same goes for the other faults.
        if (fault == Fault::Silence)
            continue;
        if (fault == Fault::ShortReplyThenClose) {
            // Half the reply, rounded down but at least one byte: of 9 bytes, 4 are sent.
            sendAll(fd, reply.data(), std::max<size_t>(1, reply.size() / 2));
            break;
        }
        if (fault == Fault::ResetConnection) {
            // Closing with a zero linger time sends a reset instead of the
            // orderly end; the reaper closes the descriptor right away.
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            reset = true;
            break;
        }
        if (fault == Fault::SplitReply && reply.size() >= 2) {
            // Up to three pieces, the last taking the remainder: 10 bytes go out as 3, 3 and 4,
            // and a reply of 2 as 1 and 1.
            const size_t parts = std::min<size_t>(3, reply.size());
            size_t off = 0;
            for (size_t i = 0; i < parts && ok; ++i) {
                const size_t len = i + 1 == parts ? reply.size() - off : reply.size() / parts;
                ok = sendAll(fd, reply.data() + off, len);
                off += len;
                if (i + 1 < parts)
                    std::this_thread::sleep_for(std::chrono::milliseconds(splitPauseMs.load()));
            }
            if (!ok)
                break;
            continue;
        }
        if (!sendAll(fd, reply.data(), reply.size()))
            break;
        // Counted from the end of the reply, so the time spent working and sending is not taken
        // for silence of the client.
        c->lastActive = Clock::now();
    }
    {
        std::lock_guard<std::mutex> lock(mtx);
        controller.connectionClosed(c->id);
    }
    // Skipped for a reset, because shutdown would send the orderly end first. Otherwise the peer
    // sees the end now, without waiting for the reaper to close the descriptor.
    if (!reset)
        ::shutdown(fd, SHUT_RDWR);
    // The last use of c in this thread. The reaper may erase it from here on, but joins the thread
    // first.
    c->done = true;
    kickAcceptLoop(); // reaped at once, and a listener short of descriptors tries again
}

void SimulatorServer::Impl::reapFinished()
{
    std::lock_guard<std::mutex> lock(connMtx);
    for (auto it = connections.begin(); it != connections.end();) {
        if (it->done) {
            // Waits briefly at most: a thread that has set done has only the kick left to do.
            it->thread.join();
            ::close(it->fd);
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void SimulatorServer::Impl::acceptLoop()
{
    // Each kind of trouble is reported once when it starts, not per attempt.
    bool acceptFailing = false, limitReported = false, threadReported = false;
    Clock::time_point retryAt{};
    while (!stopping) {
        const int pauseLeft = pauseLeftMs();
        const bool resting = acceptFailing && Clock::now() < retryAt;
        // poll skips a negative descriptor. While paused or resting, clients therefore stay in the
        // kernel's queue, and a waiting one does not make the loop spin.
        const bool listening = pauseLeft < 0 && !resting;
        int timeoutMs = 1000;
        if (pauseLeft >= 0)
            timeoutMs = pauseLeft == INT_MAX ? -1 : pauseLeft;
        else if (resting)
            timeoutMs = std::max(1, msUntil(retryAt));
        pollfd p[3] = {{wake[0], POLLIN, 0}, {kick, POLLIN, 0}, {listening ? listenFd : -1, POLLIN, 0}};
        const int r = ::poll(p, 3, timeoutMs);
        if (stopping || (r > 0 && (p[0].revents & POLLIN)))
            break;
        if (r < 0 && errno != EINTR) {
            std::this_thread::sleep_for(AcceptRetry); // only a shortage of kernel memory gets here
            continue;
        }
        if (r > 0 && (p[1].revents & POLLIN)) {
            uint64_t count = 0;
            if (::read(kick, &count, sizeof count) < 0) {
                // Nothing to drain: a second reader cannot exist.
            }
            retryAt = Clock::now(); // a descriptor may be free again
        }
        reapFinished();
        if (!listening || r <= 0 || !(p[2].revents & POLLIN))
            continue;

        // The new socket is blocking, unlike the listening one, so a send to a slow client waits
        // instead of failing at once.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == EINTR || err == EAGAIN || err == EWOULDBLOCK || err == ECONNABORTED || err == EPROTO)
                continue; // the client gave up before it was taken
            if (!acceptFailing)
                note(std::string("cannot accept connections: ") + std::strerror(err) + "; trying again every " +
                     std::to_string(AcceptRetry.count()) + " ms and whenever a connection ends");
            acceptFailing = true;
            retryAt = Clock::now() + AcceptRetry;
            continue;
        }
        acceptFailing = false;

        const int limit = maxConnections.load();
        // Only this thread adds connections, so the count cannot grow between this check and the
        // insertion. With a limit of 64 the 65th client is accepted and closed, which it sees as
        // an end rather than a hanging connect.
        if (openConnections() >= limit) {
            if (!limitReported)
                note("connection limit of " + std::to_string(limit) +
                     " reached; new connections are closed at once until one ends");
            limitReported = true;
            ::close(fd);
            continue;
        }
        limitReported = false;

        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The send limit is fixed here for the life of the connection, whereas fill() reads the
        // idle time anew on each pass, so a later change affects only receiving on open
        // connections.
        const int idle = idleTimeoutMs.load();
        if (idle > 0) {
            // A client that stops reading its replies is cut like a silent one.
            timeval tv{idle / 1000, (idle % 1000) * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        }
        std::lock_guard<std::mutex> lock(connMtx);
        if (stopping) {
            ::close(fd);
            break;
        }
        connections.emplace_back();
        Connection &c = connections.back();
        c.fd = fd;
        // Ids count upwards and are not handed out again when a connection ends, so the controller
        // does not mistake a new client for an earlier one.
        c.id = nextId++;
        try {
            c.thread = std::thread([this, &c] { serve(&c); });
            threadReported = false;
        } catch (const std::system_error &e) {
            if (!threadReported)
                note(std::string("cannot start a thread for a new connection (") + e.what() +
                     "); such connections are closed at once");
            threadReported = true;
            // The entry has no running thread, so it can be dropped without a join.
            connections.pop_back();
            ::close(fd);
        }
    }
}

// Keeps the controller moving between requests, about every 2 ms. Locks are taken in the order
// tickMtx, mtx; taking tickMtx with mtx held could deadlock.
void SimulatorServer::Impl::tickLoop()
{
    std::unique_lock<std::mutex> lk(tickMtx);
    while (!stopping) {
        tickCv.wait_for(lk, std::chrono::milliseconds(2));
        if (stopping)
            break;
        std::lock_guard<std::mutex> lock(mtx);
        syncClockLocked();
    }
}

SimulatorServer::SimulatorServer() : d(new Impl)
{
    d->controller.setNoteSink([this](const std::string &text) { d->note(text); });
}

SimulatorServer::~SimulatorServer() { stop(); }

// Returns true once the socket listens and both threads run, so a client may connect and port() is
// valid right away. If a step fails, what was opened is closed again and *error, if given, says
// why.
bool SimulatorServer::start(const std::string &host, uint16_t port, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        if (d->listenFd >= 0)
            ::close(d->listenFd);
        d->listenFd = -1;
        return false;
    };
    if (d->listenFd >= 0)
        return fail("already started");

    addrinfo hints{};
    // IPv4 only. With AI_PASSIVE an empty host, passed as null, stands for all local addresses.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *res = nullptr;
    const std::string portText = std::to_string(port);
    const int gai = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), portText.c_str(), &hints, &res);
    if (gai != 0 || !res)
        return fail("cannot resolve " + host + ": " + ::gai_strerror(gai));
    // Non-blocking, because a client can vanish between poll and accept4; a blocking accept would
    // then hang the accept thread, and stop() with it.
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d->listenFd < 0) {
        ::freeaddrinfo(res);
        return fail(std::string("socket: ") + std::strerror(errno));
    }
    int one = 1;
    ::setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const int b = ::bind(d->listenFd, res->ai_addr, res->ai_addrlen);
    // Kept because freeaddrinfo may change errno before the message is built.
    const int bindErr = errno;
    ::freeaddrinfo(res);
    if (b != 0)
        return fail("cannot bind " + host + ":" + portText + ": " + std::strerror(bindErr));
    if (::listen(d->listenFd, 64) != 0)
        return fail(std::string("listen: ") + std::strerror(errno));
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&bound), &len);
    // Read back from the socket, so a request for port 0 yields the port the system picked.
    d->port = ntohs(bound.sin_port);
    if (::pipe2(d->wake, O_CLOEXEC) != 0)
        return fail(std::string("pipe: ") + std::strerror(errno));
    d->kick = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->kick < 0) {
        const int err = errno;
        ::close(d->wake[0]);
        ::close(d->wake[1]);
        d->wake[0] = d->wake[1] = -1;
        return fail(std::string("eventfd: ") + std::strerror(err));
    }

    {
        std::lock_guard<std::mutex> lock(d->mtx);
        d->controller.setListenPort(d->port);
        // Time between construction and start is not passed to the controller.
        d->lastTick = Clock::now();
    }
    // Cleared before the threads start, since a restarted server still has it set from the last
    // stop and the loops would end at once.
    d->stopping = false;
    try {
        d->acceptThread = std::thread([this] { d->acceptLoop(); });
        d->tickThread = std::thread([this] { d->tickLoop(); });
    } catch (const std::system_error &e) {
        const std::string why = std::string("cannot start the server's threads: ") + e.what();
        // The accept thread may already be running if the second one failed to start. stop() joins
        // it and closes the descriptors, so fail() then finds nothing left to close.
        stop();
        return fail(why);
    }
    return true;
}

// Does nothing on a server that is not started, so a second call, or the destructor after it, does
// no harm. It must not be called from one of the server's own threads, which it joins.
void SimulatorServer::stop()
{
    if (d->listenFd < 0)
        return;
    d->stopping = true;
    {
        // Taking and releasing the mutex closes a gap: a waiter has either seen stopping already
        // or is inside the wait and gets the notify. Without it, a thread between check and wait
        // would miss the notify. The same holds for tickMtx below.
        std::lock_guard<std::mutex> lk(d->pauseMtx);
    }
    d->pauseCv.notify_all();
    const char byte = 1;
    // The byte is never read, so the pipe stays readable and wakes each poll on it, however many
    // threads wait.
    if (::write(d->wake[1], &byte, 1) < 0) {
        // The pipe cannot be full; the flag alone ends the loops at their next wake.
    }
    {
        std::lock_guard<std::mutex> lk(d->tickMtx);
    }
    d->tickCv.notify_all();
    // Joined before the connections are touched: from here on none is added or reaped.
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    if (d->tickThread.joinable())
        d->tickThread.join();
    {
        std::lock_guard<std::mutex> lock(d->connMtx);
        // All sockets are shut down before the first join, so threads blocked in a send end
        // together and not one after another.
        for (Impl::Connection &c : d->connections)
            ::shutdown(c.fd, SHUT_RDWR);
        for (Impl::Connection &c : d->connections) {
            c.thread.join();
            ::close(c.fd);
        }
        d->connections.clear();
    }
    ::close(d->listenFd);
    d->listenFd = -1;
    ::close(d->wake[0]);
    ::close(d->wake[1]);
    d->wake[0] = d->wake[1] = -1;
    ::close(d->kick);
    d->kick = -1;
}

// Keeps the last port after a stop.
uint16_t SimulatorServer::port() const { return d->port; }

std::vector<std::vector<uint8_t>> SimulatorServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mtx);
    return d->log;
}

void SimulatorServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->log.clear();
}

void SimulatorServer::setRequestLogging(bool on)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->logRequests = on;
}

// Rules queue up in the order given. One with a negative times stays for good and hides later
// rules for the same code until clearFaults.
void SimulatorServer::injectFault(Fault fault, int code, int times, int after)
{
    if (fault == Fault::None || times == 0)
        return;
    std::lock_guard<std::mutex> lock(d->mtx);
    d->faults.push_back({fault, code, times, std::max(0, after)});
}

void SimulatorServer::clearFaults()
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->faults.clear();
}

void SimulatorServer::setSplitPauseMs(int ms) { d->splitPauseMs = std::max(0, ms); }

// At least 1 ms: a zero time-out would end a name at the first moment without data.
void SimulatorServer::setNameQuietMs(int ms) { d->quietMs = std::max(1, ms); }

void SimulatorServer::setFirmwareVersion(uint32_t version)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->controller.setFirmwareVersion(version);
}

void SimulatorServer::setSerialNumber(uint32_t serial)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->controller.setSerialNumber(serial);
}

void SimulatorServer::setClockRunning(bool running)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    // Credits the time so far under the old setting. When the clock starts again, this also moves
    // lastTick past the stopped time.
    d->syncClockLocked();
    d->clockRunning = running;
}

// Passes the whole step on, without the MaxClockJump limit, and also works with the clock stopped.
// With the clock running it adds to real time.
void SimulatorServer::advanceClock(double seconds)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->controller.advance(seconds);
}

// Replaces an earlier timed pause, so 0 ends it, but does not lift one set by setPaused.
void SimulatorServer::pauseFor(int ms)
{
    {
        std::lock_guard<std::mutex> lk(d->pauseMtx);
        d->pausedUntil = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
    }
    d->pauseCv.notify_all();
    d->kickAcceptLoop();
}

// Releasing also cuts short a timed pause still running underneath. A call with false while only a
// timed pause is on leaves that pause alone.
void SimulatorServer::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lk(d->pauseMtx);
        if (d->pausedForever && !paused)
            d->pausedUntil = Clock::now(); // the silence so far does not count towards the idle time-out
        d->pausedForever = paused;
    }
    d->pauseCv.notify_all();
    // The accept loop may be polling with no time-out or with the old one and must work it out
    // again.
    d->kickAcceptLoop();
}

// Checked only when a client is accepted; lowering it ends no open connection.
void SimulatorServer::setMaxConnections(int n) { d->maxConnections = std::max(1, n); }

void SimulatorServer::setIdleTimeoutMs(int ms) { d->idleTimeoutMs = std::max(0, ms); }

void SimulatorServer::setTransferMemoryCap(size_t bytes)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->controller.setTransferMemoryCap(bytes);
}

int SimulatorServer::connectionCount() const { return d->openConnections(); }

void SimulatorServer::setLogSink(std::function<void(const std::string &)> sink)
{
    std::lock_guard<std::mutex> lk(d->sinkMtx);
    d->logSink = std::move(sink);
}

bool SimulatorServer::isPaused() const { return d->pausedNow(); }

int SimulatorServer::connectionsHeldByPause() const { return d->heldByPause.load(); }

// Runs fn under mtx with the clock up to date, so requests and ticks wait until it returns. fn
// must not call server methods that lock mtx, such as requests or advanceClock, as the mutex is
// not recursive.
void SimulatorServer::withController(const std::function<void(Controller &)> &fn)
{
    std::lock_guard<std::mutex> lock(d->mtx);
    d->syncClockLocked();
    fn(d->controller);
}

} // namespace trxsim
