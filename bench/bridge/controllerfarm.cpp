/*
 * Runs simulated controllers behind one epoll loop, each with a loopback listener of its own.
 * start() opens the listeners and sets the axes moving before it starts the thread, so run() uses
 * the lists without a lock. run() alternates between stepping the controllers' clocks and handling
 * socket events, and passes readable connections to serve(), which cuts the bytes into requests
 * and sends the controller's replies. The tag stored with each descriptor tells listener,
 * connection and wake-up apart. stop() joins the thread before it closes the descriptors the loop
 * uses.
 */
#include "controllerfarm.h"

#include "trxsim/controller.h"
#include "trxsim/wireformat.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using trxsim::WireFormat;

struct ControllerFarm::Connection {
    int fd = -1;
    // Borrowed from m_controllers, which keeps it alive while the thread runs.
    trxsim::Controller *controller = nullptr;
    // Bytes received but not yet answered; a request may arrive in pieces.
    std::vector<uint8_t> inbox;
};

namespace {

constexpr double kStepSeconds = 0.02;
constexpr double kEnd = 900.0; // within the default soft limits

// Listener tags in the epoll data: the listener's index; connections are
// tagged with their descriptor plus this offset.
constexpr uint64_t kConnectionTag = 1u << 20;

} // namespace

// Defined here because the header only declares trxsim::Controller, and destroying the unique_ptrs
// needs the complete type.
ControllerFarm::ControllerFarm() = default;

ControllerFarm::~ControllerFarm()
{
    stop();
}

bool ControllerFarm::start(int count, std::string *error)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    // The last value below the connection tags, which no listener index may reach.
    wake.data.u64 = kConnectionTag - 1;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
            *error = std::string("listening socket: ") + std::strerror(errno);
            // This socket is not in m_listeners yet, so stop() would not close it; the earlier
            // ones are left to stop().
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        epoll_event e{};
        e.events = EPOLLIN;
        // The same index finds the listener, its port and its controller, so the three lists must
        // grow together.
        e.data.u64 = uint64_t(i);
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
        m_listeners.push_back(fd);
        m_ports.push_back(ntohs(a.sin_port));
        auto controller = std::make_unique<trxsim::Controller>();
        controller->motion().moveAbsolute(0, kEnd, 20, 1000, 1000);
        m_controllers.push_back(std::move(controller));
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void ControllerFarm::stop()
{
    if (m_thread.joinable()) {
        // Set before the wake-up is written, so that the loop, once woken from epoll_wait, finds
        // the flag and ends.
        m_stopping = true;
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (int fd : m_listeners)
        ::close(fd);
    m_listeners.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
    // With the descriptors at -1 and the listeners cleared, a second call, such as the
    // destructor's after an explicit stop(), does nothing.
    m_wake = m_epoll = -1;
}

void ControllerFarm::serve(Connection &c)
{
    uint8_t buffer[WireFormat::MaxFrame];
    for (;;) {
        // The buffer's size limits one read, not the request: the loop collects everything waiting
        // in the inbox first.
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            c.inbox.insert(c.inbox.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // drained (EAGAIN), closed (0) or failed: the caller sees the latter two through EPOLLHUP/recv
    }
    // One read may bring several requests; each is answered in turn, and an incomplete rest stays
    // for the next call.
    while (!c.inbox.empty()) {
        const WireFormat::Need need = WireFormat::requestNeed(c.inbox.data(), c.inbox.size());
        if (need.kind == WireFormat::Need::More && c.inbox.size() < need.length)
            return;
        if (need.kind != WireFormat::Need::Complete || c.inbox.size() < need.length) {
            // Only status reads are expected here.
            c.inbox.clear();
            ::shutdown(c.fd, SHUT_RDWR);
            // The entry belongs to run(), which sees the hang-up caused by the shutdown and then
            // closes and erases it.
            return;
        }
        const std::vector<uint8_t> request(c.inbox.begin(), c.inbox.begin() + long(need.length));
        c.inbox.erase(c.inbox.begin(), c.inbox.begin() + long(need.length));
        // The descriptor identifies the connection to the controller; run() passes the same number
        // to connectionClosed().
        const std::vector<uint8_t> reply = c.controller->handle(request, c.fd);
        size_t sent = 0;
        // send may take only part of the reply, so the rest is offered again from where it
        // stopped.
        while (sent < reply.size()) {
            const ssize_t k = ::send(c.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (k <= 0)
                return;
            sent += size_t(k);
        }
    }
}

void ControllerFarm::run()
{
    // Used by this thread alone, so it needs no lock.
    std::map<int, Connection> connections;
    auto nextStep = std::chrono::steady_clock::now();
    epoll_event events[64];
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextStep) {
            // Counted from the due time, not from now, so that delays do not add up: a step due at
            // 100 ms and done at 105 is followed by one due at 120. After a longer delay the
            // missed steps follow one per round.
            nextStep += std::chrono::milliseconds(int(kStepSeconds * 1000));
            for (auto &controller : m_controllers) {
                controller->advance(kStepSeconds);
                auto &motion = controller->motion();
                // The axis turns at either end: idle at 900 it is sent to 0, idle at 0 back to
                // 900.
                if (motion.isIdle(0))
                    motion.moveAbsolute(0, motion.position(0) < kEnd / 2 ? kEnd : 0.0, 20, 1000, 1000);
            }
        }
        const int waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - now).count());
        // A step already overdue gives a negative wait, which epoll_wait could take as no time
        // limit; 0 only polls.
        const int n = ::epoll_wait(m_epoll, events, 64, waitMs > 0 ? waitMs : 0);
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kConnectionTag - 1)
                continue; // the stop
            if (tag < kConnectionTag) {
                // Takes one connection per event; epoll is level-triggered here and reports the
                // listener again while more are waiting.
                const int fd = ::accept4(m_listeners[size_t(tag)], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    continue;
                Connection &c = connections[fd];
                c.fd = fd;
                c.controller = m_controllers[size_t(tag)].get();
                epoll_event e{};
                e.events = EPOLLIN | EPOLLRDHUP;
                e.data.u64 = kConnectionTag + uint64_t(fd);
                ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
                continue;
            }
            // Descriptor 57 was tagged 1048576 + 57 = 1048633, and the subtraction gives 57 back.
            const int fd = int(tag - kConnectionTag);
            auto it = connections.find(fd);
            if (it == connections.end())
                continue;
            if (events[i].events & (EPOLLHUP | EPOLLRDHUP | EPOLLERR)) {
                // The controller is told before the descriptor is closed, as the kernel may give
                // the number to the next connection. Erasing the entry drops its inbox, so that
                // connection starts empty.
                it->second.controller->connectionClosed(fd);
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                connections.erase(it);
                continue;
            }
            serve(it->second);
        }
    }
    for (auto &entry : connections)
        ::close(entry.first);
}
