#ifndef PROGRAMPATH_H
#define PROGRAMPATH_H

#include "programrow.h"
#include "programrowsource.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <array>
#include <atomic>

// Where a program moves the machine and how long that takes, worked out
// from its rows without running it. The rows are followed once, in order,
// from the start point (the origin unless given), as the controller runs
// them: settings rows change the speeds of the moves after them, "Set Arc
// Para" the plane of the arcs after it; jumps and loops are not followed,
// "Exit" ends the path.
//
// Time model: every move runs on its own, one after the other, with a
// trapezoidal speed profile (accelerate at the acceleration, cruise at the
// speed, brake at the deceleration; a triangle when the distance is too
// short to reach the speed; an acceleration of 0 or less changes the speed
// at once). A single-axis row moves its axes at the same time, each with its
// own settings, and lasts as long as its slowest axis; "Sleep" adds its
// milliseconds; waiting rows add nothing. Defaults before any settings row:
// speed 20, acceleration and deceleration 200, arc plane XY, homing speed 50
// and acceleration 200. A move with a speed of 0 or less does nothing.
//
// A row whose parameter the compiler cannot read (text, or a fraction where
// a whole number belongs) is a gap: it moves nothing and changes no setting,
// it is listed in gaps() with the place where it stands, and the rows after
// it are followed as usual.
//
// Edits: after rows change, are inserted or removed, the path is worked out
// again from the first changed row only, until the machine state (position,
// settings, arc plane) at a row boundary equals the one the old path had
// there; the segments after that point are kept (their rows renumbered) and
// the run time adjusted by the difference. For that the state is kept at a
// checkpoint every kCheckpointRows rows.
//
// Segments are grouped in blocks of kBlockSize consecutive segments, each
// with its XY bounding box: the spatial index the preview and rowNear() use
// to skip what lies outside a region or is smaller than a pixel.
class ProgramPath
{
public:
    using Point = std::array<double, 3>;   // X, Y, Z

    static constexpr int kBlockSize = 64;
    static constexpr int kCheckpointRows = 256;

    enum class Kind : quint8 {
        Rapid,   // single-axis positioning ("Start Single Abs/Rel", homing)
        Line,    // line interpolation, drawn as a cut
        Arc,     // arc interpolation, drawn as a cut
    };

    // One move as a whole. The path does not keep moves in this form (see
    // segment()): it is worked out from what is kept, on each call.
    struct Segment
    {
        int row = 0;
        Kind kind = Kind::Rapid;
        Point start{};
        Point end{};
        // Arcs: the plane's axes (a lower than b), the centre in them, the
        // radius at start and end (they differ when the end point lies at
        // another distance from the centre: the radius then changes evenly),
        // the angle of the start and the sweep in radians, positive counter-
        // clockwise, negative clockwise (looking with axis a to the right and
        // b up). Other moves: axes 0 and 1, the rest 0.
        int axisA = 0;
        int axisB = 1;
        double centreA = 0;
        double centreB = 0;
        double radiusStart = 0;
        double radiusEnd = 0;
        double startAngle = 0;
        double sweep = 0;
        double length = 0;    // path length
        double seconds = 0;   // estimated duration

        bool isCut() const { return kind != Kind::Rapid; }
        // An arc that lies in the XY plane with one radius: drawn as a true arc.
        bool isCircularInXY() const;
        // The XY extent of the segment (arcs included).
        QRectF xyBox() const;
    };

    // A row that cannot be read, and where the machine stands when it comes.
    struct Gap
    {
        int row = 0;
        Point at{};
    };

    // Works out the path of rows.
    void build(const QVector<ProgramRow> &rows);
    void build(const ProgramRowSource &source, Point start = {});

    // How a long piece of work is watched and stopped from another thread:
    // rowsDone counts the rows followed so far (of rowsToDo); once cancelled
    // is set the work stops soon (within a few hundred rows) and reports it.
    struct Control
    {
        std::atomic<bool> cancelled{false};
        std::atomic<int> rowsDone{0};
        std::atomic<int> rowsToDo{0};
    };
    // As build() above; false when control was cancelled (the path is then
    // left valid but incomplete, and must be built again before use).
    bool build(const ProgramRowSource &source, Point start, Control *control);

    // Brings the path up to date with source after an edit: rows first..last
    // changed in place; count rows inserted at first; count rows removed from
    // first (source already holds the new rows).
    void rowsChanged(const ProgramRowSource &source, int first, int last);
    void rowsInserted(const ProgramRowSource &source, int first, int count);
    void rowsRemoved(const ProgramRowSource &source, int first, int count);
    // The oldCount rows from first were replaced by newCount rows.
    void rowsReplaced(const ProgramRowSource &source, int first, int oldCount, int newCount);

    enum class Outcome {
        Done,
        Cancelled,    // control was cancelled: see rowsReplaced()
        OverBudget,   // nothing changed: the work would exceed the budget
    };
    // What an update may cost when it must stay short: the rows followed
    // again, and the segments after the change that move or are renumbered.
    struct Budget
    {
        int rows = 2048;
        int movedSegments = 4096;
    };
    // rowsReplaced() watched by control (may be null) and, when budget is
    // given, done only if it fits the budget; otherwise the path is left as
    // it was and OverBudget is returned. Cancelled while the rows are being
    // followed (before anything is changed), the path is left as it was for
    // the old rows; once the new moves are being put in, the update is
    // finished whatever control says. An edit that does not fit the path is
    // a whole build, which a cancel leaves empty (rowCount() 0).
    Outcome rowsReplaced(const ProgramRowSource &source, int first, int oldCount, int newCount, Control *control,
                         const Budget *budget);

    // The moves in order; segment(i) works the i-th out whole.
    int segmentCount() const { return m_moves.size(); }
    Segment segment(int i) const;
    // The moves as a list of values (nothing is copied: each is worked out
    // when it is read), for loops and tests.
    class Segments
    {
    public:
        class const_iterator
        {
        public:
            const_iterator(const ProgramPath *path, int i) : m_path(path), m_i(i) {}
            Segment operator*() const { return m_path->segment(m_i); }
            const_iterator &operator++()
            {
                ++m_i;
                return *this;
            }
            bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }
            bool operator==(const const_iterator &o) const { return m_i == o.m_i; }

        private:
            const ProgramPath *m_path;
            int m_i;
        };
        explicit Segments(const ProgramPath *path) : m_path(path) {}
        int size() const { return m_path->segmentCount(); }
        bool isEmpty() const { return size() == 0; }
        Segment at(int i) const { return m_path->segment(i); }
        Segment operator[](int i) const { return m_path->segment(i); }
        Segment first() const { return at(0); }
        Segment last() const { return at(size() - 1); }
        const_iterator begin() const { return const_iterator(m_path, 0); }
        const_iterator end() const { return const_iterator(m_path, size()); }

    private:
        const ProgramPath *m_path;
    };
    Segments segments() const { return Segments(this); }
    const QVector<Gap> &gaps() const { return m_gaps; }
    // Estimated run time: moves plus sleeps.
    double totalSeconds() const { return m_totalSeconds; }
    // Where the path starts.
    Point startPoint() const { return m_start; }
    // The rows the path was worked out from.
    int rowCount() const { return m_rowCount; }
    // A path of no moves with this one's start, bounds and run time: what a
    // view shows of it while the path itself is being changed elsewhere.
    ProgramPath outline() const;
    // The XY extent of the path and its start point.
    QRectF xyBounds() const { return m_bounds; }
    // Bytes held by the path, by part (for measuring).
    struct Memory
    {
        qint64 moves = 0;         // the moves and what only arcs need
        qint64 blocks = 0;        // block boxes, kinds and sketches
        qint64 checkpoints = 0;
        qint64 gaps = 0;
        qint64 total() const { return moves + blocks + checkpoints + gaps; }
    };
    Memory memoryBytes() const;
    // Rows worked out by the last build or update (for tests and traces).
    int rowsLastWorkedOut() const { return m_rowsWorkedOut; }
    // What the last update changed in the XY view: everything (after a build,
    // or an update that changed the number of segments), or what lies in
    // changedBox() (the blocks it touched before and after, and the gaps),
    // or nothing drawn at all (changedSomething() false).
    bool changedEverything() const { return m_changedEverything; }
    bool changedSomething() const { return m_changedEverything || m_changedSome; }
    QRectF changedBox() const { return m_changedBox; }

    // The bounding box of segments [i * kBlockSize, (i + 1) * kBlockSize).
    const QVector<QRectF> &blockBounds() const { return m_blockBounds; }
    // Whether block i holds a cut (line or arc) and whether it holds a rapid.
    bool blockHasCut(int i) const { return m_blockKinds.at(i) & 2; }
    bool blockHasRapid(int i) const { return m_blockKinds.at(i) & 1; }

    // A block drawn small: its XY polyline with points kSketchCells apart
    // across the block's larger side (every place its segments pass lies
    // within one such step of a point), for a screen on which the whole
    // block takes at most kSketchCells pixels. A point is kept as its place
    // in the block's box in steps of 1/32767 of each side (well below a
    // pixel at that size).
    static constexpr int kSketchCells = 16;
    struct SketchPoint
    {
        static constexpr int kSteps = 0x7fff;
        quint16 x = 0;   // bit 15: the move that reaches it is a cut
        quint16 y = 0;   // bit 15: a polyline starts here

        static SketchPoint make(const QPointF &at, const QRectF &box, bool cut, bool start);
        QPointF at(const QRectF &box) const
        {
            return QPointF(box.left() + (x & kSteps) * (box.width() / kSteps),
                           box.top() + (y & kSteps) * (box.height() / kSteps));
        }
        bool cut() const { return (x & 0x8000) != 0; }   // the kind of the move that reaches it
        bool start() const { return (y & 0x8000) != 0; }   // a polyline starts here
    };
    const QVector<SketchPoint> &blockSketch(int i) const { return m_blockSketches.at(i); }

    // The index into segments() of the segment of row (a row makes at most
    // one), or -1.
    int segmentOfRow(int row) const;
    // The row of the segment passing nearest to xy in the XY view, if it
    // passes within tolerance; -1 otherwise.
    int rowNear(const QPointF &xy, double tolerance) const;

    // The segment in the XY view as a polyline; arcs are cut into pieces of
    // at most maxStep radians.
    static QVector<QPointF> xyPolyline(const Segment &segment, double maxStep = 0.1);
    // Seconds for a move of distance with a trapezoidal profile.
    static double trapezoidSeconds(double distance, double speed, double acceleration, double deceleration);

    struct Motion
    {
        double speed = 20;
        double acc = 200;
        double dec = 200;
        bool operator==(const Motion &o) const { return speed == o.speed && acc == o.acc && dec == o.dec; }
    };
    // The machine as the rows leave it, before row `row`.
    struct State
    {
        int row = 0;
        double seconds = 0;   // run time of the rows before
        Point pos{};
        Motion single[3];
        Motion line;
        Motion arc;
        Motion home[3] = {{50, 200, 200}, {50, 200, 200}, {50, 200, 200}};
        int arcPlane = 3;
        bool ended = false;
        // Where the last move ended (the start point before any): where
        // the next one starts unless a move too short to keep (a homing of
        // an axis already at zero) changed pos meanwhile.
        Point lastEnd{};
        // Same position, settings and plane, and the same last end (row and
        // time aside).
        bool sameMachine(const State &o) const;
    };

private:
    // Works rows out from the checkpoint at or before first, with rows
    // first..lastNew new and delta rows more than before, and splices the
    // result in.
    Outcome update(const ProgramRowSource &source, int first, int lastNew, int delta, Control *control = nullptr,
                   const Budget *budget = nullptr);
    // The boxes of the blocks holding segments [firstSegment, endSegment),
    // the blocks' count and the bounds; false when control was cancelled.
    bool rebuildBlocks(int firstSegment, int endSegment, Control *control = nullptr);

public:
    // How a move is kept: its end, duration and row; its start is where
    // the move before ended (or the start point) unless OwnStart is set
    // (then in m_starts); an arc's centre and sweep are in m_arcs, and its
    // plane in the flags. Its length is worked out from these.
    struct Move
    {
        Point end{};
        double seconds = 0;
        qint32 row = 0;
        Kind kind = Kind::Rapid;
        quint8 flags = 0;   // bits 0-1 the arc's plane (0 XY, 1 XZ, 2 YZ); OwnStart
    };
    static constexpr quint8 OwnStart = 4;
    struct ArcData
    {
        double centreA = 0;
        double centreB = 0;
        double sweep = 0;
    };
    // Per block: which of its moves are arcs and which have their own
    // start (bit i for move i of the block), and how many of each come in
    // the blocks before: where their data lies in m_arcs and m_starts.
    struct BlockIndex
    {
        quint64 arcs = 0;
        quint64 starts = 0;
        int firstArc = 0;
        int firstStart = 0;
    };

private:
    // Where the data of moves from i on lies in m_arcs and m_starts.
    int arcsBefore(int i) const;
    int startsBefore(int i) const;
    // The masks of blocks [firstBlock, lastBlock) and the counts of all.
    void indexBlocks(int firstBlock, int lastBlock);

    QVector<Move> m_moves;
    QVector<ArcData> m_arcs;
    QVector<Point> m_starts;
    QVector<BlockIndex> m_blockIndex;
    QVector<Gap> m_gaps;
    QVector<State> m_checkpoints;   // by row, the first at row 0
    QVector<QRectF> m_blockBounds;
    QVector<quint8> m_blockKinds;   // bit 0 rapid, bit 1 cut
    QVector<QVector<SketchPoint>> m_blockSketches;
    double m_totalSeconds = 0;
    QRectF m_bounds;
    Point m_start{};
    int m_rowCount = 0;
    int m_rowsWorkedOut = 0;
    bool m_changedEverything = true;
    QRectF m_changedBox;
    bool m_changedSome = false;
};

Q_DECLARE_TYPEINFO(ProgramPath::Segment, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::Move, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::ArcData, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::BlockIndex, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::Gap, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::State, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(ProgramPath::SketchPoint, Q_PRIMITIVE_TYPE);

#endif
