/*
 * Simulates three axes by moving them along planned paths in small time steps. Commands check
 * their input and then add or change a Motion in m_motions; nothing moves until advance() runs.
 * For each step, stepMotion() works out the new path speed and distance, place() turns the
 * distance into m_pos and m_speed, and finish() settles the end state before the motion is
 * removed. An axis found in no motion counts as idle, so a motion may only be added once its axes
 * are free.
 */
#include "motionmodel.h"

#include <algorithm>
#include <cmath>

namespace reference {

namespace {
// Serves both as the shortest path worth starting and as the tolerance before a position counts as
// past a soft limit.
constexpr double Eps = 1e-9;
// Far above the 1e30 that usable() accepts, so no commanded path or speed can reach it.
constexpr double Endless = 1e300;
constexpr double TwoPi = 6.283185307179586476925286766559;

bool validAxis(int axis) { return axis >= 0 && axis < MotionModel::AxisCount; }

// A zero rate means that the speed changes at once, without a ramp. Negative values and NaN end up
// as zero too.
double positiveOrZero(double v) { return v > 0 ? v : 0; }
} // namespace

MotionModel::MotionModel() = default;

void MotionModel::setSoftLimits(int axis, double min, double max)
{
    if (!validAxis(axis))
        return;
    m_limitMin[axis] = min;
    m_limitMax[axis] = max;
}

// A position set during a motion would be lost, because place() recomputes it from the motion's
// start at every step; hence the idle check.
void MotionModel::setPosition(int axis, double pos)
{
    if (validAxis(axis) && isIdle(axis))
        m_pos[axis] = pos;
}

// The first match is the only one, since an axis belongs to at most one motion. The pointer goes
// into m_motions and is invalid after an erase or push_back.
MotionModel::Motion *MotionModel::motionOf(int axis)
{
    for (Motion &m : m_motions)
        if (m.mask & (1u << axis))
            return &m;
    return nullptr;
}

const MotionModel::Motion *MotionModel::motionOf(int axis) const
{
    for (const Motion &m : m_motions)
        if (m.mask & (1u << axis))
            return &m;
    return nullptr;
}

bool MotionModel::axesFree(unsigned mask) const
{
    for (const Motion &m : m_motions)
        if (m.mask & mask)
            return false;
    return true;
}

bool MotionModel::isIdle(int axis) const { return validAxis(axis) && motionOf(axis) == nullptr; }

bool MotionModel::isHoming(int axis) const
{
    const Motion *m = validAxis(axis) ? motionOf(axis) : nullptr;
    return m && m->kind == Kind::Home;
}

// With a limit of 10 and the axis at 12, a target of 15 becomes 12 (no movement), 11 stays 11 and
// 5 stays 5. With the axis at 3, a target of 15 becomes 10. Limits where max is not above min are
// off and leave the target as it is.
double MotionModel::clampToLimits(int axis, double from, double target) const
{
    const double lo = m_limitMin[axis];
    const double hi = m_limitMax[axis];
    if (!(hi > lo))
        return target;
    // Never further out than the limit, or than where the axis already is
    // when it stands outside: a move back inside is always allowed.
    if (target > hi)
        target = std::max(hi, std::min(target, from));
    if (target < lo)
        target = std::min(lo, std::max(target, from));
    return target;
}

// The distance counts from where the axis is now, not from the target of a running move: at 3 on
// the way to 10, a distance of 5 gives the target 8.
bool MotionModel::moveRelative(int axis, double distance, double speed, double acc, double dec)
{
    if (!validAxis(axis) || !usable(distance))
        return false;
    return moveAbsolute(axis, m_pos[axis] + distance, speed, acc, dec);
}

bool MotionModel::moveAbsolute(int axis, double target, double speed, double acc, double dec)
{
    if (!validAxis(axis) || !usable(target) || !usable(speed) || speed <= 0 || !usable(acc) || !usable(dec))
        return false;
    Motion *m = motionOf(axis);
    if (!m) {
        startSingle(axis, target, speed, acc, dec);
        return true;
    }
    if (m->kind != Kind::Single)
        return false;
    // A motion at standstill needs no braking, so it is dropped and replaced. It has to be erased
    // first, or the axis would belong to two motions.
    if (m->state == State::Paused || m->v <= 0) {
        const auto it = m_motions.begin() + (m - m_motions.data());
        m_motions.erase(it);
        m_speed[axis] = 0;
        startSingle(axis, target, speed, acc, dec);
        return true;
    }
    const double pos = m_pos[axis];
    const double to = clampToLimits(axis, pos, target);
    const double dir = m->delta[axis];
    // Stopping from speed v takes v * v / (2 * dec): at speed 10 and dec 50 that is a distance of
    // 1. A new target nearer than this cannot be met without overshooting, so it goes through the
    // stop below.
    const double brake = dec > 0 ? m->v * m->v / (2 * dec) : 0;
    if ((to - pos) * dir > 0 && std::fabs(to - pos) >= brake) {
        // Same direction with room to brake: carry on towards the new target.
        m->start = m_pos;
        m->length = std::fabs(to - pos);
        m->s = 0;
        m->vmax = speed;
        m->acc = positiveOrZero(acc);
        m->dec = positiveOrZero(dec);
        m->state = State::Running;
        m->pending = false;
        return true;
    }
    // Turn around: stop first, then start the new move from standstill.
    m->state = State::Stopping;
    // advance() starts the waiting target once this motion has stopped. It is stored unclamped
    // because startSingle() clamps it from the position where the axis comes to rest. A further
    // command in the meantime overwrites it.
    m->pending = true;
    m->pendingTarget = target;
    m->pendingSpeed = speed;
    m->pendingAcc = acc;
    m->pendingDec = dec;
    return true;
}

void MotionModel::startSingle(int axis, double target, double speed, double acc, double dec)
{
    const double pos = m_pos[axis];
    const double to = clampToLimits(axis, pos, target);
    // An axis already at its target, or held there by a limit, gets no motion and stays idle;
    // moveAbsolute() still reports success.
    if (std::fabs(to - pos) < Eps)
        return;
    Motion m;
    m.kind = Kind::Single;
    m.mask = 1u << axis;
    m.start = m_pos;
    m.delta[axis] = to > pos ? 1.0 : -1.0;
    m.length = std::fabs(to - pos);
    m.vmax = speed;
    m.acc = positiveOrZero(acc);
    m.dec = positiveOrZero(dec);
    m_motions.push_back(m);
}

bool MotionModel::home(int axis, double speed, double acc, int direction, double timeLimit)
{
    if (!validAxis(axis) || !usable(speed) || speed <= 0 || !usable(acc) || !axesFree(1u << axis))
        return false;
    const double sign = direction == 2 ? 1.0 : -1.0;
    const double pos = m_pos[axis];
    Motion m;
    m.kind = Kind::Home;
    m.mask = 1u << axis;
    m.start = m_pos;
    m.delta[axis] = sign;
    // The search has no planned end. It ends when the switch is passed, the time runs out or a
    // stop is commanded.
    m.length = Endless;
    m.vmax = speed;
    m.acc = positiveOrZero(acc);
    m.dec = m.acc;
    // The home switch sits at 0 when the search runs towards it, otherwise
    // a short search distance ahead.
    if ((sign < 0 && pos > 0) || (sign > 0 && pos < 0))
        m.homeSwitch = 0;
    else
        m.homeSwitch = pos + sign * HomeSearchDistance;
    m.homeLimit = usable(timeLimit) ? timeLimit : 0;
    // A new search withdraws the earlier result at once, so an axis whose search is stopped early
    // counts as not homed.
    m_homed[axis] = false;
    m_homeTimedOut[axis] = false;
    m_motions.push_back(m);
    return true;
}

bool MotionModel::line(unsigned mask, const std::array<double, 3> &targets, double speed, double acc, double dec)
{
    mask &= 7u;
    if (mask == 0 || !usable(speed) || speed <= 0 || !usable(acc) || !usable(dec) || !axesFree(mask))
        return false;
    std::array<double, 3> delta{};
    // The fraction of the line that can be run before the first axis meets its limit. Going from 0
    // to 10 with a limit at 4 gives 0.4, and every axis is shortened by the same fraction, which
    // keeps the direction. An axis already at or past the limit and heading outwards gives 0.
    double u = 1.0;
    double len2 = 0;
    for (int i = 0; i < AxisCount; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (!usable(targets[i]))
            return false;
        const double d = targets[i] - m_pos[i];
        delta[i] = d;
        len2 += d * d;
        const double lo = m_limitMin[i], hi = m_limitMax[i];
        if (hi > lo) {
            if (d > 0 && m_pos[i] + d > hi)
                u = std::min(u, m_pos[i] >= hi ? 0.0 : (hi - m_pos[i]) / d);
            if (d < 0 && m_pos[i] + d < lo)
                u = std::min(u, m_pos[i] <= lo ? 0.0 : (lo - m_pos[i]) / d);
        }
    }
    const double full = std::sqrt(len2);
    // Nothing to travel is a success without a motion. Returning here also keeps the division by
    // full below away from zero.
    if (full * u < Eps)
        return true;
    Motion m;
    m.kind = Kind::Line;
    m.mask = mask;
    m.start = m_pos;
    // The deltas form a unit vector, so s is the true distance along the line and each axis takes
    // its share of the path speed.
    for (int i = 0; i < AxisCount; ++i)
        m.delta[i] = delta[i] / full;
    m.length = full * u;
    m.vmax = speed;
    m.acc = positiveOrZero(acc);
    m.dec = positiveOrZero(dec);
    m_motions.push_back(m);
    return true;
}

bool MotionModel::arc(int a, int b, double endA, double endB, double centreA, double centreB, bool ccw,
                      double speed, double acc, double dec)
{
    if (!validAxis(a) || !validAxis(b) || a == b)
        return false;
    const unsigned mask = (1u << a) | (1u << b);
    if (!usable(endA) || !usable(endB) || !usable(centreA) || !usable(centreB) || !usable(speed) || speed <= 0
        || !usable(acc) || !usable(dec) || !axesFree(mask))
        return false;
    const double pa = m_pos[a], pb = m_pos[b];
    // The start and end radius may differ; place() then blends from r0 to r1, which makes the path
    // a spiral that still meets the end point.
    const double r0 = std::hypot(pa - centreA, pb - centreB);
    const double r1 = std::hypot(endA - centreA, endB - centreB);
    if (r0 < 1e-6 || r1 < 1e-6) {
        // No circle to follow: run straight to the end point.
        std::array<double, 3> t = m_pos;
        t[a] = endA;
        t[b] = endB;
        return line(mask, t, speed, acc, dec);
    }
    const double t0 = std::atan2(pb - centreB, pa - centreA);
    const double t1 = std::atan2(endB - centreB, endA - centreA);
    double sweep;
    if (std::hypot(endA - pa, endB - pb) < 1e-6) {
        sweep = TwoPi; // back to the start: a full circle
    } else {
        // Brings the angle into the range above 0 up to a full turn. From 0 to a quarter turn,
        // counter-clockwise gives a quarter; clockwise gives minus a quarter, which becomes three
        // quarters. The direction returns as the sign of m.sweep, while the length stays positive.
        sweep = std::fmod(ccw ? t1 - t0 : t0 - t1, TwoPi);
        if (sweep <= 0)
            sweep += TwoPi;
    }
    Motion m;
    m.kind = Kind::Arc;
    m.mask = mask;
    m.start = m_pos;
    m.a = a;
    m.b = b;
    m.ca = centreA;
    m.cb = centreB;
    m.r0 = r0;
    m.r1 = r1;
    m.theta0 = t0;
    m.sweep = ccw ? sweep : -sweep;
    // Angle times mean radius, which is the exact arc length when both radii are equal. Soft
    // limits are not checked here but during the motion, as an arc can leave the range between its
    // end points.
    m.length = sweep * (r0 + r1) / 2;
    m.vmax = speed;
    m.acc = positiveOrZero(acc);
    m.dec = positiveOrZero(dec);
    m_motions.push_back(m);
    return true;
}

void MotionModel::stop(int axis, bool immediate)
{
    if (axis == InterpolatedAxis) {
        // A line or arc is found through each of its axes. After an immediate stop the later
        // lookups find nothing, and a repeated decelerating stop changes nothing.
        for (int i = 0; i < AxisCount; ++i) {
            const Motion *m = motionOf(i);
            if (m && (m->kind == Kind::Line || m->kind == Kind::Arc))
                stop(i, immediate);
        }
        return;
    }
    if (!validAxis(axis))
        return;
    Motion *m = motionOf(axis);
    if (!m)
        return;
    // Cleared first, so that a stop during a turn-around also cancels the move that waits for it.
    m->pending = false;
    if (immediate || m->state == State::Paused || m->v <= 0) {
        m->v = 0;
        finish(*m);
        m_motions.erase(m_motions.begin() + (m - m_motions.data()));
        return;
    }
    m->state = State::Stopping;
}

void MotionModel::stopAll(bool immediate)
{
    for (int axis = 0; axis < AxisCount; ++axis)
        stop(axis, immediate);
}

void MotionModel::pause(int axis)
{
    for (Motion &m : m_motions) {
        // Homing cannot be paused, and a motion that is already stopping is left to stop.
        const bool hit = axis == InterpolatedAxis ? (m.kind == Kind::Line || m.kind == Kind::Arc)
                                                  : (validAxis(axis) && (m.mask & (1u << axis)) && m.kind != Kind::Home);
        if (hit && m.state == State::Running)
            m.state = m.v > 0 ? State::Pausing : State::Paused;
    }
}

// s and v are kept, so the motion speeds up again from its present speed and follows the rest of
// the same path.
void MotionModel::resume(int axis)
{
    for (Motion &m : m_motions) {
        const bool hit = axis == InterpolatedAxis ? (m.kind == Kind::Line || m.kind == Kind::Arc)
                                                  : (validAxis(axis) && (m.mask & (1u << axis)));
        if (hit && (m.state == State::Paused || m.state == State::Pausing))
            m.state = State::Running;
    }
}

// Positions come from the start and the distance s rather than from the previous position, so
// rounding errors do not add up and any s can be tried, as the limit search in stepMotion() does.
void MotionModel::place(const Motion &m)
{
    if (m.kind == Kind::Arc) {
        const double u = m.length > 0 ? std::min(1.0, m.s / m.length) : 1.0;
        const double th = m.theta0 + m.sweep * u;
        const double r = m.r0 + (m.r1 - m.r0) * u;
        m_pos[m.a] = m.ca + r * std::cos(th);
        m_pos[m.b] = m.cb + r * std::sin(th);
        // Tangent per unit of path: d/ds of the (spiral) arc.
        const double dr = m.length > 0 ? (m.r1 - m.r0) / m.length : 0;
        const double dth = m.length > 0 ? m.sweep / m.length : 0;
        const double da = dr * std::cos(th) - r * std::sin(th) * dth;
        const double db = dr * std::sin(th) + r * std::cos(th) * dth;
        m_speed[m.a] = m.v * std::fabs(da);
        m_speed[m.b] = m.v * std::fabs(db);
        return;
    }
    for (int i = 0; i < AxisCount; ++i) {
        if (!(m.mask & (1u << i)))
            continue;
        m_pos[i] = m.start[i] + m.delta[i] * m.s;
        m_speed[i] = m.v * std::fabs(m.delta[i]);
    }
}

void MotionModel::finish(Motion &m)
{
    // A motion that reached its end is set exactly onto its end point. One that was stopped early
    // or cut short by a limit keeps the position from the last place().
    const bool reachedEnd = m.kind != Kind::Home && !m.cutShort && m.s >= m.length;
    if (reachedEnd) {
        if (m.kind == Kind::Arc) {
            const double u = 1.0;
            m_pos[m.a] = m.ca + m.r1 * std::cos(m.theta0 + m.sweep * u);
            m_pos[m.b] = m.cb + m.r1 * std::sin(m.theta0 + m.sweep * u);
        } else {
            for (int i = 0; i < AxisCount; ++i)
                if (m.mask & (1u << i))
                    m_pos[i] = m.start[i] + m.delta[i] * m.length;
        }
    }
    for (int i = 0; i < AxisCount; ++i)
        if (m.mask & (1u << i))
            m_speed[i] = 0;
    if (m.kind == Kind::Home) {
        const int axis = m.mask == 1 ? 0 : m.mask == 2 ? 1 : 2;
        // The timeout is tested first: an axis that runs over the switch while braking after a
        // timeout still counts as timed out.
        if (m.homeTimedOut) {
            m_homeTimedOut[axis] = true;
        } else if (m.homeFound) {
            // The place where the axis came to rest becomes 0, not the switch itself, so the
            // braking distance past the switch is not kept.
            m_pos[axis] = 0;
            m_homed[axis] = true;
        }
    }
}

void MotionModel::stepMotion(Motion &m, double h)
{
    if (m.state == State::Paused)
        return;
    const std::array<double, 3> before = m_pos;
    const double sBefore = m.s;
    bool done = false;

    if (m.state == State::Stopping || m.state == State::Pausing) {
        // The distance uses the mean of the old and new speed, exact for a constant rate: from 10
        // at dec 50, a 1 ms step ends at 9.95 and covers 0.009975. Without a dec the speed drops
        // to zero in this step.
        const double vnew = m.dec > 0 ? std::max(0.0, m.v - m.dec * h) : 0.0;
        m.s += (m.v + vnew) / 2 * h;
        m.v = vnew;
        if (m.s >= m.length) {
            m.s = m.length;
            m.v = 0;
        }
        if (m.v <= 0) {
            // A pausing motion that runs into its end is finished; left as Paused, it would keep
            // the axis busy with nothing left to run.
            if (m.state == State::Stopping || m.s >= m.length)
                done = true;
            else
                m.state = State::Paused;
        }
    } else {
        const double rem = m.length - m.s;
        // The highest speed from which dec can still stop within the remaining distance: 10 for
        // dec 50 and a distance of 1. Following this curve brings the motion down to zero at its
        // end. Homing has no planned end and so no such bound.
        const double vbrake = (m.kind == Kind::Home || m.dec <= 0) ? Endless : std::sqrt(2 * m.dec * rem);
        const double vt = std::min(m.vmax, vbrake);
        double vnew;
        if (m.v < vt)
            vnew = m.acc > 0 ? std::min(vt, m.v + m.acc * h) : vt;
        else if (m.v > m.vmax)
            vnew = std::max(vt, m.dec > 0 ? m.v - m.dec * h : vt);
        else
            vnew = vt;
        const double ds = (m.v + vnew) / 2 * h;
        // A step that would cover the rest lands exactly on the end, so the motion cannot
        // overshoot or creep towards it.
        if (ds >= rem || rem <= Eps) {
            m.s = m.length;
            m.v = 0;
            done = true;
        } else {
            m.s += ds;
            m.v = vnew;
        }
    }

    place(m);

    if (m.kind == Kind::Home) {
        const int axis = m.mask == 1 ? 0 : m.mask == 2 ? 1 : 2;
        const double sign = m.delta[axis];
        // Multiplying by the direction makes one test serve both ways: the switch is found once
        // the axis is at or beyond it.
        if (!m.homeFound && (m_pos[axis] - m.homeSwitch) * sign >= 0) {
            m.homeFound = true;
            if (m.state == State::Running)
                m.state = State::Stopping;
        }
        m.homeElapsed += h;
        if (!m.homeFound && m.homeLimit > 0 && m.homeElapsed > m.homeLimit && !m.homeTimedOut) {
            m.homeTimedOut = true;
            m.state = State::Stopping;
        }
    } else {
        // Soft limits: a motion that carries an axis past a limit ends there.
        double sStop = -1;
        for (int i = 0; i < AxisCount; ++i) {
            if (!(m.mask & (1u << i)) || !(m_limitMax[i] > m_limitMin[i]))
                continue;
            // Only movement outwards counts, so an axis that starts outside its limits can travel
            // back in.
            const bool outHi = m_pos[i] > m_limitMax[i] + Eps && m_pos[i] > before[i];
            const bool outLo = m_pos[i] < m_limitMin[i] - Eps && m_pos[i] < before[i];
            if (!outHi && !outLo)
                continue;
            const double bound = outHi ? m_limitMax[i] : m_limitMin[i];
            double lo = sBefore, hi = m.s;
            if ((before[i] - bound) * (outHi ? 1 : -1) > 0) {
                hi = sBefore; // already outside: do not go on at all
            } else {
                // Halves the step's path 40 times to find the last distance still inside. place()
                // overwrites m_pos and m_speed while probing, so the real position is restored by
                // place(m) below.
                Motion probe = m;
                for (int k = 0; k < 40; ++k) {
                    probe.s = (lo + hi) / 2;
                    place(probe);
                    if ((m_pos[i] - bound) * (outHi ? 1 : -1) > 0)
                        hi = probe.s;
                    else
                        lo = probe.s;
                }
                hi = lo;
            }
            // With several axes past a limit, the earliest crossing ends the whole motion.
            sStop = sStop < 0 ? hi : std::min(sStop, hi);
        }
        if (sStop >= 0) {
            m.s = sStop;
            m.v = 0;
            place(m);
            for (int i = 0; i < AxisCount; ++i) {
                if (!(m.mask & (1u << i)) || !(m_limitMax[i] > m_limitMin[i]))
                    continue;
                // Snaps away the remainder of the search, so that axisStatus(), which compares
                // without a tolerance, reports the limit as reached.
                if (std::fabs(m_pos[i] - m_limitMax[i]) < 1e-6)
                    m_pos[i] = m_limitMax[i];
                if (std::fabs(m_pos[i] - m_limitMin[i]) < 1e-6)
                    m_pos[i] = m_limitMin[i];
            }
            m.cutShort = true;
            // A target waiting for the stop is dropped when a limit ends the motion.
            m.pending = false;
            done = true;
        }
    }

    if (done) {
        m.v = 0;
        m.done = true;
    }
}

void MotionModel::advance(double seconds)
{
    // Written this way round, the test also turns away NaN.
    if (!(seconds > 0))
        return;
    while (seconds > 0) {
        const double h = std::min(MaxStep, seconds);
        seconds -= h;
        for (Motion &m : m_motions)
            stepMotion(m, h);
        // Ended motions are taken out first and waiting targets started afterwards, because
        // startSingle() appends to m_motions and needs the axis free. The new move takes its first
        // step in the next round.
        std::vector<Motion> finished;
        for (size_t i = 0; i < m_motions.size();) {
            if (m_motions[i].done) {
                finish(m_motions[i]);
                finished.push_back(m_motions[i]);
                m_motions.erase(m_motions.begin() + long(i));
            } else {
                ++i;
            }
        }
        for (const Motion &m : finished) {
            if (m.pending) {
                const int axis = m.mask == 1 ? 0 : m.mask == 2 ? 1 : 2;
                startSingle(axis, m.pendingTarget, m.pendingSpeed, m.pendingAcc, m.pendingDec);
            }
        }
        m_time += h;
    }
}

// A stopping motion still reads as Running, and a pausing one as both Running and Paused. Exactly
// one of HomeDone and NotHomed is set, and without active limits both clear bits are.
uint32_t MotionModel::axisStatus(int axis) const
{
    if (!validAxis(axis))
        return 0;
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
    if (m && m->kind == Kind::Home)
        bits |= Homing;
    bits |= m_homed[axis] ? HomeDone : NotHomed;
    if (m_homeTimedOut[axis])
        bits |= HomeTimeout;
    const bool enabled = m_limitMax[axis] > m_limitMin[axis];
    bits |= (enabled && m_pos[axis] >= m_limitMax[axis]) ? PosLimit : PosLimitClear;
    bits |= (enabled && m_pos[axis] <= m_limitMin[axis]) ? NegLimit : NegLimitClear;
    return bits;
}

// Bit n stands for axis n: axes 0 and 2 at their lower limit give 5.
uint32_t MotionModel::limitNegWord() const
{
    uint32_t w = 0;
    for (int i = 0; i < AxisCount; ++i)
        if (axisStatus(i) & NegLimit)
            w |= 1u << i;
    return w;
}

uint32_t MotionModel::limitPosWord() const
{
    uint32_t w = 0;
    for (int i = 0; i < AxisCount; ++i)
        if (axisStatus(i) & PosLimit)
            w |= 1u << i;
    return w;
}

} // namespace reference
