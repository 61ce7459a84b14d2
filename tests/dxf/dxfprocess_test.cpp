// The whole import: drawing file in, program file and operator messages out.

#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"
#include "programstorefile.h"

#include <QDir>
#include <QRectF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

using namespace dxffixture;

namespace {

// Runs the whole import on small generated drawings in a temporary folder and checks the messages,
// the row count and the bytes of the program. ImportTest owns the folder, one DxfProcess and one
// DxfToTrx, and most parameterised suites here derive from it. Expected row counts are sums: 7
// opening rows, 8 for an object approached anew (lift, travel, plunge and cut, each followed by a
// 521 row), 2 for a line or arc that carries on from the one before, and 4 for the last lift and
// the return to the origin. A row count of -1 means that no program was written.
struct PathCase
{
    const char *drawing;
    const char *program;
};

class OutputPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(OutputPathTest, ReplacesOrAppendsTheExtension)
{
    EXPECT_EQ(DxfProcess::outputPathFor(QLatin1String(GetParam().drawing)),
              QLatin1String(GetParam().program));
}

// The extension is matched in any case but only at the end of the file name: old.dxf.bak keeps its
// .dxf and gains .trx, and the .dxf of the folder in /d.dxf/plan is left alone.
INSTANTIATE_TEST_SUITE_P(Names, OutputPathTest,
                         ::testing::Values(PathCase{"/d/part.dxf", "/d/part.trx"},
                                           PathCase{"/d/PART.DXF", "/d/PART.trx"},
                                           PathCase{"mixed.DxF", "mixed.trx"},
                                           PathCase{"/d/drawing", "/d/drawing.trx"},
                                           PathCase{"/d/old.dxf.bak", "/d/old.dxf.bak.trx"},
                                           PathCase{"/d.dxf/plan", "/d.dxf/plan.trx"}));

// gtest builds a new fixture for each test and each parameter, so every one starts with an empty
// folder and a converter that has seen no import.
class ImportTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // The program imported from the drawing (DXF text) with the options.
    QByteArray imported(const QByteArray &dxfText, const DxfImportOptions &options = DxfImportOptions())
    {
        // The names are fixed, so a second call in one test replaces the files of the first.
        const QString dxf = path("imported.dxf");
        const QString trx = path("imported.trx");
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a method that returns the program.
        EXPECT_TRUE(writeFile(dxf, dxfText));
        process.importDrawing(dxf, trx, &converter, options);
        EXPECT_GT(process.lastRowCount(), 0);
        return readFile(trx);
    }

    // Declared before the process and the converter, so it is destroyed after them and the folder
    // outlives whatever they hold in it.
    QTemporaryDir dir;
    DxfProcess process;
    DxfToTrx converter;
};

TEST_F(ImportTest, OrdersAndConvertsAndReportsRowsAndSkippedKinds)
{
    const QString dxf = path("plate.dxf");
    // A viewport draws nothing and is not listed as left out.
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 10, 0, 0) + text("A") + pair(0, "VIEWPORT")
                                       + pair(8, "0") + line(30, 0, 0, 40, 0, 0) + text("B")
                                       + line(30, 0, 0, 10, 0, 0))));
    const QString trx = DxfProcess::outputPathFor(dxf);
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);

    // Problems come first and the summary of what was written comes last. The two texts are
    // counted under their kind.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].error);
    EXPECT_EQ(messages[0].text, QStringLiteral("DXF entities not imported: TEXT 2"));
    EXPECT_FALSE(messages[1].error);
    EXPECT_TRUE(messages[1].text.contains(trx));
    EXPECT_TRUE(messages[1].text.contains(QLatin1String("23")));
    // 7 + 8 for the first line, 2 for each of the two lines that join on to it, and 4 to finish.
    // Cut in file order, the jump from x 10 to x 30 would cost another approach of 6 rows.
    EXPECT_EQ(process.lastRowCount(), 23);

    // The third line is cut second, run backwards; the path never breaks.
    const QByteArray program = readFile(trx);
    EXPECT_TRUE(program.startsWith("row;23;device;TRX7150\r\n"));
    EXPECT_TRUE(program.contains("\r\n514;4;0;0;10;;\r\n521;0;1;2;;;\r\n515;3;10;0;0;;\r\n"
                                 "521;0;1;2;;;\r\n515;3;30;0;0;;\r\n521;0;1;2;;;\r\n"
                                 "515;3;40;0;0;;\r\n"));
    // The import empties its queue, yet the objects it wrote can still be visited afterwards; the
    // count is the three lines, without the texts.
    EXPECT_TRUE(process.getQueue().isEmpty());
    int written = 0;
    process.forEachLastObject([&written](const DxfObj &) { ++written; });
    EXPECT_EQ(written, 3);
}

// The heights come from the machine profile: lift to its travel height,
// plunge to its work height, whichever way up the machine is.
TEST_F(ImportTest, TravelsAndCutsAtTheHeightsGiven)
{
    // The three pairs put the travel height below the work height, above it, and both under zero.
    // The height is the fifth field of a 514;4 row.
    const struct
    {
        double travel, work;
        const char *lift, *plunge;
    } cases[] = {
        {6, 10, "\r\n514;4;0;0;6;;\r\n", "\r\n514;4;0;0;10;;\r\n"},
        {25, 0, "\r\n514;4;0;0;25;;\r\n", "\r\n514;4;0;0;0;;\r\n"},
        {-3, -12.5, "\r\n514;4;0;0;-3;;\r\n", "\r\n514;4;0;0;-12.5;;\r\n"},
    };
    for (const auto &c : cases) {
        DxfImportOptions options;
        options.travelHeight = c.travel;
        options.workHeight = c.work;
        // A converter of its own for each case, so that no height can be left over from the case
        // before.
        DxfToTrx fresh;
        const QString dxf = path("heights.dxf");
        // The lines lie 20 apart, so the program also has to lift and plunge between them and not
        // only at its start.
        ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 10, 0, 0) + line(30, 0, 0, 40, 0, 0))));
        process.importDrawing(dxf, path("heights.trx"), &fresh, options);
        const QByteArray program = readFile(path("heights.trx"));
        EXPECT_TRUE(program.contains(c.lift)) << c.travel << "\n" << program.constData();
        EXPECT_TRUE(program.contains(c.plunge)) << c.work << "\n" << program.constData();
    }
}

class UnreadableTest : public ImportTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(UnreadableTest, WritesNothing)
{
    // A folder that bears a drawing's name exists but cannot be read as a file. The damaged
    // drawing is written for every parameter too, and the parameter picks which of the paths is
    // imported.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.dxf")));
    // dxflib would crash on this count, or allocate gigabytes for a smaller
    // one; the drawing is refused before dxflib sees it.
    ASSERT_TRUE(writeFile(path("damaged.dxf"),
                          drawing(line(0, 0, 0, 1, 1, 0) + pair(0, "LWPOLYLINE") + pair(8, "0")
                                  + pair(90, "99999999999") + pair(10, "0") + pair(20, "0"))));
    const QString dxf = path(GetParam());
    const QString trx = path("out.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].error);
    // Only the start of the text is fixed; a reason may follow the path.
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Open DXF Fail: %1").arg(dxf)))
        << messages[0].text.toStdString();
    // The refusal comes before the program file is created, so there is not even an empty one.
    EXPECT_FALSE(QFile::exists(trx));
    EXPECT_EQ(process.lastRowCount(), -1);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnreadableTest, ::testing::Values("missing.dxf", "folder.dxf",
                                                                "damaged.dxf"));

TEST_F(ImportTest, ObjectsBeyondTheFloatRangeAreLeftOut)
{
    // A float ends near 3.4e38. The end at 1e39 and the radius of 1e300 are ordinary doubles, so
    // they are read without trouble and would turn infinite only when narrowed.
    const QString dxf = path("huge.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 0, 0) + line(1, 0, 0, 1e39, 0, 0)
                                       + circle(0, 0, 0, 1e300) + point(2, 2, 0))));
    const QString trx = path("huge.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].error);
    // The message ends with the number of objects left out, here the second line and the circle.
    EXPECT_TRUE(messages[0].text.endsWith(QLatin1String(": 2"))) << messages[0].text.toStdString();
    EXPECT_EQ(process.lastRowCount(), 7 + 8 + 8 + 4);  // the first line and the point
    EXPECT_FALSE(readFile(trx).contains("inf"));
}

// What is left out is not cut, and does not move the placement either.
TEST_F(ImportTest, ObjectsBeyondTheFloatRangeDoNotMoveThePlacement)
{
    // LowerLeft moves the lower left corner of what is cut to the origin. That corner is (5, 5),
    // so the line runs from (0, 0) to (5, 0) and the point at (7, 9) lands on (2, 4). Were the
    // left-out line counted, the corner would lie at x -1e39 and the shift would swamp these
    // figures.
    DxfImportOptions options;
    options.placement = DxfImportOptions::Placement::LowerLeft;
    const QByteArray program = imported(drawing(line(-1e39, 0, 0, 0, 0, 0) + circle(0, 0, 0, 1e300)
                                                + line(5, 5, 0, 10, 5, 0) + point(7, 9, 0)),
                                        options);
    EXPECT_EQ(process.lastRowCount(), 7 + 8 + 8 + 4);
    EXPECT_TRUE(program.contains("\r\n514;3;0;0;0;;\r\n521;0;1;2;;;\r\n514;4;0;0;10;;\r\n"
                                 "521;0;1;2;;;\r\n515;3;5;0;0;;\r\n"))
        << program.constData();
    EXPECT_TRUE(program.contains("\r\n514;3;2;4;0;;\r\n")) << program.constData();
    EXPECT_FALSE(program.contains("inf")) << program.constData();
}

TEST_F(ImportTest, DrawingWithoutSupportedEntitiesIsReportedAndGivesTheBareProgram)
{
    const QString dxf = path("text.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(text("label"))));
    const QString trx = path("text.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    // The first message names the drawing as holding nothing to cut, the second lists the kind
    // skipped, and the third is the ordinary report, since a program is still written.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.contains(dxf));
    EXPECT_TRUE(messages[1].text.contains(QLatin1String("TEXT 1")));
    EXPECT_FALSE(messages[2].error);
    // Only the 7 opening and the 4 closing rows, with nothing between them.
    EXPECT_EQ(process.lastRowCount(), 11);
    EXPECT_TRUE(readFile(trx).startsWith("row;11;device;TRX7150\r\n"));
}

TEST_F(ImportTest, UnwritableProgramIsReported)
{
    const QString dxf = path("a.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 1, 0))));
    // The drawing itself is good, so the one message can only come from the writing. The folders
    // are missing and the import does not create them.
    const QString trx = path("no/such/dir/a.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.contains(trx));
    EXPECT_EQ(process.lastRowCount(), -1);
}

TEST_F(ImportTest, SecondImportInTheSameViewStartsWithAnApproach)
{
    // The first drawing's cut ends at (5, 5), just where the second one begins. A position kept
    // from the first import would make the second line look like a continuation and drop its
    // approach.
    const QString first = path("first.dxf");
    const QString second = path("second.dxf");
    ASSERT_TRUE(writeFile(first, drawing(line(0, 0, 0, 5, 5, 0))));
    ASSERT_TRUE(writeFile(second, drawing(line(5, 5, 0, 9, 9, 0))));
    process.importDrawing(first, path("first.trx"), &converter);
    process.importDrawing(second, path("second.trx"), &converter);
    // 7 + 8 + 4: the line has its full approach. Without it there would be 13 rows.
    EXPECT_EQ(process.lastRowCount(), 19);

    // The same bytes as the import of a fresh view.
    DxfProcess freshProcess;
    // Both the process and the converter are new here, so state kept in either of them would show
    // as a difference in the bytes.
    DxfToTrx freshConverter;
    freshProcess.importDrawing(second, path("fresh.trx"), &freshConverter);
    EXPECT_EQ(readFile(path("second.trx")), readFile(path("fresh.trx")));
}

struct RefusedCase
{
    const char *name;
    QByteArray blocks;
    QByteArray entities;
    // A part of the message that must appear after the path, not the whole text.
    const char *reason;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedDrawingTest : public ImportTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedDrawingTest, SaysWhyAndWritesNothing)
{
    const RefusedCase &c = GetParam();
    const QString dxf = path("refused.dxf");
    // A good line stands ahead of the faulty insert. With nothing written, the test shows that the
    // drawing is refused as a whole and not just shorn of the insert.
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 0, 0) + c.entities, c.blocks)));
    const QString trx = path("refused.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Open DXF Fail: %1").arg(dxf)));
    EXPECT_TRUE(messages[0].text.contains(QLatin1String(c.reason)))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(trx));
    EXPECT_EQ(process.lastRowCount(), -1);
}

// Gives blocks B0 to B(length - 1), each placing the next and the last holding a line. Each block
// names one defined after it, so references have to be resolved once all the blocks are known.
QByteArray chainOfBlocks(int length)
{
    QByteArray blocks;
    for (int i = 0; i < length; ++i) {
        const QByteArray inner = i + 1 < length
            ? insertAt("B" + QByteArray::number(i + 1), InsertArgs())
            : line(0, 0, 0, 1, 1, 0);
        blocks += blockAt("B" + QByteArray::number(i), 0, 0, inner);
    }
    return blocks;
}

// 30000 by 30000 places are 900 million copies, far too many to build one by one. A test that uses
// this array ends quickly only if the size is worked out beforehand.
InsertArgs hugeArray()
{
    InsertArgs a;
    a.cols = 30000;
    a.rows = 30000;
    a.colSpacing = 1;
    a.rowSpacing = 1;
    return a;
}

// The cases step past each bound of the expansion. A cycle has to be found both directly and by
// way of a second block; 40 nested blocks pass the 32 levels; 9e8 copies of one line pass the 5e6
// objects. In the last case the counts multiply to 8.1e17, which a 32-bit count could not hold, so
// the total must not wrap round to something small.
INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedDrawingTest,
    ::testing::Values(
        RefusedCase{"BlockPlacesItself",
                    blockAt("SELF", 0, 0, line(0, 0, 0, 1, 0, 0) + insertAt("SELF", InsertArgs())),
                    insertAt("SELF", InsertArgs()), "DXF block SELF refers to itself"},
        RefusedCase{"BlocksPlaceEachOther",
                    blockAt("A", 0, 0, insertAt("B", InsertArgs()))
                        + blockAt("B", 0, 0, insertAt("A", InsertArgs())),
                    insertAt("A", InsertArgs()), "refers to itself"},
        RefusedCase{"NestedTooDeep", chainOfBlocks(40), insertAt("B0", InsertArgs()),
                    "nested deeper than 32 levels"},
        RefusedCase{"ArrayTooLarge", blockAt("B", 0, 0, line(0, 0, 0, 1, 0, 0)),
                    insertAt("B", hugeArray()), "expand to more than 5e+06 objects"},
        RefusedCase{"ArraysOfArraysTooLarge",
                    blockAt("IN", 0, 0, point(0, 0, 0))
                        + blockAt("OUT", 0, 0, insertAt("IN", hugeArray())),
                    insertAt("OUT", hugeArray()), "expand to more than"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return info.param.name; });

TEST_F(ImportTest, AnArrayOfAnEmptyBlockCostsNothing)
{
    const QString dxf = path("empty.dxf");
    // The block holds only a text, which the import skips, so 900 million places times no objects
    // is nothing. The drawing is therefore accepted, where the same array of a block with one line
    // is refused.
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 0, 0) + insertAt("E", hugeArray()),
                                       blockAt("E", 0, 0, text("only text")))));
    process.importDrawing(dxf, path("empty.trx"), &converter);
    // The one line outside the block, with its opening and its end.
    EXPECT_EQ(process.lastRowCount(), 7 + 8 + 4);
}

TEST_F(ImportTest, CancelledImportWritesNothing)
{
    QByteArray entities;
    // Enough lines for the import to report its progress many times, so that a cancel can fall in
    // the middle of the work.
    for (int i = 0; i < 20000; ++i)
        entities += line(i, 0, 0, i + 1, 0, 0);
    const QString dxf = path("big.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(entities)));
    const QString trx = path("big.trx");

    // Cancelled before it starts, at its first progress report, and while
    // the objects are ordered and their rows written (past the reading's
    // share of the progress).
    struct When
    {
        const char *name;
        bool before;
        // The cancel flag is raised at the first report that reaches this percentage; 0 means the
        // very first report.
        int fromPercent;
    };
    for (const When &when : {When{"before", true, 0}, When{"first report", false, 0},
                             When{"ordering", false, 81}}) {
        // The import reads the flag through the pointer in the options, so the flag has to outlive
        // the call. It is atomic because a caller may raise it from another thread.
        std::atomic<bool> cancel{when.before};
        DxfImportOptions options;
        options.cancel = &cancel;
        int reports = 0;
        // Runs inside importDrawing, so the flag goes up while the import is at work and is
        // noticed at its next look.
        options.progress = [&](int percent) {
            ++reports;
            if (percent >= when.fromPercent)
                cancel = true;
        };
        const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter, options);
        ASSERT_EQ(messages.size(), 1) << when.name;
        EXPECT_TRUE(messages[0].error) << when.name;
        EXPECT_TRUE(messages[0].text.contains(QLatin1String("cancelled"))) << when.name;
        EXPECT_TRUE(process.lastCancelled()) << when.name;
        EXPECT_FALSE(QFile::exists(trx)) << when.name;
        EXPECT_EQ(process.lastRowCount(), -1) << when.name;
        // An import cancelled before it starts need not report at all; the other two can be
        // cancelled only by a report.
        if (!when.before)
            EXPECT_GE(reports, 1) << when.name;
    }

    // Not cancelled: progress rises to 100 and the program is written.
    std::atomic<bool> cancel{false};
    // The same process and converter go on after three cancelled runs, so this also shows that a
    // cancel leaves nothing behind that would stop the next import.
    DxfImportOptions options;
    options.cancel = &cancel;
    std::vector<int> reports;
    options.progress = [&](int p) { reports.push_back(p); };
    process.importDrawing(dxf, trx, &converter, options);
    EXPECT_TRUE(QFile::exists(trx));
    EXPECT_FALSE(process.lastCancelled());
    ASSERT_FALSE(reports.empty());
    // Equal neighbours are allowed: the percentage may stand still but must not fall when one
    // stage hands over to the next.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), 100);
}

}  // namespace

namespace {

// The soft limits are held against the program's own moves: every X/Y
// position its rows reach (arcs by the part of the circle they sweep, the
// return to the origin included), after kerf, leads and placement.
struct LimitsCase
{
    const char *name;
    QByteArray entities;
    // Sets the options the case needs; null leaves the defaults.
    std::function<void(DxfImportOptions &)> choose;
    QRectF limits;
    bool written;
};

class SoftLimitsTest : public ImportTest, public ::testing::WithParamInterface<LimitsCase>
{
};

TEST_P(SoftLimitsTest, ProgramIsWrittenOnlyWhenItsMovesStayInside)
{
    const LimitsCase &c = GetParam();
    const QString dxf = path("part.dxf");
    const QString trx = path("part.trx");
    ASSERT_TRUE(writeFile(dxf, drawing(c.entities)));
    DxfImportOptions options;
    if (c.choose)
        c.choose(options);
    // Set after the case's own choices. There is no confirmWrite here, so a program that leaves
    // the limits is refused outright and not asked about.
    options.softLimits = c.limits;
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter, options);
    EXPECT_EQ(QFile::exists(trx), c.written);
    EXPECT_EQ(process.lastOutsideLimits(), !c.written);
    // The row count has to agree with the file: 0 or more when it was written, -1 when it was
    // refused.
    EXPECT_EQ(process.lastRowCount() >= 0, c.written);
    const bool told = std::any_of(messages.begin(), messages.end(), [](const DxfImportMessage &m) {
        return m.error && m.text.contains(QLatin1String("soft limits"));
    });
    // The reason is given exactly when the program is refused; an accepted one must not mention
    // the limits.
    EXPECT_EQ(told, !c.written);
    // Nothing is left behind beside the program.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.written ? 2 : 1);
}

const QRectF kArea(QPointF(-0.01, -0.01), QPointF(20.01, 10.01));

// Several cases come in pairs that share a drawing and differ in the limits. The arc ends at (20,
// 0) and (0, 0) but rises to y 10, so a limit of 9.9 has to refuse it, which a check of the end
// points alone would miss. A kerf of 1 moves the square's outline out by 0.5: limits at 10.51 hold
// it and 10.4 do not. The lead-in of 2 starts outside the square, beyond the margin of 0.1. The
// last pair shares its limits and shows that the check follows the placement: 1000 to 1010 becomes
// 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Moves, SoftLimitsTest,
    ::testing::Values(
        LimitsCase{"Inside", line(20, 20, 0, 30, 30, 0), nullptr, QRectF(QPointF(0, 0), QPointF(30, 30)), true},
        LimitsCase{"ReturnToTheOrigin", line(20, 20, 0, 30, 30, 0), nullptr,
                   QRectF(QPointF(10, 10), QPointF(40, 40)), false},
        LimitsCase{"ArcWithinItsSweep", arc(10, 0, 0, 10, 0, 180), nullptr, kArea, true},
        LimitsCase{"ArcBulgesBeyondItsEnds", arc(10, 0, 0, 10, 0, 180), nullptr,
                   QRectF(QPointF(-0.01, -0.01), QPointF(20.01, 9.9)), false},
        LimitsCase{"KerfOffsetFits",
                   lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true),
                   [](DxfImportOptions &o) { o.kerf = 1; }, QRectF(QPointF(-0.51, -0.51), QPointF(10.51, 10.51)),
                   true},
        LimitsCase{"KerfOffsetLeaves",
                   lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true),
                   [](DxfImportOptions &o) { o.kerf = 1; }, QRectF(QPointF(-0.4, -0.4), QPointF(10.4, 10.4)),
                   false},
        LimitsCase{"LeadInOnTheScrapSideLeaves",
                   lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true),
                   [](DxfImportOptions &o) { o.leadIn = 2; }, QRectF(QPointF(-0.1, -0.1), QPointF(10.1, 10.1)),
                   false},
        LimitsCase{"PlacedAtTheOrigin", line(1000, 1000, 0, 1010, 1005, 0),
                   [](DxfImportOptions &o) { o.placement = DxfImportOptions::Placement::LowerLeft; },
                   QRectF(QPointF(0, 0), QPointF(10, 5)), true},
        LimitsCase{"WorldCoordinatesLeave", line(1000, 1000, 0, 1010, 1005, 0), nullptr,
                   QRectF(QPointF(0, 0), QPointF(10, 5)), false}),
    [](const ::testing::TestParamInfo<LimitsCase> &info) { return std::string(info.param.name); });

// A drawing of `lines` lines in one chain: two rows each.
QByteArray chain(int lines)
{
    // Each line starts where the last one ended, so a chain needs one approach, and n lines give 7
    // + 8 + 2(n - 1) + 4 rows.
    QByteArray entities;
    for (int i = 0; i < lines; ++i)
        entities += line(i, 0, 0, i + 1, 0, 0);
    return entities;
}

TEST_F(ImportTest, WarningsAreAskedBeforeTheOldProgramIsReplaced)
{
    const QString dxf = path("long.dxf");
    const QString trx = path("long.trx");
    ASSERT_TRUE(writeFile(dxf, drawing(chain(33000))));
    ASSERT_TRUE(writeFile(trx, "old"));

    // The refusal has to come first: it leaves the old program in place, which the second pass
    // then expects to find when it is asked.
    for (const bool agree : {false, true}) {
        QStringList asked;
        QByteArray seen;
        DxfImportOptions options;
        // The chain runs to x 33000 and the limits stop at x 100, so this import has a second
        // thing to ask about beside its length.
        options.softLimits = QRectF(QPointF(0, -1), QPointF(100, 1));
        // Reads the program file at the moment of the question, which proves that nothing has been
        // replaced before the answer is known.
        options.confirmWrite = [&](const QStringList &warnings) {
            asked = warnings;
            seen = readFile(trx);
            return agree;
        };
        const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter, options);
        // Both warnings come in one call, the row count ahead of the limits, so the operator is
        // asked once.
        ASSERT_EQ(asked.size(), 2) << agree;
        // 33000 lines give 7 + 8 + 2 * 32999 + 4 = 66017 rows, a little over 65536.
        EXPECT_TRUE(asked[0].startsWith(QLatin1String("66017 rows")) && asked[0].contains(QLatin1String("65,536"))
                    && asked[0].contains(QLatin1String("compiled in parts")))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[1].contains(QLatin1String("soft limits"))) << asked[1].toStdString();
        EXPECT_EQ(seen, QByteArray("old")) << agree;
        EXPECT_EQ(process.lastRowCount(), agree ? 66017 : -1);
        if (agree) {
            EXPECT_TRUE(readFile(trx).startsWith("row;66017;device;TRX7150\r\n"));
            // Agreeing overrides the limits: the program is written although it leaves them, and
            // it no longer counts as stopped by them.
            EXPECT_FALSE(process.lastOutsideLimits());
        } else {
            EXPECT_EQ(readFile(trx), QByteArray("old"));
            EXPECT_TRUE(process.lastOutsideLimits());
            EXPECT_TRUE(messages.constLast().text.contains(QLatin1String("Nothing written")));
        }
        // The drawing and the program, old or new; what was prepared for the refused program is
        // gone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << agree;
    }

    // With nobody to ask (the command line) the row count is only told, and
    // the program written.
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    EXPECT_EQ(process.lastRowCount(), 66017);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const DxfImportMessage &m) {
        return m.error && m.text.contains(QLatin1String("compiled in parts"));
    }));
}

// The rows kept for the editor are the file's rows, whether the program
// fits one buffer or goes through the file beside it; a program beyond the
// limit keeps none.
TEST_F(ImportTest, KeptRowsAreTheRowsOfTheFile)
{
    struct Case
    {
        const char *name;
        QByteArray entities;
        // The most rows the converter may keep in memory for the editor.
        int keep;
        bool kept;
    };
    // One object of each plain kind, and a line with large and fractional coordinates, so that a
    // kept value that differs from the digits in the file would show.
    const QByteArray mixed = line(0, 0, 0, 10, 0, 0) + arc(10, 5, 0, 5, 270, 90) + circle(40, 0, 0, 3)
        + point(7, 7, 1) + line(1234567.125, -0.5, 0, 1234570.25, 3.75, 0);
    // A chain of 40000 gives 7 + 8 + 2 * 39999 + 4 = 80017 rows, under the 100000 allowed. The
    // mixed drawing has far more than 10 rows, so in the last case nothing is kept, not even the
    // first ten.
    for (const Case &c : {Case{"mixed", mixed, 1000, true}, Case{"beyond one buffer", chain(40000), 100000, true},
                          Case{"beyond the limit", mixed, 10, false}}) {
        const QString dxf = path("kept.dxf");
        const QString trx = path("kept.trx");
        ASSERT_TRUE(writeFile(dxf, drawing(c.entities))) << c.name;
        // The converter is shared by the cases and holds on to its setting, so each case sets its
        // own limit before the import.
        converter.setKeepRows(c.keep);
        process.importDrawing(dxf, trx, &converter);
        ASSERT_GT(process.lastRowCount(), 0) << c.name;
        ASSERT_EQ(converter.hasKeptRows(), c.kept) << c.name;
        // Takes the rows out of the converter; hasKeptRows is false from then on, which the end of
        // the loop checks.
        const ProgramRowStore kept = converter.takeKeptRows();
        if (!c.kept) {
            EXPECT_TRUE(kept.isEmpty()) << c.name;
            continue;
        }
        // Reading the file back gives an independent set of rows to compare the kept ones with.
        const ProgramStoreFile::ReadResult file = ProgramStoreFile::read(trx);
        ASSERT_TRUE(file.opened) << c.name;
        EXPECT_TRUE(file.problems.isEmpty()) << c.name;
        ASSERT_EQ(kept.size(), process.lastRowCount()) << c.name;
        ASSERT_EQ(file.rows.size(), kept.size()) << c.name;
        for (int r = 0; r < kept.size(); ++r)
            ASSERT_EQ(kept.row(r), file.rows.row(r)) << c.name << " row " << r;
        // The other direction: the kept rows written out again must give the file byte for byte,
        // so the editor can save them unchanged.
        EXPECT_EQ(ProgramStoreFile::serialize(kept), readFile(trx)) << c.name;
        EXPECT_FALSE(converter.hasKeptRows()) << c.name;
    }
}

// Rows beyond the buffer go aside before the program is written; should the
// process end meanwhile, no file may be left in the operator's folder.
TEST_F(ImportTest, RowsWrittenAsideLeaveNoFileInTheFolder)
{
    std::vector<DxfObj> lines(20000);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line ends half a unit above the start of the next, so the lines do not form a
        // chain.
        DxfObj &o = lines[i];
        o.type = DxfObjType::Line;
        o.x1 = 1234.125 + static_cast<double>(i);
        o.y1 = -5678.25;
        o.x2 = o.x1 + 1;
        o.y2 = o.y1 + 0.5;
    }
    const QString trx = path("aside.trx");
    // Hidden and system entries are listed as well; a temporary file with a dotted name would
    // otherwise go unseen.
    const auto files = [&]() {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const bool commit : {false, true}) {
        // The converter is driven by hand here, in the order it needs: path, beginRows, objects,
        // endRows, and then either commitRows or discardRows. Between endRows and that choice the
        // rows exist, but the program must not.
        converter.setFilePath(trx);
        converter.beginRows();
        converter.appendObjects(lines.data(), static_cast<int>(lines.size()));
        const int rows = converter.endRows();
        // A small program would stay in the buffer and the test would prove nothing. Even chained,
        // 20000 lines would give only about 40000 rows, so the separate approaches are needed to
        // pass this.
        ASSERT_GT(rows, 50000) << "enough rows to go beyond the buffer";
        EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
        if (commit) {
            ASSERT_TRUE(converter.commitRows());
            EXPECT_EQ(files(), QStringList{QStringLiteral("aside.trx")});
            // One line end for each row and one for the header line that states the count.
            EXPECT_EQ(readFile(trx).count("\r\n"), rows + 1);
        } else {
            // The discard comes in the first pass, so the second also shows that the same
            // converter can start again after one.
            converter.discardRows();
            EXPECT_TRUE(files().isEmpty());
        }
    }
}

TEST_F(ImportTest, ProgramBeyondOneBufferInAMissingFolderLeavesNothing)
{
    const QString dxf = path("big.dxf");
    // 80017 rows do not fit one buffer, so this reaches the failure by way of the rows set aside,
    // where the small program of UnwritableProgramIsReported does not.
    ASSERT_TRUE(writeFile(dxf, drawing(chain(40000))));
    const QString trx = path("no/such/dir/big.trx");
    process.importDrawing(dxf, trx, &converter);
    EXPECT_EQ(process.lastRowCount(), -1);
    // The missing folders must not be created on the way, not even the first of them.
    EXPECT_FALSE(QDir(path("no")).exists());
}

}  // namespace

namespace {

// Rounding left over from a zero is written as 0; a small value that is more
// than that keeps its digits.
struct NearZeroCase
{
    const char *name;
    QByteArray entities;
    QByteArray blocks;
    std::vector<QByteArray> rows;     // rows the program holds
    std::vector<QByteArray> missing;  // texts it must not hold
};

void PrintTo(const NearZeroCase &c, std::ostream *os)
{
    *os << c.name;
}

class NearZeroTest : public ImportTest, public ::testing::WithParamInterface<NearZeroCase>
{
};

TEST_P(NearZeroTest, RoundingOfAZeroIsWrittenAsZero)
{
    const NearZeroCase &c = GetParam();
    const QByteArray program = imported(drawing(c.entities, c.blocks));
    // The line ends on both sides make the match cover a whole row, so that 514;3;10;0;0;; is not
    // found inside a longer one.
    for (const QByteArray &row : c.rows)
        EXPECT_TRUE(program.contains("\r\n" + row + "\r\n")) << row.constData() << "\n" << program.constData();
    // These are mostly pieces of exponents: a leftover such as 3.26795e-07 is caught by its e-0 in
    // whichever row it stands.
    for (const QByteArray &text : c.missing)
        EXPECT_FALSE(program.contains(text)) << text.constData() << "\n" << program.constData();
}

// 8.660254037844386 is 10 cos 30 degrees: turned by 30 degrees the block's
// first line starts on the X axis, as near as doubles get.
const QByteArray kTurnedBlock = blockAt("B", 0, 0, line(8.660254037844386, -5, 0, 20, -5, 0));

INSTANTIATE_TEST_SUITE_P(
    Cases, NearZeroTest,
    ::testing::Values(
        // The controller's pi leaves 3.26795e-07 of the zero at 90 degrees.
        NearZeroCase{"QuarterArcOfRadiusOne", arc(0, 0, 0, 1, 0, 90), {}, {"523;0;1;0;0;;"}, {"e-0"}},
        // ... and 1.3 millionths of the radius at a full turn.
        NearZeroCase{"ArcEndingAtAFullTurn", arc(0, 0, 0, 100, 270, 360), {}, {"523;100;0;0;0;;"},
                     {"e-0", "0.0001"}},
        NearZeroCase{"TurnedBlock", insertAt("B", {0, 0, 0, 1, 1, 30}), kTurnedBlock,
                     {"514;3;10;0;0;;"}, {"e-1"}},
        // A drawing 10 units in size: 0.0001 is more than its rounding.
        NearZeroCase{"SmallValueKept", line(0.0001, 3, 0, 10, 3, 0), {}, {"514;3;0.0001;3;0;;"}, {}},
        // However large the drawing, nothing further than 0.0005 from zero
        // is taken for a zero.
        NearZeroCase{"LargeDrawingKeepsWhatIsBeyondHalfTheTolerance",
                     line(0.0004, 1, 0, 100000, 1, 0) + line(0.0006, 2, 0, 100000, 2, 0), {},
                     {"514;3;0;1;0;;", "514;3;0.0006;2;0;;"}, {"0.0004"}}),
    [](const ::testing::TestParamInfo<NearZeroCase> &info) { return info.param.name; });

}  // namespace

namespace {

// Programs that the placement and the rounding of zeros leave as they were:
// drawings as drawn, with no coordinate near zero that is not zero, give the
// very bytes they always gave.
struct GoldenCase
{
    const char *name;
    QByteArray entities;
    // Sets the options of the case; null runs the import with its defaults.
    std::function<void(DxfImportOptions &)> choose;
    QByteArray program;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

class GoldenProgramTest : public ImportTest, public ::testing::WithParamInterface<GoldenCase>
{
};

TEST_P(GoldenProgramTest, SameBytesAsAlways)
{
    const GoldenCase &c = GetParam();
    DxfImportOptions options;
    if (c.choose)
        c.choose(options);
    // Compares the whole file, so a changed digit, row order or line end fails here even where the
    // looser tests would pass. If the output is changed on purpose, the programs below have to
    // change with it.
    EXPECT_EQ(imported(drawing(c.entities), options), c.program);
}

// The parameter rows and the lift every program opens with.
const QByteArray kOpening = "259;0;50;200;200;;\r\n"
                            "259;1;50;200;200;;\r\n"
                            "259;2;50;200;200;;\r\n"
                            "257;80;200;200;;;\r\n"
                            "258;3;30;200;200;;\r\n"
                            "514;4;0;0;6;;\r\n"
                            "521;0;1;2;;;\r\n";

// Four lines run counter-clockwise from (x0, y0), each starting where the one before ended, so
// that they join into one closed contour.
QByteArray rectangle(double x0, double y0, double x1, double y1)
{
    return line(x0, y0, 0, x1, y0, 0) + line(x1, y0, 0, x1, y1, 0) + line(x1, y1, 0, x0, y1, 0)
        + line(x0, y1, 0, x0, y0, 0);
}

// In the first case the line, the half circle and the second line join at (40, 0) and (40, 20) and
// share one approach. The circle starts at its rightmost point, 15 + 4 = 19, and is cut by a 517
// row. The last arc starts at 30 degrees: -5 + 2.5 * cos 30 = -2.83494 and -5 + 2.5 * sin 30 =
// -3.75. The rows add up to 7 + 8 + 2 + 2 + 8 + 8 + 4 = 39.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenProgramTest,
    ::testing::Values(
        GoldenCase{"LinesArcsAndCirclesWithNoOption",
                   line(0, 0, 0, 40, 0, 0) + arc(40, 10, 0, 10, -90, 90) + line(40, 20, 0, 0, 20, 0)
                       + circle(15, 10, 0, 4) + arc(-5, -5, 0, 2.5, 30, 200),
                   nullptr,
                  "row;39;device;TRX7150\r\n" + kOpening +
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;0;0;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;40;0;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;40;20;40;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;0;20;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;19;10;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "517;19;10;15;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;-2.83494;-3.75;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;-7.34923;-5.85505;-5;-5;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;0;0;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  },
        GoldenCase{"WorldPlacementWithKerfAndLeads", rectangle(10, 10, 60, 40) + circle(30, 25, 0, 4),
                   [](DxfImportOptions &o) {
                       // World keeps the drawing's own coordinates, so the figures in the rows can
                       // be checked directly against the rectangle and the circle.
                       o.placement = DxfImportOptions::Placement::World;
                       // Half the kerf, 1, goes to the scrap side. The outer rectangle grows to
                       // 9..61 by 9..41, its corners rounded by arcs of radius 1 about the drawn
                       // corners; the circle inside it is a hole and shrinks from radius 4 to 3.
                       o.kerf = 2;
                       // The lead-in also lies in the scrap: outside the rectangle, from x 6 to
                       // the contour at x 9, and inside the hole, from its centre at x 30 to x 33.
                       o.leadIn = 3;
                       // The lead-out leaves the closed contour on the same side: from x 9 to 8 at
                       // the rectangle and from x 33 to 32 in the hole. With the leads the rows
                       // come to 7 + 26 + 12 + 4 = 49.
                       o.leadOut = 1;
                   },
                  "row;49;device;TRX7150\r\n" + kOpening +
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;6;10;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;9;10;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;10;9;10;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;60;9;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;61;10;60;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;61;40;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;60;41;60;40;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;10;41;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;9;40;10;40;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;9;10;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;8;10;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;30;25;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;10;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;33;25;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "523;33;25;30;25;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "515;3;32;25;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;4;0;0;6;;\r\n"
                  "521;0;1;2;;;\r\n"
                  "514;3;0;0;0;;\r\n"
                  "521;0;1;2;;;\r\n"
                  }),
    [](const ::testing::TestParamInfo<GoldenCase> &info) { return info.param.name; });

}  // namespace
