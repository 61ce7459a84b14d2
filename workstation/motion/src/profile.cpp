/*
 * Describes motion along a path as a short list of phases with constant acceleration, beginning at
 * distance m_s0 with speed m_v0. The static functions build a profile for a move to an end point,
 * an endless move, a braking or a standstill. The query functions walk the phases in order,
 * carrying distance and speed from one to the next, so a phase has no meaning without those before
 * it.
 */
#include "trxmotion/profile.h"

#include <algorithm>
#include <cmath>

namespace trxmotion {

namespace {

constexpr double Eps = 1e-9;

// Time to cover distance d from speed v at constant acceleration a.
double timeToCover(double d, double v, double a)
{
    if (d <= 0)
        return 0;
    double disc = v * v + 2 * a * d;
    // Braking that stops short of d makes this negative, and the root would be NaN.
    if (disc < 0)
        disc = 0;
    const double den = v + std::sqrt(disc);
    if (den <= 0)
        return a > 0 ? std::sqrt(2 * d / a) : Profile::Forever;
    return 2 * d / den;
}

} // namespace

void Profile::add(double seconds, double acc)
{
    // The negated test also drops NaN. Empty phases take no slot, and a full list ignores further
    // ones.
    if (!(seconds > 0) || m_count == MaxPhases)
        return;
    m_phases[size_t(m_count)] = {seconds, acc};
    ++m_count;
    m_duration += seconds;
}

Profile Profile::standing(double s0)
{
    Profile p;
    p.m_s0 = s0;
    return p;
}

// A dec of zero or less means stopping at once at the end, an acc of zero or less means reaching
// the speed at once.
Profile Profile::toEnd(double s0, double v0, double length, double speed, double acc, double dec)
{
    Profile p;
    p.m_s0 = s0;
    v0 = std::max(0.0, v0);
    const double rem = length - s0;
    if (rem <= Eps)
        return p;
    if (dec > 0) {
        // The highest speed from which dec still stops at the end: dec 100 with 50 left gives 100.
        const double vb = std::sqrt(2 * dec * rem);
        if (v0 > vb) {
            p.m_v0 = v0;
            if (v0 > speed) {
                // Braking at dec from above the speed: it reaches the end still
                // moving and stops there.
                p.add(timeToCover(rem, v0, -dec), -dec);
                return p;
            }
            // Within the speed: at once to the speed that just stops at the end.
            p.m_v0 = vb;
            p.add(vb / dec, -dec);
            return p;
        }
    }
    double v = v0;
    double used = 0;
    p.m_v0 = v0;
    if (v > speed) {
        if (dec > 0) {
            p.add((v - speed) / dec, -dec);
            // Distance spent slowing down: from 60 to 40 at dec 100 it is 2000 / 200 = 10.
            used = (v * v - speed * speed) / (2 * dec);
        } else {
            p.m_v0 = speed;
        }
        v = speed;
    } else {
        double peak = speed;
        if (dec > 0) {
            const double vb2 = 2 * dec * rem;
            // Square of the speed at which speeding up and braking together just fill the rest.
            // From standstill with acc and dec 100 and 50 left it is 5000, so the peak is about
            // 70.7, with 25 for each ramp.
            const double top2 = acc > 0 ? (2 * acc * dec * rem + dec * v * v) / (acc + dec) : vb2;
            peak = std::min(speed, std::sqrt(std::max(top2, 0.0)));
        }
        // Rounding may put the peak just below v, which would give a negative ramp.
        peak = std::max(peak, v);
        if (acc > 0) {
            const double accelDist = (peak * peak - v * v) / (2 * acc);
            if (dec <= 0 && accelDist >= rem) {
                // Still speeding up at the end, where it stops at once.
                p.add(timeToCover(rem, v, acc), acc);
                return p;
            }
            p.add((peak - v) / acc, acc);
            used = accelDist;
        } else {
            p.m_v0 = peak;
        }
        v = peak;
    }
    if (!(v > 0))
        return p;
    const double brakeDist = dec > 0 ? v * v / (2 * dec) : 0;
    // From standstill to speed 40 with acc and dec 100 and 50 left, each ramp takes 8, leaving 34
    // to cruise in 0.85 s. When the speed is not reached, nothing is left here.
    const double cruise = rem - used - brakeDist;
    if (cruise > 0)
        p.add(cruise / v, 0);
    if (dec > 0)
        p.add(v / dec, -dec);
    return p;
}

// The same acc serves to slow down when v0 is above the speed.
Profile Profile::endless(double s0, double v0, double speed, double acc)
{
    Profile p;
    p.m_s0 = s0;
    p.m_v0 = std::max(0.0, v0);
    if (acc > 0 && p.m_v0 < speed)
        p.add((speed - p.m_v0) / acc, acc);
    else if (acc > 0 && p.m_v0 > speed)
        p.add((p.m_v0 - speed) / acc, -acc);
    else
        p.m_v0 = speed;
    p.add(Forever, 0);
    return p;
}

Profile Profile::brake(double s0, double v0, double length, double dec)
{
    Profile p;
    p.m_s0 = s0;
    if (!(v0 > 0) || !(dec > 0))
        return p;
    p.m_v0 = v0;
    const double dist = v0 * v0 / (2 * dec);
    // From 100 at dec 100 a stop takes 50. With only 30 left the phase is cut at length, after
    // about 0.37 s, while still moving.
    if (s0 + dist > length)
        p.add(timeToCover(length - s0, v0, -dec), -dec);
    else
        p.add(v0 / dec, -dec);
    return p;
}

double Profile::phaseStart(int i) const
{
    double t = 0;
    for (int k = 0; k < i && k < m_count; ++k)
        t += m_phases[size_t(k)].seconds;
    return t;
}

// Beyond the last phase the distance stays at its final value.
double Profile::distanceAt(double tau) const
{
    double s = m_s0;
    if (!(tau > 0))
        return s;
    double v = m_v0;
    for (int i = 0; i < m_count; ++i) {
        const Phase &ph = m_phases[size_t(i)];
        const double d = std::min(tau, ph.seconds);
        s += v * d + ph.acc * d * d / 2;
        v += ph.acc * d;
        tau -= d;
        if (!(tau > 0))
            break;
    }
    return s;
}

double Profile::speedAt(double tau) const
{
    // At exactly the duration the last speed still counts, which is above zero for a profile cut
    // at its end.
    if (tau > m_duration)
        return 0;
    double v = m_v0;
    if (!(tau > 0))
        return v;
    for (int i = 0; i < m_count; ++i) {
        const Phase &ph = m_phases[size_t(i)];
        const double d = std::min(tau, ph.seconds);
        v += ph.acc * d;
        tau -= d;
        if (!(tau > 0))
            break;
    }
    return std::max(0.0, v);
}

double Profile::timeToReach(double s) const
{
    double at = m_s0;
    if (s <= at)
        return 0;
    double v = m_v0;
    double elapsed = 0;
    for (int i = 0; i < m_count; ++i) {
        const Phase &ph = m_phases[size_t(i)];
        // An endless phase is kept out of the formula: it reaches any distance when moving and
        // none when standing.
        const double covered = ph.seconds == Forever ? (v > 0 || ph.acc > 0 ? Forever : 0)
                                                      : v * ph.seconds + ph.acc * ph.seconds * ph.seconds / 2;
        // The cap keeps rounding from giving a time beyond the phase.
        if (at + covered >= s)
            return elapsed + std::min(ph.seconds, timeToCover(s - at, v, ph.acc));
        at += covered;
        v += ph.acc * ph.seconds;
        elapsed += ph.seconds;
    }
    return Forever;
}

} // namespace trxmotion
