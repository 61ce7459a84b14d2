// Programs of more rows than one stored program holds: where the parts end,
// what each part carries, what is refused, and that the parts run one after
// the other do what the whole program does.
#include "machineprofile.h"
#include "partends.h"
#include "programcompiler.h"
#include "programfunction.h"
#include "programparts.h"
#include "rowvectorsource.h"
#include "settingsinforce.h"

#include <trxsim/controller.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using F = ProgramFunction;

ProgramRow row(F function, const QStringList &params = {})
{
    ProgramRow r;
    r.code = functionCode(function);
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

ProgramRow lift(double z) { return row(F::StartSingleAbs, {"4", "0", "0", QString::number(z)}); }
ProgramRow travel(double x, double y) { return row(F::StartSingleAbs, {"3", QString::number(x), QString::number(y), "0"}); }
ProgramRow cut(double x, double y) { return row(F::Start2LineInter, {"3", QString::number(x), QString::number(y)}); }
ProgramRow waitAll() { return row(F::WaitAxisDone, {"0", "1", "2"}); }
ProgramRow lineSpeed(double speed) { return row(F::SetLinePara, {QString::number(speed), "1000", "1000"}); }
ProgramRow axisSpeed(int axis, double speed)
{
    return row(F::SetSinglePara, {QString::number(axis), QString::number(speed), "1000", "1000"});
}

// Settings (4 rows), then `count` contours of 10 rows each from row 4:
// lift, wait, travel, wait, plunge, wait, cut, wait, cut, wait. The first
// lift (row 4) starts from an unknown height; the later ones (rows 14, 24,
// ...) lift from the cut, so parts may begin at rows 16, 26, 36, ...
QVector<ProgramRow> contours(int count)
{
    QVector<ProgramRow> rows{axisSpeed(0, 80), axisSpeed(1, 80), axisSpeed(2, 40), lineSpeed(30)};
    for (int c = 0; c < count; ++c) {
        const double x = 10 * c;
        rows << lift(5) << waitAll() << travel(x, 0) << waitAll() << lift(0) << waitAll() << cut(x + 4, 0)
             << waitAll() << cut(x + 4, 3) << waitAll();
    }
    return rows;
}

QVector<ProgramRow> cuts(int count)
{
    QVector<ProgramRow> rows;
    for (int i = 0; i < count; ++i)
        rows << cut(i, i % 2);
    return rows;
}

QVector<ProgramRow> with(QVector<ProgramRow> rows, int at, const ProgramRow &r)
{
    rows[at] = r;
    return rows;
}

// The contours above travel at Z 5 and cut at Z 0: +Z is up.
const MachineProfile kUp = MachineProfile::fromHeights(5, 0);

// As a drawing's import writes them: travel at Z 6, cut at Z 10, so +Z is
// down and every "lift" is a move of Z towards smaller values.
QVector<ProgramRow> contoursDown(int count)
{
    QVector<ProgramRow> rows{axisSpeed(0, 80), axisSpeed(1, 80), axisSpeed(2, 40), lineSpeed(30)};
    for (int c = 0; c < count; ++c) {
        const double x = 10 * c;
        rows << lift(6) << waitAll() << travel(x, 0) << waitAll() << lift(10) << waitAll() << cut(x + 4, 0)
             << waitAll() << cut(x + 4, 3) << waitAll();
    }
    return rows;
}

QByteArray records(const QVector<ProgramRow> &rows)
{
    QByteArray out;
    ProgramCompiler::encodeAll(RowVectorSource(rows), out);
    return out;
}

int indexOf(const QByteArray &part, int record)
{
    return uint8_t(part[record * 20 + 2]) | (uint8_t(part[record * 20 + 3]) << 8);
}

int paramOf(const QByteArray &part, int record, int param)
{
    int32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(part[record * 20 + 4 + 4 * param + i]);
    return v;
}

// ---- Where parts end, and what is refused ------------------------------------------

struct PlanCase
{
    const char *name;
    QVector<ProgramRow> rows;
    int partRows;
    QString programName;
    std::vector<int> firstRows;       // empty: refused
    std::vector<bool> travelHeight;   // per part
    int problemRow;
    const char *problemText;
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

class PartPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PartPlan, EndsAndRefusals)
{
    const PlanCase c = GetParam();
    const ProgramParts::Plan plan = ProgramParts::plan(records(c.rows), c.programName, c.partRows, kUp);
    if (c.firstRows.empty()) {
        EXPECT_FALSE(plan.isValid());
        EXPECT_TRUE(plan.parts.isEmpty());
        EXPECT_EQ(plan.problemRow, c.problemRow);
        EXPECT_TRUE(plan.problem.contains(QString::fromUtf8(c.problemText))) << plan.problem.toStdString();
        return;
    }
    ASSERT_TRUE(plan.isValid()) << plan.problem.toStdString();
    std::vector<int> firsts;
    std::vector<bool> heights;
    int covered = 0;
    for (const ProgramParts::Part &p : plan.parts) {
        firsts.push_back(p.firstRow);
        heights.push_back(p.startsAtTravelHeight);
        EXPECT_EQ(p.firstRow, covered);
        EXPECT_LE(p.size(), c.partRows);
        covered += p.rowCount;
    }
    EXPECT_EQ(covered, c.rows.size());
    EXPECT_EQ(firsts, c.firstRows);
    EXPECT_EQ(heights, c.travelHeight);
    EXPECT_EQ(plan.parts.first().name, c.programName + ".elo");
    if (plan.parts.size() > 1)
        EXPECT_EQ(plan.parts.at(1).name, c.programName + "_p2.elo");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartPlan,
    ::testing::Values(
        PlanCase{"fitsOnePart", contours(3), 34, "a", {0}, {true}, -1, ""},
        // Part 1 may end before row 20: the last lift before it ends at 16.
        // Part 2 repeats the 4 settings rows, so it may hold 16 more: 26.
        PlanCase{"endsAfterLifts", contours(5), 20, "a", {0, 16, 26, 36, 46}, {true, true, true, true, true}, -1, ""},
        PlanCase{"noLiftFillsParts", cuts(50), 20, "a", {0, 20, 40}, {true, false, false}, -1, ""},
        // The cycle at row 25 back to row 15 moves the end before row 15.
        PlanCase{"loopKeptInOnePart", with(cuts(30), 25, row(F::Cycle, {"15", "2"})), 20, "a", {0, 15},
                 {true, false}, -1, ""},
        PlanCase{"loopLongerThanAPart", with(cuts(30), 29, row(F::Cycle, {"0", "2"})), 20, "a", {}, {}, 29,
                 "Row 30 (Cycle) goes to row 1"},
        PlanCase{"forwardJumpAcrossEveryEnd", with(cuts(30), 2, row(F::Jump, {"25"})), 20, "a", {}, {}, 2,
                 "Row 3 (Jump) goes to row 26"},
        PlanCase{"inputJumpKeptInOnePart", with(cuts(30), 12, row(F::LocalInputJump, {"0", "1", "22"})), 20, "a",
                 {0, 12}, {true, false}, -1, ""},
        PlanCase{"exitBeforeTheLastPart", with(cuts(50), 5, row(F::Exit)), 20, "a", {}, {}, 5,
                 "Row 6 (Exit) ends the program in part 1 of 3"},
        PlanCase{"jumpOutOfTheProgramBeforeTheLastPart", with(cuts(50), 30, row(F::Jump, {"999"})), 20, "a", {}, {},
                 30, "Row 31 (Jump) ends the program in part 2 of 3"},
        PlanCase{"exitInTheLastPart", with(cuts(50), 45, row(F::Exit)), 20, "a", {0, 20, 40}, {true, false, false},
                 -1, ""},
        PlanCase{"exInputJump", with(cuts(30), 7, row(F::ExInputJump, {"1", "2", "1", "3"})), 20, "a", {}, {}, 7,
                 "Row 8 (Ex Input Jump)"},
        // "<22 bytes>_p3.elo" is 29 bytes; one more character does not fit.
        PlanCase{"namesFitTheSlot", cuts(50), 20, "abcdefghijklmnopqrstuv", {0, 20, 40}, {true, false, false}, -1,
                 ""},
        PlanCase{"namesTooLong", cuts(50), 20, "abcdefghijklmnopqrstuvw", {}, {}, -1,
                 "Part name abcdefghijklmnopqrstuvw_p3.elo is too long for the controller: 30 bytes"},
        PlanCase{"settingsFillAPart", QVector<ProgramRow>{axisSpeed(0, 1), axisSpeed(1, 1), axisSpeed(2, 1),
                                                          lineSpeed(1), cut(1, 1), cut(2, 2)},
                 4, "a", {}, {}, 4, "The settings in force at row 5 take 4 rows"}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

// Which way is up comes from the machine profile: in a drawing's program
// (+Z down) a move of Z to a larger value is a plunge, and a part must not
// end after it with the tool in the work. A move up that stops short of
// the travel height is no lift either.
TEST(PartPlan, LiftsFollowTheMachineProfile)
{
    struct Case
    {
        const char *name;
        QVector<ProgramRow> rows;
        MachineProfile profile;
        std::vector<int> firstRows;
    };
    QVector<ProgramRow> shortLifts = contoursDown(5);
    for (int r = 4; r < shortLifts.size(); r += 10)
        shortLifts[r] = lift(8);   // up from 10, but not to the travel height 6
    const std::vector<Case> cases{
        {"drawing, +Z down", contoursDown(5), MachineProfile(), {0, 16, 26, 36, 46}},
        {"drawing, profile from its heights", contoursDown(5), MachineProfile::fromHeights(6, 10), {0, 16, 26, 36, 46}},
        {"+Z up program, +Z up profile", contours(5), kUp, {0, 16, 26, 36, 46}},
        {"lifts short of the travel height", shortLifts, MachineProfile(), {0, 20, 36, 52}},
    };
    for (const Case &c : cases) {
        const ProgramParts::Plan plan = ProgramParts::plan(records(c.rows), "a", 20, c.profile);
        ASSERT_TRUE(plan.isValid()) << c.name << ": " << plan.problem.toStdString();
        std::vector<int> firsts;
        for (const ProgramParts::Part &p : plan.parts)
            firsts.push_back(p.firstRow);
        EXPECT_EQ(firsts, c.firstRows) << c.name;
        // Every part after the first begins right after a lift to the travel
        // height and its wait, where it begins at the travel height at all.
        for (int k = 1; k < plan.parts.size(); ++k) {
            const ProgramParts::Part &p = plan.parts.at(k);
            if (!p.startsAtTravelHeight)
                continue;
            const ProgramRow &before = c.rows.at(p.firstRow - 2);
            EXPECT_EQ(before.code, functionCode(F::StartSingleAbs)) << c.name << " part " << k + 1;
            EXPECT_EQ(before.texts[0], "4") << c.name << " part " << k + 1;
            EXPECT_EQ(before.texts[3].toDouble(), c.profile.travelHeight()) << c.name << " part " << k + 1;
        }
    }
}

// ---- What each part carries ------------------------------------------------------------

TEST(PartRecords, RepeatSettingsAndCountRowsWithinThePart)
{
    // Row 2 changes the line speed set in row 0; row 5 switches output 1
    // on; the jump in row 12 goes forward within its part.
    QVector<ProgramRow> rows = cuts(20);
    rows[0] = lineSpeed(10);
    rows[1] = axisSpeed(0, 50);
    rows[2] = lineSpeed(20);
    rows[5] = row(F::LocalOutputOp, {"1", "1"});
    rows[12] = row(F::Jump, {"14"});
    const QByteArray all = records(rows);
    const ProgramParts::Plan plan = ProgramParts::plan(all, "p", 10);
    ASSERT_TRUE(plan.isValid()) << plan.problem.toStdString();
    ASSERT_EQ(plan.parts.size(), 3);
    EXPECT_EQ(plan.parts.at(1).repeated, (QVector<int>{1, 2, 5}));

    // The first part is what a compile of its rows alone gives.
    QByteArray first;
    ASSERT_TRUE(ProgramCompiler::compile(rows.mid(0, plan.parts.at(0).rowCount), first, nullptr));
    EXPECT_EQ(ProgramParts::partRecords(all, plan, 0), first);

    const ProgramParts::Part &second = plan.parts.at(1);
    const QByteArray part = ProgramParts::partRecords(all, plan, 1);
    ASSERT_EQ(part.size(), second.size() * 20);
    for (int i = 0; i < second.size(); ++i)
        EXPECT_EQ(indexOf(part, i), i);
    // The repeated rows, then the part's own rows, as compiled.
    EXPECT_EQ(part.mid(4, 16), all.mid(1 * 20 + 4, 16));
    EXPECT_EQ(part.mid(2 * 20 + 4, 16), all.mid(5 * 20 + 4, 16));
    const int jumpAt = 3 + (12 - second.firstRow);
    EXPECT_EQ(paramOf(part, jumpAt, 0), 3 + (14 - second.firstRow));
}

TEST(PartRecords, FilesBesideTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    QFile stale(folder.filePath("job_p4.elo"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    const QVector<ProgramRow> rows = cuts(50);
    ProgramParts::Plan plan;
    QString error;
    ASSERT_TRUE(ProgramParts::compileToFiles(RowVectorSource(rows), dir.path(), "job", 20, &plan, &error))
        << error.toStdString();
    const QStringList names{"job.elo", "job_p2.elo", "job_p3.elo"};
    for (int k = 0; k < names.size(); ++k) {
        QFile f(folder.filePath(names.at(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k;
        EXPECT_EQ(f.readAll(), ProgramParts::partRecords(records(rows), plan, k)) << k;
    }
    EXPECT_FALSE(QFile::exists(folder.filePath("job_p4.elo")));

    // Shorter again: one file, the same bytes as a single compile, and the
    // parts of the longer program gone.
    const QVector<ProgramRow> few = cuts(5);
    ASSERT_TRUE(ProgramParts::compileToFiles(RowVectorSource(few), dir.path(), "job", 20, &plan, &error));
    ASSERT_TRUE(ProgramCompiler::compileToFile(few, folder.filePath("single.elo"), &error));
    QFile one(folder.filePath("job.elo")), single(folder.filePath("single.elo"));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && single.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), single.readAll());
    EXPECT_FALSE(QFile::exists(folder.filePath("job_p2.elo")));
    EXPECT_FALSE(QFile::exists(folder.filePath("job_p3.elo")));

    // A refused program writes nothing.
    const QVector<ProgramRow> refused = with(cuts(50), 5, row(F::Exit));
    EXPECT_FALSE(ProgramParts::compileToFiles(RowVectorSource(refused), dir.path(), "other", 20, &plan, &error));
    EXPECT_TRUE(error.contains("Row 6 (Exit)")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("other.elo")));
}

// A program whose rows cannot all be compiled leaves no compiled file of
// its own behind (every part, gaps included), and only its own.
TEST(PartRecords, RefusedProgramRemovesWhatAnEarlierCompileLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    ProgramParts::Plan plan;
    QString error;
    ASSERT_TRUE(ProgramParts::compileToFiles(RowVectorSource(cuts(50)), dir.path(), "job", 20, &plan, &error));
    const QStringList others{"job_p7.elo", "ajob_p2.elo", "job_x_p2.elo", "job_p2.trx", "jobs.elo"};
    for (const QString &name : others) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const QVector<ProgramRow> invalid = with(with(cuts(50), 7, row(F::Start2LineInter, {"9", "1", "1"})), 9,
                                             row(F::Start2LineInter, {"3", "x", "1"}));
    EXPECT_FALSE(ProgramParts::compileToFiles(RowVectorSource(invalid), dir.path(), "job", 20, &plan, &error));
    EXPECT_TRUE(error.startsWith("2 values the functions cannot take (the first: row 8, Para1: axes 9"))
        << error.toStdString();
    EXPECT_TRUE(plan.parts.isEmpty());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{"ajob_p2.elo", "job_p2.trx", "job_x_p2.elo", "jobs.elo"}));

    // A program that cannot be divided leaves none either.
    ASSERT_TRUE(ProgramParts::compileToFiles(RowVectorSource(cuts(50)), dir.path(), "job", 20, &plan, &error));
    EXPECT_FALSE(ProgramParts::compileToFiles(RowVectorSource(with(cuts(50), 5, row(F::Exit))), dir.path(), "job",
                                              20, &plan, &error));
    EXPECT_TRUE(folder.entryList({"job.elo", "job_p*.elo"}, QDir::Files).isEmpty());
}

struct PartNameCase
{
    const char *stored;
    bool part;
    const char *program;   // when part
    int index;             // when part: 1 for "_p2"
};

class PartNames : public ::testing::TestWithParam<PartNameCase> {};

TEST_P(PartNames, PartOfReadsWhatPartNameWrites)
{
    const PartNameCase c = GetParam();
    QString program;
    int index = -1;
    EXPECT_EQ(ProgramParts::partOf(QString::fromUtf8(c.stored), &program, &index), c.part) << c.stored;
    if (!c.part)
        return;
    EXPECT_EQ(program, QString::fromUtf8(c.program));
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(ProgramParts::partName(program, index), QString::fromUtf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PartNames,
    ::testing::Values(PartNameCase{"big_p2.elo", true, "big", 1}, PartNameCase{"big_p3.elo", true, "big", 2},
                      PartNameCase{"a_b_p10.elo", true, "a_b", 9}, PartNameCase{"x_p2_p4.elo", true, "x_p2", 3},
                      PartNameCase{"big.elo", false, "", 0}, PartNameCase{"big_p1.elo", false, "", 0},
                      PartNameCase{"big_p02.elo", false, "", 0}, PartNameCase{"big_p.elo", false, "", 0},
                      PartNameCase{"big_p3.trx", false, "", 0}, PartNameCase{"_p2.elo", false, "", 0},
                      PartNameCase{"big_p3.elo.bak", false, "", 0}));

// ---- The parts run one after the other do what the whole program does ------------------

struct RunTrace
{
    std::vector<std::array<double, 3>> rests;   // where the axes came to rest, in order
    double movingSeconds = 0;
    bool output1 = false;
};

bool idle(const trxsim::Controller &c)
{
    if (c.programRunning())
        return false;
    for (int a = 0; a < 3; ++a) {
        if (!c.motion().isIdle(a))
            return false;
    }
    return true;
}

RunTrace runParts(const QVector<QByteArray> &parts)
{
    trxsim::Controller controller;
    RunTrace run;
    constexpr double step = 0.001;
    for (const QByteArray &part : parts) {
        controller.runner().start("part", std::vector<uint8_t>(part.begin(), part.end()));
        for (int guard = 0; guard < 2000000 && !idle(controller); ++guard) {
            controller.advance(step);
            run.movingSeconds += step;
            bool still = true;
            for (int a = 0; a < 3; ++a)
                still = still && controller.motion().isIdle(a);
            const std::array<double, 3> at{controller.motion().position(0), controller.motion().position(1),
                                           controller.motion().position(2)};
            if (still && (run.rests.empty() || run.rests.back() != at))
                run.rests.push_back(at);
        }
    }
    run.output1 = controller.output(1);
    return run;
}

TEST(PartRun, PartsInTurnRunLikeTheWholeProgram)
{
    // Contours at changing speeds, an output switched on, a loop that cuts
    // one contour twice.
    QVector<ProgramRow> rows = contours(8);
    rows.insert(30, lineSpeed(90));
    rows.insert(31, row(F::LocalOutputOp, {"1", "1"}));
    rows.insert(52, axisSpeed(0, 15));
    rows.append(row(F::Cycle, {QString::number(rows.size() - 4), "2"}));
    const QByteArray all = records(rows);
    const ProgramParts::Plan plan = ProgramParts::plan(all, "p", 24, kUp);
    ASSERT_TRUE(plan.isValid()) << plan.problem.toStdString();
    ASSERT_GE(plan.parts.size(), 4);
    QVector<QByteArray> parts;
    for (int k = 0; k < plan.parts.size(); ++k) {
        parts << ProgramParts::partRecords(all, plan, k);
        EXPECT_TRUE(plan.parts.at(k).startsAtTravelHeight) << k;
    }

    const RunTrace whole = runParts({all});
    const RunTrace inParts = runParts(parts);
    ASSERT_GT(whole.rests.size(), 20u);
    EXPECT_EQ(inParts.rests, whole.rests);
    EXPECT_TRUE(inParts.output1);
    // The speeds in force travel with the parts: the same time in motion.
    EXPECT_NEAR(inParts.movingSeconds, whole.movingSeconds, 0.01 * parts.size());
}

// ---- Where each part leaves the axes ----------------------------------------------------

// The modelled end of each part against the simulator running the parts in
// turn from a start away from the origin: targets, relative moves counted
// through cycles, homing, lines and arcs in the planes, an input jump taken
// as not jumping.
TEST(PartEnds, WhereTheSimulatorLeavesTheAxes)
{
    struct Case
    {
        const char *name;
        QVector<ProgramRow> rows;
        int partRows;
    };
    const ProgramRow rel = row(F::StartSingleRel, {"7", "1.5", "-0.5", "0.25"});
    QVector<ProgramRow> relative{axisSpeed(0, 200), axisSpeed(1, 200), axisSpeed(2, 200)};
    for (int i = 0; i < 12; ++i)
        relative << rel << waitAll();
    relative << row(F::Cycle, {"21", "3"});   // rows 21-26 three times in all
    for (int i = 0; i < 10; ++i)
        relative << rel << waitAll();
    QVector<ProgramRow> mixed{axisSpeed(0, 200), axisSpeed(1, 200), axisSpeed(2, 200), lineSpeed(200),
                              row(F::SetArcPara, {"5", "100", "1000", "1000"})};
    mixed << row(F::StartSingleRel, {"1", "3", "0", "0"}) << waitAll()
          << row(F::Start2ArcCCW, {"4", "2", "2", "2"}) << waitAll()   // XZ plane
          << row(F::StartSingleHome, {"1", "50"}) << row(F::WaitAxisHomeDone, {"1", "1", "1"})
          << row(F::LocalInputJump, {"0", "1", "13"})
          << row(F::Start3LineInter, {"1", "2", "3"}) << waitAll()
          << row(F::SetArcPara, {"6", "100", "1000", "1000"})
          << row(F::Start2ArcCW, {"4", "3", "3", "3"}) << waitAll()   // YZ plane
          << row(F::StartSingleRel, {"6", "0", "-1", "1"}) << waitAll();
    for (int i = 0; i < 8; ++i)
        mixed << cut(i, 1) << waitAll();
    const std::vector<Case> cases{
        {"contours", contours(6), 20},
        {"relative moves and a cycle", relative, 12},
        {"arcs, homing, an input jump", mixed, 12},
    };
    const std::array<double, 3> start{2.5, -1.25, 4};
    for (const Case &c : cases) {
        const QByteArray all = records(c.rows);
        const ProgramParts::Plan plan = ProgramParts::plan(all, "p", c.partRows, kUp);
        ASSERT_TRUE(plan.isValid()) << c.name << ": " << plan.problem.toStdString();
        ASSERT_GE(plan.parts.size(), 2) << c.name;
        QVector<int> partEnds;
        for (const ProgramParts::Part &p : plan.parts)
            partEnds << p.firstRow + p.rowCount;
        const QVector<PartEnds::End> ends = PartEnds::compute(all, partEnds);
        ASSERT_EQ(ends.size(), plan.parts.size());

        trxsim::Controller controller;
        for (int a = 0; a < 3; ++a)
            controller.motion().setPosition(a, start[size_t(a)]);
        for (int k = 0; k < plan.parts.size(); ++k) {
            const QByteArray part = ProgramParts::partRecords(all, plan, k);
            controller.runner().start("part", std::vector<uint8_t>(part.begin(), part.end()));
            for (int guard = 0; guard < 2000000 && !idle(controller); ++guard)
                controller.advance(0.001);
            ASSERT_TRUE(ends.at(k).known) << c.name << " part " << k + 1;
            const std::array<double, 3> modelled = ends.at(k).at(start);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(controller.motion().position(a), modelled[size_t(a)], 1e-4)
                    << c.name << " part " << k + 1 << " axis " << a;
        }
    }
}

TEST(PartEnds, EndlessLoopHasNoKnownEnd)
{
    QVector<ProgramRow> rows = cuts(30);
    rows[25] = row(F::Jump, {"20"});
    const QVector<PartEnds::End> ends = PartEnds::compute(records(rows), {10, 20, 30});
    ASSERT_EQ(ends.size(), 3);
    EXPECT_TRUE(ends.at(0).known);
    EXPECT_TRUE(ends.at(1).known);
    EXPECT_FALSE(ends.at(2).known);
}

// ---- Encoding a long program on several threads ------------------------------------------

TEST(EncodeAll, LongProgramAsRowByRow)
{
    QVector<ProgramRow> rows = cuts(3 * 131072 + 7);
    for (int i = 0; i < rows.size(); i += 1001)
        rows[i] = axisSpeed(i % 3, i);
    QByteArray all;
    ProgramCompiler::encodeAll(RowVectorSource(rows), all);
    ASSERT_EQ(all.size(), rows.size() * 20);
    char expected[20];
    int wrong = 0;
    for (int i = 0; i < rows.size(); ++i) {
        ProgramCompiler::encodeRecord(rows.at(i), i, expected);
        wrong += std::memcmp(expected, all.constData() + qint64(i) * 20, 20) != 0;
    }
    EXPECT_EQ(wrong, 0);
}

// ---- Settings in force --------------------------------------------------------------

TEST(SettingsInForce, LastRowOfEachSettingInRowOrder)
{
    const QVector<ProgramRow> rows{lineSpeed(1), axisSpeed(0, 1), row(F::LocalOutputOp, {"2", "1"}),
                                   axisSpeed(1, 1), lineSpeed(2), axisSpeed(0, 2), row(F::LocalOutputOp, {"2", "0"}),
                                   row(F::SetArcPara, {"3", "1", "1", "1"}), axisSpeed(7, 1),
                                   row(F::ExOutputOp, {"1", "2", "1"}), row(F::ExOutputOp, {"2", "2", "1"}),
                                   cut(1, 1)};
    SettingsInForce inForce;
    for (int r = 0; r < rows.size(); ++r)
        inForce.take(rows[r].code, rows[r].texts[0].toInt(), rows[r].texts[1].toInt(), r);
    EXPECT_EQ(inForce.settingsRows(), (QVector<int>{3, 4, 5, 7}));
    EXPECT_EQ(inForce.outputRows(), (QVector<int>{6, 9, 10}));
    EXPECT_EQ(inForce.rows(), (QVector<int>{3, 4, 5, 6, 7, 9, 10}));
}

} // namespace
