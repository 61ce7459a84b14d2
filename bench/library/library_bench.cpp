// Library round trips against the simulator on loopback, each beside a bare
// socket exchange of the same request and reply bytes with the same
// simulator, so the library's own cost shows as the ratio of the two.
#include "trx7150dll.h"

#include <trxsim/simulatorserver.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The raw exchange waits for exactly this many reply bytes. A shorter reply would leave it blocked
// in recv, and the surplus of a longer one would be read as the start of the next reply.
constexpr std::size_t kStatusReply = 664;
constexpr std::size_t kFileSize = 1024 * 1024;
constexpr std::size_t kChunk = 1000;

// One simulator for the whole run, its clock stopped so that no motion
// update competes with the exchanges.
trxsim::SimulatorServer &simulator()
{
    // Made on the first call and kept until the process ends. Each benchmark first calls this
    // before its timed loop, so starting the simulator is not measured. Port 0 lets the system
    // pick a free port, which callers read back with port().
    static trxsim::SimulatorServer *sim = [] {
        auto *s = new trxsim::SimulatorServer;
        std::string error;
        if (!s->start("127.0.0.1", 0, &error))
            throw std::runtime_error("simulator: " + error);
        s->setClockRunning(false);
        return s;
    }();
    return *sim;
}

// Returns a connected blocking socket that the caller must close.
int rawConnect()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(simulator().port());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error("cannot connect to the simulator");
    return fd;
}

// Succeeds only when the whole request was sent and all m reply bytes arrived. MSG_NOSIGNAL turns
// a closed peer into a failed send instead of a signal that would end the process.
bool rawExchange(int fd, const uint8_t *request, std::size_t n, uint8_t *reply, std::size_t m)
{
    if (send(fd, request, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
        return false;
    // TCP may deliver a reply in pieces, such as 600 bytes and then 64 of 664, so reading goes on
    // until m bytes are in. A result of 0 means the peer closed the connection.
    for (std::size_t got = 0; got < m;) {
        const ssize_t k = recv(fd, reply + got, m - got, 0);
        if (k <= 0)
            return false;
        got += static_cast<std::size_t>(k);
    }
    return true;
}

// The same bytes on disk, for the library to read, and in memory, for the raw frames. The folder
// lasts as long as the object.
class BenchFile
{
public:
    BenchFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trx-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = pattern;
        m_path = m_dir + "/firmware.bin";
        m_bytes.resize(kFileSize);
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<uint8_t>(i * 13 + 1);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // ready before the constructor returns.
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char *>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    }
    ~BenchFile() { std::filesystem::remove_all(m_dir); }
    const std::string &path() const { return m_path; }
    const std::vector<uint8_t> &bytes() const { return m_bytes; }

private:
    std::string m_dir;
    std::string m_path;
    std::vector<uint8_t> m_bytes;
};

// Lowest byte first, whatever the host's byte order: 1000 (0x3E8) is stored as E8 03 00 00.
void putU32(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void BM_Library_GetMachineStatus(benchmark::State &state)
{
    if (TRX7150_Open_Device(1, "127.0.0.1", simulator().port()) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    machine_status status;
    for (auto _ : state) {
        if (TRX7150_Get_Machine_Status(1, &status) != 0) {
            // After an error the loop must be left by hand; the break still reaches the close
            // below.
            state.SkipWithError("status failed");
            break;
        }
        benchmark::DoNotOptimize(status);
    }
    TRX7150_Close_Device(1);
}

void BM_Raw_MachineStatusExchange(benchmark::State &state)
{
    const int fd = rawConnect();
    const uint8_t request[2] = {0x01, 0x03};
    uint8_t reply[kStatusReply];
    for (auto _ : state) {
        if (!rawExchange(fd, request, sizeof request, reply, sizeof reply)) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    close(fd);
}

void BM_Library_DownloadFile1MB(benchmark::State &state)
{
    const BenchFile file;
    if (TRX7150_Open_Device(2, "127.0.0.1", simulator().port()) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        if (TRX7150_Download_File(2, file.path().c_str(), 1) != 0) {
            state.SkipWithError("download failed");
            break;
        }
    }
    // Counts file bytes only, as the raw benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
    TRX7150_Close_Device(2);
}

// The frames the download sends (start, 1048 data frames of 1000 bytes,
// last frame of 576), built from memory, each answered before the next.
void BM_Raw_DownloadFrames1MB(benchmark::State &state)
{
    const BenchFile file;
    const int fd = rawConnect();
    uint8_t frame[1024];
    uint8_t reply[1024];
    for (auto _ : state) {
        std::memset(frame, 0, sizeof frame);
        frame[0] = 0x01;
        frame[1] = 0x14;
        frame[2] = 1;
        frame[3] = 1;
        putU32(frame + 4, static_cast<uint32_t>(kFileSize));
        bool ok = rawExchange(fd, frame, 8, reply, 8);
        for (std::size_t at = 0; ok && at < kFileSize; at += kChunk) {
            // At offset 1048000, 576 bytes are left, so n is 576 and the frame is marked 3.
            // Exactly 1000 left would also be marked 3, so the final frame always carries that
            // mark.
            const std::size_t n = kFileSize - at > kChunk ? kChunk : kFileSize - at;
            frame[2] = kFileSize - at > kChunk ? 2 : 3;
            putU32(frame + 4, static_cast<uint32_t>(n));
            std::memcpy(frame + 8, file.bytes().data() + at, n);
            // Each reply is read at the full length of its request, which leaves the stream empty
            // for the next frame.
            ok = rawExchange(fd, frame, 8 + n, reply, 8 + n);
        }
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
    close(fd);
}

// Wall time is used because the calling thread spends part of each exchange waiting for the
// simulator, which its processor time would not show.
BENCHMARK(BM_Library_GetMachineStatus)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_MachineStatusExchange)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Library_DownloadFile1MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_DownloadFrames1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
