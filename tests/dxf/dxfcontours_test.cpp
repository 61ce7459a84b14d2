// Contours, parts, direction, leads, tabs and placement: drawings imported
// with the cutting options, checked on the program's rows.

#include "dxfcontours.h"
#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

using namespace dxffixture;

namespace {

struct P2
{
    double x, y;
};

// One cut: where the tool came down, and the points it then passed (arcs
// in short steps), until the next lift.
struct Cut
{
    // The first point is where the tool came down, before any cutting row. A cut of n line rows
    // therefore has n + 1 points, and an arc row adds 2048 more.
    std::vector<P2> points;
    std::vector<int> codes;  // the cutting rows' function codes
};

// Replays the program row by row with two pieces of state: the tool's position and whether it is
// down. Rows with code 514 and 4 in the second field raise or lower the tool, other 514 rows move
// it, and 515, 517 and 523 cut a line, a clockwise arc and a counter-clockwise arc. Row 0 is not
// read.
std::vector<Cut> programCuts(const QByteArray &program)
{
    std::vector<Cut> cuts;
    P2 pos{0, 0};
    bool down = false;
    const QList<QByteArray> lines = program.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(';');
        // This also drops the empty string that split leaves after a final line break, so the
        // field accesses below stay in range.
        if (f.size() < 6)
            continue;
        const int code = f[0].toInt();
        const double p1 = f[1].toDouble(), p2 = f[2].toDouble(), p3 = f[3].toDouble(),
                     p4 = f[4].toDouble();
        if (code == 514 && f[1].toInt() == 4) {
            // A value of 10 in the fifth field means down, anything else up. Each lowering opens a
            // new cut at the current position, so a cut interrupted by a lift shows up as two
            // entries.
            down = p4 == 10;
            if (down)
                cuts.push_back({{pos}, {}});
        } else if (code == 514) {
            // Travel only changes the position. It reaches a cut as its first point once the tool
            // is lowered.
            pos = {p2, p3};
        } else if (code == 515 || code == 517 || code == 523) {
            EXPECT_TRUE(down) << "cut in the air in row " << i;
            Cut &cut = cuts.back();
            cut.codes.push_back(code);
            if (code == 515) {
                pos = {p2, p3};
                cut.points.push_back(pos);
                continue;
            }
            // Arc rows hold the end point first and the centre second, while line rows keep their
            // end in the third and fourth fields. The radius is not in the row; it follows from
            // the current position and the centre.
            const P2 end{p1, p2}, c{p3, p4};
            const double r = std::hypot(pos.x - c.x, pos.y - c.y);
            const double from = std::atan2(pos.y - c.y, pos.x - c.x);
            double sweep = std::atan2(end.y - c.y, end.x - c.x) - from;
            if (code == 523) {
                // The sweep must come out positive here and negative for 517. An arc that ends
                // where it starts gives a sweep of about 0, and the small tolerance turns that
                // into a full turn even when rounding leaves it a hair on the wrong side.
                while (sweep <= 1e-9)
                    sweep += 2 * M_PI;
            } else {
                while (sweep >= -1e-9)
                    sweep -= 2 * M_PI;
            }
            // 2048 steps keep the chords close to the arc: for a full circle of radius 200 they
            // stray by about 0.00024, well below the tolerances used in the tests.
            for (int k = 1; k <= 2048; ++k) {
                const double a = from + sweep * k / 2048;
                cut.points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            // The row's own end point is taken rather than the last computed one, so rounding does
            // not carry over into the next row.
            pos = end;
        }
    }
    return cuts;
}

// Shoelace sum, positive for counter-clockwise outlines and negative for clockwise ones. The last
// point is joined to the first, and repeating the first point at the end adds nothing. For a 40 x
// 20 rectangle from the origin the terms are 0, 800, 800 and 0, which gives 800.
double signedArea(const std::vector<P2> &pts)
{
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const P2 &p = pts[i];
        const P2 &q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// The comparisons are strict, so a point on the border counts as outside. A hole's lead-in that
// starts on the contour itself would therefore not pass as inside.
bool insideRect(const P2 &p, double x0, double y0, double x1, double y1)
{
    return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
}

// Length of the open polyline. Unlike signedArea it does not join the end to the start, so the gap
// a tab leaves is not counted.
double length(const std::vector<P2> &pts)
{
    double l = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        l += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    return l;
}

// A closed rectangle of four lines, drawn counter-clockwise or clockwise.
QByteArray rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    // Both directions start and end at (x0, y0), and each line begins where the one before it
    // ended. Tests can thus recognise a rectangle by its first point whichever way it is drawn.
    if (ccw)
        return line(x0, y0, 0, x1, y0, 0) + line(x1, y0, 0, x1, y1, 0) + line(x1, y1, 0, x0, y1, 0)
            + line(x0, y1, 0, x0, y0, 0);
    return line(x0, y0, 0, x0, y1, 0) + line(x0, y1, 0, x1, y1, 0) + line(x1, y1, 0, x1, y0, 0)
        + line(x1, y0, 0, x0, y0, 0);
}

class ContoursTest : public ::testing::Test
{
protected:
    // Imports the drawing with the options; the program's cuts.
    std::vector<Cut> import(const QByteArray &entities, const DxfImportOptions &options)
    {
        const QString dxf = dir.filePath(QStringLiteral("d.dxf"));
        const QString trx = dir.filePath(QStringLiteral("d.trx"));
        // EXPECT is used instead of ASSERT because the fatal form returns without a value and only
        // works in functions returning void.
        EXPECT_TRUE(writeFile(dxf, drawing(entities)));
        DxfProcess process;
        DxfToTrx converter;
        // The messages and the program text are kept in the fixture for tests that check more than
        // the cuts. A second import in the same test would overwrite both, along with the two
        // files.
        messages = process.importDrawing(dxf, trx, &converter, options);
        EXPECT_GT(process.lastRowCount(), 0);
        program = readFile(trx);
        return programCuts(program);
    }

    // Each test gets its own fixture object and so its own directory, which is deleted with it;
    // the fixed file names cannot clash between tests.
    QTemporaryDir dir;
    QVector<DxfImportMessage> messages;
    QByteArray program;
};

TEST_F(ContoursTest, NestingThreeDeep)
{
    const QString dxf = dir.filePath(QStringLiteral("n.dxf"));
    ASSERT_TRUE(writeFile(dxf, drawing(rect(0, 0, 100, 100) + rect(10, 10, 90, 90, false)
                                       + rect(20, 20, 80, 80) + circle(50, 50, 0, 10)
                                       + rect(200, 0, 220, 20) + line(30, 30, 0, 40, 40, 0))));
    DxfProcess process;
    ASSERT_TRUE(process.openDxf(dxf));
    const DxfContours contours(process.getQueue());
    std::vector<std::pair<int, bool>> depths;  // depth and closed, by first object's start
    for (const DxfContours::Path &p : contours.paths())
        depths.emplace_back(p.depth, p.closed);
    // The queue keeps the drawing's order here: nothing joins across shapes.
    EXPECT_EQ(depths, (std::vector<std::pair<int, bool>>{
                          {0, true}, {1, true}, {2, true}, {3, true}, {0, true}, {3, false}}));
    EXPECT_EQ(contours.paths()[3].parent, 2);
    EXPECT_EQ(contours.paths()[5].parent, 2);  // the line lies in the third square
    // The area carries the direction as drawn: the first square is counter-clockwise, the second
    // was drawn clockwise.
    EXPECT_GT(contours.paths()[0].area, 0);
    EXPECT_LT(contours.paths()[1].area, 0);
}

// Each contour is recognised by the x of its first point: the circle starts at angle 0, so at 50 +
// 10 = 60, and the squares at their lower left corners.
TEST_F(ContoursTest, PartsCutDeepestFirstThenTheNextPart)
{
    DxfImportOptions options;
    options.parts = true;
    const std::vector<Cut> cuts
        = import(rect(0, 0, 100, 100) + rect(10, 10, 90, 90) + rect(20, 20, 80, 80)
                     + circle(50, 50, 0, 10) + rect(200, 0, 220, 20),
                 options);
    ASSERT_EQ(cuts.size(), 5u);
    // Circle (depth 3), the squares inside out, then the separate part.
    EXPECT_NEAR(cuts[0].points[0].x, 60, 1e-6);
    EXPECT_NEAR(cuts[1].points[0].x, 20, 1e-6);
    EXPECT_NEAR(cuts[2].points[0].x, 10, 1e-6);
    EXPECT_NEAR(cuts[3].points[0].x, 0, 1e-6);
    EXPECT_NEAR(cuts[4].points[0].x, 200, 1e-6);
}

// A plate with holes: every hole is cut before the plate, each lead-in
// lies inside its hole (the plate's outside it), holes run clockwise and the
// plate counter-clockwise, circles as clockwise arc rows.
class PlateTest : public ContoursTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PlateTest, HolesFirstLeadsOnTheScrapSide)
{
    DxfImportOptions options;
    options.leadArc = GetParam();
    options.parts = true;
    options.direction = DxfContours::Direction::CcwOutside;
    options.leadIn = 3;
    options.leadOut = 2;
    // The plate is drawn clockwise and the rectangular hole counter-clockwise, so with CcwOutside
    // both have to be reversed to pass.
    const std::vector<Cut> cuts = import(rect(0, 0, 200, 100, false) + circle(40, 50, 0, 15)
                                             + rect(100, 30, 160, 70) + circle(180, 20, 0, 5),
                                         options);
    ASSERT_EQ(cuts.size(), 4u);
    const Cut &plate = cuts.back();
    EXPECT_FALSE(insideRect(plate.points.front(), 0, 0, 200, 100));
    EXPECT_FALSE(insideRect(plate.points.back(), 0, 0, 200, 100));
    // Without the leads the plate runs counter-clockwise.
    EXPECT_GT(signedArea({plate.points.begin() + 1, plate.points.end() - 1}), 0);
    // The plate is the last cut and is left out. The order among the holes is not fixed here: a
    // start inside any of the three is accepted.
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const Cut &hole = cuts[k];
        const P2 start = hole.points.front();
        const bool inCircleA = std::hypot(start.x - 40, start.y - 50) < 15;
        const bool inCircleB = std::hypot(start.x - 180, start.y - 20) < 5;
        const bool inRect = insideRect(start, 100, 30, 160, 70);
        EXPECT_TRUE(inCircleA || inCircleB || inRect)
            << "hole " << k << " lead-in outside at " << start.x << ", " << start.y;
        EXPECT_LT(signedArea({hole.points.begin() + 1, hole.points.end() - 1}), 0) << k;
        // The rectangular hole has four sides besides its leads and so does not match this count.
        if (hole.codes.size() == 3)  // lead-in, circle, lead-out
            EXPECT_EQ(hole.codes[1], 517);
    }
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("DXF Convert Success")));
}

INSTANTIATE_TEST_SUITE_P(Leads, PlateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts letters, digits and underscores but no spaces.
                             return std::string(info.param ? "ArcLeads" : "LineLeads");
                         });

struct DirectionCase
{
    const char *name;
    DxfContours::Direction direction;
    bool drawnCcw;
    // 1 expects counter-clockwise and -1 clockwise. The test multiplies the measured area by the
    // sign, so one greater-than-zero check serves both directions.
    double outerSign, holeSign;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its reports instead of the raw bytes of the struct.
void PrintTo(const DirectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class DirectionTest : public ContoursTest, public ::testing::WithParamInterface<DirectionCase>
{
};

TEST_P(DirectionTest, ContoursRunAsAsked)
{
    const DirectionCase &c = GetParam();
    DxfImportOptions options;
    options.direction = c.direction;
    // Parts are not asked for, so the cuts are expected in the drawing's order: square, square
    // hole, half circle. The half circle is drawn counter-clockwise whatever drawnCcw says: the
    // arc runs from (70, 60) over the top to (50, 60) and the line leads back.
    const std::vector<Cut> cuts = import(rect(0, 0, 100, 100, c.drawnCcw)
                                             + rect(10, 10, 30, 30, c.drawnCcw)
                                             + arc(60, 60, 0, 10, 0, 180) + line(50, 60, 0, 70, 60, 0),
                                         options);
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_GT(c.outerSign * signedArea(cuts[0].points), 0);
    EXPECT_GT(c.holeSign * signedArea(cuts[1].points), 0);
    EXPECT_GT(c.holeSign * signedArea(cuts[2].points), 0);
    // The half-circle hole is one cut: its arc runs the way the contour does.
    EXPECT_EQ(cuts[2].codes.size(), 2u);
}

// Keep is tried only with counter-clockwise drawing. With clockwise squares the half circle would
// still run the other way, and the two holes could not share one holeSign.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionTest,
    ::testing::Values(DirectionCase{"KeepCcw", DxfContours::Direction::Keep, true, 1, 1},
                      DirectionCase{"CcwOutside", DxfContours::Direction::CcwOutside, true, 1, -1},
                      DirectionCase{"CcwOutsideDrawnCw", DxfContours::Direction::CcwOutside, false,
                                    1, -1},
                      DirectionCase{"CwOutside", DxfContours::Direction::CwOutside, true, -1, 1}),
    [](const ::testing::TestParamInfo<DirectionCase> &info) { return std::string(info.param.name); });

// Tabs: gaps of the given width, the tool lifted over each.
struct TabCase
{
    const char *name;
    QByteArray entities;
    int tabs;
    double width;
    double perimeter;
};

void PrintTo(const TabCase &c, std::ostream *os)
{
    *os << c.name;
}

class TabTest : public ContoursTest, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(TabTest, GapsOfTheGivenWidth)
{
    const TabCase &c = GetParam();
    DxfImportOptions options;
    options.tabs = c.tabs;
    options.tabWidth = c.width;
    const std::vector<Cut> cuts = import(c.entities, options);
    // Cutting n gaps into a closed contour leaves n pieces. An additional split at the contour's
    // start point would show up here as one cut too many.
    ASSERT_EQ(cuts.size(), static_cast<size_t>(c.tabs));
    double cutLength = 0;
    for (size_t k = 0; k < cuts.size(); ++k) {
        cutLength += length(cuts[k].points);
        const P2 end = cuts[k].points.back();
        // The modulo pairs the last cut with the first, so the gap that closes the contour is
        // measured too.
        const P2 next = cuts[(k + 1) % cuts.size()].points.front();
        // The gaps lie on straight stretches or on a large circle: their
        // chords are their widths.
        EXPECT_NEAR(std::hypot(next.x - end.x, next.y - end.y), c.width, 0.005) << k;
    }
    // For the rectangle this is 300 - 4 * 5 = 280. On the circle a tab 2 wide along the arc has a
    // chord shorter by less than 0.00001, so width and chord can be treated alike.
    EXPECT_NEAR(cutLength, c.perimeter - c.tabs * c.width, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabTest,
    ::testing::Values(TabCase{"Rectangle", rect(0, 0, 100, 50), 4, 5, 300},
                      TabCase{"Circle", circle(0, 0, 0, 200), 3, 2, 2 * M_PI * 200}),
    [](const ::testing::TestParamInfo<TabCase> &info) { return std::string(info.param.name); });

// Placement: where the drawing's extent lands.
struct PlaceCase
{
    const char *name;
    DxfImportOptions::Placement placement;
    double offsetX, offsetY;
    double x0, y0, x1, y1;  // the cuts' extent
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlacementModeTest : public ContoursTest, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(PlacementModeTest, ExtentLandsWhereAsked)
{
    const PlaceCase &c = GetParam();
    DxfImportOptions options;
    options.placement = c.placement;
    options.offsetX = c.offsetX;
    options.offsetY = c.offsetY;
    // Extent 10..60 x 20..50: the arc's top reaches y = 50.
    const std::vector<Cut> cuts
        = import(rect(10, 20, 60, 40) + arc(35, 40, 0, 10, 0, 180), options);
    // The bounds start inside out, so the first point sets all four. Without any cuts they stay
    // infinite and the comparisons below fail.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Cut &cut : cuts) {
        for (const P2 &p : cut.points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    EXPECT_NEAR(x0, c.x0, 1e-3);
    EXPECT_NEAR(y0, c.y0, 1e-3);
    EXPECT_NEAR(x1, c.x1, 1e-3);
    EXPECT_NEAR(y1, c.y1, 1e-2);  // the arc in steps
}

// The drawing is 50 x 30 with its middle at (35, 35). Centre therefore gives -25..25 by -15..15,
// and an offset is added on top of the chosen placement: World with (5, -20) moves 10..60 by
// 20..50 to 15..65 by 0..30.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementModeTest,
    ::testing::Values(
        PlaceCase{"World", DxfImportOptions::Placement::World, 0, 0, 10, 20, 60, 50},
        PlaceCase{"LowerLeft", DxfImportOptions::Placement::LowerLeft, 0, 0, 0, 0, 50, 30},
        PlaceCase{"Centre", DxfImportOptions::Placement::Centre, 0, 0, -25, -15, 25, 15},
        PlaceCase{"WorldWithOffset", DxfImportOptions::Placement::World, 5, -20, 15, 0, 65, 30},
        PlaceCase{"LowerLeftWithOffset", DxfImportOptions::Placement::LowerLeft, 100, 200, 100,
                  200, 150, 230}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

// Placement by the path the tool cuts: kerf, leads and tabs move the path
// beyond the drawing, and it is the path that lands where asked.
struct Box
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;

    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// Every X/Y position the program's rows reach, arcs by the part of their
// circle they sweep, but for the closing return to the origin.
Box reachedBox(const QByteArray &program)
{
    Box box;
    P2 pos{0, 0};
    const QList<QByteArray> lines = program.trimmed().split('\n');
    // The last travel row is the return to the origin. Counting it would pull the box to (0, 0)
    // and hide a wrong placement, so the second loop stops before it. Without any travel row the
    // box stays empty.
    int lastTravel = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].startsWith("514;3;"))
            lastTravel = i;
    }
    for (int i = 1; i < lastTravel; ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(';');
        const int code = f[0].toInt();
        const double p1 = f[1].toDouble(), p2 = f[2].toDouble(), p3 = f[3].toDouble(),
                     p4 = f.value(4).toDouble();
        if ((code == 514 && f[1].toInt() == 3) || code == 515) {
            pos = {p2, p3};
            box.add(pos.x, pos.y);
        } else if (code == 517 || code == 523) {
            const P2 end{p1, p2}, c{p3, p4};
            const double r = std::hypot(pos.x - c.x, pos.y - c.y);
            double from = std::atan2(pos.y - c.y, pos.x - c.x);
            double to = std::atan2(end.y - c.y, end.x - c.x);
            // A clockwise arc covers the same points as the counter-clockwise one from its end to
            // its start. After the swap both kinds are handled with a positive sweep.
            if (code == 517)
                std::swap(from, to);
            double sweep = to - from;
            while (sweep <= 0)
                sweep += 2 * M_PI;
            if (pos.x == end.x && pos.y == end.y)
                sweep = 2 * M_PI;
            box.add(end.x, end.y);
            // An arc can reach beyond its end points only where it crosses an axis direction from
            // its centre, at multiples of 90 degrees. This is the first such multiple at or after
            // the start; five steps suffice for a full circle starting on an axis. From -90 to 90
            // degrees q0 is -1, and the loop adds the bottom, right and top points.
            const double q0 = std::ceil(from / (M_PI / 2));
            for (int k = 0; k < 5 && (q0 + k) * (M_PI / 2) <= from + sweep; ++k) {
                // The remainder of a negative number is negative in C++, so 4 is added before the
                // second modulo: -1 becomes 3, the downward direction. The table then supplies
                // exact zeros and ones, where cos and sin would bring rounding into the box.
                const int q = ((static_cast<int>(q0) + k) % 4 + 4) % 4;
                const double cs[4] = {1, 0, -1, 0};
                box.add(c.x + r * cs[q], c.y + r * cs[(q + 3) % 4]);
            }
            pos = end;
        }
    }
    return box;
}

struct CutSet
{
    const char *name;
    // Sets the cutting options of this case on a default DxfImportOptions; the test adds placement
    // and offset afterwards.
    std::function<void(DxfImportOptions &)> choose;
    // Where the lowest X and Y reached come from a row's own coordinates
    // they land on the offset exactly; the extremes of arcs are worked out
    // from six-digit rows.
    bool exact;
};

struct PlaceAt
{
    const char *name;
    DxfImportOptions::Placement placement;
    double offsetX, offsetY;
};

void PrintTo(const CutSet &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(const PlaceAt &c, std::ostream *os)
{
    *os << c.name;
}

class CutPathPlacementTest : public ContoursTest,
                             public ::testing::WithParamInterface<std::tuple<CutSet, PlaceAt>>
{
};

TEST_P(CutPathPlacementTest, PathLandsWhereAsked)
{
    const CutSet &set = std::get<0>(GetParam());
    const PlaceAt &at = std::get<1>(GetParam());
    DxfImportOptions options;
    set.choose(options);
    options.placement = at.placement;
    options.offsetX = at.offsetX;
    options.offsetY = at.offsetY;
    // A plate with a hole, and a disc whose tabs cut away its top and bottom.
    import(rect(10, 20, 60, 40) + circle(35, 30, 0, 5) + circle(90, 30, 0, 15), options);
    const Box b = reachedBox(program);
    // An empty box is still inside out, so this stops the test when no row moved the tool.
    ASSERT_LT(b.x0, b.x1);
    if (at.placement == DxfImportOptions::Placement::LowerLeft) {
        if (set.exact) {
            EXPECT_EQ(b.x0, at.offsetX) << program.constData();
            EXPECT_EQ(b.y0, at.offsetY) << program.constData();
        } else {
            EXPECT_NEAR(b.x0, at.offsetX, 1e-4) << program.constData();
            EXPECT_NEAR(b.y0, at.offsetY, 1e-4) << program.constData();
        }
    } else {
        // With Centre the offset names where the middle of the reached box lands, not its corner.
        EXPECT_NEAR((b.x0 + b.x1) / 2, at.offsetX, 1e-4) << program.constData();
        EXPECT_NEAR((b.y0 + b.y1) / 2, at.offsetY, 1e-4) << program.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutPathPlacementTest,
    ::testing::Combine(
        ::testing::Values(
            CutSet{"Kerf", [](DxfImportOptions &o) { o.kerf = 2; }, true},
            CutSet{"LeadLines",
                   [](DxfImportOptions &o) {
                       o.leadIn = 3;
                       o.leadOut = 1.5;
                   },
                   true},
            CutSet{"LeadArcs",
                   [](DxfImportOptions &o) {
                       o.leadIn = 3;
                       o.leadOut = 1.5;
                       o.leadArc = true;
                   },
                   false},
            CutSet{"Tabs",
                   [](DxfImportOptions &o) {
                       o.tabs = 2;
                       o.tabWidth = 6;
                   },
                   true},
            CutSet{"PartsKerfLeadsAndTabs",
                   [](DxfImportOptions &o) {
                       o.parts = true;
                       o.direction = DxfContours::Direction::CcwOutside;
                       o.kerf = 1;
                       o.leadIn = 4;
                       o.leadOut = 2;
                       o.tabs = 2;
                       o.tabWidth = 6;
                   },
                   true}),
        ::testing::Values(PlaceAt{"LowerLeft", DxfImportOptions::Placement::LowerLeft, 0, 0},
                          PlaceAt{"LowerLeftWithOffset", DxfImportOptions::Placement::LowerLeft, 100, -50},
                          PlaceAt{"Centre", DxfImportOptions::Placement::Centre, 0, 0},
                          PlaceAt{"CentreWithOffset", DxfImportOptions::Placement::Centre, 7, 3})),
    [](const ::testing::TestParamInfo<std::tuple<CutSet, PlaceAt>> &info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// A survey drawing far from the origin keeps its coordinates: written and
// read back within a millionth.
TEST_F(ContoursTest, LargeCoordinatesKeepTheirValue)
{
    const std::vector<P2> pts = {{3200000.125, 1000000.5}, {3200123.75, 1000077.25},
                                 {3199999.5, 999950.75}};
    const std::vector<Cut> cuts = import(line(pts[0].x, pts[0].y, 0, pts[1].x, pts[1].y, 0)
                                             + line(pts[1].x, pts[1].y, 0, pts[2].x, pts[2].y, 0),
                                         DxfImportOptions());
    ASSERT_EQ(cuts.size(), 1u);
    ASSERT_EQ(cuts[0].points.size(), 3u);
    for (size_t k = 0; k < pts.size(); ++k) {
        // The tolerance is relative: about 3.2 units at x = 3200000 and 1 unit at y = 1000000. The
        // text check after the loop is the one that pins down the half unit.
        EXPECT_NEAR(cuts[0].points[k].x, pts[k].x, 1e-6 * std::fabs(pts[k].x)) << k;
        EXPECT_NEAR(cuts[0].points[k].y, pts[k].y, 1e-6 * std::fabs(pts[k].y)) << k;
    }
    // Six significant digits would have moved them by units.
    EXPECT_TRUE(program.contains(";1000000.5;")) << program.constData();
}

// Kerf: every point of the cut lies half the kerf from the drawing, on the
// scrap side (outside outer contours, inside holes).
struct KerfCase
{
    const char *name;
    QByteArray entities;
    // Need not repeat its first point: signedArea and distanceToOutline both join the last point
    // to the first.
    std::vector<P2> outline;  // the drawing, closed, densely
    bool outer;
};

void PrintTo(const KerfCase &c, std::ostream *os)
{
    *os << c.name;
}

// Both ends are included, and a negative sweep runs clockwise. With half-degree steps on a full
// circle of radius 10 the chords stray from the arc by about 0.0001, which leaves most of the
// 0.005 tolerance to the cut itself.
std::vector<P2> arcPoints(P2 c, double r, double fromDeg, double sweepDeg)
{
    std::vector<P2> out;
    for (int k = 0; k <= 720; ++k) {
        const double a = (fromDeg + sweepDeg * k / 720) * M_PI / 180;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

// The pieces must come in the order they are travelled, since the points are later joined by
// straight segments. A point shared by two pieces is kept twice and gives a segment of length
// zero.
std::vector<P2> joined(std::initializer_list<std::vector<P2>> parts)
{
    std::vector<P2> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

double distanceToOutline(P2 p, const std::vector<P2> &o)
{
    double best = INFINITY;
    for (size_t i = 0; i < o.size(); ++i) {
        const P2 a = o[i], b = o[(i + 1) % o.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
        // k is the foot of the perpendicular as a fraction of the segment, limited to 0..1 so that
        // beyond an end the distance is taken to that end. The check on dd avoids dividing by zero
        // for repeated points.
        double k = dd > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0;
        k = std::min(1.0, std::max(0.0, k));
        best = std::min(best, std::hypot(p.x - a.x - k * dx, p.y - a.y - k * dy));
    }
    return best;
}

class KerfTest : public ContoursTest, public ::testing::WithParamInterface<KerfCase>
{
};

TEST_P(KerfTest, CutLiesHalfTheKerfFromTheDrawingOnTheScrapSide)
{
    const KerfCase &c = GetParam();
    DxfImportOptions options;
    options.kerf = 2;
    // A hole needs a part around it.
    const QByteArray plate = c.outer ? QByteArray() : rect(-100, -100, 200, 200);
    const std::vector<Cut> cuts = import(c.entities + plate, options);
    ASSERT_EQ(cuts.size(), c.outer ? 1u : 2u);
    // The shape under test is drawn before the plate, so its cut is expected first.
    const Cut &cut = cuts[0];
    double worst = 0;
    for (size_t i = 1; i < cut.points.size(); ++i) {
        for (int k = 0; k < 8; ++k) {
            const P2 a = cut.points[i - 1], b = cut.points[i];
            // Points along each segment are checked, not only its ends, so a chord cutting across
            // a corner is caught. A convex corner cut from outside must be rounded: a sharp one
            // would lie 1.414 from the drawing's corner instead of 1.
            const P2 q{a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8};
            worst = std::max(worst, std::fabs(distanceToOutline(q, c.outline) - 1));
        }
    }
    EXPECT_LE(worst, 0.005);
    // The distance has no sign, so a cut on the wrong side would pass the check above; the areas
    // tell the sides apart. For the 40 x 20 rectangle the drawing has 800, the cut outside it
    // about 923 and the one inside 38 * 18 = 684.
    const double drawn = std::fabs(signedArea(c.outline)), cutArea = std::fabs(signedArea(cut.points));
    if (c.outer)
        EXPECT_GT(cutArea, drawn);
    else
        EXPECT_LT(cutArea, drawn);
}

const std::vector<P2> kRect = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
const std::vector<P2> kLShape = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}};
// A slot: two lines and two half circles of radius 5.
const std::vector<P2> kSlot = joined({{{0, 0}, {30, 0}}, arcPoints({30, 5}, 5, -90, 180),
                                      {{30, 10}, {0, 10}}, arcPoints({0, 5}, 5, 90, 180)});
const QByteArray kSlotEntities = line(0, 0, 0, 30, 0, 0) + arc(30, 5, 0, 5, -90, 90)
    + line(30, 10, 0, 0, 10, 0) + arc(0, 5, 0, 5, 90, 270);
// A D: a line and a half circle; the corners are sharp.
const std::vector<P2> kD = joined({{{0, -10}, {0, 10}}, arcPoints({0, 0}, 10, 90, -180)});
// Line and arc both run from (0, -10) to (0, 10), so one of them has to be reversed before they
// form a closed contour. The outline above already goes round, with the arc swept by -180.
const QByteArray kDEntities = line(0, -10, 0, 0, 10, 0) + arc(0, 0, 0, 10, -90, 90);

INSTANTIATE_TEST_SUITE_P(
    Cases, KerfTest,
    ::testing::Values(
        KerfCase{"Rectangle", rect(0, 0, 40, 20), kRect, true},
        KerfCase{"RectangleHole", rect(0, 0, 40, 20), kRect, false},
        KerfCase{"Circle", circle(5, 5, 0, 10), arcPoints({5, 5}, 10, 0, 360), true},
        KerfCase{"CircleHole", circle(5, 5, 0, 10), arcPoints({5, 5}, 10, 0, 360), false},
        KerfCase{"Slot", kSlotEntities, kSlot, true},
        KerfCase{"SlotHole", kSlotEntities, kSlot, false},
        KerfCase{"ArcWithSharpCorners", kDEntities, kD, true},
        KerfCase{"ArcWithSharpCornersHole", kDEntities, kD, false},
        KerfCase{"ConcaveCorner",
                 line(0, 0, 0, 40, 0, 0) + line(40, 0, 0, 40, 10, 0) + line(40, 10, 0, 10, 10, 0)
                     + line(10, 10, 0, 10, 30, 0) + line(10, 30, 0, 0, 30, 0)
                     + line(0, 30, 0, 0, 0, 0),
                 kLShape, true},
        KerfCase{"ConcaveCornerHole",
                 line(0, 0, 0, 40, 0, 0) + line(40, 0, 0, 40, 10, 0) + line(40, 10, 0, 10, 10, 0)
                     + line(10, 10, 0, 10, 30, 0) + line(10, 30, 0, 0, 30, 0)
                     + line(0, 30, 0, 0, 0, 0),
                 kLShape, false}),
    [](const ::testing::TestParamInfo<KerfCase> &info) { return std::string(info.param.name); });

// Holes smaller than the kerf vanish: reported, not cut.
TEST_F(ContoursTest, FeaturesThatVanishUnderTheKerfAreReportedNotCut)
{
    DxfImportOptions options;
    options.kerf = 3;
    const std::vector<Cut> cuts
        = import(rect(0, 0, 50, 50) + circle(25, 25, 0, 1) + rect(5, 5, 6, 6), options);
    ASSERT_EQ(cuts.size(), 1u);
    bool reported = false;
    // All messages are searched, so the test does not depend on where in the list the report
    // appears. Both holes must be counted in one message.
    for (const DxfImportMessage &m : messages)
        reported = reported || m.text.contains(QStringLiteral("vanish under the kerf offset, not cut: 2"));
    EXPECT_TRUE(reported);
}

}  // namespace
