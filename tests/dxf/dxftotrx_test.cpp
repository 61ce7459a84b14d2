// The converter: program rows, number texts and whole program files.

#include "dxffixture.h"
#include "dxfobjects.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using dxffixture::readFile;
using dxffixture::writeFile;

using namespace dxfobjects;

namespace {

const QString kWait = QStringLiteral("521;0;1;2;;;");
const QString kLift = QStringLiteral("514;4;0;0;6;;");
const QString kPlunge = QStringLiteral("514;4;0;0;10;;");

// The rows every program starts with under the import settings.
const QStringList kOpening = {QStringLiteral("259;0;50;200;200;;"),
                              QStringLiteral("259;1;50;200;200;;"),
                              QStringLiteral("259;2;50;200;200;;"),
                              QStringLiteral("257;80;200;200;;;"),
                              QStringLiteral("258;3;30;200;200;;"),
                              kLift,
                              kWait};
const QStringList kClosing = {kLift, kWait, QStringLiteral("514;3;0;0;0;;"), kWait};

class ConverterTest : public ::testing::Test
{
protected:
    ConverterTest() { DxfProcess::applyImportSettings(&converter); }

    // Converts objs and returns the file's lines (without line ends); checks
    // that every line ends in CR LF and that the header counts the rows.
    QStringList convert(const std::vector<DxfObj> &objs)
    {
        const QString path = dir.filePath(QStringLiteral("out.trx"));
        converter.setFilePath(path);
        converter.setObjList(DxfObjList(objs.begin(), objs.end()));
        const int rows = converter.runParse();
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        EXPECT_EQ(rows, lines.size() - 1);
        EXPECT_EQ(lines.value(0), QStringLiteral("row;%1;device;TRX7150").arg(rows));
        return lines;
    }

    // The rows between the opening and the closing rows.
    QStringList objectRows(const std::vector<DxfObj> &objs)
    {
        const QStringList lines = convert(objs);
        if (lines.size() < 1 + kOpening.size() + kClosing.size()) {
            ADD_FAILURE() << "program too short";
            return {};
        }
        EXPECT_EQ(lines.mid(1, kOpening.size()), kOpening);
        EXPECT_EQ(lines.mid(lines.size() - kClosing.size()), kClosing);
        return lines.mid(1 + kOpening.size(), lines.size() - 1 - kOpening.size() - kClosing.size());
    }

    QTemporaryDir dir;
    DxfToTrx converter;
};

struct RowsCase
{
    const char *name;
    std::vector<DxfObj> objs;
    QStringList rows;
};

void PrintTo(const RowsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ObjectRowsTest : public ConverterTest, public ::testing::WithParamInterface<RowsCase>
{
};

TEST_P(ObjectRowsTest, WritesTheRows)
{
    EXPECT_EQ(objectRows(GetParam().objs), GetParam().rows);
}

QStringList approach(const QString &gotoRow)
{
    return {kLift, kWait, gotoRow, kWait, kPlunge, kWait};
}

// A point: approached, then the tool lifted again.
QStringList point(const QString &gotoRow)
{
    return approach(gotoRow) + QStringList{kLift, kWait};
}

// o with its end points filled in, as the ordering hands it over.
DxfObj Ends(DxfObj o)
{
    o.completeEnds();
    return o;
}

// An arc that runs clockwise (as a mirrored one does).
DxfObj Cw(DxfObj o)
{
    o.flags |= DxfObj::kArcClockwise;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRowsTest,
    ::testing::Values(
        // The opening rows lift the tool: even an object at the origin is
        // approached.
        RowsCase{"LineFromOriginIsApproached",
                 {L(0, 0, 0, 10, 0, 0)},
                 approach("514;3;0;0;0;;") + QStringList{"515;3;10;0;0;;", kWait}},
        RowsCase{"LineWithin0009Meets",
                 {L(5, 5, 0, 0, 0, 0), L(0.0009, -0.0009, 0.0009, 1, 2, 3)},
                 approach("514;3;5;5;0;;")
                     + QStringList{"515;3;0;0;0;;", kWait, "515;3;1;2;3;;", kWait}},
        RowsCase{"LineOff0011OnZIsApproached",
                 {L(5, 5, 0, 0, 0, 0), L(0, 0, 0.0011, 1, 2, 3)},
                 approach("514;3;5;5;0;;") + QStringList{"515;3;0;0;0;;", kWait}
                     + approach("514;3;0;0;0.0011;;") + QStringList{"515;3;1;2;3;;", kWait}},
        RowsCase{"ChainedLinesAfterElsewhere",
                 {P(3, 3, 3), L(0, 0, 0, 10, 0, 0), L(10, 0, 0, 10, 10, 0)},
                 point("514;3;3;3;3;;") + approach("514;3;0;0;0;;")
                     + QStringList{"515;3;10;0;0;;", kWait, "515;3;10;10;0;;", kWait}},
        // The tool stands at the point's height, not down: the line that
        // starts there is approached.
        RowsCase{"LineFromAPointIsApproached",
                 {P(1, 2, 0), L(1, 2, 0, 5, 5, 0)},
                 point("514;3;1;2;0;;") + approach("514;3;1;2;0;;")
                     + QStringList{"515;3;5;5;0;;", kWait}},
        RowsCase{"CircleThatMeetsIsCounterClockwise",
                 {L(0, 0, 0, 6, 2, 0), C(1, 2, 0, 5)},
                 approach("514;3;0;0;0;;")
                     + QStringList{"515;3;6;2;0;;", kWait, "523;6;2;1;2;;", kWait}},
        RowsCase{"CircleApproachedIsClockwise",
                 {C(1, 2, -1, 5)},
                 approach("514;3;6;2;-1;;") + QStringList{"517;6;2;1;2;;", kWait}},
        // The arc's end at 90 degrees is worked out with the controller's pi,
        // which leaves 3.26795e-06 of its zero: written as 0.
        RowsCase{"ArcMeetsThoughZDiffers",
                 {L(0, 0, 0, 10, 0, 5), A(0, 0, 5, 10, 0, 90)},
                 approach("514;3;0;0;0;;")
                     + QStringList{"515;3;10;0;5;;", kWait, "523;0;10;0;0;;", kWait}},
        RowsCase{"ArcApproachedAtZeroHeight",
                 {A(20, 0, 7, 10, 0, 90)},
                 approach("514;3;30;0;0;;") + QStringList{"523;20;10;20;0;;", kWait}},
        RowsCase{"ArcIsCutInItsOwnDirectionWhateverItsRecordSays",
                 {L(0, 0, 0, 30, 0, 0), A(20, 0, 0, 10, 0, 90).reversed()},
                 approach("514;3;0;0;0;;")
                     + QStringList{"515;3;30;0;0;;", kWait, "523;20;10;20;0;;", kWait}},
        // A placed-around arc that the path reaches at its end: approached
        // at its own start (the rows of plain drawings stay as they were).
        RowsCase{"ReversedArcIsApproachedAtItsOwnStart",
                 {L(0, 10, 0, 20, 10, 0), Ends(A(20, 0, 0, 10, 0, 90)).reversed()},
                 approach("514;3;0;10;0;;") + QStringList{"515;3;20;10;0;;", kWait}
                     + approach("514;3;30;0;0;;") + QStringList{"523;20;10;20;0;;", kWait}},
        RowsCase{"ClockwiseArcRunsClockwise",
                 {L(0, 10, 0, 20, 10, 0), Ends(Cw(A(20, 0, 0, 10, 0, 90)))},
                 approach("514;3;0;10;0;;")
                     + QStringList{"515;3;20;10;0;;", kWait, "517;30;0;20;0;;", kWait}},
        RowsCase{"ClockwiseArcApproachedAtItsOwnStart",
                 {Ends(Cw(A(20, 0, 0, 10, 0, 90)))},
                 approach("514;3;20;10;0;;") + QStringList{"517;30;0;20;0;;", kWait}},
        // Nothing continues from a point, not even a point in the same place.
        RowsCase{"PointIsApproachedEveryTime",
                 {P(0, 0, 0), P(0, 0, 0)},
                 point("514;3;0;0;0;;") + point("514;3;0;0;0;;")},
        // Six significant digits unless they would move the coordinate.
        RowsCase{"SixSignificantDigitsWhereTheyKeepTheCoordinate",
                 {P(0.123456789, 123.45678, 1234567), P(200, 0.5, -0.25)},
                 point("514;3;0.123457;123.457;1234567;;") + point("514;3;200;0.5;-0.25;;")},
        RowsCase{"UnknownKindWritesNothing", {DxfObj()}, {}}),
    [](const ::testing::TestParamInfo<RowsCase> &info) { return info.param.name; });

TEST_F(ConverterTest, SingleLineProgramByteForByte)
{
    const QString path = dir.filePath(QStringLiteral("line.trx"));
    ASSERT_TRUE(writeFile(path, QByteArray(4096, 'x')));  // an older, longer file
    converter.setFilePath(path);
    converter.setObjList({L(0, 0, 0, 10, 0, 0)});
    EXPECT_EQ(converter.runParse(), 19);
    EXPECT_EQ(readFile(path),
              QByteArray("row;19;device;TRX7150\r\n"
                         "259;0;50;200;200;;\r\n"
                         "259;1;50;200;200;;\r\n"
                         "259;2;50;200;200;;\r\n"
                         "257;80;200;200;;;\r\n"
                         "258;3;30;200;200;;\r\n"
                         "514;4;0;0;6;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "514;4;0;0;6;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "514;3;0;0;0;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "514;4;0;0;10;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "515;3;10;0;0;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "514;4;0;0;6;;\r\n"
                         "521;0;1;2;;;\r\n"
                         "514;3;0;0;0;;\r\n"
                         "521;0;1;2;;;\r\n"));
}

TEST_F(ConverterTest, EmptyListGivesElevenRows)
{
    const QStringList lines = convert({});
    const QStringList want = QStringList{"row;11;device;TRX7150"} + kOpening + kClosing;
    EXPECT_EQ(lines, want);
}

// Following the path, an arc is cut the way it was placed: a counter-
// clockwise arc placed the other way round and a clockwise arc alike
// continue the cut without a lift.
TEST_F(ConverterTest, FollowingThePathCutsArcsTheWayTheyWerePlaced)
{
    converter.setFollowPath(true);
    const QStringList clockwise = approach("514;3;0;10;0;;")
        + QStringList{"515;3;20;10;0;;", kWait, "517;30;0;20;0;;", kWait};
    EXPECT_EQ(objectRows({L(0, 10, 0, 20, 10, 0), Ends(A(20, 0, 0, 10, 0, 90)).reversed()}),
              clockwise);
    const QStringList counterClockwise = approach("514;3;0;10;0;;")
        + QStringList{"515;3;30;0;0;;", kWait, "523;20;10;20;0;;", kWait};
    EXPECT_EQ(objectRows({L(0, 10, 0, 30, 0, 0), Ends(Cw(A(20, 0, 0, 10, 0, 90))).reversed()}),
              counterClockwise);
}

// A point is reached by Z alone to the travel height, X and Y alone over it,
// Z alone to the work height, and Z alone back to the travel height: whether
// the heights say +Z is up (travel above work) or down (travel below work),
// and with the path followed or not.
struct PointCase
{
    const char *name;
    float travel, work;
    bool followPath;
};

void PrintTo(const PointCase &c, std::ostream *os)
{
    *os << c.name;
}

class PointRowsTest : public ConverterTest, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(PointRowsTest, LiftTravelPlungeLift)
{
    const PointCase &c = GetParam();
    converter.setZPara(c.travel, c.work);
    converter.setFollowPath(c.followPath);
    const QString lift = QStringLiteral("514;4;0;0;%1;;").arg(double(c.travel));
    const QString plunge = QStringLiteral("514;4;0;0;%1;;").arg(double(c.work));
    const QStringList rows = QStringList{"row;27;device;TRX7150"} + kOpening.mid(0, 5)
        + QStringList{lift, kWait}
        // the point
        + QStringList{lift, kWait, "514;3;4;-5;-2;;", kWait, plunge, kWait, lift, kWait}
        // the line after it: approached anew
        + QStringList{lift, kWait, "514;3;4;-5;0;;", kWait, plunge, kWait, "515;3;7;-5;0;;", kWait}
        + QStringList{lift, kWait, "514;3;0;0;0;;", kWait};
    EXPECT_EQ(convert({P(4, -5, -2), L(4, -5, 0, 7, -5, 0)}), rows);
}

INSTANTIATE_TEST_SUITE_P(Heights, PointRowsTest,
                         ::testing::Values(PointCase{"ZUp", 25, -1.5f, false},
                                           PointCase{"ZUpFollowingThePath", 25, -1.5f, true},
                                           PointCase{"ZDown", 6, 10, false},
                                           PointCase{"ZDownFollowingThePath", 6, 10, true},
                                           PointCase{"ZDownBelowZero", -30, -2, false}),
                         [](const ::testing::TestParamInfo<PointCase> &info) { return info.param.name; });

TEST_F(ConverterTest, SecondConversionStartsWithAnApproach)
{
    objectRows({L(0, 0, 0, 10, 0, 0)});
    // The previous program lifted the tool and went back to the origin; a
    // line starting where the last one ended is approached like any other.
    const QStringList approached = approach("514;3;10;0;0;;") + QStringList{"515;3;20;0;0;;", kWait};
    EXPECT_EQ(objectRows({L(10, 0, 0, 20, 0, 0)}), approached);
}

TEST_F(ConverterTest, FailedWriteKeepsObjects)
{
    converter.setFilePath(dir.filePath(QStringLiteral("missing/out.trx")));
    converter.setObjList({L(0, 0, 0, 10, 0, 0)});
    EXPECT_EQ(converter.runParse(), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/out.trx"))));

    // The objects are still there.
    const QString path = dir.filePath(QStringLiteral("out.trx"));
    converter.setFilePath(path);
    EXPECT_EQ(converter.runParse(), 19);
    EXPECT_TRUE(readFile(path).contains("\r\n515;3;10;0;0;;\r\n"));
}

struct RealCase
{
    float value;
    const char *text;
};

class RealTextTest : public ::testing::TestWithParam<RealCase>
{
};

TEST_P(RealTextTest, SixSignificantDigits)
{
    EXPECT_EQ(DxfToTrx::formatReal(GetParam().value), QLatin1String(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, RealTextTest,
                         ::testing::Values(RealCase{200, "200"}, RealCase{0.5f, "0.5"},
                                           RealCase{12.3456789f, "12.3457"},
                                           RealCase{1234567, "1.23457e+06"},
                                           RealCase{-0.25f, "-0.25"},
                                           RealCase{0.123456789f, "0.123457"},
                                           RealCase{123.45678f, "123.457"},
                                           RealCase{999999, "999999"},
                                           RealCase{-999999, "-999999"},
                                           RealCase{1000000, "1e+06"},
                                           RealCase{0.0001f, "0.0001"},
                                           RealCase{0.00001f, "1e-05"}, RealCase{0, "0"}));

// Whole numbers take a shortcut; every value must still read exactly as the
// general rendering.
TEST(RealText, SameAsGeneralRendering)
{
    std::mt19937 rng(7);
    std::vector<float> values = {-0.0f, 1e6f - 1, -1e6f + 1, 1e6f, 16777216.0f, 1e-30f,
                                 std::ldexp(1.0f, 100),
                                 // Exactly halfway between two six-digit values: Qt
                                 // rounds away from zero, printf-style formatting to even.
                                 1.015625f, -1.015625f, 12.34375f, 2656025.0f, 3642225.0f,
                                 0.0001015625f, std::ldexp(1015625.0f, -26),
                                 // Rounding that carries into a new digit.
                                 999999.5f, 9.999995e-5f, 99999.95f, 0.000999999f};
    // Every float of the form k / 2^m with seven significant digits ending
    // in 5 is such a tie.
    for (int k = 1000005; k < 10000000; k += 10 * 7919)
        for (int m = 0; m <= 24; m += 3)
            values.push_back(std::ldexp(static_cast<float>(k), -m));
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
        values.push_back(static_cast<float>(static_cast<int>(rng() % 4000000) - 2000000));
        values.push_back(static_cast<float>(static_cast<int>(rng() % 200000) - 100000) / 64);
    }
    for (float f : values) {
        ASSERT_EQ(DxfToTrx::formatReal(f), QString::number(static_cast<double>(f), 'g', 6))
            << "value " << f;
    }
}

}  // namespace
