// The path worked out again after edits, rows that cannot be read, and what
// the preview keeps of a path when it shrinks it to a screen.
#include "pathdecimator.h"
#include "programpath.h"
#include "rowvectorsource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

ProgramRow row(uint16_t code, const QString &p1 = QString(), const QString &p2 = QString(),
               const QString &p3 = QString(), const QString &p4 = QString())
{
    ProgramRow r;
    r.code = code;
    r.texts[0] = p1;
    r.texts[1] = p2;
    r.texts[2] = p3;
    r.texts[3] = p4;
    return r;
}

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// A program of every kind of row the path follows: settings, absolute and
// relative single-axis moves, 2- and 3-axis lines, arcs both ways, sleeps
// and waits, over many checkpoints.
QVector<ProgramRow> mixedProgram(int n)
{
    QVector<ProgramRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = (i % 97) * 1.5, y = (i % 89) * 2.0;
        switch (i % 10) {
        case 0: rows.append(row(0x101, num(40 + i % 7), "300", "300")); break;
        case 1: rows.append(row(0x203, "3", num(x), num(y))); break;
        case 2: rows.append(row(0x20B, num(x + 4), num(y), num(x + 2), num(y))); break;
        case 3: rows.append(row(0x201, "1", "0.5")); break;
        case 4: rows.append(row(0x202, "3", num(y), num(x))); break;
        case 5: rows.append(row(0x301, "20")); break;
        case 6: rows.append(row(0x204, num(x), num(y), num(i % 3))); break;
        case 7: rows.append(row(0x103, "0", num(30 + i % 5), "400", "400")); break;
        case 8: rows.append(row(0x205, num(x), num(y + 6), num(x), num(y + 3))); break;
        default: rows.append(row(0x209, "0", "1", "2")); break;
        }
    }
    return rows;
}

void expectSamePath(const ProgramPath &got, const ProgramPath &want, const std::string &what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.segments().size(), want.segments().size());
    for (int i = 0; i < want.segments().size(); ++i) {
        const ProgramPath::Segment &a = got.segments().at(i), &b = want.segments().at(i);
        ASSERT_EQ(a.row, b.row) << "segment " << i;
        ASSERT_EQ(a.kind, b.kind) << "segment " << i;
        ASSERT_EQ(a.start, b.start) << "segment " << i;
        ASSERT_EQ(a.end, b.end) << "segment " << i;
        ASSERT_EQ(a.sweep, b.sweep) << "segment " << i;
        ASSERT_EQ(a.seconds, b.seconds) << "segment " << i;
        ASSERT_EQ(a.length, b.length) << "segment " << i;
        ASSERT_EQ(a.axisA, b.axisA) << "segment " << i;
        ASSERT_EQ(a.axisB, b.axisB) << "segment " << i;
        ASSERT_EQ(a.centreA, b.centreA) << "segment " << i;
        ASSERT_EQ(a.centreB, b.centreB) << "segment " << i;
        ASSERT_EQ(a.radiusStart, b.radiusStart) << "segment " << i;
        ASSERT_EQ(a.radiusEnd, b.radiusEnd) << "segment " << i;
        ASSERT_EQ(a.startAngle, b.startAngle) << "segment " << i;
    }
    ASSERT_EQ(got.gaps().size(), want.gaps().size());
    for (int i = 0; i < want.gaps().size(); ++i) {
        EXPECT_EQ(got.gaps().at(i).row, want.gaps().at(i).row);
        EXPECT_EQ(got.gaps().at(i).at, want.gaps().at(i).at);
    }
    EXPECT_NEAR(got.totalSeconds(), want.totalSeconds(), 1e-9 * std::max(1.0, want.totalSeconds()));
    EXPECT_EQ(got.xyBounds(), want.xyBounds());
    EXPECT_EQ(got.blockBounds(), want.blockBounds());
}

// ---- Edits worked out from the edited row on ------------------------------------

enum class Edit { Change, Insert, Remove };
constexpr int kEnd = 1 << 30;   // after the last row

struct EditCase
{
    const char *name;
    Edit edit;
    int at;         // row; negative counts from the end
    int count;      // rows inserted or removed
    std::function<ProgramRow(int)> make;   // the new row for a change or insert
    int maxRowsWorkedOut;   // -1: no bound (the change reaches the end)
};

// Applied one after another to the same path: each must leave it as a
// build from scratch would, and a local change must stay local.
TEST(PathUpdate, EveryEditEqualsAFullRebuild)
{
    const int n = 3000;   // a dozen checkpoints
    const std::function<ProgramRow(int)> moveLine = [](int i) { return row(0x203, "3", num(7.5 + i), "-3"); };
    const std::function<ProgramRow(int)> faster = [](int) { return row(0x101, "95", "250", "250"); };
    const std::function<ProgramRow(int)> relative = [](int) { return row(0x201, "1", "11"); };
    const std::function<ProgramRow(int)> unreadable = [](int) { return row(0x203, "3", "1o0", "4"); };
    const std::function<ProgramRow(int)> exitRow = [](int) { return row(0x307); };
    const std::function<ProgramRow(int)> sleep = [](int) { return row(0x301, "500"); };
    const int local = 2 * ProgramPath::kCheckpointRows + 10;
    const EditCase cases[] = {
        {"change a move at the start", Edit::Change, 1, 1, moveLine, local},
        {"change a move in the middle", Edit::Change, 1501, 1, moveLine, local},
        {"change a move at the end", Edit::Change, -9, 1, moveLine, local},
        {"change a speed row at the start", Edit::Change, 0, 1, faster, local},
        {"change a speed row in the middle", Edit::Change, 1500, 1, faster, local},
        {"change a speed row at the end", Edit::Change, -10, 1, faster, local},
        {"change a sleep", Edit::Change, 1205, 1, sleep, local},
        {"change a relative move", Edit::Change, 1203, 1, relative, local},
        {"insert moves at the start", Edit::Insert, 0, 3, moveLine, local},
        {"insert moves in the middle", Edit::Insert, 1400, 5, moveLine, local},
        {"insert moves at the end", Edit::Insert, kEnd, 2, moveLine, local},
        {"insert a speed row in the middle", Edit::Insert, 777, 1, faster, local},
        {"remove rows at the start", Edit::Remove, 0, 4, nullptr, local},
        {"remove rows in the middle", Edit::Remove, 1700, 300, nullptr, local},
        {"remove rows at the end", Edit::Remove, -7, 7, nullptr, local},
        {"an unreadable row in the middle", Edit::Change, 2001, 1, unreadable, local},
        {"the unreadable row mended", Edit::Change, 2001, 1, moveLine, local},
        {"an exit in the middle ends the path", Edit::Insert, 1000, 1, exitRow, -1},
        {"a change after the exit", Edit::Change, 2501, 1, moveLine, ProgramPath::kCheckpointRows + 1},
        {"the exit removed again", Edit::Remove, 1000, 1, nullptr, -1},
    };

    QVector<ProgramRow> rows = mixedProgram(n);
    RowVectorSource source(rows);
    ProgramPath path;
    path.build(source);
    for (const EditCase &c : cases) {
        const int size = rows.size();
        const int at = c.at == kEnd ? size : c.at < 0 ? size + c.at : c.at;
        switch (c.edit) {
        case Edit::Change:
            rows[at] = c.make(at);
            path.rowsChanged(source, at, at);
            break;
        case Edit::Insert:
            for (int i = 0; i < c.count; ++i)
                rows.insert(at + i, c.make(at + i));
            path.rowsInserted(source, at, c.count);
            break;
        case Edit::Remove:
            rows.remove(at, c.count);
            path.rowsRemoved(source, at, c.count);
            break;
        }
        ProgramPath fresh;
        fresh.build(source);
        expectSamePath(path, fresh, c.name);
        if (c.maxRowsWorkedOut >= 0) {
            EXPECT_LE(path.rowsLastWorkedOut(), c.maxRowsWorkedOut) << c.name;
        }
    }
}

TEST(PathUpdate, ReplacedRowsAndAStartPointOfItsOwn)
{
    QVector<ProgramRow> rows = mixedProgram(1200);
    RowVectorSource source(rows);
    const ProgramPath::Point start{5, -7, 2};
    ProgramPath path;
    path.build(source, start);
    EXPECT_EQ(path.startPoint(), start);
    ASSERT_FALSE(path.segments().isEmpty());
    EXPECT_EQ(path.segments().first().start, start);

    // Three rows become one (a paste over a selection).
    rows.remove(600, 3);
    rows.insert(600, row(0x204, "1", "2", "3"));
    path.rowsReplaced(source, 600, 3, 1);
    ProgramPath fresh;
    fresh.build(source, start);
    expectSamePath(path, fresh, "replaced");

    // An edit that does not fit the rows the path knows starts again.
    rows.append(row(0x203, "3", "1", "1"));
    path.rowsChanged(source, 0, 0);
    fresh.build(source, start);
    expectSamePath(path, fresh, "mismatched count");
    EXPECT_EQ(path.rowsLastWorkedOut(), rows.size());
}

// Arcs in the three planes, and homings of an axis standing a hair from
// zero: too short to be a move, they still put the axis at zero, so the
// move after them does not start where the last one ended. Just before
// each checkpoint, a line to X = 0 and a homing of X (which moves nothing).
QVector<ProgramRow> arcsAndHomings(int n)
{
    static const char *const planes[] = {"3", "5", "6"};
    QVector<ProgramRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = (i % 53) * 1.25, y = (i % 47) * 1.5;
        if (i % ProgramPath::kCheckpointRows == ProgramPath::kCheckpointRows - 2) {
            rows.append(row(0x203, "3", "0", num(y)));
            continue;
        }
        if (i % ProgramPath::kCheckpointRows == ProgramPath::kCheckpointRows - 1) {
            rows.append(row(0x20A, "0"));
            continue;
        }
        switch (i % 8) {
        case 0: rows.append(row(0x102, planes[(i / 8) % 3], "50", "300", "300")); break;
        case 1: rows.append(row(0x203, "3", num(x), num(y))); break;
        case 2: rows.append(row(0x20B, num(x + 4), num(y), num(x + 2), num(y))); break;
        case 3: rows.append(row(0x203, "3", "0.0000001", num(y))); break;
        case 4: rows.append(row(0x20A, "0")); break;
        case 5: rows.append(row(0x205, num(x), num(y + 6), num(x), num(y + 3))); break;
        case 6: rows.append(row(0x204, num(x), num(y), num(i % 5))); break;
        default: rows.append(row(0x201, "1", "0.5")); break;
        }
    }
    return rows;
}

struct SideDataCase
{
    const char *name;
    Edit edit;
    int at;
    int count;                  // rows removed
    QVector<ProgramRow> made;   // rows changed to or inserted
};

void PrintTo(const SideDataCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathSideData : public ::testing::TestWithParam<SideDataCase>
{
};

// An edit that changes how many arcs or moves of their own start come
// before the kept rest of the path: every later move must still find its
// own arc and start, as a build from scratch finds them.
TEST_P(PathSideData, LaterMovesKeepTheirArcsAndStarts)
{
    const SideDataCase &c = GetParam();
    QVector<ProgramRow> rows = arcsAndHomings(1600);
    RowVectorSource source(rows);
    ProgramPath path;
    path.build(source);
    // The move after a homing starts at zero, not where the line before ended.
    ASSERT_GE(path.segmentOfRow(3), 0);
    ASSERT_GE(path.segmentOfRow(5), 0);
    EXPECT_EQ(path.segment(path.segmentOfRow(3)).end[0], double(0.0000001f));
    EXPECT_EQ(path.segment(path.segmentOfRow(5)).start[0], 0.0);

    switch (c.edit) {
    case Edit::Change:
        for (int i = 0; i < c.made.size(); ++i)
            rows[c.at + i] = c.made.at(i);
        path.rowsChanged(source, c.at, c.at + c.made.size() - 1);
        break;
    case Edit::Insert:
        for (int i = 0; i < c.made.size(); ++i)
            rows.insert(c.at + i, c.made.at(i));
        path.rowsInserted(source, c.at, c.made.size());
        break;
    case Edit::Remove:
        rows.remove(c.at, c.count);
        path.rowsRemoved(source, c.at, c.count);
        break;
    }
    ProgramPath fresh;
    fresh.build(source);
    expectSamePath(path, fresh, c.name);
    // The rest of the path was kept, not worked out again.
    EXPECT_LE(path.rowsLastWorkedOut(), 2 * ProgramPath::kCheckpointRows + c.made.size() + 16);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PathSideData,
    ::testing::Values(
        SideDataCase{"arc_becomes_a_line", Edit::Change, 802, 0, {row(0x203, "3", "4", "5")}},
        SideDataCase{"line_becomes_an_arc", Edit::Change, 801, 0, {row(0x20B, "9", "2", "7", "2")}},
        SideDataCase{"arc_inserted", Edit::Insert, 801, 0, {row(0x205, "3", "3", "1", "1")}},
        SideDataCase{"arc_removed", Edit::Remove, 802, 1, {}},
        SideDataCase{"homing_at_zero_inserted", Edit::Insert, 806, 0,
                     {row(0x203, "3", "0.0000002", "1"), row(0x20A, "0")}},
        SideDataCase{"homing_at_zero_removed", Edit::Remove, 804, 1, {}},
        SideDataCase{"homed_axis_moved_away_from_zero", Edit::Change, 803, 0, {row(0x203, "3", "3", "1")}},
        SideDataCase{"arc_plane_changed", Edit::Change, 808, 0, {row(0x102, "6", "50", "300", "300")}},
        // The machine stands where it stood at the checkpoint after, but the
        // last move ended elsewhere: the move after it starts on its own.
        SideDataCase{"line_before_a_checkpoint_ends_a_hair_off_zero", Edit::Change, 4 * ProgramPath::kCheckpointRows - 2,
                     0, {row(0x203, "3", "0.0000001", "52.5")}},
        SideDataCase{"rows_removed_across_blocks", Edit::Remove, 500, 131, {}},
        SideDataCase{"first_rows_removed", Edit::Remove, 0, 5, {}}),
    [](const ::testing::TestParamInfo<SideDataCase> &info) { return std::string(info.param.name); });

// ---- Updates that must stay short ------------------------------------------------

struct BudgetCase
{
    const char *name;
    Edit edit;
    int at;
    int count;
    ProgramRow made;
    bool fits;   // within the default budget
    bool relative = false;   // a program of relative moves only
};

void PrintTo(const BudgetCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathBudget : public ::testing::TestWithParam<BudgetCase>
{
};

// An update with a budget either does all of it (the path then equals a
// build of the edited rows) or nothing at all (the path stays as it was for
// the old rows, so that the work can be done elsewhere).
TEST_P(PathBudget, AllOrNothing)
{
    const BudgetCase &c = GetParam();
    const int n = 20000;   // far more rows and segments than the budget
    QVector<ProgramRow> rows = c.relative ? QVector<ProgramRow>(n, row(0x201, "3", "1", "0.5")) : mixedProgram(n);
    RowVectorSource source(rows);
    ProgramPath path;
    path.build(source);
    const ProgramPath before = path;
    const int at = c.at < 0 ? rows.size() + c.at : c.at;
    int oldCount = 0, newCount = 0;
    switch (c.edit) {
    case Edit::Change:
        rows[at] = c.made;
        oldCount = newCount = 1;
        break;
    case Edit::Insert:
        rows.insert(at, c.count, c.made);
        newCount = c.count;
        break;
    case Edit::Remove:
        rows.remove(at, c.count);
        oldCount = c.count;
        break;
    }
    const ProgramPath::Budget budget;
    const ProgramPath::Outcome outcome = path.rowsReplaced(source, at, oldCount, newCount, nullptr, &budget);
    ProgramPath fresh;
    fresh.build(source);
    if (c.fits) {
        EXPECT_EQ(outcome, ProgramPath::Outcome::Done);
        expectSamePath(path, fresh, c.name);
        EXPECT_LE(path.rowsLastWorkedOut(), budget.rows);
    } else {
        EXPECT_EQ(outcome, ProgramPath::Outcome::OverBudget);
        expectSamePath(path, before, c.name);
        // Without a budget the same update does it all.
        EXPECT_EQ(path.rowsReplaced(source, at, oldCount, newCount, nullptr, nullptr), ProgramPath::Outcome::Done);
        expectSamePath(path, fresh, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PathBudget,
    ::testing::Values(
        BudgetCase{"line_end_moved_in_the_middle", Edit::Change, 10001, 0, row(0x203, "3", "7", "8"), true},
        BudgetCase{"speed_changed_in_the_middle", Edit::Change, 10000, 0, row(0x101, "99", "300", "300"), true},
        // One segment fewer: every later one moves in memory.
        BudgetCase{"line_end_unreadable", Edit::Change, 10001, 0, row(0x203, "3", "7o", "8"), false},
        BudgetCase{"line_end_unreadable_near_the_end", Edit::Change, -9, 0, row(0x203, "3", "7o", "8"), true},
        // Relative moves only: every later position moves with the change.
        BudgetCase{"relative_move_changed_early", Edit::Change, 3, 0, row(0x201, "3", "9", "1"), false, true},
        BudgetCase{"relative_move_changed_near_the_end", Edit::Change, -7, 0, row(0x201, "3", "9", "1"), true, true},
        // Every later segment is renumbered.
        BudgetCase{"rows_inserted_early", Edit::Insert, 50, 2, row(0x302), false},
        BudgetCase{"rows_inserted_near_the_end", Edit::Insert, -30, 2, row(0x302), true},
        BudgetCase{"rows_removed_early", Edit::Remove, 50, 3, ProgramRow(), false},
        BudgetCase{"rows_removed_near_the_end", Edit::Remove, -30, 3, ProgramRow(), true}),
    [](const ::testing::TestParamInfo<BudgetCase> &info) { return std::string(info.param.name); });

// Work watched from another thread: it counts its rows and stops when told.
TEST(PathControl, CountsRowsAndStopsWhenCancelled)
{
    QVector<ProgramRow> rows = mixedProgram(5000);
    RowVectorSource source(rows);
    ProgramPath::Control control;
    ProgramPath path;
    ASSERT_TRUE(path.build(source, {}, &control));
    EXPECT_EQ(control.rowsToDo.load(), 5000);
    EXPECT_GE(control.rowsDone.load(), 5000 - ProgramPath::kCheckpointRows);
    ProgramPath fresh;
    fresh.build(source);
    expectSamePath(path, fresh, "watched build");

    ProgramPath::Control cancelled;
    cancelled.cancelled = true;
    ProgramPath stopped;
    EXPECT_FALSE(stopped.build(source, {1, 2, 3}, &cancelled));
    EXPECT_TRUE(stopped.segments().isEmpty());
    EXPECT_EQ(stopped.startPoint(), (ProgramPath::Point{1, 2, 3}));

    rows[3] = row(0x201, "1", "9");
    EXPECT_EQ(path.rowsReplaced(source, 3, 1, 1, &cancelled, nullptr), ProgramPath::Outcome::Cancelled);
    // Built again, it is whole.
    path.build(source);
    fresh.build(source);
    expectSamePath(path, fresh, "built again");
}

// ---- Rows that cannot be read ---------------------------------------------------

struct GapCase
{
    const char *name;
    ProgramRow bad;
    QVector<int> segmentRows;   // rows with a segment
    ProgramPath::Point gapAt;
};

void PrintTo(const GapCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathGaps : public ::testing::TestWithParam<GapCase>
{
};

// A line to (100, 0), the row under test, then lines to (100, 100) and
// (0, 100): the bad row is a gap where the machine stands, and the rows
// after it are still followed.
TEST_P(PathGaps, BadRowIsAGapAndTheRestIsFollowed)
{
    const GapCase &c = GetParam();
    const QVector<ProgramRow> rows = {row(0x203, "3", "100", "0"), c.bad, row(0x203, "3", "100", "100"),
                                      row(0x204, "0", "100", "0")};
    ProgramPath path;
    path.build(rows);
    ASSERT_EQ(path.gaps().size(), 1);
    EXPECT_EQ(path.gaps().first().row, 1);
    EXPECT_EQ(path.gaps().first().at, c.gapAt);
    QVector<int> segmentRows;
    for (const ProgramPath::Segment &s : path.segments())
        segmentRows.append(s.row);
    EXPECT_EQ(segmentRows, c.segmentRows);
    EXPECT_EQ(path.segments().last().end, (ProgramPath::Point{0, 100, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PathGaps,
    ::testing::Values(GapCase{"text_in_a_line_end", row(0x203, "3", "1o0", "50"), {0, 2, 3}, {100, 0, 0}},
                      GapCase{"fraction_as_axis_mask", row(0x203, "1.5", "10", "50"), {0, 2, 3}, {100, 0, 0}},
                      GapCase{"text_as_line_speed", row(0x101, "fast", "200", "200"), {0, 2, 3}, {100, 0, 0}},
                      GapCase{"text_in_an_arc_centre", row(0x20B, "100", "0", "x", "0"), {0, 2, 3}, {100, 0, 0}},
                      GapCase{"text_in_a_single_move", row(0x202, "1", "abc"), {0, 2, 3}, {100, 0, 0}},
                      GapCase{"text_as_sleep", row(0x301, "1s"), {0, 2, 3}, {100, 0, 0}}),
    [](const ::testing::TestParamInfo<GapCase> &info) { return std::string(info.param.name); });

TEST(PathGaps, EmptyCellsStayZeroAsTheCompilerReadsThem)
{
    // An empty end reads as 0: a line back to the origin, no gap.
    ProgramPath path;
    path.build({row(0x203, "3", "10", "5"), row(0x203, "3", "", " ")});
    EXPECT_TRUE(path.gaps().isEmpty());
    ASSERT_EQ(path.segments().size(), 2);
    EXPECT_EQ(path.segments().at(1).end, (ProgramPath::Point{0, 0, 0}));
}

// ---- What the screen keeps ------------------------------------------------------

// The drawn pieces (a dot is a piece of no length), filed by the 8-pixel
// cells they cross, to find the nearest one to a point quickly.
class Drawing
{
public:
    Drawing(const PathDecimator::Result &drawn, const QSizeF &screen)
        : m_columns(int(screen.width() / kCell) + 8), m_rows(int(screen.height() / kCell) + 8),
          m_cells(m_columns * m_rows)
    {
        for (const PathDecimator::Polyline &line : drawn.lines) {
            const QVector<QPointF> &pts = line.points;
            add({pts.first(), pts.first(), line.cut});
            for (int i = 1; i < pts.size(); ++i)
                add({pts.at(i - 1), pts.at(i), line.cut});
        }
    }

    // Distance from p to the nearest drawn piece (of the kind, unless any).
    double distance(const QPointF &p, bool anyKind, bool cut) const
    {
        double best = 1e300;
        const int cx = column(p.x()), cy = row(p.y());
        for (int y = std::max(0, cy - 1); y <= std::min(m_rows - 1, cy + 1); ++y) {
            for (int x = std::max(0, cx - 1); x <= std::min(m_columns - 1, cx + 1); ++x) {
                for (const Piece &piece : m_cells.at(y * m_columns + x)) {
                    if (anyKind || piece.cut == cut)
                        best = std::min(best, piece.distance(p));
                }
            }
        }
        return best;
    }

private:
    static constexpr double kCell = 8;
    static constexpr double kOffset = 4 * kCell;   // the cells start off screen

    struct Piece
    {
        QPointF a, b;
        bool cut;
        double distance(const QPointF &p) const
        {
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            const QPointF q = a + t * ab;
            return std::hypot(p.x() - q.x(), p.y() - q.y());
        }
    };

    int column(double x) const { return std::max(0, std::min(m_columns - 1, int((x + kOffset) / kCell))); }
    int row(double y) const { return std::max(0, std::min(m_rows - 1, int((y + kOffset) / kCell))); }

    void add(const Piece &piece)
    {
        for (int y = row(std::min(piece.a.y(), piece.b.y())); y <= row(std::max(piece.a.y(), piece.b.y())); ++y) {
            for (int x = column(std::min(piece.a.x(), piece.b.x())); x <= column(std::max(piece.a.x(), piece.b.x()));
                 ++x)
                m_cells[y * m_columns + x].append(piece);
        }
    }

    int m_columns;
    int m_rows;
    QVector<QVector<Piece>> m_cells;
};

// 20,000 tiny cuts zigzagging within a unit square at the origin, with one
// short cut far out in the middle of them and one at the end.
QVector<ProgramRow> clusterWithLoners()
{
    QVector<ProgramRow> rows;
    for (int i = 0; i < 20000; ++i) {
        rows.append(row(0x203, "3", num((i % 100) * 0.01), num((i / 100 % 2 ? 0.9 : 0.1) + (i % 7) * 0.01)));
        if (i == 10000) {
            rows.append(row(0x202, "3", "400", "-300"));       // rapid out
            rows.append(row(0x203, "3", "400.002", "-300"));   // the loner
            rows.append(row(0x202, "3", "0.5", "0.5"));        // and back
        }
    }
    rows.append(row(0x202, "3", "1000", "800"));
    rows.append(row(0x203, "3", "1000", "800.003"));
    return rows;
}

struct ViewCase
{
    const char *name;
    QPointF centre;
    double scale;
    int lonersOnScreen;
};

void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

class Decimation : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(Decimation, KeepsEveryPlaceThePathVisitsWithinAPixel)
{
    const ViewCase &c = GetParam();
    ProgramPath path;
    path.build(clusterWithLoners());
    PathDecimator::View view;
    view.centre = c.centre;
    view.scale = c.scale;
    view.size = QSizeF(400, 300);
    const PathDecimator::Result drawn = PathDecimator::decimate(path, view);
    const Drawing drawing(drawn, view.size);

    const QRectF screen(QPointF(0, 0), view.size);
    int checked = 0;
    // A few thousand segments spread over the program are enough.
    const int stride = std::max(1, path.segments().size() / 3000);
    for (int i = 0; i < path.segments().size(); i += stride) {
        const ProgramPath::Segment &s = path.segments().at(i);
        for (const ProgramPath::Point &p : {s.start, s.end}) {
            const QPointF pixel = view.map(p[0], p[1]);
            if (!screen.contains(pixel))
                continue;
            ++checked;
            ASSERT_LE(drawing.distance(pixel, true, false), 1.5)
                << "row " << s.row << " at " << pixel.x() << ", " << pixel.y();
        }
    }
    EXPECT_GT(checked, 0);
    // Nothing far outside the screen reaches the painter.
    for (const PathDecimator::Polyline &line : drawn.lines) {
        for (const QPointF &p : line.points)
            ASSERT_TRUE(screen.adjusted(-17, -17, 17, 17).contains(p)) << p.x() << ", " << p.y();
    }
    // The two short cuts far out are drawn as cuts, however small.
    int lonersSeen = 0;
    for (int i : {path.segmentOfRow(10002), path.segmentOfRow(20004)}) {
        ASSERT_GE(i, 0);
        const ProgramPath::Segment &s = path.segments().at(i);
        const QPointF pixel = view.map(s.start[0], s.start[1]);
        if (!screen.contains(pixel))
            continue;
        ++lonersSeen;
        EXPECT_LE(drawing.distance(pixel, false, true), 1.0) << "row " << s.row;
    }
    EXPECT_EQ(lonersSeen, c.lonersOnScreen);
}

INSTANTIATE_TEST_SUITE_P(Views, Decimation,
                         ::testing::Values(ViewCase{"whole_drawing", {500, 250}, 0.25, 2},
                                           ViewCase{"cluster_in_a_few_pixels_a_block", {0.5, 0.5}, 12, 0},
                                           ViewCase{"cluster_filling_the_screen", {0.5, 0.5}, 250, 0},
                                           ViewCase{"deep_into_the_cluster", {0.3, 0.1}, 40000, 0},
                                           ViewCase{"on_the_first_loner", {400.001, -300}, 20000, 1}),
                         [](const ::testing::TestParamInfo<ViewCase> &info) { return std::string(info.param.name); });

TEST(Decimation, ShrinksADenseClusterToWhatTheScreenHolds)
{
    ProgramPath path;
    path.build(clusterWithLoners());
    PathDecimator::View view;
    view.centre = QPointF(500, 250);
    view.scale = 0.25;
    view.size = QSizeF(400, 300);
    const PathDecimator::Result drawn = PathDecimator::decimate(path, view);
    // The cluster is a fraction of a pixel: its blocks become points.
    EXPECT_LT(drawn.points, 200);
    EXPECT_GT(drawn.blocksAsDots, 250);
    EXPECT_LT(drawn.segmentsVisited, 1000);

    // A few pixels a block: drawn from the blocks' sketches.
    view.centre = QPointF(0.5, 0.5);
    view.scale = 12;
    const PathDecimator::Result sketched = PathDecimator::decimate(path, view);
    EXPECT_GT(sketched.blocksSketched, 250);
    EXPECT_LT(sketched.segmentsVisited, 1000);

    // Only the blocks near a small rectangle are looked at.
    const QRectF only(399, -301, 2, 2);
    view.scale = 100;
    view.centre = QPointF(400, -300);
    const PathDecimator::Result part = PathDecimator::decimate(path, view, &only);
    EXPECT_LE(part.segmentsVisited, 3 * ProgramPath::kBlockSize);
    EXPECT_GT(part.points, 0);
}

} // namespace
