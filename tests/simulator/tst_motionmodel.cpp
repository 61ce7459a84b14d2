/*
 * Steps MotionModel through simulated time and compares positions, speeds, status bits and
 * durations with values worked out by hand from the motion formulas. No real time passes: the
 * model moves only when advance() is called, either in one large step or in small ones through
 * runUntilIdle(), whose callback samples the path. Each test builds its own model, so no state is
 * carried over.
 */
#include "trxsim/motionmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using trxsim::MotionModel;

namespace {

// One millisecond for each step; durations measured by runUntilIdle() are no finer than this,
// which is why they are compared with a tolerance of 0.01.
constexpr double Dt = 0.001;

// Steps the model until all axes stand still (bounded), calling `each`
// after every step.
double runUntilIdle(MotionModel &m, const std::function<void()> &each = {}, double limit = 120)
{
    // Counts simulated seconds. A model that is already idle returns 0 without a callback, and one
    // that never stops ends at the limit, so a hang shows up as a failed check.
    double t = 0;
    while (t < limit && !(m.isIdle(0) && m.isIdle(1) && m.isIdle(2))) {
        m.advance(Dt);
        t += Dt;
        if (each)
            each();
    }
    return t;
}

// ---- single-axis trapezoid ------------------------------------------------

struct ProfileCase {
    const char *name;
    double distance, speed, acc, dec;
    double peak;     // expected highest speed
    double duration; // expected time to the end
};

class SingleAxisProfile : public ::testing::TestWithParam<ProfileCase>
{
};

// Starting at 3.0 rather than 0 tells a relative move from an absolute one.
TEST_P(SingleAxisProfile, EndsAtTargetThroughThePeakSpeed)
{
    const ProfileCase &c = GetParam();
    MotionModel m;
    m.setPosition(0, 3.0);
    ASSERT_TRUE(m.moveRelative(0, c.distance, c.speed, c.acc, c.dec));
    double peak = 0;
    bool sawRunning = false;
    const double t = runUntilIdle(m, [&] {
        // speed() is expected without a sign: the Backwards case travels -50 and still has a peak
        // of 10.
        peak = std::max(peak, m.speed(0));
        sawRunning |= (m.axisStatus(0) & MotionModel::Running) != 0;
    });
    EXPECT_NEAR(m.position(0), 3.0 + c.distance, 1e-9);
    // Speed is sampled once a step, so the tip of a triangle can fall between samples. In the
    // Triangle case it changes by 100 * 0.001 = 0.1 a step, which is 1% of the peak of 10.
    EXPECT_NEAR(peak, c.peak, c.peak * 0.01);
    EXPECT_LE(peak, c.speed + 1e-9);
    EXPECT_NEAR(t, c.duration, 0.01);
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(m.speed(0), 0.0);
    EXPECT_TRUE(m.axisStatus(0) & MotionModel::Stopped);
    EXPECT_EQ(m.position(1), 0.0) << "other axes untouched";
}

// Trapezoid: T = d/v + v/(2a) + v/(2dc); triangle: peak sqrt(2 d a dc / (a + dc)).
INSTANTIATE_TEST_SUITE_P(
    Profiles, SingleAxisProfile,
    ::testing::Values(ProfileCase{"Trapezoid", 100, 20, 200, 200, 20, 100.0 / 20 + 20.0 / 400 + 20.0 / 400},
                      ProfileCase{"Backwards", -50, 10, 100, 50, 10, 50.0 / 10 + 10.0 / 200 + 10.0 / 100},
                      ProfileCase{"Triangle", 1, 100, 100, 100, 10, 0.2},
                      ProfileCase{"AsymmetricTriangle", 2, 100, 100, 300, std::sqrt(300.0),
                                  std::sqrt(300.0) / 100 + std::sqrt(300.0) / 300}),
    [](const ::testing::TestParamInfo<ProfileCase> &i) { return std::string(i.param.name); });

TEST(MotionModel, AbsoluteMoveAndRefusedArguments)
{
    MotionModel m;
    m.setPosition(1, -7);
    ASSERT_TRUE(m.moveAbsolute(1, 12.5, 50, 500, 500));
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(1), 12.5);
    // Three refusals follow: an axis outside 0 to 2, a speed of zero and a target that is not a
    // number. Axis 0 must still be idle afterwards, so a refused call may not start a move.
    EXPECT_FALSE(m.moveAbsolute(3, 1, 10, 10, 10));
    EXPECT_FALSE(m.moveAbsolute(0, 1, 0, 10, 10));
    EXPECT_FALSE(m.moveAbsolute(0, NAN, 10, 10, 10));
    EXPECT_TRUE(m.isIdle(0));
}

// ---- jog and stop ---------------------------------------------------------

TEST(MotionModel, JogRunsUntilStopAndThenDecelerates)
{
    MotionModel m;
    // The distance is far more than the test covers, which makes the move behave like an endless
    // jog.
    ASSERT_TRUE(m.moveRelative(0, 99999.0, 20, 200, 100));
    // Reaching 20 at 200 takes 0.1 s, so after 3 s the axis is cruising.
    m.advance(3.0);
    EXPECT_NEAR(m.speed(0), 20, 1e-9);
    const double atStop = m.position(0);
    m.stop(0, false);
    EXPECT_TRUE(m.axisStatus(0) & MotionModel::Running) << "still braking";
    runUntilIdle(m);
    // Braking distance is v² / (2 * dec) = 400 / 200 = 2, using the deceleration given with the
    // move.
    EXPECT_NEAR(m.position(0), atStop + 20.0 * 20.0 / (2 * 100), 0.05);
    // Checks that the rest of the jog distance is dropped by the stop and not taken up again
    // later.
    m.advance(1.0);
    EXPECT_NEAR(m.position(0), atStop + 2.0, 0.05) << "stays stopped";
}

TEST(MotionModel, ImmediateStopAndReversal)
{
    MotionModel m;
    m.moveRelative(0, 99999.0, 20, 200, 200);
    m.advance(1.0);
    const double here = m.position(0);
    m.stop(0, true);
    EXPECT_TRUE(m.isIdle(0));
    EXPECT_EQ(m.speed(0), 0.0);
    EXPECT_DOUBLE_EQ(m.position(0), here);

    // A jog the other way while moving brakes first, then turns round.
    m.moveRelative(0, 99999.0, 20, 200, 200);
    m.advance(1.0);
    // Accepted although the axis is moving. Braking takes 0.1 s and speeding up the other way
    // another 0.1 s, so 2 s later it is cruising backwards.
    ASSERT_TRUE(m.moveRelative(0, -99999.0, 20, 200, 200));
    m.advance(2.0);
    const double p1 = m.position(0);
    m.advance(0.5);
    EXPECT_LT(m.position(0), p1);
    EXPECT_NEAR(m.speed(0), 20, 1e-9);
}

// ---- lines ----------------------------------------------------------------

struct LineCase {
    const char *name;
    // One bit for each axis: 1 is X, 2 is Y and 4 is Z, so 5 means X and Z.
    unsigned mask;
    // Entries for axes outside the mask are set to 99, so a model that used them would move an
    // axis that has to stay put.
    std::array<double, 3> target;
};

class LineMove : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LineMove, AxesArriveTogetherAtPathSpeed)
{
    const LineCase &c = GetParam();
    MotionModel m;
    m.setPosition(0, 1);
    m.setPosition(1, 2);
    m.setPosition(2, 3);
    const std::array<double, 3> start{1, 2, 3};
    // Squared length of the path over the masked axes. For XY the way is 30 and 40, so the length
    // is 50.
    double len2 = 0;
    for (int a = 0; a < 3; ++a)
        if (c.mask & (1u << a))
            len2 += (c.target[a] - start[a]) * (c.target[a] - start[a]);
    ASSERT_TRUE(m.line(c.mask, c.target, 10, 100, 100));
    // -1 marks an axis that has not arrived yet. An axis outside the mask has its start as its
    // goal and counts as arrived at the first step.
    std::array<double, 3> arrival{-1, -1, -1};
    double t = 0, pathPeak = 0;
    runUntilIdle(m, [&] {
        t += Dt;
        // Path speed is the root of the summed squares: on the XY line X runs at 6 and Y at 8,
        // which gives 10.
        double v2 = 0;
        for (int a = 0; a < 3; ++a) {
            v2 += m.speed(a) * m.speed(a);
            const double goal = (c.mask & (1u << a)) ? c.target[a] : start[a];
            if (arrival[a] < 0 && std::fabs(m.position(a) - goal) < 1e-9)
                arrival[a] = t;
        }
        pathPeak = std::max(pathPeak, std::sqrt(v2));
        // Every point lies on the straight line from start to target.
        double u = -1;
        for (int a = 0; a < 3; ++a) {
            // Skips axes that do not travel, as the fraction below would divide by zero.
            if (!(c.mask & (1u << a)) || c.target[a] == start[a])
                continue;
            // The part of its way this axis has covered. On a straight line it is the same for all
            // moving axes, so each is compared with the one before; u stays at -1 until the first
            // has been seen.
            const double ua = (m.position(a) - start[a]) / (c.target[a] - start[a]);
            if (u >= 0)
                ASSERT_NEAR(ua, u, 1e-9);
            u = ua;
        }
    });
    EXPECT_NEAR(pathPeak, 10, 0.01);
    for (int a = 0; a < 3; ++a) {
        if (c.mask & (1u << a)) {
            EXPECT_DOUBLE_EQ(m.position(a), c.target[a]);
            if (c.target[a] != start[a])
                EXPECT_NEAR(arrival[a], t, 1e-9) << "axis " << a << " arrives with the others";
        } else {
            EXPECT_DOUBLE_EQ(m.position(a), start[a]) << "axis outside the mask";
        }
    }
    // Length over speed plus v/(2a) + v/(2d) = 0.05 + 0.05 for the two ramps; the XY line takes 50
    // / 10 + 0.1 = 5.1.
    EXPECT_NEAR(t, std::sqrt(len2) / 10 + 0.1, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Masks, LineMove,
                         ::testing::Values(LineCase{"XY", 3, {31, 42, 99}}, LineCase{"XZ", 5, {-20, 99, 18}},
                                           LineCase{"YZ", 6, {99, 10, -10}}, LineCase{"XYZ", 7, {5, -6, 7}}),
                         [](const ::testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

// Only the axes in the mask need to be free: with Y moving, mask 3 (X and Y) is refused, while
// mask 5 (X and Z) is accepted.
TEST(MotionModel, BusyAxesRefuseAnInterpolation)
{
    MotionModel m;
    m.moveRelative(1, 5, 10, 100, 100);
    EXPECT_FALSE(m.line(3, {1, 1, 0}, 10, 100, 100));
    EXPECT_TRUE(m.line(5, {1, 0, 1}, 10, 100, 100));
}

// ---- arcs -----------------------------------------------------------------

struct ArcCase {
    const char *name;
    bool ccw;
    double endA, endB;
    double sweep; // radians travelled
    // Tells the two senses apart where the end point cannot: the quarter and the three-quarter arc
    // both end at (2, 13), but only the clockwise one passes the bottom at 3 - 10 = -7.
    double minB;  // lowest second coordinate on the way
};

class ArcMove : public ::testing::TestWithParam<ArcCase>
{
};

// Follows the arc step by step and checks the radius, the lowest point and the length travelled,
// since the end point alone would also fit a wrong path.
TEST_P(ArcMove, StaysOnItsCircleInTheRightSense)
{
    const ArcCase &c = GetParam();
    MotionModel m;
    // Plane Y (first) / Z (second), centre (2, 3), radius 10, start at angle 0.
    m.setPosition(1, 12);
    m.setPosition(2, 3);
    ASSERT_TRUE(m.arc(1, 2, c.endA, c.endB, 2, 3, c.ccw, 20, 400, 400));
    double minB = 1e9, worst = 0, travelled = 0;
    double lastA = 12, lastB = 3;
    const double t = runUntilIdle(m, [&] {
        worst = std::max(worst, std::fabs(std::hypot(m.position(1) - 2, m.position(2) - 3) - 10));
        minB = std::min(minB, m.position(2));
        // Adds up the chords between samples. At speed 20 a chord is at most 0.02 long on a radius
        // of 10, so the difference from the true arc is far below the tolerance.
        travelled += std::hypot(m.position(1) - lastA, m.position(2) - lastB);
        lastA = m.position(1);
        lastB = m.position(2);
    });
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(minB, c.minB, 0.01);
    EXPECT_NEAR(travelled, 10 * c.sweep, 0.01);
    EXPECT_NEAR(m.position(1), c.endA, 1e-9);
    EXPECT_NEAR(m.position(2), c.endB, 1e-9);
    // Arc length over speed plus 20/800 for each ramp. The quarter arc takes 15.71 / 20 + 0.05,
    // about 0.84.
    EXPECT_NEAR(t, 10 * c.sweep / 20 + 20.0 / 400, 0.01);
    EXPECT_EQ(m.position(0), 0.0);
}

constexpr double Pi = 3.14159265358979323846;

// The full circle ends where it starts, at (12, 3); equal start and end must give a whole turn and
// not an empty move.
INSTANTIATE_TEST_SUITE_P(
    Senses, ArcMove,
    ::testing::Values(ArcCase{"QuarterCcw", true, 2, 13, Pi / 2, 3},
                      ArcCase{"ThreeQuartersCw", false, 2, 13, 3 * Pi / 2, -7},
                      ArcCase{"HalfCw", false, -8, 3, Pi, -7},
                      ArcCase{"FullCircleCcw", true, 12, 3, 2 * Pi, -7}),
    [](const ::testing::TestParamInfo<ArcCase> &i) { return std::string(i.param.name); });

// ---- pause and resume -----------------------------------------------------

struct PauseCase {
    const char *name;
    bool interpolated;
    // 0 to 2 name a single axis and 7 the running interpolation. The third case pauses a line
    // through its Y axis, and since the checks read X, the whole line has to halt.
    int pauseAxis;
};

class PauseResume : public ::testing::TestWithParam<PauseCase>
{
};

TEST_P(PauseResume, PauseHoldsAndResumeFinishes)
{
    const PauseCase &c = GetParam();
    MotionModel m;
    if (c.interpolated)
        ASSERT_TRUE(m.line(3, {40, 30, 0}, 10, 100, 100));
    else
        ASSERT_TRUE(m.moveAbsolute(0, 40, 8, 100, 100));
    m.advance(1.0);
    m.pause(c.pauseAxis);
    // Running and Paused are both set while the axis slows down; Running drops out only once it
    // stands.
    EXPECT_EQ(m.axisStatus(0) & (MotionModel::Running | MotionModel::Paused),
              MotionModel::Running | MotionModel::Paused)
        << "braking into the pause";
    // Braking from 10 at 100 takes 0.1 s, so half a second is enough to come to rest.
    m.advance(0.5);
    const double held = m.position(0);
    // A paused axis must not report Stopped, which marks a move that has ended.
    EXPECT_EQ(m.axisStatus(0) & (MotionModel::Running | MotionModel::Paused | MotionModel::Stopped),
              MotionModel::Paused);
    m.advance(5.0);
    // Exact equality is meant: the position may not creep during five paused seconds.
    EXPECT_EQ(m.position(0), held);
    EXPECT_EQ(m.speed(0), 0.0);
    EXPECT_LT(held, 40);
    m.resume(c.pauseAxis);
    runUntilIdle(m);
    // Resuming has to end on the original target, not at a point shifted by the braking distance.
    EXPECT_DOUBLE_EQ(m.position(0), 40);
    if (c.interpolated)
        EXPECT_DOUBLE_EQ(m.position(1), 30);
}

INSTANTIATE_TEST_SUITE_P(Targets, PauseResume,
                         ::testing::Values(PauseCase{"SingleAxis", false, 0}, PauseCase{"Interpolated", true, 7},
                                           PauseCase{"InterpolatedByAxis", true, 1}),
                         [](const ::testing::TestParamInfo<PauseCase> &i) { return std::string(i.param.name); });

// The axis is about 1.5 into its way of 10 when the pause for the interpolation arrives. No
// interpolation is running, so the single move has to finish as if nothing had been said.
TEST(MotionModel, PauseOfTheInterpolationLeavesSingleAxesAlone)
{
    MotionModel m;
    m.moveAbsolute(2, 10, 10, 100, 100);
    m.advance(0.2);
    m.pause(7);
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(2), 10);
}

// ---- homing ---------------------------------------------------------------

struct HomeCase {
    const char *name;
    double start;
    // 1 searches in the negative direction, 2 in the positive one.
    int direction;
    // The outermost positions expected during the search; they show that the axis really went to
    // look for the switch and did not just jump to zero.
    double minSeen, maxSeen; // where the search takes the axis
};

class Homing : public ::testing::TestWithParam<HomeCase>
{
};

TEST_P(Homing, EndsAtZeroWithTheDoneBit)
{
    const HomeCase &c = GetParam();
    MotionModel m;
    m.setPosition(1, c.start);
    // A new model counts as not homed, and the check after the first step shows that this bit
    // stays set during the search.
    EXPECT_EQ(m.axisStatus(1) & (MotionModel::NotHomed | MotionModel::HomeDone), MotionModel::NotHomed);
    ASSERT_TRUE(m.home(1, 20, 400, c.direction, 0));
    m.advance(Dt);
    EXPECT_EQ(m.axisStatus(1) & (MotionModel::Homing | MotionModel::NotHomed | MotionModel::Running),
              MotionModel::Homing | MotionModel::NotHomed | MotionModel::Running);
    double lo = c.start, hi = c.start;
    runUntilIdle(m, [&] {
        lo = std::min(lo, m.position(1));
        hi = std::max(hi, m.position(1));
    });
    // Exact zero: the axis ends on the new origin, not merely near it.
    EXPECT_EQ(m.position(1), 0.0);
    const uint32_t s = m.axisStatus(1);
    EXPECT_TRUE(s & MotionModel::HomeDone);
    EXPECT_FALSE(s & (MotionModel::NotHomed | MotionModel::Homing | MotionModel::HomeTimeout));
    EXPECT_NEAR(lo, c.minSeen, 0.6);
    EXPECT_NEAR(hi, c.maxSeen, 0.6);
}

// The first two cases run about 0.5 past zero before they return. The third starts at zero and
// travels out to about 10.5 before it comes back.
INSTANTIATE_TEST_SUITE_P(Directions, Homing,
                         ::testing::Values(HomeCase{"NegativeTowardsSwitch", 30, 1, -0.5, 30},
                                           HomeCase{"PositiveTowardsSwitch", -30, 2, -30, 0.5},
                                           HomeCase{"SearchFromZero", 0, 2, 0, 10.5}),
                         [](const ::testing::TestParamInfo<HomeCase> &i) { return std::string(i.param.name); });

TEST(MotionModel, HomingTimesOutOrIsStopped)
{
    MotionModel m;
    m.setPosition(0, 500);
    // The last argument is a time limit of 2 s. At speed 10 the axis covers only about 20 of the
    // 500 by then, so it has to give up above 470.
    ASSERT_TRUE(m.home(0, 10, 100, 1, 2.0));
    runUntilIdle(m);
    EXPECT_TRUE(m.axisStatus(0) & MotionModel::HomeTimeout);
    EXPECT_TRUE(m.axisStatus(0) & MotionModel::NotHomed);
    EXPECT_GT(m.position(0), 470);

    // The new search must clear the timeout bit of the first. Being stopped by hand then leaves
    // neither done nor timeout, and the axis still counts as not homed.
    ASSERT_TRUE(m.home(0, 10, 100, 1, 0));
    m.advance(1.0);
    m.stop(0, false);
    runUntilIdle(m);
    EXPECT_FALSE(m.axisStatus(0) & (MotionModel::HomeDone | MotionModel::HomeTimeout | MotionModel::Homing));
    EXPECT_TRUE(m.axisStatus(0) & MotionModel::NotHomed);
}

// ---- soft limits ----------------------------------------------------------

TEST(MotionModel, SoftLimitStopsAJogAndSetsTheLimitBits)
{
    MotionModel m;
    m.setSoftLimits(0, -10, 10);
    // 0x630 cuts out the four limit bits. Between the limits both clear bits are set; at a limit
    // that side's clear bit gives way to its limit bit.
    EXPECT_EQ(m.axisStatus(0) & 0x630u, MotionModel::NegLimitClear | MotionModel::PosLimitClear);
    m.moveRelative(0, 99999, 20, 200, 200);
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(0), 10);
    EXPECT_EQ(m.axisStatus(0) & 0x630u, MotionModel::PosLimit | MotionModel::NegLimitClear);
    // The limit words hold one bit for each axis, so axis 0 shows as 1 and axis 1, in the next
    // test, as 2.
    EXPECT_EQ(m.limitPosWord(), 1u);
    EXPECT_EQ(m.limitNegWord(), 0u);

    // Moving further out from the limit must not change the position, while the move back in below
    // has to work and run on to the other limit.
    m.moveRelative(0, 5, 20, 200, 200);
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(0), 10) << "no further out";
    m.moveRelative(0, -99999, 20, 200, 200);
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(0), -10);
    EXPECT_EQ(m.limitPosWord(), 0u);
    EXPECT_EQ(m.limitNegWord(), 1u);
}

TEST(MotionModel, SoftLimitEndsALineAndAnArcOnTheirPath)
{
    MotionModel m;
    m.setSoftLimits(1, -100, 5);
    // Y would reach 10 but is limited to 5, half way along, so X has to end at half of 20. Halting
    // Y alone would let X run on and leave the line.
    ASSERT_TRUE(m.line(3, {20, 10, 0}, 10, 100, 100));
    runUntilIdle(m);
    EXPECT_DOUBLE_EQ(m.position(1), 5);
    EXPECT_DOUBLE_EQ(m.position(0), 10) << "X stops where the line crosses the limit";
    EXPECT_EQ(m.limitPosWord(), 2u);

    MotionModel k;
    k.setSoftLimits(1, -100, 5);
    k.setPosition(0, 10);
    // A half circle of radius 10 over the top, from (10, 0) to (-10, 0). Y reaches 5 at 30
    // degrees, where X is about 8.66.
    ASSERT_TRUE(k.arc(0, 1, -10, 0, 0, 0, true, 10, 100, 100));
    runUntilIdle(k);
    EXPECT_NEAR(k.position(1), 5, 1e-6);
    EXPECT_NEAR(std::hypot(k.position(0), k.position(1)), 10, 1e-6) << "stopped on the circle";
    // Y is 5 a second time at 150 degrees with X negative; a positive X proves that the arc ended
    // at the first crossing.
    EXPECT_GT(k.position(0), 0);
}

} // namespace
