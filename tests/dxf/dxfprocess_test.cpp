// The whole import: drawing file in, program file and operator messages out.

#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace dxffixture;

namespace {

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

INSTANTIATE_TEST_SUITE_P(Names, OutputPathTest,
                         ::testing::Values(PathCase{"/d/part.dxf", "/d/part.trx"},
                                           PathCase{"/d/PART.DXF", "/d/PART.trx"},
                                           PathCase{"mixed.DxF", "mixed.trx"},
                                           PathCase{"/d/drawing", "/d/drawing.trx"},
                                           PathCase{"/d/old.dxf.bak", "/d/old.dxf.bak.trx"},
                                           PathCase{"/d.dxf/plan", "/d.dxf/plan.trx"}));

class ImportTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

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

    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].error);
    EXPECT_EQ(messages[0].text, QStringLiteral("DXF entities not imported: TEXT 2"));
    EXPECT_FALSE(messages[1].error);
    EXPECT_TRUE(messages[1].text.contains(trx));
    EXPECT_TRUE(messages[1].text.contains(QLatin1String("23")));
    EXPECT_EQ(process.lastRowCount(), 23);

    // The third line is cut second, run backwards; the path never breaks.
    const QByteArray program = readFile(trx);
    EXPECT_TRUE(program.startsWith("row;23;device;TRX7150\r\n"));
    EXPECT_TRUE(program.contains("\r\n514;4;0;0;10;;\r\n521;0;1;2;;;\r\n515;3;10;0;0;;\r\n"
                                 "521;0;1;2;;;\r\n515;3;30;0;0;;\r\n521;0;1;2;;;\r\n"
                                 "515;3;40;0;0;;\r\n"));
    EXPECT_TRUE(process.getQueue().isEmpty());
    EXPECT_EQ(process.lastObjects().size(), 3);
}

class UnreadableTest : public ImportTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(UnreadableTest, WritesNothing)
{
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
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Open DXF Fail: %1").arg(dxf)))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(trx));
    EXPECT_EQ(process.lastRowCount(), -1);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnreadableTest, ::testing::Values("missing.dxf", "folder.dxf",
                                                                "damaged.dxf"));

TEST_F(ImportTest, ObjectsBeyondTheFloatRangeAreLeftOut)
{
    const QString dxf = path("huge.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 0, 0) + line(1, 0, 0, 1e39, 0, 0)
                                       + circle(0, 0, 0, 1e300) + point(2, 2, 0))));
    const QString trx = path("huge.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.endsWith(QLatin1String(": 2"))) << messages[0].text.toStdString();
    EXPECT_EQ(process.lastRowCount(), 7 + 8 + 4 + 4);  // the first line and the point
    EXPECT_FALSE(readFile(trx).contains("inf"));
}

TEST_F(ImportTest, DrawingWithoutSupportedEntitiesIsReportedAndGivesTheBareProgram)
{
    const QString dxf = path("text.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(text("label"))));
    const QString trx = path("text.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.contains(dxf));
    EXPECT_TRUE(messages[1].text.contains(QLatin1String("TEXT 1")));
    EXPECT_FALSE(messages[2].error);
    EXPECT_EQ(process.lastRowCount(), 11);
    EXPECT_TRUE(readFile(trx).startsWith("row;11;device;TRX7150\r\n"));
}

TEST_F(ImportTest, UnwritableProgramIsReported)
{
    const QString dxf = path("a.dxf");
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 1, 0))));
    const QString trx = path("no/such/dir/a.trx");
    const QVector<DxfImportMessage> messages = process.importDrawing(dxf, trx, &converter);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].error);
    EXPECT_TRUE(messages[0].text.contains(trx));
    EXPECT_EQ(process.lastRowCount(), -1);
}

TEST_F(ImportTest, SecondImportInTheSameViewStartsWithAnApproach)
{
    const QString first = path("first.dxf");
    const QString second = path("second.dxf");
    ASSERT_TRUE(writeFile(first, drawing(line(0, 0, 0, 5, 5, 0))));
    ASSERT_TRUE(writeFile(second, drawing(line(5, 5, 0, 9, 9, 0))));
    process.importDrawing(first, path("first.trx"), &converter);
    process.importDrawing(second, path("second.trx"), &converter);
    EXPECT_EQ(process.lastRowCount(), 19);

    // The same bytes as the import of a fresh view.
    DxfProcess freshProcess;
    DxfToTrx freshConverter;
    freshProcess.importDrawing(second, path("fresh.trx"), &freshConverter);
    EXPECT_EQ(readFile(path("second.trx")), readFile(path("fresh.trx")));
}

struct RefusedCase
{
    const char *name;
    QByteArray blocks;
    QByteArray entities;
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

InsertArgs hugeArray()
{
    InsertArgs a;
    a.cols = 30000;
    a.rows = 30000;
    a.colSpacing = 1;
    a.rowSpacing = 1;
    return a;
}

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
    ASSERT_TRUE(writeFile(dxf, drawing(line(0, 0, 0, 1, 0, 0) + insertAt("E", hugeArray()),
                                       blockAt("E", 0, 0, text("only text")))));
    process.importDrawing(dxf, path("empty.trx"), &converter);
    EXPECT_EQ(process.lastRowCount(), 7 + 8 + 4);
}

TEST_F(ImportTest, CancelledImportWritesNothing)
{
    QByteArray entities;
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
        int fromPercent;
    };
    for (const When &when : {When{"before", true, 0}, When{"first report", false, 0},
                             When{"ordering", false, 81}}) {
        std::atomic<bool> cancel{when.before};
        DxfImportOptions options;
        options.cancel = &cancel;
        int reports = 0;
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
        if (!when.before)
            EXPECT_GE(reports, 1) << when.name;
    }

    // Not cancelled: progress rises to 100 and the program is written.
    std::atomic<bool> cancel{false};
    DxfImportOptions options;
    options.cancel = &cancel;
    std::vector<int> reports;
    options.progress = [&](int p) { reports.push_back(p); };
    process.importDrawing(dxf, trx, &converter, options);
    EXPECT_TRUE(QFile::exists(trx));
    EXPECT_FALSE(process.lastCancelled());
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), 100);
}

}  // namespace
