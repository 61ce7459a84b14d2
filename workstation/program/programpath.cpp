#include "programpath.h"

#include "functiontable.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kEps = 1e-6;

struct Motion
{
    double speed = 20;
    double acc = 200;
    double dec = 200;
};

// Values as the compiler encodes them: whole numbers in base 10 (a fraction
// or text gives 0), reals as single-precision numbers.
int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

double realOf(const QString &text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? double(v) : 0.0;
}

bool twoAxes(int mask, int &a, int &b)
{
    switch (mask) {
    case 3: a = 0; b = 1; return true;
    case 5: a = 0; b = 2; return true;
    case 6: a = 1; b = 2; return true;
    default: return false;
    }
}

double distance(const ProgramPath::Point &p, const ProgramPath::Point &q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

double distanceToPolyline(const QPointF &p, const QVector<QPointF> &line)
{
    if (line.size() == 1)
        return QLineF(p, line.first()).length();
    double best = std::numeric_limits<double>::infinity();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line.at(i - 1), b = line.at(i);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, QLineF(p, a + t * ab).length());
    }
    return best;
}

} // namespace

bool ProgramPath::Segment::isCircularInXY() const
{
    return kind == Kind::Arc && axisA == 0 && axisB == 1 && std::fabs(radiusStart - radiusEnd) < kEps;
}

double ProgramPath::trapezoidSeconds(double distance, double speed, double acceleration, double deceleration)
{
    if (!(distance > 0) || !(speed > 0))
        return 0;
    // An acceleration of 0 or less reaches the speed at once.
    const double accDistance = acceleration > 0 ? speed * speed / (2 * acceleration) : 0;
    const double decDistance = deceleration > 0 ? speed * speed / (2 * deceleration) : 0;
    const double accTime = acceleration > 0 ? speed / acceleration : 0;
    const double decTime = deceleration > 0 ? speed / deceleration : 0;
    if (accDistance + decDistance <= distance)
        return accTime + decTime + (distance - accDistance - decDistance) / speed;
    // Triangle: the peak speed v solves v²/2a + v²/2d = distance.
    const double inverse = (acceleration > 0 ? 1 / acceleration : 0) + (deceleration > 0 ? 1 / deceleration : 0);
    const double peak = std::sqrt(2 * distance / inverse);
    return (acceleration > 0 ? peak / acceleration : 0) + (deceleration > 0 ? peak / deceleration : 0);
}

void ProgramPath::build(const QVector<ProgramRow> &rows)
{
    m_segments.clear();
    m_totalSeconds = 0;
    Point pos{0, 0, 0};
    Motion single[3];
    Motion line;
    Motion arc;
    Motion home[3] = {{50, 200, 200}, {50, 200, 200}, {50, 200, 200}};
    int arcPlane = 3;

    auto addSegment = [this](Segment &s) {
        m_totalSeconds += s.seconds;
        m_segments.append(s);
    };

    for (int r = 0; r < rows.size(); ++r) {
        const ProgramRow &row = rows.at(r);
        const QString *t = row.texts;
        switch (row.code) {
        case 0x103: {
            const int axis = intOf(t[0]);
            if (axis >= 0 && axis < 3)
                single[axis] = {realOf(t[1]), realOf(t[2]), realOf(t[3])};
            break;
        }
        case 0x104: {
            const int axis = intOf(t[0]);
            if (axis >= 0 && axis < 3)
                home[axis] = {realOf(t[1]), realOf(t[2]), realOf(t[2])};
            break;
        }
        case 0x101:
            line = {realOf(t[0]), realOf(t[1]), realOf(t[2])};
            break;
        case 0x102:
            arcPlane = intOf(t[0]) & 7;
            arc = {realOf(t[1]), realOf(t[2]), realOf(t[3])};
            break;
        case 0x201:
        case 0x202: {
            const int mask = intOf(t[0]) & 7;
            Segment s;
            s.row = r;
            s.kind = Kind::Rapid;
            s.start = pos;
            s.end = pos;
            for (int a = 0; a < 3; ++a) {
                if (!(mask & (1 << a)) || !(single[a].speed > 0))
                    continue;
                const double value = realOf(t[1 + a]);
                s.end[a] = row.code == 0x202 ? value : pos[a] + value;
                s.seconds = std::max(s.seconds, trapezoidSeconds(std::fabs(s.end[a] - pos[a]), single[a].speed,
                                                                 single[a].acc, single[a].dec));
            }
            s.length = distance(s.start, s.end);
            if (s.length > kEps) {
                pos = s.end;
                addSegment(s);
            }
            break;
        }
        case 0x20A: {
            const int axis = intOf(t[0]);
            if (axis < 0 || axis >= 3)
                break;
            const double speed = realOf(t[1]) > 0 ? realOf(t[1]) : home[axis].speed;
            if (!(speed > 0))
                break;
            Segment s;
            s.row = r;
            s.kind = Kind::Rapid;
            s.start = pos;
            s.end = pos;
            s.end[axis] = 0;   // where the axis ends is its new zero
            s.length = std::fabs(pos[axis]);
            s.seconds = trapezoidSeconds(s.length, speed, home[axis].acc, home[axis].acc);
            pos = s.end;
            if (s.length > kEps)
                addSegment(s);
            break;
        }
        case 0x203:
        case 0x204: {
            Point target = pos;
            int mask = 7;
            if (row.code == 0x203) {
                int a = 0, b = 0;
                mask = intOf(t[0]);
                if (!twoAxes(mask, a, b))
                    break;
                target[a] = realOf(t[1]);
                target[b] = realOf(t[2]);
            } else {
                target = {realOf(t[0]), realOf(t[1]), realOf(t[2])};
            }
            if (!(line.speed > 0))
                break;
            Segment s;
            s.row = r;
            s.kind = Kind::Line;
            s.start = pos;
            s.end = target;
            s.length = distance(pos, target);
            s.seconds = trapezoidSeconds(s.length, line.speed, line.acc, line.dec);
            if (s.length > kEps) {
                pos = target;
                addSegment(s);
            }
            break;
        }
        case 0x205:
        case 0x20B: {
            int a = 0, b = 0;
            if (!twoAxes(arcPlane, a, b) || !(arc.speed > 0))
                break;
            const bool ccw = row.code == 0x20B;
            const double endA = realOf(t[0]), endB = realOf(t[1]);
            const double cA = realOf(t[2]), cB = realOf(t[3]);
            Segment s;
            s.row = r;
            s.start = pos;
            s.end = pos;
            s.end[a] = endA;
            s.end[b] = endB;
            s.axisA = a;
            s.axisB = b;
            s.centreA = cA;
            s.centreB = cB;
            const double r0 = std::hypot(pos[a] - cA, pos[b] - cB);
            const double r1 = std::hypot(endA - cA, endB - cB);
            if (r0 < kEps || r1 < kEps) {
                // No circle to follow: the controller runs straight to the end.
                s.kind = Kind::Line;
                s.length = distance(s.start, s.end);
            } else {
                const double t0 = std::atan2(pos[b] - cB, pos[a] - cA);
                const double t1 = std::atan2(endB - cB, endA - cA);
                double sweep;
                if (std::hypot(endA - pos[a], endB - pos[b]) < kEps) {
                    sweep = kTwoPi;   // back to the start: a full circle
                } else {
                    sweep = std::fmod(ccw ? t1 - t0 : t0 - t1, kTwoPi);
                    if (sweep <= 0)
                        sweep += kTwoPi;
                }
                s.kind = Kind::Arc;
                s.radiusStart = r0;
                s.radiusEnd = r1;
                s.startAngle = t0;
                s.sweep = ccw ? sweep : -sweep;
                s.length = sweep * (r0 + r1) / 2;
            }
            s.seconds = trapezoidSeconds(s.length, arc.speed, arc.acc, arc.dec);
            if (s.length > kEps) {
                pos = s.end;
                addSegment(s);
            }
            break;
        }
        case 0x301:
            m_totalSeconds += std::max(0, intOf(t[0])) / 1000.0;
            break;
        case 0x307:
            r = rows.size();   // the program ends here
            break;
        default:
            break;
        }
    }

    QRectF bounds(QPointF(0, 0), QSizeF(0, 0));
    for (const Segment &s : qAsConst(m_segments)) {
        if (s.kind != Kind::Arc) {
            bounds |= QRectF(QPointF(s.start[0], s.start[1]), QPointF(s.end[0], s.end[1])).normalized();
            continue;
        }
        const QVector<QPointF> points = xyPolyline(s, 0.2);
        double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
        for (const QPointF &p : points) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        bounds |= QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    m_bounds = bounds;
}

int ProgramPath::segmentOfRow(int row) const
{
    const auto it = std::lower_bound(m_segments.cbegin(), m_segments.cend(), row,
                                     [](const Segment &s, int r) { return s.row < r; });
    if (it == m_segments.cend() || it->row != row)
        return -1;
    return int(it - m_segments.cbegin());
}

int ProgramPath::rowNear(const QPointF &xy, double tolerance) const
{
    int bestRow = -1;
    double best = tolerance;
    for (const Segment &s : m_segments) {
        const double d = distanceToPolyline(xy, xyPolyline(s));
        if (d <= best) {
            best = d;
            bestRow = s.row;
        }
    }
    return bestRow;
}

QVector<QPointF> ProgramPath::xyPolyline(const Segment &s, double maxStep)
{
    if (s.kind != Kind::Arc)
        return {QPointF(s.start[0], s.start[1]), QPointF(s.end[0], s.end[1])};
    const int steps = std::max(1, int(std::ceil(std::fabs(s.sweep) / std::max(maxStep, 1e-3))));
    QVector<QPointF> points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        const double angle = s.startAngle + s.sweep * u;
        const double radius = s.radiusStart + (s.radiusEnd - s.radiusStart) * u;
        Point p = s.start;
        p[s.axisA] = s.centreA + radius * std::cos(angle);
        p[s.axisB] = s.centreB + radius * std::sin(angle);
        if (i == steps)
            p = s.end;
        points.append(QPointF(p[0], p[1]));
    }
    return points;
}
