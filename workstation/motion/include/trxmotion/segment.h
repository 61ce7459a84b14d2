#ifndef TRXMOTION_SEGMENT_H
#define TRXMOTION_SEGMENT_H

#include "trxmotion/profile.h"
#include "trxmotion/shape.h"

#include <cstdint>

namespace trxmotion {

enum class MotionKind : uint8_t {
    Single,   // single-axis move (positioning, jog)
    Home,     // homing search
    Line,     // line interpolation of two or three axes
    Arc,      // arc interpolation in a plane
};

// How a segment ends.
enum class SegmentEnd : uint8_t {
    Reached,        // the motion stands at its end
    Stopped,        // braked or stopped at once before its end
    Paused,         // braked into a pause: the motion stands and resumes later
    Cut,            // stopped at once at a soft limit
    Changed,        // the motion goes on with another profile (new target,
                    // stop, pause, resume, home switch found)
    Homed,          // the homing search ended: the axis is now at 0
    HomeTimedOut,   // the homing ran out of time and braked: not homed
    Open,           // still going at the end of the time looked at
};

// One stretch of one motion during which its profile stays the same: the
// axes it moves, the time it starts and ends, the program row that started
// the motion (-1 for a command from outside a program), its path and its
// profile along the path. Positions are closed-form within it.
struct Segment
{
    double t0 = 0;
    double t1 = 0;
    int row = -1;
    MotionKind kind = MotionKind::Single;
    uint8_t axes = 0;   // bit per axis
    SegmentEnd end = SegmentEnd::Reached;
    Shape shape;
    Profile profile;    // distance along shape since t0
    Point from{};       // where the axes stand at t0
    Point to{};         // where they stand at t1 (0 on an axis just homed)

    bool moves(int axis) const { return (axes >> axis) & 1u; }
    // The position of the segment's axes at t (from before t0, to after
    // t1); axes outside `axes` are left as in `from`.
    Point positionAt(double t) const;
    // The speed along the path at t.
    double pathSpeedAt(double t) const;
    // The distance travelled along the path.
    double distance() const { return profile.distanceAt(t1 - t0) - profile.startDistance(); }
};

} // namespace trxmotion

#endif
