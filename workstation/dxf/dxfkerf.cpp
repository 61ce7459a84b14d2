/*
 * Shifts a closed contour sideways by a fixed distance towards its scrap side and returns it as a
 * new list of lines, arcs and circles. Each object first becomes a Piece moved on its own, which
 * leaves gaps or overlaps at the corners. The joints are then settled one by one: nearly touching
 * ends are merged, gaps are bridged by an arc about the corner and overlaps are cut back to a
 * crossing. A last check refuses pieces that the cutting turned round or used up, and toObj()
 * converts what remains.
 */
#include "dxfkerf.h"

#include "dxfleads.h"

#include <QPointF>

#include <cmath>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Positive when b points to the left of a, so its sign tells a left turn from a right one at a
// corner.
double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double angleOf(const QPointF &p, const QPointF &c)
{
    return std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / kPi;
}

// One offset piece: a line from a to b, or an arc about c of radius r from
// a to b, clockwise or not (full: a whole circle).
struct Piece
{
    bool arc = false;
    bool full = false;
    bool cw = false;
    QPointF a, b, c;
    double r = 0;
    double z = 0;
};

// Where the piece starts, measured along the original arc's turn from
// angle `from` (degrees, in the running direction) in [0, 360).
double turnFrom(double from, double to, bool cw)
{
    // The remainder keeps the sign of d, so a negative one is lifted by a full turn: clockwise
    // from 10 to 350 gives -340, hence 20 degrees.
    double d = cw ? from - to : to - from;
    d = std::fmod(d, 360.0);
    if (d < 0)
        d += 360;
    return d;
}

// The crossings of two pieces' lines or circles.
std::vector<QPointF> crossings(const Piece &p, const Piece &q)
{
    std::vector<QPointF> out;
    if (!p.arc && !q.arc) {
        const QPointF d1 = p.b - p.a, d2 = q.b - q.a;
        const double den = cross(d1, d2);
        if (std::fabs(den) < 1e-15)
            return out;
        // t is not held to 0..1, because a piece may have to be lengthened to reach the crossing.
        // With p from (0,0) to (10,0) and q from (4,-1) to (4,1), den is 20, t is 8 / 20 = 0.4 and
        // the crossing is (4,0).
        const double t = cross(q.a - p.a, d2) / den;
        out.push_back(p.a + t * d1);
        return out;
    }
    if (p.arc != q.arc) {
        const Piece &l = p.arc ? q : p;
        const Piece &c = p.arc ? p : q;
        const QPointF d = l.b - l.a;
        const double dd = dot(d, d);
        if (dd <= 0)
            return out;
        const QPointF f = l.a - c.c;
        const double b = 2 * dot(f, d), cc = dot(f, f) - c.r * c.r;
        const double disc = b * b - 4 * dd * cc;
        // Negative means the line passes the circle by; zero, a tangent, gives the same point
        // twice.
        if (disc < 0)
            return out;
        const double s = std::sqrt(disc);
        out.push_back(l.a + ((-b - s) / (2 * dd)) * d);
        out.push_back(l.a + ((-b + s) / (2 * dd)) * d);
        return out;
    }
    const QPointF d = q.c - p.c;
    const double dist = std::hypot(d.x(), d.y());
    // No crossing for circles with a common centre, too far apart, or one inside the other.
    if (dist <= 0 || dist > p.r + q.r || dist < std::fabs(p.r - q.r))
        return out;
    // a is the distance from p's centre to the chord through both crossings, h half that chord.
    // Two radii of 5 with centres 6 apart give a = 3 and h = 4. The clamp keeps rounding at a
    // tangency from putting a negative number under the root.
    const double a = (p.r * p.r - q.r * q.r + dist * dist) / (2 * dist);
    const double h = std::sqrt(std::max(0.0, p.r * p.r - a * a));
    const QPointF m = p.c + (a / dist) * d;
    const QPointF n(-d.y() / dist, d.x() / dist);
    out.push_back(m + h * n);
    out.push_back(m - h * n);
    return out;
}

DxfObj toObj(const Piece &p)
{
    DxfObj o;
    if (!p.arc) {
        o.type = DxfObjType::Line;
        o.x1 = p.a.x();
        o.y1 = p.a.y();
        o.x2 = p.b.x();
        o.y2 = p.b.y();
        o.z1 = o.z2 = p.z;
        return o;
    }
    o.type = p.full ? DxfObjType::Circle : DxfObjType::Arc;
    o.cx = p.c.x();
    o.cy = p.c.y();
    o.cz = p.z;
    o.radius = p.r;
    if (!p.full) {
        const double from = angleOf(p.a, p.c), to = angleOf(p.b, p.c);
        // Angles are stored counter-clockwise whichever way the arc runs, so a clockwise piece
        // from 90 to 0 is stored as 0 to 90 with the flag set.
        if (p.cw) {
            o.angle1 = to;
            o.angle2 = from;
            o.flags |= DxfObj::kArcClockwise;
        } else {
            o.angle1 = from;
            o.angle2 = to;
        }
    } else if (p.cw) {
        o.flags |= DxfObj::kReversed;
    }
    o.completeEnds();
    if (!p.full) {
        // Exactly where the neighbours meet it.
        o.x1 = p.a.x();
        o.y1 = p.a.y();
        o.x2 = p.b.x();
        o.y2 = p.b.y();
    }
    return o;
}
}  // namespace

// The contour is taken as closed, its last object joining the first, with the objects in running
// order. *out is written only on success, so a false leaves it as it was.
bool DxfKerf::offset(const DxfObjList &contour, double distance, bool scrapLeft, DxfObjList *out)
{
    const int n = contour.size();
    if (n == 0 || !(distance > 0))
        return false;
    std::vector<Piece> pieces(static_cast<size_t>(n));
    std::vector<double> sweeps(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const DxfObj &o = contour[i];
        Piece &p = pieces[static_cast<size_t>(i)];
        p.z = o.z1;
        const QPointF t = DxfLeads::startTangent(o);
        const QPointF left(-t.y(), t.x());
        if (o.type == DxfObjType::Line) {
            const QPointF shift = (scrapLeft ? distance : -distance) * left;
            p.a = QPointF(o.x1, o.y1) + shift;
            p.b = QPointF(o.x2, o.y2) + shift;
            continue;
        }
        if (o.type != DxfObjType::Arc && o.type != DxfObjType::Circle)
            return false;
        p.arc = true;
        p.full = o.type == DxfObjType::Circle;
        p.cw = o.runsClockwise();
        p.c = QPointF(o.cx, o.cy);
        // Left of a counter-clockwise arc is its centre.
        const bool towardsCentre = scrapLeft != p.cw;
        // With the scrap on the left and a distance of 2, a counter-clockwise arc of radius 5
        // shrinks to 3 and a clockwise one grows to 7. An arc that would shrink to nothing fails
        // the whole contour.
        p.r = o.radius + (towardsCentre ? -distance : distance);
        if (!(p.r > kDxfPointTolerance))
            return false;
        const double k = p.r / o.radius;
        p.a = p.c + k * (QPointF(o.x1, o.y1) - p.c);
        p.b = p.c + k * (QPointF(o.x2, o.y2) - p.c);
        // Kept from before the joints move the ends, as the measure for the check after them.
        if (!p.full)
            sweeps[static_cast<size_t>(i)] = turnFrom(angleOf(p.a, p.c), angleOf(p.b, p.c), p.cw);
    }
    // A single piece has no neighbour to join, so only a full circle counts as closed.
    if (n == 1) {
        if (!pieces[0].full)
            return false;
        *out = DxfObjList{toObj(pieces[0])};
        return true;
    }

    // The joints: an arc about the corner where the pieces part, the
    // crossing where they overlap.
    std::vector<Piece> joins(static_cast<size_t>(n));
    std::vector<bool> hasJoin(static_cast<size_t>(n), false);
    for (int j = 0; j < n; ++j) {
        // Joint j lies between object j-1 and object j, and joint 0 between the last and the
        // first. It moves only the end of one and the start of the other, so the joints do not
        // disturb each other.
        Piece &prev = pieces[static_cast<size_t>((j + n - 1) % n)];
        Piece &next = pieces[static_cast<size_t>(j)];
        // Pieces that still meet (a smooth joint, within the rounding of
        // the ends) meet exactly.
        if (std::hypot(prev.b.x() - next.a.x(), prev.b.y() - next.a.y()) < kDxfPointTolerance) {
            const QPointF meet = (prev.b + next.a) / 2;
            prev.b = meet;
            next.a = meet;
            continue;
        }
        const DxfObj &o = contour[j];
        const QPointF corner(o.x1, o.y1);
        const double turn = cross(DxfLeads::endTangent(contour[(j + n - 1) % n]), DxfLeads::startTangent(o));
        const bool towardsScrap = scrapLeft ? turn > 0 : turn < 0;
        // The corner bends away from the scrap, so the shifted ends part. Every point of the
        // joining arc is the offset distance from the corner, and the arc turns the way the
        // contour does there.
        if (!towardsScrap) {
            Piece &arc = joins[static_cast<size_t>(j)];
            arc.arc = true;
            arc.c = corner;
            arc.r = distance;
            arc.a = prev.b;
            arc.b = next.a;
            arc.cw = turn < 0;
            arc.z = next.z;
            hasJoin[static_cast<size_t>(j)] = true;
            continue;
        }
        const std::vector<QPointF> xs = crossings(prev, next);
        if (xs.empty())
            return false;
        // A circle can be crossed twice; the crossing nearest the original corner is the one that
        // belongs to this joint.
        QPointF best = xs.front();
        for (const QPointF &x : xs) {
            if (std::hypot(x.x() - corner.x(), x.y() - corner.y())
                < std::hypot(best.x() - corner.x(), best.y() - corner.y()))
                best = x;
        }
        prev.b = best;
        next.a = best;
    }

    // Each piece must still run forwards within what it was.
    for (int i = 0; i < n; ++i) {
        const Piece &p = pieces[static_cast<size_t>(i)];
        const DxfObj &o = contour[i];
        if (!p.arc) {
            // Cutting at both ends can push a line's end behind its start when it is short
            // compared with the distance. It then points against the original line, or has no
            // length, and the offset is refused.
            if (dot(p.b - p.a, QPointF(o.x2 - o.x1, o.y2 - o.y1)) <= 0)
                return false;
        } else if (!p.full) {
            // An arc cut back past its own start wraps round instead of going negative: 90 degrees
            // cut by 100 measures 350, more than the 90 it had, and is refused.
            const double sweep = turnFrom(angleOf(p.a, p.c), angleOf(p.b, p.c), p.cw);
            // (the ends may have moved by the rounding of a smooth joint)
            if (!(sweep > 0) || sweep > sweeps[static_cast<size_t>(i)] + 0.01)
                return false;
        }
    }
    DxfObjList result;
    for (int i = 0; i < n; ++i) {
        // Joint i comes before piece i, which keeps the running order; the list may therefore
        // begin with the arc at the first corner.
        if (hasJoin[static_cast<size_t>(i)])
            result.append(toObj(joins[static_cast<size_t>(i)]));
        result.append(toObj(pieces[static_cast<size_t>(i)]));
    }
    *out = result;
    return true;
}
