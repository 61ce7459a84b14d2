// The engine against the 1 ms reference runner (tests/motion/reference, the
// simulator's former stepping code): the same compiled programs from the same
// start, positions compared every 10 ms and the run times compared.
#include "frames.h"
#include "motionmodel.h"
#include "programrunner.h"

#include <trxmotion/functioncode.h>
#include <trxmotion/model.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using frames::F;
using frames::I;
using frames::record;
using Bytes = std::vector<uint8_t>;
using trxmotion::Point;

namespace {

using namespace trxmotion::code;

constexpr double SampleEvery = 0.01;   // seconds
// The reference's step for the axes. At its own 1 ms every braking ends
// about 5 ms early, which at 20 units/s is ten times the position tolerance;
// stepped at 1 us its error is well below it. Its program rows keep their
// 1 ms tick, the controller's cycle.
constexpr double ReferenceStep = 1e-6;
constexpr double PositionTolerance = 0.01;
constexpr double RunTimeTolerance = 0.005;   // share of the run time

struct Limits
{
    std::array<double, 3> min{};
    std::array<double, 3> max{};
};

struct Trace
{
    std::vector<Point> samples;   // every SampleEvery from 0
    double seconds = 0;
};

class NoInputs : public reference::ProgramRunner::Io
{
public:
    bool inputSet(int) const override { return false; }
    void setOutput(int, bool) override {}
    double homeTimeLimit(int) const override { return 60; }
};

// Steps the reference's runner by its 1 ms tick and the axes in between by
// ReferenceStep, until the program has ended and the axes stand.
Trace runReference(const Bytes &program, const Point &start, const Limits &limits)
{
    reference::MotionModel motion;
    NoInputs io;
    reference::ProgramRunner runner(motion, io);
    for (int a = 0; a < 3; ++a) {
        motion.setSoftLimits(a, limits.min[size_t(a)], limits.max[size_t(a)]);
        motion.setPosition(a, start[size_t(a)]);
    }
    runner.start("reference", program);
    Trace run;
    run.samples.push_back(start);
    const double tick = reference::MotionModel::MaxStep;
    const int perTick = int(std::lround(tick / ReferenceStep));
    const int perSample = int(std::lround(SampleEvery / tick));
    long ticks = 0;
    auto still = [&] { return motion.isIdle(0) && motion.isIdle(1) && motion.isIdle(2); };
    while ((runner.isRunning() || !still()) && ticks < 10000000) {
        runner.step(tick);
        for (int i = 0; i < perTick; ++i)
            motion.advance(ReferenceStep);
        ++ticks;
        if (ticks % perSample == 0)
            run.samples.push_back({motion.position(0), motion.position(1), motion.position(2)});
    }
    if (ticks % perSample != 0)
        run.samples.push_back({motion.position(0), motion.position(1), motion.position(2)});   // where it stands
    run.seconds = double(ticks) * tick;
    return run;
}

Trace runEngine(const Bytes &program, const Point &start, const Limits &limits)
{
    trxmotion::ModelSettings settings;
    settings.start = start;
    settings.limitMin = limits.min;
    settings.limitMax = limits.max;
    trxmotion::Model model(settings);
    model.start(program);
    Trace run;
    for (long k = 0; !model.finished(); ++k) {
        model.advanceTo(double(k) * SampleEvery);
        run.samples.push_back(model.position());
    }
    EXPECT_TRUE(model.ended()) << "the model did not end";
    run.seconds = model.runSeconds();
    return run;
}

struct ProgramCase
{
    const char *name;
    std::function<void(Bytes &)> build;
    Point start;
    Limits limits;
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.name; }

class EngineAgainstReference : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(EngineAgainstReference, SamePositionsAndRunTime)
{
    const ProgramCase &c = GetParam();
    Bytes program;
    c.build(program);
    const Trace ref = runReference(program, c.start, c.limits);
    const Trace eng = runEngine(program, c.start, c.limits);
    ASSERT_GT(ref.seconds, 0.1) << "the program should take time";
    EXPECT_NEAR(eng.seconds, ref.seconds, ref.seconds * RunTimeTolerance);
    // Past the shorter run both stand at their ends.
    const size_t n = std::max(ref.samples.size(), eng.samples.size());
    double worst = 0;
    size_t worstAt = 0;
    for (size_t k = 0; k < n; ++k) {
        const Point &r = ref.samples[std::min(k, ref.samples.size() - 1)];
        const Point &e = eng.samples[std::min(k, eng.samples.size() - 1)];
        for (size_t a = 0; a < 3; ++a) {
            const double d = std::fabs(r[a] - e[a]);
            if (d > worst) {
                worst = d;
                worstAt = k;
            }
        }
    }
    const Point &r = ref.samples[std::min(worstAt, ref.samples.size() - 1)];
    const Point &e = eng.samples[std::min(worstAt, eng.samples.size() - 1)];
    EXPECT_LE(worst, PositionTolerance) << "at t = " << double(worstAt) * SampleEvery << " s: reference (" << r[0]
                                        << ", " << r[1] << ", " << r[2] << "), engine (" << e[0] << ", " << e[1]
                                        << ", " << e[2] << ")";
}

Limits noLimits() { return Limits{}; }

Limits box(double lo, double hi)
{
    Limits l;
    l.min = {lo, lo, lo};
    l.max = {hi, hi, hi};
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EngineAgainstReference,
    ::testing::Values(
        // X and Y in one single-axis row, unequal distances: each axis on
        // its own profile, X going on alone after Y has arrived.
        ProgramCase{"XAndYInOneSingleRow",
                    [](Bytes &p) {
                        record(p, StartSingleAbs, {I(3), F(30), F(8)});
                        record(p, Wait, {});
                        record(p, StartSingleRel, {I(3), F(-12), F(25)});
                    },
                    {0, 0, 0},
                    noLimits()},
        // A line starts while Z, moved by the row before, still runs.
        ProgramCase{"LineWhileASingleMoveRuns",
                    [](Bytes &p) {
                        record(p, SetSinglePara, {I(2), F(5), F(50), F(50)});
                        record(p, SetLinePara, {F(15), F(100), F(60)});
                        record(p, StartSingleAbs, {I(4), F(0), F(0), F(12)});
                        record(p, Start2Line, {I(3), F(20), F(-10)});
                        record(p, Start2Line, {I(3), F(0), F(0)});
                        record(p, WaitAxisDone, {I(0), I(1), I(2)});
                    },
                    {0, 0, 0},
                    noLimits()},
        // Three axes set off together, each with its own settings.
        ProgramCase{"ThreeAxesTogether",
                    [](Bytes &p) {
                        record(p, SetSinglePara, {I(0), F(18), F(150), F(300)});
                        record(p, SetSinglePara, {I(1), F(9), F(40), F(40)});
                        record(p, SetSinglePara, {I(2), F(12), F(0), F(100)});
                        record(p, StartSingleRel, {I(7), F(25), F(-6), F(0.5)});
                        record(p, Start3Line, {F(-5), F(5), F(5)});
                    },
                    {1, 2, 3},
                    noLimits()},
        // Cycles: an inner block of three passes inside an outer one of two.
        ProgramCase{"Cycles",
                    [](Bytes &p) {
                        record(p, StartSingleRel, {I(1), F(4)});                 // 0
                        record(p, StartSingleRel, {I(2), F(0), F(1)});           // 1
                        record(p, WaitAxisDone, {I(0), I(1), I(0)});             // 2
                        record(p, Cycle, {I(1), I(3)});                          // 3
                        record(p, StartSingleRel, {I(1), F(-7)});                // 4
                        record(p, Cycle, {I(0), I(2)});                          // 5
                        record(p, Jump, {I(8)});                                 // 6
                        record(p, StartSingleAbs, {I(1), F(99)});                // 7
                        record(p, LocalInputJump, {I(0), I(1), I(0)});           // 8: not set, no jump
                    },
                    {0, 0, 0},
                    noLimits()},
        ProgramCase{"ArcsInXY",
                    [](Bytes &p) {
                        record(p, SetArcPara, {I(3), F(12), F(120), F(120)});
                        record(p, Start2ArcCcw, {F(0), F(10), F(0), F(0)});           // quarter
                        record(p, Start2ArcCw, {F(0), F(10), F(0), F(0)});            // full circle
                        record(p, Start2ArcCw, {F(-14), F(0), F(0), F(0)});           // spiral out
                    },
                    {10, 0, 0},
                    noLimits()},
        ProgramCase{"ArcsInXZ",
                    [](Bytes &p) {
                        record(p, SetArcPara, {I(5), F(15), F(200), F(100)});
                        record(p, Start2ArcCw, {F(10), F(0), F(5), F(0)});
                        record(p, Start2ArcCcw, {F(0), F(0), F(5), F(0)});
                    },
                    {0, 3, 0},
                    noLimits()},
        ProgramCase{"ArcsInYZ",
                    [](Bytes &p) {
                        record(p, SetArcPara, {I(6), F(10), F(100), F(100)});
                        record(p, Start2ArcCcw, {F(-4), F(4), F(0), F(0)});
                        record(p, Start2ArcCw, {F(4), F(-4), F(0), F(0)});
                    },
                    {0, 4, -4},
                    noLimits()},
        // Homing towards the switch at 0, a search from 0, then a move.
        // (Neither ends on a whole millisecond, where a microsecond either
        // way decides the tick the next row runs at.)
        ProgramCase{"Homing",
                    [](Bytes &p) {
                        record(p, SetHomePara, {I(0), F(19), F(400), I(1)});
                        record(p, SetHomePara, {I(1), F(12), F(100), I(2)});
                        record(p, StartSingleHome, {I(0), F(0)});
                        record(p, StartSingleHome, {I(1), F(0)});
                        record(p, WaitAxisHomeDone, {I(0), I(1), I(1)});
                        record(p, StartSingleRel, {I(3), F(3), F(-2)});
                    },
                    {25, 0, 0},
                    noLimits()},
        // Sleeps hold the program; the motion before them runs on.
        ProgramCase{"Sleeps",
                    [](Bytes &p) {
                        record(p, StartSingleAbs, {I(1), F(10)});
                        record(p, Sleep, {I(250)});
                        record(p, StartSingleAbs, {I(2), F(0), F(6)});
                        record(p, Wait, {});
                        record(p, Sleep, {I(400)});
                        record(p, LocalOutputOp, {I(1), I(1)});
                        record(p, StartSingleRel, {I(1), F(-3)});
                    },
                    {0, 0, 0},
                    noLimits()},
        // Moves cut back at soft limits: a single-axis target, a line that
        // ends where its first axis meets a limit, an arc stopped where it
        // crosses one.
        ProgramCase{"CutBackAtSoftLimits",
                    [](Bytes &p) {
                        record(p, StartSingleAbs, {I(1), F(40)});
                        record(p, Wait, {});
                        record(p, StartSingleAbs, {I(1), F(0)});
                        record(p, Start2Line, {I(3), F(-30), F(40)});
                        record(p, WaitAxisDone, {I(0), I(1), I(0)});
                        record(p, StartSingleAbs, {I(3), F(10), F(0)});
                        record(p, Wait, {});
                        record(p, SetArcPara, {I(3), F(10), F(100), F(100)});
                        record(p, Start2ArcCcw, {F(-10), F(0), F(0), F(0)});
                    },
                    {0, 0, 0},
                    box(-20, 6)},
        // Pause, resume and stop rows on a line and a single-axis move.
        ProgramCase{"PauseResumeStop",
                    [](Bytes &p) {
                        record(p, Start2Line, {I(3), F(30), F(10)});
                        record(p, Sleep, {I(300)});
                        record(p, PauseRun, {I(7), I(-1), I(-1)});
                        record(p, Sleep, {I(500)});
                        record(p, ResumeRun, {I(0), I(-1), I(-1)});
                        record(p, StartSingleRel, {I(4), F(0), F(0), F(50)});
                        record(p, Sleep, {I(600)});
                        record(p, StopRun, {I(2), I(-1), I(-1)});
                    },
                    {0, 0, 0},
                    noLimits()}),
    [](const ::testing::TestParamInfo<ProgramCase> &i) { return std::string(i.param.name); });

} // namespace
