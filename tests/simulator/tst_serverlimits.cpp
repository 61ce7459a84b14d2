// The server's limits under abuse: connection limit, idle time-out and the
// cap on transfer memory, each set small through the server's API.
#include "frames.h"
#include "rawclient.h"

#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <sys/socket.h>

using trxsim::SimulatorServer;
using Bytes = std::vector<uint8_t>;

namespace {

// The smallest request these tests use. A full answer is 664 bytes, so that length is the sign
// that a connection is being served.
const Bytes StatusRequest{1, 0x03};

// Polls `cond` until it holds or `ms` pass.
bool eventually(const std::function<bool()> &cond, int ms = 3000)
{
    // The steady clock is not moved by changes to the system time. The condition is tested before
    // the deadline, so it is called at least once, on the test's own thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LimitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before start, so that lines logged during the start are kept as well. The mutex is
        // needed because the sink and the test's own reads of notes can run on different threads.
        server.setLogSink([this](const std::string &line) {
            std::lock_guard<std::mutex> lk(notesMtx);
            notes.push_back(line);
        });
        std::string error;
        // Port 0 lets the system choose a free port, which the tests read back with server.port().
        // A failure here makes gtest skip the test body.
        ASSERT_TRUE(server.start("127.0.0.1", 0, &error)) << error;
    }
    // A client the server has taken (counted among its connections).
    std::unique_ptr<RawClient> connect()
    {
        // A connect succeeds once the kernel has queued it, before the server has accepted it, so
        // success alone does not prove that it is counted. The wait for a higher count is only
        // valid while no other connection comes or goes.
        const int before = server.connectionCount();
        auto c = std::make_unique<RawClient>(server.port());
        EXPECT_TRUE(c->connected());
        EXPECT_TRUE(eventually([&] { return server.connectionCount() > before; }));
        return c;
    }
    std::vector<std::string> notesContaining(const std::string &part)
    {
        std::lock_guard<std::mutex> lk(notesMtx);
        // Matches are copied out under the lock, so the caller can look at them while the server
        // goes on logging.
        std::vector<std::string> out;
        for (const std::string &n : notes)
            if (n.find(part) != std::string::npos)
                out.push_back(n);
        return out;
    }

    SimulatorServer server;
    std::mutex notesMtx;
    std::vector<std::string> notes;
};

// ---- connection limit -----------------------------------------------------

TEST_F(LimitTest, ConnectionsBeyondTheLimitAreClosedAndTheOthersServed)
{
    server.setMaxConnections(3);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(connect());
    EXPECT_EQ(server.connectionCount(), 3);

    // Each extra client is destroyed at the end of its pass, so the four come one after the other
    // while the three held ones keep all slots taken.
    for (int i = 0; i < 4; ++i) {
        RawClient extra(server.port());
        ASSERT_TRUE(extra.connected()) << "the handshake completes in the backlog";
        EXPECT_TRUE(extra.peerClosed()) << "closed at once instead of left hanging";
    }
    EXPECT_EQ(notesContaining("connection limit of 3").size(), 1u) << "reported once, not per connection";
    for (auto &c : held)
        EXPECT_EQ(c->exchange(StatusRequest, 664).size(), 664u) << "the held connections go on";

    // One leaves: its slot is free again without any accept having to reap it.
    held.pop_back();
    // The server notices the close in its own time; connecting before the count has dropped could
    // meet the limit again.
    ASSERT_TRUE(eventually([&] { return server.connectionCount() == 2; }));
    RawClient next(server.port());
    EXPECT_EQ(next.exchange(StatusRequest, 664).size(), 664u);
}

// ---- idle time-out --------------------------------------------------------

struct IdleCase {
    const char *name;
    Bytes sentFirst; // sent once, then nothing more
    // 0 for the cases in which no reply is due: nothing is sent, or the request is incomplete.
    size_t replyLength;
};

// LimitTest is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in Test a second time.
class IdleTimeout : public LimitTest, public ::testing::WithParamInterface<IdleCase>
{
};

TEST_P(IdleTimeout, SilentConnectionIsClosed)
{
    server.setIdleTimeoutMs(200);
    auto c = connect();
    if (!GetParam().sentFirst.empty())
        ASSERT_EQ(c->exchange(GetParam().sentFirst, GetParam().replyLength).size(), GetParam().replyLength);
    // The bound of 5 s is far above the 200 ms time-out, so a slow machine does not fail the test.
    // The count must then drop too, which shows that the server has let go of its side.
    EXPECT_TRUE(c->peerClosed(5000));
    EXPECT_TRUE(eventually([&] { return server.connectionCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdleTimeout,
    ::testing::Values(IdleCase{"NothingAtAll", {}, 0}, IdleCase{"HalfARequest", {1, 0x04, 0, 0}, 0},
                      IdleCase{"AfterOneRequest", StatusRequest, 664}),
    [](const ::testing::TestParamInfo<IdleCase> &i) { return std::string(i.param.name); });

TEST_F(LimitTest, PollingClientOutlivesManyIdleTimeOuts)
{
    // A workstation polls every 100 ms; here every 50 ms against 400 ms
    // (room for a loaded machine), for three time-outs.
    server.setIdleTimeoutMs(400);
    auto c = connect();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    int polls = 0;
    // The 1200 ms are three time-outs of 400 ms, so the connection survives only if each request
    // starts the idle time anew.
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(c->exchange(StatusRequest, 664).size(), 664u) << "cut after " << polls << " polls";
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the client's poll period
    }
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(LimitTest, PauseLongerThanTheIdleTimeOutCutsNoOne)
{
    server.setIdleTimeoutMs(300);
    auto c = connect();
    // The pause is three times the idle time-out. If idle time ran on during it, the connection
    // would be gone before the request below.
    server.pauseFor(900);
    ASSERT_TRUE(eventually([&] { return !server.isPaused(); }));
    EXPECT_EQ(c->exchange(StatusRequest, 664).size(), 664u) << "the idle time counts from the end of the pause";
}

TEST_F(LimitTest, ClientThatNeverReadsItsRepliesIsCut)
{
    // Requests keep coming but the replies are never taken: once the socket
    // buffers are full the server's send waits, and gives up after the time-out.
    server.setIdleTimeoutMs(300);
    auto c = connect();
    Bytes burst;
    // 200 requests of 2 bytes make a burst of 400 bytes that asks for 200 x 664 = 132800 bytes of
    // replies, so the reply direction fills up quickly.
    for (int i = 0; i < 200; ++i)
        burst.insert(burst.end(), StatusRequest.begin(), StatusRequest.end());
    // Non-blocking sends, so the test itself never waits on a full buffer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.connectionCount() == 1 && std::chrono::steady_clock::now() < deadline) {
        // EAGAIN only means that the send buffer is full, so the loop tries again; another error
        // means that the connection is gone. MSG_NOSIGNAL turns a send on a closed connection into
        // an error, where SIGPIPE would end the test process.
        if (::send(c->fd(), burst.data(), burst.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno != EAGAIN)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(eventually([&] { return server.connectionCount() == 0; }));
}

// ---- transfer memory cap --------------------------------------------------

TEST_F(LimitTest, TransferMemoryCapRefusesAStartBeyondIt)
{
    server.setTransferMemoryCap(10000);
    auto a = connect();
    auto b = connect();
    const Bytes startA = frames::downloadStart(1, 6000, "");
    const Bytes startB = frames::downloadStart(2, 6000, "b.elo");
    // Byte 2 of the reply carries the result: 1 for a start that is taken, 0xFF for one that is
    // refused.
    EXPECT_EQ(a->exchange(startA, startA.size())[2], 1) << "within the cap";
    EXPECT_EQ(b->exchange(startB, startB.size())[2], 0xFF) << "6000 + 6000 is beyond it";
    EXPECT_EQ(notesContaining("refused").size(), 1u);
    // 6000 + 4000 is exactly the cap of 10000, so the limit itself is still allowed. It also shows
    // that the refused 6000 were not counted.
    const Bytes small = frames::downloadStart(2, 4000, "c.elo");
    EXPECT_EQ(b->exchange(small, small.size())[2], 1) << "what still fits is taken";

    // The first transfer ends (its connection goes away): its share is free.
    a.reset();
    ASSERT_TRUE(eventually([&] { return server.connectionCount() == 1; }));
    size_t held = 0;
    server.withController([&](trxsim::Controller &c) { held = c.transferMemory(); });
    // Only the 4000 of the second client remain; the 6000 went with the first connection although
    // its transfer was never finished.
    EXPECT_EQ(held, 4000u);
    const Bytes program(6000, 0x11);
    // Byte 2 must come back as it was sent for each frame. The program is sent on the connection
    // that still holds the unfinished 4000, and the total must be 0 at the end, so that share has
    // to be given back too.
    for (const Bytes &f : frames::download(2, "b.elo", program))
        EXPECT_EQ(b->exchange(f, f.size())[2], f[2]);
    server.withController([&](trxsim::Controller &c) {
        EXPECT_EQ(c.transferMemory(), 0u);
        EXPECT_EQ(c.programs()[0].data, program);
    });
}

TEST(TransferMemoryCap, DefaultHoldsTwoLargestTransfers)
{
    trxsim::Controller c;
    // The last argument of handle is the connection a frame belongs to. Two transfers of the
    // largest size fit and one more byte does not, so the default cap is twice that size; closing
    // connection 2 makes room again.
    const uint32_t max = trxsim::Controller::MaxTransferSize;
    EXPECT_EQ(c.handle(frames::downloadStart(1, max, ""), 1)[2], 1);
    EXPECT_EQ(c.handle(frames::downloadStart(1, max, ""), 2)[2], 1);
    EXPECT_EQ(c.handle(frames::downloadStart(2, 1, "x.elo"), 3)[2], 0xFF);
    c.connectionClosed(2);
    EXPECT_EQ(c.handle(frames::downloadStart(2, 1, "x.elo"), 3)[2], 1);
}

} // namespace
