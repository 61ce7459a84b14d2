/*
 * Runs small programs built row by row through ProgramRunner and checks where the axes end, which
 * outputs are on and whether the run is over. Two clocks are kept in step by hand: runner.step
 * executes rows and motion.advance moves the axes, both by 1 ms where a test needs motion. The
 * runner reaches the axes through the MotionModel and the inputs and outputs through FakeIo. A
 * table covers programs judged by their end state, while single tests look at moments in mid-run
 * such as a sleep or a pause. The last tests send programs to a Controller as frames and start,
 * stop and delete them there.
 */
#include "frames.h"

#include "trxsim/controller.h"
#include "trxsim/motionmodel.h"
#include "trxsim/programrunner.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using frames::F;
using frames::I;
using trxsim::Controller;
using trxsim::MotionModel;
using trxsim::ProgramRunner;
using Bytes = std::vector<uint8_t>;

namespace {

// Row codes, grouped by their high byte: 0x1xx settings, 0x2xx motion, 0x3xx flow, 0x4xx outputs.
// The enum is unscoped, so its names go to record in the same way as raw numbers such as 0x999.
enum : uint16_t {
    SetLinePara = 0x101,
    SetArcPara = 0x102,
    SetSinglePara = 0x103,
    SetHomePara = 0x104,
    StartSingleRel = 0x201,
    StartSingleAbs = 0x202,
    Start2Line = 0x203,
    Start3Line = 0x204,
    ArcCw = 0x205,
    PauseRun = 0x206,
    ResumeRun = 0x207,
    StopRun = 0x208,
    WaitAxisDone = 0x209,
    StartSingleHome = 0x20A,
    ArcCcw = 0x20B,
    WaitAxisHomeDone = 0x20C,
    Sleep = 0x301,
    Wait = 0x302,
    Jump = 0x303,
    Cycle = 0x304,
    LocalInputJump = 0x305,
    Exit = 0x307,
    LocalOutputOp = 0x401,
};

class FakeIo : public ProgramRunner::Io
{
public:
    // At most one input is on, the one numbered setInput; the default -1 leaves inputs 0 and up
    // off.
    bool inputSet(int input) const override { return input == setInput; }
    void setOutput(int output, bool on) override
    {
        // Numbers outside 0 to 3 are dropped, because size_t of a negative number would index far
        // beyond the array.
        if (output >= 0 && output < 4)
            outputs[size_t(output)] = on;
    }
    double homeTimeLimit(int) const override { return 0; }
    int setInput = -1;
    std::array<bool, 4> outputs{};
};

// One program and the state it must leave behind. An outputs value of {} means all four off, since
// the array is then filled with false.
struct ProgramCase {
    const char *name;
    std::function<void(Bytes &)> build;
    std::array<double, 3> end;
    std::array<bool, 4> outputs;
    double maxSeconds; // the program and its motion finish within this
};

class ProgramRun : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ProgramRun, EndsWhereTheProgramSays)
{
    const ProgramCase &c = GetParam();
    MotionModel motion;
    FakeIo io;
    io.setInput = 1;
    ProgramRunner runner(motion, io);
    Bytes prog;
    c.build(prog);
    runner.start("t.elo", prog);
    double t = 0;
    // A program can end while its last move still runs, as in the first case, which has no wait
    // after its final row, so the loop also waits for the axes. maxSeconds keeps a program that
    // does not end from hanging the test.
    while (t < c.maxSeconds && (runner.isRunning() || !motion.isIdle(0) || !motion.isIdle(1) || !motion.isIdle(2))) {
        runner.step(0.001);
        motion.advance(0.001);
        t += 0.001;
    }
    EXPECT_FALSE(runner.isRunning()) << "still running after " << t << " s";
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(motion.position(a), c.end[size_t(a)], 1e-4) << "axis " << a;
    EXPECT_EQ(io.outputs, c.outputs);
}

using namespace frames;

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramRun,
    ::testing::Values(
        ProgramCase{"SettingsMovesLineArcOutput",
                    [](Bytes &p) {
                        // Settings rows name one axis by its index, here 0 and then 1, whereas the
                        // single-axis move rows below take a bit mask of axes.
                        record(p, SetSinglePara, {I(0), F(50), F(500), F(500)});
                        record(p, SetSinglePara, {I(1), F(50), F(500), F(500)});
                        record(p, SetLinePara, {F(40), F(400), F(400)});
                        record(p, SetArcPara, {I(3), F(30), F(300), F(300)});
                        // Mask 3 has bits 0 and 1 set, so axes 0 and 1 go to 10 and 5 and the 99
                        // for axis 2 must be ignored. If it were taken, the last row would leave
                        // axis 2 at 99 - 3 = 96 instead of -3.
                        record(p, StartSingleAbs, {I(3), F(10), F(5), F(99)});
                        record(p, WaitAxisDone, {I(0), I(1), I(2)});
                        record(p, Start2Line, {I(3), F(20), F(15), F(77)});
                        // The end point comes first, then the centre: from (20, 15) around (10,
                        // 15) with radius 10 to (10, 25), a quarter turn counter-clockwise. No
                        // wait row stands before it, so the arc itself has to start from the end
                        // of the line.
                        record(p, ArcCcw, {F(10), F(25), F(10), F(15)});
                        record(p, WaitAxisDone, {I(0), I(1), I(2)});
                        record(p, LocalOutputOp, {I(2), I(1)});
                        record(p, StartSingleRel, {I(4), F(0), F(0), F(-3)});
                    },
                    {10, 25, -3},
                    {false, false, true, false},
                    10},
        ProgramCase{"MotionRowsWaitForBusyAxes",
                    [](Bytes &p) {
                        // There are no WaitAxisDone rows here, so all three moves want axis 0 and
                        // each has to hold the program until the move before it is done.
                        record(p, StartSingleAbs, {I(1), F(4)});
                        record(p, StartSingleRel, {I(1), F(1)});
                        record(p, Start3Line, {F(1), F(2), F(3)});
                    },
                    {1, 2, 3},
                    {},
                    10},
        ProgramCase{"CycleRepeatsTheBlock",
                    [](Bytes &p) {
                        record(p, StartSingleRel, {I(1), F(1)});
                        record(p, WaitAxisDone, {I(0), I(0), I(0)});
                        // Goes back to row 0 until the block has run three times in all: axis 0
                        // ends at 3 x 1 = 3. Three repeats on top of the first pass would give 4.
                        record(p, Cycle, {I(0), I(3)});
                        record(p, StartSingleRel, {I(2), F(0), F(2)});
                    },
                    {3, 2, 0},
                    {},
                    10},
        ProgramCase{"JumpSkipsRows",
                    [](Bytes &p) {
                        // Rows count from 0, so the jump lands on the third row and axis 0 never
                        // gets its move to 99.
                        record(p, Jump, {I(2)});
                        record(p, StartSingleAbs, {I(1), F(99)});
                        record(p, StartSingleAbs, {I(2), F(0), F(7)});
                    },
                    {0, 7, 0},
                    {},
                    10},
        ProgramCase{"ExitEndsEarly",
                    [](Bytes &p) {
                        record(p, LocalOutputOp, {I(0), I(1)});
                        // Output 0 on shows that the row before Exit ran, and output 1 off that
                        // the row after it did not.
                        record(p, Exit, {});
                        record(p, LocalOutputOp, {I(1), I(1)});
                    },
                    {0, 0, 0},
                    {true, false, false, false},
                    1},
        ProgramCase{"InputJumpFollowsTheInput",
                    [](Bytes &p) {
                        record(p, LocalInputJump, {I(0), I(1), I(3)}); // IN0 not set: no jump
                        // Row 3 is the last LocalOutputOp, so output 3 comes on and the row for
                        // output 0 is skipped.
                        record(p, LocalInputJump, {I(1), I(1), I(3)}); // IN1 set: jump
                        record(p, LocalOutputOp, {I(0), I(1)});
                        record(p, LocalOutputOp, {I(3), I(1)});
                    },
                    {0, 0, 0},
                    {false, false, false, true},
                    1},
        ProgramCase{"ArcCwInTheXzPlane",
                    [](Bytes &p) {
                        // Mask 5 has bits 0 and 2 set, which puts the arc in the plane of axes 0
                        // and 2; axis 1 must stay at 0.
                        record(p, SetArcPara, {I(5), F(20), F(200), F(200)});
                        record(p, StartSingleAbs, {I(1), F(5)});
                        record(p, ArcCw, {F(10), F(0), F(5), F(0)});
                    },
                    {10, 0, 0},
                    {},
                    10},
        ProgramCase{"HomingThenMove",
                    [](Bytes &p) {
                        record(p, SetHomePara, {I(0), F(20), F(400), I(2)});
                        record(p, StartSingleHome, {I(0), F(0)});
                        record(p, WaitAxisHomeDone, {I(0), I(0), I(0)});
                        // A relative move, so it ends at 2 only if homing has left axis 0 at
                        // position 0.
                        record(p, StartSingleRel, {I(1), F(2)});
                    },
                    {2, 0, 0},
                    {},
                    10},
        ProgramCase{"UnknownAndEmptyRowsDoNothing",
                    [](Bytes &p) {
                        // None of these four codes is in the enum, and 0x20D and 0x402 lie just
                        // past the last known code of their group. They must neither act nor end
                        // the program: axis 0 still gets its move to 1 from the final row.
                        record(p, 0, {I(5), I(5), I(5), I(5)});
                        record(p, 0x20D, {I(1), F(1), F(1), F(1)});
                        record(p, 0x999, {I(1)});
                        record(p, 0x402, {I(1), I(1), I(1)});
                        record(p, StartSingleAbs, {I(1), F(1)});
                    },
                    {1, 0, 0},
                    {},
                    5}),
    [](const ::testing::TestParamInfo<ProgramCase> &i) { return std::string(i.param.name); });

TEST(ProgramRunner, SleepHoldsTheProgram)
{
    MotionModel motion;
    FakeIo io;
    ProgramRunner runner(motion, io);
    Bytes p;
    record(p, Sleep, {I(500)});
    record(p, LocalOutputOp, {I(1), I(1)});
    runner.start("s.elo", p);
    // 450 steps of 1 ms make 0.45 s, short of the 500 ms sleep, and the next 100 reach 0.55 s,
    // past it. The 50 ms on either side keep rounding in the summed steps from deciding the
    // result.
    for (int i = 0; i < 450; ++i)
        runner.step(0.001);
    EXPECT_FALSE(io.outputs[1]);
    EXPECT_TRUE(runner.isRunning());
    for (int i = 0; i < 100; ++i)
        runner.step(0.001);
    EXPECT_TRUE(io.outputs[1]);
    EXPECT_FALSE(runner.isRunning());
}

// A run starts from the controller's own settings: what an earlier run set
// does not carry over (a program run in parts repeats its settings).
TEST(ProgramRunner, EachRunStartsFromTheDefaultSettings)
{
    MotionModel motion;
    FakeIo io;
    ProgramRunner runner(motion, io);
    Bytes first;
    record(first, SetLinePara, {F(90), F(900), F(900)});
    record(first, SetSinglePara, {I(0), F(70), F(700), F(700)});
    record(first, SetArcPara, {I(5), F(60), F(600), F(600)});
    runner.start("a.elo", first);
    // One step is enough for all three settings rows and the end of the program, as such rows take
    // no program time.
    runner.step(0.001);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_FLOAT_EQ(runner.lineSettings().speed, 90);

    Bytes second;
    record(second, Wait, {});
    runner.start("b.elo", second);
    // No step has been made since start, so the reset must happen in start itself. The first run
    // set other values for all four: 90, 70, 600 and plane mask 5.
    EXPECT_FLOAT_EQ(runner.lineSettings().speed, 20);
    EXPECT_FLOAT_EQ(runner.singleSettings(0).speed, 20);
    EXPECT_FLOAT_EQ(runner.arcSettings().acc, 200);
    EXPECT_EQ(runner.arcPlane(), 3u);
}

TEST(ProgramRunner, PauseAndResumeRows)
{
    MotionModel motion;
    FakeIo io;
    ProgramRunner runner(motion, io);
    Bytes p;
    record(p, Start2Line, {I(3), F(100), F(0)});
    record(p, PauseRun, {I(7), I(-1), I(-1)});
    record(p, Sleep, {I(2000)});
    record(p, ResumeRun, {I(7), I(-1), I(-1)});
    runner.start("p.elo", p);
    // One second of running lies inside the 2000 ms sleep, so the line is still paused. The pause
    // row directly follows the move, which is why axis 0 has covered less than 1 of its 100.
    for (int i = 0; i < 1000; ++i) {
        runner.step(0.001);
        motion.advance(0.001);
    }
    EXPECT_TRUE(motion.axisStatus(0) & MotionModel::Paused);
    EXPECT_LT(motion.position(0), 1);
    // The sleep ends about 2 s into the run, which leaves some 9 s for the rest of the line; at
    // the default line speed of 20 the 100 takes a little over 5 s.
    for (int i = 0; i < 10000; ++i) {
        runner.step(0.001);
        motion.advance(0.001);
    }
    EXPECT_DOUBLE_EQ(motion.position(0), 100);
}

TEST(ProgramRunner, EndlessJumpDoesNotStallTheClock)
{
    MotionModel motion;
    FakeIo io;
    ProgramRunner runner(motion, io);
    Bytes p;
    // The row jumps to itself and never waits for anything, so step has to limit how many rows it
    // runs in one call; otherwise the call below would not return.
    record(p, Jump, {I(0)});
    runner.start("loop.elo", p);
    runner.step(0.001);
    EXPECT_TRUE(runner.isRunning());
    runner.stop();
    EXPECT_FALSE(runner.isRunning());
}

// ---- the controller runs stored programs ----------------------------------

class StoredProgram : public ::testing::Test
{
protected:
    void store(const std::string &name, const Bytes &program)
    {
        // The reply to a frame is expected to be as long as the frame. A failing ASSERT leaves
        // only store, not the test that called it.
        for (const Bytes &f : download(2, name, program))
            ASSERT_EQ(controller.handle(f).size(), f.size());
    }
    uint32_t deviceStatus() { return WireFormatU32(controller.statusRecord(), 40); }
    static uint32_t WireFormatU32(const std::array<uint8_t, 660> &s, size_t off)
    {
        // Little-endian, lowest byte first. Each byte is widened before the shift, because a plain
        // uint8_t becomes a signed int and a shift by 24 could reach its sign bit.
        return uint32_t(s[off]) | uint32_t(s[off + 1]) << 8 | uint32_t(s[off + 2]) << 16 | uint32_t(s[off + 3]) << 24;
    }
    Controller controller;
};

TEST_F(StoredProgram, StartRunsInAutomaticModeToItsEnd)
{
    Bytes p;
    record(p, SetLinePara, {F(50), F(500), F(500)});
    // Line rows list their coordinates for the chosen axes in order: mask 6 is axes 1 and 2, so 8
    // goes to axis 1 and -4 to axis 2. Single-axis rows instead keep one place per axis.
    record(p, Start2Line, {I(6), F(8), F(-4)});
    record(p, WaitAxisDone, {I(1), I(2), I(2)});
    record(p, LocalOutputOp, {I(0), I(1)});
    store("run.elo", p);
    EXPECT_EQ(deviceStatus(), 1u);
    controller.handle(named(0x15, "run.elo"));
    EXPECT_TRUE(controller.programRunning());
    // At speed 50 the axes cover at most 2.5 in 0.05 s, so the line of about 8.9 is still under
    // way and the status must read 2.
    controller.advance(0.05);
    EXPECT_EQ(deviceStatus(), 2u);
    controller.advance(5);
    EXPECT_EQ(deviceStatus(), 1u);
    EXPECT_DOUBLE_EQ(controller.motion().position(1), 8);
    EXPECT_DOUBLE_EQ(controller.motion().position(2), -4);
    EXPECT_TRUE(controller.output(0));
}

TEST_F(StoredProgram, StopEndsTheRunAndTheMotion)
{
    Bytes p;
    record(p, StartSingleRel, {I(1), F(500)});
    record(p, WaitAxisDone, {I(0), I(0), I(0)});
    record(p, LocalOutputOp, {I(0), I(1)});
    store("long.elo", p);
    controller.handle(named(0x15, "unknown.elo"));
    EXPECT_FALSE(controller.programRunning());
    controller.handle(named(0x15, "long.elo"));
    controller.advance(1);
    controller.handle({1, 0x16});
    EXPECT_FALSE(controller.programRunning());
    // Read before time advances again, so the status must change with the stop command itself. The
    // 2 s below then let the axis come to rest.
    EXPECT_EQ(deviceStatus(), 1u);
    controller.advance(2);
    EXPECT_TRUE(controller.motion().isIdle(0));
    // About one second at the default speed of 20 is far below 100, while the full move would go
    // to 500. Output 0 stays off because the row after the wait is never reached.
    EXPECT_LT(controller.motion().position(0), 100);
    EXPECT_FALSE(controller.output(0));
}

TEST_F(StoredProgram, DeletingTheRunningProgramStopsIt)
{
    Bytes p;
    // Ten seconds of sleep, and the test never advances the clock, so only the delete can end this
    // run.
    record(p, Sleep, {I(10000)});
    store("a.elo", p);
    controller.handle(named(0x15, "a.elo"));
    ASSERT_TRUE(controller.programRunning());
    controller.handle(named(0x18, "a.elo"));
    EXPECT_FALSE(controller.programRunning());
    EXPECT_TRUE(controller.programs()[0].name.empty());
}

} // namespace
