#ifndef TRXMOTION_MACHINE_H
#define TRXMOTION_MACHINE_H

#include "trxmotion/profile.h"
#include "trxmotion/segment.h"
#include "trxmotion/shape.h"

#include <array>
#include <cstdint>
#include <vector>

namespace trxmotion {

// The controller's three axes and the motions on them, event by event.
//
// Every motion follows a path of some length with a trapezoidal speed
// profile along it (see Profile); single-axis moves, homing, lines and arcs
// differ only in how the path maps onto the axes (see Shape). Each axis
// belongs to at most one motion. Between events a motion's place is
// closed-form, so the machine jumps from one event to the next: a motion's
// phase changing, its end, a soft limit stopping it, a homing switch or time
// limit. Nothing moves until the clock is advanced (advanceTo()).
//
// Commands act at the present time (time()). Each motion carries the
// program row that started it (-1 from outside a program); every stretch of
// a motion with one profile is reported as a Segment when it ends.
class Machine
{
public:
    static constexpr int AxisCount = 3;
    static constexpr int InterpolatedAxis = 7;   // stop/pause/resume of lines and arcs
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

    class Observer
    {
    public:
        virtual ~Observer() = default;
        // A stretch of a motion ended.
        virtual void segment(const Segment &segment) { (void)segment; }
        // A motion left an axis standing at or beyond a soft limit.
        virtual void limitMet(int axis, bool positive, double position, int row, double time)
        {
            (void)axis, (void)positive, (void)position, (void)row, (void)time;
        }
    };

    Machine();
    void setObserver(Observer *observer) { m_observer = observer; }

    // Soft limits of an axis; they act when max > min.
    void setSoftLimits(int axis, double min, double max);
    double softLimitMin(int axis) const { return m_limitMin[size_t(axis)]; }
    double softLimitMax(int axis) const { return m_limitMax[size_t(axis)]; }

    // Single-axis move to a target; a target beyond a soft limit is cut back
    // to it. An axis in a single-axis move takes the new target: in the same
    // direction with room to brake it carries on, otherwise it brakes to a
    // stop and then starts the new move. False when refused (bad axis or
    // value, speed of 0 or less, axis in another kind of motion).
    bool moveAbsolute(int axis, double target, double speed, double acc, double dec, int row = -1);
    bool moveRelative(int axis, double distance, double speed, double acc, double dec, int row = -1);
    // Homing: direction 2 positive, anything else negative; timeLimit in
    // seconds, 0 or less for none. Soft limits do not act.
    bool home(int axis, double speed, double acc, int direction, double timeLimit, int row = -1);
    // Straight line of the axes in mask (bits 0..2) to targets[axis]; it
    // ends where its first axis meets a soft limit.
    bool line(unsigned mask, const std::array<double, 3> &targets, double speed, double acc, double dec,
              int row = -1);
    // Arc in the plane of axes a (right) and b (up) about the centre, from
    // the present position to the end point; an arc stops at once where it
    // crosses a soft limit.
    bool arc(int a, int b, double endA, double endB, double centreA, double centreB, bool ccw, double speed,
             double acc, double dec, int row = -1);

    // Stops the motion of the axis (a line or arc as a whole;
    // InterpolatedAxis every line and arc), braking, or at once when
    // immediate.
    void stop(int axis, bool immediate);
    void stopAll(bool immediate);
    // axis 0..2: the motion of that axis (not homing); InterpolatedAxis:
    // every line and arc. A paused motion brakes and holds; resume runs on
    // to its original end.
    void pause(int axis);
    void resume(int axis);

    double time() const { return m_time; }
    // The next time anything ends or changes phase; Profile::Forever when
    // nothing will.
    double nextEventTime() const;
    // Moves the clock to t, handling every event on the way in order.
    void advanceTo(double t);
    void advance(double seconds) { advanceTo(m_time + seconds); }

    double position(int axis) const;
    double speed(int axis) const;   // magnitude
    Point positions() const;
    // Sets an axis that belongs to no motion.
    void setPosition(int axis, double pos);
    uint32_t axisStatus(int axis) const;
    // Bit per axis standing at or beyond its negative / positive soft limit.
    uint32_t limitNegWord() const { return limitWord(NegLimit); }
    uint32_t limitPosWord() const { return limitWord(PosLimit); }
    bool isIdle(int axis) const;   // belongs to no motion
    bool isHoming(int axis) const;
    bool isHomed(int axis) const { return m_homed[size_t(axis)]; }
    bool isStill() const { return m_motions.empty(); }
    // The row of the motion started last (-1 before any).
    int lastRow() const { return m_lastRow; }
    // Counts motions started and ended: what a program waiting on the axes
    // looks at can only change with it.
    uint64_t motionChanges() const { return m_motionChanges; }
    // The stretches of the motions under way, from their last change up to
    // now (end Open).
    std::vector<Segment> openSegments() const;

private:
    enum class State : uint8_t { Running, Stopping, Pausing, Paused };
    enum class Event : uint8_t { None, Phase, End, Cut, HomeSwitch, HomeTimeout };
    enum class Finish : uint8_t { Reached, AtRest, Cut };

    struct Motion
    {
        MotionKind kind = MotionKind::Single;
        unsigned mask = 0;
        State state = State::Running;
        int row = -1;
        Shape shape;
        double length = 0;        // Profile::Forever for homing
        double vmax = 0, acc = 0, dec = 0;
        double t0 = 0;            // when the present profile began
        Profile profile;
        Point from{};             // where the axes stood at t0
        bool toEnd = false;       // the profile ends at `length`
        int phase = 0;
        double eventTime = Profile::Forever;
        Event event = Event::None;
        // soft limits: at cutTrigger the motion is beyond a limit by more
        // than a hair, and stops at once at cutStop
        double cutTrigger = Profile::Forever;
        double cutStop = Profile::Forever;
        // homing
        double homeSwitch = 0;    // distance to the switch
        double homeStart = 0;
        double homeLimit = 0;
        bool homeFound = false;
        bool homeTimedOut = false;
        // a single-axis move waiting for this one to stop
        bool pending = false;
        double pendingTarget = 0, pendingSpeed = 0, pendingAcc = 0, pendingDec = 0;
        int pendingRow = -1;
    };

    Motion *motionOf(int axis);
    const Motion *motionOf(int axis) const;
    bool axesFree(unsigned mask) const;
    double distanceOf(const Motion &m) const { return m.profile.distanceAt(m_time - m.t0); }
    double speedOf(const Motion &m) const;
    int homeAxis(const Motion &m) const;
    double clampToLimits(int axis, double from, double target) const;
    bool limited(int axis) const { return m_limitMax[size_t(axis)] > m_limitMin[size_t(axis)]; }
    uint32_t limitBits(int axis, double pos) const;
    uint32_t limitWord(uint32_t bit) const;

    void startSingle(int axis, double target, double speed, double acc, double dec, int row);
    // A motion from standstill along shape to its end.
    void addFromRest(MotionKind kind, unsigned mask, int row, const Shape &shape, double length, double speed,
                     double acc, double dec);
    void add(Motion m);
    // Ends the present stretch of m (reported as a segment) and starts m on
    // a new profile from here.
    void replan(Motion &m, const Profile &profile, bool toEnd, SegmentEnd why);
    void brake(Motion &m, SegmentEnd why);
    void findCut(Motion &m) const;
    void findArcCut(Motion &m, double sFrom, double sTo) const;
    void schedule(Motion &m) const;
    void handle(size_t index);
    void finish(size_t index, Finish how);
    Segment stretch(const Motion &m, SegmentEnd end) const;

    double m_time = 0;
    Point m_pos{};
    std::array<double, 3> m_limitMin{};
    std::array<double, 3> m_limitMax{};
    std::array<bool, 3> m_homed{};
    std::array<bool, 3> m_homeTimedOut{};
    std::array<uint32_t, 3> m_limitSeen{};   // limit bits when the axis last came to stand
    std::vector<Motion> m_motions;
    Observer *m_observer = nullptr;
    int m_lastRow = -1;
    uint64_t m_motionChanges = 0;
};

} // namespace trxmotion

#endif
