#include "dxfflattener.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

using Vec = DxfTransform::Vec;

Vec operator+(const Vec &a, const Vec &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(const Vec &a, const Vec &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, const Vec &a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(const Vec &a, const Vec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Vec &a) { return std::sqrt(dot(a, a)); }
Vec cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool finite(const Vec &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Distance from p to the segment a-b.
double distanceToSegment(const Vec &p, const Vec &a, const Vec &b)
{
    const Vec d = b - a;
    const double dd = dot(d, d);
    double k = dd > 0 ? dot(p - a, d) / dd : 0;
    k = std::min(1.0, std::max(0.0, k));
    return length(p - (a + k * d));
}

DxfObj lineObj(const Vec &a, const Vec &b)
{
    DxfObj o;
    o.type = DxfObjType::Line;
    o.x1 = a.x;
    o.y1 = a.y;
    o.z1 = a.z;
    o.x2 = b.x;
    o.y2 = b.y;
    o.z2 = b.z;
    return o;
}

// Sweep of a counter-clockwise arc from a1 to a2 degrees, in (0, 360].
double sweepDegrees(double a1, double a2)
{
    double s = std::fmod(a2 - a1, 360.0);
    if (s <= 0)
        s += 360;
    return s;
}

double normalizedDegrees(double a)
{
    double r = std::fmod(a, 360.0);
    if (r < 0)
        r += 360;
    return r;
}

// The spline's degree, knots and homogeneous control points (x w, y w, z w,
// w); false when it cannot be evaluated.
struct SplineParts
{
    int degree = 0;
    std::vector<double> knots;
    std::vector<double> cps;  // 4 per control point
    int count() const { return static_cast<int>(cps.size() / 4); }
};

bool splineParts(const DxfShape &s, SplineParts *out)
{
    const int p = s.degree;
    const int knotCount = std::max(0, std::min<int>(s.knotCount, static_cast<int>(s.data.size())));
    const int n = static_cast<int>((s.data.size() - static_cast<size_t>(knotCount)) / 4);
    if (p < 1 || p > 25 || n < p + 1)
        return false;
    out->degree = p;
    out->cps.resize(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        const double *c = s.data.data() + knotCount + 4 * i;
        const double w = c[3] > 0 && std::isfinite(c[3]) ? c[3] : 1.0;
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
            return false;
        double *h = out->cps.data() + 4 * i;
        h[0] = c[0] * w;
        h[1] = c[1] * w;
        h[2] = c[2] * w;
        h[3] = w;
    }
    out->knots.assign(s.data.begin(), s.data.begin() + knotCount);
    bool usable = static_cast<int>(out->knots.size()) == n + p + 1;
    for (size_t i = 1; usable && i < out->knots.size(); ++i)
        usable = std::isfinite(out->knots[i]) && out->knots[i] >= out->knots[i - 1];
    if (usable)
        usable = out->knots[static_cast<size_t>(n)] > out->knots[static_cast<size_t>(p)];
    if (!usable) {
        // Knots missing or inconsistent: a clamped uniform vector.
        out->knots.assign(static_cast<size_t>(n + p + 1), 0);
        for (int i = 0; i < n + p + 1; ++i)
            out->knots[static_cast<size_t>(i)] = std::min(std::max(i - p, 0), n - p);
    }
    return true;
}

Vec evaluate(const SplineParts &sp, double t)
{
    const int p = sp.degree;
    const int n = sp.count();
    const std::vector<double> &U = sp.knots;
    // Span k with U[k] <= t < U[k+1], within [p, n-1].
    int k = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
    k = std::min(std::max(k, p), n - 1);
    double d[26][4];
    for (int j = 0; j <= p; ++j)
        std::copy_n(sp.cps.data() + 4 * (j + k - p), 4, d[j]);
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const int i = j + k - p;
            const double den = U[static_cast<size_t>(i + p - r + 1)] - U[static_cast<size_t>(i)];
            const double a = den > 0 ? (t - U[static_cast<size_t>(i)]) / den : 0;
            for (int c = 0; c < 4; ++c)
                d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    }
    const double w = d[p][3];
    return {d[p][0] / w, d[p][1] / w, d[p][2] / w};
}
}  // namespace

DxfFlattener::DxfFlattener(double chordTolerance)
    : m_tolerance(chordTolerance > 0 && std::isfinite(chordTolerance) ? chordTolerance
                                                                        : kDefaultChordTolerance)
{
}

void DxfFlattener::appendConic(const Vec &c, const Vec &u, const Vec &v, double t0, double sweep,
                               DxfObjList &out) const
{
    // The chord from p(t) to p(t + h) strays at most h^2/8 max|p''| from the
    // curve, and |p''| = |cos(t) u + sin(t) v| <= sqrt(|u|^2 + |v|^2). A tenth
    // of the tolerance is left for the rounding of the program's values.
    const double bound = std::sqrt(dot(u, u) + dot(v, v));
    const double turn = std::fabs(sweep);
    double n = bound > 0 ? std::ceil(turn / std::sqrt(8 * 0.9 * m_tolerance / bound)) : 1;
    n = std::max(n, std::ceil(turn / (kPi / 2) - 1e-9));  // at least one line per quarter turn
    const int segments = static_cast<int>(std::min<double>(std::max(n, 1.0), kMaxSegmentsPerCurve));
    Vec prev = c + std::cos(t0) * u + std::sin(t0) * v;
    for (int i = 1; i <= segments; ++i) {
        const double t = t0 + sweep * i / segments;
        const Vec next = c + std::cos(t) * u + std::sin(t) * v;
        out.append(lineObj(prev, next));
        prev = next;
    }
}

void DxfFlattener::appendArc(const Vec &centre, double r, double a1, double a2,
                             const DxfTransform &m, bool full, bool clockwise,
                             DxfObjList &out) const
{
    double scale = 1, rot = 0;
    bool mirrored = false;
    const Vec c = m.map(centre);
    if (m.planarSimilarity(&scale, &rot, &mirrored)) {
        DxfObj o;
        o.type = full ? DxfObjType::Circle : DxfObjType::Arc;
        o.cx = c.x;
        o.cy = c.y;
        o.cz = c.z;
        o.radius = r * scale;
        if (!full) {
            // A point at angle a lands at rot + a, or at rot - a when mirrored:
            // then the images cover the image of a2 to that of a1, and the
            // arc runs the other way round.
            const double sweep = sweepDegrees(a1, a2);
            o.angle1 = normalizedDegrees(mirrored ? rot - a2 : rot + a1);
            o.angle2 = o.angle1 + sweep;
            if (clockwise != mirrored)
                o.flags |= DxfObj::kArcClockwise;
        }
        out.append(o);
        return;
    }
    if (full) {
        appendConic(c, m.mapVector({r, 0, 0}), m.mapVector({0, r, 0}), 0, 2 * kPi, out);
        return;
    }
    const double sweep = sweepDegrees(a1, a2) * kPi / 180;
    if (clockwise)
        appendConic(c, m.mapVector({r, 0, 0}), m.mapVector({0, r, 0}), a2 * kPi / 180, -sweep, out);
    else
        appendConic(c, m.mapVector({r, 0, 0}), m.mapVector({0, r, 0}), a1 * kPi / 180, sweep, out);
}

void DxfFlattener::appendPolyline(const DxfShape &s, const DxfTransform &place,
                                  DxfObjList &out) const
{
    const bool is3d = (s.flags & 8) != 0;
    const DxfTransform m = is3d ? place : place * DxfTransform::fromExtrusion(s.nx, s.ny, s.nz);
    const int n = static_cast<int>(s.data.size() / 4);
    const bool closed = (s.flags & 1) != 0;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const double *a = s.data.data() + 4 * i;
        const double *b = s.data.data() + 4 * ((i + 1) % n);
        const Vec p1{a[0], a[1], a[2]};
        const Vec p2{b[0], b[1], is3d ? b[2] : a[2]};
        if (!finite(p1) || !finite(p2))
            continue;
        const double bulge = is3d ? 0 : a[3];
        const Vec d = p2 - p1;
        const double chord = std::hypot(d.x, d.y);
        if (chord == 0 && (!is3d || d.z == 0))
            continue;  // no length to cut
        if (bulge == 0 || !std::isfinite(bulge) || chord == 0) {
            out.append(lineObj(m.map(p1), m.map(p2)));
            continue;
        }
        // The bulge is tan(sweep / 4), positive counter-clockwise; the centre
        // lies (1/b - b) / 4 chord lengths to the left of the chord's middle.
        const double k = (1 / bulge - bulge) / 4;
        const Vec centre{p1.x + d.x / 2 - k * d.y, p1.y + d.y / 2 + k * d.x, p1.z};
        const double r = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
        const double as = std::atan2(p1.y - centre.y, p1.x - centre.x) * 180 / kPi;
        const double ae = std::atan2(p2.y - centre.y, p2.x - centre.x) * 180 / kPi;
        if (bulge > 0)
            appendArc(centre, r, as, ae, m, false, false, out);
        else
            appendArc(centre, r, ae, as, m, false, true, out);
    }
}

bool DxfFlattener::appendSpline(const DxfShape &s, const DxfTransform &place,
                                DxfObjList &out) const
{
    DxfShape placed = s;
    const int n = static_cast<int>((s.data.size() - static_cast<size_t>(std::max(0, s.knotCount))) / 4);
    for (int i = 0; i < n; ++i) {
        double *c = placed.data.data() + s.knotCount + 4 * i;
        const Vec w = place.map(c[0], c[1], c[2]);
        c[0] = w.x;
        c[1] = w.y;
        c[2] = w.z;
    }
    SplineParts sp;
    if (s.knotCount < 0 || !splineParts(placed, &sp))
        return false;
    const int p = sp.degree;
    const double tolerance = m_tolerance * 0.45;
    // Each span between distinct knots is split in halves until the curve at
    // a quarter, the middle and three quarters of a piece lies within half
    // the tolerance of the piece's chord.
    struct Piece
    {
        double t0, t1;
        Vec a, b;
        int depth;
    };
    int budget = kMaxSegmentsPerCurve;
    for (int k = p; k < sp.count() && budget > 0; ++k) {
        const double u0 = sp.knots[static_cast<size_t>(k)];
        const double u1 = sp.knots[static_cast<size_t>(k + 1)];
        if (!(u1 > u0))
            continue;
        // Every span is halved at least once, so that one that returns to
        // its own start is not taken for a point.
        std::vector<Piece> stack{{u0, u1, evaluate(sp, u0), evaluate(sp, u1), 0}};
        while (!stack.empty() && budget > 0) {
            Piece piece = stack.back();
            stack.pop_back();
            const double h = piece.t1 - piece.t0;
            const Vec q1 = evaluate(sp, piece.t0 + h / 4);
            const Vec q2 = evaluate(sp, piece.t0 + h / 2);
            const Vec q3 = evaluate(sp, piece.t0 + 3 * h / 4);
            const bool flat = distanceToSegment(q1, piece.a, piece.b) <= tolerance
                && distanceToSegment(q2, piece.a, piece.b) <= tolerance
                && distanceToSegment(q3, piece.a, piece.b) <= tolerance;
            if ((flat && piece.depth >= 1) || piece.depth >= 30) {
                if (!finite(piece.a) || !finite(piece.b))
                    return false;
                if (dot(piece.b - piece.a, piece.b - piece.a) > 0)
                    out.append(lineObj(piece.a, piece.b));
                --budget;
                continue;
            }
            // Second half first on the stack, so the first half comes out first.
            stack.push_back({piece.t0 + h / 2, piece.t1, q2, piece.b, piece.depth + 1});
            stack.push_back({piece.t0, piece.t0 + h / 2, piece.a, q2, piece.depth + 1});
        }
    }
    return true;
}

bool DxfFlattener::append(const DxfShape &s, const DxfTransform &place, DxfObjList &out) const
{
    switch (s.kind) {
    case DxfShape::Line: {
        DxfObj o = lineObj(place.map(s.p[0], s.p[1], s.p[2]), place.map(s.p[3], s.p[4], s.p[5]));
        out.append(o);
        return true;
    }
    case DxfShape::Point: {
        const Vec w = place.map(s.p[0], s.p[1], s.p[2]);
        DxfObj o;
        o.type = DxfObjType::Point;
        o.x1 = w.x;
        o.y1 = w.y;
        o.z1 = w.z;
        o.completeEnds();
        out.append(o);
        return true;
    }
    case DxfShape::Arc:
    case DxfShape::Circle: {
        const DxfTransform m = place * DxfTransform::fromExtrusion(s.nx, s.ny, s.nz);
        const Vec c{s.p[0], s.p[1], s.p[2]};
        if (m.isIdentity()) {
            // Exactly as read.
            DxfObj o;
            o.type = s.kind == DxfShape::Arc ? DxfObjType::Arc : DxfObjType::Circle;
            o.cx = c.x;
            o.cy = c.y;
            o.cz = c.z;
            o.radius = s.r;
            if (s.kind == DxfShape::Arc) {
                o.angle1 = s.a1;
                o.angle2 = s.a2;
            }
            out.append(o);
            return true;
        }
        appendArc(c, s.r, s.a1, s.a2, m, s.kind == DxfShape::Circle, false, out);
        return true;
    }
    case DxfShape::Polyline:
        if (s.flags & (16 | 64))
            return false;
        appendPolyline(s, place, out);
        return true;
    case DxfShape::Ellipse: {
        Vec normal{s.nx, s.ny, s.nz};
        const double nl = length(normal);
        normal = nl > 0 && std::isfinite(nl) ? (1 / nl) * normal : Vec{0, 0, 1};
        const Vec major{s.p[3], s.p[4], s.p[5]};
        const Vec minor = s.r * cross(normal, major);
        const Vec c = place.map(s.p[0], s.p[1], s.p[2]);
        double sweep = s.a2 - s.a1;
        if (std::fabs(sweep) >= 2 * kPi - 1e-12 || sweep == 0) {
            sweep = 2 * kPi;
        } else {
            sweep = std::fmod(sweep, 2 * kPi);
            if (sweep <= 0)
                sweep += 2 * kPi;
        }
        if (!finite(c) || !finite(major) || !std::isfinite(s.r) || !std::isfinite(s.a1))
            return false;
        appendConic(c, place.mapVector(major), place.mapVector(minor), s.a1, sweep, out);
        return true;
    }
    case DxfShape::Spline:
        return appendSpline(s, place, out);
    default:
        return false;
    }
}

DxfTransform::Vec DxfFlattener::splinePoint(const DxfShape &spline, double t)
{
    SplineParts sp;
    if (!splineParts(spline, &sp))
        return {};
    return evaluate(sp, t);
}

void DxfFlattener::splineDomain(const DxfShape &spline, double *t0, double *t1)
{
    SplineParts sp;
    *t0 = *t1 = 0;
    if (!splineParts(spline, &sp))
        return;
    *t0 = sp.knots[static_cast<size_t>(sp.degree)];
    *t1 = sp.knots[static_cast<size_t>(sp.count())];
}

bool DxfFlattener::fitPointSpline(const std::vector<double> &fitPoints, bool closed,
                                  const double tangents[6], DxfShape *spline)
{
    // The points, without repeats (a zero chord has no parameter span).
    std::vector<Vec> p;
    for (size_t i = 0; i + 2 < fitPoints.size(); i += 3) {
        const Vec v{fitPoints[i], fitPoints[i + 1], fitPoints[i + 2]};
        if (!finite(v))
            return false;
        if (p.empty() || length(v - p.back()) > 0)
            p.push_back(v);
    }
    if (closed && p.size() > 2 && length(p.front() - p.back()) > 0)
        p.push_back(p.front());
    const int n = static_cast<int>(p.size());
    if (n < 2)
        return false;

    std::vector<double> h(static_cast<size_t>(n - 1));
    for (int i = 0; i + 1 < n; ++i)
        h[static_cast<size_t>(i)] = length(p[static_cast<size_t>(i + 1)] - p[static_cast<size_t>(i)]);

    const auto unit = [](const double *t, Vec *out) {
        const Vec v{t[0], t[1], t[2]};
        const double l = length(v);
        if (!(l > 0) || !std::isfinite(l))
            return false;
        *out = (1 / l) * v;
        return true;
    };
    Vec startTangent, endTangent;
    const bool clampStart = tangents && unit(tangents, &startTangent);
    const bool clampEnd = tangents && unit(tangents + 3, &endTangent);

    // The first derivatives d[i] at the points (with respect to the chord
    // length) of the curve that is twice continuously differentiable:
    //   h[i] d[i-1] + 2 (h[i-1] + h[i]) d[i] + h[i-1] d[i+1]
    //     = 3 (h[i] s[i-1] + h[i-1] s[i]),  s[i] = (p[i+1] - p[i]) / h[i],
    // with d given at a clamped end, and 2 d[0] + d[1] = 3 s[0] (and its
    // mirror at the far end) at a free one. A tridiagonal system, solved by
    // elimination from the front.
    std::vector<double> a(static_cast<size_t>(n)), b(static_cast<size_t>(n)),
        c(static_cast<size_t>(n));
    std::vector<Vec> r(static_cast<size_t>(n)), d(static_cast<size_t>(n));
    const auto slope = [&](int i) {
        return (1 / h[static_cast<size_t>(i)]) * (p[static_cast<size_t>(i + 1)] - p[static_cast<size_t>(i)]);
    };
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (i == 0) {
            a[k] = 0;
            b[k] = clampStart ? 1 : 2;
            c[k] = clampStart ? 0 : 1;
            r[k] = clampStart ? startTangent : 3 * slope(0);
        } else if (i == n - 1) {
            a[k] = clampEnd ? 0 : 1;
            b[k] = clampEnd ? 1 : 2;
            c[k] = 0;
            r[k] = clampEnd ? endTangent : 3 * slope(n - 2);
        } else {
            a[k] = h[k];
            b[k] = 2 * (h[k - 1] + h[k]);
            c[k] = h[k - 1];
            r[k] = 3 * (h[k] * slope(i - 1) + h[k - 1] * slope(i));
        }
    }
    for (int i = 1; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double w = a[k] / b[k - 1];
        b[k] -= w * c[k - 1];
        r[k] = r[k] - w * r[k - 1];
    }
    d[static_cast<size_t>(n - 1)] = (1 / b[static_cast<size_t>(n - 1)]) * r[static_cast<size_t>(n - 1)];
    for (int i = n - 2; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        d[k] = (1 / b[k]) * (r[k] - c[k] * d[k + 1]);
    }

    // Each piece as a cubic Bezier segment: p[i], p[i] + h d[i] / 3,
    // p[i+1] - h d[i+1] / 3, p[i+1]; knots of multiplicity three between
    // the pieces and four at the ends.
    DxfShape s;
    s.kind = DxfShape::Spline;
    s.degree = 3;
    std::vector<double> knots;
    double t = 0;
    knots.insert(knots.end(), 4, 0.0);
    for (int i = 0; i + 1 < n; ++i) {
        t += h[static_cast<size_t>(i)];
        knots.insert(knots.end(), i + 2 < n ? 3 : 4, t);
    }
    std::vector<double> controls;
    const auto control = [&](const Vec &v) { controls.insert(controls.end(), {v.x, v.y, v.z, 1.0}); };
    for (int i = 0; i + 1 < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        control(p[k]);
        control(p[k] + (h[k] / 3) * d[k]);
        control(p[k + 1] - (h[k] / 3) * d[k + 1]);
    }
    control(p.back());
    s.knotCount = static_cast<int32_t>(knots.size());
    s.data = std::move(knots);
    s.data.insert(s.data.end(), controls.begin(), controls.end());
    *spline = std::move(s);
    return true;
}
