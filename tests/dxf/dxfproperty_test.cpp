// Property: for random drawings, every cut of the program lies on the drawing
// and every curve of model space is cut, within the chord tolerance. The
// drawing's geometry is computed here on its own, from the same numbers the
// file holds; the cuts are read back from the program's rows.

#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

using namespace dxffixture;

namespace {

// Each seed drives one round trip. RandomDrawing writes the drawing's text and, alongside it, the
// same shapes as dense polylines. The text is converted to a program, and programCuts replays its
// rows into polylines of the same kind. Both sides go into a SegmentSet, and points sampled along
// each are measured against the other: a stray cut shows in one direction, a missing one in the
// other. Anything added to the text must also be added to the curves with the same placement, or
// the test fails on a correct program.
constexpr double kTolerance = 0.01;

struct P2
{
    double x, y;
};

P2 lerp(P2 a, P2 b, double k)
{
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
}

// Projects p onto the line and clamps the foot to the segment. With a = (0,0), b = (2,0), p =
// (5,4), k is 2.5, clamped to 1, and the distance is 5. A zero-length segment keeps k at 0 and
// measures to a, which is what lets a single point be stored as a segment.
double distanceToSegment(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    double k = dd > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0;
    k = std::min(1.0, std::max(0.0, k));
    return std::hypot(p.x - a.x - k * dx, p.y - a.y - k * dy);
}

// Segments bucketed on a grid, for nearest-distance queries.
class SegmentSet
{
public:
    void addPolyline(const std::vector<P2> &line)
    {
        if (line.size() == 1)
            add(line[0], line[0]);
        for (size_t i = 1; i < line.size(); ++i)
            add(line[i - 1], line[i]);
    }

    // Distance from p to the nearest segment, when below kCell.
    double distance(P2 p) const
    {
        // Stays infinite when the nine cells around p hold nothing, so a point far from everything
        // fails the tolerance check. Pieces are at most kCell long and filed under both ends, so
        // one within tolerance of p has an end about 0.26 away at most, inside these cells.
        double best = INFINITY;
        const long cx = cell(p.x), cy = cell(p.y);
        for (long x = cx - 1; x <= cx + 1; ++x) {
            for (long y = cy - 1; y <= cy + 1; ++y) {
                auto it = m_cells.find({x, y});
                if (it == m_cells.end())
                    continue;
                for (int s : it->second)
                    best = std::min(best, distanceToSegment(p, m_segs[s].first, m_segs[s].second));
            }
        }
        return best;
    }

private:
    static constexpr double kCell = 0.5;
    // Rounds down rather than towards zero: -0.1 falls in cell -1, where a plain cast would merge
    // both sides of the origin into cell 0.
    static long cell(double v) { return static_cast<long>(std::floor(v / kCell)); }

    void add(P2 a, P2 b)
    {
        // Long segments are split so that each piece fits a cell.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / kCell)));
        // A length of 1.2 gives three pieces of 0.4. The minimum of one piece keeps zero-length
        // segments in the set.
        for (int i = 0; i < pieces; ++i) {
            const P2 p = lerp(a, b, static_cast<double>(i) / pieces);
            const P2 q = lerp(a, b, static_cast<double>(i + 1) / pieces);
            const int index = static_cast<int>(m_segs.size());
            m_segs.push_back({p, q});
            m_cells[{cell(p.x), cell(p.y)}].push_back(index);
            if (cell(q.x) != cell(p.x) || cell(q.y) != cell(p.y))
                m_cells[{cell(q.x), cell(q.y)}].push_back(index);
        }
    }

    std::vector<std::pair<P2, P2>> m_segs;
    std::map<std::pair<long, long>, std::vector<int>> m_cells;
};

// Points along a counter-clockwise arc, dense enough to stand for it.
std::vector<P2> arcPoints(P2 c, double r, double fromRad, double sweepRad)
{
    std::vector<P2> out;
    // Steps are at most 0.02 long, so a quarter turn at radius 10 takes 786 of them. At radius 0.5
    // such a chord leaves the true arc by only about 0.0001, far below the tolerance. A negative
    // sweep runs clockwise.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweepRad) * r / 0.02)));
    for (int i = 0; i <= n; ++i) {
        const double a = fromRad + sweepRad * i / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

double rad(double deg)
{
    return deg * M_PI / 180;
}

// The result lies above 0 and up to 360: from 350 to 10, fmod gives -340 and the sweep is 20.
// Equal angles give a full turn.
double ccwSweep(double a1, double a2)
{
    double s = std::fmod(a2 - a1, 360.0);
    return s <= 0 ? s + 360 : s;
}

// A random drawing and the curves it shows, in world XY.
struct RandomDrawing
{
    QByteArray blocks;
    QByteArray entities;
    std::vector<std::vector<P2>> curves;  // a single point stands for a POINT

    // The only source of randomness here, so the order of draws decides the drawing. Adding or
    // moving one changes what the same seed produces from there on.
    std::mt19937 rng;
    explicit RandomDrawing(unsigned seed)
        : rng(seed)
    {
    }

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    double coord() { return std::round(uniform(-40, 40) * 1000) / 1000; }

    // One curve of a block or model space: its group text, and its points in
    // the object's own coordinates (mirror: extrusion (0,0,-1)).
    QByteArray curve(std::vector<std::vector<P2>> *own, bool allowMirror)
    {
        const bool mirror = allowMirror && pick(3) == 0;
        // An extrusion of (0,0,-1) turns the object's X axis to world -X and leaves Y alone, so
        // only x changes sign. Arcs, circles and lightweight polylines use this; lines, ellipses
        // and points hold world coordinates in DXF and get neither the flip nor the extrusion.
        const auto m = [mirror](std::vector<P2> pts) {
            if (mirror) {
                for (P2 &p : pts)
                    p.x = -p.x;
            }
            return pts;
        };
        const QByteArray ext = mirror ? extrusion(0, 0, -1) : QByteArray();
        switch (pick(6)) {
        case 0: {
            const P2 a{coord(), coord()}, b{coord(), coord()};
            own->push_back({a, b});
            return line(a.x, a.y, 0, b.x, b.y, 0);
        }
        case 1: {
            const P2 c{coord(), coord()};
            const double r = uniform(0.5, 20), a1 = uniform(0, 360), a2 = uniform(0, 360);
            own->push_back(m(arcPoints(c, r, rad(a1), rad(ccwSweep(a1, a2)))));
            return arc(c.x, c.y, 0, r, a1, a2) + ext;
        }
        case 2: {
            const P2 c{coord(), coord()};
            const double r = uniform(0.5, 20);
            own->push_back(m(arcPoints(c, r, 0, 2 * M_PI)));
            return circle(c.x, c.y, 0, r) + ext;
        }
        case 3: {
            std::vector<Vertex> v;
            const int count = 2 + pick(4);
            for (int i = 0; i < count; ++i)
                v.push_back({coord(), coord(), pick(2) ? 0.0 : uniform(-1.5, 1.5)});
            const bool closed = pick(2);
            std::vector<P2> pts;
            // An open polyline of three vertices has segments 0 and 1; a closed one adds segment
            // 2, which wraps back to vertex 0. The last vertex's bulge therefore counts only when
            // closed.
            for (int i = 0; i + 1 < count + (closed ? 1 : 0); ++i) {
                const P2 a{v[i].x, v[i].y};
                const P2 b{v[(i + 1) % count].x, v[(i + 1) % count].y};
                const double bulge = v[i].bulge;
                // Straight segments must branch off here, as the centre formula below divides by
                // tan(theta / 2), which is 0 for a zero bulge.
                if (bulge == 0) {
                    pts.push_back(a);
                    pts.push_back(b);
                    continue;
                }
                // Included angle 4 atan(bulge); the centre lies on the chord's
                // left normal at (L/2) cot(angle/2) from its middle.
                const double theta = 4 * std::atan(bulge);
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                const P2 mid = lerp(a, b, 0.5);
                const P2 left{-(b.y - a.y) / len, (b.x - a.x) / len};
                // Signed, so one formula serves all bulges. A chord from (0,0) to (2,0) with bulge
                // 0.5 gives d = 0.75, centre (1, 0.75) and radius 1.25. A negative bulge of size
                // below 1 puts the centre on the right, and its negative theta makes the arc run
                // clockwise.
                const double d = len / 2 / std::tan(theta / 2);
                const P2 c{mid.x + left.x * d, mid.y + left.y * d};
                const double r = std::hypot(a.x - c.x, a.y - c.y);
                const std::vector<P2> part
                    = arcPoints(c, r, std::atan2(a.y - c.y, a.x - c.x), theta);
                pts.insert(pts.end(), part.begin(), part.end());
            }
            own->push_back(m(pts));
            return lwpolyline(v, closed) + ext;
        }
        case 4: {
            const P2 c{coord(), coord()};
            const double len = uniform(1, 25), dir = uniform(0, 2 * M_PI), ratio = uniform(0.1, 1);
            const double t1 = uniform(0, 2 * M_PI), t2 = pick(2) ? t1 + 2 * M_PI : uniform(0, 2 * M_PI);
            double sweep = std::fmod(t2 - t1, 2 * M_PI);
            // A full ellipse has t2 = t1 + 2 pi, where fmod may leave 0 or a rounding residue; the
            // small threshold turns that into a full turn. Otherwise t1 = 5, t2 = 1 gives -4,
            // which becomes about 2.28.
            if (sweep <= 1e-12)
                sweep += 2 * M_PI;
            std::vector<P2> pts;
            // The major half-axis len bounds the speed along the curve, since ratio is at most 1,
            // so steps stay within 0.02.
            const int n = static_cast<int>(std::ceil(sweep * len / 0.02));
            for (int i = 0; i <= n; ++i) {
                const double t = t1 + sweep * i / n;
                // t is the ellipse parameter, not the angle seen from the centre: the point is
                // built on the major axis along dir and the minor axis at right angles to it.
                pts.push_back({c.x + len * std::cos(t) * std::cos(dir) - ratio * len * std::sin(t) * std::sin(dir),
                               c.y + len * std::cos(t) * std::sin(dir) + ratio * len * std::sin(t) * std::cos(dir)});
            }
            own->push_back(pts);
            return ellipse(c.x, c.y, len * std::cos(dir), len * std::sin(dir), ratio, t1, t2);
        }
        default: {
            const P2 p{coord(), coord()};
            own->push_back({p});
            return point(p.x, p.y, 0);
        }
        }
    }

    void build()
    {
        // One block of a few curves, placed by one or two references.
        const P2 base{coord(), coord()};
        std::vector<std::vector<P2>> blockCurves;
        QByteArray content;
        for (int i = 0; i < 3; ++i)
            content += curve(&blockCurves, false);
        // The circle of UNUSED is not added to curves, as no reference places it. If the converter
        // cut it, those cuts would be measured against the other shapes only.
        blocks = blockAt("PART", base.x, base.y, content) + blockAt("UNUSED", 0, 0, circle(0, 0, 0, 3));
        // Each of the 4 to 11 objects has a one in five chance of being a reference to PART, so a
        // seed may place the block several times or not at all.
        const int objects = 4 + pick(8);
        for (int i = 0; i < objects; ++i) {
            if (pick(5) == 0) {
                InsertArgs a;
                a.x = coord();
                a.y = coord();
                a.sx = uniform(0.3, 2);
                a.sy = pick(2) ? a.sx : uniform(0.3, 2);
                a.angle = uniform(0, 360);
                a.cols = 1 + pick(2);
                a.rows = 1 + pick(2);
                a.colSpacing = uniform(-30, 30);
                a.rowSpacing = uniform(-30, 30);
                const bool mirror = pick(3) == 0;
                entities += insertAt("PART", a) + (mirror ? extrusion(0, 0, -1) : QByteArray());
                const double c = std::cos(rad(a.angle)), s = std::sin(rad(a.angle));
                for (int row = 0; row < a.rows; ++row) {
                    for (int col = 0; col < a.cols; ++col) {
                        const double ox = col * a.colSpacing, oy = row * a.rowSpacing;
                        for (const std::vector<P2> &own : blockCurves) {
                            std::vector<P2> placed;
                            for (const P2 &p : own) {
                                const double x = (p.x - base.x) * a.sx, y = (p.y - base.y) * a.sy;
                                // The order matters: base point off, scale, array offset,
                                // rotation, insertion point. Spacing is not scaled but is rotated.
                                // For x = 3, base 1, scale 2, offset 10, angle 90 and insertion
                                // (5,5), with y at 0 throughout, the result is (5, 19).
                                P2 w{a.x + c * (x + ox) - s * (y + oy), a.y + s * (x + ox) + c * (y + oy)};
                                // Flipped last, because the insertion point is itself given in the
                                // mirrored object coordinates.
                                if (mirror)
                                    w.x = -w.x;
                                placed.push_back(w);
                            }
                            curves.push_back(placed);
                        }
                    }
                }
            } else {
                entities += curve(&curves, true);
            }
        }
        // Never cut: paper space.
        entities += line(100, 100, 0, 200, 200, 0) + paperSpace();
    }
};

// The program's cuts, in XY: lines, arcs and the points it drills. Fails the
// test when a cut is made at the travel height.
std::vector<std::vector<P2>> programCuts(const QByteArray &program)
{
    std::vector<std::vector<P2>> cuts;
    P2 pos{0, 0};
    double z = 0;
    // A plunge that the next Z move lifts again, with no cut between,
    // drills a point.
    bool plunged = false;
    const QList<QByteArray> lines = program.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(';');
        if (f.size() < 6)
            continue;
        const int code = f[0].toInt();
        const double p1 = f[1].toDouble(), p2 = f[2].toDouble(), p3 = f[3].toDouble(),
                     p4 = f[4].toDouble();
        if (code == 514) {
            if (f[1].toInt() == 4) {
                // Moving Z to 10 and then to 6 with no cut between records one point at pos. A
                // repeated move to 10 records nothing.
                if (plunged && p4 != 10)
                    cuts.push_back({pos});
                plunged = p4 == 10;
                z = p4;
            } else {
                // z starts at 0, so the program must set the travel height before its first XY
                // move. The check does not stop the replay, so later rows are still read.
                EXPECT_EQ(z, 6) << "travel below the travel height in row " << i;
                pos = {p2, p3};
            }
        } else if (code == 515 || code == 517 || code == 523) {
            plunged = false;
            EXPECT_EQ(z, 10) << "cut at the travel height in row " << i;
            if (code == 515) {
                const P2 end{p2, p3};
                cuts.push_back({pos, end});
                pos = end;
                continue;
            }
            // Arc rows carry the end point first and then the centre; the radius comes from the
            // current position, so pos must be up to date.
            const P2 end{p1, p2}, c{p3, p4};
            const double r = std::hypot(pos.x - c.x, pos.y - c.y);
            const double from = std::atan2(pos.y - c.y, pos.x - c.x);
            double sweep = std::atan2(end.y - c.y, end.x - c.x) - from;
            if (code == 523) {
                // Brings the sweep into the turning direction of the row: counter-clockwise for
                // 523, clockwise for 517. When start and end coincide, the margin makes it a full
                // circle instead of nothing.
                while (sweep <= 1e-9)
                    sweep += 2 * M_PI;
            } else {
                while (sweep >= -1e-9)
                    sweep -= 2 * M_PI;
            }
            cuts.push_back(arcPoints(c, r, from, sweep));
            pos = end;
        } else if (code == 516) {
            // Without cutting options a point is reached from the travel
            // height in one move of all three axes.
            pos = {p1, p2};
            cuts.push_back({pos});
        }
    }
    return cuts;
}

class PropertyTest : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(PropertyTest, EveryCutIsOnTheDrawingAndEveryCurveIsCut)
{
    RandomDrawing d(GetParam());
    d.build();
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("random.dxf"));
    ASSERT_TRUE(writeFile(dxf, drawing(d.entities, d.blocks)));
    DxfProcess process;
    DxfToTrx converter;
    process.importDrawing(dxf, dir.filePath(QStringLiteral("random.trx")), &converter);
    // Stops early on an empty program, where the comparison of cuts with the drawing would have
    // nothing to sample and pass.
    ASSERT_GT(process.lastRowCount(), 0);
    const std::vector<std::vector<P2>> cuts = programCuts(readFile(dir.filePath(QStringLiteral("random.trx"))));

    SegmentSet drawingSet, cutSet;
    for (const auto &c : d.curves)
        drawingSet.addPolyline(c);
    for (const auto &c : cuts)
        cutSet.addPolyline(c);

    // Sample both sides every few hundredths.
    const auto samples = [](const std::vector<P2> &line, const std::function<void(P2)> &f) {
        // Taken separately so that a single point is sampled too; the line must not be empty.
        // Vertices are all visited, and longer segments are divided into steps below 0.1.
        f(line[0]);
        for (size_t i = 1; i < line.size(); ++i) {
            const int n = std::max(1, static_cast<int>(std::hypot(line[i].x - line[i - 1].x,
                                                                  line[i].y - line[i - 1].y) / 0.05));
            for (int k = 1; k <= n; ++k)
                f(lerp(line[i - 1], line[i], static_cast<double>(k) / n));
        }
    };
    double worstCut = 0, worstDrawing = 0;
    for (const auto &c : cuts)
        samples(c, [&](P2 p) { worstCut = std::max(worstCut, drawingSet.distance(p)); });
    for (const auto &c : d.curves)
        samples(c, [&](P2 p) { worstDrawing = std::max(worstDrawing, cutSet.distance(p)); });
    EXPECT_LE(worstCut, kTolerance) << "a cut strays from the drawing";
    EXPECT_LE(worstDrawing, kTolerance) << "part of the drawing is not cut";
}

// The upper bound is excluded, so the seeds are 1 to 40. The standard does not fix the output of
// uniform_real_distribution, so a seed may give another drawing with another standard library.
INSTANTIATE_TEST_SUITE_P(Seeds, PropertyTest, ::testing::Range(1u, 41u));

}  // namespace
