// trx7150-bridge under load: N simulated controllers (in this process, served
// by one thread, their X axes moving, so that every status read gives a new
// message: ControllerFarm), a mosquitto broker on a free loopback port and the
// bridge reading every controller at the interval given. Measures, after a warm-up, the bridge's processor time
// as a share of one core and the latency from the status read (the
// message's time_ms) to its arrival at a subscriber in this process.
//
//   bench_bridge [--controllers N] [--interval MS] [--seconds S] [--warmup S] [--bridge PATH]
//
// --bridge runs another build of the program (to compare two).
//
// Targets (100 controllers, 100 ms): bridge CPU <= 10 % of one core, p99
// latency <= 50 ms on loopback. Run it on an otherwise idle machine; the
// load average is printed with the figures.
#include "controllerfarm.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The environment of this process, handed to posix_spawn so that the broker and the bridge inherit
// it.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The defaults are the case the targets are stated for; parse() overwrites only what the command
// line names.
struct Options {
    std::string bridge = TRX_BRIDGE_PATH;
    int controllers = 100;
    int intervalMs = 100;
    int seconds = 20;
    int warmup = 3;
};

// Every option takes a value, so one standing last without it ends in the usage message. That goes
// for --bridge too: its own test fails and no number target matches it.
bool parse(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bridge" && i + 1 < argc) {
            o->bridge = argv[++i];
            continue;
        }
        int *target = arg == "--controllers" ? &o->controllers
                      : arg == "--interval"  ? &o->intervalMs
                      : arg == "--seconds"   ? &o->seconds
                      : arg == "--warmup"    ? &o->warmup
                                             : nullptr;
        if (!target || i + 1 >= argc) {
            std::fprintf(stderr, "usage: bench_bridge [--controllers N] [--interval MS] [--seconds S] [--warmup S] [--bridge PATH]\n");
            return false;
        }
        char *end = nullptr;
        const long v = std::strtol(argv[++i], &end, 10);
        // Trailing text, as in 20ms, leaves *end non-zero. strtol clamps a number too large for a
        // long to its limits, so the range test catches that as well and the cast to int below
        // fits.
        if (*end || v < 0 || v > 100000) {
            std::fprintf(stderr, "bench_bridge: bad value for %s\n", arg.c_str());
            return false;
        }
        *target = int(v);
    }
    // The upper bound keeps the listener indices in ControllerFarm far below its connection tags.
    return o->controllers >= 1 && o->controllers <= 1000 && o->seconds >= 1;
}

int freePort()
{
    // Port 0 in the zeroed address lets the kernel choose a free port, and getsockname reads back
    // which one. The socket is closed again so that the broker can listen on that number.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Connects once and hangs up; main() polls this until the broker listens.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A child process with its output to a file.
pid_t spawn(const std::vector<std::string> &args, const std::string &output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the file must be open as descriptor 1 before 2 becomes a
    // copy of it. Both streams then share one file offset and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers borrow the strings in args, which outlive the call. The list must end with a
    // null entry.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as a path and not looked up in PATH. A failure gives -1, which end()
    // ignores.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid)
{
    // kill() with 0 or -1 would signal the whole process group or every process it may reach, so
    // the -1 of a failed spawn() must not get past here.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Processor time of a process so far, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or brackets, so the counting starts after the
    // last closing one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Fields after the name: state is field 3; utime 14 and stime 15.
    const char *p = text.c_str() + close + 2;
    unsigned long long utime = 0, stime = 0;
    int field = 3;
    // Passes eleven spaces, from the start of field 3 to the start of field 14. With 150 and 50
    // ticks there and 100 ticks a second, the result is 2.0 seconds.
    while (*p && field < 14) {
        if (*p++ == ' ')
            ++field;
    }
    if (std::sscanf(p, "%llu %llu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string loadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double nowMs()
{
    // The latency is this reading less the message's time_ms, so it has to count from the wall
    // clock's epoch. Clock has no fixed epoch and serves for deadlines and durations.
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Shared by mosquitto's network thread, which runs onMessage(), and main(); the mutex guards the
// other fields.
struct Received {
    std::mutex mutex;
    // Status messages are dropped while this is false; link messages count at any time.
    bool measuring = false;
    std::vector<double> latencies;
    long statuses = 0;
    // Counts the "up" messages on link topics, without the bridge's own. It only grows, and the
    // warm-up starts once it reaches the number of controllers.
    int linksUp = 0;
};

void onMessage(mosquitto *, void *user, const mosquitto_message *m)
{
    auto *r = static_cast<Received *>(user);
    // Taken before the lock, so that waiting for main() to release it does not add to the latency.
    const double arrived = nowMs();
    const std::string topic = m->topic;
    const std::string payload(static_cast<const char *>(m->payload), size_t(m->payloadlen));
    std::lock_guard<std::mutex> lock(r->mutex);
    if (topic.size() > 5 && topic.compare(topic.size() - 5, 5, "/link") == 0) {
        if (payload == "up" && topic.find("/bridge/") == std::string::npos)
            ++r->linksUp;
        return;
    }
    // The key with its quotes and colon is 10 characters long, so at + 10 is where the number
    // starts; atof stops at the first character that cannot belong to it.
    const size_t at = payload.find("\"time_ms\":");
    if (!r->measuring || at == std::string::npos)
        return;
    ++r->statuses;
    r->latencies.push_back(arrived - std::atof(payload.c_str() + at + 10));
}

// Sorts its own copy and takes the nearest rank: for 201 values and p = 0.99 the index is 0.99 *
// 200 + 0.5 = 198.5, cut to 198.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, &o))
        return 2;

    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char folderTemplate[] = "/tmp/bench_bridge.XXXXXX";
    const std::string folder = mkdtemp(folderTemplate) ? folderTemplate : "/tmp";

    ControllerFarm farm;
    std::string farmError;
    if (!farm.start(o.controllers, &farmError)) {
        std::fprintf(stderr, "bench_bridge: the simulated controllers did not start: %s\n", farmError.c_str());
        return 1;
    }

    const int port = freePort();
    {
        // The end of the block closes the file and so flushes it before the broker reads it.
        std::ofstream conf(folder + "/mosquitto.conf");
        // Started as root, mosquitto changes to the account named here; the present user's keeps
        // the configuration and log folder within its reach.
        conf << "user " << (getenv("USER") ? getenv("USER") : "root") << "\nlistener " << port
             << " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_type error\n"
             // The broker passes each message on at once (Nagle's algorithm
             // off), as the bridge sends it, so that the figure is the bridge's.
             << "set_tcp_nodelay true\n";
    }
    const pid_t broker = spawn({TRX_MOSQUITTO_PATH, "-c", folder + "/mosquitto.conf"}, folder + "/mosquitto.log");
    // A broker that never listens only ends the wait; the connect below then fails and reports it.
    const auto brokerDeadline = Clock::now() + std::chrono::seconds(10);
    while (!accepts(port) && Clock::now() < brokerDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    Received received;
    mosquitto_lib_init();
    mosquitto *sub = mosquitto_new("bench-bridge-subscriber", true, &received);
    mosquitto_message_callback_set(sub, onMessage);
    if (mosquitto_connect(sub, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "bench_bridge: the broker did not start (%s)\n", (folder + "/mosquitto.log").c_str());
        end(broker);
        return 1;
    }
    // Subscribed before the bridge is started, because the wait below depends on its link
    // messages.
    mosquitto_subscribe(sub, nullptr, "trx7150/bench/#", 0);
    mosquitto_loop_start(sub);

    std::vector<std::string> args{o.bridge, "--broker", "127.0.0.1:" + std::to_string(port), "--site", "bench",
                                  "--interval", std::to_string(o.intervalMs)};
    for (int i = 0; i < o.controllers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c%03d", i);
        args.push_back("--controller");
        args.push_back(std::string(name) + "=127.0.0.1:" + std::to_string(farm.ports()[size_t(i)]));
    }
    const std::string load0 = loadAverage();
    const pid_t bridge = spawn(args, folder + "/bridge.log");

    const auto upDeadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        {
            // Held for the test only and released before the sleep, so that the callback can go on
            // counting.
            std::lock_guard<std::mutex> lock(received.mutex);
            if (received.linksUp >= o.controllers)
                break;
        }
        if (Clock::now() > upDeadline) {
            std::fprintf(stderr, "bench_bridge: not every controller came up (see %s/bridge.log)\n", folder.c_str());
            end(bridge);
            end(broker);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(o.warmup));

    // These are totals since each process started; the same readings after the window, less these,
    // give the time used within it.
    const double bridgeCpu0 = cpuSeconds(bridge), brokerCpu0 = cpuSeconds(broker), ownCpu0 = cpuSeconds(getpid());
    const auto t0 = Clock::now();
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        received.measuring = true;
    }
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        received.measuring = false;
    }
    // The sleep may overrun, so the shares and rates divide by the time that really passed, not by
    // o.seconds.
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double bridgeCpu = cpuSeconds(bridge) - bridgeCpu0, brokerCpu = cpuSeconds(broker) - brokerCpu0,
                 ownCpu = cpuSeconds(getpid()) - ownCpu0;
    const std::string load1 = loadAverage();

    end(bridge);
    // Without force, mosquitto_loop_stop waits for the network thread, which ends only after a
    // disconnect. Once it has returned no callback uses received, and sub can be destroyed.
    mosquitto_disconnect(sub);
    mosquitto_loop_stop(sub, false);
    mosquitto_destroy(sub);
    mosquitto_lib_cleanup();
    end(broker);
    farm.stop();

    std::vector<double> latencies;
    long statuses = 0;
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        latencies = received.latencies;
        statuses = received.statuses;
    }
    // Messages a second: 100 controllers read every 100 ms give 1000.
    const double expected = o.controllers * 1000.0 / o.intervalMs;
    std::printf("bench_bridge: %d controllers, a status read every %d ms, %.1f s measured after %d s of warm-up\n",
                o.controllers, o.intervalMs, wall, o.warmup);
    std::printf("status messages received: %ld (%.1f/s, %.1f/s expected with every read moving)\n", statuses,
                double(statuses) / wall, expected);
    std::printf("latency status read to receipt, ms: p50 %.2f  p99 %.2f  max %.2f  (target p99 <= 50)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), percentile(latencies, 1.0));
    // For example, 1.5 s of processor time in a window of 20 s is 7.5 %.
    std::printf("bridge CPU: %.1f %% of one core (target <= 10 %%)\n", 100.0 * bridgeCpu / wall);
    std::printf("mosquitto CPU: %.1f %%, this process (controllers, subscriber) CPU: %.1f %%\n", 100.0 * brokerCpu / wall,
                100.0 * ownCpu / wall);
    std::printf("load average before: %s, after: %s, cores: %ld\n", load0.c_str(), load1.c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    // The exit status tells whether status messages arrived, not whether the targets were met.
    return statuses > 0 ? 0 : 1;
}
