// Runs the trx7150-sim executable as a child process.
#include "rawclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Owns one simulator process and the reading ends of its two output pipes. The destructor ends the
// process and closes the pipes, so the object must not be copied.
struct Child {
    pid_t pid = -1;
    int out = -1; // its standard output
    int err = -1; // its standard error
    std::string errText;

    // `setup` runs in the child before the simulator starts (limits, user).
    explicit Child(const std::vector<std::string> &args, const std::function<void()> &setup = {})
    {
        // When a pipe cannot be made, pid stays -1, which is why tests check pid or the port
        // before they go on.
        int fds[2], errFds[2];
        if (::pipe(fds) != 0)
            return;
        if (::pipe(errFds) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        pid = ::fork();
        // Only the child runs this block. Its standard output and error are moved onto the pipes
        // first, so whatever the simulator prints reaches the test.
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(errFds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            ::close(errFds[0]);
            ::close(errFds[1]);
            // Limits and user id set here survive execv but do not touch the test process.
            if (setup)
                setup();
            // The pointers refer to the strings in args, which stay alive until execv replaces the
            // process image.
            std::vector<char *> argv{const_cast<char *>(TRX7150_SIM_PATH)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            // execv finds the end of the list by this null pointer. If it fails, _exit leaves with
            // 127 without running the exit handlers copied from the test process.
            argv.push_back(nullptr);
            ::execv(TRX7150_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(errFds[1]);
        // The parent has closed its copies of the writing ends by now. With them open, a read
        // would never see the end of the output after the simulator has exited.
        out = fds[0];
        err = errFds[0];
        ::fcntl(err, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        // A result of 0 means that the process is still running, so it is killed and then waited
        // for, which leaves no zombie. If it had already ended, this same call collects it.
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
        if (err >= 0)
            ::close(err);
    }
    // Waits until its standard error holds `part` (bounded); the text so far.
    bool errorSays(const std::string &part, int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // errText keeps all that was read by earlier calls, so a message already taken in is found
        // without waiting, and one split over two reads is still matched.
        while (errText.find(part) == std::string::npos) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     deadline - std::chrono::steady_clock::now())
                                     .count());
            pollfd p{err, POLLIN, 0};
            // The time left is worked out anew on each pass, so many small reads cannot stretch
            // the total. It is tested before poll because a negative time-out would make poll wait
            // without limit.
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return false;
            char buf[512];
            const ssize_t n = ::read(err, buf, sizeof buf);
            // 0 is the end of the stream, reached when the simulator has exited; no further text
            // can come.
            if (n <= 0)
                return false;
            errText.append(buf, size_t(n));
        }
        return true;
    }
    size_t errorLinesWith(const std::string &part)
    {
        errorSays("\x01", 0); // takes in what is there
        std::istringstream in(errText);
        size_t count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(part) != std::string::npos;
        return count;
    }
    // Processor seconds it has used so far.
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field is the program name in brackets, which may itself hold spaces or
        // brackets. Splitting therefore starts after the last bracket and the space behind it, at
        // field 3. The process must still exist, or there is no text to cut.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            // Fields 14 and 15 are the user and system time in clock ticks. With 100 ticks per
            // second, 12 and 3 ticks would give 0.15 s.
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }
    // Asks without blocking. When the process has ended, this call collects its exit status, so
    // exitCode can no longer get it afterwards.
    bool running() { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
    uint16_t listeningPort()
    {
        // The tests listen on port 0, so the port really in use is known only from this line. 0 is
        // returned when the line is different or did not come in time.
        const std::string line = firstLine();
        const std::string prefix = "trx7150-sim listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) != 0)
            return 0;
        return uint16_t(std::stoi(line.substr(prefix.size())));
    }
    // The first line of its output (bounded wait).
    std::string firstLine(int timeoutMs = 5000)
    {
        std::string line;
        // The wait applies to each read, not to the whole line. Whatever arrived behind the first
        // newline is dropped, so this is meant to be called once for a process; on a time-out the
        // part read so far is returned.
        while (line.find('\n') == std::string::npos) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, size_t(n));
        }
        return line.substr(0, line.find('\n'));
    }
    // Exit status, or -1 when it did not end within the wait.
    int exitCode(int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                // The system may give a collected process id to another process, so it is
                // forgotten here and the destructor will not signal it.
                pid = -1;
                // Death by a signal is reported as 128 plus its number, as shells do: SIGTERM, 15,
                // gives 143 and cannot be mistaken for a clean exit with 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
};

class SignalStop : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalStop, ServesThenStopsCleanly)
{
    Child sim({"--listen", "127.0.0.1:0", "--firmware", "0x10203", "--serial", "42"});
    ASSERT_GT(sim.pid, 0);
    const std::string line = sim.firstLine();
    const std::string prefix = "trx7150-sim listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const uint16_t port = uint16_t(std::stoi(line.substr(prefix.size())));

    RawClient client(port);
    ASSERT_TRUE(client.connected());
    const std::vector<uint8_t> version = client.exchange({1, 0x17}, 10);
    ASSERT_EQ(version.size(), 10u);
    // The version is sent lowest byte first: 0x10203 arrives as 03 02 01. The serial number 42
    // fits in one byte, so the first byte of its field is enough.
    EXPECT_EQ(version[2], 0x03);
    EXPECT_EQ(version[3], 0x02);
    EXPECT_EQ(version[4], 0x01);
    EXPECT_EQ(version[6], 42);

    ::kill(sim.pid, GetParam());
    // 0 shows that the simulator handled the signal and ended by itself, as an unhandled one would
    // give 128 plus the signal number. The client is connected throughout, so an open connection
    // must not hold up the stop.
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(client.peerClosed());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStop, ::testing::Values(SIGINT, SIGTERM));

struct BadArgs {
    const char *name;
    std::vector<std::string> args;
};

class BadArguments : public ::testing::TestWithParam<BadArgs>
{
};

TEST_P(BadArguments, ExitWithUsageError)
{
    Child sim(GetParam().args);
    ASSERT_GT(sim.pid, 0);
    EXPECT_EQ(sim.exitCode(), 2);
}

// Each case must be refused before the simulator starts serving. "1m" checks that a number
// followed by other characters is not read as 1, and 70000 is above 65535, the largest port.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(BadArgs{"NoPort", {"--listen", "127.0.0.1"}}, BadArgs{"PortTooLarge", {"--listen", "127.0.0.1:70000"}},
                      BadArgs{"MissingValue", {"--serial"}}, BadArgs{"NotANumber", {"--firmware", "abc"}},
                      BadArgs{"Unknown", {"--verbose"}},
                      BadArgs{"NoConnections", {"--max-connections", "0"}},
                      BadArgs{"IdleTimeoutNotANumber", {"--idle-timeout", "1m"}},
                      BadArgs{"IdleTimeoutNegative", {"--idle-timeout", "-5"}}),
    [](const ::testing::TestParamInfo<BadArgs> &i) { return std::string(i.param.name); });

TEST(SimulatorProcess, PortInUseFails)
{
    Child first({"--listen", "127.0.0.1:0"});
    const std::string line = first.firstLine();
    // With no output, rfind gives npos, and npos + 1 wraps to 0, so the port comes out empty and
    // the check below stops the test.
    const std::string port = line.substr(line.rfind(':') + 1);
    ASSERT_FALSE(port.empty());
    Child second({"--listen", "127.0.0.1:" + port});
    // 1 stands for a failure at run time, apart from the 2 given for wrong arguments. The first
    // process must stay alive until here to hold the port.
    EXPECT_EQ(second.exitCode(), 1);
}

// ---- abuse: descriptors and threads run out ------------------------------

const std::vector<uint8_t> StatusRequest{1, 0x03};

TEST(SimulatorProcess, RunsOutOfDescriptorsRestsAndRecovers)
{
    // 48 descriptors leave room for about 40 connections; 60 clients come.
    Child sim({"--listen", "127.0.0.1:0"}, [] {
        // Both the soft and the hard limit are set, in the child only, so the test process can
        // still open its 60 clients.
        rlimit r{48, 48};
        ::setrlimit(RLIMIT_NOFILE, &r);
    });
    const uint16_t port = sim.listeningPort();
    ASSERT_NE(port, 0);
    // Connected and served before the crowd comes, so it already holds its descriptor when they
    // run out.
    RawClient good(port);
    ASSERT_EQ(good.exchange(StatusRequest, 664).size(), 664u);

    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 60; ++i)
        crowd.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(sim.errorSays("cannot accept connections: Too many open files")) << sim.errText;

    // While the shortage lasts the listener rests instead of spinning.
    const double before = sim.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the span measured
    EXPECT_LT(sim.cpuSeconds() - before, 0.15) << "no busy loop while accept fails";
    EXPECT_EQ(good.exchange(StatusRequest, 664).size(), 664u) << "a connection already taken is still served";
    EXPECT_EQ(sim.errorLinesWith("cannot accept"), 1u) << "one line, not one per attempt";

    // Closing all the clients lets the simulator free their descriptors, and a new client must
    // then be served without a restart.
    crowd.clear();
    RawClient fresh(port);
    EXPECT_EQ(fresh.exchange(StatusRequest, 664, 2000).size(), 664u) << "served within 2 s after the crowd left";
    EXPECT_TRUE(sim.running());
}

TEST(SimulatorProcess, NoThreadForAConnectionRefusesItAndGoesOn)
{
    // The process limit counts the threads of a user; root is exempt from
    // it, so the simulator runs under a user id of its own that owns
    // nothing else: main, listener and clock take three threads, the
    // fourth is one connection's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the simulator under a user id of its own";
    Child sim({"--listen", "127.0.0.1:0"}, [] {
        const uid_t lone = 0x7FFE7150;
        rlimit r{4, 4};
        ::setrlimit(RLIMIT_NPROC, &r);
        // The order matters: setgroups and setgid need the rights of root, which setuid gives up.
        // Exit code 126 keeps a failure here apart from the 127 of a failed execv.
        if (::setgroups(0, nullptr) != 0 || ::setgid(lone) != 0 || ::setuid(lone) != 0)
            ::_exit(126);
    });
    const uint16_t port = sim.listeningPort();
    ASSERT_NE(port, 0);
    // Held by pointer so that it can be closed in the middle of the test, while the simulator runs
    // on.
    auto first = std::make_unique<RawClient>(port);
    ASSERT_EQ(first->exchange(StatusRequest, 664).size(), 664u);

    // This connection would need a fifth thread, one above the limit of 4.
    RawClient second(port);
    EXPECT_TRUE(second.peerClosed()) << "refused by a close, not left hanging";
    EXPECT_TRUE(sim.errorSays("cannot start a thread for a new connection")) << sim.errText;
    EXPECT_TRUE(sim.running()) << "no abort";
    EXPECT_EQ(first->exchange(StatusRequest, 664).size(), 664u);

    first.reset(); // its thread ends and is joined: room for one again
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool served = false;
    // How soon the freed thread is collected is up to the simulator, so clients that come too
    // early may still be refused and a new one is tried until one gets its full reply.
    while (!served && std::chrono::steady_clock::now() < deadline) {
        RawClient next(port);
        served = next.exchange(StatusRequest, 664, 500).size() == 664u;
    }
    EXPECT_TRUE(served);
}

} // namespace
