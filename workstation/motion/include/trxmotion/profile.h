#ifndef TRXMOTION_PROFILE_H
#define TRXMOTION_PROFILE_H

#include <array>
#include <cstddef>
#include <limits>

namespace trxmotion {

// Times closer than this count as one: a clock summed up from steps misses
// the tick or the end it means by less.
constexpr double TimeHair = 1e-9;   // seconds

// How far along its path a motion is, as a function of the time since the
// profile began: a start distance and speed, then up to three phases of
// constant acceleration (speeding up or braking, cruising, braking to the
// end). Distance and speed are closed-form within a phase.
//
// A profile that reaches its end still moving (a deceleration of 0 or less,
// or too little room to brake) stops there at once, as the controller does.
class Profile
{
public:
    static constexpr double Forever = std::numeric_limits<double>::infinity();
    static constexpr int MaxPhases = 3;

    struct Phase
    {
        double seconds = 0;
        double acc = 0;   // signed: negative brakes
    };

    // From s0 at speed v0 to stand at `length`: speed up at acc towards
    // speed (or brake at dec down to it when faster), cruise, brake at dec
    // so as to stand at the end. Too fast to stop in the room left: brake at
    // dec all the way when above speed, otherwise drop at once to the speed
    // that just stops at the end. acc or dec of 0 or less changes the speed
    // at once.
    static Profile toEnd(double s0, double v0, double length, double speed, double acc, double dec);
    // Speed up at acc to speed and cruise for ever (a homing search).
    static Profile endless(double s0, double v0, double speed, double acc);
    // Brake from v0 at dec to a standstill, but not beyond `length` (it
    // stops there at once).
    static Profile brake(double s0, double v0, double length, double dec);
    // Standing at s0.
    static Profile standing(double s0);

    double startDistance() const { return m_s0; }
    double startSpeed() const { return m_v0; }
    int phaseCount() const { return m_count; }
    const Phase &phase(int i) const { return m_phases[size_t(i)]; }
    // The time the phase i begins.
    double phaseStart(int i) const;
    // Forever for an endless profile.
    double duration() const { return m_duration; }
    bool isEndless() const { return m_duration == Forever; }

    double distanceAt(double tau) const;
    double speedAt(double tau) const;
    double endDistance() const { return distanceAt(m_duration); }
    // The first time the distance reaches s; Forever when it never does.
    double timeToReach(double s) const;

private:
    void add(double seconds, double acc);

    double m_s0 = 0;
    double m_v0 = 0;
    int m_count = 0;
    std::array<Phase, MaxPhases> m_phases{};
    double m_duration = 0;
};

} // namespace trxmotion

#endif
