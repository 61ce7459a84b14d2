#include "dxfleads.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// A turn sharper than this between two objects is a corner.
constexpr double kCornerDegrees = 20;

QPointF unit(const QPointF &v)
{
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? v / l : QPointF(1, 0);
}

// The arc's sweep in degrees (counter-clockwise from angle1 to angle2), in
// (0, 360]; a circle's is 360.
double sweepOf(const DxfObj &o)
{
    if (o.type == DxfObjType::Circle)
        return 360;
    double s = std::fmod(o.angle2 - o.angle1, 360.0);
    if (s <= 0)
        s += 360;
    return s;
}

// The angle (degrees) where the arc or circle starts the way it runs.
double startAngle(const DxfObj &o)
{
    if (o.type == DxfObjType::Circle)
        return 0;
    return o.runsClockwise() ? o.angle1 + sweepOf(o) : o.angle1;
}

DxfObj line(const QPointF &a, const QPointF &b, double z)
{
    DxfObj o;
    o.type = DxfObjType::Line;
    o.x1 = a.x();
    o.y1 = a.y();
    o.z1 = z;
    o.x2 = b.x();
    o.y2 = b.y();
    o.z2 = z;
    return o;
}

// A quarter arc about c of radius r from a to b, counter-clockwise or not.
DxfObj arc(const QPointF &c, double r, const QPointF &a, const QPointF &b, bool ccw, double z)
{
    DxfObj o;
    o.type = DxfObjType::Arc;
    o.cx = c.x();
    o.cy = c.y();
    o.cz = z;
    o.radius = r;
    const double aa = std::atan2(a.y() - c.y(), a.x() - c.x()) * 180 / kPi;
    const double ab = std::atan2(b.y() - c.y(), b.x() - c.x()) * 180 / kPi;
    if (ccw) {
        o.angle1 = aa;
        o.angle2 = ab;
    } else {
        o.angle1 = ab;
        o.angle2 = aa;
        o.flags |= DxfObj::kArcClockwise;
    }
    o.completeEnds();
    return o;
}
}  // namespace

QPointF DxfLeads::startTangent(const DxfObj &o)
{
    if (o.type == DxfObjType::Line)
        return unit(QPointF(o.x2 - o.x1, o.y2 - o.y1));
    const double a = startAngle(o) * kPi / 180;
    const QPointF ccw(-std::sin(a), std::cos(a));
    return o.runsClockwise() ? -ccw : ccw;
}

QPointF DxfLeads::endTangent(const DxfObj &o)
{
    if (o.type == DxfObjType::Line)
        return unit(QPointF(o.x2 - o.x1, o.y2 - o.y1));
    const double sweep = sweepOf(o);
    const double a = (startAngle(o) + (o.runsClockwise() ? -sweep : sweep)) * kPi / 180;
    const QPointF ccw(-std::sin(a), std::cos(a));
    return o.runsClockwise() ? -ccw : ccw;
}

int DxfLeads::startAt(const DxfObj *objs, int count, const QPointF &from)
{
    int best = 0;
    double bestDistance = INFINITY;
    const double cosCorner = std::cos(kCornerDegrees * kPi / 180);
    for (int k = 0; k < count; ++k) {
        const QPointF in = endTangent(objs[(k + count - 1) % count]);
        const QPointF out = startTangent(objs[k]);
        if (in.x() * out.x() + in.y() * out.y() > cosCorner)
            continue;  // smooth: no corner here
        const double d = std::hypot(objs[k].x1 - from.x(), objs[k].y1 - from.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

QPointF DxfLeads::scrapNormal(const QPointF &t, bool ccw, bool outer)
{
    // Left of a counter-clockwise contour is inside it.
    const QPointF left(-t.y(), t.x());
    const bool scrapLeft = ccw != outer;
    return scrapLeft ? left : -left;
}

DxfObj DxfLeads::leadIn(const QPointF &p, const QPointF &t, const QPointF &n, double length,
                        bool arcLead, double z)
{
    if (!arcLead)
        return line(p + length * n, p, z);
    // The centre lies on the scrap side; the arc arrives at p along t.
    const QPointF c = p + length * n;
    const bool ccw = t.x() * n.y() - t.y() * n.x() > 0;
    return arc(c, length, c - length * t, p, ccw, z);
}

DxfObj DxfLeads::leadOut(const QPointF &p, const QPointF &t, const QPointF &n, double length,
                         bool arcLead, double z)
{
    if (!arcLead)
        return line(p, p + length * n, z);
    const QPointF c = p + length * n;
    const bool ccw = t.x() * n.y() - t.y() * n.x() > 0;
    return arc(c, length, p, c + length * t, ccw, z);
}

double DxfLeads::length(const DxfObj &o)
{
    switch (o.type) {
    case DxfObjType::Line:
        return std::hypot(o.x2 - o.x1, o.y2 - o.y1);
    case DxfObjType::Arc:
    case DxfObjType::Circle:
        return o.radius * sweepOf(o) * kPi / 180;
    default:
        return 0;
    }
}

DxfObj DxfLeads::piece(const DxfObj &o, double a, double b)
{
    const double l = length(o);
    if (!(l > 0))
        return o;
    if (o.type == DxfObjType::Line) {
        const QPointF p(o.x1, o.y1), d(o.x2 - o.x1, o.y2 - o.y1);
        DxfObj r = line(p + d * (a / l), p + d * (b / l), o.z1);
        r.z1 = o.z1 + (o.z2 - o.z1) * a / l;
        r.z2 = o.z1 + (o.z2 - o.z1) * b / l;
        return r;
    }
    // Arcs and circles: a new arc from the angle at a to the angle at b.
    const double sweep = sweepOf(o);
    const double start = startAngle(o);
    const double sign = o.runsClockwise() ? -1 : 1;
    const double from = start + sign * sweep * a / l;
    const double to = start + sign * sweep * b / l;
    DxfObj r;
    r.type = DxfObjType::Arc;
    r.cx = o.cx;
    r.cy = o.cy;
    r.cz = o.cz;
    r.radius = o.radius;
    if (sign > 0) {
        r.angle1 = from;
        r.angle2 = to;
    } else {
        r.angle1 = to;
        r.angle2 = from;
        r.flags |= DxfObj::kArcClockwise;
    }
    r.completeEnds();
    return r;
}

DxfObjList DxfLeads::withTabs(const DxfObjList &contour, int tabs, double width)
{
    double total = 0;
    for (const DxfObj &o : contour)
        total += length(o);
    if (tabs <= 0 || !(width > 0) || tabs * width >= total / 2)
        return contour;
    // The stretches [gapStart, gapEnd) along the contour that stay uncut.
    std::vector<std::pair<double, double>> gaps;
    for (int k = 0; k < tabs; ++k) {
        const double middle = (k + 0.5) * total / tabs;
        gaps.emplace_back(middle - width / 2, middle + width / 2);
    }
    DxfObjList out;
    int beforeFirstGap = -1;  // pieces in front of the first gap
    double at = 0;
    for (const DxfObj &o : contour) {
        const double l = length(o);
        // The parts of [at, at + l) outside every gap.
        double from = at;
        for (const auto &g : gaps) {
            if (g.second <= from || g.first >= at + l)
                continue;
            if (g.first > from)
                out.append(piece(o, from - at, g.first - at));
            if (beforeFirstGap < 0)
                beforeFirstGap = out.size();
            from = std::max(from, g.second);
        }
        if (from < at + l) {
            if (from == at)
                out.append(o);
            else
                out.append(piece(o, from - at, l));
        }
        at += l;
    }
    // The cut begins after the first gap, so that the stretch in front of
    // it continues the last one without a lift.
    std::rotate(out.begin(), out.begin() + std::max(0, beforeFirstGap), out.end());
    return out;
}
