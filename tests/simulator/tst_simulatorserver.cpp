/*
 * Drives a SimulatorServer over real loopback TCP and checks the bytes it returns, its request log
 * and the Controller behind it. The ServerTest fixture gives its tests a fresh server and one
 * connected RawClient; requests go out as raw frames through exchange(), and replies are read at
 * fixed byte offsets. withController() reaches the controller directly, to prepare inputs and
 * registers or to confirm what a request did. Tests that need exact motion stop the real-time
 * clock and step it with advanceClock(). Faults and pauses must be armed before the request they
 * are meant to affect is sent.
 */
#include "frames.h"
#include "rawclient.h"

#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

using trxsim::Controller;
using trxsim::SimulatorServer;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes StatusRequest{1, 0x03};

class ServerTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, so the client can be built only after start() has
    // succeeded and port() is known. A failed ASSERT here makes the framework skip the test body,
    // so tests may use client without a null check.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start("127.0.0.1", 0, &error)) << error;
        client = std::make_unique<RawClient>(server.port());
        ASSERT_TRUE(client->connected());
    }
    // The 664 bytes are a 4-byte head and a 660-byte record. The tests read positions from record
    // offset 0, inputs at 24, the mode at 40, three axis states from 44 and 20 name slots of 30
    // bytes from 60: 4 + 60 + 600 = 664.
    Bytes status() { return client->exchange(StatusRequest, 664); }

    SimulatorServer server;
    // Declared after server, so it is destroyed first: the connection closes while the server
    // still exists.
    std::unique_ptr<RawClient> client;
};

// ---- reply lengths for every command --------------------------------------

struct LengthCase {
    const char *name;
    Bytes request;
    size_t replyLength;
    // Must be false for two-byte requests such as {1, 0x16}, because the test reads request[2]
    // when this is true.
    bool echoesByte2;
};

// Takes head by value and pads that copy. resize() would cut a head longer than total; the callers
// pass two bytes and a total of 94 or 1024.
Bytes zeros(Bytes head, size_t total)
{
    head.resize(total, 0);
    return head;
}

// Two head bytes, a four-byte length, then the data. "hello" gives 2 + 4 + 5 = 11 bytes, and 1018
// characters fill the 1024-byte frame used by the largest case.
Bytes write485(const std::string &data)
{
    Bytes f{1, 0x0D};
    frames::putU32(f, uint32_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

std::vector<LengthCase> lengthCases()
{
    // Several lengths follow from the request. A name frame is 2 bytes plus the name, so
    // "demo.elo" gives 10; a download start is 8 plus the name, so "a.elo" gives 13. A Modbus read
    // is 8 plus two per register asked for: 28 for ten, 12 for two. That length holds for slave 9
    // as well, since it comes from the request and not from the slave's answer.
    return {
        {"Status", StatusRequest, 664, false},
        {"Jog", frames::jog(0, 99999.0f, 20, 200, 200, 1), 20, true},
        {"CheckStop", {1, 0x05, 2}, 4, true},
        {"Home", frames::home(1, 50, 200, 5, 1), 16, true},
        {"StopAxis", {1, 0x07, 2, 1}, 4, true},
        {"Position", {1, 0x08, 1}, 7, true},
        {"Speed", {1, 0x09, 2}, 7, true},
        {"Output", {1, 0x0B, 3, 1}, 4, true},
        {"Input", {1, 0x0C, 2}, 4, true},
        {"Write485", write485("hello"), 11, true},
        {"Write485Max", write485(std::string(1018, 'x')), 1024, true},
        {"Read485", zeros({1, 0x0E}, 1024), 1024, false},
        {"Line2", frames::line2(5, 1, 2, 10, 100, 100), 23, true},
        {"Arc", frames::arc(3, 0, 0, 5, 0, 5, 10, 100, 100, 1), 36, true},
        {"Line3", frames::line3(0, 1, 2, 3, 10, 100, 100), 27, true},
        {"GetPara", {1, 0x12}, 94, false},
        {"SetPara", zeros({1, 0x13}, 94), 94, false},
        {"DownloadStartProgram", frames::downloadStart(2, 0, "a.elo"), 13, true},
        {"DownloadStartFirmware", frames::downloadStart(1, 2500, ""), 8, true},
        {"StartAutoRun", frames::named(0x15, "demo.elo"), 10, true},
        {"StartAutoRunLongName", frames::named(0x15, std::string(1022, 'n')), 1024, true},
        {"StopAutoRun", {1, 0x16}, 2, false},
        {"Version", {1, 0x17}, 10, false},
        {"Delete", frames::named(0x18, "demo.elo"), 10, true},
        {"Pause", {1, 0x19, 7}, 3, true},
        {"Resume", {1, 0x1A, 7}, 3, true},
        {"Modbus03", frames::modbus(0x1C, {1, 0x03, 0, 0, 0, 10}), 28, false},
        {"Modbus03OtherSlave", frames::modbus(0x1C, {9, 0x03, 0, 0, 0, 2}), 12, false},
        {"Modbus05", frames::modbus(0x1D, {1, 0x05, 0, 3, 0xFF, 0}), 11, false},
        {"Modbus06", frames::modbus(0x1E, {1, 0x06, 0, 3, 0x12, 0x34}), 11, false},
        {"Modbus16", frames::modbus(0x1F, {1, 0x10, 0, 0, 0, 2, 4, 0x12, 0x34, 0xAB, 0xCD}), 11, false},
    };
}

// Inherits the fixture too, so a new server and connection are made for each case and the request
// log starts empty.
class ReplyLength : public ServerTest, public ::testing::WithParamInterface<LengthCase>
{
};

// Each command gets exactly its reply length and nothing more: the status
// request that follows still gets a clean status reply.
TEST_P(ReplyLength, ExactLengthAndStreamStaysAligned)
{
    const LengthCase &c = GetParam();
    // exchange() is told how many bytes to expect, so a reply that is too short fails the size
    // check, while surplus bytes stay in the stream for the next read.
    const Bytes reply = client->exchange(c.request, c.replyLength);
    ASSERT_EQ(reply.size(), c.replyLength);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], c.request[1]);
    if (c.echoesByte2)
        EXPECT_EQ(reply[2], c.request[2]);
    // A surplus byte from the first reply would come out at the front of this one and shift the
    // head away from 0x01, 0x03.
    const Bytes next = status();
    ASSERT_EQ(next.size(), 664u);
    EXPECT_EQ(next[0], 0x01);
    EXPECT_EQ(next[1], 0x03);
    // Two log entries, the first equal to the request sent, show that the server cut the stream at
    // the right place: a request split in two would add an entry, and one cut short would differ.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], c.request);
}

// The case name becomes part of the test name, so it has to be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, ReplyLength, ::testing::ValuesIn(lengthCases()),
                         [](const ::testing::TestParamInfo<LengthCase> &i) { return std::string(i.param.name); });

// ---- status, parameters, versions, I/O ------------------------------------

TEST_F(ServerTest, StatusOfAFreshControllerIsManualAndStopped)
{
    const Bytes r = status();
    ASSERT_EQ(r.size(), 664u);
    EXPECT_EQ(frames::getU32(r, 4 + 24), 0x0Fu) << "inputs read 1 while not set";
    EXPECT_EQ(frames::getU32(r, 4 + 40), 1u) << "manual mode";
    // The expected word is 0xE08 for each axis. The motion tests below read bit 0x1 as running,
    // 0x2 as paused and 0x8 as stopped.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(frames::getU32(r, 4 + 44 + 4 * size_t(a)), 0x8u | 0x200u | 0x400u | 0x800u);
    // Covers bytes 64 to 663, the whole name table. ASSERT ends the test at the first byte that is
    // not zero instead of reporting hundreds.
    for (size_t i = 4 + 60; i < 664; ++i)
        ASSERT_EQ(r[i], 0) << "file_name slots are empty";
}

TEST_F(ServerTest, ParametersSetAreReturnedAndApplied)
{
    Bytes para = client->exchange({1, 0x12}, 94);
    ASSERT_EQ(para.size(), 94u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&para[2 + 12])), "127.0.0.1");
    EXPECT_EQ(frames::getU32(para, 2 + 28), server.port());
    // The limits are signed, hence the casts: read as unsigned, a negative lower limit would look
    // larger than the upper one.
    EXPECT_GT(int32_t(frames::getU32(para, 2 + 56)), int32_t(frames::getU32(para, 2 + 68)));

    // Two head bytes and 23 words of four bytes make the 94-byte frame. The words start as 1000 to
    // 1022, all different, so a field stored in the wrong place shows up when the record is read
    // back.
    Bytes set{1, 0x13};
    for (uint32_t i = 0; i < 23; ++i)
        frames::putU32(set, 1000 + i);
    // Soft limits of X: -5 .. 5
    for (int a = 0; a < 3; ++a) {
        // Writes 5 and -5 as little-endian 32-bit integers for the three axes; 0xFFFFFFFB is -5.
        // The length is passed explicitly because the literal contains zero bytes. Without this
        // step the limits would keep their filler values and the jog below would not stop at 5.
        std::memcpy(&set[2 + 56 + 4 * size_t(a)], "\x05\x00\x00\x00", 4);
        std::memcpy(&set[2 + 68 + 4 * size_t(a)], "\xFB\xFF\xFF\xFF", 4);
    }
    ASSERT_EQ(client->exchange(set, 94).size(), 94u);
    para = client->exchange({1, 0x12}, 94);
    EXPECT_TRUE(std::equal(para.begin() + 2, para.end(), set.begin() + 2));

    server.setClockRunning(false);
    ASSERT_EQ(client->exchange(frames::jog(0, 99999.0f, 100, 1000, 1000, 1), 20).size(), 20u);
    // Two seconds at 100 units/s would carry X about 200 units, far past the limit of 5, so ending
    // at exactly 5 can only come from the new parameter.
    server.advanceClock(2.0);
    const Bytes r = status();
    EXPECT_FLOAT_EQ(frames::getF(r, 4), 5.0f) << "stopped at the new positive soft limit";
    EXPECT_EQ(frames::getU32(r, 4 + 36), 1u);
}

TEST_F(ServerTest, VersionsComeFromTheSettings)
{
    // The values are set while the server is already running and connected, so the reply has to
    // pick them up at the time of the request.
    server.setFirmwareVersion(0x01020304);
    server.setSerialNumber(987654);
    const Bytes r = client->exchange({1, 0x17}, 10);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(frames::getU32(r, 2), 0x01020304u);
    EXPECT_EQ(frames::getU32(r, 6), 987654u);
}

TEST_F(ServerTest, InputsOutputsAndStopCheck)
{
    server.withController([](Controller &c) { c.setInput(2, true); });
    EXPECT_EQ(client->exchange({1, 0x0C, 2}, 4), (Bytes{1, 0x0C, 2, 1}));
    EXPECT_EQ(client->exchange({1, 0x0C, 1}, 4), (Bytes{1, 0x0C, 1, 0}));
    // The status word is inverted compared with the single-input command: setting input 2 clears
    // bit 2, 0x0F & ~0x04 = 0x0B, while command 0x0C answers 1 for the same input.
    EXPECT_EQ(frames::getU32(status(), 4 + 24), 0x0Bu);

    EXPECT_EQ(client->exchange({1, 0x0B, 1, 1}, 4), (Bytes{1, 0x0B, 1, 1}));
    bool on = false;
    server.withController([&](Controller &c) { on = c.output(1); });
    EXPECT_TRUE(on);

    // Freezes motion before the jog, so that the stop checks do not depend on how long the
    // exchanges take.
    server.setClockRunning(false);
    EXPECT_EQ(client->exchange({1, 0x05, 1}, 4), (Bytes{1, 0x05, 1, 0}));
    client->exchange(frames::jog(1, 10, 10, 100, 100, 1), 20);
    // The jog covers 10 units at 10 units/s, which takes at least a second. After 0.1 s the axis
    // is therefore under way and strictly between 0 and 10; the 5 s added later are enough to
    // finish.
    server.advanceClock(0.1);
    EXPECT_EQ(client->exchange({1, 0x05, 1}, 4), (Bytes{1, 0x05, 1, 1}));
    const Bytes pos = client->exchange({1, 0x08, 1}, 7);
    EXPECT_GT(frames::getF(pos, 3), 0.0f);
    EXPECT_LT(frames::getF(pos, 3), 10.0f);
    server.advanceClock(5);
    EXPECT_EQ(client->exchange({1, 0x05, 1}, 4), (Bytes{1, 0x05, 1, 0}));
    EXPECT_FLOAT_EQ(frames::getF(client->exchange({1, 0x08, 1}, 7), 3), 10.0f);
}

// ---- fault injection ------------------------------------------------------

TEST_F(ServerTest, WrongStatusHeadOnceThenNormal)
{
    // With no count given the fault applies to one reply: the second status call already gets the
    // right head again.
    server.injectFault(SimulatorServer::Fault::WrongStatusHead, 0x03);
    const Bytes bad = status();
    ASSERT_EQ(bad.size(), 664u);
    EXPECT_EQ(bad[1], 0x04);
    EXPECT_EQ(status()[1], 0x03);
}

TEST_F(ServerTest, WrongEchoOnlyForTheChosenCode)
{
    // The third argument is the number of replies to spoil. The echoed byte comes back one higher,
    // 0 as 1 and 2 as 3, and the output command in between neither shows the fault nor uses up a
    // count.
    server.injectFault(SimulatorServer::Fault::WrongEcho, 0x07, 2);
    EXPECT_EQ(client->exchange({1, 0x0B, 0, 1}, 4)[2], 0) << "other codes unaffected";
    EXPECT_EQ(client->exchange({1, 0x07, 0, 1}, 4)[2], 1);
    EXPECT_EQ(client->exchange({1, 0x07, 2, 1}, 4)[2], 3);
    EXPECT_EQ(client->exchange({1, 0x07, 2, 1}, 4)[2], 2) << "used up after two replies";
}

TEST_F(ServerTest, SplitReplyArrivesInSegmentsWithoutTouchingTheNext)
{
    server.setSplitPauseMs(200);
    server.injectFault(SimulatorServer::Fault::SplitReply, 0x03);
    ASSERT_TRUE(client->send(StatusRequest));
    // The 100 ms wait is shorter than the 200 ms split pause, so this read returns with the first
    // segment alone. The second read asks for exactly the remainder, which leaves any surplus byte
    // to disturb the version reply.
    Bytes r = client->receive(664, 100);
    EXPECT_GT(r.size(), 0u) << "the first segment comes at once";
    EXPECT_LT(r.size(), 664u) << "the rest only after the pause";
    const Bytes rest = client->receive(664 - r.size(), 3000);
    r.insert(r.end(), rest.begin(), rest.end());
    ASSERT_EQ(r.size(), 664u);
    EXPECT_EQ(r[1], 0x03);
    EXPECT_EQ(client->exchange({1, 0x17}, 10).size(), 10u);
    EXPECT_FALSE(client->peerClosed(50)) << "no stray bytes after the version reply";
}

TEST_F(ServerTest, ShortReplyThenClose)
{
    server.injectFault(SimulatorServer::Fault::ShortReplyThenClose);
    const Bytes r = status();
    EXPECT_GT(r.size(), 0u);
    EXPECT_LT(r.size(), 664u);
    EXPECT_TRUE(client->peerClosed());
    // The old connection is gone for good, so whether the server survived has to be tested through
    // a new one.
    RawClient again(server.port());
    EXPECT_EQ(again.exchange(StatusRequest, 664).size(), 664u) << "the server itself goes on";
}

TEST_F(ServerTest, FaultAfterSomeUnharmedReplies)
{
    // A controller that drops the line during the third frame of a transfer.
    server.injectFault(SimulatorServer::Fault::ShortReplyThenClose, 0x14, 1, 2);
    // Code 0x14 carries both the start frame and the data frames. With one faulty reply after two
    // good ones, the start (8 bytes) and the first chunk (8 + 1000 = 1008) pass, and the second
    // chunk is cut short. The version request before them has another code and must not use up one
    // of the two.
    const Bytes data(1000, 7);
    const Bytes start = frames::downloadStart(1, 3000, "");
    const Bytes chunk = frames::downloadData(2, data.data(), data.size());
    EXPECT_EQ(client->exchange({1, 0x17}, 10).size(), 10u) << "other codes do not count";
    EXPECT_EQ(client->exchange(start, 8).size(), 8u);
    EXPECT_EQ(client->exchange(chunk, 1008).size(), 1008u);
    EXPECT_LT(client->exchange(chunk, 1008).size(), 1008u);
    EXPECT_TRUE(client->peerClosed());
}

TEST_F(ServerTest, SilenceAnswersNothingButKeepsServing)
{
    server.injectFault(SimulatorServer::Fault::Silence, 0x17);
    EXPECT_TRUE(client->exchange({1, 0x17}, 10, 150).empty());
    RawClient other(server.port());
    EXPECT_EQ(other.exchange(StatusRequest, 664).size(), 664u) << "another connection is not blocked";
    EXPECT_EQ(status().size(), 664u) << "the silent connection serves its next request";
    // The unanswered version request is logged as well, next to the two status requests.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ServerTest, ResetConnectionActsThenResets)
{
    server.injectFault(SimulatorServer::Fault::ResetConnection, 0x0B);
    ASSERT_TRUE(client->send({1, 0x0B, 2, 1}));
    // Waits up to two seconds for the socket to report something, so that recv() below does not
    // block if the reset never comes.
    pollfd p{client->fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    uint8_t byte = 0;
    // Cleared so that an ECONNRESET left by an earlier call cannot satisfy the check. An orderly
    // close would make recv() return 0 instead of -1.
    errno = 0;
    EXPECT_EQ(::recv(client->fd(), &byte, 1, 0), -1) << "no reply and no orderly close";
    EXPECT_EQ(errno, ECONNRESET);
    bool on = false;
    server.withController([&](Controller &c) { on = c.output(2); });
    EXPECT_TRUE(on) << "the request was acted on before the reset";
    RawClient again(server.port());
    EXPECT_EQ(again.exchange(StatusRequest, 664).size(), 664u) << "the server itself goes on";
}

// ---- pause: a controller that stops answering and comes back -------------

TEST_F(ServerTest, PauseHoldsRequestsAndNewConnectionsThenServesThemInOrder)
{
    // X jogs at 100 units/s; a clock that stood still during the pause (or
    // jumped by at most its 0.5 s stall bound) would leave it well short of 60.
    ASSERT_EQ(client->exchange(frames::jog(0, 99999.0f, 100, 100000, 100000, 1), 20).size(), 20u);
    // Taken before pauseFor(), so the measured time includes the whole pause and the 800 ms lower
    // bound cannot fail through a late start of the measurement.
    const auto pausedAt = std::chrono::steady_clock::now();
    server.pauseFor(800);
    EXPECT_TRUE(server.isPaused());
    ASSERT_TRUE(client->send(StatusRequest));
    ASSERT_TRUE(client->send({1, 0x17}));
    // The kernel finishes the TCP handshake for a listening socket before the program accepts it.
    // That is why connected() is true although the server is paused, and why the request can
    // already be sent.
    RawClient late(server.port());
    ASSERT_TRUE(late.connected()) << "the backlog completes the handshake";
    ASSERT_TRUE(late.send({1, 0x17}));

    const Bytes r = client->receive(664, 5000);
    EXPECT_GE(std::chrono::steady_clock::now() - pausedAt, std::chrono::milliseconds(800))
        << "nothing is answered before the pause ends";
    ASSERT_EQ(r.size(), 664u);
    EXPECT_EQ(r[1], 0x03) << "the held requests are served in their order";
    // 800 ms at 100 units/s is 80 units. A clock that stood still would leave X near 0 and one
    // that jumped by 0.5 s near 50, so 60 separates the cases.
    EXPECT_GT(frames::getF(r, 4), 60.0f) << "the axis moved on during the pause";
    EXPECT_EQ(client->receive(10).size(), 10u);
    EXPECT_EQ(late.receive(10).size(), 10u) << "the connection made during the pause is served";
    EXPECT_FALSE(server.isPaused());
}

TEST_F(ServerTest, SetPausedHoldsUntilReleased)
{
    server.setPaused(true);
    ASSERT_TRUE(client->send(StatusRequest));
    // The empty read has to come before setPaused(false): it shows that the request was held, and
    // the full read afterwards that it was kept and not dropped.
    EXPECT_TRUE(client->receive(1, 150).empty());
    EXPECT_TRUE(server.isPaused());
    server.setPaused(false);
    EXPECT_EQ(client->receive(664).size(), 664u);
    EXPECT_EQ(status().size(), 664u);
}

TEST_F(ServerTest, StopEndsAPause)
{
    server.setPaused(true);
    ASSERT_TRUE(client->send(StatusRequest));
    server.stop(); // must not wait for the pause to end
    EXPECT_TRUE(client->peerClosed());
}

// The connection's thread already waits in the pause, between requests,
// when the server stops (it used to find the pause again and spin).
TEST(ServerStop, EndsAPauseAConnectionWaitsIn)
{
    SimulatorServer server;
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1", 0, &error)) << error;
    // A short idle time makes the connection's thread wake while no request is coming, which is
    // how it meets the pause between requests. The exchange below first proves that the thread is
    // up and serving.
    server.setIdleTimeoutMs(20);
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.exchange(StatusRequest, 664).size(), 664u);
    server.setPaused(true);
    // Silent past the idle time, the thread looks again and finds the pause.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waiting for the count to reach 1 pins down the state under test. Calling stop() earlier
    // could catch the thread still waiting for a request. The deadline turns a thread that never
    // gets there into a failure instead of a hang.
    while (server.connectionsHeldByPause() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(server.connectionsHeldByPause(), 1);
    server.stop();
    EXPECT_TRUE(client.peerClosed());
}

// ---- connections, framing, log --------------------------------------------

TEST_F(ServerTest, SeveralConnectionsAtOnce)
{
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 5; ++i)
        clients.push_back(std::make_unique<RawClient>(server.port()));
    // Everything is sent before anything is read, so five requests are outstanding at once on
    // separate connections.
    for (auto &c : clients)
        ASSERT_TRUE(c->send({1, 0x17}));
    for (auto &c : clients)
        EXPECT_EQ(c->receive(10).size(), 10u);
}

TEST_F(ServerTest, NameFramesAreOneRequestEach)
{
    const Bytes a = frames::named(0x18, "first.elo");
    const Bytes b = frames::named(0x15, "x");
    // An empty name leaves a frame of the two head bytes alone, and it must still count as a
    // complete request. Each exchange waits for its reply before the next name is sent, so two
    // names do not run together in the stream.
    const Bytes empty = frames::named(0x15, "");
    EXPECT_EQ(client->exchange(a, a.size()), a);
    EXPECT_EQ(client->exchange(b, b.size()), b);
    EXPECT_EQ(client->exchange(empty, 2), empty);
    EXPECT_EQ(server.requests(), (std::vector<Bytes>{a, b, empty}));
}

TEST_F(ServerTest, UnknownCommandIsLoggedAndNotAnswered)
{
    // Asks for a single byte within 150 ms, so any answer at all would be seen. The status call
    // that follows shows that the three unknown bytes were consumed and did not shift the stream.
    EXPECT_TRUE(client->exchange({1, 0x0A, 5}, 1, 150).empty());
    EXPECT_EQ(status().size(), 664u);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], (Bytes{1, 0x0A, 5}));
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ServerTest, StopEndsOpenConnections)
{
    server.stop();
    EXPECT_TRUE(client->peerClosed());
}

// ---- file transfer and stored programs ------------------------------------

class FileTest : public ServerTest
{
protected:
    // Sends every frame of a transfer; returns the replies.
    std::vector<Bytes> send(int type, const std::string &name, const Bytes &content)
    {
        std::vector<Bytes> replies;
        // Goes frame by frame and waits for each reply, which is expected to be as long as its
        // request. A refusal therefore shows in the reply's contents and not in its length.
        for (const Bytes &f : frames::download(type, name, content))
            replies.push_back(client->exchange(f, f.size()));
        return replies;
    }
    std::vector<std::string> listed()
    {
        // Needs a full 664-byte status reply, because the slots are addressed without a further
        // check. The result has 20 entries, empty slots included, so an index is the slot number.
        const Bytes r = status();
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i) {
            const char *slot = reinterpret_cast<const char *>(&r[4 + 60 + 30 * size_t(i)]);
            // strnlen() stops at the slot's 30 bytes, so a name that fills its slot without a
            // terminator does not run into the next one.
            names.push_back(std::string(slot, strnlen(slot, 30)));
        }
        return names;
    }
    Bytes stored(const std::string &name)
    {
        // Stays empty when no program has this name, which looks the same as a stored program
        // without data.
        Bytes out;
        server.withController([&](Controller &c) {
            for (const auto &p : c.programs())
                if (p.name == name)
                    out = p.data;
        });
        return out;
    }
};

TEST_F(FileTest, ProgramIsStoredListedReplacedAndDeleted)
{
    // The pattern i * 7 repeats every 256 bytes and the frames carry 1000, which is no multiple of
    // 256, so swapped or repeated frames change the content.
    Bytes content(2500);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7);
    const auto replies = send(2, "demo.elo", content);
    // 2500 bytes travel as a start frame and data frames of 1000, 1000 and 500 bytes, each with 8
    // bytes of framing: 1008, 1008 and 508.
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[1].size(), 1008u);
    EXPECT_EQ(replies[3].size(), 508u);
    EXPECT_EQ(listed()[0], "demo.elo");
    EXPECT_EQ(stored("demo.elo"), content);

    send(2, "other.elo", {});
    // The same name again replaces the program in slot 0 and takes no third slot. Deleting it
    // afterwards empties slot 0 without moving other.elo up from slot 1.
    send(2, "demo.elo", Bytes(20, 1));
    EXPECT_EQ(listed()[0], "demo.elo");
    EXPECT_EQ(listed()[1], "other.elo");
    EXPECT_EQ(stored("demo.elo"), Bytes(20, 1));

    const Bytes del = frames::named(0x18, "demo.elo");
    EXPECT_EQ(client->exchange(del, del.size()), del);
    EXPECT_EQ(listed()[0], "");
    EXPECT_EQ(listed()[1], "other.elo");
}

TEST_F(FileTest, FullTableRefusesAFurtherProgram)
{
    for (int i = 0; i < 20; ++i)
        send(2, "p" + std::to_string(i) + ".elo", Bytes(40, uint8_t(i)));
    // 40 bytes fit in one data frame, so the transfer is a start and one data frame. The start
    // reply keeps its length, 8 + 9 for "extra.elo", and byte 2 carries the refusal.
    const auto refused = send(2, "extra.elo", Bytes(40, 9));
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].size(), 8u + 9u) << "length kept";
    EXPECT_EQ(refused[0][2], Controller::RefusedMark);
    const auto names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "extra.elo"), 0);
    // A name already stored still replaces its program.
    const auto replaced = send(2, "p3.elo", Bytes(60, 3));
    // Byte 2 of an accepted start frame comes back as 1; the data frames in these tests use 2, and
    // 3 for the last.
    EXPECT_EQ(replaced[0][2], 1);
    EXPECT_EQ(stored("p3.elo").size(), 60u);
}

TEST_F(FileTest, TransferWithWrongTotalIsDropped)
{
    // Announces 50 bytes but sends 30 in the frame marked last (3). The mismatch can be seen only
    // there, so that reply carries the refusal and nothing reaches the program table.
    Bytes start = frames::downloadStart(2, 50, "short.elo");
    client->exchange(start, start.size());
    const Bytes data(30, 1);
    const Bytes last = frames::downloadData(3, data.data(), data.size());
    EXPECT_EQ(client->exchange(last, last.size())[2], Controller::RefusedMark);
    EXPECT_EQ(listed()[0], "");
}

TEST_F(FileTest, FirmwareImageIsAccepted)
{
    Bytes image(100 * 1024);
    // Mixing in i >> 8 makes neighbouring 256-byte blocks differ, so a misplaced piece of the
    // 102400-byte image would be noticed.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i ^ (i >> 8));
    for (const Bytes &r : send(1, "", image))
        EXPECT_NE(r[2], Controller::RefusedMark);
    server.withController([&](Controller &c) {
        EXPECT_EQ(c.firmwareImage(), image);
        EXPECT_EQ(c.firmwareInstalls(), 1);
    });
    EXPECT_EQ(listed()[0], "") << "a firmware image is not a program";
}

// ---- RS-485 and Modbus ----------------------------------------------------

TEST_F(ServerTest, RawWritesLoopBackToTheRead)
{
    client->exchange(write485("hello"), 11);
    client->exchange(write485("!"), 7);
    // Two writes come back as one read: a count of 5 + 1 = 6 at byte 2 and the data from byte 6.
    // The read request is itself padded to 1024 bytes. Reading empties the buffer, so the second
    // read reports 0.
    const Bytes r = client->exchange(zeros({1, 0x0E}, 1024), 1024);
    ASSERT_EQ(r.size(), 1024u);
    EXPECT_EQ(frames::getU32(r, 2), 6u);
    EXPECT_EQ(std::string(r.begin() + 6, r.begin() + 12), "hello!");
    EXPECT_EQ(frames::getU32(client->exchange(zeros({1, 0x0E}, 1024), 1024), 2), 0u) << "read once";
}

struct ModbusCase {
    const char *name;
    Bytes request;
    size_t replyLength;
    // Left empty for a request the slave does not answer: the reply keeps its length and reports a
    // byte count of 0.
    Bytes data; // byte count at 2, data from 3
};

class ModbusSlaveReply : public ServerTest, public ::testing::WithParamInterface<ModbusCase>
{
};

TEST_P(ModbusSlaveReply, ByteCountAndData)
{
    // Registers 4 and 5 are filled for every case, though only the first one reads them back.
    // Modbus sends the high byte first, so 0x1111 and 0x2222 arrive as 11 11 22 22.
    server.withController([](Controller &c) {
        c.modbus().setHoldingRegister(4, 0x1111);
        c.modbus().setHoldingRegister(5, 0x2222);
    });
    const ModbusCase &c = GetParam();
    const Bytes r = client->exchange(c.request, c.replyLength);
    ASSERT_EQ(r.size(), c.replyLength);
    EXPECT_EQ(r[2], c.data.size());
    EXPECT_EQ(Bytes(r.begin() + 3, r.begin() + 3 + long(c.data.size())), c.data);
}

// Write replies carry address and value, or address and register count for function 0x10. BadCrc
// spells out its bytes instead of using frames::modbus, with two zeros at the end. 126 registers
// still set the reply length, 8 + 252 = 260, but bring no data.
INSTANTIATE_TEST_SUITE_P(
    Functions, ModbusSlaveReply,
    ::testing::Values(
        ModbusCase{"Read", frames::modbus(0x1C, {1, 0x03, 0, 4, 0, 2}), 12, {0x11, 0x11, 0x22, 0x22}},
        ModbusCase{"WriteCoil", frames::modbus(0x1D, {1, 0x05, 0, 7, 0xFF, 0}), 11, {0, 7, 0xFF, 0}},
        ModbusCase{"WriteRegister", frames::modbus(0x1E, {1, 0x06, 0, 9, 0xAB, 0xCD}), 11, {0, 9, 0xAB, 0xCD}},
        ModbusCase{"WriteRegisters", frames::modbus(0x1F, {1, 0x10, 0, 4, 0, 1, 2, 1, 2}), 11, {0, 4, 0, 1}},
        ModbusCase{"OtherSlave", frames::modbus(0x1C, {2, 0x03, 0, 4, 0, 2}), 12, {}},
        ModbusCase{"BadCrc", Bytes{1, 0x1E, 1, 0x06, 0, 9, 0, 1, 0, 0}, 11, {}},
        ModbusCase{"TooManyRegisters", frames::modbus(0x1C, {1, 0x03, 0, 0, 0, 126}), 260, {}}),
    [](const ::testing::TestParamInfo<ModbusCase> &i) { return std::string(i.param.name); });

TEST_F(ServerTest, ModbusWritesReachTheSlave)
{
    // Two registers from address 10 are written, so 0x1234 lands in 10 and 0xABCD in 11. They are
    // checked over the wire and in the slave itself, which rules out a read reply that merely
    // repeats the write.
    client->exchange(frames::modbus(0x1F, {1, 0x10, 0, 10, 0, 2, 4, 0x12, 0x34, 0xAB, 0xCD}), 11);
    client->exchange(frames::modbus(0x1D, {1, 0x05, 0, 3, 0xFF, 0}), 11);
    const Bytes r = client->exchange(frames::modbus(0x1C, {1, 0x03, 0, 10, 0, 2}), 12);
    EXPECT_EQ(Bytes(r.begin() + 3, r.begin() + 7), (Bytes{0x12, 0x34, 0xAB, 0xCD}));
    server.withController([](Controller &c) {
        EXPECT_TRUE(c.modbus().coil(3));
        EXPECT_EQ(c.modbus().holdingRegister(11), 0xABCD);
    });
}

// ---- motion through the wire ----------------------------------------------

TEST_F(ServerTest, MotionIsAcknowledgedAtOnceAndRunsOnTheClock)
{
    // With the clock frozen the status right after the command already shows both axes running,
    // although no motion time has passed.
    server.setClockRunning(false);
    client->exchange(frames::line2(3, 30, 40, 10, 100, 100), 23);
    Bytes r = status();
    EXPECT_EQ(frames::getU32(r, 4 + 44) & 0x1u, 1u) << "X running";
    EXPECT_EQ(frames::getU32(r, 4 + 48) & 0x1u, 1u) << "Y running";
    server.advanceClock(1.0);
    client->exchange({1, 0x19, 7}, 3);
    // Gives the axes time to come to rest: from 10 units/s at 100 units/s² braking takes 0.1 s.
    // The position is taken only after that, so it can be compared exactly one second later.
    server.advanceClock(1.0);
    r = status();
    const float x = frames::getF(r, 4);
    // The mask 0xB keeps running, paused and stopped, so the check demands paused alone.
    EXPECT_EQ(frames::getU32(r, 4 + 44) & 0xBu, 0x2u) << "X paused";
    server.advanceClock(1.0);
    EXPECT_FLOAT_EQ(frames::getF(status(), 4), x) << "holds while paused";
    client->exchange({1, 0x1A, 7}, 3);
    // The line from (0, 0) to (30, 40) is 50 units long, about 5 s at 10 units/s, so 10 s are
    // enough for what is left.
    server.advanceClock(10.0);
    r = status();
    EXPECT_FLOAT_EQ(frames::getF(r, 4), 30.0f);
    EXPECT_FLOAT_EQ(frames::getF(r, 8), 40.0f);
    EXPECT_EQ(frames::getU32(r, 4 + 44) & 0xBu, 0x8u) << "X stopped";
}

// How the wire commands map onto the axes: modes, masks, arc senses.
struct WireMotionCase {
    const char *name;
    // Run to the end with 20 s each, so they set the starting position for the last request.
    std::vector<Bytes> requests; // each followed by enough clock to finish
    Bytes last;                  // then this one, and `seconds` of clock
    double seconds;
    std::array<float, 3> expected;
};

class WireMotion : public ServerTest, public ::testing::WithParamInterface<WireMotionCase>
{
};

TEST_P(WireMotion, AxesGoWhereTheCommandSays)
{
    const WireMotionCase &c = GetParam();
    server.setClockRunning(false);
    // The replies here are as long as their requests, which lets one size serve for both. The
    // clock moves on only after the acknowledgement, so the command is in place before its time
    // starts.
    for (const Bytes &r : c.requests) {
        ASSERT_EQ(client->exchange(r, r.size()).size(), r.size());
        server.advanceClock(20);
    }
    ASSERT_EQ(client->exchange(c.last, c.last.size()).size(), c.last.size());
    server.advanceClock(c.seconds);
    const Bytes st = status();
    for (size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(frames::getF(st, 4 + 4 * a), c.expected[a], 0.05) << "axis " << a;
}

constexpr float Fast = 1e6f; // acceleration that makes the speed a step

// At speed 10 an acceleration of 1e6 is over in 10 microseconds, so distance is simply speed times
// time. A half circle of radius 10 is 31.4 units long; after pi/2 seconds 15.7 are done, a quarter
// turn, at (0, -10) or (0, 10). In the line and arc masks 1 is X, 2 is Y and 4 is Z, so 5 is XZ
// and 6 is YZ. The homing case starts at 25, so an ignored home command would show.
INSTANTIATE_TEST_SUITE_P(
    Commands, WireMotion,
    ::testing::Values(
        WireMotionCase{"RelativeTwice", {frames::jog(1, 4, 10, Fast, Fast, 1)}, frames::jog(1, 4, 10, Fast, Fast, 1),
                       20, {0, 8, 0}},
        WireMotionCase{"Absolute", {frames::jog(2, 4, 10, Fast, Fast, 1)}, frames::jog(2, -3, 10, Fast, Fast, 2), 20,
                       {0, 0, -3}},
        WireMotionCase{"UnknownModeIgnored", {}, frames::jog(0, 4, 10, Fast, Fast, 3), 20, {0, 0, 0}},
        WireMotionCase{"JogStoppedBySingleAxisStop",
                       {frames::jog(0, 99999, 10, Fast, Fast, 1), {1, 0x07, 0, 1}},
                       frames::jog(0, 0, 10, Fast, Fast, 1),
                       1,
                       {200, 0, 0}},
        WireMotionCase{"Line2MaskXZ", {}, frames::line2(5, 3, 4, 10, Fast, Fast), 20, {3, 0, 4}},
        WireMotionCase{"Line2MaskYZ", {}, frames::line2(6, 3, 4, 10, Fast, Fast), 20, {0, 3, 4}},
        WireMotionCase{"Line2MaskWithOneAxisIgnored", {}, frames::line2(2, 3, 4, 10, Fast, Fast), 20, {0, 0, 0}},
        WireMotionCase{"Line3MaskZeroIsXYZ", {}, frames::line3(0, 1, 2, 3, 10, Fast, Fast), 20, {1, 2, 3}},
        // Half circle from (10, 0) about the origin, stopped half way: the
        // sense shows in the sign of Y.
        WireMotionCase{"ArcDirection1IsClockwise",
                       {frames::jog(0, 10, 10, Fast, Fast, 2)},
                       frames::arc(3, -10, 0, 0, 0, 10, 10, Fast, Fast, 1),
                       3.14159265f / 2,
                       {0, -10, 0}},
        WireMotionCase{"ArcDirection2IsCounterClockwise",
                       {frames::jog(0, 10, 10, Fast, Fast, 2)},
                       frames::arc(3, -10, 0, 0, 0, 10, 10, Fast, Fast, 2),
                       3.14159265f / 2,
                       {0, 10, 0}},
        WireMotionCase{"ArcInYZPlane",
                       {frames::jog(1, 10, 10, Fast, Fast, 2)},
                       frames::arc(6, 0, 10, 0, 0, 10, 10, Fast, Fast, 2),
                       20,
                       {0, 0, 10}},
        WireMotionCase{"HomingEndsAtZero",
                       {frames::jog(0, 25, 10, Fast, Fast, 2)},
                       frames::home(0, 20, 400, 5, 1),
                       20,
                       {0, 0, 0}}),
    [](const ::testing::TestParamInfo<WireMotionCase> &i) { return std::string(i.param.name); });

TEST_F(ServerTest, RealTimeClockMovesTheAxes)
{
    client->exchange(frames::jog(2, 1.0f, 100, 10000, 10000, 1), 20);
    // Poll the position until it arrives (bounded), instead of sleeping a fixed time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Starts below the target so that the loop runs at least once. Z is the third position, 4 + 2
    // * 4 = 12, and the move of 1 unit at 100 units/s needs only some 20 ms. If the deadline
    // passes first, the check after the loop reports the last position read.
    float z = 0;
    while (z < 1.0f && std::chrono::steady_clock::now() < deadline) {
        z = frames::getF(status(), 12);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(z, 1.0f);
}

} // namespace
