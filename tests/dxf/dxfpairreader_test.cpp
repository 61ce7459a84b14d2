// The one rule by which a drawing's groups are read, ASCII and binary, shown
// through the text dxflib is given for them.

#include "dxfbinaryfixture.h"
#include "dxfcanonicalstream.h"
#include "dxffixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace dxffixture;

namespace {

const QByteArray kHead = "0\nSECTION\n2\nENTITIES\n";
const QByteArray kTail = "0\nENDSEC\n0\nEOF\n";

// A null reason marks a file that must be read; otherwise the file must be refused and canonical
// is not looked at.
struct ReadCase
{
    const char *name;
    QByteArray file;
    // The text dxflib is given, or empty when the file is refused ...
    QByteArray canonical;
    // ... with a reason holding this.
    const char *reason;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadingRule : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadingRule, GivesDxflibExactlyTheGroupsRead)
{
    const ReadCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.dxf"));
    ASSERT_TRUE(writeFile(path, c.file));
    std::string text;
    QString reason;
    const bool ok = DxfCanonicalStream::canonicalise(path, &text, &reason);
    // The expected reason is only a part of the message, so a case can leave out wording it does
    // not care about.
    if (c.reason) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason)))
            << "reason: " << reason.toStdString();
    } else {
        // Stops here on a refusal, so that the reader's reason is shown and not a text mismatch.
        ASSERT_TRUE(ok) << reason.toStdString();
        EXPECT_EQ(text, c.canonical.toStdString());
    }
}

QByteArray longLine(int n, char c)
{
    return QByteArray(n, c);
}

// Code 4294967386 is 2^32 + 90, so a reader that wrapped to 32 bits would take it for 90. In the
// long text, 999 letters precede a two-byte character that straddles byte 1000, and it is dropped
// whole. A long number is refused instead, since cutting digits would change its value: 1 plus
// 1200 zeros makes the 1201 bytes reported. Values holding a NUL are built with an explicit
// length, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Ascii, ReadingRule,
    ::testing::Values(
        ReadCase{"CrLfLinesAndBlanksAroundCodesAndValues",
                 "  0 \r\nSECTION\r\n\t2\r\nENTITIES \t\r\n0\r\nLINE\r\n 10\r\n 1.5 \r\r\n"
                 "1\r\n\r\n0\nENDSEC\n0\nEOF\n",
                 kHead + "0\nLINE\n10\n1.5\n1\n\n" + kTail, nullptr},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" + kHead + kTail, kHead + kTail, nullptr},
        ReadCase{"LeadingZerosInACode", kHead + "0\nPOINT\n0010\n3\n" + kTail,
                 kHead + "0\nPOINT\n10\n3\n" + kTail, nullptr},
        ReadCase{"CommentsLeftOut",
                 "999\nmade by hand\n" + kHead + "999\ndxflib 3\n0\nPOINT\n" + kTail,
                 kHead + "0\nPOINT\n" + kTail, nullptr},
        ReadCase{"NothingReadAfterTheEofGroup", kHead + kTail + "\x1a" + QByteArray(3, '\0') + "junk",
                 kHead + kTail, nullptr},
        ReadCase{"LastLineWithoutLineEnd", kHead + "0\nENDSEC\n0\nEOF", kHead + kTail, nullptr},
        ReadCase{"DrawingWithoutEofGroupEndsWithTheFile", kHead + "0\nPOINT\n",
                 kHead + "0\nPOINT\n", nullptr},
        ReadCase{"LongTextShortenedOnACharacterBoundary",
                 kHead + "0\nTEXT\n1\n" + longLine(999, 'a') + "\xC3\xA9" + longLine(600, 'b') + "\n"
                     + kTail,
                 kHead + "0\nTEXT\n1\n" + longLine(999, 'a') + "\n" + kTail, nullptr},
        ReadCase{"CodeBeyondTheRange", kHead + "4294967386\n100000000\n" + kTail, {},
                 "line 5: group code 4294967386 lies outside the DXF range"},
        ReadCase{"CodeJustBeyondTheRange", kHead + "1072\nx\n" + kTail, {},
                 "line 5: group code 1072 lies outside"},
        ReadCase{"NegativeCode", kHead + "-1\nx\n" + kTail, {},
                 "line 5: group code \"-1\" is not a number"},
        ReadCase{"CodeWithTrailingText", kHead + "10 m\n1\n" + kTail, {},
                 "line 5: group code \"10 m\" is not a number"},
        ReadCase{"EmptyCodeLine", kHead + "\nx\n" + kTail, {}, "line 5: the group code is missing"},
        ReadCase{"NulStartingACodeLine",
                 kHead + "0\nLWPOLYLINE\n90\n2\n" + QByteArray("\0\n", 2) + "100000000\n" + kTail, {},
                 "line 9 holds a NUL byte"},
        ReadCase{"NulInsideAValue", kHead + "0\nTEXT\n1\nab" + QByteArray(1, '\0') + "c\n" + kTail, {},
                 "line 8 holds a NUL byte"},
        ReadCase{"FileEndingAfterACodeLine", kHead + "0\nLWPOLYLINE\n90\n", {},
                 "line 7: group code 90 has no value line"},
        ReadCase{"LineLongerThan64KiB", kHead + "0\nTEXT\n1\n" + longLine(70000, 'x') + "\n" + kTail,
                 {}, "line 8 is longer than 65536 bytes"},
        ReadCase{"LongNumberRefused", kHead + "0\nPOINT\n10\n1" + longLine(1200, '0') + "\n" + kTail,
                 {}, "line 7: the value of group code 10 is 1201 bytes long"},
        ReadCase{"NotBeginningWithASection", "0\nLINE\n10\n1\n" + kTail, {},
                 "not a DXF drawing: it does not begin with a SECTION (line 1)"},
        ReadCase{"TextThatIsNoDrawing", "Hello,\nworld\n", {},
                 "not a DXF drawing: line 1: group code \"Hello,\" is not a number"},
        ReadCase{"ImageThatIsNoDrawing", "\x89PNG\r\n\x1a\n" + QByteArray(8, '\0'), {},
                 "not a DXF drawing: line 1: group code \"\\x89PNG\" is not a number"},
        ReadCase{"EmptyFile", QByteArray(), {}, "not a DXF drawing: the file holds no group"}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

// Binary drawings: every value layout, both code widths.

QByteArray binaryGroups(bool oneByteCodes, const QByteArray &ascii)
{
    // Cases are written as ASCII groups and converted, so one text can serve for both code widths.
    return dxfbinary::fromAscii(ascii, oneByteCodes);
}

// Covers texts, 16, 32 and 64 bit integers, doubles, a flag and binary chunks; -9000000000 does
// not fit in 32 bits. The same text is converted and then expected back, so numbers must be
// spelled as the reader writes them, such as 1e+300. Codes like 1071 do not fit in one byte, which
// exercises the longer code form too.
const QByteArray kEveryLayout = kHead
    + "0\nLINE\n8\nLayer \xC3\xA9\n62\n-5\n10\n1.5\n20\n-0.125\n30\n1e+300\n"
      "90\n-123456\n160\n-9000000000\n290\n1\n310\n0AFF00\n"
      "1001\nAPP\n1004\n7F\n1071\n2000000000\n1070\n300\n"
    + kTail;

// Offsets in the reasons count from 0 and include the 22 byte sentinel. With two-byte codes the
// SECTION group takes 2 + 8 bytes, so the next starts at 32, and the ENTITIES group takes 2 + 9,
// so the one after starts at 43. The bytes D0 07 are 2000, low byte first. mid(22) drops the
// second sentinel when a converted tail is appended. Chopping 3 bytes cuts into the 8 byte double,
// and chopping 1 removes the NUL that ends the text.
INSTANTIATE_TEST_SUITE_P(
    Binary, ReadingRule,
    ::testing::Values(
        ReadCase{"EveryValueLayoutTwoByteCodes", binaryGroups(false, kEveryLayout), kEveryLayout,
                 nullptr},
        ReadCase{"EveryValueLayoutOneByteCodes", binaryGroups(true, kEveryLayout), kEveryLayout,
                 nullptr},
        ReadCase{"CommentFirstTwoByteCodes", binaryGroups(false, "999\nhi\n" + kHead + kTail),
                 kHead + kTail, nullptr},
        ReadCase{"CommentFirstOneByteCodes", binaryGroups(true, "999\nhi\n" + kHead + kTail),
                 kHead + kTail, nullptr},
        ReadCase{"NothingReadAfterTheEofGroup",
                 binaryGroups(false, kHead + kTail) + QByteArray(5, '\0'), kHead + kTail, nullptr},
        ReadCase{"EndingInsideADouble", binaryGroups(false, kHead + "0\nPOINT\n10\n1\n").chopped(3),
                 {}, "the file ends inside a group"},
        ReadCase{"EndingInsideAText", binaryGroups(false, kHead + "0\nPOINT\n").chopped(1), {},
                 "the file ends inside a group"},
        ReadCase{"TextWithALineBreak",
                 dxfbinary::sentinel() + QByteArray("\0\0SECTION\0\2\0ENT\nITIES\0", 22), {},
                 "byte 32: group code 2 cannot be read: its text holds a line break"},
        ReadCase{"CodeBeyondTheRange",
                 binaryGroups(false, kHead) + QByteArray("\xD0\x07\0", 3) + binaryGroups(false, kTail).mid(22),
                 {}, "byte 43: group code 2000 lies outside the DXF range"},
        ReadCase{"SentinelAlone", dxfbinary::sentinel(), {}, "the binary drawing holds no group"}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

}  // namespace
