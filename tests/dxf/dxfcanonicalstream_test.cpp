// What dxflib is given: declared counts checked against the groups that
// follow, hostile files refused or read within a few megabytes, binary
// drawings read like their ASCII twins, files that are no drawing refused.

#include "allocationguard.h"
#include "dxfbinaryfixture.h"
#include "dxfcanonicalstream.h"
#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dxffixture;

namespace {

// Counts what dxflib reports of the counted entities.
class Collector : public DL_CreationAdapter
{
public:
    void addVertex(const DL_VertexData &) override { ++vertices; }
    void addKnot(const DL_KnotData &) override { ++knots; }
    void addControlPoint(const DL_ControlPointData &) override { ++controlPoints; }
    void addFitPoint(const DL_FitPointData &) override { ++fitPoints; }
    void addLeaderVertex(const DL_LeaderVertexData &) override { ++leaderVertices; }
    // The tallies show how many items really reached the receiver, whatever count the drawing
    // declared.
    int vertices = 0, knots = 0, controlPoints = 0, fitPoints = 0, leaderVertices = 0;
};

// ---------------------------------------------------------------------------
// Hostile files: each declared count dxflib allocates from, each way the old
// pre-check could be walked around.

struct Counted
{
    // Names one count group of one entity kind. SPLINE has three of them and so appears once for
    // each, with the same body but another code under test.
    const char *entity;
    int code;       // the count
    int itemCode;   // the group it counts
    int items;      // items in the body below
};

// An entity of the kind with honest counts for every count but `code`, whose
// group is left to the caller; two items of each kind.
QByteArray body(const Counted &c)
{
    // The count under test is not written here: callers append it, so it stands behind the data it
    // counts unless they leave it out.
    QByteArray b = pair(0, c.entity) + pair(8, "0");
    const QByteArray two = "2";
    if (QByteArray(c.entity) == "LWPOLYLINE") {
        b += pair(70, "0") + pair(10, "0") + pair(20, "0") + pair(42, "0.5") + pair(10, "5")
            + pair(20, "5");
    } else if (QByteArray(c.entity) == "SPLINE") {
        // The other two SPLINE counts are given their true value, so that a refusal can only come
        // from the one under test.
        for (int code : {72, 73, 74}) {
            if (code != c.code)
                b += pair(code, two);
        }
        b += pair(71, "1") + pair(40, "0") + pair(40, "1") + pair(10, "0") + pair(20, "0")
            + pair(30, "0") + pair(10, "1") + pair(20, "1") + pair(30, "0") + pair(11, "0")
            + pair(21, "0") + pair(31, "0") + pair(11, "1") + pair(21, "1") + pair(31, "0");
    } else {
        b += pair(71, "1") + pair(10, "0") + pair(20, "0") + pair(30, "0") + pair(10, "4")
            + pair(20, "4") + pair(30, "0");
    }
    return b;
}

enum class Outcome
{
    Refused,
    Read,
};

// The case carries its whole file as bytes. The reason is only a fragment to look for, and stays
// empty for files that must be read.
struct HostileCase
{
    std::string name;
    QByteArray file;
    Outcome outcome;
    QString reason;  // part of the reason when refused
    Counted counted;
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// Ten files are made for each of the five counts, and one more for the bulge, 51 in all.
std::vector<HostileCase> hostileCases()
{
    const Counted kinds[] = {{"LWPOLYLINE", 90, 10, 2},
                             {"SPLINE", 72, 40, 2},
                             {"SPLINE", 73, 10, 2},
                             {"SPLINE", 74, 11, 2},
                             {"LEADER", 76, 10, 2}};
    std::vector<HostileCase> cases;
    for (const Counted &k : kinds) {
        // The entity alone would not do as a tag: SPLINE comes three times, and gtest refuses test
        // names that repeat, so the code is added, as in SPLINE72 and SPLINE73.
        const std::string tag = std::string(k.entity) + std::to_string(k.code);
        const QByteArray code = QByteArray::number(k.code);
        const QByteArray honest = body(k) + pair(k.code, "2");
        const QByteArray huge = "100000000";
        // Closes the entity with a line, so the counts have been taken in.
        const QByteArray after = line(0, 0, 0, 1, 1, 0);
        // 4294967296 is 2 to the power of 32, so for code 90 the line reads 4294967386, whose low
        // 32 bits are 90 again. A reader that cut the code to an int would take 100000000 as the
        // count.
        cases.push_back({"CodeCutToInt" + tag,
                         drawing(honest + QByteArray::number(4294967296LL + k.code) + "\n" + huge
                                 + "\n" + after),
                         Outcome::Refused, QStringLiteral("lies outside the DXF range"), k});
        // To a reader that ends text at a NUL this code line looks empty. If it then kept the code
        // of the group before, which is the count, the huge value would be taken as a second
        // count.
        cases.push_back({"NulLineKeepingThePreviousCode" + tag,
                         drawing(honest + QByteArray("\0\n", 2) + huge + "\n" + after),
                         Outcome::Refused, QStringLiteral("holds a NUL byte"), k});
        // The file stops after the count's code, and the last value in front of it is the huge
        // number, which a reader that reuses its old value would take as the count. It is put
        // together without drawing(), because nothing may follow the code.
        cases.push_back({"EndingRightAfterTheCountCode" + tag,
                         pair(0, "SECTION") + pair(2, "ENTITIES") + body(k) + pair(1, huge) + code
                             + "\n",
                         Outcome::Refused, QStringLiteral("has no value line"), k});
        cases.push_back({"CountBeyondTheData" + tag, drawing(body(k) + pair(k.code, huge) + after),
                         Outcome::Refused,
                         QStringLiteral("declares 100000000 "), k});
        // One declared against two held: an array made for the declared number would have no place
        // for the second item.
        cases.push_back({"CountBelowTheData" + tag, drawing(body(k) + pair(k.code, "1") + after),
                         Outcome::Refused, QStringLiteral("declares 1 "), k});
        // The value equals the two items present, yet it is refused, since a count has to be
        // written as an integer.
        cases.push_back({"CountThatIsNoInteger" + tag, drawing(body(k) + pair(k.code, "2.0") + after),
                         Outcome::Refused, QStringLiteral("declares 2.0 "), k});
        // Here the entity's name comes with group 9 instead of 0 and no items follow, so the count
        // is compared with 0.
        cases.push_back({"CountInAnObjectOpenedByGroup9" + tag,
                         drawing(pair(9, k.entity) + pair(k.code, huge) + after), Outcome::Refused,
                         QStringLiteral("but holds 0"), k});
        cases.push_back({"HonestCount" + tag, drawing(honest + after), Outcome::Read, QString(), k});
        cases.push_back({"CountAfterItsData" + tag, drawing(body(k) + pair(k.code, "2") + after),
                         Outcome::Read, QString(), k});
        // A missing count is no error: the items are counted, and both must still reach the
        // collector.
        cases.push_back({"CountMissing" + tag, drawing(body(k) + after), Outcome::Read, QString(), k});
    }
    // A bulge belongs to the vertex in front of it, and here there is none yet, although the
    // declared count of 1 is true.
    cases.push_back({"BulgeBeforeTheFirstVertex",
                     drawing(pair(0, "LWPOLYLINE") + pair(90, "1") + pair(42, "1") + pair(10, "0")
                             + pair(20, "0")),
                     Outcome::Refused,
                     QStringLiteral("LWPOLYLINE bulge (group 42) before its first vertex"), kinds[0]});
    return cases;
}

class HostileFile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFile, IsRefusedOrReadWithinAFewMegabytes)
{
    const HostileCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.dxf"));
    ASSERT_TRUE(writeFile(path, c.file));
    Collector collector;
    QString reason;
    // The refusal limit of 64 MiB lies far above the bounds checked below, so a moderate excess is
    // reported as a number. A request for 100000000 doubles, 800 MB, is refused outright.
    allocationguard::arm(64u << 20);
    const bool ok = DxfCanonicalStream::read(path, &collector, &reason);
    // Disarmed before any check, so that what gtest and the messages allocate is not counted.
    const allocationguard::Usage used = allocationguard::disarm();
    // No single request may reach 1 MiB, and the memory in use may not grow by 4 MiB over its
    // level at arm(); many small requests would show only in the second figure.
    EXPECT_LT(used.largest, 1u << 20);
    EXPECT_LT(used.peak, 4ll << 20);
    if (c.outcome == Outcome::Refused) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reason.contains(c.reason)) << "reason: " << reason.toStdString();
    } else {
        ASSERT_TRUE(ok) << reason.toStdString();
        const QByteArray entity = c.counted.entity;
        if (entity == "LWPOLYLINE") {
            EXPECT_EQ(collector.vertices, 2);
        } else if (entity == "SPLINE") {
            // All three kinds of item are checked whichever count was under test, so a wrong count
            // that disturbs its neighbours shows as well.
            EXPECT_EQ(collector.knots, 2);
            EXPECT_EQ(collector.controlPoints, 2);
            EXPECT_EQ(collector.fitPoints, 2);
        } else {
            EXPECT_EQ(collector.leaderVertices, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFile, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase> &info) {
                             return info.param.name;
                         });

// dxflib takes a count only ahead of the data, and keeps the last one it saw
// when an entity has none; it is therefore given every count, right after the
// entity's first group.
TEST(CanonicalCounts, StandRightAfterTheEntityAndEqualTheData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counts.dxf"));
    // The polyline has its count behind the vertex, the spline has one knot and no counts, and the
    // leader has nothing. The text must give 90 as 1, then 72, 73 and 74 as 1, 0 and 0, and 76 as
    // 0: a kind without items gets an explicit zero.
    ASSERT_TRUE(writeFile(path, drawing(pair(0, "LWPOLYLINE") + pair(10, "1") + pair(20, "2")
                                        + pair(90, "1") + pair(0, "SPLINE") + pair(40, "0")
                                        + pair(0, "LEADER"))));
    std::string text;
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::canonicalise(path, &text, &reason)) << reason.toStdString();
    const std::string entities = "0\nLWPOLYLINE\n90\n1\n10\n1\n20\n2\n"
                                 "0\nSPLINE\n72\n1\n73\n0\n74\n0\n40\n0\n"
                                 "0\nLEADER\n76\n0\n0\nENDSEC\n";
    EXPECT_NE(text.find(entities), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// The collector hears of each group just as when dxflib reads a file itself.

class Log : public DL_CreationAdapter
{
public:
    // Raw groups and decoded entities go into one list, so a comparison also covers the order
    // between them, such as a vertex reported before or after the group that completes it.
    void processCodeValuePair(unsigned int code, const std::string &value) override
    {
        events.push_back(std::to_string(code) + "=" + value);
    }
    void addLine(const DL_LineData &d) override { events.push_back("line " + std::to_string(d.x1)); }
    void addPolyline(const DL_PolylineData &d) override
    {
        events.push_back("polyline " + std::to_string(d.number));
    }
    void addVertex(const DL_VertexData &d) override
    {
        events.push_back("vertex " + std::to_string(d.x) + " " + std::to_string(d.bulge));
    }
    void addBlock(const DL_BlockData &d) override { events.push_back("block " + d.name); }
    void endBlock() override { events.push_back("endblock"); }
    void endEntity() override { events.push_back("end"); }
    std::vector<std::string> events;
};

TEST(PairObserver, HearsEveryGroupAsWhenDxflibReadsAFile)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.dxf"));
    const QString canonical = dir.filePath(QStringLiteral("canonical.dxf"));
    ASSERT_TRUE(writeFile(original, drawing(line(1, 0, 0, 2, 0, 0) + lwpolyline() + text("A")
                                                + line(3, 0, 0, 4, 0, 0) + insert("B"),
                                            block("B", line(5, 0, 0, 6, 0, 0)))));
    std::string text;
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::canonicalise(original, &text, &reason));
    // dxflib reads the canonical text from a file, not the original drawing, so that both logs are
    // made from the same groups.
    ASSERT_TRUE(writeFile(canonical, QByteArray::fromStdString(text)));

    Log byStream;
    ASSERT_TRUE(DxfCanonicalStream::read(original, &byStream, &reason)) << reason.toStdString();
    Log byFile;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(canonical).toStdString(), &byFile));
    EXPECT_EQ(byStream.events, byFile.events);
    // Two logs cut short alike would be equal too; the lower bound rules that out.
    EXPECT_GT(byStream.events.size(), 60u);
}

// ---------------------------------------------------------------------------
// The text is produced on a thread of its own and handed over in blocks: the
// same text whatever falls on a block's end, errors deep in a drawing named
// as at its start, and a reading that ends early ends the producing too.

constexpr int kBlock = static_cast<int>(DxfCanonicalStream::kBlock);

// Must match the end that drawing() writes byte for byte, since drawingUpTo() cuts that many bytes
// off and the tests add this again behind their own groups.
const QByteArray kTail = pair(0, "ENDSEC") + pair(0, "EOF");

// The start of a drawing up to the ENTITIES content: lines, then a TEXT that
// brings it to exactly `size` bytes. Every group is as dxflib is given it.
QByteArray drawingUpTo(int size)
{
    const QByteArray empty = drawing(QByteArray());
    QByteArray d = empty.left(empty.size() - kTail.size());
    // The size of a TEXT entity with an empty value; whatever is still missing after it becomes
    // the length of that value.
    const int textBase = text(QByteArray()).size();
    // Lines are added while more than 200 bytes would be left for the value. The padding thus
    // stays at 200 or less, far from the 1500 bytes that a later case expects to be refused.
    for (int i = 0; size - d.size() - textBase > 200; ++i)
        d += line(i, 0, 0, i + 1, 1, 0);
    const int padding = size - d.size() - textBase;
    // Fails when the size asked for is too small for the drawing's start and the TEXT, or when the
    // last line took the room that was left.
    EXPECT_GE(padding, 1);
    d += text(QByteArray(padding, 'x'));
    EXPECT_EQ(d.size(), size);
    return d;
}

// An LWPOLYLINE with its count right after its first group, as dxflib is
// given it.
QByteArray countedPolyline(int vertices)
{
    QByteArray d = pair(0, "LWPOLYLINE") + pair(90, QByteArray::number(vertices)) + pair(8, "0")
        + pair(70, "0");
    // A vertex takes 9 bytes and the digits of its x, as y is kept to one digit. With 6000
    // vertices that is 54,000 + 22,890 = 76,890 bytes, the entity the cases below call larger than
    // a block.
    for (int i = 0; i < vertices; ++i)
        d += pair(10, QByteArray::number(i)) + pair(20, QByteArray::number(i % 7));
    return d;
}

// Writes back each group it hears, as dxflib is given it, and calls
// `onGroup` with the number of groups heard so far.
class Heard : public DL_CreationAdapter
{
public:
    void processCodeValuePair(unsigned int code, const std::string &value) override
    {
        // The group is recorded and counted before onGroup runs, so the group at which a test
        // stops the reading belongs to what was heard.
        text += std::to_string(code) + "\n" + value + "\n";
        ++groups;
        // Most tests set no callback, and calling an empty std::function throws.
        if (onGroup)
            onGroup(groups);
    }
    void addVertex(const DL_VertexData &) override { ++vertices; }
    std::string text;
    int groups = 0;
    int vertices = 0;
    std::function<void(int)> onGroup;
};

struct Boundary
{
    const char *name;
    // Choosing this size moves the start of what follows to an exact position relative to a
    // block's end.
    int before;    // bytes in front of the polyline
    int vertices;  // of the polyline; none when 0
};

void PrintTo(const Boundary &c, std::ostream *os)
{
    *os << c.name;
}

class BlockBoundary : public ::testing::TestWithParam<Boundary>
{
};

TEST_P(BlockBoundary, GivesTheSameTextWhereverABlockEnds)
{
    const Boundary &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("boundary.dxf"));
    QByteArray file = drawingUpTo(c.before);
    // The line behind the polyline shows that reading goes on properly after it. With no vertices
    // the tail follows at once, so the end of the file itself falls on the boundary.
    if (c.vertices > 0)
        file += countedPolyline(c.vertices) + line(7, 7, 0, 8, 8, 0);
    file += kTail;
    ASSERT_TRUE(writeFile(path, file));

    std::string canonical;
    QString reason;
    ASSERT_TRUE(DxfCanonicalStream::canonicalise(path, &canonical, &reason)) << reason.toStdString();
    // The file is written in canonical form already, so it must come back byte for byte. Comparing
    // inside EXPECT_TRUE prints only the sizes on failure, not both texts.
    EXPECT_TRUE(canonical == file.toStdString()) << "sizes " << canonical.size() << " and " << file.size();

    Heard heard;
    ASSERT_TRUE(DxfCanonicalStream::read(path, &heard, &reason)) << reason.toStdString();
    // The observer's text is put together group by group, so equality means that none was lost,
    // doubled or split where two blocks meet.
    EXPECT_TRUE(heard.text == file.toStdString()) << "sizes " << heard.text.size() << " and " << file.size();
    EXPECT_EQ(heard.vertices, c.vertices);
}

// Subtracting the tail's size makes the whole file exactly one block long, or one byte more. The
// other cases place the polyline's first byte before, on or after the boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockBoundary,
    ::testing::Values(Boundary{"WithinOneBlock", 400, 3},
                      Boundary{"EntityFromOneByteBeforeTheBlockEnd", kBlock - 1, 3},
                      Boundary{"EntityFromTheBlockEnd", kBlock, 3},
                      Boundary{"EntityFromOneByteAfterTheBlockEnd", kBlock + 1, 3},
                      Boundary{"EndOfFileAtTheBlockEnd", kBlock - kTail.size(), 0},
                      Boundary{"EndOfFileOneByteAfterTheBlockEnd", kBlock + 1 - kTail.size(), 0},
                      Boundary{"EntityLargerThanABlockAcrossTheBlockEnd", kBlock - 100, 6000},
                      Boundary{"EntityLargerThanABlockFromTheBlockEnd", kBlock, 6000},
                      Boundary{"ManyBlocksBeforeALargeEntity", 7 * kBlock + 5, 6000}),
    [](const ::testing::TestParamInfo<Boundary> &info) { return std::string(info.param.name); });

struct DeepError
{
    const char *name;
    int before;          // bytes of good groups in front of the error
    QByteArray failing;  // from the failing group (or its entity) on
    // For a wrong count the line named is that of the count's code: behind "0" and "LWPOLYLINE"
    // the "90" is two lines after the first, hence 2.
    int lineOffset;      // the line named, counted from the first failing line
    const char *reason;  // with %1 for that line
};

void PrintTo(const DeepError &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorInALargeDrawing : public ::testing::TestWithParam<DeepError>
{
};

TEST_P(ErrorInALargeDrawing, IsReportedWithItsLineAfterEveryGroupInFront)
{
    const DeepError &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.dxf"));
    const QByteArray good = drawingUpTo(c.before);
    // Good groups follow the failing one, so a reader that skipped the error and went on would be
    // noticed by its text.
    ASSERT_TRUE(writeFile(path, good + c.failing + line(1, 1, 0, 2, 2, 0) + kTail));
    // The number of line ends in front, plus one because lines are counted from 1, is the first
    // failing line.
    const QString want =
        QString::fromLatin1(c.reason).arg(good.count('\n') + 1 + c.lineOffset);

    std::string canonical;
    QString reason;
    EXPECT_FALSE(DxfCanonicalStream::canonicalise(path, &canonical, &reason));
    EXPECT_TRUE(reason.contains(want)) << reason.toStdString();
    // Even a failed call leaves the text produced so far. It ends before the failing entity, not
    // inside it: a wrong count is known only at the entity's end, yet none of its groups may have
    // been handed on.
    EXPECT_TRUE(canonical == good.toStdString()) << "sizes " << canonical.size() << " and " << good.size();

    Heard heard;
    // Cleared so that the message of the first call cannot satisfy the check on the second.
    reason.clear();
    EXPECT_FALSE(DxfCanonicalStream::read(path, &heard, &reason));
    EXPECT_TRUE(reason.contains(want)) << reason.toStdString();
    EXPECT_TRUE(heard.text == good.toStdString()) << "sizes " << heard.text.size() << " and " << good.size();
}

// The NUL cases give their length of 4 explicitly, as the bytes would otherwise end at the NUL.
// The last case changes the count of a polyline larger than a block from 6000 to 6001, so the
// entity must be held back beyond a block's size until it is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorInALargeDrawing,
    ::testing::Values(
        DeepError{"NulByteFarBeyondTheFirstBlocks", 9 * kBlock + 7, QByteArray("\0\n0\n", 4), 0,
                  "line %1 holds a NUL byte"},
        DeepError{"NulByteRightAtTheBlockEnd", kBlock, QByteArray("\0\n0\n", 4), 0,
                  "line %1 holds a NUL byte"},
        DeepError{"NulByteRightBeforeTheBlockEnd", kBlock - 1, QByteArray("\0\n0\n", 4), 0,
                  "line %1 holds a NUL byte"},
        DeepError{"LongValueFarBeyondTheFirstBlocks", 6 * kBlock + 3,
                  pair(10, QByteArray(1500, '1')), 0,
                  "line %1: the value of group code 10 is 1500 bytes long"},
        DeepError{"CountBelowTheDataFarBeyondTheFirstBlocks", 5 * kBlock + 11,
                  pair(0, "LWPOLYLINE") + pair(90, "3") + pair(10, "0") + pair(20, "0")
                      + pair(10, "1") + pair(20, "1"),
                  2, "line %1: LWPOLYLINE declares 3 vertices (group 90) but holds 2"},
        DeepError{"CountOfAnEntityLargerThanABlock", 3 * kBlock + 11,
                  countedPolyline(6000).replace("\n90\n6000\n", "\n90\n6001\n"), 2,
                  "line %1: LWPOLYLINE declares 6001 vertices (group 90) but holds 6000"}),
    [](const ::testing::TestParamInfo<DeepError> &info) { return std::string(info.param.name); });

// Memory running out while an entity is read on the producing thread ends the
// reading with the same failure as on dxflib's own thread, after the groups
// in front of the entity.
TEST(ProducingOutOfMemory, EndsTheReadingAfterTheGroupsInFront)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big-entity.dxf"));
    const QByteArray good = drawingUpTo(2000);
    // The polyline alone is 360,000 + 188,890 = 548,890 bytes of vertex groups, more than twice
    // the 262,144 bytes allowed for a single request.
    ASSERT_TRUE(writeFile(path, good + countedPolyline(40000) + kTail));
    Heard heard;
    // Taken before arming: the 2000 good bytes then fit without the observer's text having to grow
    // while requests are limited.
    heard.text.reserve(4096);
    QString reason;
    allocationguard::arm(256u << 10);
    const bool ok = DxfCanonicalStream::read(path, &heard, &reason);
    const allocationguard::Usage used = allocationguard::disarm();
    // Refused requests are recorded too, so this proves that the limit was really hit and that the
    // failure is not due to something else.
    EXPECT_GT(used.largest, 256u << 10);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reason.contains(QLatin1String("not enough memory to read the drawing")))
        << reason.toStdString();
    EXPECT_TRUE(heard.text == good.toStdString()) << "sizes " << heard.text.size() << " and " << good.size();
}

// A reading that ends early (stop(), the cancel flag, an exception from the
// observer, or a reader that simply stops taking text) hears no group after
// it and ends the producing, which by then is waiting for room in the queue
// or still reading; the stream's end must not wait on it.
enum class Ending
{
    Stop,
    Cancel,
    Throw,
    Abandon,
};

struct EarlyEnd
{
    const char *name;
    Ending ending;
    // For the endings set off by the observer, the group during which it acts; for Abandon, the
    // number of groups the reader takes as text before it leaves.
    int atGroup;
    const char *reason;  // empty when the reading does not fail
};

void PrintTo(const EarlyEnd &c, std::ostream *os)
{
    *os << c.name;
}

class EarlyEndOfReading : public ::testing::TestWithParam<EarlyEnd>
{
};

TEST_P(EarlyEndOfReading, HearsNoMoreGroupsAndEndsTheProducing)
{
    const EarlyEnd &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.dxf"));
    ASSERT_TRUE(writeFile(path, drawingUpTo(12 * kBlock) + kTail));

    Heard heard;
    QString reason;
    bool ok = true;
    switch (c.ending) {
    case Ending::Stop: {
        // Done by hand rather than through read(), because stop() has to be called on the stream
        // object: open it, let dxflib read from it through an istream, finish it, and only then
        // ask for failure and reason.
        DxfCanonicalStream stream(&heard);
        heard.onGroup = [&](int n) {
            if (n == c.atGroup)
                stream.stop();
        };
        ASSERT_TRUE(stream.open(path));
        std::istream in(&stream);
        DL_Dxf dxf;
        dxf.in(in, &heard);
        stream.finish();
        ok = !stream.failed();
        reason = stream.error();
        break;
    }
    case Ending::Cancel: {
        std::atomic<bool> cancel{false};
        heard.onGroup = [&](int n) {
            if (n == c.atGroup)
                cancel = true;
        };
        // The observer sets the flag from inside the reading, and read() must then report a
        // stopped reading as a failure with the same reason as stop().
        ok = DxfCanonicalStream::read(path, &heard, &reason, &cancel);
        break;
    }
    case Ending::Throw:
        // The exception must not leave read(): it comes back as a failure whose reason ends in the
        // exception's own text.
        heard.onGroup = [&](int n) {
            if (n == c.atGroup)
                throw std::runtime_error("observer gave up");
        };
        ok = DxfCanonicalStream::read(path, &heard, &reason);
        break;
    case Ending::Abandon: {
        DxfCanonicalStream stream(&heard);
        ASSERT_TRUE(stream.open(path));
        std::istream in(&stream);
        std::string lineText;
        // Each group is two lines. Without dxflib the observer is still told of the groups, in
        // step with the text taken: after 20 lines it must have heard exactly 10, however far the
        // producing has run ahead.
        for (int i = 0; i < 2 * c.atGroup; ++i)
            ASSERT_TRUE(std::getline(in, lineText));
        ok = !stream.failed();
        break;  // the stream ends here, its producing with it
    }
    }
    // Holds for all four endings: nothing is heard after the chosen group, although the drawing
    // goes on.
    EXPECT_EQ(heard.groups, c.atGroup);
    if (*c.reason) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    } else {
        EXPECT_TRUE(ok) << reason.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyEndOfReading,
    ::testing::Values(EarlyEnd{"StopInTheFirstBlock", Ending::Stop, 10, "the reading was stopped"},
                      EarlyEnd{"StopSeveralBlocksIn", Ending::Stop, 20000, "the reading was stopped"},
                      EarlyEnd{"CancelInTheFirstBlock", Ending::Cancel, 10,
                               "the reading was stopped"},
                      EarlyEnd{"CancelSeveralBlocksIn", Ending::Cancel, 20000,
                               "the reading was stopped"},
                      EarlyEnd{"ObserverThrows", Ending::Throw, 15000,
                               "the drawing cannot be read: observer gave up"},
                      EarlyEnd{"ReaderStopsTakingText", Ending::Abandon, 10, ""},
                      EarlyEnd{"ReaderStopsTakingTextSeveralBlocksIn", Ending::Abandon, 20000, ""}),
    [](const ::testing::TestParamInfo<EarlyEnd> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Whole imports.

class Import : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // The messages of an import of `bytes`, and the program written (empty
    // when none).
    QVector<DxfImportMessage> import(const char *name, const QByteArray &bytes, QByteArray *rows)
    {
        const QString dxf = path(name);
        const QString trx = DxfProcess::outputPathFor(dxf);
        // EXPECT and not ASSERT, because gtest's fatal checks can be used only in functions that
        // return void. A failed write is reported, and the import then runs anyway.
        EXPECT_TRUE(writeFile(dxf, bytes));
        DxfProcess process;
        DxfToTrx converter;
        const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
        *rows = QFile::exists(trx) ? readFile(trx) : QByteArray();
        return messages;
    }

    QTemporaryDir m_dir;
};

TEST_F(Import, BinaryDrawingGivesTheRowsOfItsAsciiTwin)
{
    // Besides geometry, the drawing carries groups 1001, 1004 and 1071 and numbers such as 3e-7,
    // so that the binary twin also needs text, byte chunks, 32-bit integers and exact doubles.
    const QByteArray ascii =
        drawing(line(0, 0, 0, 10, 0, 0) + arc(10, 5, 0, 5, 270, 90) + circle(-3.25, 7.5, 0, 2)
                    + point(1, 2, 0) + lwpolyline() + text("A") + line(10, 10, 0, 0.1234567, 3e-7, 0)
                    + pair(1001, "APP") + pair(1004, "0A0B") + pair(1071, "7"),
                block("B", line(5, 0, 0, 6, 0, 0)));
    QByteArray want;
    const QVector<DxfImportMessage> asciiMessages = import("ascii.dxf", ascii, &want);
    ASSERT_FALSE(want.isEmpty());
    ASSERT_FALSE(asciiMessages.last().error);
    // A lower bound on the rows, so that the comparison below is not made between two nearly empty
    // programs.
    EXPECT_GT(want.count('\n'), 30);
    // With one-byte codes, code 10 is a single byte, while 1004 is the byte 255 followed by the
    // code in two bytes; otherwise each code takes two bytes. Each form gets its own file name, so
    // neither can pass on the other's output.
    for (bool oneByteCodes : {false, true}) {
        QByteArray got;
        const QVector<DxfImportMessage> messages =
            import(oneByteCodes ? "binary12.dxf" : "binary.dxf",
                   dxfbinary::fromAscii(ascii, oneByteCodes), &got);
        EXPECT_EQ(got, want) << "one-byte codes: " << oneByteCodes;
        // Fatal, because the loop below uses one index for both lists. Only the error flags are
        // compared there, not the texts.
        ASSERT_EQ(messages.size(), asciiMessages.size());
        for (int i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].error, asciiMessages[i].error);
    }
}

struct NotADrawing
{
    const char *name;
    QByteArray bytes;
    const char *reason;
};

TEST_F(Import, FileThatIsNoDrawingIsRefusedWithTheReason)
{
    const NotADrawing cases[] = {
        {"notes.dxf", "Shopping list\nmilk\n", "group code \"Shopping list\" is not a number"},
        {"picture.dxf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "is not a number"},
        {"empty.dxf", QByteArray(), "holds no group"},
        {"broken.dxf", dxfbinary::sentinel() + QByteArray("\0\0SECT", 6), "ends inside a group"},
        {"cut.dxf", pair(0, "SECTION") + pair(2, "ENTITIES") + line(0, 0, 0, 1, 0, 0) + "10\n",
         "line 21: group code 10 has no value line"},
    };
    for (const NotADrawing &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray rows;
        const QVector<DxfImportMessage> messages = import(c.name, c.bytes, &rows);
        // One message only, and it must be an error; being fatal, the check also keeps messages[0]
        // valid for the lines below.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].error);
        EXPECT_TRUE(messages[0].text.startsWith(QLatin1String("Open DXF Fail")));
        EXPECT_TRUE(messages[0].text.contains(QLatin1String(c.reason)))
            << messages[0].text.toStdString();
        // A refused file must leave no program behind. Each case has its own name, so an output of
        // an earlier case cannot be mistaken for this one.
        EXPECT_TRUE(rows.isEmpty());
    }
}

}  // namespace
