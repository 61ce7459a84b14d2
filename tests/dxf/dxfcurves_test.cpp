// Ellipses and splines cut as lines: every line keeps within the chord
// tolerance of the curve, computed here on its own.

#include "dxffixture.h"
#include "dxfreader.h"

#include <dl_dxf.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace dxffixture;

namespace {

struct P2
{
    double x, y;
};

double distanceToSegment(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    double k = dd > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0;
    k = std::min(1.0, std::max(0.0, k));
    return std::hypot(p.x - a.x - k * dx, p.y - a.y - k * dy);
}

double distanceToPolyline(P2 p, const std::vector<P2> &line)
{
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
    double tolerance;
};

void PrintTo(const CurveCase &c, std::ostream *os)
{
    *os << c.name << " within " << c.tolerance;
}

class CurveTest : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(CurveTest, LinesKeepWithinTheChordToleranceAndFollowTheWholeCurve)
{
    const CurveCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(c.entity)));
    DxfReader reader(c.tolerance);
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(path).toStdString(), &reader));
    ASSERT_TRUE(reader.finish());
    const DxfObjList &objs = reader.objList();
    ASSERT_GT(objs.size(), 2);

    std::vector<P2> cut;
    for (const DxfObj &o : objs) {
        ASSERT_EQ(o.type, DxfObjType::Line);
        if (!cut.empty()) {  // one connected run, in order
            EXPECT_EQ(o.x1, cut.back().x);
            EXPECT_EQ(o.y1, cut.back().y);
        } else {
            cut.push_back({o.x1, o.y1});
        }
        cut.push_back({o.x2, o.y2});
    }
    std::vector<P2> truth;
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
    for (size_t i = 0; i < truth.size(); i += 7)
        worst = std::max(worst, distanceToPolyline(truth[i], cut));
    for (size_t i = 1; i < cut.size(); ++i) {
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

P2 ellipsePoint(double cx, double cy, double a, double b, double rot, double t)
{
    return {cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot),
            cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot)};
}

// A cubic Bezier curve in Bernstein form.
P2 bezier(const std::vector<P2> &c, double t)
{
    const double s = 1 - t;
    const double w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    return {w[0] * c[0].x + w[1] * c[1].x + w[2] * c[2].x + w[3] * c[3].x,
            w[0] * c[0].y + w[1] * c[1].y + w[2] * c[2].y + w[3] * c[3].y};
}

// A quarter circle as a rational quadratic: weights 1, sqrt(1/2), 1.
P2 quarterCircle(double r, double t)
{
    const double a = t * M_PI / 2;
    return {r * std::cos(a), r * std::sin(a)};
}

std::vector<CurveCase> cases()
{
    std::vector<CurveCase> out;
    const std::vector<P2> s = {{0, 0}, {10, 25}, {30, -15}, {40, 10}};
    for (double tol : {0.01, 0.001}) {
        out.push_back({"WholeEllipse", ellipse(5, -3, 30 * std::cos(0.5), 30 * std::sin(0.5), 0.4, 0, 2 * M_PI),
                       [](double t) { return ellipsePoint(5, -3, 30, 12, 0.5, 2 * M_PI * t); }, tol});
        out.push_back({"EllipseArcOverItsEnd", ellipse(0, 0, 0, 50, 0.2, 5, 1),
                       [](double t) {
                           return ellipsePoint(0, 0, 50, 10, M_PI / 2, 5 + (2 * M_PI - 4) * t);
                       },
                       tol});
        out.push_back({"CubicSpline",
                       spline(3, {0, 0, 0, 0, 1, 1, 1, 1},
                              {{s[0].x, s[0].y, 1}, {s[1].x, s[1].y, 1}, {s[2].x, s[2].y, 1},
                               {s[3].x, s[3].y, 1}}),
                       [s](double t) { return bezier(s, t); }, tol});
        out.push_back({"RationalSplineQuarterCircle",
                       spline(2, {0, 0, 0, 1, 1, 1}, {{20, 0, 1}, {20, 20, std::sqrt(0.5)}, {0, 20, 1}}),
                       [](double t) {
                           // Arc length of the rational form is not uniform in
                           // t; only the point set matters here.
                           return quarterCircle(20, t);
                       },
                       tol});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CurveCase> &info) {
                             return std::string(info.param.name)
                                 + (info.param.tolerance < 0.005 ? "Fine" : "Default");
                         });

}  // namespace
