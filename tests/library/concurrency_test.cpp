// The shared library called from many threads at once against several
// in-process simulated controllers: frames of one id never mix, ids never
// wait for each other, open and close race safely, and downloads report
// their progress and can be abandoned.
#include "fullbacklog.h"
#include "tempdir.h"
#include "trx7150dll.h"

#include <gtest/gtest.h>

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace trxtest;

namespace {

using Clock = std::chrono::steady_clock;
using Frames = std::vector<std::vector<uint8_t>>;

constexpr int kControllers = 3;
// Long enough that a call which waited for a reply instead of being woken
// would stand out from one that ended at once.
constexpr const char *kLongReplyWait = "20000";
constexpr auto kPrompt = std::chrono::milliseconds(500);

int32_t idOf(int controller)
{
    return 10 + controller;
}

// Each controller answers with values of its own (and has only the input
// of its own number set), so an answer read from the wrong connection, or a
// reply taken for another request, shows.
uint32_t firmwareOf(int controller)
{
    return 1000u + static_cast<uint32_t>(controller);
}

uint32_t serialOf(int controller)
{
    return 2000u + static_cast<uint32_t>(controller);
}

float positionOf(int controller, int axis)
{
    return 100.0f * static_cast<float>(controller + 1) + 10.0f * static_cast<float>(axis) + 0.5f;
}

// The versions read on `id` are those of `controller`.
bool versionIs(int32_t id, int controller)
{
    version_info info{};
    return TRX7150_Get_Version_Info(id, &info) == 0 && info.firmware_version == firmwareOf(controller)
           && info.serial_number == serialOf(controller);
}

Bytes fileContent(std::size_t size)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>((i * 13 + 5) % 253);
    return b;
}

// Waits until `done` holds, at most `limit`.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Counts the failures seen by worker threads and keeps the first one, so a
// broken run reports one readable line instead of thousands.
class Tally
{
public:
    void check(bool ok, const std::function<std::string()> &what)
    {
        if (ok)
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_failures++ == 0)
            m_first = what();
    }
    int failures() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_failures;
    }
    std::string first() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_first;
    }

private:
    mutable std::mutex m_lock;
    int m_failures = 0;
    std::string m_first;
};

class Concurrency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kControllers; ++i) {
            auto sim = std::make_unique<trxsim::SimulatorServer>();
            std::string error;
            ASSERT_TRUE(sim->start("127.0.0.1", 0, &error)) << error;
            // A stopped clock keeps the axes where they were put.
            sim->setClockRunning(false);
            sim->setFirmwareVersion(firmwareOf(i));
            sim->setSerialNumber(serialOf(i));
            sim->withController([i](trxsim::Controller &c) {
                for (int axis = 0; axis < 3; ++axis)
                    c.motion().setPosition(axis, positionOf(i, axis));
                c.setInput(i, true);
            });
            m_sims.push_back(std::move(sim));
        }
    }

    void TearDown() override
    {
        for (int i = 0; i < kControllers; ++i)
            TRX7150_Close_Device(idOf(i));
        for (auto &sim : m_sims)
            sim->stop();
    }

    void openAll()
    {
        for (int i = 0; i < kControllers; ++i)
            ASSERT_EQ(TRX7150_Open_Device(idOf(i), "127.0.0.1", port(i)), 0);
    }

    int32_t port(int controller) const { return m_sims[static_cast<std::size_t>(controller)]->port(); }
    trxsim::SimulatorServer &sim(int controller) { return *m_sims[static_cast<std::size_t>(controller)]; }

    // The request log with the download frames' data dropped: command codes
    // in arrival order.
    std::vector<uint8_t> codesSeenBy(int controller)
    {
        std::vector<uint8_t> codes;
        for (const auto &request : sim(controller).requests())
            codes.push_back(request.size() >= 2 ? request[1] : 0);
        return codes;
    }

    std::vector<std::unique_ptr<trxsim::SimulatorServer>> m_sims;
    TempDir m_dir;
};

// One mixed query of the hammer: the position of one axis, the status
// record, the versions or an input, each checked against what that
// controller holds. Returns the command code sent.
uint8_t askAndCheck(int controller, int step, Tally &tally)
{
    const int32_t id = idOf(controller);
    const int axis = step % 3;
    switch (step % 4) {
    case 0: {
        float value = 0;
        const int32_t rc = TRX7150_Get_Axis_Current_Pos(id, axis, &value);
        tally.check(rc == 0 && value == positionOf(controller, axis), [&] {
            return "position of axis " + std::to_string(axis) + " on id " + std::to_string(id) + ": rc "
                   + std::to_string(rc) + ", value " + std::to_string(value);
        });
        return 0x08;
    }
    case 1: {
        machine_status status{};
        const int32_t rc = TRX7150_Get_Machine_Status(id, &status);
        bool right = rc == 0;
        for (int a = 0; a < 3; ++a)
            right = right && status.real_pos[a] == positionOf(controller, a);
        tally.check(right, [&] { return "status of id " + std::to_string(id) + ": rc " + std::to_string(rc); });
        return 0x03;
    }
    case 2:
        tally.check(versionIs(id, controller),
                    [&] { return "versions of id " + std::to_string(id); });
        return 0x17;
    default: {
        const int input = (step / 4) % 4;
        int32_t value = -1;
        const int32_t rc = TRX7150_Get_Input(id, input, &value);
        tally.check(rc == 0 && value == (input == controller ? 1 : 0), [&] {
            return "input " + std::to_string(input) + " of id " + std::to_string(id) + ": rc " + std::to_string(rc) + ", value "
                   + std::to_string(value);
        });
        return 0x0C;
    }
    }
}

TEST_F(Concurrency, ManyThreadsOnSeveralControllersGetTheirOwnAnswers)
{
    openAll();
    constexpr int kThreadsPerId = 3;
    constexpr int kCalls = 150;
    const Bytes program = fileContent(25 * 1000 + 321);
    const std::string path = m_dir.write("hammer.elo", program);

    // What each thread sent, per controller, to compare with what arrived.
    std::vector<std::vector<std::vector<uint8_t>>> sent(kControllers,
                                                        std::vector<std::vector<uint8_t>>(kThreadsPerId));
    Tally tally;
    std::promise<void> go;
    const std::shared_future<void> start = go.get_future().share();
    std::vector<std::thread> threads;
    for (int c = 0; c < kControllers; ++c) {
        for (int t = 0; t < kThreadsPerId; ++t) {
            threads.emplace_back([&, c, t] {
                start.wait();
                for (int i = 0; i < kCalls; ++i)
                    sent[c][t].push_back(askAndCheck(c, i + t, tally));
            });
        }
    }
    // A download on the first controller while its status is read too.
    int32_t downloaded = 1;
    threads.emplace_back([&] {
        start.wait();
        downloaded = TRX7150_Download_File(idOf(0), path.c_str(), 2);
    });
    go.set_value();
    for (std::thread &t : threads)
        t.join();

    EXPECT_EQ(tally.failures(), 0) << "first: " << tally.first();
    EXPECT_EQ(downloaded, 0);
    sim(0).withController([&](trxsim::Controller &c) {
        const auto &slots = c.programs();
        const auto it = std::find_if(slots.begin(), slots.end(),
                                     [](const auto &p) { return p.name == "hammer.elo"; });
        ASSERT_NE(it, slots.end());
        EXPECT_EQ(it->data, program);
    });
    // Every request arrived as a whole frame of a command that was sent,
    // one per call: nothing was split, merged or lost.
    for (int c = 0; c < kControllers; ++c) {
        std::vector<uint8_t> expected;
        for (const auto &codes : sent[c])
            expected.insert(expected.end(), codes.begin(), codes.end());
        if (c == 0)
            expected.insert(expected.end(), 1 + 26, 0x14);
        std::vector<uint8_t> seen = codesSeenBy(c);
        std::sort(expected.begin(), expected.end());
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected) << "controller " << c;
    }
}

// A call on one id kept waiting (for a reply, or for a connection attempt)
// must not hold up calls on the others.
struct WaitCase {
    const char *name;
    bool connecting; // true: an open that waits its full second; false: a reply that never comes
};

class OtherIdsGoOn : public Concurrency, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(OtherIdsGoOn, WhileOneIdWaits)
{
    const WaitCase &c = GetParam();
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    FullBacklog silentListener;
    ASSERT_TRUE(silentListener.full()) << "could not fill the listen queue";
    if (!c.connecting)
        sim(0).injectFault(trxsim::SimulatorServer::Fault::Silence, 0x17, 1);

    std::atomic<bool> waiting{true};
    std::thread waiter([&] {
        if (c.connecting) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(TRX7150_Open_Device(50, "127.0.0.1", silentListener.port()), -5);
            testing::internal::GetCapturedStdout();
        } else {
            version_info info{};
            EXPECT_EQ(TRX7150_Get_Version_Info(idOf(0), &info), -6);
        }
        waiting = false;
    });
    if (!c.connecting)
        ASSERT_TRUE(waitUntil([&] { return codesSeenBy(0) == std::vector<uint8_t>{0x17}; }));

    // Calls on the other ids keep going at their usual pace while the
    // waiter waits.
    auto slowest = Clock::duration::zero();
    int calls = 0;
    Tally tally;
    for (int i = 0; i < 40 || (c.connecting && waiting); ++i) {
        const auto begin = Clock::now();
        askAndCheck(1 + i % 2, i, tally);
        slowest = std::max(slowest, Clock::now() - begin);
        ++calls;
    }
    EXPECT_TRUE(!c.connecting || calls > 40);
    EXPECT_EQ(tally.failures(), 0) << tally.first();
    EXPECT_LT(slowest, kPrompt);
    if (!c.connecting) {
        EXPECT_TRUE(waiting); // still waiting for its reply
        ASSERT_EQ(TRX7150_Close_Device(idOf(0)), 0);
    }
    waiter.join();
}

INSTANTIATE_TEST_SUITE_P(Waits, OtherIdsGoOn,
                         ::testing::Values(WaitCase{"ReplyWait", false}, WaitCase{"ConnectionAttempt", true}),
                         [](const ::testing::TestParamInfo<WaitCase> &info) { return std::string(info.param.name); });

TEST_F(Concurrency, CloseEndsTheCallsRunningAndWaitingOnItsId)
{
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    sim(0).injectFault(trxsim::SimulatorServer::Fault::Silence, 0x17, 1);

    // The first call waits for a reply that never comes; the second waits
    // for its turn on the same id (or finds it closed).
    int32_t versionRc = 0;
    int32_t statusRc = 0;
    std::thread running([&] {
        version_info info{};
        versionRc = TRX7150_Get_Version_Info(idOf(0), &info);
    });
    ASSERT_TRUE(waitUntil([&] { return codesSeenBy(0) == std::vector<uint8_t>{0x17}; }));
    std::thread queued([&] {
        machine_status status{};
        statusRc = TRX7150_Get_Machine_Status(idOf(0), &status);
    });

    const auto closedAt = Clock::now();
    ASSERT_EQ(TRX7150_Close_Device(idOf(0)), 0);
    running.join();
    queued.join();
    EXPECT_LT(Clock::now() - closedAt, kPrompt);
    EXPECT_EQ(versionRc, -6);
    EXPECT_EQ(statusRc, -6);
    // Nothing more went out on the closed connection.
    EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>{0x17});

    // The id opens again on a fresh connection that answers normally.
    ASSERT_EQ(TRX7150_Open_Device(idOf(0), "127.0.0.1", port(0)), 0);
    EXPECT_TRUE(versionIs(idOf(0), 0));
    EXPECT_TRUE(versionIs(idOf(1), 1));
}

// Several threads open at the same moment; exactly one may win.
struct RaceCase {
    const char *name;
    bool sameId;      // all open one id, each on its own controller
    int32_t loserCode; // otherwise all open their own id on one controller
};

class OpenRace : public Concurrency, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(OpenRace, ExactlyOneWins)
{
    const RaceCase &c = GetParam();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::promise<void> go;
        const std::shared_future<void> start = go.get_future().share();
        std::vector<int32_t> results(kControllers, 1);
        std::vector<std::thread> racers;
        for (int i = 0; i < kControllers; ++i) {
            racers.emplace_back([&, i] {
                start.wait();
                results[i] = TRX7150_Open_Device(c.sameId ? idOf(0) : idOf(i), "127.0.0.1",
                                                 port(c.sameId ? i : 0));
            });
        }
        testing::internal::CaptureStdout();
        go.set_value();
        for (std::thread &t : racers)
            t.join();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Select Success\n");

        const auto winner = std::find(results.begin(), results.end(), 0);
        ASSERT_NE(winner, results.end());
        const int w = static_cast<int>(winner - results.begin());
        for (int i = 0; i < kControllers; ++i) {
            if (i != w)
                EXPECT_EQ(results[i], c.loserCode) << "racer " << i;
        }
        // The winner's connection is the one its id reaches.
        const int32_t id = c.sameId ? idOf(0) : idOf(w);
        EXPECT_TRUE(versionIs(id, c.sameId ? w : 0));
        ASSERT_EQ(TRX7150_Close_Device(id), 0);
        EXPECT_EQ(TRX7150_Close_Device(id), -1); // nothing else stayed open
    }
}

INSTANTIATE_TEST_SUITE_P(Duplicates, OpenRace,
                         ::testing::Values(RaceCase{"SameId", true, -4}, RaceCase{"SameAddress", false, -5}),
                         [](const ::testing::TestParamInfo<RaceCase> &info) { return std::string(info.param.name); });

// What a progress callback saw, and when it asks to stop.
struct Progress {
    struct Call {
        int32_t id;
        int32_t sent;
        int32_t total;
        bool operator==(const Call &o) const { return id == o.id && sent == o.sent && total == o.total; }
    };
    std::vector<Call> calls;
    std::thread::id thread;
    bool otherThread = false;
    int32_t stopAt = -1; // sent value at which to abandon; -1 never
    std::function<void(int32_t id)> during;

    static int32_t report(int32_t id, int32_t sent, int32_t total, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        self->calls.push_back({id, sent, total});
        self->otherThread = self->otherThread || std::this_thread::get_id() != self->thread;
        if (self->during)
            self->during(id);
        return sent == self->stopAt ? 1 : 0;
    }
};

std::ostream &operator<<(std::ostream &out, const Progress::Call &c)
{
    return out << c.sent << "/" << c.total << " on " << c.id;
}

TEST_F(Concurrency, ProgressReportsEachFrameOnTheCallingThread)
{
    openAll();
    const std::string path = m_dir.write("image.bin", fileContent(2500));
    Progress progress;
    progress.thread = std::this_thread::get_id();
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);

    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), 0);
    // Start frame, two data frames of 1000 bytes, the last 500.
    const int32_t id = idOf(0);
    EXPECT_EQ(progress.calls,
              (std::vector<Progress::Call>{{id, 0, 2500}, {id, 1000, 2500}, {id, 2000, 2500}, {id, 2500, 2500}}));
    EXPECT_FALSE(progress.otherThread);
    EXPECT_EQ(sim(0).requests().size(), 4u);

    // An empty file: only the start frame, reported as complete.
    progress.calls.clear();
    const std::string empty = m_dir.write("empty.bin", {});
    EXPECT_EQ(TRX7150_Download_File(idOf(0), empty.c_str(), 1), 0);
    EXPECT_EQ(progress.calls, (std::vector<Progress::Call>{{id, 0, 0}}));
}

TEST_F(Concurrency, ProgressSettingBelongsToItsOpenConnection)
{
    openAll();
    const std::string path = m_dir.write("image.bin", fileContent(1500));
    Progress progress;
    progress.thread = std::this_thread::get_id();
    EXPECT_EQ(TRX7150_Set_Progress_Callback(99, Progress::report, &progress), -5);
    EXPECT_EQ(TRX7150_Set_Progress_Callback(99, nullptr, nullptr), -5);

    // Set on one id: the others do not report.
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);
    EXPECT_EQ(TRX7150_Download_File(idOf(1), path.c_str(), 1), 0);
    EXPECT_TRUE(progress.calls.empty());

    // Cleared by a null callback.
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), nullptr, &progress), 0);
    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), 0);
    EXPECT_TRUE(progress.calls.empty());

    // Gone with the connection: the id opened again starts without one.
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);
    ASSERT_EQ(TRX7150_Close_Device(idOf(0)), 0);
    EXPECT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), -5);
    ASSERT_EQ(TRX7150_Open_Device(idOf(0), "127.0.0.1", port(0)), 0);
    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), 0);
    EXPECT_TRUE(progress.calls.empty());
}

struct CancelCase {
    const char *name;
    int32_t stopAt;       // sent value at which the callback returns non-zero
    std::size_t frames;   // download frames the controller saw
    int32_t result;
    bool broken;          // later calls fail at once until close and open
};

class ProgressCancel : public Concurrency, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ProgressCancel, StopsTheTransferAndTheConnection)
{
    const CancelCase &c = GetParam();
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    const std::string path = m_dir.write("image.bin", fileContent(2500));
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.stopAt = c.stopAt;
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);

    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), c.result);
    EXPECT_EQ(progress.calls.back().sent, c.stopAt); // no report after the one that stopped it
    EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>(c.frames, 0x14));

    const auto begin = Clock::now();
    machine_status status{};
    version_info info{};
    EXPECT_EQ(TRX7150_Get_Machine_Status(idOf(0), &status), c.broken ? -6 : 0);
    EXPECT_EQ(TRX7150_Get_Version_Info(idOf(0), &info), c.broken ? -5 : 0);
    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), c.broken ? -5 : 0);
    EXPECT_LT(Clock::now() - begin, kPrompt);
    if (c.broken) {
        EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>(c.frames, 0x14)); // nothing more went out
        ASSERT_EQ(TRX7150_Close_Device(idOf(0)), 0);
        ASSERT_EQ(TRX7150_Open_Device(idOf(0), "127.0.0.1", port(0)), 0);
    }
    EXPECT_TRUE(versionIs(idOf(0), 0));
    EXPECT_TRUE(versionIs(idOf(1), 1));
    // A firmware image cut short is never installed.
    sim(0).withController([&](trxsim::Controller &ctl) { EXPECT_EQ(ctl.firmwareInstalls(), c.broken ? 0 : 2); });
}

INSTANTIATE_TEST_SUITE_P(
    Points, ProgressCancel,
    ::testing::Values(CancelCase{"AfterTheStartFrame", 0, 1, -5, true},
                      CancelCase{"AfterTheFirstDataFrame", 1000, 2, -5, true},
                      // The whole file is on the controller: nothing left to abandon.
                      CancelCase{"AfterTheLastFrame", 2500, 4, 0, false}),
    [](const ::testing::TestParamInfo<CancelCase> &info) { return std::string(info.param.name); });

TEST_F(Concurrency, CallbackMayCallOtherIdsButItsOwnIsBusy)
{
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    const Bytes image = fileContent(2500);
    const std::string path = m_dir.write("image.bin", image);
    Tally tally;
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.during = [&](int32_t id) {
        const auto begin = Clock::now();
        machine_status status{};
        version_info info{};
        tally.check(TRX7150_Get_Version_Info(id, &info) == TRX7150_ERR_BUSY, [] { return "version on the same id"; });
        tally.check(TRX7150_Get_Machine_Status(id, &status) == TRX7150_ERR_BUSY, [] { return "status on the same id"; });
        tally.check(TRX7150_Jog_Single_Axis(id, 0, 1, 1, 1, 1, 1) == TRX7150_ERR_BUSY, [] { return "jog on the same id"; });
        tally.check(TRX7150_Download_File(id, path.c_str(), 1) == TRX7150_ERR_BUSY, [] { return "download on the same id"; });
        tally.check(TRX7150_Set_Progress_Callback(id, Progress::report, &progress) == 0,
                    [] { return "setting the callback again"; });
        tally.check(Clock::now() - begin < kPrompt, [] { return "a call on the same id waited"; });
        tally.check(versionIs(idOf(1), 1), [] { return "version on another id"; });
    };
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);

    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), 0);
    EXPECT_EQ(progress.calls.size(), 4u);
    EXPECT_EQ(tally.failures(), 0) << tally.first();
    // The refused calls sent nothing and left the transfer and the
    // connection intact.
    EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>(4, 0x14));
    sim(0).withController([&](trxsim::Controller &ctl) { EXPECT_EQ(ctl.firmwareImage(), image); });
    EXPECT_TRUE(versionIs(idOf(0), 0));
}

// Opens a gate once; waiters give up after `limit` so that a broken run
// fails instead of hanging.
class Gate
{
public:
    void open()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, limit, [this] { return m_open; });
    }
    bool isOpen()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_open;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Only a transfer makes a callback's call busy: an id held by an ordinary
// exchange is waited for (at most one reply wait) and then used.
TEST_F(Concurrency, CallbackWaitsForAnOrdinaryExchangeOnAnotherId)
{
    openAll();
    const std::string path = m_dir.write("image.bin", fileContent(1500));
    // The version reply on the second controller comes in three pieces
    // 100 ms apart.
    sim(1).setSplitPauseMs(100);
    sim(1).injectFault(trxsim::SimulatorServer::Fault::SplitReply, 0x17, 1);
    auto slowVersion = std::async(std::launch::async, [] { return versionIs(idOf(1), 1); });
    ASSERT_TRUE(waitUntil([&] { return codesSeenBy(1) == std::vector<uint8_t>{0x17}; }));

    std::vector<int32_t> results;
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.during = [&](int32_t) {
        machine_status status{};
        results.push_back(TRX7150_Get_Machine_Status(idOf(1), &status));
    };
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);
    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), 0);
    EXPECT_TRUE(slowVersion.get());
    EXPECT_EQ(results, std::vector<int32_t>(3, 0));
    EXPECT_EQ(codesSeenBy(1), (std::vector<uint8_t>{0x17, 0x03, 0x03, 0x03}));
}

// Two downloads on two ids whose callbacks read the other id's status while
// both transfers are in their callbacks: each would wait for the other's
// transfer, which waits for its callback. Both calls answer at once with
// TRX7150_ERR_BUSY and both downloads complete.
TEST_F(Concurrency, CrossedCallbacksNeverWaitForEachOther)
{
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    const std::string path = m_dir.write("crossed.elo", fileContent(4321));
    std::atomic<int> atStart{0};
    Gate bothAtStart;
    struct Side {
        int32_t other = 0;
        std::vector<int32_t> results; // the other id's status, per report
        std::atomic<int> *atStart = nullptr;
        Gate *bothAtStart = nullptr;
    };
    Side sides[2];
    for (int i = 0; i < 2; ++i) {
        sides[i].other = idOf(1 - i);
        sides[i].atStart = &atStart;
        sides[i].bothAtStart = &bothAtStart;
    }
    const TRX7150_Progress_Callback readOther = [](int32_t, int32_t sent, int32_t, void *user) -> int32_t {
        auto *side = static_cast<Side *>(user);
        if (sent == 0) {
            // Hold here until the other transfer is in its first callback too.
            if (++*side->atStart == 2)
                side->bothAtStart->open();
            side->bothAtStart->wait();
        }
        machine_status status{};
        side->results.push_back(TRX7150_Get_Machine_Status(side->other, &status));
        return 0;
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(i), readOther, &sides[i]), 0);

    auto first = std::async(std::launch::async, [&] { return TRX7150_Download_File(idOf(0), path.c_str(), 2); });
    auto second = std::async(std::launch::async, [&] { return TRX7150_Download_File(idOf(1), path.c_str(), 2); });
    const bool ended = first.wait_for(std::chrono::seconds(20)) == std::future_status::ready
                       && second.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) {
        // Free the threads before failing (a close wakes every waiter).
        TRX7150_Close_Device(idOf(0));
        TRX7150_Close_Device(idOf(1));
    }
    ASSERT_TRUE(ended) << "the crossed downloads waited for each other";
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("download on id " + std::to_string(idOf(i)));
        ASSERT_EQ(sides[i].results.size(), 6u); // start, four data frames, last frame
        // Both transfers were in their first callback: the other id was busy.
        EXPECT_EQ(sides[i].results.front(), TRX7150_ERR_BUSY);
        for (int32_t rc : sides[i].results)
            EXPECT_TRUE(rc == 0 || rc == TRX7150_ERR_BUSY) << rc;
    }
    // The refused reads sent nothing: each controller saw its download and
    // the status reads that were answered.
    for (int i = 0; i < 2; ++i) {
        const auto answered = std::count(sides[1 - i].results.begin(), sides[1 - i].results.end(), 0);
        const std::vector<uint8_t> codes = codesSeenBy(i);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x03), answered);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x14), 6);
    }
}

// A call waiting for its turn on an id ends at once when the id is closed,
// whatever the call holding the id does meanwhile: here the holder is a
// download whose progress callback does not return until the test lets it.
struct WaitingCall {
    const char *name;
    std::function<int32_t(int32_t id, const std::string &path)> call;
    int32_t result;
};

class CloseWakesWaiting : public Concurrency, public ::testing::WithParamInterface<WaitingCall> {};

TEST_P(CloseWakesWaiting, WhileTheHolderIsInItsCallback)
{
    const WaitingCall &c = GetParam();
    openAll();
    const std::string path = m_dir.write("image.bin", fileContent(2500));
    Gate inCallback;
    Gate release;
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.during = [&](int32_t) {
        if (progress.calls.back().sent != 1000)
            return;
        inCallback.open();
        release.wait(std::chrono::seconds(3));
    };
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);

    auto download = std::async(std::launch::async, [&] { return TRX7150_Download_File(idOf(0), path.c_str(), 1); });
    ASSERT_TRUE(inCallback.wait());
    std::atomic<bool> holderStillInCallback{false};
    auto waiting = std::async(std::launch::async, [&] {
        const int32_t rc = c.call(idOf(0), path);
        holderStillInCallback = !release.isOpen();
        return rc;
    });
    // Let the call reach its wait for the id (if it is late it finds the id
    // closed, which ends it the same way).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(TRX7150_Close_Device(idOf(0)), 0);

    // A generous bound: the callback holds the id for 3 s.
    const bool returned = waiting.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    release.open();
    ASSERT_TRUE(returned) << "the waiting call waited for the callback";
    EXPECT_EQ(waiting.get(), c.result);
    EXPECT_TRUE(holderStillInCallback);
    EXPECT_EQ(download.get(), -5); // the next frame finds the id closed
    // Nothing went out after the first data frame.
    EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>(2, 0x14));
    EXPECT_TRUE(versionIs(idOf(1), 1));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CloseWakesWaiting,
    ::testing::Values(
        WaitingCall{"StatusRead",
                    [](int32_t id, const std::string &) {
                        machine_status status{};
                        return TRX7150_Get_Machine_Status(id, &status);
                    },
                    -6},
        WaitingCall{"VersionRead",
                    [](int32_t id, const std::string &) {
                        version_info info{};
                        return TRX7150_Get_Version_Info(id, &info);
                    },
                    -5},
        WaitingCall{"AxisStop", [](int32_t id, const std::string &) { return TRX7150_Stop_Single_Axis(id, 0, 0); },
                    -5},
        WaitingCall{"Download",
                    [](int32_t id, const std::string &path) { return TRX7150_Download_File(id, path.c_str(), 1); },
                    -5}),
    [](const ::testing::TestParamInfo<WaitingCall> &info) { return std::string(info.param.name); });

// Close lands around a program download's last frame. What the download
// returns tells whether the program can have been stored: -5, the last
// frame never left, so it was not; -6, the last frame went out but its
// reply did not come back, so it may have been: the stored-program list
// says.
struct LastFrameCase {
    const char *name;
    enum When { BeforeTheLastFrame, LastFrameUnread, LastFrameTakenReplyLost } when;
    int32_t result;
    bool stored;
};

class LastFrameRace : public Concurrency, public ::testing::WithParamInterface<LastFrameCase> {};

TEST_P(LastFrameRace, ResultTellsWhatMayBeStored)
{
    const LastFrameCase &c = GetParam();
    openAll();
    const ScopedEnv wait("TRX7150_REPLY_TIMEOUT_MS", kLongReplyWait);
    const Bytes program = fileContent(2500);
    const std::string path = m_dir.write("race.elo", program);
    const int32_t id = idOf(0);
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.during = [&](int32_t) {
        if (progress.calls.back().sent != 2000)
            return;
        if (c.when == LastFrameCase::BeforeTheLastFrame)
            TRX7150_Close_Device(id);
        else if (c.when == LastFrameCase::LastFrameUnread)
            sim(0).setPaused(true); // the controller takes the last frame only after the close
    };
    if (c.when == LastFrameCase::LastFrameTakenReplyLost)
        sim(0).injectFault(trxsim::SimulatorServer::Fault::Silence, 0x14, 1, 3);
    // Without an idle time-out a paused controller still receives a whole
    // request and holds it there unanswered (with one it would stop reading
    // at once, and the frame could be anywhere on its way).
    if (c.when == LastFrameCase::LastFrameUnread)
        sim(0).setIdleTimeoutMs(0);
    ASSERT_EQ(TRX7150_Set_Progress_Callback(id, Progress::report, &progress), 0);

    auto download = std::async(std::launch::async, [&] { return TRX7150_Download_File(id, path.c_str(), 2); });
    if (c.when == LastFrameCase::LastFrameUnread) {
        // The whole last frame has reached the controller, which is paused
        // before it looks at it. (Every request passes the pause check, so
        // the count means something only once the pause is on.)
        ASSERT_TRUE(waitUntil([&] { return sim(0).isPaused() && sim(0).connectionsHeldByPause() == 1; }));
        ASSERT_EQ(TRX7150_Close_Device(id), 0);
        EXPECT_EQ(download.get(), c.result);
        sim(0).setPaused(false);
        ASSERT_TRUE(waitUntil([&] { return codesSeenBy(0).size() == 4; }));
    } else if (c.when == LastFrameCase::LastFrameTakenReplyLost) {
        ASSERT_TRUE(waitUntil([&] { return codesSeenBy(0).size() == 4; }));
        ASSERT_EQ(TRX7150_Close_Device(id), 0);
        EXPECT_EQ(download.get(), c.result);
    } else {
        EXPECT_EQ(download.get(), c.result);
        EXPECT_EQ(codesSeenBy(0).size(), 3u);
    }

    // The stored-program list, read as a caller would after the failure.
    ASSERT_EQ(TRX7150_Open_Device(id, "127.0.0.1", port(0)), 0);
    machine_status status{};
    ASSERT_EQ(TRX7150_Get_Machine_Status(id, &status), 0);
    bool listed = false;
    for (const auto &name : status.file_name)
        listed = listed || std::string(name, strnlen(name, sizeof name)) == "race.elo";
    EXPECT_EQ(listed, c.stored);
    if (c.stored) {
        sim(0).withController([&](trxsim::Controller &ctl) {
            const auto &slots = ctl.programs();
            const auto it = std::find_if(slots.begin(), slots.end(), [](const auto &p) { return p.name == "race.elo"; });
            ASSERT_NE(it, slots.end());
            EXPECT_EQ(it->data, program);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, LastFrameRace,
    ::testing::Values(LastFrameCase{"CloseBeforeTheLastFrame", LastFrameCase::BeforeTheLastFrame, -5, false},
                      LastFrameCase{"CloseWhileTheLastFrameIsUnread", LastFrameCase::LastFrameUnread, -6, true},
                      LastFrameCase{"CloseAfterTheLastFrameWasTaken", LastFrameCase::LastFrameTakenReplyLost, -6, true}),
    [](const ::testing::TestParamInfo<LastFrameCase> &info) { return std::string(info.param.name); });

TEST_F(Concurrency, CloseFromTheCallbackEndsTheTransfer)
{
    openAll();
    const std::string path = m_dir.write("image.bin", fileContent(2500));
    Progress progress;
    progress.thread = std::this_thread::get_id();
    progress.during = [](int32_t id) {
        if (id == idOf(0))
            TRX7150_Close_Device(id);
    };
    ASSERT_EQ(TRX7150_Set_Progress_Callback(idOf(0), Progress::report, &progress), 0);

    EXPECT_EQ(TRX7150_Download_File(idOf(0), path.c_str(), 1), -5);
    EXPECT_EQ(progress.calls.size(), 1u);
    EXPECT_EQ(codesSeenBy(0), std::vector<uint8_t>{0x14});
    EXPECT_EQ(TRX7150_Close_Device(idOf(0)), -2);
}

} // namespace
