// The job tracker and the path it follows, against runs of the simulator's
// core stepped by hand.
#include "jobtesthelpers.h"
#include "jobtracker.h"

#include <gtest/gtest.h>

#include <memory>

using jobtest::row;
using jobtest::SimRun;

namespace {

// Lines, arcs and a lift: a small part.
QVector<ProgramRow> partProgram()
{
    return {
        row(0x101, {"40", "400", "400"}),
        row(0x102, {"3", "30", "300", "300"}),
        row(0x103, {"2", "20", "200", "200"}),
        row(0x203, {"3", "20", "0"}),
        row(0x205, {"30", "10", "20", "10"}),         // half circle clockwise about (20, 10)
        row(0x203, {"3", "30", "30"}),
        row(0x20B, {"10", "30", "20", "30"}),         // counter-clockwise back over the top
        row(0x209, {"0", "1", "2"}),
        row(0x202, {"4", "0", "0", "5"}),             // lift Z
        row(0x209, {"0", "1", "2"}),
        row(0x204, {"0", "0", "5"}),
    };
}

// Out and back over the same line, then across it: the path runs over itself.
QVector<ProgramRow> backAndForthProgram()
{
    return {
        row(0x101, {"30", "300", "300"}),
        row(0x203, {"3", "40", "0"}),
        row(0x203, {"3", "0", "0"}),
        row(0x203, {"3", "20", "10"}),
        row(0x203, {"3", "20", "-10"}),
    };
}

// A body of two lines run three times by "Cycle", relative moves from the start.
QVector<ProgramRow> cycleProgram()
{
    return {
        row(0x101, {"50", "500", "500"}),
        row(0x103, {"0", "50", "500", "500"}),
        row(0x203, {"3", "10", "0"}),
        row(0x203, {"3", "10", "10"}),
        row(0x203, {"3", "0", "0"}),
        row(0x304, {"2", "3"}),
        row(0x201, {"1", "15"}),
        row(0x209, {"0", "1", "2"}),
    };
}

struct TrackCase
{
    const char *name;
    QVector<ProgramRow> (*program)();
    JobPath::Point start;
    bool rowGoesBack;   // a loop takes the row back
};

class TrackerRun : public ::testing::TestWithParam<TrackCase>
{
};

// A program runs to its end while open: the matched place only moves
// forward along the run, the row ends at the last row, progress reaches 100%.
TEST_P(TrackerRun, FollowsTheRunToItsLastRow)
{
    const TrackCase &c = GetParam();
    const QVector<ProgramRow> rows = c.program();
    auto path = std::make_shared<JobPath>();
    path->build(rows, c.start);
    ASSERT_FALSE(path->isEmpty());

    SimRun sim(rows, c.start);
    JobTracker tracker(path, {0.05, 5});
    tracker.start(0);
    int lastPiece = 0;
    int lastRow = -1;
    bool wentBack = false;
    double lastPercent = 0;
    int offPath = 0;
    for (int i = 0; i < 3000 && !tracker.isOver(); ++i) {
        sim.advance(0.1);
        tracker.update(sim.sample());
        ASSERT_GE(tracker.place().piece, lastPiece) << "at " << sim.time << " s";
        lastPiece = tracker.place().piece;
        if (tracker.row() < lastRow)
            wentBack = true;
        lastRow = tracker.row();
        ASSERT_GE(tracker.percentDone(), lastPercent - 1e-9);
        lastPercent = tracker.percentDone();
        offPath += tracker.onPath() ? 0 : 1;
    }
    EXPECT_EQ(tracker.outcome(), JobTracker::Outcome::Finished) << qPrintable(tracker.reason());
    EXPECT_EQ(tracker.row(), rows.size() - 1);
    EXPECT_DOUBLE_EQ(tracker.percentDone(), 100);
    EXPECT_EQ(tracker.secondsLeft(), 0);
    EXPECT_EQ(wentBack, c.rowGoesBack);
    EXPECT_EQ(offPath, 0);
    // The model's time is the controller's, within the 100 ms of a record.
    EXPECT_NEAR(tracker.secondsRun(), path->totalSeconds(), 0.25);
    EXPECT_GT(tracker.travelled().size(), 10);
}

INSTANTIATE_TEST_SUITE_P(Programs, TrackerRun,
                         ::testing::Values(TrackCase{"part", partProgram, {0, 0, 0}, false},
                                           TrackCase{"partFromElsewhere", partProgram, {-12.5, 7, 3}, false},
                                           TrackCase{"backAndForth", backAndForthProgram, {0, 0, 0}, false},
                                           TrackCase{"cycle", cycleProgram, {3, 4, 0}, true}),
                         [](const ::testing::TestParamInfo<TrackCase> &info) { return std::string(info.param.name); });

// Five long lines; the run is ended in the third one.
QVector<ProgramRow> longLines()
{
    return {
        row(0x101, {"50", "500", "500"}), row(0x203, {"3", "100", "0"}), row(0x203, {"3", "100", "100"}),
        row(0x203, {"3", "0", "100"}),    row(0x203, {"3", "0", "0"}),   row(0x203, {"3", "100", "0"}),
    };
}

enum class Ending { Finish, OperatorStop, StopFromElsewhere, SoftLimit, NeverStarts };

struct EndCase
{
    const char *name;
    Ending ending;
    JobTracker::Outcome outcome;
    int row;
    const char *reason;
};

class TrackerEnding : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(TrackerEnding, SaysHowTheRunEnded)
{
    const EndCase &c = GetParam();
    QVector<ProgramRow> rows = longLines();
    int softLimit = 0;
    if (c.ending == Ending::SoftLimit) {
        // Limits at +-150: the last line runs X into +150 and stands there.
        softLimit = 150;
        rows[5] = row(0x203, {"3", "200", "0"});
    }
    auto path = std::make_shared<JobPath>();
    path->build(rows, {0, 0, 0});
    SimRun sim(rows, {0, 0, 0}, softLimit);
    if (c.ending == Ending::NeverStarts)
        sim.controller.stopProgram();
    JobTracker tracker(path, {0.05, 2});
    tracker.start(0);
    double percentAtStop = -1;
    for (int i = 0; i < 3000 && !tracker.isOver(); ++i) {
        sim.advance(0.1);
        if (std::abs(sim.time - 5.0) < 1e-6 && (c.ending == Ending::OperatorStop || c.ending == Ending::StopFromElsewhere)) {
            if (c.ending == Ending::OperatorStop)
                tracker.stopRequested();
            sim.controller.stopProgram();
            percentAtStop = tracker.percentDone();
        }
        tracker.update(sim.sample());
    }
    ASSERT_TRUE(tracker.isOver());
    EXPECT_EQ(tracker.outcome(), c.outcome);
    EXPECT_EQ(tracker.row(), c.row);
    EXPECT_EQ(tracker.reason(), QString::fromUtf8(c.reason));
    if (percentAtStop >= 0) {
        EXPECT_GT(tracker.percentDone(), 35);
        EXPECT_LT(tracker.percentDone(), 65);
        EXPECT_EQ(tracker.secondsLeft(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TrackerEnding,
    ::testing::Values(
        EndCase{"finished", Ending::Finish, JobTracker::Outcome::Finished, 5, ""},
        EndCase{"operatorStop", Ending::OperatorStop, JobTracker::Outcome::Stopped, 3, "Stopped by the operator"},
        EndCase{"stopFromElsewhere", Ending::StopFromElsewhere, JobTracker::Outcome::Stopped, 3,
                "The program ended before the end of its path"},
        EndCase{"softLimit", Ending::SoftLimit, JobTracker::Outcome::Failed, 5,
                "Axis X stood at its positive soft limit"},
        EndCase{"neverStarts", Ending::NeverStarts, JobTracker::Outcome::Failed, -1,
                "The controller did not start the program"}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

// A controller that runs at half the model's speed: the time left follows
// the rate seen so far.
TEST(JobTracker, TimeLeftFollowsTheObservedRate)
{
    const QVector<ProgramRow> rows = longLines();
    auto path = std::make_shared<JobPath>();
    path->build(rows, {0, 0, 0});
    SimRun sim(rows, {0, 0, 0});
    JobTracker tracker(path, {0.05, 5});
    tracker.start(0);
    while (sim.time < 5.0 - 1e-9) {
        sim.advance(0.1);
        JobSample s = sim.sample();
        s.seconds = 2 * sim.time;   // the records come at half the pace
        tracker.update(s);
    }
    const double modelLeft = path->totalSeconds() - tracker.modelSecondsDone();
    EXPECT_NEAR(tracker.modelSecondsDone(), 5.0, 0.15);
    EXPECT_NEAR(tracker.secondsRun(), 10.0, 1e-9);
    EXPECT_NEAR(tracker.secondsLeft(), 2 * modelLeft, 0.1 * modelLeft);
}

// An endless loop: progress is unknown and the match goes round the loop.
TEST(JobTracker, EndlessLoopWrapsAndHasNoProgress)
{
    const QVector<ProgramRow> rows = {
        row(0x101, {"50", "500", "500"}), row(0x203, {"3", "10", "0"}), row(0x203, {"3", "10", "10"}),
        row(0x203, {"3", "0", "0"}),      row(0x303, {"1"}),
    };
    auto path = std::make_shared<JobPath>();
    path->build(rows, {0, 0, 0});
    ASSERT_TRUE(path->isEndless());
    SimRun sim(rows, {0, 0, 0});
    JobTracker tracker(path, {0.05, 5});
    tracker.start(0);
    QVector<int> rowsSeen;
    for (int i = 0; i < 150; ++i) {
        sim.advance(0.1);
        tracker.update(sim.sample());
        ASSERT_TRUE(tracker.onPath()) << sim.time;
        if (rowsSeen.isEmpty() || rowsSeen.last() != tracker.row())
            rowsSeen.append(tracker.row());
    }
    EXPECT_EQ(tracker.percentDone(), -1);
    EXPECT_EQ(tracker.secondsLeft(), -1);
    EXPECT_GE(rowsSeen.count(1), 3) << "the loop is followed round";
    EXPECT_EQ(tracker.outcome(), JobTracker::Outcome::Running);
}

struct OrderCase
{
    const char *name;
    QVector<ProgramRow> rows;
    QVector<int> order;
    bool endless;
    int loopStart;
};

class RunOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(RunOrder, FollowsTheControllersFlow)
{
    const OrderCase &c = GetParam();
    bool endless = false;
    int loopStart = -1;
    EXPECT_EQ(JobPath::runOrder(c.rows, &endless, &loopStart), c.order);
    EXPECT_EQ(endless, c.endless);
    if (c.endless)
        EXPECT_EQ(loopStart, c.loopStart);
}

const ProgramRow kMove = row(0x203, {"3", "1", "1"});

INSTANTIATE_TEST_SUITE_P(
    Flows, RunOrder,
    ::testing::Values(
        OrderCase{"straight", {kMove, kMove, kMove}, {0, 1, 2}, false, 0},
        OrderCase{"cycleTwice", {kMove, kMove, row(0x304, {"1", "2"}), kMove}, {0, 1, 2, 1, 2, 3}, false, 0},
        OrderCase{"nestedCycles",
                  {kMove, row(0x304, {"0", "2"}), row(0x304, {"0", "2"})},
                  {0, 1, 0, 1, 2, 0, 1, 0, 1, 2},
                  false,
                  0},
        OrderCase{"forwardJump", {row(0x303, {"2"}), kMove, kMove}, {0, 2}, false, 0},
        OrderCase{"jumpOutEnds", {kMove, row(0x303, {"9"}), kMove}, {0, 1}, false, 0},
        OrderCase{"exitEnds", {kMove, row(0x307), kMove}, {0, 1}, false, 0},
        OrderCase{"backwardJumpLoopsForEver", {kMove, kMove, row(0x303, {"1"})}, {0, 1, 2, 1, 2}, true, 3},
        OrderCase{"inputJumpNotTaken", {kMove, row(0x305, {"0", "1", "0"}), kMove}, {0, 1, 2}, false, 0}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Sleeps count in the model's time; a positioning move is matched anywhere
// in the box of its ends, since each axis runs on its own.
TEST(JobPath, SleepsAndPositioningMoves)
{
    const QVector<ProgramRow> rows = {row(0x202, {"3", "10", "2"}), row(0x301, {"1500"}), row(0x203, {"3", "20", "2"})};
    JobPath path;
    path.build(rows, {0, 0, 0});
    ASSERT_EQ(path.pieces().size(), 2);
    EXPECT_NEAR(path.pieces().at(1).secondsAt, path.pieces().at(0).seconds + 1.5, 1e-9);
    EXPECT_NEAR(path.totalSeconds(), path.pieces().at(0).seconds + 1.5 + path.pieces().at(1).seconds, 1e-9);
    // (5, 2) is off the straight line from (0, 0) to (10, 2) but inside its box.
    const JobPath::Match m = path.follow({}, {5, 2, 0}, 0.05, 100);
    EXPECT_TRUE(m.found);
    EXPECT_EQ(path.rowAt(m.place), 0);
    // Off the box: not found.
    EXPECT_FALSE(path.follow({}, {5, 3, 0}, 0.05, 100).found);
}

} // namespace
