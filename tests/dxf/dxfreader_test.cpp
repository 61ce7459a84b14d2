// The collector: what a drawing read through dxflib leaves in the object list.

#include "dxffixture.h"
#include "dxfreader.h"

#include <dl_dxf.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dxffixture;

namespace {

// Reads bytes as a drawing file, optionally with CR LF line ends.
class CollectorTest : public ::testing::TestWithParam<bool>
{
protected:
    bool read(QByteArray bytes, DxfReader &reader)
    {
        if (GetParam())
            bytes.replace("\n", "\r\n");
        const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
        if (!writeFile(path, bytes))
            return false;
        DL_Dxf dxf;
        return dxf.in(QFile::encodeName(path).toStdString(), &reader);
    }

    QTemporaryDir dir;
};

TEST_P(CollectorTest, KeepsKindsFileOrderDuplicatesAnglesAndZ)
{
    const QByteArray entities = point(1.5, -2, 3.25) + line(0, 0, 7, 10, 0, -7)
        + text("label") + line(0, 0, 7, 10, 0, -7) + arc(5, 6, 2.5, 4, 350, 10)
        + circle(-1, 2, -3, 0.75) + arc(0, 0, 0, 1, 90, 450);
    DxfReader reader;
    ASSERT_TRUE(read(drawing(entities), reader));

    const DxfObjList &objs = reader.objList();
    ASSERT_EQ(objs.size(), 6);
    const int32_t kinds[] = {DxfObjType::Point, DxfObjType::Line, DxfObjType::Line,
                             DxfObjType::Arc,   DxfObjType::Circle, DxfObjType::Arc};
    for (int i = 0; i < objs.size(); ++i)
        EXPECT_EQ(objs[i].type, kinds[i]) << "object " << i;

    // The point's end point is the point itself.
    EXPECT_EQ(objs[0].x1, 1.5);
    EXPECT_EQ(objs[0].y1, -2);
    EXPECT_EQ(objs[0].z1, 3.25);
    EXPECT_EQ(objs[0].x2, 1.5);
    EXPECT_EQ(objs[0].y2, -2);
    EXPECT_EQ(objs[0].z2, 3.25);

    for (int i : {1, 2}) {  // both copies of the line, not flattened
        EXPECT_EQ(objs[i].x1, 0);
        EXPECT_EQ(objs[i].z1, 7);
        EXPECT_EQ(objs[i].x2, 10);
        EXPECT_EQ(objs[i].z2, -7);
    }

    EXPECT_EQ(objs[3].cx, 5);
    EXPECT_EQ(objs[3].cy, 6);
    EXPECT_EQ(objs[3].cz, 2.5);
    EXPECT_EQ(objs[3].radius, 4);
    EXPECT_EQ(objs[3].angle1, 350);  // end angle below start angle kept as read
    EXPECT_EQ(objs[3].angle2, 10);

    EXPECT_EQ(objs[4].cx, -1);
    EXPECT_EQ(objs[4].cy, 2);
    EXPECT_EQ(objs[4].cz, -3);
    EXPECT_EQ(objs[4].radius, 0.75);

    EXPECT_EQ(objs[5].angle1, 90);
    EXPECT_EQ(objs[5].angle2, 450);  // above 360 kept as read

    EXPECT_TRUE(reader.queue().isEmpty());
    ASSERT_TRUE(reader.finish());
    const QMap<QString, int> skipped{{QStringLiteral("TEXT"), 1}};
    EXPECT_EQ(reader.skippedKinds(), skipped);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, CollectorTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "CrLf" : "Lf";
                         });

}  // namespace
