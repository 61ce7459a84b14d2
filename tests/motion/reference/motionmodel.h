#ifndef REFERENCE_MOTIONMODEL_H
#define REFERENCE_MOTIONMODEL_H

#include <array>
#include <cstdint>
#include <vector>

// The simulator's motion and program execution as they were before the motion
// engine: stepped in fixed steps (1 ms at most), kept as an independent second
// implementation that the engine is checked against. Not used by any product.
namespace reference {

// Three simulated axes with trapezoidal speed profiles. The model has its
// own clock: nothing moves until advance() is called, so tests step it by
// hand and the server advances it in real time.
//
// Every motion follows a path of length L with a path speed that rises at
// `acc`, cruises at `speed` and falls at `dec` so that it stops at the end.
// Single-axis moves, homing, lines and arcs differ only in how the path maps
// onto axis positions. Each axis belongs to at most one motion at a time.
class MotionModel
{
public:
    static constexpr int AxisCount = 3;
    static constexpr int InterpolatedAxis = 7; // pause/resume of lines and arcs
    static constexpr double MaxStep = 0.001;   // seconds per integration step
    static constexpr double HomeSearchDistance = 10.0;

    enum StatusBit : uint32_t {
        Running = 0x1,
        Paused = 0x2,
        Stopped = 0x8,
        NegLimit = 0x10,
        PosLimit = 0x20,
        HomeDone = 0x40,
        Homing = 0x80,
        NegLimitClear = 0x200,
        PosLimitClear = 0x400,
        NotHomed = 0x800,
        HomeTimeout = 0x1000,
    };

    MotionModel();

    // Soft limits of an axis; they act when max > min.
    void setSoftLimits(int axis, double min, double max);

    // Single-axis move to an absolute target. A moving single-axis motion
    // takes the new target (stopping first when it must turn around). False
    // when the command is refused (bad axis or speed, axis busy otherwise).
    bool moveAbsolute(int axis, double target, double speed, double acc, double dec);
    bool moveRelative(int axis, double distance, double speed, double acc, double dec);
    // Homing: direction 2 positive, anything else negative. timeLimit in
    // seconds, 0 or less for none.
    bool home(int axis, double speed, double acc, int direction, double timeLimit);
    // Straight line of the axes in `mask` (bits 0..2) to targets[axis].
    bool line(unsigned mask, const std::array<double, 3> &targets, double speed, double acc, double dec);
    // Arc in the plane of axes a (first) and b (second) about the centre,
    // from the current position to the end point; counter-clockwise when
    // looking at the plane with a to the right and b upwards.
    bool arc(int a, int b, double endA, double endB, double centreA, double centreB, bool ccw, double speed,
             double acc, double dec);

    // Stops the motion the axis belongs to (an interpolated motion as a
    // whole; InterpolatedAxis: every line/arc); decelerating, or at once
    // when `immediate`.
    void stop(int axis, bool immediate);
    void stopAll(bool immediate);
    // axis 0..2: the motion of that axis; InterpolatedAxis: every line/arc.
    void pause(int axis);
    void resume(int axis);

    void advance(double seconds);
    double time() const { return m_time; }

    double position(int axis) const { return m_pos[axis]; }
    double speed(int axis) const { return m_speed[axis]; } // magnitude
    void setPosition(int axis, double pos);
    uint32_t axisStatus(int axis) const;
    uint32_t limitNegWord() const;
    uint32_t limitPosWord() const;
    bool isIdle(int axis) const;      // belongs to no motion
    bool isHoming(int axis) const;
    bool isHomed(int axis) const { return m_homed[axis]; }

private:
    enum class Kind { Single, Home, Line, Arc };
    enum class State { Running, Stopping, Pausing, Paused };
    struct Motion {
        Kind kind = Kind::Single;
        unsigned mask = 0;
        State state = State::Running;
        double length = 0, s = 0, v = 0;
        double vmax = 0, acc = 0, dec = 0;
        std::array<double, 3> start{};
        std::array<double, 3> delta{}; // Single/Line/Home: unit path maps to delta
        // arc
        int a = 0, b = 1;
        double ca = 0, cb = 0, r0 = 0, r1 = 0, theta0 = 0, sweep = 0;
        // homing
        double homeSwitch = 0, homeElapsed = 0, homeLimit = 0;
        bool homeFound = false, homeTimedOut = false;
        bool done = false;     // ended; removed after this step
        bool cutShort = false; // ended before its planned end (soft limit)
        // a single-axis target waiting for this motion to stop
        bool pending = false;
        double pendingTarget = 0, pendingSpeed = 0, pendingAcc = 0, pendingDec = 0;
    };

    Motion *motionOf(int axis);
    const Motion *motionOf(int axis) const;
    bool axesFree(unsigned mask) const;
    void startSingle(int axis, double target, double speed, double acc, double dec);
    double clampToLimits(int axis, double from, double target) const;
    void place(const Motion &m);
    void stepMotion(Motion &m, double h);
    void finish(Motion &m);
    static bool usable(double v) { return v == v && v < 1e30 && v > -1e30; }

    double m_time = 0;
    std::array<double, 3> m_pos{};
    std::array<double, 3> m_speed{};
    std::array<double, 3> m_limitMin{};
    std::array<double, 3> m_limitMax{};
    std::array<bool, 3> m_homed{};
    std::array<bool, 3> m_homeTimedOut{};
    std::vector<Motion> m_motions;
};

} // namespace reference

#endif
