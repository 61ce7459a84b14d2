// Ellipses and splines cut as lines: every line keeps within the chord
// tolerance of the curve, computed here on its own.

#include "dxffixture.h"
#include "dxfcanonicalstream.h"
#include "dxfreader.h"

#include <dl_dxf.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace dxffixture;

namespace {

// Plain plane point used for the cut lines and for the reference curves alike; heights are not
// compared in these curve cases.
struct P2
{
    double x, y;
};

// Projects p onto the line through a and b, limits the foot to the segment and measures from
// there. With a (0, 0), b (10, 0) and p (12, 3), k is 1.2, limited to 1, so the distance is taken
// to b: hypot(2, 3), about 3.61.
double distanceToSegment(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    // A segment of zero length has no direction to project on; k stays 0 and the distance to a is
    // returned instead of dividing 0 by 0.
    double k = dd > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0;
    k = std::min(1.0, std::max(0.0, k));
    return std::hypot(p.x - a.x - k * dx, p.y - a.y - k * dy);
}

double distanceToPolyline(P2 p, const std::vector<P2> &line)
{
    // With fewer than two points the loop never runs and infinity is returned, so an empty or
    // one-point line fails a tolerance check instead of passing it.
    double best = INFINITY;
    for (size_t i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i - 1], line[i]));
    return best;
}

struct CurveCase
{
    const char *name;
    QByteArray entity;
    // The curve for t in [0, 1], computed without the code under test.
    std::function<P2(double)> curve;
    // Used twice: handed to the reader as its chord tolerance, and then taken as the limit for the
    // measured deviation.
    double tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CurveCase. Failures then show the case name and tolerance instead of the raw bytes of the
// struct.
void PrintTo(const CurveCase &c, std::ostream *os)
{
    *os << c.name << " within " << c.tolerance;
}

class CurveTest : public ::testing::TestWithParam<CurveCase>
{
};

// Writes the entity into a drawing, reads it back through dxflib into a DxfReader, joins the
// resulting lines into one point list and compares that list with a densely sampled reference
// curve in both directions.
TEST_P(CurveTest, LinesKeepWithinTheChordToleranceAndFollowTheWholeCurve)
{
    const CurveCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(c.entity)));
    DxfReader reader(c.tolerance);
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(path).toStdString(), &reader));
    // finish() comes after the whole file has been fed in and before the objects are looked at;
    // its result is part of what is tested.
    ASSERT_TRUE(reader.finish());
    const DxfObjList &objs = reader.objList();
    // At least three lines are needed, so a curve replaced by a single chord stops here.
    ASSERT_GT(objs.size(), 2);

    std::vector<P2> cut;
    for (const DxfObj &o : objs) {
        ASSERT_EQ(o.type, DxfObjType::Line);
        // The first line adds both of its ends and each later one only its second, so three lines
        // give four points. The shared point is compared exactly, not within a tolerance: a gap of
        // one rounding step already fails.
        if (!cut.empty()) {  // one connected run, in order
            EXPECT_EQ(o.x1, cut.back().x);
            EXPECT_EQ(o.y1, cut.back().y);
        } else {
            cut.push_back({o.x1, o.y1});
        }
        cut.push_back({o.x2, o.y2});
    }
    std::vector<P2> truth;
    // 20000 steps give 20001 points, fine enough that the reference's own chords add next to
    // nothing to the deviation measured below.
    const int samples = 20000;
    for (int i = 0; i <= samples; ++i)
        truth.push_back(c.curve(static_cast<double>(i) / samples));

    // Both ends of the curve are where the lines begin and end.
    EXPECT_NEAR(cut.front().x, truth.front().x, 1e-9);
    EXPECT_NEAR(cut.front().y, truth.front().y, 1e-9);
    EXPECT_NEAR(cut.back().x, truth.back().x, 1e-9);
    EXPECT_NEAR(cut.back().y, truth.back().y, 1e-9);
    // Every point of the curve is near the lines, and every point of the
    // lines near the curve.
    double worst = 0;
    // Each distance walks the whole cut, so only every seventh sample is taken, 2858 in all. The
    // last one used is 19999; the end point itself has been checked above.
    for (size_t i = 0; i < truth.size(); i += 7)
        worst = std::max(worst, distanceToPolyline(truth[i], cut));
    for (size_t i = 1; i < cut.size(); ++i) {
        // Takes the points at 1/8 to 7/8 of each line. The middle one matters most, since a chord
        // strays farthest from a smooth curve near its middle. Without this direction, a detour
        // away from the curve would go unseen.
        for (int k = 1; k < 8; ++k) {
            const P2 q{cut[i - 1].x + (cut[i].x - cut[i - 1].x) * k / 8,
                       cut[i - 1].y + (cut[i].y - cut[i - 1].y) * k / 8};
            worst = std::max(worst, distanceToPolyline(q, truth));
        }
    }
    EXPECT_LE(worst, c.tolerance);
    // Not far finer than asked either: the finer tolerance takes more lines.
    EXPECT_GT(worst, c.tolerance / 20);
}

// t is the ellipse parameter, not the angle seen from the centre: the point (a cos t, b sin t) is
// turned by rot and then moved to the centre. With a 50, rot a quarter turn, the centre at the
// origin and t 0 it gives (0, 50).
P2 ellipsePoint(double cx, double cy, double a, double b, double rot, double t)
{
    return {cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot),
            cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot)};
}

// A cubic Bezier curve in Bernstein form.
P2 bezier(const std::vector<P2> &c, double t)
{
    const double s = 1 - t;
    // The four weights add up to 1 for any t; at t 0.5 they are 1/8, 3/8, 3/8 and 1/8. The first
    // four entries of c are read, so it must hold at least that many.
    const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    return {w[0] * c[0].x + w[1] * c[1].x + w[2] * c[2].x + w[3] * c[3].x,
            w[0] * c[0].y + w[1] * c[1].y + w[2] * c[2].y + w[3] * c[3].y};
}

// A quarter circle as a rational quadratic: weights 1, sqrt(1/2), 1.
P2 quarterCircle(double r, double t)
{
    // Runs evenly in angle: t 0.5 with r 20 gives 45 degrees, the point (14.14, 14.14).
    const double a = t * M_PI / 2;
    return {r * std::cos(a), r * std::sin(a)};
}

// The cubic spline through pts, parameterised by chord length, computed by
// its second derivatives (a dense system solved by elimination): natural
// ends, or the given unit tangents at the ends. Returns the curve for t in
// [0, 1].
std::function<P2(double)> interpolatingSpline(std::vector<P2> pts, P2 startTangent = {0, 0},
                                              P2 endTangent = {0, 0})
{
    // n counts the intervals, one less than the points. At least two points are needed, and
    // neighbours must differ, because the chord lengths in h are divided by later.
    const int n = static_cast<int>(pts.size()) - 1;
    std::vector<double> t(n + 1, 0), h(n);
    for (int i = 0; i < n; ++i) {
        h[i] = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
        t[i + 1] = t[i] + h[i];
    }
    // A zero vector stays zero instead of being divided by its length. That zero then stands for
    // "no tangent given", which the clamp flags below test for.
    const auto unit = [](P2 v) {
        const double l = std::hypot(v.x, v.y);
        return l > 0 ? P2{v.x / l, v.y / l} : P2{0, 0};
    };
    const P2 d0 = unit(startTangent), dn = unit(endTangent);
    const bool clamp0 = d0.x != 0 || d0.y != 0, clampN = dn.x != 0 || dn.y != 0;
    std::vector<P2> m(n + 1);
    // x and y share the same parameter values but are otherwise independent, so the system is
    // built and solved once for each and the results go into the matching half of m.
    for (int axis = 0; axis < 2; ++axis) {
        const auto y = [&](int i) { return axis == 0 ? pts[i].x : pts[i].y; };
        const auto delta = [&](int i) { return (y(i + 1) - y(i)) / h[i]; };
        // One row for each point; the extra last column holds the right-hand side, so elimination
        // carries it along with the coefficients.
        std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 2, 0));
        for (int i = 1; i < n; ++i) {
            // An inner row demands that the slopes of the two neighbouring pieces agree at point
            // i. Its unknowns are the second derivatives at points i - 1, i and i + 1.
            a[i][i - 1] = h[i - 1];
            a[i][i] = 2 * (h[i - 1] + h[i]);
            a[i][i + 1] = h[i];
            a[i][n + 1] = 6 * (delta(i) - delta(i - 1));
        }
        if (clamp0) {
            // Fixes the slope at the first point to the given tangent. The parameter is chord
            // length, so a slope vector of unit length is the fitting scale, which is why the
            // tangents were normalised.
            a[0][0] = 2 * h[0];
            a[0][1] = h[0];
            a[0][n + 1] = 6 * (delta(0) - (axis == 0 ? d0.x : d0.y));
        } else {
            // Natural end: the row reads m[0] = 0, as its right-hand side keeps the 0 it was
            // created with.
            a[0][0] = 1;
        }
        if (clampN) {
            a[n][n - 1] = h[n - 1];
            a[n][n] = 2 * h[n - 1];
            a[n][n + 1] = 6 * ((axis == 0 ? dn.x : dn.y) - delta(n - 1));
        } else {
            a[n][n] = 1;
        }
        // No rows are swapped. None need be, because in each row the diagonal outweighs the other
        // coefficients together, for example 2 * (h[i - 1] + h[i]) against h[i - 1] + h[i], so no
        // pivot becomes zero while all chords are longer than zero.
        for (int c = 0; c <= n; ++c) {
            for (int r = c + 1; r <= n; ++r) {
                const double f = a[r][c] / a[c][c];
                for (int k = c; k <= n + 1; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        // Must run from the last row up: each row needs the values of m already found for the rows
        // below it.
        for (int r = n; r >= 0; --r) {
            double v = a[r][n + 1];
            for (int k = r + 1; k <= n; ++k)
                v -= a[r][k] * (axis == 0 ? m[k].x : m[k].y);
            (axis == 0 ? m[r].x : m[r].y) = v / a[r][r];
        }
    }
    // Captures by value, since the returned function outlives the local vectors it reads.
    return [=](double u) {
        const double s = u * t[n];
        int i = 0;
        // Finds the piece holding s. The limit n - 1 keeps the end of the curve, or a value
        // rounded slightly past it, in the last piece instead of running beyond h.
        while (i < n - 1 && s > t[i + 1])
            ++i;
        // l is the distance left to the next point and r the distance from the previous one. At
        // the start of a piece r is 0 and l equals hi, the terms in mi cancel, and the given point
        // itself comes out.
        const double hi = h[i], l = t[i + 1] - s, r = s - t[i];
        const auto at = [&](double yi, double yj, double mi, double mj) {
            return mi * l * l * l / (6 * hi) + mj * r * r * r / (6 * hi)
                + (yi / hi - mi * hi / 6) * l + (yj / hi - mj * hi / 6) * r;
        };
        return P2{at(pts[i].x, pts[i + 1].x, m[i].x, m[i + 1].x),
                  at(pts[i].y, pts[i + 1].y, m[i].y, m[i + 1].y)};
    };
}

// Six curves at two tolerances, twelve cases. Each pairs the entity as written with a formula for
// the same curve, so a change to one side has to be made on the other too.
std::vector<CurveCase> cases()
{
    std::vector<CurveCase> out;
    const std::vector<P2> s = {{0, 0}, {10, 25}, {30, -15}, {40, 10}};
    for (double tol : {0.01, 0.001}) {
        // The axis is given as a vector, 30 long at angle 0.5, and the ratio 0.4 makes the other
        // half axis 12, the number handed to ellipsePoint.
        out.push_back({"WholeEllipse", ellipse(5, -3, 30 * std::cos(0.5), 30 * std::sin(0.5), 0.4, 0, 2 * M_PI),
                       [](double t) { return ellipsePoint(5, -3, 30, 12, 0.5, 2 * M_PI * t); }, tol});
        out.push_back({"EllipseArcOverItsEnd", ellipse(0, 0, 0, 50, 0.2, 5, 1),
                       [](double t) {
                           // The arc starts at 5 and ends at 1, so it passes the full turn: its
                           // sweep is 1 + 2π - 5, about 2.28, and it ends at 5 + 2.28 = 7.28, the
                           // same place as 1.
                           return ellipsePoint(0, 0, 50, 10, M_PI / 2, 5 + (2 * M_PI - 4) * t);
                       },
                       tol});
        // With four control points and the knots 0 and 1 four times each, a cubic spline is a
        // single Bezier curve, so the Bernstein form can serve as reference.
        out.push_back({"CubicSpline",
                       spline(3, {0, 0, 0, 0, 1, 1, 1, 1},
                              {{s[0].x, s[0].y, 1}, {s[1].x, s[1].y, 1}, {s[2].x, s[2].y, 1},
                               {s[3].x, s[3].y, 1}}),
                       [s](double t) { return bezier(s, t); }, tol});
        // The weight of the middle point makes this an exact circle: halfway, x is (5 + 7.071) /
        // 0.8536 = 14.14, which is 20 / sqrt(2). With equal weights it would be a parabola.
        out.push_back({"RationalSplineQuarterCircle",
                       spline(2, {0, 0, 0, 1, 1, 1}, {{20, 0, 1}, {20, 20, std::sqrt(0.5)}, {0, 20, 1}}),
                       [](double t) {
                           // Arc length of the rational form is not uniform in
                           // t; only the point set matters here.
                           return quarterCircle(20, t);
                       },
                       tol});
        // The same five points are listed twice because the fixture and the reference use
        // different types; the two lists have to stay equal.
        const std::vector<Vertex> fits = {{0, 0, 0}, {10, 8, 0}, {25, 5, 0}, {30, -10, 0}, {45, 0, 0}};
        const std::vector<P2> fitPts = {{0, 0}, {10, 8}, {25, 5}, {30, -10}, {45, 0}};
        out.push_back({"FitPointSplineFreeEnds", fitSpline(fits), interpolatingSpline(fitPts), tol});
        // Tangents need not be of unit length.
        out.push_back({"FitPointSplineWithEndTangents", fitSpline(fits, 0, 3, 2, 0),
                       interpolatingSpline(fitPts, {0, 1}, {1, 0}), tol});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CurveCase> &info) {
                             // Each curve occurs once for each tolerance, and GoogleTest needs
                             // unique names. The limit 0.005 lies between 0.01 and 0.001, giving
                             // WholeEllipseDefault and WholeEllipseFine.
                             return std::string(info.param.name)
                                 + (info.param.tolerance < 0.005 ? "Fine" : "Default");
                         });

}  // namespace

namespace {

// Spline-fit polylines are cut along their fitted vertices; the frame
// vertices (the spline's control frame) are never cut.
struct SplineFitCase
{
    const char *name;
    bool is3d, closed;
};

void PrintTo(const SplineFitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplineFitPolylineTest : public ::testing::TestWithParam<SplineFitCase>
{
};

TEST_P(SplineFitPolylineTest, CutAlongTheFittedVerticesOnly)
{
    const SplineFitCase &c = GetParam();
    // The two middle points lie at y 30 while the fitted vertices rise to 15 at most, so a cut
    // through the frame shows up in the coordinates as well as in the count.
    const std::vector<Vertex3> frame = {{0, 0, 0}, {10, 30, 5}, {40, 30, 5}, {50, 0, 0}};
    std::vector<Vertex3> fitted;
    for (int i = 0; i <= 12; ++i) {
        const double u = i / 12.0;
        fitted.push_back({50 * u, 60 * u * (1 - u), c.is3d ? 10 * u * (1 - u) : 0});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fit.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(splineFitPolyline(frame, fitted, c.is3d, c.closed))));
    DxfReader reader;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(path).toStdString(), &reader));
    ASSERT_TRUE(reader.finish());
    EXPECT_TRUE(reader.skippedKinds().isEmpty());
    const DxfObjList &objs = reader.objList();
    // Thirteen fitted vertices give 12 lines when open and 13 when closed, the last running back
    // to the first vertex.
    const int segments = static_cast<int>(fitted.size()) - 1 + (c.closed ? 1 : 0);
    ASSERT_EQ(objs.size(), segments);
    for (int i = 0; i < segments; ++i) {
        const Vertex3 &a = fitted[static_cast<size_t>(i)];
        // The remainder wraps only for the closing line: index 13 of 13 becomes 0.
        const Vertex3 &b = fitted[static_cast<size_t>(i + 1) % fitted.size()];
        EXPECT_EQ(objs[i].type, DxfObjType::Line);
        // Compared exactly, so the coordinates must survive being written as text and read back
        // without any rounding.
        EXPECT_EQ(objs[i].x1, a.x);
        EXPECT_EQ(objs[i].y1, a.y);
        EXPECT_EQ(objs[i].z1, a.z);
        EXPECT_EQ(objs[i].x2, b.x);
        EXPECT_EQ(objs[i].y2, b.y);
        EXPECT_EQ(objs[i].z2, b.z);
    }
}

INSTANTIATE_TEST_SUITE_P(Polylines, SplineFitPolylineTest,
                         ::testing::Values(SplineFitCase{"Open2D", false, false},
                                           SplineFitCase{"Closed2D", false, true},
                                           SplineFitCase{"Open3D", true, false},
                                           SplineFitCase{"Closed3D", true, true}),
                         [](const ::testing::TestParamInfo<SplineFitCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Spline-fit and curve-fit polylines as drawing programs write them: with
// handles, owners and subclass markers, the vertex flags after the point,
// the fitted vertices before or after the frame, the frame with bulges of
// its own, 3D vertices flagged 32, the polyline flagged 128 (continuous
// line type). Read through the checked group stream, as an import reads.
struct WrittenVertex
{
    double x, y, z, bulge;
    int flags;
};

struct WrittenFitCase
{
    const char *name;
    // Of these bits the helpers here read 8, which selects 3D markers, and 1, which adds the
    // closing segment to the expected length. The whole number is written to group 70.
    int polylineFlags;
    bool fittedFirst;
    bool subclassMarkers;
    std::vector<WrittenVertex> vertices;
    // What is cut: the vertices not flagged 16, in file order, each to the
    // next with its bulge (and back to the first when closed).
};

void PrintTo(const WrittenFitCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray writtenPolyline(const WrittenFitCase &c)
{
    const bool is3d = (c.polylineFlags & 8) != 0;
    QByteArray d = pair(0, "POLYLINE") + pair(5, "2A");
    if (c.subclassMarkers)
        d += pair(330, "1F") + pair(100, "AcDbEntity");
    d += pair(8, "0");
    if (c.subclassMarkers)
        d += pair(100, is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    // FrameOnlyTest searches the finished text for group 75 with the value 6 and replaces it, so
    // changing this value or how it is written breaks that test.
    d += pair(66, "1") + pair(10, "0") + pair(20, "0") + pair(30, "0")
        + pair(70, QByteArray::number(c.polylineFlags)) + pair(75, "6");
    std::vector<WrittenVertex> order;
    // Two passes split the vertices into frame (flag 16) and the rest, each group keeping its
    // order. With fittedFirst false the first pass takes the frame; with it true, the rest. When
    // no vertex is flagged 16, one of the passes is simply empty.
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantFrame = (pass == 0) != c.fittedFirst;
        for (const WrittenVertex &v : c.vertices) {
            if (((v.flags & 16) != 0) == wantFrame)
                order.push_back(v);
        }
    }
    // Starts above the handles 1F and 2A used for the owner and the polyline, so none repeats.
    // Thirteen vertices take 30 to 3C in hexadecimal and SEQEND gets 3D.
    int handle = 0x30;
    for (const WrittenVertex &v : order) {
        d += pair(0, "VERTEX") + pair(5, QByteArray::number(handle++, 16).toUpper());
        if (c.subclassMarkers)
            d += pair(330, "2A") + pair(100, "AcDbEntity");
        d += pair(8, "0");
        if (c.subclassMarkers) {
            d += pair(100, "AcDbVertex")
                + pair(100, is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        }
        d += pair(10, num(v.x)) + pair(20, num(v.y)) + pair(30, num(v.z));
        // A zero bulge is left out altogether. The expected length counts such a vertex as the
        // start of a straight segment, so a bulge left over from an earlier vertex must not be
        // applied to it.
        if (v.bulge != 0)
            d += pair(42, num(v.bulge));
        d += pair(70, QByteArray::number(v.flags));
        if (v.flags & 2)
            d += pair(50, "45");
    }
    d += pair(0, "SEQEND") + pair(5, QByteArray::number(handle, 16).toUpper());
    if (c.subclassMarkers)
        d += pair(330, "2A") + pair(100, "AcDbEntity");
    return d + pair(8, "0");
}

// Length of a polyline through points with bulges (2D: z ignored for arcs).
double bulgedLength(const std::vector<WrittenVertex> &pts, bool closed)
{
    double total = 0;
    const size_t n = pts.size();
    // An open polyline has one segment fewer than points, a closed one as many. Written as an
    // addition on the left, the condition also holds for an empty list, where n - 1 would wrap
    // around.
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const WrittenVertex &a = pts[i];
        const WrittenVertex &b = pts[(i + 1) % n];
        const double chord = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)
                                       + (b.z - a.z) * (b.z - a.z));
        if (a.bulge == 0) {
            total += chord;
        } else {
            // A bulge is the tangent of a quarter of the arc's sweep. Bulge 1 gives a sweep of π
            // and a radius of half the chord, a half circle. The sign only says to which side the
            // arc bends, so it drops out of the length.
            const double sweep = 4 * std::atan(std::fabs(a.bulge));
            total += chord / (2 * std::sin(sweep / 2)) * sweep;
        }
    }
    return total;
}

double objectLength(const DxfObj &o)
{
    if (o.type == DxfObjType::Line)
        return std::sqrt((o.x2 - o.x1) * (o.x2 - o.x1) + (o.y2 - o.y1) * (o.y2 - o.y1)
                         + (o.z2 - o.z1) * (o.z2 - o.z1));
    if (o.type == DxfObjType::Arc) {
        // Brings the sweep into the range above 0 up to 360 degrees: from 350 to 10 the difference
        // -340 becomes 20, and equal angles count as a full circle.
        double sweep = std::fmod(o.angle2 - o.angle1, 360.0);
        if (sweep <= 0)
            sweep += 360;
        return o.radius * sweep * M_PI / 180;
    }
    // Other kinds of object add nothing, so one turning up in place of a line or arc leaves the
    // total short.
    return 0;
}

class WrittenFitTest : public ::testing::TestWithParam<WrittenFitCase>
{
};

// Reads the polyline followed by a far-off line, then compares the total cut length with the
// length worked out from the vertices and bulges. The length shows missing, doubled or
// straightened pieces; the check of the starts shows pieces in the wrong place.
TEST_P(WrittenFitTest, CutAlongTheFittedCurveOnly)
{
    const WrittenFitCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fit.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(writtenPolyline(c) + line(500, 500, 0, 510, 500, 0))));
    DxfReader reader;
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::read(path, &reader, &reason)) << reason.toStdString();
    ASSERT_TRUE(reader.finish());
    EXPECT_TRUE(reader.skippedKinds().isEmpty());
    std::vector<WrittenVertex> cut;
    for (const WrittenVertex &v : c.vertices) {
        if (!(v.flags & 16))
            cut.push_back(v);
    }
    const bool closed = (c.polylineFlags & 1) != 0;
    const DxfObjList objs = reader.objList();
    ASSERT_FALSE(objs.isEmpty());
    // The line after the polyline is read as well, and nothing else.
    EXPECT_EQ(objs.last().x1, 500);
    double total = 0;
    // Stops before the last object, which is the separate line at x 500 and not part of the
    // polyline.
    for (int i = 0; i + 1 < objs.size(); ++i)
        total += objectLength(objs[i]);
    EXPECT_NEAR(total, bulgedLength(cut, closed), 1e-6 * bulgedLength(cut, closed));
    // Every cut starts on a vertex of the curve (an arc's start as the
    // controller computes it, in single precision).
    for (int i = 0; i + 1 < objs.size(); ++i) {
        // Works on a copy, as the list is const; completeEnds() has to run before x1 and y1 are
        // compared.
        DxfObj o = objs[i];
        o.completeEnds();
        const bool onCurve = std::any_of(cut.begin(), cut.end(), [&](const WrittenVertex &v) {
            return std::fabs(v.x - o.x1) < 1e-4 && std::fabs(v.y - o.y1) < 1e-4;
        });
        EXPECT_TRUE(onCurve) << "object " << i << " starts at " << o.x1 << ", " << o.y1;
    }
}

// The fitted curve of a frame (0,0) (10,30) (40,30) (50,0): fitted
// vertices flagged 8, frame vertices 16 (with a bulge that must not count).
std::vector<WrittenVertex> fitVertices(bool is3d)
{
    std::vector<WrittenVertex> v = {{0, 0, 0, 0.3, 16}, {10, 30, is3d ? 5.0 : 0.0, 0.3, 16},
                                    {40, 30, is3d ? 5.0 : 0.0, -0.2, 16}, {50, 0, 0, 0, 16}};
    for (int i = 0; i <= 8; ++i) {
        const double u = i / 8.0;
        v.push_back({50 * u, 60 * u * (1 - u), is3d ? 10 * u * (1 - u) : 0, 0, 8});
    }
    for (WrittenVertex &w : v) {
        if (is3d) {
            // Adds to the flags and does not replace them: frame vertices become 48 and fitted
            // ones 40, so the tests for flag 16 still tell them apart.
            w.flags |= 32;
            w.bulge = 0;
        }
    }
    return v;
}

// A curve-fit polyline (flag 2): every vertex is on the curve, the ones
// the fitting added flagged 1, the given ones 2 (with a tangent), all with
// bulges.
const std::vector<WrittenVertex> kCurveFit = {{0, 0, 0, 0.2, 2},  {10, 5, 0, 0.15, 1}, {20, 0, 0, -0.25, 2},
                                              {30, -5, 0, 0.1, 1}, {40, 0, 0, 0, 2}};

// In CurveFitClosed the last vertex has bulge 0, so the closing piece is expected as a straight
// line of length 40 from (40, 0) back to (0, 0).
INSTANTIATE_TEST_SUITE_P(
    AsWritten, WrittenFitTest,
    ::testing::Values(WrittenFitCase{"FrameFirst2D", 4, false, true, fitVertices(false)},
                      WrittenFitCase{"FittedFirst2D", 4, true, true, fitVertices(false)},
                      WrittenFitCase{"Closed2D", 4 | 1, false, true, fitVertices(false)},
                      WrittenFitCase{"Continuous2D", 4 | 128, false, false, fitVertices(false)},
                      WrittenFitCase{"FrameFirst3D", 4 | 8, false, true, fitVertices(true)},
                      WrittenFitCase{"FittedFirstClosed3D", 4 | 8 | 1, true, true, fitVertices(true)},
                      WrittenFitCase{"Plain3D", 4 | 8, false, false, fitVertices(true)},
                      WrittenFitCase{"CurveFit", 2, false, true, kCurveFit},
                      WrittenFitCase{"CurveFitClosed", 2 | 1, false, false, kCurveFit}),
    [](const ::testing::TestParamInfo<WrittenFitCase> &info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A spline-fit polyline written with its frame only (no fitted vertices):
// cut as the spline the frame stands for, within the chord tolerance.
struct FrameOnlyCase
{
    const char *name;
    int polylineFlags;
    int smoothing;  // group 75
    std::vector<WrittenVertex> frame;
    // The curve, independently: t in [0, 1].
    std::function<QPointF(double)> curve;
};

void PrintTo(const FrameOnlyCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrameOnlyTest : public ::testing::TestWithParam<FrameOnlyCase>
{
};

TEST_P(FrameOnlyTest, CutAsTheSplineOfTheFrame)
{
    const FrameOnlyCase &c = GetParam();
    // All vertices are flagged 16 here, so the fittedFirst argument makes no difference to the
    // order.
    WrittenFitCase written{c.name, c.polylineFlags, false, true, c.frame};
    QByteArray entity = writtenPolyline(written);
    // The newlines around the pattern tie it to a whole group code and a whole value. If nothing
    // matches, the text stays as it was and the case runs with 6.
    entity.replace("\n75\n6\n", "\n75\n" + QByteArray::number(c.smoothing) + "\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(entity)));
    const double tolerance = 0.01;
    DxfReader reader(tolerance);
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::read(path, &reader, &reason)) << reason.toStdString();
    ASSERT_TRUE(reader.finish());
    const DxfObjList objs = reader.objList();
    // The frames have three or four points, so joining those directly would give four lines at
    // most; more than eight means the curve itself was cut.
    ASSERT_GT(objs.size(), 8);

    std::vector<QPointF> samples;
    double expected = 0;
    for (int i = 0; i <= 4000; ++i) {
        samples.push_back(c.curve(i / 4000.0));
        if (i > 0) {
            const QPointF d = samples[i] - samples[i - 1];
            expected += std::hypot(d.x(), d.y());
        }
    }
    // Distance to the finely sampled curve (its chords lie within 1e-4 of it).
    const auto distance = [&](double x, double y) {
        double best = INFINITY;
        for (size_t i = 1; i < samples.size(); ++i) {
            const QPointF a = samples[i - 1], d = samples[i] - a;
            const double len2 = d.x() * d.x() + d.y() * d.y();
            // The same limited projection as in distanceToSegment, here on QPointF. Heights are
            // ignored, which is enough because the frames all lie at z 0.
            const double t = len2 > 0 ? std::clamp(((x - a.x()) * d.x() + (y - a.y()) * d.y()) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(a.x() + t * d.x() - x, a.y() + t * d.y() - y));
        }
        return best;
    };
    double total = 0;
    for (const DxfObj &o : objs) {
        ASSERT_EQ(o.type, DxfObjType::Line);
        EXPECT_LT(distance(o.x1, o.y1), tolerance);
        EXPECT_LT(distance(o.x2, o.y2), tolerance);
        EXPECT_LT(distance((o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2), tolerance);
        total += std::hypot(o.x2 - o.x1, o.y2 - o.y1);
    }
    // Being close to the curve is not enough: a cut that skips a stretch or runs over one twice
    // also stays close. The length, held to 0.2 percent, catches both.
    EXPECT_NEAR(total, expected, 0.002 * expected);
    // The cut runs from one end of the curve to the other (or round).
    EXPECT_LT(std::hypot(objs.first().x1 - samples.front().x(), objs.first().y1 - samples.front().y()), 1e-6);
    EXPECT_LT(std::hypot(objs.last().x2 - samples.back().x(), objs.last().y2 - samples.back().y()), 1e-6);
}

QPointF bezier3(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d, double t)
{
    const double s = 1 - t;
    return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
}

// The closed uniform cubic B-spline of a square's corners, a segment at a
// time.
QPointF closedSquare(double t)
{
    const QPointF p[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const double u = t * 4;
    // At t 1 the product is 4, which would start a fifth segment; it is held at segment 3 with f
    // 1. That gives the same point as t 0, about (33.33, 6.67), so the curve closes without
    // passing through a corner.
    const int k = std::min(3, static_cast<int>(u));
    const double f = u - k;
    // The four weights add up to 1; at f 0 they are 1/6, 4/6, 1/6 and 0.
    const double b0 = (1 - f) * (1 - f) * (1 - f) / 6, b1 = (3 * f * f * f - 6 * f * f + 4) / 6,
                 b2 = (-3 * f * f * f + 3 * f * f + 3 * f + 1) / 6, b3 = f * f * f / 6;
    // The remainder makes the last segments take up the first corners again: segment 3 uses
    // corners 3, 0, 1 and 2.
    return b0 * p[k % 4] + b1 * p[(k + 1) % 4] + b2 * p[(k + 2) % 4] + b3 * p[(k + 3) % 4];
}

// Each open frame has exactly one point more than the degree of its spline, so the whole curve is
// one Bezier piece and needs no knots in the reference.
INSTANTIATE_TEST_SUITE_P(
    FrameOnly, FrameOnlyTest,
    ::testing::Values(
        FrameOnlyCase{"Cubic2D", 4, 6, {{0, 0, 0, 0, 16}, {10, 30, 0, 0, 16}, {40, 30, 0, 0, 16}, {50, 0, 0, 0, 16}},
                      [](double t) { return bezier3({0, 0}, {10, 30}, {40, 30}, {50, 0}, t); }},
        FrameOnlyCase{"Quadratic2D", 4, 5, {{0, 0, 0, 0, 16}, {20, 40, 0, 0, 16}, {40, 0, 0, 0, 16}},
                      [](double t) {
                          const double s = 1 - t;
                          return s * s * QPointF(0, 0) + 2 * s * t * QPointF(20, 40) + t * t * QPointF(40, 0);
                      }},
        FrameOnlyCase{"Cubic3D", 4 | 8, 6,
                      {{0, 0, 0, 0, 48}, {10, 30, 0, 0, 48}, {40, 30, 0, 0, 48}, {50, 0, 0, 0, 48}},
                      [](double t) { return bezier3({0, 0}, {10, 30}, {40, 30}, {50, 0}, t); }},
        FrameOnlyCase{"ClosedCubic2D", 4 | 1, 6,
                      {{0, 0, 0, 0, 16}, {40, 0, 0, 0, 16}, {40, 40, 0, 0, 16}, {0, 40, 0, 0, 16}},
                      closedSquare}),
    [](const ::testing::TestParamInfo<FrameOnlyCase> &info) { return std::string(info.param.name); });

}  // namespace
