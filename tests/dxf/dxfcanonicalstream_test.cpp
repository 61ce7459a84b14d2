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
    int vertices = 0, knots = 0, controlPoints = 0, fitPoints = 0, leaderVertices = 0;
};

// ---------------------------------------------------------------------------
// Hostile files: each declared count dxflib allocates from, each way the old
// pre-check could be walked around.

struct Counted
{
    const char *entity;
    int code;       // the count
    int itemCode;   // the group it counts
    int items;      // items in the body below
};

// An entity of the kind with honest counts for every count but `code`, whose
// group is left to the caller; two items of each kind.
QByteArray body(const Counted &c)
{
    QByteArray b = pair(0, c.entity) + pair(8, "0");
    const QByteArray two = "2";
    if (QByteArray(c.entity) == "LWPOLYLINE") {
        b += pair(70, "0") + pair(10, "0") + pair(20, "0") + pair(42, "0.5") + pair(10, "5")
            + pair(20, "5");
    } else if (QByteArray(c.entity) == "SPLINE") {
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

std::vector<HostileCase> hostileCases()
{
    const Counted kinds[] = {{"LWPOLYLINE", 90, 10, 2},
                             {"SPLINE", 72, 40, 2},
                             {"SPLINE", 73, 10, 2},
                             {"SPLINE", 74, 11, 2},
                             {"LEADER", 76, 10, 2}};
    std::vector<HostileCase> cases;
    for (const Counted &k : kinds) {
        const std::string tag = std::string(k.entity) + std::to_string(k.code);
        const QByteArray code = QByteArray::number(k.code);
        const QByteArray honest = body(k) + pair(k.code, "2");
        const QByteArray huge = "100000000";
        // Closes the entity with a line, so the counts have been taken in.
        const QByteArray after = line(0, 0, 0, 1, 1, 0);
        cases.push_back({"CodeCutToInt" + tag,
                         drawing(honest + QByteArray::number(4294967296LL + k.code) + "\n" + huge
                                 + "\n" + after),
                         Outcome::Refused, QStringLiteral("lies outside the DXF range"), k});
        cases.push_back({"NulLineKeepingThePreviousCode" + tag,
                         drawing(honest + QByteArray("\0\n", 2) + huge + "\n" + after),
                         Outcome::Refused, QStringLiteral("holds a NUL byte"), k});
        cases.push_back({"EndingRightAfterTheCountCode" + tag,
                         pair(0, "SECTION") + pair(2, "ENTITIES") + body(k) + pair(1, huge) + code
                             + "\n",
                         Outcome::Refused, QStringLiteral("has no value line"), k});
        cases.push_back({"CountBeyondTheData" + tag, drawing(body(k) + pair(k.code, huge) + after),
                         Outcome::Refused,
                         QStringLiteral("declares 100000000 "), k});
        cases.push_back({"CountBelowTheData" + tag, drawing(body(k) + pair(k.code, "1") + after),
                         Outcome::Refused, QStringLiteral("declares 1 "), k});
        cases.push_back({"CountThatIsNoInteger" + tag, drawing(body(k) + pair(k.code, "2.0") + after),
                         Outcome::Refused, QStringLiteral("declares 2.0 "), k});
        cases.push_back({"CountInAnObjectOpenedByGroup9" + tag,
                         drawing(pair(9, k.entity) + pair(k.code, huge) + after), Outcome::Refused,
                         QStringLiteral("but holds 0"), k});
        cases.push_back({"HonestCount" + tag, drawing(honest + after), Outcome::Read, QString(), k});
        cases.push_back({"CountAfterItsData" + tag, drawing(body(k) + pair(k.code, "2") + after),
                         Outcome::Read, QString(), k});
        cases.push_back({"CountMissing" + tag, drawing(body(k) + after), Outcome::Read, QString(), k});
    }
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
    allocationguard::arm(64u << 20);
    const bool ok = DxfCanonicalStream::read(path, &collector, &reason);
    const allocationguard::Usage used = allocationguard::disarm();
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
    ASSERT_TRUE(writeFile(canonical, QByteArray::fromStdString(text)));

    Log byStream;
    ASSERT_TRUE(DxfCanonicalStream::read(original, &byStream, &reason)) << reason.toStdString();
    Log byFile;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(QFile::encodeName(canonical).toStdString(), &byFile));
    EXPECT_EQ(byStream.events, byFile.events);
    EXPECT_GT(byStream.events.size(), 60u);
}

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
    const QByteArray ascii =
        drawing(line(0, 0, 0, 10, 0, 0) + arc(10, 5, 0, 5, 270, 90) + circle(-3.25, 7.5, 0, 2)
                    + point(1, 2, 0) + lwpolyline() + text("A") + line(10, 10, 0, 0.1234567, 3e-7, 0)
                    + pair(1001, "APP") + pair(1004, "0A0B") + pair(1071, "7"),
                block("B", line(5, 0, 0, 6, 0, 0)));
    QByteArray want;
    const QVector<DxfImportMessage> asciiMessages = import("ascii.dxf", ascii, &want);
    ASSERT_FALSE(want.isEmpty());
    ASSERT_FALSE(asciiMessages.last().error);
    EXPECT_GT(want.count('\n'), 30);
    for (bool oneByteCodes : {false, true}) {
        QByteArray got;
        const QVector<DxfImportMessage> messages =
            import(oneByteCodes ? "binary12.dxf" : "binary.dxf",
                   dxfbinary::fromAscii(ascii, oneByteCodes), &got);
        EXPECT_EQ(got, want) << "one-byte codes: " << oneByteCodes;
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
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].error);
        EXPECT_TRUE(messages[0].text.startsWith(QLatin1String("Open DXF Fail")));
        EXPECT_TRUE(messages[0].text.contains(QLatin1String(c.reason)))
            << messages[0].text.toStdString();
        EXPECT_TRUE(rows.isEmpty());
    }
}

}  // namespace
