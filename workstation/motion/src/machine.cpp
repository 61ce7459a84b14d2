/*
 * Simulates up to three axes moving along closed-form paths. A command checks its input and builds
 * a motion with a shape and a profile, or changes one already running; findCut then works out
 * where a soft limit stops it and schedule picks its next event. advanceTo handles the events in
 * order of time, and each one moves the motion on, gives it a new profile or finishes it.
 * Finishing writes the resting place to m_pos, reports the segment and any limit met, and may
 * start a move that was waiting. While an axis moves its place comes from its motion, and m_pos
 * holds an older value.
 */
#include "trxmotion/machine.h"

#include <algorithm>
#include <cmath>

namespace trxmotion {

namespace {
// Slack for distances: a shorter move counts as no move, and a motion is cut only once it is
// further than this beyond a limit, so rounding at the limit itself does not cut it.
constexpr double Eps = 1e-9;
constexpr double Forever = Profile::Forever;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

bool validAxis(int axis) { return axis >= 0 && axis < Machine::AxisCount; }
double positiveOrZero(double v) { return v > 0 ? v : 0; }
// The comparison of v with itself fails for NaN; the bounds shut out infinities and sizes that
// would spoil the arithmetic.
bool usable(double v) { return v == v && v < 1e30 && v > -1e30; }
} // namespace

Machine::Machine() = default;

// The pointer goes into m_motions, so it must not be used once a motion has been added or erased.
Machine::Motion *Machine::motionOf(int axis)
{
    for (Motion &m : m_motions)
        if (m.mask & (1u << axis))
            return &m;
    return nullptr;
}

const Machine::Motion *Machine::motionOf(int axis) const
{
    for (const Motion &m : m_motions)
        if (m.mask & (1u << axis))
            return &m;
    return nullptr;
}

bool Machine::axesFree(unsigned mask) const
{
    for (const Motion &m : m_motions)
        if (m.mask & mask)
            return false;
    return true;
}

bool Machine::isIdle(int axis) const { return validAxis(axis) && motionOf(axis) == nullptr; }

bool Machine::isHoming(int axis) const
{
    const Motion *m = validAxis(axis) ? motionOf(axis) : nullptr;
    return m && m->kind == MotionKind::Home;
}

// Turns a mask of one bit into an axis index: 1 gives 0, 2 gives 1, 4 gives 2. A mask of several
// bits would come out as 2, so it suits homing and single moves, not lines or arcs.
int Machine::homeAxis(const Motion &m) const { return m.mask == 1 ? 0 : m.mask == 2 ? 1 : 2; }

// The speed along the path, not that of an axis; speed() breaks it down.
double Machine::speedOf(const Motion &m) const
{
    return m.state == State::Paused ? 0.0 : m.profile.speedAt(m_time - m.t0);
}

double Machine::position(int axis) const
{
    if (!validAxis(axis))
        return 0;
    const Motion *m = motionOf(axis);
    return m ? m->shape.pointAt(distanceOf(*m))[size_t(axis)] : m_pos[size_t(axis)];
}

Point Machine::positions() const
{
    return {position(0), position(1), position(2)};
}

double Machine::speed(int axis) const
{
    const Motion *m = validAxis(axis) ? motionOf(axis) : nullptr;
    if (!m)
        return 0;
    // The path speed times the axis's share of the direction, without sign: on a line at 45
    // degrees run at 10, X and Y each show about 7.07.
    return speedOf(*m) * std::fabs(m->shape.tangentAt(distanceOf(*m))[size_t(axis)]);
}

// Ignored while the axis moves. Limits met at the new place are marked as seen, so putting an axis
// on a limit is not reported as a motion meeting it.
void Machine::setPosition(int axis, double pos)
{
    if (!isIdle(axis))
        return;
    m_pos[size_t(axis)] = pos;
    m_limitSeen[size_t(axis)] = limitBits(axis, pos);
}

// Compares without slack, so an axis exactly on a limit counts as at it. finish relies on this
// when it snaps a cut axis onto the limit.
uint32_t Machine::limitBits(int axis, double pos) const
{
    if (!limited(axis))
        return 0;
    uint32_t bits = 0;
    if (pos >= m_limitMax[size_t(axis)])
        bits |= PosLimit;
    if (pos <= m_limitMin[size_t(axis)])
        bits |= NegLimit;
    return bits;
}

void Machine::setSoftLimits(int axis, double min, double max)
{
    if (!validAxis(axis))
        return;
    m_limitMin[size_t(axis)] = min;
    m_limitMax[size_t(axis)] = max;
    // Motions under way were planned with the old limits, so each gets a new cut place and a new
    // next event. An axis that is moving has its limit bits refreshed when it finishes.
    for (Motion &m : m_motions) {
        findCut(m);
        schedule(m);
    }
    if (isIdle(axis))
        m_limitSeen[size_t(axis)] = limitBits(axis, m_pos[size_t(axis)]);
}

// With limits 0 to 100, a target of 150 from 50 becomes 100. From 120, a target of 150 becomes
// 120, so the axis stays, while 110 is kept because it leads back.
double Machine::clampToLimits(int axis, double from, double target) const
{
    if (!limited(axis))
        return target;
    const double lo = m_limitMin[size_t(axis)];
    const double hi = m_limitMax[size_t(axis)];
    // Never further out than the limit, or than where the axis already is
    // when it stands outside: a move back inside is always allowed.
    if (target > hi)
        target = std::max(hi, std::min(target, from));
    if (target < lo)
        target = std::min(lo, std::max(target, from));
    return target;
}

// ---- commands ---------------------------------------------------------------

bool Machine::moveRelative(int axis, double distance, double speed, double acc, double dec, int row)
{
    if (!validAxis(axis) || !usable(distance))
        return false;
    return moveAbsolute(axis, position(axis) + distance, speed, acc, dec, row);
}

// Works in one of three ways: from standstill it starts a new move; going the same way with room
// to brake it carries on at its present speed; otherwise it brakes and leaves the new move pending
// for finish to start. A line, arc or homing on the axis refuses the command.
bool Machine::moveAbsolute(int axis, double target, double speed, double acc, double dec, int row)
{
    if (!validAxis(axis) || !usable(target) || !usable(speed) || speed <= 0 || !usable(acc) || !usable(dec))
        return false;
    Motion *m = motionOf(axis);
    if (!m) {
        startSingle(axis, target, speed, acc, dec, row);
        return true;
    }
    if (m->kind != MotionKind::Single)
        return false;
    const double v = speedOf(*m);
    if (m->state == State::Paused || v <= 0) {
        // Cleared first, because finish would otherwise start the older waiting move on this axis
        // before the new one.
        m->pending = false;
        // finish erases the motion, so m must not be used after this call.
        finish(size_t(m - m_motions.data()), Finish::AtRest);
        startSingle(axis, target, speed, acc, dec, row);
        return true;
    }
    const double pos = position(axis);
    const double to = clampToLimits(axis, pos, target);
    const double dir = m->shape.direction()[size_t(axis)];
    // The braking distance v * v / (2 * dec): from speed 20 at dec 200 it is 1 unit. With a dec of
    // 0 the motion stops at once and needs no room.
    const double room = dec > 0 ? v * v / (2 * dec) : 0;
    if ((to - pos) * dir > 0 && std::fabs(to - pos) >= room) {
        // Same direction with room to brake: carry on towards the new target.
        const Point here = positions();
        // Reported before the fields below are overwritten, since the segment is made from the old
        // shape and profile. A stretch of no duration is left out.
        if (m_observer && m_time > m->t0)
            m_observer->segment(stretch(*m, SegmentEnd::Changed));
        m->shape = Shape::straight(here, m->shape.direction());
        m->length = std::fabs(to - pos);
        m->vmax = speed;
        m->acc = positiveOrZero(acc);
        m->dec = positiveOrZero(dec);
        m->state = State::Running;
        m->pending = false;
        m->row = row;
        m->from = here;
        m->t0 = m_time;
        // Distance counts from 0 again because the shape now begins at the present place, but the
        // speed v carries over. The cut distances belong to the old shape, so findCut has to run
        // again, and before schedule, which reads them.
        m->profile = Profile::toEnd(0, v, m->length, m->vmax, m->acc, m->dec);
        m->toEnd = true;
        m->phase = 0;
        m_lastRow = row;
        findCut(*m);
        schedule(*m);
        return true;
    }
    // Turn round: stop first, then start the new move from standstill.
    if (m->state != State::Stopping) {
        m->state = State::Stopping;
        brake(*m, SegmentEnd::Changed);
    }
    // A later move overwrites the one waiting, so the last command wins. The target is kept
    // unclamped; startSingle clamps it from where the axis comes to stand.
    m->pending = true;
    m->pendingTarget = target;
    m->pendingSpeed = speed;
    m->pendingAcc = acc;
    m->pendingDec = dec;
    m->pendingRow = row;
    return true;
}

void Machine::startSingle(int axis, double target, double speed, double acc, double dec, int row)
{
    const Point here = positions();
    const double pos = here[size_t(axis)];
    const double to = clampToLimits(axis, pos, target);
    // Nothing to travel, for instance an axis on its limit told to go further out: no motion is
    // added and the last row stays as it was, though the command still counts as accepted.
    if (std::fabs(to - pos) < Eps)
        return;
    Point dir{};
    dir[size_t(axis)] = to > pos ? 1.0 : -1.0;
    addFromRest(MotionKind::Single, 1u << axis, row, Shape::straight(here, dir), std::fabs(to - pos), speed, acc, dec);
}

void Machine::addFromRest(MotionKind kind, unsigned mask, int row, const Shape &shape, double length, double speed,
                          double acc, double dec)
{
    Motion m;
    m.kind = kind;
    m.mask = mask;
    m.row = row;
    m.shape = shape;
    m.length = length;
    m.vmax = speed;
    // A negative acceleration or deceleration becomes 0, which the profile takes as a change of
    // speed at once.
    m.acc = positiveOrZero(acc);
    m.dec = positiveOrZero(dec);
    m.profile = Profile::toEnd(0, 0, m.length, m.vmax, m.acc, m.dec);
    m.toEnd = true;
    add(m);
}

void Machine::add(Motion m)
{
    m.t0 = m_time;
    // The motion is not in m_motions yet, so this reads the resting places of its axes.
    m.from = positions();
    m.phase = 0;
    // The axes it sets moving leave whatever limit they stood at.
    for (int i = 0; i < AxisCount; ++i) {
        // Clearing the bits lets finish report a limit again when this motion ends on it. An axis
        // of a line that has no travel keeps its bits, so standing on a limit is not reported
        // anew.
        if ((m.mask & (1u << i)) && (m.shape.isArc() || m.shape.direction()[size_t(i)] != 0))
            m_limitSeen[size_t(i)] = 0;
    }
    m_lastRow = m.row;
    // schedule reads the cut distances, so findCut comes first.
    findCut(m);
    schedule(m);
    m_motions.push_back(m);
    ++m_motionChanges;
}

bool Machine::home(int axis, double speed, double acc, int direction, double timeLimit, int row)
{
    if (!validAxis(axis) || !usable(speed) || speed <= 0 || !usable(acc) || !axesFree(1u << axis))
        return false;
    // A direction of 2 searches upwards; any other value searches downwards.
    const double sign = direction == 2 ? 1.0 : -1.0;
    const Point here = positions();
    const double pos = here[size_t(axis)];
    Motion m;
    m.kind = MotionKind::Home;
    m.mask = 1u << axis;
    m.row = row;
    Point dir{};
    dir[size_t(axis)] = sign;
    m.shape = Shape::straight(here, dir);
    // A search has no end of its own. It runs until the switch, the time limit or a stop makes it
    // brake, and brake relies on this value to know there is no path end to reach.
    m.length = Forever;
    m.vmax = speed;
    m.acc = positiveOrZero(acc);
    m.dec = m.acc;
    // The home switch sits at 0 when the search runs towards it, otherwise
    // a short search distance ahead.
    const bool towardsZero = (sign < 0 && pos > 0) || (sign > 0 && pos < 0);
    const double switchAt = towardsZero ? 0.0 : pos + sign * HomeSearchDistance;
    // The distance to travel to the switch, which is positive either way: from 30 searching
    // downwards it is (0 - 30) * -1 = 30.
    m.homeSwitch = (switchAt - pos) * sign;
    m.homeStart = m_time;
    // A limit of 0 means none, as schedule sets a timeout just for values above 0.
    m.homeLimit = usable(timeLimit) ? timeLimit : 0;
    m.profile = Profile::endless(0, 0, m.vmax, m.acc);
    // The axis loses its homed state as soon as the search begins, so a search stopped before the
    // switch leaves it not homed.
    m_homed[size_t(axis)] = false;
    m_homeTimedOut[size_t(axis)] = false;
    add(m);
    return true;
}

bool Machine::line(unsigned mask, const std::array<double, 3> &targets, double speed, double acc, double dec, int row)
{
    mask &= 7u;
    if (mask == 0 || !usable(speed) || speed <= 0 || !usable(acc) || !usable(dec) || !axesFree(mask))
        return false;
    const Point here = positions();
    std::array<double, 3> delta{};
    // The share of the path that can be run before the first axis meets a limit. From (0, 0) to
    // (100, 50) with X limited to 80 it is 0.8, so the line ends at (80, 40): shorter, but in the
    // same direction. An axis at or beyond its limit and heading further out makes it 0.
    double u = 1.0;
    double len2 = 0;
    for (int i = 0; i < AxisCount; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (!usable(targets[size_t(i)]))
            return false;
        const double p = here[size_t(i)];
        const double d = targets[size_t(i)] - p;
        delta[size_t(i)] = d;
        len2 += d * d;
        if (limited(i)) {
            const double lo = m_limitMin[size_t(i)], hi = m_limitMax[size_t(i)];
            if (d > 0 && p + d > hi)
                u = std::min(u, p >= hi ? 0.0 : (hi - p) / d);
            if (d < 0 && p + d < lo)
                u = std::min(u, p <= lo ? 0.0 : (lo - p) / d);
        }
    }
    const double full = std::sqrt(len2);
    // Also catches a line with no travel at all, which would divide by zero below.
    if (full * u < Eps)
        return true;
    Point dir{};
    for (int i = 0; i < AxisCount; ++i)
        dir[size_t(i)] = delta[size_t(i)] / full;
    addFromRest(MotionKind::Line, mask, row, Shape::straight(here, dir), full * u, speed, acc, dec);
    return true;
}

bool Machine::arc(int a, int b, double endA, double endB, double centreA, double centreB, bool ccw, double speed,
                  double acc, double dec, int row)
{
    if (!validAxis(a) || !validAxis(b) || a == b)
        return false;
    const unsigned mask = (1u << a) | (1u << b);
    if (!usable(endA) || !usable(endB) || !usable(centreA) || !usable(centreB) || !usable(speed) || speed <= 0
        || !usable(acc) || !usable(dec) || !axesFree(mask))
        return false;
    const Point here = positions();
    const double pa = here[size_t(a)], pb = here[size_t(b)];
    const double r0 = std::hypot(pa - centreA, pb - centreB);
    const double r1 = std::hypot(endA - centreA, endB - centreB);
    // With no radius at the start or the end there is no angle to work from.
    if (r0 < 1e-6 || r1 < 1e-6) {
        // No circle to follow: run straight to the end point.
        std::array<double, 3> t = here;
        t[size_t(a)] = endA;
        t[size_t(b)] = endB;
        return line(mask, t, speed, acc, dec, row);
    }
    const double t0 = std::atan2(pb - centreB, pa - centreA);
    const double t1 = std::atan2(endB - centreB, endA - centreA);
    double sweep;
    if (std::hypot(endA - pa, endB - pb) < 1e-6) {
        sweep = TwoPi;   // back to the start: a full circle
    } else {
        // fmod keeps the sign, so a turn of zero or less gets a full turn added. From 90 to 0
        // degrees this gives 270 counter-clockwise and 90 clockwise. An end at the start's angle
        // but another radius gives a whole turn.
        sweep = std::fmod(ccw ? t1 - t0 : t0 - t1, TwoPi);
        if (sweep <= 0)
            sweep += TwoPi;
    }
    // The turn times the mean radius; a quarter circle of radius 10 is about 15.7 long. Unlike a
    // line, the arc is not shortened for the limits here: findArcCut sets where it is cut.
    const double length = sweep * (r0 + r1) / 2;
    addFromRest(MotionKind::Arc, mask, row,
                Shape::arc(here, a, b, centreA, centreB, r0, r1, t0, ccw ? sweep : -sweep, length), length, speed, acc,
                dec);
    return true;
}

// Stopping one axis of a line or arc stops the whole motion, as its axes share one profile.
void Machine::stop(int axis, bool immediate)
{
    if (axis == InterpolatedAxis) {
        // Goes by axis rather than over m_motions, because an immediate stop erases from it. A
        // line on X and Y comes up twice when braking; the second call finds it already stopping
        // and changes nothing.
        for (int i = 0; i < AxisCount; ++i) {
            const Motion *m = motionOf(i);
            if (m && (m->kind == MotionKind::Line || m->kind == MotionKind::Arc))
                stop(i, immediate);
        }
        return;
    }
    if (!validAxis(axis))
        return;
    Motion *m = motionOf(axis);
    if (!m)
        return;
    // A stop also drops a move that waits for this one to brake.
    m->pending = false;
    if (immediate || m->state == State::Paused || speedOf(*m) <= 0) {
        finish(size_t(m - m_motions.data()), Finish::AtRest);
        return;
    }
    if (m->state != State::Stopping) {
        m->state = State::Stopping;
        brake(*m, SegmentEnd::Changed);
    }
}

void Machine::stopAll(bool immediate)
{
    for (int axis = 0; axis < AxisCount; ++axis)
        stop(axis, immediate);
}

// Takes effect on motions that are running; one already stopping goes on braking. Homing is left
// out, both by axis and as an interpolated motion.
void Machine::pause(int axis)
{
    for (Motion &m : m_motions) {
        const bool interpolated = m.kind == MotionKind::Line || m.kind == MotionKind::Arc;
        const bool hit = axis == InterpolatedAxis
                             ? interpolated
                             : (validAxis(axis) && (m.mask & (1u << axis)) && m.kind != MotionKind::Home);
        if (!hit || m.state != State::Running)
            continue;
        if (speedOf(m) > 0) {
            m.state = State::Pausing;
            brake(m, SegmentEnd::Changed);
        } else {
            // Set before replan, whose call to schedule then leaves the motion without any event
            // until it is resumed.
            m.state = State::Paused;
            replan(m, Profile::standing(distanceOf(m)), false, SegmentEnd::Paused);
        }
    }
}

void Machine::resume(int axis)
{
    for (Motion &m : m_motions) {
        const bool interpolated = m.kind == MotionKind::Line || m.kind == MotionKind::Arc;
        const bool hit = axis == InterpolatedAxis ? interpolated : (validAxis(axis) && (m.mask & (1u << axis)));
        if (!hit || (m.state != State::Paused && m.state != State::Pausing))
            continue;
        const double s = distanceOf(m);
        const double v = speedOf(m);
        // Must no longer be Paused when replan calls schedule, or the motion would get no event
        // and stand for good. Resuming during the braking picks up from the speed it still has.
        m.state = State::Running;
        replan(m, Profile::toEnd(s, v, m.length, m.vmax, m.acc, m.dec), true, SegmentEnd::Changed);
    }
}

// ---- profiles and events ----------------------------------------------------

Segment Machine::stretch(const Motion &m, SegmentEnd end) const
{
    // Describes the motion from its last change of profile up to now. finish replaces the end
    // point with the exact resting place.
    Segment s;
    s.t0 = m.t0;
    s.t1 = m_time;
    s.row = m.row;
    s.kind = m.kind;
    s.axes = uint8_t(m.mask);
    s.end = end;
    s.shape = m.shape;
    s.profile = m.profile;
    s.from = m.from;
    s.to = positions();
    return s;
}

// Swaps the profile while the path stays the same, so the cut distances, measured along the path,
// still hold. Callers pass a profile that starts at the distance already travelled.
void Machine::replan(Motion &m, const Profile &profile, bool toEnd, SegmentEnd why)
{
    if (m_observer && m_time > m.t0)
        m_observer->segment(stretch(m, why));
    // Read before the profile and t0 change, since positions() works from them.
    m.from = positions();
    m.profile = profile;
    m.t0 = m_time;
    m.toEnd = toEnd;
    m.phase = 0;
    schedule(m);
}

void Machine::brake(Motion &m, SegmentEnd why)
{
    const double s = distanceOf(m);
    const double v = speedOf(m);
    // Whether the path ends before the braking does. At distance 98 with speed 20 and dec 100 it
    // needs 2 more units, so a path of 99 runs out first. The motion then finishes as Reached,
    // even if it was braking for a pause.
    const bool reachesEnd = m.length != Forever && m.dec > 0 && v > 0 && s + v * v / (2 * m.dec) > m.length;
    replan(m, Profile::brake(s, v, m.length, m.dec), reachesEnd, why);
}

void Machine::findCut(Motion &m) const
{
    // Two distances are kept: the trigger, a hair beyond the limit, decides whether the motion is
    // cut at all; the stop place, on the limit, is where it then ends. Homing ignores the soft
    // limits.
    m.cutTrigger = Forever;
    m.cutStop = Forever;
    if (m.kind == MotionKind::Home)
        return;
    const double from = distanceOf(m);
    if (m.shape.isArc()) {
        findArcCut(m, from, m.length);
        return;
    }
    const Point &o = m.shape.origin();
    const Point &dir = m.shape.direction();
    for (int i = 0; i < AxisCount; ++i) {
        const double d = dir[size_t(i)];
        if (!(m.mask & (1u << i)) || !limited(i) || d == 0)
            continue;
        const double x0 = o[size_t(i)] + d * from;
        double trigger, stopAt;
        if (d > 0) {
            const double hi = m_limitMax[size_t(i)];
            trigger = (hi + Eps - o[size_t(i)]) / d;
            // An axis already outside and heading further out stops where it is.
            stopAt = x0 > hi ? from : (hi - o[size_t(i)]) / d;
        } else {
            const double lo = m_limitMin[size_t(i)];
            trigger = (lo - Eps - o[size_t(i)]) / d;
            stopAt = x0 < lo ? from : (lo - o[size_t(i)]) / d;
        }
        trigger = std::max(trigger, from);
        stopAt = std::max(std::min(stopAt, trigger), from);
        // The axis that goes beyond its limit first decides for the whole motion. A path that ends
        // on the limit stays short of the trigger and is not cut.
        if (trigger <= m.length && trigger < m.cutTrigger) {
            m.cutTrigger = trigger;
            m.cutStop = stopAt;
        }
    }
}

// The first place in [sFrom, sTo] where the arc carries an axis beyond a soft
// limit (by more than a hair, and further out), and where it stops: where it
// crossed the limit, or where it set out further when it was beyond already.
void Machine::findArcCut(Motion &m, double sFrom, double sTo) const
{
    const Shape &sh = m.shape;
    const int axes[2] = {sh.axisA(), sh.axisB()};
    const double centres[2] = {sh.centreA(), sh.centreB()};
    // The larger radius bounds the whole arc, so an axis whose limits lie outside centre plus or
    // minus reach needs no search.
    const double reach = std::max(sh.radiusAt(0), sh.radiusAt(sh.arcLength()));
    bool any = false;
    bool check[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        const int i = axes[k];
        check[k] = limited(i)
                   && (centres[k] + reach > m_limitMax[size_t(i)] || centres[k] - reach < m_limitMin[size_t(i)]);
        any = any || check[k];
    }
    if (!any || !(sTo > sFrom) || sh.arcLength() <= 0)
        return;

    // Places along the arc: evenly spread, and where an axis turns (on a
    // circle at multiples of a quarter turn), so that each axis runs one
    // way between neighbours.
    const double len = sh.arcLength();
    const double sweep = sh.angleAt(len) - sh.angleAt(0);
    std::vector<double> places;
    // The angle still to run, in radians. Pieces span at most Pi / 64, so a full circle is cut
    // into 128, and there are at least 8.
    const double turns = std::fabs(sweep) * (sTo - sFrom) / len;
    const int n = std::max(8, int(std::ceil(turns / (Pi / 64))));
    places.reserve(size_t(n) + 16);
    for (int k = 0; k <= n; ++k)
        places.push_back(sFrom + (sTo - sFrom) * k / n);
    const double thFrom = sh.angleAt(sFrom), thTo = sh.angleAt(sTo);
    const double lo = std::min(thFrom, thTo), hi = std::max(thFrom, thTo);
    for (double q = std::ceil(lo / (Pi / 2)) * (Pi / 2); q < hi; q += Pi / 2) {
        const double s = (q - sh.angleAt(0)) / sweep * len;
        if (s > sFrom && s < sTo)
            places.push_back(s);
    }
    std::sort(places.begin(), places.end());

    // How far the axis is outside the limit: positive beyond it, negative within.
    auto beyond = [&](int k, bool upper, double s) {
        const int i = axes[k];
        const double x = sh.pointAt(s)[size_t(i)];
        return upper ? x - m_limitMax[size_t(i)] : m_limitMin[size_t(i)] - x;
    };
    for (int k = 0; k < 2; ++k) {
        if (!check[k])
            continue;
        for (const bool upper : {true, false}) {
            double fl = beyond(k, upper, places[0]);
            for (size_t j = 1; j < places.size(); ++j) {
                const double sl = places[j - 1], sr = places[j];
                const double fr = beyond(k, upper, sr);
                // A cut found for another axis or side comes earlier, so nothing from here on can
                // replace it.
                if (sl >= m.cutTrigger)
                    break;
                // The distance outside must also be growing: an arc that starts beyond a limit and
                // comes back in is not cut.
                if (fr > Eps && fr > fl) {
                    double trigger = sl;
                    if (fl <= Eps) {
                        // Halves the piece with a kept within the slack and b beyond it, so b ends
                        // up as the first place too far out.
                        double a = sl, b = sr;
                        for (int it = 0; it < 60; ++it) {
                            const double mid = (a + b) / 2;
                            (beyond(k, upper, mid) > Eps ? b : a) = mid;
                        }
                        trigger = b;
                    }
                    double stopAt = sl;
                    // The same search for the limit itself, taking the inner end so that the axis
                    // does not stop beyond it. When the piece already began on or outside the
                    // limit, the motion stops at its beginning.
                    if (fl < 0) {
                        double a = sl, b = trigger;
                        for (int it = 0; it < 60; ++it) {
                            const double mid = (a + b) / 2;
                            (beyond(k, upper, mid) > 0 ? b : a) = mid;
                        }
                        stopAt = a;
                    }
                    if (trigger < m.cutTrigger) {
                        m.cutTrigger = trigger;
                        m.cutStop = stopAt;
                    }
                    break;
                }
                fl = fr;
            }
        }
    }
}

void Machine::schedule(Motion &m) const
{
    m.eventTime = Forever;
    m.event = Event::None;
    if (m.state == State::Paused)
        return;
    const Profile &p = m.profile;
    auto consider = [&](double t, Event e) {
        t = std::max(t, m_time);
        // Being strict, this lets the event considered first win a tie. A cut therefore goes
        // before the end of the path, and a switch found goes before the timeout.
        if (t < m.eventTime) {
            m.eventTime = t;
            m.event = e;
        }
    };
    // A profile that brakes to a stand short of the trigger gets no cut. The event is timed for
    // the stop place, not the trigger.
    if (m.cutTrigger != Forever && p.endDistance() >= m.cutTrigger)
        consider(m.t0 + p.timeToReach(m.cutStop), Event::Cut);
    if (m.kind == MotionKind::Home) {
        if (!m.homeFound)
            consider(m.t0 + p.timeToReach(m.homeSwitch), Event::HomeSwitch);
        if (!m.homeFound && !m.homeTimedOut && m.homeLimit > 0)
            consider(m.homeStart + m.homeLimit, Event::HomeTimeout);
    }
    if (!p.isEndless())
        consider(m.t0 + p.duration(), Event::End);
    // Handling a phase change just counts on and schedules again, but it makes the start of each
    // phase a time that nextEventTime reports.
    if (m.phase + 1 < p.phaseCount())
        consider(m.t0 + p.phaseStart(m.phase + 1), Event::Phase);
}

double Machine::nextEventTime() const
{
    double t = Forever;
    for (const Motion &m : m_motions)
        t = std::min(t, m.eventTime);
    return t;
}

void Machine::advanceTo(double t)
{
    t = std::max(t, m_time);
    for (;;) {
        // An event a hair after t (a motion ending on the tick t means) is
        // handled now.
        size_t best = m_motions.size();
        // One event at a time, looking afresh after each, because handling one can erase, add or
        // reschedule motions. Of two at the same time, the one earlier in m_motions goes first.
        for (size_t i = 0; i < m_motions.size(); ++i) {
            if (m_motions[i].eventTime <= t + TimeHair
                && (best == m_motions.size() || m_motions[i].eventTime < m_motions[best].eventTime))
                best = i;
        }
        if (best == m_motions.size())
            break;
        m_time = std::max(m_time, m_motions[best].eventTime);
        handle(best);
    }
    // The clock may already stand a hair past t after such an event, and it must not go back.
    m_time = std::max(m_time, t);
}

void Machine::handle(size_t index)
{
    // This reference is no longer valid after finish, which erases the motion, so those cases do
    // nothing further with it.
    Motion &m = m_motions[index];
    switch (m.event) {
    case Event::None:
        break;
    case Event::Phase:
        ++m.phase;
        schedule(m);
        break;
    case Event::End:
        if (m.state == State::Pausing && !m.toEnd) {
            // Braked into the pause: it stands there until resumed.
            m.state = State::Paused;
            replan(m, Profile::standing(m.profile.endDistance()), false, SegmentEnd::Paused);
            break;
        }
        finish(index, m.toEnd ? Finish::Reached : Finish::AtRest);
        break;
    case Event::Cut:
        finish(index, Finish::Cut);
        break;
    case Event::HomeSwitch:
        // Keeps schedule from setting the switch event again. The axis brakes on past the switch,
        // and finish calls the place where it comes to stand 0.
        m.homeFound = true;
        if (m.state == State::Running) {
            m.state = State::Stopping;
            brake(m, SegmentEnd::Changed);
        } else {
            // Already braking, so the profile stays and just the next event is looked up.
            schedule(m);
        }
        break;
    case Event::HomeTimeout:
        m.homeTimedOut = true;
        if (m.state == State::Running) {
            m.state = State::Stopping;
            brake(m, SegmentEnd::Changed);
        } else {
            m.state = State::Stopping;
            schedule(m);
        }
        break;
    }
}

void Machine::finish(size_t index, Finish how)
{
    // A copy, since the motion is erased below while its data is still needed.
    const Motion m = m_motions[index];
    Point p = positions();
    const double s = how == Finish::Cut ? m.cutStop : distanceOf(m);
    Point place = m.shape.pointAt(s);
    // Takes the exact end of the path instead of the distance summed up by the profile, so
    // rounding does not add up from move to move.
    if (how == Finish::Reached && m.kind != MotionKind::Home)
        place = m.kind == MotionKind::Arc ? m.shape.arcEnd() : m.shape.pointAt(m.length);
    SegmentEnd end = how == Finish::Reached ? SegmentEnd::Reached
                     : how == Finish::Cut   ? SegmentEnd::Cut
                                            : SegmentEnd::Stopped;
    for (int i = 0; i < AxisCount; ++i) {
        if (!(m.mask & (1u << i)))
            continue;
        double x = place[size_t(i)];
        // The cut place may miss the limit by rounding. Snapping it makes limitBits, which has no
        // slack, see the limit as met.
        if (how == Finish::Cut && limited(i)) {
            if (std::fabs(x - m_limitMax[size_t(i)]) < 1e-6)
                x = m_limitMax[size_t(i)];
            if (std::fabs(x - m_limitMin[size_t(i)]) < 1e-6)
                x = m_limitMin[size_t(i)];
        }
        p[size_t(i)] = x;
    }
    if (m.kind == MotionKind::Home) {
        const int axis = homeAxis(m);
        // Running out of time outweighs a switch passed while braking: the axis then keeps its
        // position and is not homed.
        if (m.homeTimedOut) {
            m_homeTimedOut[size_t(axis)] = true;
            end = SegmentEnd::HomeTimedOut;
        } else if (m.homeFound) {
            p[size_t(axis)] = 0;
            m_homed[size_t(axis)] = true;
            end = SegmentEnd::Homed;
        }
    }
    Segment seg = stretch(m, end);
    seg.to = p;
    // The motion goes and m_pos is written before the observer is called, so an observer asking
    // for positions finds the axes standing at their new places.
    m_motions.erase(m_motions.begin() + long(index));
    ++m_motionChanges;
    for (int i = 0; i < AxisCount; ++i) {
        if (m.mask & (1u << i))
            m_pos[size_t(i)] = p[size_t(i)];
    }
    if (m_observer)
        m_observer->segment(seg);
    for (int i = 0; i < AxisCount; ++i) {
        if (!(m.mask & (1u << i)))
            continue;
        const uint32_t bits = limitBits(i, m_pos[size_t(i)]);
        // Just the limits not yet seen are reported. add cleared the bits of the axes it moved, so
        // each motion that ends on a limit reports it once.
        const uint32_t met = bits & ~m_limitSeen[size_t(i)];
        m_limitSeen[size_t(i)] = bits;
        if (m_observer && (met & NegLimit))
            m_observer->limitMet(i, false, m_pos[size_t(i)], m.row, m_time);
        if (m_observer && (met & PosLimit))
            m_observer->limitMet(i, true, m_pos[size_t(i)], m.row, m_time);
    }
    // A cut drops the waiting move. This comes last, so the old motion's segment and limits are
    // reported before the new one starts.
    if (m.pending && how != Finish::Cut)
        startSingle(homeAxis(m), m.pendingTarget, m.pendingSpeed, m.pendingAcc, m.pendingDec, m.pendingRow);
}

// ---- status -------------------------------------------------------------------

uint32_t Machine::axisStatus(int axis) const
{
    if (!validAxis(axis))
        return 0;
    // An axis braking into a pause shows both Running and Paused. For each limit either the met or
    // the clear bit is set, judged by the present position, even in mid-motion.
    uint32_t bits = 0;
    const Motion *m = motionOf(axis);
    if (!m)
        bits |= Stopped;
    else if (m->state == State::Paused)
        bits |= Paused;
    else if (m->state == State::Pausing)
        bits |= Running | Paused;
    else
        bits |= Running;
    if (m && m->kind == MotionKind::Home)
        bits |= Homing;
    bits |= m_homed[size_t(axis)] ? HomeDone : NotHomed;
    if (m_homeTimedOut[size_t(axis)])
        bits |= HomeTimeout;
    const uint32_t limits = limitBits(axis, position(axis));
    bits |= (limits & PosLimit) ? PosLimit : PosLimitClear;
    bits |= (limits & NegLimit) ? NegLimit : NegLimitClear;
    return bits;
}

// Gathers one limit bit over the axes: bit 0 for the first axis, bit 1 for the second, bit 2 for
// the third.
uint32_t Machine::limitWord(uint32_t bit) const
{
    uint32_t w = 0;
    for (int i = 0; i < AxisCount; ++i)
        if (limitBits(i, position(i)) & bit)
            w |= 1u << i;
    return w;
}

// Shows each unfinished motion, paused ones included, as if it ended now. The motions go on
// unchanged and the observer hears nothing.
std::vector<Segment> Machine::openSegments() const
{
    std::vector<Segment> out;
    for (const Motion &m : m_motions)
        out.push_back(stretch(m, SegmentEnd::Open));
    return out;
}

} // namespace trxmotion
