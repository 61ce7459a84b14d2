// What model space shows, in world coordinates: block references, object
// coordinate systems, polylines, paper space, and the kinds left out.

#include "dxffixture.h"
#include "dxfreader.h"

#include <dl_dxf.h>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace dxffixture;

// Readable failures for lists of texts.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Rounds to six decimals so that noise from rotations does not break the text comparison. Adding
// 0.0 turns a negative zero into a plain one: -1e-9 rounds to -0, which would otherwise print as
// "-0" and differ from the expected "0".
QString n(double v)
{
    return QString::number(std::round(v * 1e6) / 1e6 + 0.0, 'g', 10);
}

// One object as a short text: kind, then its world geometry; an arc as
// centre, radius, start angle in [0, 360) and counter-clockwise sweep.
QString describe(const DxfObj &o)
{
    switch (o.type) {
    case DxfObjType::Line:
        return QStringLiteral("L %1,%2,%3 %4,%5,%6")
            .arg(n(o.x1), n(o.y1), n(o.z1), n(o.x2), n(o.y2), n(o.z2));
    case DxfObjType::Point:
        return QStringLiteral("P %1,%2,%3").arg(n(o.x1), n(o.y1), n(o.z1));
    case DxfObjType::Circle:
        return QStringLiteral("C %1,%2,%3 r%4").arg(n(o.cx), n(o.cy), n(o.cz), n(o.radius));
    case DxfObjType::Arc: {
        // fmod keeps the sign of its first argument, so -90 stays -90 here and becomes 270 below.
        double a1 = std::fmod(o.angle1, 360.0);
        if (a1 < 0)
            a1 += 360;
        // The sweep is brought into (0, 360]. From 350 to 10 the difference is -340, which becomes
        // 20. Equal angles give 0 and so count as a full turn, not as an empty arc.
        double sweep = std::fmod(o.angle2 - o.angle1, 360.0);
        if (sweep <= 0)
            sweep += 360;
        return QStringLiteral("A %1,%2,%3 r%4 %5+%6")
            .arg(n(o.cx), n(o.cy), n(o.cz), n(o.radius), n(a1), n(sweep));
    }
    // An unexpected kind still yields an entry, so it shows up as a mismatch instead of vanishing
    // from the list.
    default:
        return QStringLiteral("?");
    }
}

// Reads a drawing and expands its references; the objects in file order.
class ModelSpace
{
public:
    // Goes through a real file because dxflib opens its input by name. False covers a failed
    // write, a failed parse and a failed finish(); finish() runs only after dxflib has taken in
    // the whole file, and objects() is meant to be called after that.
    bool read(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
        if (!writeFile(path, bytes))
            return false;
        DL_Dxf dxf;
        return dxf.in(QFile::encodeName(path).toStdString(), &reader) && reader.finish();
    }

    QStringList objects() const
    {
        QStringList out;
        for (const DxfObj &o : reader.objList())
            out.append(describe(o));
        return out;
    }

    // Holds the drawing file and removes it with this object. A second read() would overwrite that
    // file and feed the same reader, so each test makes its own ModelSpace.
    QTemporaryDir dir;
    DxfReader reader;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The objects are the describe() texts in the expected order.
struct PlacementCase
{
    const char *name;
    QByteArray blocks;
    QByteArray entities;
    QStringList objects;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

// Reading must succeed before the lists are compared, since an empty list would otherwise hide the
// real failure. The comparison includes the order of the objects.
TEST_P(PlacementTest, CutsWhatModelSpaceShowsInWorldCoordinates)
{
    ModelSpace m;
    ASSERT_TRUE(m.read(drawing(GetParam().entities, GetParam().blocks)));
    EXPECT_EQ(m.objects(), GetParam().objects);
}

// Only the placement is set; the array fields keep their single-cell defaults.
InsertArgs at(double x, double y, double sx = 1, double sy = 1, double angle = 0)
{
    InsertArgs a;
    a.x = x;
    a.y = y;
    a.sx = sx;
    a.sy = sy;
    a.angle = angle;
    return a;
}

// Takes its argument by value, so it can wrap at() and leave the placement as it was.
InsertArgs array(InsertArgs a, int cols, int rows, double colSpacing, double rowSpacing)
{
    a.cols = cols;
    a.rows = rows;
    a.colSpacing = colSpacing;
    a.rowSpacing = rowSpacing;
    return a;
}

// Array: at 90 degrees the column step of 10 runs along +y and the row step of 20 along -x, giving
// 100,10 and 80,0. Nesting: the inner line becomes 5,0 to 5,1, then doubles and shifts to 110,0 to
// 110,2. Extrusion 0,0,-1 negates x and z, so centre 5,0,2 goes to -5,0,-2 and an arc from 0 to 90
// covers 90 to 180. Bulge 1 from 0,0 to 10,0 runs below the chord, from 180 through 270. Bulge
// tan(pi/8) is a quarter circle, as pi/8 is a quarter of 90 degrees.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        PlacementCase{"NeverInsertedBlockIsNotCut",
                      blockAt("B", 0, 0, line(0, 0, 0, 1, 0, 0) + circle(0, 0, 0, 3)),
                      line(5, 5, 0, 6, 6, 0),
                      {"L 5,5,0 6,6,0"}},
        PlacementCase{"BlockInsertedTwiceScaledAndRotatedAboutItsBasePoint",
                      blockAt("B", 1, 0, line(1, 0, 0, 2, 0, 0)),
                      insertAt("B", at(10, 0, 2, 2, 90)) + point(7, 7, 0) + insertAt("B", at(0, 5)),
                      {"L 10,0,0 10,2,0", "P 7,7,0", "L 0,5,0 1,5,0"}},
        PlacementCase{"ArrayCellsAlongTheRotatedAxes",
                      blockAt("B", 0, 0, point(0, 0, 0)),
                      insertAt("B", array(at(100, 0, 1, 1, 90), 2, 2, 10, 20)),
                      {"P 100,0,0", "P 100,10,0", "P 80,0,0", "P 80,10,0"}},
        PlacementCase{"NestedReferences",
                      blockAt("INNER", 0, 0, line(0, 0, 0, 1, 0, 0))
                          + blockAt("OUTER", 0, 0, insertAt("INNER", at(5, 0, 1, 1, 90))),
                      insertAt("OUTER", at(100, 0, 2, 2)),
                      {"L 110,0,0 110,2,0"}},
        PlacementCase{"NamesCompareWithoutCase",
                      blockAt("Part", 0, 0, point(1, 1, 0)),
                      insertAt("PART", at(10, 10)),
                      {"P 11,11,0"}},
        PlacementCase{"UniformlyScaledArcStaysAnArc",
                      blockAt("B", 0, 0, arc(0, 0, 0, 1, 0, 90)),
                      insertAt("B", at(0, 0, 3, 3, 30)),
                      {"A 0,0,0 r3 30+90"}},
        PlacementCase{"MirroredArcAndCircle",
                      QByteArray(),
                      arc(5, 0, 2, 1, 0, 90) + extrusion(0, 0, -1) + circle(3, 4, 0, 2)
                          + extrusion(0, 0, -1),
                      {"A -5,0,-2 r1 90+90", "C -3,4,0 r2"}},
        PlacementCase{"MirroredReference",
                      blockAt("B", 0, 0, arc(0, 0, 0, 1, 0, 90)),
                      insertAt("B", at(10, 0)) + extrusion(0, 0, -1),
                      {"A -10,0,0 r1 90+90"}},
        PlacementCase{"NegativeScaleMirrors",
                      blockAt("B", 0, 0, arc(0, 0, 0, 1, 0, 90) + line(0, 0, 0, 1, 0, 0)),
                      insertAt("B", at(10, 0, -1, 1)),
                      {"A 10,0,0 r1 90+90", "L 10,0,0 9,0,0"}},
        PlacementCase{"PaperSpaceIsNotCut",
                      QByteArray(),
                      line(0, 0, 0, 1, 1, 0) + paperSpace() + point(1, 1, 1)
                          + circle(0, 0, 0, 1) + paperSpace(),
                      {"P 1,1,1"}},
        PlacementCase{"LightPolylineWithPositiveAndNegativeBulges",
                      QByteArray(),
                      lwpolyline({{0, 0, 1}, {10, 0, -1}, {20, 0, 0}, {20, 10, 0}}, false),
                      {"A 5,0,0 r5 180+180", "A 15,0,0 r5 0+180", "L 20,0,0 20,10,0"}},
        PlacementCase{"ClosedMirroredPolylineAtItsElevation",
                      QByteArray(),
                      lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, std::tan(M_PI / 8)}}, true, 2)
                          + extrusion(0, 0, -1),
                      {"L 0,0,-2 -10,0,-2", "L -10,0,-2 -10,10,-2", "A -10,0,-2 r10 0+90"}},
        PlacementCase{"HeavyPolylineWithBulgeAndElevation",
                      QByteArray(),
                      heavyPolyline({{0, 0, 1}, {10, 0, 0}, {10, 5, 0}}, false, 3),
                      {"A 5,0,3 r5 180+180", "L 10,0,3 10,5,3"}},
        PlacementCase{"PolylineInsideAScaledBlock",
                      blockAt("B", 0, 0, lwpolyline({{0, 0, 0}, {1, 0, 0}}, false)),
                      insertAt("B", at(0, 0, 5, 5)),
                      {"L 0,0,0 5,0,0"}},
        PlacementCase{"ReferenceToAMissingBlockIsLeftOut",
                      QByteArray(),
                      insertAt("NONE", at(0, 0)) + point(2, 2, 0),
                      {"P 2,2,0"}}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return info.param.name; });

// Scaling by 2 and 1 turns the circle of radius 10 into an ellipse with half axes 20 and 10, whose
// squares are the 400 and 100 below. No arc can represent that, so lines are expected. Only their
// ends are checked against the curve.
TEST(ModelSpaceTest, NonUniformScaleTurnsACircleIntoLinesOnTheEllipse)
{
    ModelSpace m;
    ASSERT_TRUE(m.read(drawing(insertAt("B", at(0, 0, 2, 1)),
                               blockAt("B", 0, 0, circle(0, 0, 0, 10)))));
    const DxfObjList &objs = m.reader.objList();
    ASSERT_GT(objs.size(), 8);
    for (const DxfObj &o : objs) {
        // Asserted first, because the end coordinates compared next belong to lines.
        ASSERT_EQ(o.type, DxfObjType::Line);
        // Every end lies on x^2/400 + y^2/100 = 1.
        EXPECT_NEAR(o.x1 * o.x1 / 400 + o.y1 * o.y1 / 100, 1, 1e-9);
        EXPECT_NEAR(o.x2 * o.x2 / 400 + o.y2 * o.y2 / 100, 1, 1e-9);
    }
    // The last line must end where the first began, or the outline would be left open.
    EXPECT_NEAR(objs.first().x1, objs.last().x2, 1e-9);
    EXPECT_NEAR(objs.first().y1, objs.last().y2, 1e-9);
}

// Skipped entities are counted once per definition, not per reference: USED holds two texts and is
// inserted twice, yet TEXT is 2. The text in UNUSED, the paper-space text, the VIEWPORT and the
// ATTDEF do not count. The one INSERT is the reference to MISSING, and the POLYLINE is a mesh by
// its flag 64. The three objects are the line of USED, twice, and the point of ATTRS.
TEST(ModelSpaceTest, KindsLeftOutAreThoseModelSpaceShows)
{
    const QByteArray blocks = blockAt("USED", 0, 0, text("a") + text("b") + line(0, 0, 0, 1, 0, 0))
        + blockAt("UNUSED", 0, 0, text("c") + pair(0, "HATCH") + pair(8, "0"))
        + blockAt("ATTRS", 0, 0, pair(0, "ATTDEF") + pair(8, "0") + point(0, 0, 0));
    const QByteArray entities = insertAt("USED", at(0, 0)) + insertAt("USED", at(5, 0))
        + insertAt("ATTRS", at(0, 0)) + pair(0, "VIEWPORT") + pair(8, "0") + text("paper")
        + paperSpace() + pair(0, "DIMENSION") + pair(8, "0") + insertAt("MISSING", at(0, 0))
        + pair(0, "POLYLINE") + pair(8, "0") + pair(66, "1") + pair(70, "64") + pair(0, "SEQEND")
        + pair(8, "0");
    ModelSpace m;
    ASSERT_TRUE(m.read(drawing(entities, blocks)));
    const QMap<QString, int> skipped{{QStringLiteral("DIMENSION"), 1},
                                     {QStringLiteral("INSERT"), 1},
                                     {QStringLiteral("POLYLINE"), 1},
                                     {QStringLiteral("TEXT"), 2}};
    EXPECT_EQ(m.reader.skippedKinds(), skipped);
    EXPECT_EQ(m.reader.objList().size(), 3);
}

}  // namespace
