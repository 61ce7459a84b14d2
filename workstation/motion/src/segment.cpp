/*
 * Evaluates one motion at time t: the profile turns elapsed time into distance, and the shape
 * turns that distance into a point.
 */
#include "trxmotion/segment.h"

namespace trxmotion {

Point Segment::positionAt(double t) const
{
    // The negated test also sends a NaN time here.
    if (!(t > t0))
        return from;
    if (t >= t1)
        return to;
    const Point p = shape.pointAt(profile.distanceAt(t - t0));
    Point out = from;
    for (int i = 0; i < 3; ++i) {
        if (moves(i))
            out[size_t(i)] = p[size_t(i)];
    }
    return out;
}

double Segment::pathSpeedAt(double t) const
{
    if (t < t0 || t > t1)
        return 0;
    return profile.speedAt(t - t0);
}

} // namespace trxmotion
