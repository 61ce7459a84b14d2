// The Draw page's picture: the drawing, and the program's path read back
// from its rows.

#include "dxfobjects.h"
#include "dxfpreviewgeometry.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace dxfobjects;

namespace {

std::vector<QPointF> polyline(const DxfPreviewGeometry::Polylines &p, int i)
{
    return std::vector<QPointF>(p.points.begin() + p.begin(i), p.points.begin() + p.end(i));
}

// The program the import writes for the objects, as its file holds it
// (empty when it could not be written).
QByteArray programFor(const DxfObjList &objects, const QString &path)
{
    DxfToTrx converter;
    DxfProcess::applyImportSettings(&converter);
    converter.setFilePath(path);
    converter.setObjList(objects);
    QFile file(path);
    if (converter.runParse() <= 0 || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

TEST(PreviewGeometry, CutsTravelDrilledPointsAndStartFromTheProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.trx"));
    const DxfObjList objects = {L(0, 0, 0, 10, 0, 0), L(10, 0, 0, 10, 10, 0), C(20, 20, 0, 5),
                                P(30, 0, 0)};
    const QByteArray program = programFor(objects, path);
    ASSERT_FALSE(program.isEmpty());
    const DxfPreviewGeometry g = DxfPreviewGeometry::build(objects, program);

    // The two chained lines are one cut; the circle another, all round.
    ASSERT_EQ(g.cuts().count(), 2);
    const std::vector<QPointF> chain = polyline(g.cuts(), 0);
    EXPECT_EQ(chain, (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}}));
    const std::vector<QPointF> circle = polyline(g.cuts(), 1);
    ASSERT_GE(circle.size(), 37u);
    EXPECT_EQ(circle.front(), QPointF(25, 20));
    EXPECT_EQ(circle.back(), QPointF(25, 20));
    for (const QPointF &p : circle)
        EXPECT_NEAR(std::hypot(p.x() - 20, p.y() - 20), 5, 1e-9);
    // Approached anew, the circle is cut clockwise: down first.
    EXPECT_LT(circle[1].y(), 20);

    // Travel: to the first line, to the circle, to the point, home.
    ASSERT_EQ(g.travel().count(), 4);
    EXPECT_EQ(polyline(g.travel(), 1), (std::vector<QPointF>{{10, 10}, {25, 20}}));
    EXPECT_EQ(polyline(g.travel(), 2), (std::vector<QPointF>{{25, 20}, {30, 0}}));
    EXPECT_EQ(polyline(g.travel(), 3), (std::vector<QPointF>{{30, 0}, {0, 0}}));
    EXPECT_EQ(g.drilled(), QVector<QPointF>{QPointF(30, 0)});
    ASSERT_TRUE(g.hasStart());
    EXPECT_EQ(g.start(), QPointF(0, 0));

    // The drawing itself: three curves and a point.
    EXPECT_EQ(g.drawing().count(), 3);
    EXPECT_EQ(g.drawingPoints(), QVector<QPointF>{QPointF(30, 0)});
    EXPECT_EQ(g.bounds(), QRectF(QPointF(0, 0), QPointF(30, 25)));
}

TEST(PreviewGeometry, StartIsWhereTheFirstCutBeginsNotTheOrigin)
{
    const QByteArray program = "row;9;device;TRX7150\r\n"
                               "514;4;0;0;6;;\r\n"
                               "514;3;5;5;0;;\r\n"
                               "514;4;0;0;10;;\r\n"
                               "523;-5;5;0;5;;\r\n";
    const DxfPreviewGeometry g = DxfPreviewGeometry::build({}, program);
    ASSERT_TRUE(g.hasStart());
    EXPECT_EQ(g.start(), QPointF(5, 5));
    ASSERT_EQ(g.cuts().count(), 1);
    // Counter-clockwise half circle about (0, 5): through the top.
    const std::vector<QPointF> arc = polyline(g.cuts(), 0);
    EXPECT_NEAR(arc[arc.size() / 2].y(), 10, 0.1);
    EXPECT_EQ(arc.back(), QPointF(-5, 5));
}

bool samePolylines(const DxfPreviewGeometry::Polylines &a, const DxfPreviewGeometry::Polylines &b)
{
    return a.points == b.points && a.starts == b.starts;
}

// The program read from its file a piece at a time gives the picture the
// whole text gives: lines cut where the pieces end, and a last line without
// its line end.
TEST(PreviewGeometry, ProgramReadInPiecesGivesTheSamePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pieces.trx"));
    // Spread-out lines and circles, each approached anew: a program of some
    // 3 MiB, so that its lines straddle the pieces read.
    DxfObjList objects;
    for (int i = 0; i < 15000; ++i) {
        const double x = (i % 100) * 25.125, y = (i / 100) * 30.5;
        objects.append(i % 3 == 0 ? C(x, y, 0, 4.25) : L(x, y, 0, x + 12.5, y + 7.75, 0));
    }
    const QByteArray whole = programFor(objects, path);
    ASSERT_GT(whole.size(), 2 << 20);

    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"as written", whole},
        {"without the last line end", whole.left(whole.size() - 2)},
        {"LF line ends", QByteArray(whole).replace("\r\n", "\n")},
    };
    for (const Case &c : cases) {
        const QString piecePath = dir.filePath(QStringLiteral("case.trx"));
        QFile out(piecePath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(c.text), c.text.size());
        out.close();

        const DxfPreviewGeometry want = DxfPreviewGeometry::build(objects, c.text);
        DxfPreviewGeometry got;
        for (const DxfObj &o : objects)
            got.addDrawing(o);
        QFile in(piecePath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(got.readProgram(in)) << c.name;
        got.finish();

        EXPECT_GT(want.cuts().count(), 10000) << c.name;
        EXPECT_TRUE(samePolylines(got.cuts(), want.cuts())) << c.name;
        EXPECT_TRUE(samePolylines(got.travel(), want.travel())) << c.name;
        EXPECT_TRUE(samePolylines(got.drawing(), want.drawing())) << c.name;
        EXPECT_EQ(got.drilled(), want.drilled()) << c.name;
        EXPECT_EQ(got.hasStart(), want.hasStart()) << c.name;
        EXPECT_EQ(got.start(), want.start()) << c.name;
        EXPECT_EQ(got.bounds(), want.bounds()) << c.name;
    }
}

TEST(PreviewGeometry, NothingGivesAnEmptyPicture)
{
    const DxfPreviewGeometry g = DxfPreviewGeometry::build({}, QByteArray("row;0;device;TRX7150\r\n"));
    EXPECT_TRUE(g.isEmpty());
    EXPECT_FALSE(g.hasStart());
}

}  // namespace
