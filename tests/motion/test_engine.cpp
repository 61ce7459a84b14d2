// The motion engine's own parts: profiles in closed form, the timeline of a
// run, what a modelled run finds, and the clock going event by event.
#include "frames.h"

#include <trxmotion/engine.h>
#include <trxmotion/machine.h>
#include <trxmotion/functioncode.h>
#include <trxmotion/model.h>
#include <trxmotion/profile.h>
#include <trxmotion/runner.h>
#include <trxmotion/timeline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using frames::F;
using frames::I;
using frames::record;
using Bytes = std::vector<uint8_t>;
using trxmotion::Finding;
using trxmotion::Model;
using trxmotion::ModelSettings;
using trxmotion::Point;
using trxmotion::Profile;
using trxmotion::Segment;

namespace {

using namespace trxmotion::code;

// ---- profiles -----------------------------------------------------------------

struct ProfileCase
{
    // Doubles as the test's name suffix, so it must be unique in the list and made of letters,
    // digits and underscores only, as gtest requires.
    const char *name;
    // The length counts from the start distance, not from 0. v0 may be above speed. An acc or dec
    // of 0 means no ramp: the speed is there at once, or is kept up to the end.
    double v0, length, speed, acc, dec;
    double seconds;     // expected duration
    double endSpeed;    // speed at the end (0: stands there)
};

// gtest finds this by argument-dependent lookup and prints the name of a failing case instead of
// the raw bytes of the struct.
void PrintTo(const ProfileCase &c, std::ostream *os) { *os << c.name; }

class ProfileToEnd : public ::testing::TestWithParam<ProfileCase>
{
};

TEST_P(ProfileToEnd, ReachesTheEndInTheExpectedTime)
{
    const ProfileCase &c = GetParam();
    // Starts at distance 2 rather than 0, so that a profile mixing up the length to go with the
    // end distance fails.
    const Profile p = Profile::toEnd(2, c.v0, 2 + c.length, c.speed, c.acc, c.dec);
    EXPECT_NEAR(p.duration(), c.seconds, 1e-9);
    EXPECT_NEAR(p.endDistance(), 2 + c.length, 1e-9);
    EXPECT_NEAR(p.speedAt(p.duration()), c.endSpeed, 1e-6);
    // Holds also for cases that arrive moving: NoDeceleration still has 20 at its end and 0 a
    // microsecond later.
    EXPECT_EQ(p.speedAt(p.duration() + 1e-6), 0.0) << "stands after its end";
    double last = 2;
    // Samples the inside of the profile only, k = 1 to 99. The speed is above 0 there, so each
    // distance belongs to exactly one time and timeToReach can be checked as the inverse of
    // distanceAt.
    for (int k = 1; k < 100; ++k) {
        const double t = p.duration() * k / 100;
        const double s = p.distanceAt(t);
        EXPECT_GE(s, last) << "never backwards";
        // A start above the set speed is braked down, not cut off, so the bound is the larger of
        // the two: 30 for FasterThanTheSpeed, not 20.
        EXPECT_LE(p.speedAt(t), std::max(c.v0, c.speed) + 1e-9);
        EXPECT_NEAR(p.timeToReach(s), t, 1e-9) << "at " << t;
        last = s;
    }
}

// Trapezoid: 20 at 200 takes 0.1 s and 1 unit for each ramp, the other 98 units take 4.9 s,
// together 5.1 s. Triangle: half a unit at 100 reaches only 10, so 0.1 s up and 0.1 s down.
// NoAcceleration: 9 units at 20 take 0.45 s, then 0.1 s of braking over the last unit.
// BrakesThroughTheEnd: 40 squared less 2 * 200 * 1 leaves 1200, the square of the end speed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileToEnd,
    ::testing::Values(ProfileCase{"Trapezoid", 0, 100, 20, 200, 200, 5.1, 0},
                      ProfileCase{"Triangle", 0, 1, 100, 100, 100, 0.2, 0},
                      // brakes from 30 to 20 (0.1 s, 2.5), cruises 95.5, brakes 0.2 s
                      ProfileCase{"FasterThanTheSpeed", 30, 100, 20, 200, 100, 0.1 + 95.5 / 20 + 0.2, 0},
                      // too fast to stop in 0.5 at 200: drops at once to sqrt(200)
                      ProfileCase{"DropsToTheBrakingSpeed", 20, 0.5, 30, 200, 200, std::sqrt(200.0) / 200, 0},
                      // above the speed and too fast: brakes at 200 through the end
                      ProfileCase{"BrakesThroughTheEnd", 40, 1, 20, 200, 200, (40 - std::sqrt(1200.0)) / 200,
                                  std::sqrt(1200.0)},
                      ProfileCase{"NoAcceleration", 0, 10, 20, 0, 200, 0.55, 0},
                      ProfileCase{"NoDeceleration", 0, 10, 20, 200, 0, 0.55, 20},
                      ProfileCase{"NoDecelerationShort", 0, 0.5, 20, 200, 0, std::sqrt(2 * 0.5 / 200),
                                  std::sqrt(200.0)}),
    [](const ::testing::TestParamInfo<ProfileCase> &i) { return std::string(i.param.name); });

TEST(Profile, BrakeStopsShortOrAtTheEnd)
{
    // Braking from 20 at 200 takes 0.1 s and 1 unit, so it stands at 2, far short of the end at
    // 100.
    const Profile shortOf = Profile::brake(1, 20, 100, 200);
    EXPECT_NEAR(shortOf.duration(), 0.1, 1e-12);
    EXPECT_NEAR(shortOf.endDistance(), 2, 1e-12);
    // Only 0.5 of the 1 unit needed is left, so the profile is cut at 1.5 with a speed of about
    // 14.1 remaining.
    const Profile atEnd = Profile::brake(1, 20, 1.5, 200);
    EXPECT_NEAR(atEnd.endDistance(), 1.5, 1e-12);
    EXPECT_GT(atEnd.speedAt(atEnd.duration()), 0) << "reaches the end still moving";
    // The ramp to 10 at 100 takes 0.1 s and covers 0.5; ten more seconds at 10 give 100.5 at 10.1
    // s. Both directions of the lookup are checked on that pair.
    const Profile endless = Profile::endless(0, 0, 10, 100);
    EXPECT_TRUE(endless.isEndless());
    EXPECT_NEAR(endless.distanceAt(10.1), 0.5 + 10 * 10, 1e-9);
    EXPECT_NEAR(endless.timeToReach(100.5), 10.1, 1e-9);
}

// ---- the timeline of a run ------------------------------------------------------

Bytes mixedProgram()
{
    Bytes p;
    // The first value here is an axis index, 1 for Y. In the move rows below it is a bit mask: 3
    // for X and Y, 4 for Z.
    record(p, SetSinglePara, {I(1), F(8), F(80), F(80)});
    record(p, StartSingleAbs, {I(3), F(20), F(5)});            // 1: X and Y, each on its own
    record(p, StartSingleRel, {I(4), F(0), F(0), F(3)});       // 2: Z at once
    record(p, SetLinePara, {F(15), F(150), F(150)});
    record(p, Start2Line, {I(3), F(0), F(10)});                 // 4: after X and Y
    record(p, Start2ArcCcw, {F(-10), F(0), F(0), F(0)});              // 5: after the line, spiral
    // Keeps the program going until the arc is done; without it the program could end while the
    // axes still move.
    record(p, Wait, {});
    return p;
}

TEST(Timeline, AnswersWhereTheAxesAreAndWhatRuns)
{
    Model model;
    trxmotion::Timeline timeline;
    // Set before the start, so that the timeline gets the run's segments from the first one on.
    // The lambda holds a reference, so the timeline has to live as long as the model runs.
    model.setSegmentSink([&timeline](const Segment &s) { timeline.add(s); });
    model.start(mixedProgram());
    model.runToEnd();
    ASSERT_TRUE(model.ended());
    // The program ends with its last row, at the tick after the last motion.
    EXPECT_LE(timeline.endTime(), model.runSeconds());
    EXPECT_LT(model.runSeconds() - timeline.endTime(), trxmotion::Runner::Tick);

    Model stepped;
    stepped.start(mixedProgram());
    // The odd step of 37 ms samples the motions at ever different places, and the 0.1 s past the
    // end checks that the timeline goes on answering with the final position. Both sides come from
    // the same model code, so this tests the lookup, not the motion itself.
    for (double t = 0; t <= model.runSeconds() + 0.1; t += 0.037) {
        stepped.advanceTo(t);
        const Point at = timeline.positionAt(t);
        const Point expected = stepped.position();
        for (size_t a = 0; a < 3; ++a)
            ASSERT_NEAR(at[a], expected[a], 1e-9) << "axis " << a << " at " << t;
    }

    // Whatever runs between two times, and only that, with its row and kind.
    const double t1 = 1.0, t2 = 2.0;
    // Touching the window counts as running in it. Y is done after 0.725 s and X after 1.1 s, so 1
    // s to 2 s holds the tail of X and the line after it. The pointers go into the timeline's own
    // list, which must not change until the comparison is done.
    std::vector<const Segment *> expected;
    for (const Segment &s : timeline.segments())
        if (s.t0 <= t2 && s.t1 >= t1)
            expected.push_back(&s);
    const std::vector<Segment> got = timeline.between(t1, t2);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_FALSE(got.empty());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].t0, expected[i]->t0);
        EXPECT_EQ(got[i].row, expected[i]->row);
    }
    // Rows and kinds of the whole run, in the order they start (the shorter
    // first at the same start): Z of row 2, Y and X of row 1, the line of
    // row 4, the arc of row 5.
    std::vector<std::pair<int, trxmotion::MotionKind>> kinds;
    for (const Segment &s : timeline.segments())
        kinds.emplace_back(s.row, s.kind);
    using K = trxmotion::MotionKind;
    // The three moves of rows 1 and 2 start together and take 0.25 s for Z, 0.725 s for Y and 1.1
    // s for X, which gives their order here.
    const std::vector<std::pair<int, K>> want{{2, K::Single}, {1, K::Single}, {1, K::Single}, {4, K::Line}, {5, K::Arc}};
    EXPECT_EQ(kinds, want);
}

// ---- what a modelled run finds ------------------------------------------------------

struct FindingCase
{
    const char *name;
    // Appends the rows to an empty program. The row numbers in the findings count these records
    // from 0, setting and waiting rows included.
    std::function<void(Bytes &)> build;
    double limit;          // soft limits +-limit on every axis (0: none)
    // In seconds, 0 for none. StillGoingAtTheTimeLimit sets 2 for a move of 500 units, which at 20
    // units/s would need about 25.
    double timeLimit;
    // Whether the program gets to its end. A limit met does not prevent that, as the move is only
    // shortened; an endless loop, an endless wait or the time limit does.
    bool ends;
    std::vector<Finding> findings;   // kind, row, axis, positive, loopStart compared
};

void PrintTo(const FindingCase &c, std::ostream *os) { *os << c.name; }

// The position is that of the named axis where it was stopped, thus the limit itself.
Finding limitMet(int row, int axis, bool positive, double position)
{
    Finding f;
    f.kind = Finding::Kind::LimitMet;
    f.row = row;
    f.axis = axis;
    f.positive = positive;
    f.position = position;
    return f;
}

// For findings that concern the program rather than an axis. Axis, direction and position keep
// their defaults, and the test compares them only for LimitMet.
Finding other(Finding::Kind kind, int row, int loopStart = -1)
{
    Finding f;
    f.kind = kind;
    f.row = row;
    f.loopStart = loopStart;
    return f;
}

class ModelFindings : public ::testing::TestWithParam<FindingCase>
{
};

TEST_P(ModelFindings, ReportsWhatTheRunMeets)
{
    const FindingCase &c = GetParam();
    ModelSettings settings;
    // With 0 the limits stay at the defaults of ModelSettings, so the unlimited cases also cover
    // those defaults.
    if (c.limit > 0) {
        settings.limitMin = {-c.limit, -c.limit, -c.limit};
        settings.limitMax = {c.limit, c.limit, c.limit};
    }
    settings.timeLimit = c.timeLimit;
    Model model(settings);
    Bytes p;
    c.build(p);
    model.start(p);
    // Bounds the test, not the model: a model that fails to notice an endless loop ends here as a
    // failure instead of hanging the test run.
    int steps = 0;
    while (model.step())
        ASSERT_LT(++steps, 100000) << "the run does not finish";
    EXPECT_EQ(model.ended(), c.ends);
    // Also catches surplus findings, and has to stop the test because the loop indexes the model's
    // list by the expected count.
    ASSERT_EQ(model.findings().size(), c.findings.size());
    for (size_t i = 0; i < c.findings.size(); ++i) {
        const Finding &got = model.findings()[i], &want = c.findings[i];
        EXPECT_EQ(int(got.kind), int(want.kind)) << i;
        EXPECT_EQ(got.row, want.row) << i;
        if (want.kind == Finding::Kind::LimitMet) {
            EXPECT_EQ(got.axis, want.axis) << i;
            EXPECT_EQ(got.positive, want.positive) << i;
            EXPECT_NEAR(got.position, want.position, 1e-6) << i;
        }
        if (want.kind == Finding::Kind::EndlessLoop)
            EXPECT_EQ(got.loopStart, want.loopStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFindings,
    ::testing::Values(
        FindingCase{"CleanRun",
                    [](Bytes &p) {
                        record(p, StartSingleAbs, {I(3), F(5), F(-5)});
                        record(p, Wait, {});
                    },
                    10, 0, true, {}},
        FindingCase{"SingleMoveCutBackAtALimit",
                    [](Bytes &p) {
                        // Row 0 is cut from 50 to 10 and the program goes on. Row 2 stays inside
                        // and reports nothing; row 3 would take Y from 0 to -30 and is cut at -10.
                        record(p, StartSingleAbs, {I(1), F(50)});
                        record(p, Wait, {});
                        record(p, StartSingleAbs, {I(1), F(0)});
                        record(p, StartSingleRel, {I(2), F(0), F(-30)});
                    },
                    10, 0, true, {limitMet(0, 0, true, 10), limitMet(3, 1, false, -10)}},
        FindingCase{"LineEndsAtItsFirstLimit",
                    [](Bytes &p) {
                        // Y meets 10 after a quarter of the way, where X is at 1.25. The line ends
                        // there as a whole, so X does not go on to 5 and there is one finding
                        // only.
                        record(p, Start2Line, {I(3), F(5), F(40)});
                        record(p, Wait, {});
                    },
                    10, 0, true, {limitMet(0, 1, true, 10)}},
        FindingCase{"ArcStopsWhereItCrossesALimit",
                    [](Bytes &p) {
                        // The arc runs from X 4 to X -8 around the origin. Both ends have Y 0, so
                        // the crossing of Y 5 shows only along the path. X -8 lies outside too,
                        // but the arc already stands by then and only the first crossing is
                        // reported.
                        record(p, StartSingleAbs, {I(1), F(4)});
                        record(p, Start2ArcCcw, {F(-8), F(0), F(0), F(0)});   // spiral out, up through Y 5
                        record(p, Wait, {});
                    },
                    5, 0, true, {limitMet(1, 1, true, 5)}},
        FindingCase{"BackwardJumpForEver",
                    [](Bytes &p) {
                        // Each pass leaves X one unit further on, so the loop must be recognised
                        // although the position never repeats.
                        record(p, StartSingleRel, {I(1), F(1)});
                        record(p, Wait, {});
                        record(p, Jump, {I(0)});
                    },
                    0, 0, false, {other(Finding::Kind::EndlessLoop, 2, 0)}},
        FindingCase{"JumpToItselfDoesNotStall",
                    [](Bytes &p) { record(p, Jump, {I(0)}); },
                    0, 0, false, {other(Finding::Kind::EndlessLoop, 0, 0)}},
        FindingCase{"CyclesInsideAnEndlessLoop",
                    [](Bytes &p) {
                        // The finding names the jump in row 4 and its target, row 2, even though
                        // the cycle in row 3 leads back further, to row 0. Cycle rows go back a
                        // limited number of times and are not reported themselves.
                        record(p, Sleep, {I(10)});          // 0
                        record(p, Cycle, {I(0), I(3)});      // 1
                        record(p, Sleep, {I(10)});          // 2
                        record(p, Cycle, {I(0), I(2)});      // 3
                        record(p, Jump, {I(2)});             // 4
                    },
                    0, 0, false, {other(Finding::Kind::EndlessLoop, 4, 2)}},
        FindingCase{"CyclesEnd",
                    [](Bytes &p) {
                        // Two nested cycles of 4 and 2 passes jump back repeatedly, yet must not
                        // be taken for an endless loop.
                        record(p, StartSingleRel, {I(1), F(1)});
                        record(p, Wait, {});
                        record(p, Cycle, {I(0), I(4)});
                        record(p, Cycle, {I(0), I(2)});
                    },
                    0, 0, true, {}},
        // The model takes input jumps as not jumping: no loop.
        FindingCase{"InputJumpBackIsNotTaken",
                    [](Bytes &p) {
                        record(p, StartSingleRel, {I(1), F(1)});
                        record(p, LocalInputJump, {I(0), I(0), I(0)});
                        record(p, LocalInputJump, {I(1), I(1), I(0)});
                    },
                    0, 0, true, {}},
        FindingCase{"WaitsOnAPausedLineForEver",
                    [](Bytes &p) {
                        // Row 1 pauses the line and no row resumes it, so the wait in row 2 has
                        // nothing left to wait for. The model has to see this itself, as no time
                        // limit is set.
                        record(p, Start2Line, {I(3), F(30), F(30)});
                        record(p, PauseRun, {I(7), I(-1), I(-1)});
                        record(p, WaitAxisDone, {I(0), I(1), I(-1)});
                    },
                    0, 0, false, {other(Finding::Kind::HoldsForEver, 2)}},
        FindingCase{"StillGoingAtTheTimeLimit",
                    [](Bytes &p) { record(p, StartSingleRel, {I(1), F(500)}); },
                    0, 2, false, {other(Finding::Kind::TimeLimit, 0)}}),
    [](const ::testing::TestParamInfo<FindingCase> &i) { return std::string(i.param.name); });

// ---- event by event ---------------------------------------------------------------

class QuietIo : public trxmotion::Runner::Io
{
public:
    bool inputSet(int) const override { return false; }
    void setOutput(int, bool) override {}
    // Needed by the interface only: the programs run with this Io have no homing rows.
    double homeTimeLimit(int) const override { return 0; }
};

// The clock jumps from event to event: a run of seconds takes a few dozen
// steps, and advancing in one call or in many small ones ends the same.
TEST(Engine, GoesEventByEventWhateverTheCallsAdvance)
{
    Model model;
    model.start(mixedProgram());
    int steps = 0;
    while (model.step())
        ++steps;
    // At 1 ms a step this run would take more than 3000 steps, against the 40 allowed below.
    EXPECT_GT(model.runSeconds(), 3);
    EXPECT_LT(steps, 40) << "events, not milliseconds";

    // Each engine needs its own machine and runner, as these hold the state of a run. The Io holds
    // none and can be shared.
    trxmotion::Machine oneMachine, manyMachine;
    QuietIo io;
    trxmotion::Runner oneRunner(oneMachine, io), manyRunner(manyMachine, io);
    trxmotion::Engine one(oneMachine, oneRunner), many(manyMachine, manyRunner);
    oneRunner.start(mixedProgram());
    manyRunner.start(mixedProgram());
    // 0.7 s falls into the single moves of X and Y, 2.3 s into the line, and 10 s is well after
    // the end.
    for (const double until : {0.7, 2.3, 10.0}) {
        one.advanceTo(until);
        // Summed steps of 0.001 miss the target by rounding. Without the slack one more step could
        // run, and at 20 units/s that is 0.02 units, far above the tolerance.
        while (many.time() < until - 1e-9)
            many.advance(0.001);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(oneMachine.position(a), manyMachine.position(a), 1e-9) << "axis " << a << " at " << until;
    }
    EXPECT_FALSE(oneRunner.isRunning());
    EXPECT_TRUE(oneMachine.isStill());
}

// A caller stepping the clock by 1 ms (the rehearsal, the job tests) sees
// the axes stand between two motions, also when a motion ends on a whole
// millisecond that the summed steps miss by a hair: the next row runs when
// the clock next goes on.
TEST(Engine, SteppedCallerSeesTheAxesStandBetweenMotions)
{
    Bytes program;
    record(program, StartSingleAbs, {I(4), F(0), F(0), F(5)});   // 0.35 s
    record(program, Wait, {});
    record(program, StartSingleAbs, {I(4), F(0), F(0), F(0)});
    record(program, Wait, {});
    record(program, StartSingleRel, {I(1), F(1)});
    trxmotion::Machine machine;
    QuietIo io;
    trxmotion::Runner runner(machine, io);
    trxmotion::Engine engine(machine, runner);
    runner.start(program);
    std::vector<Point> rests;
    // The last row has no wait after it, so the program ends before its motion does; the loop
    // therefore also asks whether the machine is still. The cap of 2000 steps is 2 s, for a run of
    // under 1 s.
    for (int step = 0; step < 2000 && (runner.isRunning() || !machine.isStill()); ++step) {
        engine.advance(0.001);
        // Notes a standstill once, however many steps it lasts. If a call ran on into the next row
        // by itself, the machine would be moving again here and the rest at Z 5 would be missing.
        if (machine.isStill() && (rests.empty() || rests.back() != machine.positions()))
            rests.push_back(machine.positions());
    }
    // The start is not in the list, because the first advance already sets Z moving. The
    // comparison is exact: the axes have to stand on their targets, not just near them.
    const std::vector<Point> expected{{0, 0, 5}, {0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(rests, expected);
}

} // namespace
