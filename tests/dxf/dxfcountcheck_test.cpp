// Counts a drawing declares ahead of its data, checked before dxflib sees them.

#include "dxfcountcheck.h"
#include "dxffixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dxffixture;

namespace {

QByteArray withCount(const QByteArray &kind, int code, const QByteArray &count)
{
    return pair(0, kind) + pair(8, "0") + pair(code, count) + pair(10, "0") + pair(20, "0")
        + pair(10, "5") + pair(20, "5");
}

// dxflib reads at most 1023 characters of a line at a time: a value line of
// exactly 1023 characters reaches it as two lines (the second one empty), one
// of 1500 as two, one of 2046 as three; every pair after it is shifted. Seen
// that way, the lines after it declare a huge polyline; read line by line
// two at a time they do not.
QByteArray shiftedByLongLine(int length)
{
    return pair(0, "TEXT") + pair(8, "0") + pair(1, QByteArray(length, 'A')) + "X\n"
        + pair(0, "LWPOLYLINE") + pair(90, "99999999999") + pair(0, "10") + pair(0, "20");
}

struct CountCase
{
    const char *name;
    QByteArray entities;
    bool fits;
};

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeclaredCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(DeclaredCountTest, RefusesCountsBeyondTheFile)
{
    EXPECT_EQ(dxfDeclaredCountsFit(drawing(GetParam().entities)), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredCountTest,
    ::testing::Values(
        CountCase{"OrdinaryDrawing", lwpolyline() + polyline() + line(0, 0, 0, 1, 1, 1), true},
        CountCase{"PolylineCountWithinTheFile", withCount("LWPOLYLINE", 90, "12"), true},
        CountCase{"PolylineCountBeyondTheFile", withCount("LWPOLYLINE", 90, "100000000"), false},
        CountCase{"PolylineCountOverflowingInt", withCount("LWPOLYLINE", 90, "99999999999"), false},
        CountCase{"NegativeCountWrappingToLarge", withCount("LWPOLYLINE", 90, "-2147483649"), false},
        CountCase{"NegativeCount", withCount("LWPOLYLINE", 90, "-5"), true},
        CountCase{"ExponentReadAsItsLeadingDigits", withCount("LWPOLYLINE", 90, "1e9"), true},
        CountCase{"SplineKnots", withCount("SPLINE", 72, "536870912"), false},
        CountCase{"SplineControlPoints", withCount("SPLINE", 73, "2147483647"), false},
        CountCase{"SplineFitPoints", withCount("SPLINE", 74, "  536870912"), false},
        CountCase{"LeaderVertices", withCount("LEADER", 76, "2147483647"), false},
        CountCase{"CrLfLinesAndSpaceBeforeTheCount",
                  pair(0, "LWPOLYLINE\r") + pair(90, " 99999999999\r"), false},
        CountCase{"SameGroupInAnotherEntity", withCount("HATCH", 90, "2147483647"), true},
        CountCase{"LineOf1022CharactersReadWhole", shiftedByLongLine(1022), true},
        CountCase{"LineOf1023CharactersShiftsThePairs", shiftedByLongLine(1023), false},
        CountCase{"LineOf1500CharactersShiftsThePairs", shiftedByLongLine(1500), false},
        CountCase{"LineOf2046CharactersShiftsTwiceBackInStep", shiftedByLongLine(2046), true}),
    [](const ::testing::TestParamInfo<CountCase> &info) { return info.param.name; });

// The file is read in blocks of a mebibyte: wherever the block boundary
// falls within the damaged polyline, the count is still found.
TEST(DeclaredCountFile, FoundAcrossTheReadingBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    const QByteArray damaged = withCount("LWPOLYLINE", 90, "99999999999");
    QByteArray filler;
    while (filler.size() < (1 << 20) - 1000)
        filler += pair(999, QByteArray(100, 'c'));
    const auto make = [&](int pad) {
        return drawing(filler + pair(999, QByteArray(pad, 'c')) + damaged + line(0, 0, 0, 1, 1, 0));
    };
    // The pad that puts the start of the polyline 40 bytes before the boundary.
    const int firstPad = (1 << 20) - 40 - make(0).indexOf("LWPOLYLINE");
    ASSERT_GE(firstPad, 0);
    for (int pad = firstPad; pad < firstPad + 48; ++pad) {
        const QByteArray bytes = make(pad);
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_FALSE(dxfFileCountsFit(path)) << "pad " << pad;
    }
    ASSERT_TRUE(writeFile(path, drawing(filler + withCount("LWPOLYLINE", 90, "2"))));
    EXPECT_TRUE(dxfFileCountsFit(path));
    EXPECT_TRUE(dxfFileCountsFit(dir.filePath(QStringLiteral("missing.dxf"))));
}

}  // namespace
