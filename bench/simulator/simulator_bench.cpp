// The status round trip of a well-behaved client while other clients abuse
// the simulator. The simulator runs as its own process (so that its
// descriptor limit can be lowered); the client connects first, then the
// abuse starts, then the round trips are timed.
//
// Scenario (the benchmark argument):
//   0 quiet: nobody else
//   1 full: the connection limit (64) taken by idle clients while two
//     threads keep connecting and are turned away
//   2 descriptors: the simulator limited to 48 descriptors and 60 clients
//     on it, so that its accepts fail while the scenario lasts
//   3 transfers: eight clients send transfers of 16 MiB each without pause,
//     up to the transfer memory cap
#include "rawclient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
const Bytes StatusRequest{1, 0x03};

class SimProcess
{
public:
    explicit SimProcess(rlim_t maxFiles)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            if (maxFiles > 0) {
                rlimit r{maxFiles, maxFiles};
                ::setrlimit(RLIMIT_NOFILE, &r);
            }
            ::execl(TRX7150_SIM_PATH, TRX7150_SIM_PATH, "--listen", "127.0.0.1:0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            char buf[128];
            ssize_t n = 0;
            if (::poll(&p, 1, 5000) <= 0 || (n = ::read(fds[0], buf, sizeof buf)) <= 0)
                break;
            line.append(buf, size_t(n));
        }
        ::close(fds[0]);
        const size_t colon = line.rfind(':');
        if (colon == std::string::npos)
            throw std::runtime_error("the simulator did not start: " + line);
        m_port = uint16_t(std::stoi(line.substr(colon + 1)));
    }
    ~SimProcess()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    uint16_t port() const { return m_port; }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

Bytes downloadFrame(uint8_t phase, uint8_t type, uint32_t count, size_t total)
{
    Bytes f{1, 0x14, phase, type};
    for (int i = 0; i < 4; ++i)
        f.push_back(uint8_t(count >> (8 * i)));
    f.resize(total, 0x5A);
    return f;
}

void transferLoop(uint16_t port, const std::atomic<bool> &stop)
{
    constexpr uint32_t Size = 16u << 20;
    RawClient c(port);
    const Bytes start = downloadFrame(1, 1, Size, 8);
    const Bytes chunk = downloadFrame(2, 0, 1000, 1008);
    while (!stop) {
        if (c.exchange(start, 8).size() != 8)
            return;
        for (uint32_t sent = 0; sent + 1000 <= Size && !stop; sent += 1000)
            if (c.exchange(chunk, 1008).size() != 1008)
                return;
    }
}

void BM_StatusUnderAbuse(benchmark::State &state)
{
    const int scenario = int(state.range(0));
    SimProcess sim(scenario == 2 ? 48 : 0);
    RawClient good(sim.port());
    if (good.exchange(StatusRequest, 664).size() != 664) {
        state.SkipWithError("the simulator does not answer");
        return;
    }

    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<RawClient>> crowd;
    std::vector<std::thread> abusers;
    if (scenario == 1 || scenario == 2) {
        for (int i = 0; i < (scenario == 1 ? 63 : 60); ++i)
            crowd.push_back(std::make_unique<RawClient>(sim.port()));
    }
    if (scenario == 1) {
        for (int t = 0; t < 2; ++t)
            abusers.emplace_back([&] {
                while (!stop) {
                    RawClient turnedAway(sim.port());
                    turnedAway.peerClosed(1000);
                }
            });
    }
    if (scenario == 3) {
        for (int t = 0; t < 8; ++t)
            abusers.emplace_back([&] { transferLoop(sim.port(), stop); });
    }

    std::vector<double> us;
    us.reserve(100000);
    size_t failures = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = good.exchange(StatusRequest, 664).size() == 664;
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        failures += !ok;
    }
    stop = true;
    for (std::thread &t : abusers)
        t.join();

    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
    }
    state.counters["failures"] = double(failures);
}

BENCHMARK(BM_StatusUnderAbuse)->ArgName("scenario")->DenseRange(0, 3)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
