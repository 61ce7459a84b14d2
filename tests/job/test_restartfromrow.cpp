// Start from a row: the derived program carries the settings in force, goes
// back to the row's start by lift, travel and plunge, and then runs exactly
// what the original runs from that row.
#include "jobtesthelpers.h"
#include "machineprofile.h"
#include "programpage.h"
#include "restartfromrow.h"

#include <gtest/gtest.h>

using jobtest::row;
using jobtest::SimRun;

namespace {

// Speeds change at several rows; Z lifts and plunges between the cuts, an
// output switches the tool.
QVector<ProgramRow> changingSpeeds()
{
    return {
        row(0x101, {"20", "200", "200"}),           // 0
        row(0x103, {"2", "10", "100", "100"}),      // 1
        row(0x401, {"0", "1"}),                     // 2 tool on
        row(0x203, {"3", "30", "0"}),               // 3
        row(0x101, {"35", "350", "300"}),           // 4 faster lines
        row(0x203, {"3", "30", "20"}),              // 5
        row(0x102, {"3", "15", "150", "150"}),      // 6
        row(0x205, {"10", "20", "20", "20"}),       // 7 arc
        row(0x103, {"2", "25", "250", "250"}),      // 8 faster Z
        row(0x202, {"4", "0", "0", "6"}),           // 9 lift
        row(0x209, {"0", "1", "2"}),                // 10
        row(0x103, {"0", "60", "600", "600"}),      // 11 faster X
        row(0x202, {"1", "-10", "0", "0"}),         // 12
        row(0x209, {"0", "1", "2"}),                // 13
        row(0x202, {"4", "0", "0", "-1"}),          // 14 plunge
        row(0x209, {"0", "1", "2"}),                // 15
        row(0x101, {"12", "120", "120"}),           // 16 slow lines
        row(0x203, {"3", "-10", "-15"}),            // 17
        row(0x203, {"3", "25", "-15"}),             // 18
        row(0x304, {"17", "2"}),                    // 19 the two lines again
        row(0x401, {"0", "0"}),                     // 20 tool off
    };
}

// The bracket travels at Z 6 and cuts at Z -1: +Z is up.
const MachineProfile kBracketMachine = MachineProfile::fromHeights(6, -1);

// As a drawing's import writes it: travel at Z 6, cut at Z 10 (+Z down).
QVector<ProgramRow> drawingProgram()
{
    QVector<ProgramRow> rows{row(0x103, {"0", "80", "800", "800"}), row(0x103, {"1", "80", "800", "800"}),
                             row(0x103, {"2", "40", "400", "400"}), row(0x101, {"30", "300", "300"})};
    for (int c = 0; c < 3; ++c) {
        const QString x = QString::number(20 * c);
        rows << row(0x202, {"4", "0", "0", "6"}) << row(0x209, {"0", "1", "2"})
             << row(0x202, {"3", x, "5", "0"}) << row(0x209, {"0", "1", "2"})
             << row(0x202, {"4", "0", "0", "10"}) << row(0x209, {"0", "1", "2"})
             << row(0x203, {"3", QString::number(20 * c + 10), "5"}) << row(0x209, {"0", "1", "2"})
             << row(0x203, {"3", QString::number(20 * c + 10), "15"}) << row(0x209, {"0", "1", "2"});
    }
    return rows;
}

// The way back travels at the profile's travel height, never deeper than
// where the tool stands; the highest Z of the path (here the cutting depth)
// has nothing to do with it.
TEST(RestartFromRow, TravelsAtTheProfilesTravelHeight)
{
    const struct
    {
        const char *name;
        MachineProfile profile;
        JobPath::Point from;
        double travel;
    } cases[] = {
        {"stopped in the cut", MachineProfile(), {15, 5, 10}, 6},
        {"lifted above the travel height", MachineProfile(), {15, 5, 2}, 2},
        {"profile from the import's heights", MachineProfile::fromHeights(6, 10), {15, 5, 10}, 6},
        {"a +Z up machine", MachineProfile::fromHeights(25, 0), {15, 5, 10}, 25},
    };
    const int fromRow = 20;   // the second contour's first cut
    for (const auto &c : cases) {
        RestartFromRow::Options options;
        options.profile = c.profile;
        options.hasFrom = true;
        options.from = c.from;
        const RestartFromRow::Plan plan = RestartFromRow::plan(drawingProgram(), fromRow, QStringLiteral("d"), options);
        ASSERT_TRUE(plan.isValid()) << c.name;
        EXPECT_DOUBLE_EQ(plan.travelHeight, c.travel) << c.name;
        // Lift (Z alone), then X and Y at that height, then the plunge.
        EXPECT_EQ(plan.rows.at(3).texts[0], "4") << c.name;
        EXPECT_DOUBLE_EQ(plan.rows.at(3).texts[3].toDouble(), c.travel) << c.name;
        EXPECT_EQ(plan.rows.at(5).texts[0], "3") << c.name;
        EXPECT_NEAR(plan.rowStart[2], 10, 1e-6) << c.name;
    }
}

// The program's own lifts and travels against the profile: a mismatch is
// named for the operator's question, never settled by a guess.
TEST(RestartFromRow, NamesWhereTheProgramDisagreesWithTheProfile)
{
    const struct
    {
        const char *name;
        QVector<ProgramRow> rows;
        int fromRow;
        MachineProfile profile;
        bool disagrees;
    } cases[] = {
        {"drawing, +Z down profile", drawingProgram(), 20, MachineProfile(), false},
        {"drawing, +Z up profile", drawingProgram(), 20, MachineProfile::fromHeights(12, 0), true},
        {"bracket, +Z up profile", changingSpeeds(), 17, kBracketMachine, false},
        {"bracket, +Z down profile", changingSpeeds(), 17, MachineProfile(), true},
    };
    for (const auto &c : cases) {
        RestartFromRow::Options options;
        options.profile = c.profile;
        const RestartFromRow::Plan plan = RestartFromRow::plan(c.rows, c.fromRow, QStringLiteral("p"), options);
        ASSERT_TRUE(plan.isValid()) << c.name;
        EXPECT_EQ(!plan.profileDisagreements.isEmpty(), c.disagrees)
            << c.name << ": " << qPrintable(plan.profileDisagreements.join("; "));
    }
}

struct PlanCase
{
    const char *name;
    int fromRow;
    QVector<int> settingsRows;
    QVector<int> outputRows;
    JobPath::Point rowStart;
};

class RestartPlan : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(RestartPlan, CarriesTheSettingsInForceAndGoesBack)
{
    const PlanCase &c = GetParam();
    const QVector<ProgramRow> rows = changingSpeeds();
    const QVector<ProgramRow> original = rows;
    RestartFromRow::Options options;
    options.programStart = {0, 0, 0};
    options.profile = kBracketMachine;
    const RestartFromRow::Plan plan = RestartFromRow::plan(rows, c.fromRow, QStringLiteral("bracket"), options);
    ASSERT_TRUE(plan.isValid()) << qPrintable(plan.problem);
    EXPECT_EQ(rows, original);
    EXPECT_EQ(plan.settingsRows, c.settingsRows);
    EXPECT_EQ(plan.outputRows, c.outputRows);
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(plan.rowStart[a], c.rowStart[a], 1e-4) << a;
    EXPECT_DOUBLE_EQ(plan.travelHeight, 6);

    // Settings for the way back, lift, travel, outputs, plunge, settings, rest.
    const QVector<ProgramRow> &d = plan.rows;
    ASSERT_EQ(d.size(), plan.reentryRows + rows.size() - c.fromRow);
    int i = 3;
    EXPECT_EQ(d.at(i).code, 0x202);
    EXPECT_EQ(d.at(i).texts[0], "4");
    EXPECT_EQ(d.at(i).texts[3].toDouble(), 6);
    i += 2;
    EXPECT_EQ(d.at(i).texts[0], "3");
    EXPECT_NEAR(d.at(i).texts[1].toDouble(), c.rowStart[0], 1e-4);
    EXPECT_NEAR(d.at(i).texts[2].toDouble(), c.rowStart[1], 1e-4);
    i += 2;
    for (const int r : c.outputRows)
        EXPECT_EQ(d.at(i++), rows.at(r));
    EXPECT_EQ(d.at(i).texts[0], "4");
    EXPECT_NEAR(d.at(i).texts[3].toDouble(), c.rowStart[2], 1e-4);
    i += 2;
    for (const int r : c.settingsRows)
        EXPECT_EQ(d.at(i++), rows.at(r));
    EXPECT_EQ(i, plan.reentryRows);
    EXPECT_EQ(d.at(plan.reentryRows), rows.at(c.fromRow));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestartPlan,
    ::testing::Values(PlanCase{"secondLine", 5, {1, 4}, {2}, {30, 0, 0}},
                      PlanCase{"afterTheLift", 12, {4, 6, 8, 11}, {2}, {10, 20, 6}},
                      PlanCase{"inTheSlowLines", 17, {6, 8, 11, 16}, {2}, {-10, 20, -1}}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// The cycle's target moves with the rows.
TEST(RestartFromRow, MovesJumpTargets)
{
    const RestartFromRow::Plan plan = RestartFromRow::plan(changingSpeeds(), 17, QStringLiteral("bracket"));
    ASSERT_TRUE(plan.isValid());
    const ProgramRow &cycle = plan.rows.at(plan.reentryRows + 2);
    EXPECT_EQ(cycle.code, 0x304);
    EXPECT_EQ(cycle.texts[0].toInt(), plan.reentryRows);
}

struct RefusalCase
{
    const char *name;
    QVector<ProgramRow> rows;
    int fromRow;
    const char *problem;
};

class RestartRefused : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(RestartRefused, SaysWhy)
{
    const RefusalCase &c = GetParam();
    const RestartFromRow::Plan plan = RestartFromRow::plan(c.rows, c.fromRow, QStringLiteral("p"));
    EXPECT_EQ(plan.problem, QString::fromUtf8(c.problem));
    EXPECT_TRUE(plan.rows.isEmpty());
}

const ProgramRow kLine = row(0x203, {"3", "5", "5"});

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartRefused,
    ::testing::Values(
        RefusalCase{"outOfRange", {kLine}, 3, "Row 4 is not a row of the program"},
        RefusalCase{"insideALoop", {kLine, kLine, kLine, row(0x304, {"0", "3"})}, 2,
                    "Row 4 goes back to row 1, before row 3: start from row 1 or before"},
        RefusalCase{"afterExit", {kLine, row(0x307), kLine}, 2,
                    "The program never reaches row 3: row 2 ends it, loops for ever or jumps past it"},
        RefusalCase{"jumpedOver", {row(0x303, {"2"}), kLine, kLine}, 1,
                    "The program never reaches row 2: row 1 ends it, loops for ever or jumps past it"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(RestartFromRow, DerivedNameFitsTheControllersSlot)
{
    const struct
    {
        QString name;
        int row;
        QString expected;
    } cases[] = {
        {QStringLiteral("bracket"), 16, QStringLiteral("bracket_r17")},
        {QStringLiteral("a_rather_long_program_name"), 1234, QStringLiteral("a_rather_long_progr_r1235")},
        {QString::fromUtf8("支架加工程序第二版"), 4, QString::fromUtf8("支架加工程序第_r5")},
        {QStringLiteral("trailing space here"), 999, QStringLiteral("trailing space here_r1000")},
    };
    for (const auto &c : cases) {
        const QString derived = RestartFromRow::derivedName(c.name, c.row);
        EXPECT_EQ(derived, c.expected);
        EXPECT_TRUE(ProgramPage::controllerNameProblem(derived).isEmpty()) << qPrintable(derived);
    }
}

// Where the tool goes, 10 ms apart, from the moment the record at `row` has
// started (its motion begins) to the end of the run.
QVector<JobPath::Point> runFrom(const QVector<ProgramRow> &rows, const JobPath::Point &start, int row,
                                double *seconds)
{
    SimRun sim(rows, start);
    QVector<JobPath::Point> points;
    bool started = false;
    int steps = 0;
    double t0 = 0;
    while (!sim.idle() && sim.time < 600) {
        if (!started && sim.controller.runner().currentRecord() > size_t(row)) {
            started = true;
            t0 = sim.time;
        }
        if (started && steps++ % 10 == 0)
            points.append(sim.sample().position);
        sim.advance(0.001);
    }
    *seconds = sim.time - t0;
    return points;
}

// Run on the simulator: after the re-entry the tool follows the original's
// path from that row, at the original's speeds.
TEST(RestartFromRow, RunsLikeTheOriginalFromTheRow)
{
    const QVector<ProgramRow> rows = changingSpeeds();
    for (const int fromRow : {5, 12, 17}) {
        RestartFromRow::Options options;
        options.profile = kBracketMachine;
        const RestartFromRow::Plan plan = RestartFromRow::plan(rows, fromRow, QStringLiteral("bracket"), options);
        ASSERT_TRUE(plan.isValid());
        double originalSeconds = 0, derivedSeconds = 0;
        const QVector<JobPath::Point> original = runFrom(rows, {0, 0, 0}, fromRow, &originalSeconds);
        // The derived program starts wherever the machine was left.
        const QVector<JobPath::Point> derived = runFrom(plan.rows, {47, -12, 2}, plan.reentryRows, &derivedSeconds);
        ASSERT_GT(original.size(), 100);
        ASSERT_EQ(derived.size(), original.size()) << "from row " << fromRow;
        double worst = 0;
        for (int i = 0; i < original.size(); ++i)
            worst = std::max(worst, JobPath::distance(original.at(i), derived.at(i)));
        EXPECT_LT(worst, 1e-3) << "from row " << fromRow;
        EXPECT_NEAR(derivedSeconds, originalSeconds, 0.002);
    }
}

} // namespace
