// The command-line conversion.

#include "commands.h"
#include "dxffixture.h"
#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace dxffixture;

namespace {

// Each test gets a temporary directory of its own, removed with the fixture, holding part.dxf with
// one line and one arc. A failed write in SetUp() is fatal, so the test body does not run without
// its drawing.
class Dxf2TrxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dxf = dir.filePath(QStringLiteral("part.dxf"));
        ASSERT_TRUE(writeFile(dxf, drawing(line(1, 1, 0, 2, 2, 0) + arc(0, 0, 0, 3, 0, 45))));
    }

    QTemporaryDir dir;
    QString dxf;
};

TEST_F(Dxf2TrxTest, WritesTheSameBytesAsTheImportOfAFreshView)
{
    DxfProcess process;
    DxfToTrx converter;
    const QString reference = dir.filePath(QStringLiteral("reference.trx"));
    process.importDrawing(dxf, reference, &converter);

    // Without an output argument the program goes next to the drawing under the same base name:
    // part.dxf gives part.trx.
    EXPECT_EQ(dxf2trxCommand({dxf}), 0);
    const QByteArray written = readFile(dir.filePath(QStringLiteral("part.trx")));
    // Two empty files would compare equal as well, so the output must first be shown to hold
    // something.
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(written, readFile(reference));
}

// One combination of an existing output and --force, with the exit code and whether the output
// must hold the new program afterwards.
struct ForceCase
{
    const char *name;
    bool outputExists;
    bool force;
    int exitCode;
    bool replaced;
};

void PrintTo(const ForceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Dxf2TrxForceTest : public Dxf2TrxTest, public ::testing::WithParamInterface<ForceCase>
{
};

TEST_P(Dxf2TrxForceTest, OverwritesOnlyWhenForced)
{
    const ForceCase &c = GetParam();
    const QString out = dir.filePath(QStringLiteral("out.trx"));
    // The old content declares row 0 and the converted drawing row 27, so the first line alone
    // tells which of the two the file holds.
    const QByteArray old = "row;0;device;TRX7150\r\n";
    if (c.outputExists)
        ASSERT_TRUE(writeFile(out, old));
    QStringList args{dxf, out};
    // The option stands in front of the two paths here, while other tests put options after them;
    // both orders have to work.
    if (c.force)
        args.prepend(QStringLiteral("--force"));
    EXPECT_EQ(dxf2trxCommand(args), c.exitCode);
    const QByteArray now = readFile(out);
    if (c.replaced)
        EXPECT_TRUE(now.startsWith("row;27;device;TRX7150\r\n")) << now.left(40).toStdString();
    else
        EXPECT_EQ(now, c.outputExists ? old : QByteArray());
}

// Only an existing output without --force is refused, with exit code 1 and the old bytes kept.
// Forcing a new file changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Dxf2TrxForceTest,
                         ::testing::Values(ForceCase{"NewFile", false, false, 0, true},
                                           ForceCase{"NewFileForced", false, true, 0, true},
                                           ForceCase{"ExistingKept", true, false, 1, false},
                                           ForceCase{"ExistingForced", true, true, 0, true}),
                         [](const ::testing::TestParamInfo<ForceCase> &info) {
                             return info.param.name;
                         });

TEST_F(Dxf2TrxTest, LongProgramIsWarnedAboutOnceAndWritten)
{
    // The 33,000 joined lines become 66,017 rows, 481 more than the 65,536 that the warning names.
    QByteArray entities;
    for (int i = 0; i < 33000; ++i)
        entities += line(i, 0, 0, i + 1, 0, 0);
    const QString longDxf = dir.filePath(QStringLiteral("long.dxf"));
    ASSERT_TRUE(writeFile(longDxf, drawing(entities)));
    ::testing::internal::CaptureStderr();
    const int code = dxf2trxCommand({longDxf});
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    // Too many rows are only warned about: the command still succeeds and the whole program is
    // written, as the row count in the first line of long.trx shows.
    EXPECT_EQ(code, 0);
    const QString warning = QStringLiteral(
        "dxf2trx: warning: 66017 rows: more than one compiled program holds (65,536); it will be compiled in parts\n");
    // Counting a short fragment also catches a second warning with other wording around it; the
    // full text is checked separately.
    EXPECT_EQ(err.count(QStringLiteral("compiled in parts")), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(warning)) << err.toStdString();
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("long.trx"))).startsWith("row;66017;"));
}

TEST_F(Dxf2TrxTest, ChordToleranceSetsHowFinelyCurvesAreCut)
{
    const QString curve = dir.filePath(QStringLiteral("curve.dxf"));
    ASSERT_TRUE(writeFile(curve, drawing(ellipse(0, 0, 40, 0, 0.5, 0, 2 * M_PI))));
    const QString coarse = dir.filePath(QStringLiteral("coarse.trx"));
    const QString fine = dir.filePath(QStringLiteral("fine.trx"));
    const QString byDefault = dir.filePath(QStringLiteral("default.trx"));
    // The value of an option may follow as an argument of its own or after an equals sign; the two
    // calls use one form each.
    EXPECT_EQ(dxf2trxCommand({curve, coarse, QStringLiteral("--chord"), QStringLiteral("0.1")}), 0);
    EXPECT_EQ(dxf2trxCommand({curve, fine, QStringLiteral("--chord=0.001")}), 0);
    EXPECT_EQ(dxf2trxCommand({curve, byDefault}), 0);
    const int coarseRows = readFile(coarse).count('\n');
    const int defaultRows = readFile(byDefault).count('\n');
    const int fineRows = readFile(fine).count('\n');
    // A smaller tolerance cuts the curve into more pieces and so gives more rows. The strict
    // comparisons also place the default between 0.1 and 0.001.
    EXPECT_LT(coarseRows, defaultRows);
    EXPECT_LT(defaultRows, fineRows);

    // The button's import with the same tolerance gives the same bytes.
    DxfProcess process;
    DxfToTrx converter;
    DxfImportOptions options;
    options.chordTolerance = 0.001;
    const QString reference = dir.filePath(QStringLiteral("reference.trx"));
    process.importDrawing(curve, reference, &converter, options);
    EXPECT_EQ(readFile(fine), readFile(reference));
}

// Exit code 2 stands for arguments that cannot be used, 1 for a conversion that fails although its
// arguments were understood.
TEST_F(Dxf2TrxTest, BadArgumentsAndMissingDrawingFail)
{
    EXPECT_EQ(dxf2trxCommand({}), 2);
    EXPECT_EQ(dxf2trxCommand({dxf, QStringLiteral("a.trx"), QStringLiteral("b.trx")}), 2);
    EXPECT_EQ(dxf2trxCommand({dxf, QStringLiteral("--overwrite")}), 2);
    // "inf" and "nan" are numbers to Qt's text conversion, as are "0" and "-1", so a check that
    // the text converts is not enough to refuse them.
    for (const char *chord : {"0", "-1", "abc", "inf", "nan"})
        EXPECT_EQ(dxf2trxCommand({dxf, QStringLiteral("--chord"), QLatin1String(chord)}), 2) << chord;
    EXPECT_EQ(dxf2trxCommand({dxf, QStringLiteral("--chord")}), 2);
    const QString missing = dir.filePath(QStringLiteral("missing.dxf"));
    EXPECT_EQ(dxf2trxCommand({missing}), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.trx"))));
    // The output's directory does not exist, which shows only when the file is to be written,
    // hence 1 and not 2.
    EXPECT_EQ(dxf2trxCommand({dxf, dir.filePath(QStringLiteral("nodir/x.trx"))}), 1);
    const QByteArray drawingBytes = readFile(dxf);
    // Output and drawing are the same file. Even --force must not overwrite the drawing, so its
    // bytes are compared with those read before the call.
    EXPECT_EQ(dxf2trxCommand({dxf, dxf, QStringLiteral("--force")}), 1);
    EXPECT_EQ(readFile(dxf), drawingBytes);
}

// The cutting options: refused when they cannot be read, and otherwise the
// same program as the button's import with the same options.
TEST_F(Dxf2TrxTest, CuttingOptionsRefusedWhenUnreadable)
{
    // Some entries convert to numbers and are refused for their value: a lead-in of -1, zero tabs,
    // and offsets of nan, 1e39 and -10000001. --tabs and --tab-width are each refused without the
    // other, and --offset needs both coordinates.
    const std::vector<QStringList> bad = {
        {QStringLiteral("--direction"), QStringLiteral("sideways")},
        {QStringLiteral("--lead-in"), QStringLiteral("-1")},
        {QStringLiteral("--lead-out=abc")},
        {QStringLiteral("--tabs"), QStringLiteral("0"), QStringLiteral("--tab-width"), QStringLiteral("1")},
        {QStringLiteral("--tabs"), QStringLiteral("3")},
        {QStringLiteral("--tab-width"), QStringLiteral("1")},
        {QStringLiteral("--place"), QStringLiteral("middle")},
        {QStringLiteral("--offset"), QStringLiteral("1")},
        {QStringLiteral("--offset"), QStringLiteral("1,x")},
        {QStringLiteral("--offset=nan,0")},
        {QStringLiteral("--offset=1e39,0")},
        {QStringLiteral("--offset=0,-10000001")},
    };
    for (const QStringList &args : bad) {
        EXPECT_EQ(dxf2trxCommand(QStringList{dxf} + args), 2) << args.join(' ').toStdString();
        // All rounds share one directory, so a part.trx written by any of them would be found
        // here. The drawing itself is valid, so only the arguments can have kept the file from
        // being made.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("part.trx"))));
    }
}

TEST_F(Dxf2TrxTest, CuttingOptionsGiveTheSameBytesAsTheImport)
{
    // Four joined lines close a 50 by 30 outline around a circle of radius 4, which gives the
    // direction, lead and tab options both an outer contour and a hole to work on.
    const QString plate = dir.filePath(QStringLiteral("plate.dxf"));
    ASSERT_TRUE(writeFile(plate, drawing(line(0, 0, 0, 50, 0, 0) + line(50, 0, 0, 50, 30, 0)
                                         + line(50, 30, 0, 0, 30, 0) + line(0, 30, 0, 0, 0, 0)
                                         + circle(20, 15, 0, 4))));
    // --parts and --lead-arc take no value, so the argument after each must be read as the next
    // option. The offset's negative second number must not be taken for an option either.
    EXPECT_EQ(dxf2trxCommand({plate, QStringLiteral("--parts"), QStringLiteral("--direction"),
                              QStringLiteral("ccw-outside"), QStringLiteral("--lead-in=2"),
                              QStringLiteral("--lead-out"), QStringLiteral("1"),
                              QStringLiteral("--lead-arc"), QStringLiteral("--tabs"),
                              QStringLiteral("2"), QStringLiteral("--tab-width"),
                              QStringLiteral("3"), QStringLiteral("--place"),
                              QStringLiteral("centre"), QStringLiteral("--offset"),
                              QStringLiteral("100,-5")}),
              0);
    // These fields have to mirror the arguments above one for one; a value changed on one side
    // only makes the byte comparison fail.
    DxfImportOptions options;
    options.parts = true;
    options.direction = DxfContours::Direction::CcwOutside;
    options.leadIn = 2;
    options.leadOut = 1;
    options.leadArc = true;
    options.tabs = 2;
    options.tabWidth = 3;
    options.placement = DxfImportOptions::Placement::Centre;
    options.offsetX = 100;
    options.offsetY = -5;
    DxfProcess process;
    DxfToTrx converter;
    const QString reference = dir.filePath(QStringLiteral("reference.trx"));
    process.importDrawing(plate, reference, &converter, options);
    const QByteArray written = readFile(dir.filePath(QStringLiteral("plate.trx")));
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(written, readFile(reference));
    // The hole first, around the centre moved to (100, -5).
    EXPECT_TRUE(written.contains("517;")) << written.constData();
}

}  // namespace
