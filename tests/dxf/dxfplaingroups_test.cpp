// Coordinates read by the import itself: the same figures dxflib gives, for
// single values and for whole drawings read with and without dxflib seeing
// those groups.

#include "dxfcanonicalstream.h"
#include "dxffixture.h"
#include "dxfplaingroups.h"
#include "dxfreader.h"

#include <dl_dxf.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

using namespace dxffixture;

namespace {

// Holds the import's own reading of coordinates to dxflib's, bit for bit, on two levels. Two tests
// compare DxfPlainGroups::real with DL_Dxf::toReal on chosen and on random spellings. A
// parameterised test then reads one small drawing three ways (dxflib alone, the canonical stream
// with dxflib given the coordinates, the same stream with them withheld) and compares the object
// lists as text. DxflibCoordinates makes the first way the reference: it hides the coordinate
// groups from DxfReader, which leaves it the figures that dxflib passes in its calls.
uint64_t bits(double v)
{
    uint64_t b;
    // Copying the bytes is the defined way to see a double's representation; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double dxflibReal(const std::string &text)
{
    DL_Dxf dxf;
    return dxf.toReal(text);
}

TEST(PlainGroupsReal, GivesDxflibsFigureForEverySpelling)
{
    // Results are compared as bits because == would take -0 for 0 and would fail a NaN against
    // itself. The list covers the edges of a double: 1.7976931348623157e308 is the largest and
    // 1e309 overflows, 4.9e-324 is the smallest subnormal and 1e-400 underflows, and
    // 9007199254740993 is 2^53 + 1, halfway between two doubles.
    const char *const spellings[] = {
        "0", "-0", "1", "+1", "1.5", "-1.5", ".5", "5.", "-.5", "+.5", "00012.500", "0.1",
        "1e3", "1E-3", "-2.5e+07", "1e308", "1.7976931348623157e308", "1.7976931348623159e308",
        "1e309", "-1e309", "2.2250738585072014e-308", "4.9e-324", "1e-320", "1e-400", "-1e-400",
        "9007199254740993", "123456789012345678901234567890.5", "3200000.123456789",
        "-1234567.87654321e-3",
        // What a plain decimal is not: read the slow way, as dxflib does.
        "1,5", "-1,5e3", "1,5,5", " 1.5", "1.5 ", "\t2", "1.5abc", "12 34", "abc", "nan", "NAN",
        "inf", "-inf", "infinity", "0x10", "0x1p3", "1e", "1e+", "1e-x", "+", "-", ".", "..",
        "1..2", "1.2.3", "+-1", "--1", "1e5.5", "e5", ".e5", "1d5", "\xd9\xa1",
    };
    for (const char *s : spellings) {
        const std::string text(s);
        EXPECT_EQ(bits(DxfPlainGroups::real(text)), bits(dxflibReal(text)))
            << "\"" << text << "\": " << DxfPlainGroups::real(text) << " against " << dxflibReal(text);
    }
    // dxflib leaves its figure unset when a value holds nothing to read.
    for (const char *nothing : {"", " ", "\t \t"})
        EXPECT_EQ(bits(DxfPlainGroups::real(std::string(nothing))), bits(0.0)) << '"' << nothing << '"';
}

TEST(PlainGroupsReal, GivesDxflibsFigureForRandomSpellings)
{
    // The seed is fixed, so a spelling that fails comes up again on the next run.
    std::mt19937 rng(20261216);
    // Digits fill 40 of the 49 places, so most texts look like numbers with a stray sign, point,
    // exponent, comma, blank or letter in them.
    const char alphabet[] = "0123456789012345678901234567890123456789+-..eE, x";
    std::uniform_int_distribution<int> length(1, 24);
    // Both bounds are inclusive and sizeof counts the closing NUL: with 49 characters sizeof is 50
    // and the last index is 48.
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::uniform_real_distribution<double> magnitude(-320, 308);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            // A real written the way drawings write them.
            const double v = std::copysign(std::pow(10.0, magnitude(rng)), (rng() & 1) ? 1.0 : -1.0);
            // A large value in %.6f does not fit: 1e308 would need 316 characters, and snprintf
            // keeps the first 39 and the NUL. That still gives a valid spelling, a very long
            // integer.
            char buf[40];
            std::snprintf(buf, sizeof buf, (rng() & 1) ? "%.17g" : "%.6f", v);
            text = buf;
        } else {
            const int n = length(rng);
            for (int k = 0; k < n; ++k)
                text += alphabet[pick(rng)];
        }
        // Blank text has no dxflib figure to be compared with.
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        ++checked;
        ASSERT_EQ(bits(DxfPlainGroups::real(text)), bits(dxflibReal(text))) << '"' << text << '"';
    }
    // Guards against a loop that skips nearly everything. Only the odd passes can give blank text,
    // mostly a single blank: 1/24 for the length times 1/49 for the character, or about 85 of
    // 100000.
    EXPECT_GT(checked, 190000);
}

std::string describe(const DxfObj &o)
{
    char buf[240];
    // Seventeen significant digits tell any two doubles apart, and the sign of a zero is printed
    // too, so equal texts mean equal figures.
    std::snprintf(buf, sizeof buf, "type %d (%.17g, %.17g, %.17g) -> (%.17g, %.17g, %.17g) c (%.17g, %.17g, %.17g) r %.17g a %.17g..%.17g",
                  o.type, o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.cx, o.cy, o.cz, o.radius, o.angle1,
                  o.angle2);
    return buf;
}

// What a drawing leaves in the reader: its objects in file order, each
// written out with every field's bits, and the kinds not cut.
std::string collected(const DxfReader &reader)
{
    std::string out;
    for (const DxfObj &o : reader.objList())
        out += describe(o) + (o.flags ? " flags " + std::to_string(o.flags) : std::string()) + "\n";
    for (auto it = reader.skippedKinds().begin(); it != reader.skippedKinds().end(); ++it)
        out += "skipped " + it.key().toStdString() + " " + std::to_string(it.value()) + "\n";
    return out;
}

// A reader that never hears the coordinates of the plain kinds, so that it
// keeps the figures dxflib hands to its calls.
class DxflibCoordinates : public DxfReader
{
public:
    void processCodeValuePair(unsigned int code, const std::string &value) override
    {
        // Group 0 opens the next entity and sets the kind by which the groups after it are judged.
        // It is passed on as well, since the reader has to learn of the new entity.
        if (code == 0)
            m_kind = DxfPlainGroups::kindOf(value);
        else if (DxfPlainGroups::slot(m_kind, code) >= 0)
            return;
        DxfReader::processCodeValuePair(code, value);
    }

private:
    // Kind of the entity being read; it stays in force until the next group 0.
    DxfPlainGroups::Kind m_kind = DxfPlainGroups::Kind::None;
};

// The name becomes part of the test's name, for which gtest accepts only letters, digits and
// underscores.
struct DrawingCase
{
    const char *name;
    QByteArray entities;
    QByteArray blocks;
};

// Without this gtest would print the bytes of the whole case when a test fails.
void PrintTo(const DrawingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlainGroupsDrawing : public ::testing::TestWithParam<DrawingCase>
{
};

TEST_P(PlainGroupsDrawing, ReadsWhatDxflibReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    ASSERT_TRUE(writeFile(path, drawing(GetParam().entities, GetParam().blocks)));

    // dxflib's own figures, read by the file's name.
    DxflibCoordinates byName;
    // This read goes past DxfCanonicalStream altogether, so a mistake made there cannot show up in
    // the expected figures too.
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(path).toStdString(), &byName));
    ASSERT_TRUE(byName.finish()) << byName.error().toStdString();
    // Through the stream, dxflib given every group.
    DxfReader given;
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::read(path, &given, &reason, nullptr,
                                         DxfCanonicalStream::PlainGeometry::Library))
        << reason.toStdString();
    ASSERT_TRUE(given.finish());
    // The coordinates withheld from dxflib.
    DxfReader withheld;
    ASSERT_TRUE(DxfCanonicalStream::read(path, &withheld, &reason, nullptr,
                                         DxfCanonicalStream::PlainGeometry::Observer))
        << reason.toStdString();
    ASSERT_TRUE(withheld.finish());

    const std::string want = collected(byName);
    // Three readers that all collected nothing would agree with each other, so the reference has
    // to hold something.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(collected(given), want);
    EXPECT_EQ(collected(withheld), want);
}

// Writes groups exactly in the order given, which allows what the entity helpers do not write:
// groups missing, repeated or oddly spelled.
QByteArray raw(std::initializer_list<std::pair<int, const char *>> groups)
{
    QByteArray d;
    for (const auto &g : groups)
        d += pair(g.first, g.second);
    return d;
}

// The cases aim at the points where two readers could part: a group that is absent, one given
// twice (the first line has x 1 and then 9), values that are no plain decimal, and groups such as
// 50 on a CIRCLE, which mean a coordinate or angle only for another kind. The last three check
// that plain entities keep their figures among other entities, under an extrusion and inside
// placed blocks.
const DrawingCase kDrawings[] = {
    {"EveryPlainKind",
     point(1.5, -2, 3.25) + line(0.1, 0.2, 0.3, 1e6 + 0.123456789, -3.2e6, 7)
         + circle(-1, 2, -3, 0.75) + arc(5, 6, 2.5, 4, 350, 10),
     {}},
    {"GroupsMissing",
     raw({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}}) + raw({{0, "ARC"}, {10, "3"}, {40, "2"}})
         + raw({{0, "CIRCLE"}, {8, "0"}}) + raw({{0, "POINT"}, {20, "-4"}}),
     {}},
    {"GroupsTwiceTheLastWins",
     raw({{0, "LINE"}, {10, "1"}, {10, "9"}, {20, "2"}, {11, "5"}, {21, "6"}, {21, "7"}})
         + raw({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {40, "3"}, {50, "0"}, {51, "90"}, {51, "180"}}),
     {}},
    {"OddSpellings",
     raw({{0, "LINE"}, {10, "1,5"}, {20, "1e400"}, {30, "nan"}, {11, "0x1A"}, {21, "12abc"}, {31, "-.5e-2"}})
         + raw({{0, "CIRCLE"}, {10, "+3"}, {20, "4."}, {40, "inf"}})
         + raw({{0, "POINT"}, {10, "1e-400"}, {20, "-0"}, {30, "--2"}}),
     {}},
    {"OtherGroupsOfPlainKinds",
     raw({{0, "LINE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "cut"}, {62, "1"}, {39, "2.5"},
          {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "4"}, {21, "0"}, {31, "0"},
          {40, "7"}, {50, "8"}, {1010, "9"}})
         + raw({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "2"}, {50, "45"}, {51, "90"}, {11, "5"}}),
     {}},
    {"AmongOtherEntities",
     text("label") + line(0, 0, 0, 1, 1, 0) + lwpolyline({{0, 0, 0}, {5, 0, 1}, {5, 5, 0}}, false)
         + arc(0, 0, 0, 2, 0, 90) + heavyPolyline({{0, 0, 0}, {3, 0, 0}, {3, 3, 0.5}}, true)
         + point(7, 7, 0) + polyline() + circle(1, 1, 0, 1),
     {}},
    {"ExtrusionAndPaperSpace",
     arc(1, 2, 3, 4, 10, 80) + extrusion(0, 0, -1) + circle(1, 1, 1, 2) + extrusion(0, 1, 0)
         + line(9, 9, 0, 10, 10, 0) + paperSpace() + point(1, 2, 3) + extrusion(0.6, 0, 0.8),
     {}},
    {"BlocksPlaced",
     insert("part") + line(-1, -1, 0, -2, -2, 0)
         + insertAt("part", {10, 20, 0, 2, 2, 30, 2, 1, 50, 0}),
     block("part", line(0, 0, 0, 1, 0, 0) + arc(0, 0, 0, 1, 0, 180) + circle(2, 2, 0, 0.5)
                       + point(3, 3, 0))},
};

INSTANTIATE_TEST_SUITE_P(Drawings, PlainGroupsDrawing, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<DrawingCase> &info) { return std::string(info.param.name); });

}  // namespace
