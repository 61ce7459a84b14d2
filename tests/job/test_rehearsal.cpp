// The rehearsal on the simulator's core: it runs what the preview shows and
// finds soft limits met, rows the controller would refuse and places where
// the run leaves the preview's path.
#include "jobtesthelpers.h"
#include "rehearsal.h"
#include "rehearsalrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

using jobtest::row;

namespace {

// Later tests insert and remove rows by index, so the order here matters: index 3 is the line to
// (20, 0), 6 the second arc, 7 the wait before the lift and 8 the lift itself. Adding or moving a
// row shifts the row numbers those tests expect.
QVector<ProgramRow> partProgram()
{
    return {
        row(0x101, {"40", "400", "400"}),
        row(0x102, {"3", "30", "300", "300"}),
        row(0x103, {"2", "20", "200", "200"}),
        row(0x203, {"3", "20", "0"}),
        row(0x205, {"30", "10", "20", "10"}),
        row(0x203, {"3", "30", "30"}),
        row(0x20B, {"10", "30", "20", "30"}),
        row(0x209, {"0", "1", "2"}),
        row(0x202, {"4", "0", "0", "5"}),
        row(0x209, {"0", "1", "2"}),
        row(0x204, {"0", "0", "5"}),
    };
}

// Asks follow() once from the start of each piece, with a tolerance too wide to reject the point,
// and keeps the smallest distance. It ignores the order of the run: a point counts as near
// whichever piece it lies on. A path without pieces gives infinity, which fails an upper bound.
double distanceToPath(const JobPath &path, const JobPath::Point &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < path.pieces().size(); ++i) {
        const JobPath::Match m = path.follow({i, 0}, p, 1e9, 0);
        best = std::min(best, m.distance);
    }
    return best;
}

TEST(Rehearsal, RunsThePreviewsPath)
{
    RehearsalSetup setup;
    setup.rows = partProgram();
    setup.start = {-4, 2, 1};
    // The run is not paced here; the threaded tests below use factors of 10 and 1 to tie it to the
    // clock.
    setup.speedFactor = 0;
    const RehearsalReport report = RehearsalRun::run(setup);
    ASSERT_EQ(report.end, RehearsalReport::End::Completed) << qPrintable(report.error);
    EXPECT_TRUE(report.clean()) << qPrintable(report.findings().join('\n'));
    // One percent plus a fixed 0.02 s: a model time of 10 s allows a difference of 0.12 s.
    EXPECT_NEAR(report.runSeconds, report.modelSeconds, 0.01 * report.modelSeconds + 0.02);

    JobPath preview;
    preview.build(setup.rows, setup.start);
    // Without this check an empty path would leave worst at 0 and pass the loop below, and last()
    // needs at least one point.
    ASSERT_GT(report.path.size(), 50);
    double worst = 0;
    for (const JobPath::Point &p : report.path)
        worst = std::max(worst, distanceToPath(preview, p));
    EXPECT_LE(worst, setup.tolerance);
    EXPECT_LE(JobPath::distance(report.path.last(), preview.end()), 1e-3);
}

// A long positioning move whose axes run at different speeds: the tool
// leaves the straight line but stays in the move's box, which is not leaving
// the preview's path.
TEST(Rehearsal, PositioningMovesStayOnThePath)
{
    RehearsalSetup setup;
    // X is set to 20 and Y to 200, so on the move to (100, 100) Y covers a given distance in about
    // a tenth of X's time and the tool bends far off the diagonal. The waits let both axes arrive
    // before the next move starts.
    setup.rows = {row(0x103, {"0", "20", "500", "500"}), row(0x103, {"1", "200", "5000", "5000"}),
                  row(0x202, {"3", "100", "100"}), row(0x209, {"0", "1", "2"}), row(0x101, {"50", "500", "500"}),
                  row(0x203, {"3", "90", "100"}), row(0x202, {"3", "0", "0"}), row(0x209, {"0", "1", "2"})};
    setup.speedFactor = 0;
    const RehearsalReport report = RehearsalRun::run(setup);
    ASSERT_EQ(report.end, RehearsalReport::End::Completed);
    EXPECT_TRUE(report.clean()) << qPrintable(report.findings().join('\n'));
}

// A move beyond the soft limits: the controller stops the axis on the limit.
TEST(Rehearsal, FindsAPlantedSoftLimitViolation)
{
    RehearsalSetup setup;
    setup.rows = partProgram();
    // Index 4 comes right after the line to (20, 0). The second inserted row brings X back to 20,
    // so the arc that follows starts where it did before and only the planted move breaks a limit.
    setup.rows.insert(4, row(0x203, {"3", "120", "0"}));   // X to 120 with limits at +-100
    setup.rows.insert(5, row(0x203, {"3", "20", "0"}));
    // One entry per axis in the order X, Y, Z; setSoftLimits() takes the maxima first.
    const int32_t max[3] = {100, 100, 100}, min[3] = {-100, -100, -100};
    setup.setSoftLimits(max, min);
    setup.speedFactor = 0;
    const RehearsalReport report = RehearsalRun::run(setup);
    ASSERT_EQ(report.end, RehearsalReport::End::Completed);
    ASSERT_EQ(report.limitHits.size(), 1) << qPrintable(report.findings().join('\n'));
    // Rows in the report count from 0, while the text of a finding counts from 1: this row 4 is
    // "Row 5" below.
    EXPECT_EQ(report.limitHits.first().row, 4);
    EXPECT_EQ(report.limitHits.first().axis, 0);
    EXPECT_TRUE(report.limitHits.first().positive);
    EXPECT_NEAR(report.limitHits.first().position, 100, 1e-6);
    // The preview went to 120: the run left it there.
    ASSERT_FALSE(report.departures.isEmpty());
    EXPECT_EQ(report.departures.first().row, 4);
    EXPECT_TRUE(report.findings().first().startsWith(QStringLiteral("Row 5: axis X meets its positive soft limit")))
        << qPrintable(report.findings().join('\n'));
}

// A lift started while an arc still runs (no wait between them): the
// controller moves Z during the arc, the preview one after the other.
TEST(Rehearsal, FindsWhereTheRunLeavesThePreview)
{
    RehearsalSetup setup;
    setup.rows = partProgram();
    // The lift moves up to index 7, directly behind the arc at index 6. The departure is expected
    // on row 6, the arc still being cut when Z starts to move, and not on the lift's own row.
    setup.rows.remove(7);   // the wait before the lift
    setup.speedFactor = 0;
    const RehearsalReport report = RehearsalRun::run(setup);
    ASSERT_EQ(report.end, RehearsalReport::End::Completed);
    ASSERT_EQ(report.departures.size(), 1) << qPrintable(report.findings().join('\n'));
    EXPECT_EQ(report.departures.first().row, 6);
    EXPECT_GT(report.departures.first().distance, 1.0);
    EXPECT_TRUE(report.limitHits.isEmpty());
}

// The row counts from 0, and the reason must match the report's text exactly.
struct BadRowCase
{
    const char *name;
    QVector<ProgramRow> rows;
    int row;
    const char *reason;
};

class RefusedRow : public ::testing::TestWithParam<BadRowCase>
{
};

TEST_P(RefusedRow, IsReportedWithItsReason)
{
    const BadRowCase &c = GetParam();
    RehearsalSetup setup;
    setup.rows = c.rows;
    setup.speedFactor = 0;
    const RehearsalReport report = RehearsalRun::run(setup);
    // Exactly one refusal: the good rows around the bad one must not be reported too. How the run
    // ended is left unchecked, since a jump outside the program ends it early.
    ASSERT_EQ(report.refusedRows.size(), 1) << qPrintable(report.findings().join('\n'));
    EXPECT_EQ(report.refusedRows.first().row, c.row);
    EXPECT_EQ(report.refusedRows.first().reason, QString::fromUtf8(c.reason));
}

// Apart from lineWithoutSpeed, the cases set no line speed, so this line relies on a default that
// is not 0. Otherwise it would be refused as well and the count of one would fail.
const ProgramRow kLine = row(0x203, {"3", "5", "5"});

// In lineWithoutSpeed the refusal falls on the line at index 1 that uses the zero speed, not on
// the row that set it. In jumpOutside the target 7 appears as row 8, because the messages count
// from 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRow,
    ::testing::Values(
        BadRowCase{"twoAxisMask", {kLine, row(0x203, {"9", "1", "1"}), kLine}, 1,
                   "axis mask 9 does not name two axes (3, 5 or 6)"},
        BadRowCase{"singleAxisOutOfRange", {row(0x103, {"3", "10", "100", "100"}), kLine}, 0,
                   "axis 3 is not 0 (X), 1 (Y) or 2 (Z)"},
        BadRowCase{"arcPlane", {row(0x102, {"4", "10", "100", "100"}), kLine}, 0,
                   "arc plane 4 is not 3 (XY), 5 (XZ) or 6 (YZ)"},
        BadRowCase{"lineWithoutSpeed", {row(0x101, {"0", "100", "100"}), kLine}, 1,
                   "the speed in force is 0: the move does nothing"},
        BadRowCase{"notANumber", {kLine, row(0x204, {"1", "nan", "0"})}, 1, "Para2 is not a finite number"},
        BadRowCase{"jumpOutside", {kLine, row(0x303, {"7"}), kLine}, 1,
                   "jumps to row 8, outside the program: the program ends here"},
        BadRowCase{"outputOutOfRange", {kLine, row(0x401, {"6", "1"})}, 1, "output 6 is not 0-3"},
        BadRowCase{"unknownCode", {kLine, row(0x20E, {"1", "2", "3"})}, 1,
                   "function code 0x20e is not one the controller runs"}),
    [](const ::testing::TestParamInfo<BadRowCase> &info) { return std::string(info.param.name); });

// The threaded form: progress and the path arrive as signals, a run can be
// cancelled, and a paced run takes at least its time divided by the factor.
class RehearsalThread : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "test_rehearsal";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Returns false on a timeout. The result comes from isRunning(), which must therefore already
    // be false when finished() arrives.
    static bool waitFinished(Rehearsal &r, int ms)
    {
        QEventLoop loop;
        QObject::connect(&r, &Rehearsal::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        // If the run is already over, finished() has passed and the loop would sit until the timer
        // fires.
        if (r.isRunning())
            loop.exec();
        return !r.isRunning();
    }
};

TEST_F(RehearsalThread, ReportsLiveAndPaces)
{
    Rehearsal rehearsal;
    int points = 0, reports = 0;
    QObject::connect(&rehearsal, &Rehearsal::pathGrown, [&](const QVector<JobPath::Point> &p) { points += p.size(); });
    QObject::connect(&rehearsal, &Rehearsal::progress, [&](double, double, int) { ++reports; });
    RehearsalSetup setup;
    setup.rows = partProgram();
    setup.speedFactor = 10;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(rehearsal.start(setup));
    EXPECT_FALSE(rehearsal.start(setup)) << "one run at a time";
    ASSERT_TRUE(waitFinished(rehearsal, 20000));
    const RehearsalReport &report = rehearsal.lastReport();
    EXPECT_EQ(report.end, RehearsalReport::End::Completed);
    // A run of 20 s at factor 10 must take at least 1.8 s of real time, the 0.9 leaving a tenth
    // for slack.
    EXPECT_GE(timer.elapsed() / 1000.0, 0.9 * report.runSeconds / 10);
    EXPECT_GT(reports, 2);
    // Each point must have been signalled exactly once by the time the run is finished, with none
    // held back for the report.
    EXPECT_EQ(points, report.path.size());
}

TEST_F(RehearsalThread, Cancels)
{
    Rehearsal rehearsal;
    RehearsalSetup setup;
    setup.rows = partProgram();
    setup.speedFactor = 1;
    ASSERT_TRUE(rehearsal.start(setup));
    // At factor 1 the first line alone, 20 long at speed 40, takes about half a second, so the
    // cancel lands in the middle of the run. The timer fires inside the event loop of
    // waitFinished().
    QTimer::singleShot(100, &rehearsal, &Rehearsal::cancel);
    ASSERT_TRUE(waitFinished(rehearsal, 5000));
    EXPECT_EQ(rehearsal.lastReport().end, RehearsalReport::End::Cancelled);
    EXPECT_LT(rehearsal.lastReport().wallSeconds, 2.0);
}

} // namespace
