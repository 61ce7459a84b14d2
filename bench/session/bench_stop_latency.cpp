// Stop latency: from a stop asked of a controller's session
// (ControllerSession::stopAxis or allStop) to the stop frame's arrival at
// the controller, measured on one monotonic clock shared in-process. The
// controller is a loopback peer that reads every request the moment it
// arrives, timestamps the stop frames, and answers in order (optionally
// holding its status replies back, as a slow controller would).
//
//   bench_stop_latency [--iterations N] [--status-delay-ms N[,N...]] [--controllers N]
//
// Scenarios, each with p50, p99 and max in milliseconds:
//   idle            one session, no other traffic at the moment of the stop
//   status-busy     the session's status read is in flight: the peer holds
//                   its status reply for each of --status-delay-ms (default
//                   2 and 10); the stop is asked at a random point inside
//                   the first 80 % of that wait
//   polled-N        N sessions (default 20) polled every 100 ms, a stop
//                   asked of a random one at a random moment
//   after-jog       a held jog reaches the peer, then the stop is asked at
//                   once (a tap of a jog button)
//   all-stop        as idle, through allStop(): the program stop goes
//                   first, then the first axis stop's arrival is timed
// Exit status 0; 1 when a stop never reached the peer (or a peer or session
// did not come up); 2 for bad arguments.
#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "controllersession.h"
#include "stoppeer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One controller: its peer and its session.
struct Controller {
    std::unique_ptr<StopPeer> peer;
    std::unique_ptr<ControllerSession> session;
};

bool openController(Controller &c, int id, int statusDelayMs, int pollMs)
{
    c.peer = std::make_unique<StopPeer>(statusDelayMs);
    if (c.peer->port() == 0)
        return false;
    c.session = std::make_unique<ControllerSession>(id, QStringLiteral("127.0.0.1"), c.peer->port());
    c.session->setPollInterval(pollMs);
    c.session->start();
    // The first status read of a connected session shows the link is up.
    return c.peer->waitForStatus(1) && c.session->waitForIdle(5000) && c.session->isLinkUp();
}

void closeController(Controller &c)
{
    if (c.session)
        c.session->close();
    c.session.reset();
    c.peer.reset();
}

struct Figures {
    std::string name;
    std::vector<double> ms;
    int missed = 0;
};

double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    std::size_t rank = std::size_t(std::ceil(p * double(sorted.size())));
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Asks for one stop of axis `axis` (or an All Stop) and times the arrival
// of the next stop frame at the peer.
void timeOneStop(Controller &c, int axis, bool allStop, Figures &figures)
{
    const int index = c.peer->stopsSeen();
    const Clock::time_point asked = Clock::now();
    if (allStop)
        c.session->allStop();
    else
        c.session->stopAxis(axis);
    Clock::time_point arrived;
    if (c.peer->waitForStop(index, &arrived))
        figures.ms.push_back(millisecondsBetween(asked, arrived));
    else
        ++figures.missed;
    c.session->waitForIdle(5000);
    QCoreApplication::processEvents();
}

Figures idle(int iterations, bool allStop, std::mt19937 &random)
{
    Figures figures{allStop ? "all-stop" : "idle", {}, 0};
    Controller c;
    // No poll during the run: nothing else is on the link.
    if (!openController(c, 1, 0, 3600 * 1000)) {
        figures.missed = iterations;
        return figures;
    }
    std::uniform_int_distribution<int> pauseUs(500, 3000);
    for (int i = 0; i < iterations; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        timeOneStop(c, i % 3, allStop, figures);
    }
    closeController(c);
    return figures;
}

// A short tap of a jog button: the held jog reaches the controller, then
// the stop is asked at once (the session reads the status after the jog's
// reply, so the stop may find that read in flight).
Figures afterJog(int iterations, std::mt19937 &random)
{
    Figures figures{"after-jog (tap)", {}, 0};
    Controller c;
    if (!openController(c, 3, 0, 3600 * 1000)) {
        figures.missed = iterations;
        return figures;
    }
    std::uniform_int_distribution<int> pauseUs(500, 3000);
    for (int i = 0; i < iterations; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        const int jogs = c.peer->jogsSeen();
        c.session->jog(i % 3, 10.0f, 5.0f, 50.0f, 50.0f, 1, true);
        if (!c.peer->waitForJog(jogs + 1)) {
            ++figures.missed;
            continue;
        }
        timeOneStop(c, i % 3, false, figures);
    }
    closeController(c);
    return figures;
}

Figures statusBusy(int iterations, int delayMs, std::mt19937 &random)
{
    Figures figures{"status-busy (" + std::to_string(delayMs) + " ms reply)", {}, 0};
    Controller c;
    if (!openController(c, 2, delayMs, 3600 * 1000)) {
        figures.missed = iterations;
        return figures;
    }
    std::uniform_int_distribution<int> intoWaitUs(0, std::max(0, delayMs * 800));
    for (int i = 0; i < iterations; ++i) {
        const int before = c.peer->statusSeen();
        c.session->requestStatus();
        if (!c.peer->waitForStatus(before + 1)) {
            ++figures.missed;
            continue;
        }
        // Somewhere inside the peer's wait before its status reply.
        std::this_thread::sleep_for(std::chrono::microseconds(intoWaitUs(random)));
        timeOneStop(c, i % 3, false, figures);
    }
    closeController(c);
    return figures;
}

Figures polled(int iterations, int controllers, std::mt19937 &random)
{
    Figures figures{"polled-" + std::to_string(controllers) + " (100 ms)", {}, 0};
    std::vector<Controller> all(static_cast<std::size_t>(controllers));
    bool up = true;
    for (int i = 0; i < controllers && up; ++i)
        up = openController(all[std::size_t(i)], 10 + i, 0, 100);
    if (up) {
        std::uniform_int_distribution<int> pick(0, controllers - 1);
        std::uniform_int_distribution<int> pauseUs(1000, 20000);
        for (int i = 0; i < iterations; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
            timeOneStop(all[std::size_t(pick(random))], i % 3, false, figures);
        }
    } else {
        figures.missed = iterations;
    }
    for (Controller &c : all)
        closeController(c);
    return figures;
}

bool parseNumber(const char *text, long low, long high, long *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

const char kUsage[] =
    "usage: bench_stop_latency [--iterations N] [--status-delay-ms N[,N...]] [--controllers N]\n"
    "  --iterations N        stops timed per scenario (default 500)\n"
    "  --status-delay-ms L   how long the peer holds a status reply in status-busy, one run\n"
    "                        per value of the comma-separated list (default 2,10)\n"
    "  --controllers N       sessions in the polled scenario (default 20, at most 64)\n";

} // namespace

int main(int argc, char **argv)
{
    long iterations = 500;
    std::vector<long> delaysMs{2, 10};
    long controllers = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--status-delay-ms" && i + 1 < argc) {
            delaysMs.clear();
            std::string list = argv[++i];
            bool good = true;
            for (std::size_t from = 0; good && from <= list.size();) {
                const std::size_t comma = std::min(list.find(',', from), list.size());
                long value = 0;
                good = parseNumber(list.substr(from, comma - from).c_str(), 0, 10000, &value);
                delaysMs.push_back(value);
                from = comma + 1;
            }
            if (good)
                continue;
            std::fprintf(stderr, "bench_stop_latency: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        long *target = arg == "--iterations" ? &iterations : arg == "--controllers" ? &controllers : nullptr;
        const long high = arg == "--controllers" ? 64 : 1000000;
        if (target == nullptr || i + 1 >= argc || !parseNumber(argv[++i], 1, high, target)) {
            std::fprintf(stderr, "bench_stop_latency: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    QCoreApplication app(argc, argv);
    std::mt19937 random(7150);
    // The library's diagnostic lines ("Select Success") would bury the table.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, STDOUT_FILENO);
    std::vector<Figures> results;
    results.push_back(idle(int(iterations), false, random));
    results.push_back(afterJog(int(iterations), random));
    for (long delayMs : delaysMs)
        results.push_back(statusBusy(int(iterations), int(delayMs), random));
    results.push_back(polled(int(iterations), int(controllers), random));
    results.push_back(idle(int(iterations), true, random));
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(devNull);

    std::printf("stop asked -> stop frame at the controller, milliseconds\n");
    std::printf("%-28s %6s %8s %8s %8s %7s\n", "scenario", "n", "p50_ms", "p99_ms", "max_ms", "missed");
    bool failed = false;
    for (const Figures &f : results) {
        const double max = f.ms.empty() ? 0 : *std::max_element(f.ms.begin(), f.ms.end());
        std::printf("%-28s %6zu %8.3f %8.3f %8.3f %7d\n", f.name.c_str(), f.ms.size(),
                    percentile(f.ms, 0.50), percentile(f.ms, 0.99), max, f.missed);
        failed = failed || f.missed != 0;
    }
    return failed ? 1 : 0;
}
