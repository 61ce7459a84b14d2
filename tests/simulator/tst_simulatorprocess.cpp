// Runs the trx7150-sim executable as a child process.
#include "rawclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1; // its standard output

    explicit Child(const std::vector<std::string> &args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char *> argv{const_cast<char *>(TRX7150_SIM_PATH)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TRX7150_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
    }
    ~Child()
    {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
    }
    // The first line of its output (bounded wait).
    std::string firstLine(int timeoutMs = 5000)
    {
        std::string line;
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
                pid = -1;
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
    EXPECT_EQ(version[2], 0x03);
    EXPECT_EQ(version[3], 0x02);
    EXPECT_EQ(version[4], 0x01);
    EXPECT_EQ(version[6], 42);

    ::kill(sim.pid, GetParam());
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

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(BadArgs{"NoPort", {"--listen", "127.0.0.1"}}, BadArgs{"PortTooLarge", {"--listen", "127.0.0.1:70000"}},
                      BadArgs{"MissingValue", {"--serial"}}, BadArgs{"NotANumber", {"--firmware", "abc"}},
                      BadArgs{"Unknown", {"--verbose"}}),
    [](const ::testing::TestParamInfo<BadArgs> &i) { return std::string(i.param.name); });

TEST(SimulatorProcess, PortInUseFails)
{
    Child first({"--listen", "127.0.0.1:0"});
    const std::string line = first.firstLine();
    const std::string port = line.substr(line.rfind(':') + 1);
    ASSERT_FALSE(port.empty());
    Child second({"--listen", "127.0.0.1:" + port});
    EXPECT_EQ(second.exitCode(), 1);
}

} // namespace
