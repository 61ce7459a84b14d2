// What the editor works out without widgets: functions named by text, what
// parameters mean and which values they refuse, the path and run time of a
// program, rows on the clipboard, and when edited rows count as compiled.
#include "functiontable.h"
#include "parameterhints.h"
#include "programmodel.h"
#include "programpath.h"
#include "rowclipboard.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

ProgramRow row(uint16_t code, const QString &p1 = QString(), const QString &p2 = QString(),
               const QString &p3 = QString(), const QString &p4 = QString(), const QString &remark = QString())
{
    ProgramRow r;
    r.code = code;
    r.texts[0] = p1;
    r.texts[1] = p2;
    r.texts[2] = p3;
    r.texts[3] = p4;
    r.texts[4] = remark;
    return r;
}

// ---- Functions named by text ------------------------------------------------

struct TextCase
{
    const char *text;
    bool found;
    uint16_t code;
};

class FunctionByText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FunctionByText, CodeOfText)
{
    const TextCase c = GetParam();
    uint16_t code = 0xBEEF;
    EXPECT_EQ(FunctionTable::codeOfText(QString::fromUtf8(c.text), code), c.found) << c.text;
    EXPECT_EQ(code, c.found ? c.code : uint16_t(0xBEEF)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionByText,
    ::testing::Values(TextCase{"Set Line Para", true, 0x101}, TextCase{"set line para", true, 0x101},
                      TextCase{"Set Line Para (0x101, 257)", true, 0x101}, TextCase{"0x203", true, 0x203},
                      TextCase{"0X20c", true, 0x20C}, TextCase{"515", true, 0x203}, TextCase{"sleep", true, 0x301},
                      TextCase{" home para ", true, 0x104}, TextCase{"", true, 0}, TextCase{"---", true, 0},
                      // A part of several names, codes the chooser does not offer, nothing at all.
                      TextCase{"line", false, 0}, TextCase{"0x20D", false, 0}, TextCase{"525", false, 0},
                      TextCase{"70000", false, 0}, TextCase{"fly", false, 0}));

TEST(FunctionTableLabels, LabelsCarryHexAndDecimalCodes)
{
    EXPECT_EQ(FunctionTable::labelOfPosition(3), QString("Set Line Para (0x101, 257)"));
    EXPECT_EQ(FunctionTable::labelOfPosition(0), QString("--- (0x000, 0)"));
    EXPECT_EQ(FunctionTable::labelOfPosition(26), QString());
    EXPECT_EQ(FunctionTable::positionOfCode(0x20C), 25);
    EXPECT_EQ(FunctionTable::positionOfCode(0x20D), -1);
}

// ---- Parameter meanings and values ------------------------------------------------

TEST(ParameterHints, AgreeWithTheFunctionTableKinds)
{
    // Every parameter the function table calls "none" is unused; every
    // integer one refuses a fraction, every real one takes it.
    for (int position = 0; position < FunctionTable::PositionCount; ++position) {
        uint16_t code = 0;
        ASSERT_TRUE(FunctionTable::codeOfPosition(position, code));
        FunctionTable::Kinds kinds;
        FunctionTable::kindsOfCode(code, kinds);
        for (int p = 0; p < ParameterHints::ParamCount; ++p) {
            const ParameterHints::Hint h = ParameterHints::hint(code, p);
            const bool none = kinds[p] == FunctionTable::ParamKind::None;
            EXPECT_EQ(h.rule == ParameterHints::Rule::Unused, none) << std::hex << code << " Para" << p + 1;
            EXPECT_EQ(h.meaning.isEmpty(), none) << std::hex << code << " Para" << p + 1;
            const QString fractionProblem = ParameterHints::problem(code, p, "2.5");
            if (kinds[p] == FunctionTable::ParamKind::Integer)
                EXPECT_FALSE(fractionProblem.isEmpty()) << std::hex << code << " Para" << p + 1;
            else if (kinds[p] == FunctionTable::ParamKind::Real)
                EXPECT_TRUE(fractionProblem.isEmpty()) << std::hex << code << " Para" << p + 1;
        }
    }
}

struct DescribeCase
{
    uint16_t code;
    int param;
    const char *text;
};

class ParameterDescription : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(ParameterDescription, Describe)
{
    const DescribeCase c = GetParam();
    EXPECT_EQ(ParameterHints::describe(c.code, c.param), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterDescription,
    ::testing::Values(DescribeCase{0x202, 0, "axis mask (1 X, 2 Y, 4 Z, added)"},
                      DescribeCase{0x202, 1, "X target (units)"}, DescribeCase{0x201, 3, "Z distance (units)"},
                      DescribeCase{0x103, 1, "speed (units/s)"}, DescribeCase{0x103, 2, "acceleration (units/s²)"},
                      DescribeCase{0x301, 0, "time (ms)"}, DescribeCase{0x301, 1, "unused"},
                      DescribeCase{0x20B, 2, "centre on the first axis (units)"}, DescribeCase{0x302, 0, "unused"},
                      DescribeCase{0, 0, "unused"}, DescribeCase{0x306, 3, "integer operand"},
                      DescribeCase{0x20E, 0, "number"}));

struct ValueCase
{
    uint16_t code;
    int param;
    const char *text;
    const char *problemPart;   // empty: accepted
};

class ParameterValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ParameterValue, Problem)
{
    const ValueCase c = GetParam();
    const QString problem = ParameterHints::problem(c.code, c.param, QString::fromUtf8(c.text));
    if (*c.problemPart == '\0')
        EXPECT_TRUE(problem.isEmpty()) << c.text << ": " << problem.toStdString();
    else
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemPart))) << c.text << ": " << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterValue,
    ::testing::Values(
        // Axis masks 1..7.
        ValueCase{0x202, 0, "3", ""}, ValueCase{0x202, 0, "7", ""}, ValueCase{0x202, 0, "0", "outside 1..7"},
        ValueCase{0x202, 0, "8", "outside 1..7"}, ValueCase{0x202, 0, "", "outside 1..7"},
        ValueCase{0x201, 0, "1.5", "not a whole number"},
        // Numbers: text is refused, a blank real is 0.
        ValueCase{0x202, 1, "x12", "is not a number"}, ValueCase{0x202, 1, "-12.5", ""}, ValueCase{0x202, 2, "", ""},
        ValueCase{0x202, 3, "1e3", ""}, ValueCase{0x204, 0, "inf", "is not a number"},
        // Axis numbers, planes, counts, speeds.
        ValueCase{0x103, 0, "2", ""}, ValueCase{0x103, 0, "3", "not 0 (X), 1 (Y) or 2 (Z)"},
        ValueCase{0x102, 0, "6", ""}, ValueCase{0x102, 0, "4", "not 3 (XY), 5 (XZ) or 6 (YZ)"},
        ValueCase{0x203, 0, "7", "not 3 (XY)"}, ValueCase{0x301, 0, "-5", "negative"},
        ValueCase{0x301, 0, "250", ""}, ValueCase{0x101, 0, "0", "above 0"}, ValueCase{0x101, 0, "", "above 0"},
        ValueCase{0x101, 1, "0", ""},
        // Unused cells are never wrong; a code without a function uses nothing.
        ValueCase{0x302, 0, "abc", ""}, ValueCase{0x999, 0, "abc", ""}));

TEST(ParameterHints, ProblemsNameRowAndParameterInOrder)
{
    const QVector<ProgramRow> rows = {row(0x101, "100", "1000", "1000"), row(0x202, "9", "abc", "5", "0"),
                                      row(0, "junk"), row(0x301, "1.5")};
    const QVector<ParameterHints::Problem> problems = ParameterHints::problems(rows);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[0].row, 1);
    EXPECT_EQ(problems[0].param, 0);
    EXPECT_EQ(problems[1].row, 1);
    EXPECT_EQ(problems[1].param, 1);
    EXPECT_EQ(problems[2].row, 3);
    EXPECT_EQ(problems[2].param, 0);
}

// ---- Path and run time ----------------------------------------------------------

struct ProfileCase
{
    double distance, speed, acc, dec, seconds;
};

class Trapezoid : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(Trapezoid, Seconds)
{
    const ProfileCase c = GetParam();
    EXPECT_NEAR(ProgramPath::trapezoidSeconds(c.distance, c.speed, c.acc, c.dec), c.seconds, 1e-9);
}

// By hand: 100 at 20 with 200/200 accelerates 0.1 s over 1, brakes 0.1 s
// over 1 and cruises 98 at 20 (4.9 s). 1 at 20 never reaches 20: a
// triangle with peak sqrt(200), 2 * sqrt(200) / 200 s. Unequal ramps: 10 at
// 10 with 100/50 takes 0.1 + 0.2 s over 0.5 + 1 and cruises 8.5 (0.85 s).
INSTANTIATE_TEST_SUITE_P(Cases, Trapezoid,
                         ::testing::Values(ProfileCase{100, 20, 200, 200, 5.1},
                                           ProfileCase{1, 20, 200, 200, 2 * std::sqrt(200.0) / 200},
                                           ProfileCase{10, 10, 100, 50, 1.15}, ProfileCase{10, 10, 0, 0, 1.0},
                                           ProfileCase{0, 10, 100, 100, 0}, ProfileCase{10, 0, 100, 100, 0}));

TEST(ProgramPath, LinesArcsBothWaysAndAFullCircle)
{
    const QVector<ProgramRow> rows = {
        row(0x101, "20", "200", "200"),           // 0 line settings
        row(0x203, "3", "10", "0"),               // 1 line to (10, 0)
        row(0x20B, "25", "15", "15", "10"),       // 2 CCW from (10, 0) around (15, 10)
        row(0x205, "10", "20", "15", "20"),       // 3 CW half circle around (15, 20)
        row(0x20B, "10", "20", "10", "25"),       // 4 CCW full circle around (10, 25)
        row(0x202, "3", "0", "0", ""),            // 5 rapid home to the origin
        row(0x302),                               // 6 wait: no segment
    };
    ProgramPath path;
    path.build(rows);
    const ProgramPath::Segments s = path.segments();
    ASSERT_EQ(s.size(), 5);

    EXPECT_EQ(s[0].row, 1);
    EXPECT_EQ(s[0].kind, ProgramPath::Kind::Line);
    EXPECT_DOUBLE_EQ(s[0].end[0], 10);
    EXPECT_DOUBLE_EQ(s[0].length, 10);

    // Row 2: from (10, 0) counter-clockwise around (15, 10) to (25, 15):
    // radius sqrt(125) at both ends, from angle atan2(-10, -5) on.
    EXPECT_EQ(s[1].row, 2);
    EXPECT_EQ(s[1].kind, ProgramPath::Kind::Arc);
    EXPECT_NEAR(s[1].radiusStart, std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(s[1].radiusEnd, std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(s[1].startAngle, std::atan2(-10.0, -5.0), 1e-9);
    const double ccwSweep = std::atan2(5.0, 10.0) - std::atan2(-10.0, -5.0);
    EXPECT_NEAR(s[1].sweep, ccwSweep, 1e-9);
    EXPECT_GT(s[1].sweep, 0);
    EXPECT_TRUE(s[1].isCircularInXY());

    // Row 3: clockwise from (25, 15) around (15, 20) to (10, 20), which lies
    // at radius 5 while the start lies at radius sqrt(125): a spiral, from
    // angle atan2(-5, 10) down to -pi.
    EXPECT_EQ(s[2].row, 3);
    EXPECT_NEAR(s[2].sweep, -(kPi - std::atan2(5.0, 10.0)), 1e-9);
    EXPECT_NEAR(s[2].radiusStart, std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(s[2].radiusEnd, 5.0, 1e-9);
    EXPECT_FALSE(s[2].isCircularInXY());
    const QVector<QPointF> spiral = ProgramPath::xyPolyline(s[2]);
    EXPECT_NEAR(spiral.last().x(), 10, 1e-9);
    EXPECT_NEAR(spiral.last().y(), 20, 1e-9);

    // Row 4: end equals start: a full counter-clockwise turn of radius 5.
    EXPECT_EQ(s[3].row, 4);
    EXPECT_NEAR(s[3].sweep, 2 * kPi, 1e-9);
    EXPECT_NEAR(s[3].radiusStart, 5, 1e-9);
    EXPECT_NEAR(s[3].length, 10 * kPi, 1e-9);

    EXPECT_EQ(s[4].row, 5);
    EXPECT_EQ(s[4].kind, ProgramPath::Kind::Rapid);
    EXPECT_FALSE(s[4].isCut());

    // The full circle reaches up to y 30 and left to x 5.
    EXPECT_NEAR(path.xyBounds().bottom(), 30, 0.05);
    EXPECT_NEAR(path.xyBounds().left(), 0, 1e-9);
    EXPECT_EQ(path.segmentOfRow(4), 3);
    EXPECT_EQ(path.segmentOfRow(6), -1);
}

TEST(ProgramPath, ClockwiseQuarterAgainstHand)
{
    // From (10, 0) clockwise around the origin to (0, -10): a quarter turn.
    ProgramPath path;
    path.build({row(0x203, "3", "10", "0"), row(0x205, "0", "-10", "0", "0")});
    ASSERT_EQ(path.segments().size(), 2);
    const ProgramPath::Segment &arc = path.segments().at(1);
    EXPECT_NEAR(arc.sweep, -kPi / 2, 1e-9);
    EXPECT_NEAR(arc.length, 5 * kPi, 1e-9);
    const QVector<QPointF> points = ProgramPath::xyPolyline(arc);
    // Half way the arc passes (7.07, -7.07), not (7.07, 7.07).
    const QPointF middle = points.at(points.size() / 2);
    EXPECT_GT(middle.x(), 0);
    EXPECT_LT(middle.y(), 0);
}

TEST(ProgramPath, FollowsPlanesSettingsAndTheEnd)
{
    const QVector<ProgramRow> rows = {
        row(0x102, "5", "20", "200", "200"),   // arcs in XZ from here
        row(0x205, "10", "0", "5", "0"),       // from the origin around (5, 0) in XZ
        row(0x203, "9", "1", "1"),             // mask 9: no two axes, nothing moves
        row(0x101, "0", "200", "200"),         // line speed 0: lines do nothing
        row(0x204, "1", "2", "3"),
        row(0x20A, "0"),                       // homing X ends at 0
        row(0x307),                            // the program ends
        row(0x203, "3", "50", "50"),
    };
    ProgramPath path;
    path.build(rows);
    ASSERT_EQ(path.segments().size(), 2);
    const ProgramPath::Segment &arc = path.segments().at(0);
    EXPECT_EQ(arc.axisA, 0);
    EXPECT_EQ(arc.axisB, 2);
    EXPECT_DOUBLE_EQ(arc.end[0], 10);
    EXPECT_DOUBLE_EQ(arc.end[2], 0);
    EXPECT_NEAR(std::fabs(arc.sweep), kPi, 1e-9);
    const ProgramPath::Segment &home = path.segments().at(1);
    EXPECT_EQ(home.row, 5);
    EXPECT_DOUBLE_EQ(home.end[0], 0);
    EXPECT_DOUBLE_EQ(home.length, 10);
    // Homing at the default 50 with 200/200 over 10.
    EXPECT_NEAR(home.seconds, ProgramPath::trapezoidSeconds(10, 50, 200, 200), 1e-12);
}

TEST(ProgramPath, RunTimeOfASimpleProgramByHand)
{
    // X at 50 with 500/500 to 100: 0.1 s + 0.1 s ramps over 2.5 + 2.5, 95 at
    // 50 (1.9 s): 2.1 s. Y at the default 20/200/200 to 1: triangle of
    // 0.1414 s; the row lasts as long as X. Then 250 ms of sleep and a line
    // of 100 at 20/200/200: 5.1 s.
    const QVector<ProgramRow> rows = {
        row(0x103, "0", "50", "500", "500"),
        row(0x202, "3", "100", "1", ""),
        row(0x209, "0", "1", "2"),
        row(0x301, "250"),
        row(0x101, "20", "200", "200"),
        row(0x203, "3", "100", "101"),
    };
    ProgramPath path;
    path.build(rows);
    ASSERT_EQ(path.segments().size(), 2);
    EXPECT_NEAR(path.segments().at(0).seconds, 2.1, 1e-9);
    EXPECT_NEAR(path.segments().at(1).seconds, 5.1, 1e-9);
    EXPECT_NEAR(path.totalSeconds(), 2.1 + 0.25 + 5.1, 1e-9);
}

TEST(ProgramPath, RowNearAPoint)
{
    ProgramPath path;
    path.build({row(0x203, "3", "10", "0"), row(0x20B, "10", "0", "5", "0"), row(0x202, "3", "10", "10", "")});
    // On the line, on the full circle's far side, on the rapid, and nowhere.
    EXPECT_EQ(path.rowNear(QPointF(4, 0.05), 0.2), 0);
    EXPECT_EQ(path.rowNear(QPointF(5, 5.02), 0.2), 1);
    EXPECT_EQ(path.rowNear(QPointF(10, 7), 0.2), 2);
    EXPECT_EQ(path.rowNear(QPointF(-3, -3), 0.2), -1);
}

// ---- Rows on the clipboard -----------------------------------------------------------

TEST(RowClipboard, RoundTripsThroughBothForms)
{
    const QVector<ProgramRow> rows = {row(0x101, "80", "200", "200", "", "fast"), row(0),
                                      row(0x20D, "1", "2.5", "", "", "no name"), row(0x302, "", "", "", "", "täglich")};
    std::unique_ptr<QMimeData> mime(RowClipboard::toMime(rows));
    ASSERT_TRUE(mime->hasFormat(RowClipboard::MimeType));
    QVector<ProgramRow> back;
    QString error;
    ASSERT_TRUE(RowClipboard::fromMime(mime.get(), back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);

    // Plain text alone, as another program would hand it back.
    QMimeData text;
    text.setText(mime->text());
    EXPECT_EQ(mime->text().split('\n').first(), QString("Set Line Para\t80\t200\t200\t\tfast"));
    back.clear();
    ASSERT_TRUE(RowClipboard::fromMime(&text, back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);
}

struct PlainCase
{
    const char *text;
    bool rows;
};

class PlainTextRows : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTextRows, Accepted)
{
    const PlainCase c = GetParam();
    QVector<ProgramRow> rows = {row(0x301)};
    QString error;
    EXPECT_EQ(RowClipboard::fromPlainText(QString::fromUtf8(c.text), rows, &error), c.rows) << c.text;
    if (!c.rows) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(rows.size(), 1) << "rows are left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainTextRows,
                         ::testing::Values(PlainCase{"Sleep\t250\r\nWait\t\n", true}, PlainCase{"0x203\t3\t1\t2", true},
                                           PlainCase{"just a word", false}, PlainCase{"Fly\t1\t2", false},
                                           PlainCase{"Sleep\t1;2", false}, PlainCase{"Sleep\t1\t2\t3\t4\t5\t6", false}));

// ---- Compiled and saved after undoing --------------------------------------------------

TEST(ProgramModelState, RowsEditedBackCountAsCompiledAndSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramModel program("p");
    program.insertRows(0, 2);
    program.replaceRow(0, row(0x301, "5"));
    ASSERT_TRUE(program.save(dir.path(), nullptr, nullptr));
    ASSERT_TRUE(program.compile(nullptr));
    EXPECT_TRUE(program.isCompiled());

    program.replaceRow(0, row(0x301, "6"));
    EXPECT_FALSE(program.isCompiled());
    EXPECT_TRUE(program.hasUnsavedChanges());
    program.replaceRow(0, row(0x301, "5"));   // as an undo does
    EXPECT_TRUE(program.isCompiled());
    EXPECT_FALSE(program.hasUnsavedChanges());

    program.removeRows(1, 1);
    EXPECT_FALSE(program.isCompiled());
    program.insertRows(1, 1);
    EXPECT_TRUE(program.isCompiled());

    // Saved elsewhere, the compiled file is not where a download looks.
    QTemporaryDir other;
    ASSERT_TRUE(program.save(other.path(), nullptr, nullptr));
    EXPECT_FALSE(program.isCompiled());
}

} // namespace
