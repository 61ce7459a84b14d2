/*
 * Works out the tool's path by following a program's rows the way the controller would, with the
 * time it takes, and keeps that path up to date when rows are edited. step() applies one row to a
 * State, and follow() runs step() over rows while saving a State now and then as a checkpoint.
 * build() follows the whole program; update() restarts at the checkpoint before an edit and stops
 * once the machine matches an old checkpoint again. Moves are stored compactly, with arc data and
 * unusual starts in side arrays, and segment() puts a full Segment back together. Moves are
 * grouped in blocks whose index, bounds and sketches rebuildBlocks() must refresh after each
 * change to the moves, since segment() finds the side data through that index.
 */
#include "programpath.h"

#include "programfunction.h"
#include "programnumber.h"

#include "rowvectorsource.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kHalfPi = 1.5707963267948966192313216916398;
// Moves no longer than this are dropped, radii shorter than this mean there is no circle, and arc
// ends closer than this count as the same point.
constexpr double kEps = 1e-6;

using Point = ProgramPath::Point;
using Segment = ProgramPath::Segment;
using State = ProgramPath::State;
using Kind = ProgramPath::Kind;

// Values as the compiler encodes them: whole numbers in base 10, reals as
// single-precision numbers, an empty cell as 0. A cell that cannot be read
// so (text, or a fraction where a whole number belongs) marks its row as a
// gap.
struct Reader
{
    // Points at the row's own cells, so a Reader must not outlive its row.
    const QString *t;
    // Once set it stays set, so a caller can read several cells and test it once before it changes
    // the machine.
    bool bad = false;

    bool blank(const QString &text) const { return text.trimmed().isEmpty(); }

    int intAt(int i)
    {
        bool ok = false;
        const int v = ProgramNumber::toInt(t[i], &ok);
        if (ok)
            return v;
        bad = bad || !blank(t[i]);
        return 0;
    }

    double realAt(int i)
    {
        bool ok = false;
        const float v = ProgramNumber::toFloat(t[i], &ok);
        if (ok && std::isfinite(v))
            return double(v);
        // ok can still be true here when the cell gave a number that is not finite; such a row is
        // a gap too, while a blank cell reads as 0 without a mark.
        bad = bad || !blank(t[i]) || ok;
        return 0.0;
    }
};

// Bit n of mask stands for axis n, so 5 (binary 101) gives axes 0 and 2. The lower axis always
// comes first. For any other mask a and b are left untouched.
bool twoAxes(int mask, int &a, int &b)
{
    switch (mask) {
    case 3: a = 0; b = 1; return true;
    case 5: a = 0; b = 2; return true;
    case 6: a = 1; b = 2; return true;
    default: return false;
    }
}

double distance(const Point &p, const Point &q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Shortest distance from p to the pieces of line. A single point is measured directly, and an
// empty line gives infinity, so it can never be the nearest.
double distanceToPolyline(const QPointF &p, const QVector<QPointF> &line)
{
    if (line.size() == 1)
        return QLineF(p, line.first()).length();
    double best = std::numeric_limits<double>::infinity();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line.at(i - 1), b = line.at(i);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // Where p projects onto the piece, 0 at a and 1 at b. For a = (0,0), b = (10,0) and p =
        // (13,4) it is 1.3, clamped to 1 below, so the distance is taken to b and is 5. A piece of
        // no length uses its point a.
        double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, QLineF(p, a + t * ab).length());
    }
    return best;
}

using Move = ProgramPath::Move;
using ArcData = ProgramPath::ArcData;
// A large program has a move for every other row or so: what one takes counts.
static_assert(sizeof(Move) == 40, "a move is kept in 40 bytes");

// What one pass over rows produces: the moves as the path keeps them.
struct Run
{
    QVector<Move> moves;
    // One entry per arc move, in the order of the moves. A move holds no index into it; the place
    // is found by counting the arcs before it.
    QVector<ArcData> arcs;
    QVector<Point> starts;   // of the moves that do not start where the last one ended
    QVector<ProgramPath::Gap> gaps;
    QVector<State> checkpoints;
};

// Packs an axis pair into a number from 0 to 2. The numbering must match the rows of kAxes in
// segment(), which turns it back into axes.
int planeOf(int axisA, int axisB)
{
    return axisA == 0 ? (axisB == 1 ? 0 : 1) : 2;
}

// Adds the segment to the run time and stores it in compact form. A start is normally implied by
// the end of the move before, so it is stored only when the two differ.
void addSegment(State &s, Run &out, const Segment &segment)
{
    s.seconds += segment.seconds;
    Move m;
    m.end = segment.end;
    m.seconds = segment.seconds;
    m.row = segment.row;
    m.kind = segment.kind;
    if (segment.kind == Kind::Arc) {
        // Assigned, not or-ed, so it has to come before OwnStart is added below.
        m.flags = quint8(planeOf(segment.axisA, segment.axisB));
        out.arcs.append({segment.centreA, segment.centreB, segment.sweep});
    }
    // Compared exactly, because segment() will use the previous end as the start without any
    // correction. They differ, for instance, after a homing too short to give a move: it sets the
    // axis to 0 but leaves lastEnd alone.
    if (segment.start != s.lastEnd) {
        m.flags |= ProgramPath::OwnStart;
        out.starts.append(segment.start);
    }
    s.lastEnd = segment.end;
    out.moves.append(m);
}

// Follows one row: moves the machine, changes its settings or ends the
// program, as the controller would.
void step(State &st, const ProgramRow &row, int r, Run &out)
{
    // In each case the cells are read first and the machine is changed only if they could all be
    // read, so a row that becomes a gap leaves position, settings and time as they were. A row
    // adds at most one move, and the lookups by row rely on that.
    Reader in{row.texts};
    Point &pos = st.pos;
    switch (programFunction(row.code)) {
    case ProgramFunction::SetSinglePara: {
        const int axis = in.intAt(0);
        const ProgramPath::Motion m{in.realAt(1), in.realAt(2), in.realAt(3)};
        // A readable axis number outside 0 to 2 is skipped without marking a gap.
        if (!in.bad && axis >= 0 && axis < 3)
            st.single[axis] = m;
        break;
    }
    case ProgramFunction::SetHomePara: {
        const int axis = in.intAt(0);
        const double speed = in.realAt(1), acc = in.realAt(2);
        // Homing has a single acceleration value, used both for speeding up and for slowing down.
        if (!in.bad && axis >= 0 && axis < 3)
            st.home[axis] = {speed, acc, acc};
        break;
    }
    case ProgramFunction::SetLinePara: {
        const ProgramPath::Motion m{in.realAt(0), in.realAt(1), in.realAt(2)};
        if (!in.bad)
            st.line = m;
        break;
    }
    case ProgramFunction::SetArcPara: {
        // Only the low three bits count. Whether they name exactly two axes is tested when an arc
        // row uses the plane.
        const int plane = in.intAt(0) & 7;
        const ProgramPath::Motion m{in.realAt(1), in.realAt(2), in.realAt(3)};
        if (!in.bad) {
            st.arcPlane = plane;
            st.arc = m;
        }
        break;
    }
    case ProgramFunction::StartSingleRel:
    case ProgramFunction::StartSingleAbs: {
        const int mask = in.intAt(0) & 7;
        Segment s;
        s.row = r;
        s.kind = Kind::Rapid;
        s.start = pos;
        s.end = pos;
        for (int a = 0; a < 3; ++a) {
            // An axis that is not selected or has no speed set stays where it is. Its cell is not
            // read, so text in it does not make the row a gap.
            if (!(mask & (1 << a)) || !(st.single[a].speed > 0))
                continue;
            const double value = in.realAt(1 + a);
            s.end[a] = row.code == functionCode(ProgramFunction::StartSingleAbs) ? value : pos[a] + value;
            // The axes start together and each runs with its own settings, so the row takes as
            // long as its slowest axis: 2 s on one and 3 s on another make 3 s.
            s.seconds = std::max(s.seconds, ProgramPath::trapezoidSeconds(std::fabs(s.end[a] - pos[a]),
                                                                          st.single[a].speed, st.single[a].acc,
                                                                          st.single[a].dec));
        }
        if (in.bad)
            break;
        s.length = distance(s.start, s.end);
        // pos changes only together with an added segment, so a move this short leaves no trace.
        if (s.length > kEps) {
            pos = s.end;
            addSegment(st, out, s);
        }
        break;
    }
    case ProgramFunction::StartSingleHome: {
        const int axis = in.intAt(0);
        const double given = in.realAt(1);
        if (in.bad || axis < 0 || axis >= 3)
            break;
        // A speed in the row goes before the one set for homing; a blank, zero or negative cell
        // falls back to the set one. With neither, the row does nothing.
        const double speed = given > 0 ? given : st.home[axis].speed;
        if (!(speed > 0))
            break;
        Segment s;
        s.row = r;
        s.kind = Kind::Rapid;
        s.start = pos;
        s.end = pos;
        s.end[axis] = 0;   // where the axis ends is its new zero
        s.length = std::fabs(pos[axis]);
        s.seconds = ProgramPath::trapezoidSeconds(s.length, speed, st.home[axis].acc, st.home[axis].acc);
        // Set even when the move is too short to be added, so that the axis stands at exactly 0.
        // The next segment then starts away from lastEnd and gets a start of its own.
        pos = s.end;
        if (s.length > kEps)
            addSegment(st, out, s);
        break;
    }
    case ProgramFunction::Start2LineInter:
    case ProgramFunction::Start3LineInter: {
        // Starting from pos keeps the axis that a two-axis line does not name where it is.
        Point target = pos;
        if (row.code == functionCode(ProgramFunction::Start2LineInter)) {
            int a = 0, b = 0;
            const int mask = in.intAt(0);
            if (in.bad)
                break;
            if (!twoAxes(mask, a, b))
                break;
            target[a] = in.realAt(1);
            target[b] = in.realAt(2);
        } else {
            target = {in.realAt(0), in.realAt(1), in.realAt(2)};
        }
        if (in.bad || !(st.line.speed > 0))
            break;
        Segment s;
        s.row = r;
        s.kind = Kind::Line;
        s.start = pos;
        s.end = target;
        s.length = distance(pos, target);
        s.seconds = ProgramPath::trapezoidSeconds(s.length, st.line.speed, st.line.acc, st.line.dec);
        if (s.length > kEps) {
            pos = target;
            addSegment(st, out, s);
        }
        break;
    }
    case ProgramFunction::Start2ArcCW:
    case ProgramFunction::Start2ArcCCW: {
        const double endA = in.realAt(0), endB = in.realAt(1);
        const double cA = in.realAt(2), cB = in.realAt(3);
        int a = 0, b = 0;
        // The plane comes from the last arc settings row, not from this one. Without a plane of
        // two axes, or without a speed, the arc adds no move.
        if (in.bad || !twoAxes(st.arcPlane, a, b) || !(st.arc.speed > 0))
            break;
        const bool ccw = row.code == functionCode(ProgramFunction::Start2ArcCCW);
        Segment s;
        s.row = r;
        s.start = pos;
        s.end = pos;
        s.end[a] = endA;
        s.end[b] = endB;
        s.axisA = a;
        s.axisB = b;
        s.centreA = cA;
        s.centreB = cB;
        // The centre is given apart from the ends, so the two radii may differ. The radius then
        // changes evenly along the sweep from r0 to r1, and all code that draws or measures the
        // arc must follow the same rule.
        const double r0 = std::hypot(pos[a] - cA, pos[b] - cB);
        const double r1 = std::hypot(endA - cA, endB - cB);
        if (r0 < kEps || r1 < kEps) {
            // No circle to follow: the controller runs straight to the end.
            s.kind = Kind::Line;
            s.length = distance(s.start, s.end);
        } else {
            const double t0 = std::atan2(pos[b] - cB, pos[a] - cA);
            const double t1 = std::atan2(endB - cB, endA - cA);
            double sweep;
            if (std::hypot(endA - pos[a], endB - pos[b]) < kEps) {
                sweep = kTwoPi;   // back to the start: a full circle
            } else {
                // fmod keeps the sign of its first operand, hence the correction below. From 90°
                // to 0°, clockwise gives 90 - 0 = 90°; counterclockwise gives 0 - 90 = -90°, which
                // becomes 270°.
                sweep = std::fmod(ccw ? t1 - t0 : t0 - t1, kTwoPi);
                // Zero is included: different ends that lie in the same direction from the centre
                // count as a full turn.
                if (sweep <= 0)
                    sweep += kTwoPi;
            }
            s.kind = Kind::Arc;
            s.radiusStart = r0;
            s.radiusEnd = r1;
            s.startAngle = t0;
            // The sign carries the direction, positive for counterclockwise, so later code needs
            // no separate flag.
            s.sweep = ccw ? sweep : -sweep;
            // Turn times mean radius: a quarter turn from radius 10 to 12 is 1.5708 * 11, about
            // 17.28.
            s.length = sweep * (r0 + r1) / 2;
        }
        s.seconds = ProgramPath::trapezoidSeconds(s.length, st.arc.speed, st.arc.acc, st.arc.dec);
        if (s.length > kEps) {
            pos = s.end;
            addSegment(st, out, s);
        }
        break;
    }
    case ProgramFunction::Sleep: {
        const int ms = in.intAt(0);
        // The cell is in milliseconds, so 2500 adds 2.5 s. A negative wait adds nothing. The wait
        // is in the run time but belongs to no move.
        if (!in.bad)
            st.seconds += std::max(0, ms) / 1000.0;
        break;
    }
    case ProgramFunction::Exit:
        // follow() tests this before the next row, so rows after it add neither moves nor time.
        st.ended = true;   // the program ends here
        break;
    // Rows of other functions move nothing and take no time here, and since their cells are not
    // read they are never gaps.
    default:
        break;
    }
    if (in.bad)
        out.gaps.append({r, pos});
}

// Follows rows from..n from state, keeping a checkpoint every
// kCheckpointRows rows. Stops at the end, at "Exit", or when stop(row,
// state) says the rest is known.
// Returns the row it stopped before, or -1 when control was cancelled.
template <typename Stop>
int follow(const ProgramRowSource &source, int from, State &state, Run &out, Stop stop,
           ProgramPath::Control *control = nullptr)
{
    const int n = source.rowCount();
    int r = from;
    for (; r < n && !state.ended; ++r) {
        // Asked before a checkpoint is made. When update() stops at a row whose old checkpoint
        // matches, that old one is kept and must not be doubled by a new one for the same row.
        if (stop(r, state))
            break;
        // Counted from the starting row, so the first row followed always gets a checkpoint.
        // update() relies on this: the new run replaces the checkpoint it started from.
        if ((r - from) % ProgramPath::kCheckpointRows == 0) {
            if (control != nullptr) {
                // Relaxed order is enough, as the counter only reports progress and no other data
                // is handed over through it.
                control->rowsDone.store(r - from, std::memory_order_relaxed);
                if (control->cancelled.load(std::memory_order_relaxed))
                    return -1;
            }
            // A checkpoint holds the machine as it stands before its row is carried out, so
            // following can resume with that same row.
            state.row = r;
            out.checkpoints.append(state);
        }
        step(state, source.rowAt(r), r, out);
    }
    state.row = r;
    return r;
}

// Replaces v[a, b) with with.
template <typename T>
void splice(QVector<T> &v, int a, int b, const QVector<T> &with)
{
    // Only the difference in length is inserted or removed, so the items from b on shift once at
    // most: putting 5 items in place of 3 inserts 2 at b, then copies all 5 from a. Needs 0 <= a
    // <= b <= v.size().
    const int old = b - a;
    const int now = with.size();
    if (now > old)
        v.insert(b, now - old, T());
    else if (now < old)
        v.remove(a + now, old - now);
    std::copy(with.cbegin(), with.cend(), v.begin() + a);
}

// Needs v sorted by row, which holds because rows are followed upwards. Gives v.size() when no
// item is that far down, so the result also serves as the end of a range.
template <typename T>
int firstAtOrAfterRow(const QVector<T> &v, int row)
{
    return int(std::lower_bound(v.cbegin(), v.cend(), row, [](const T &item, int r) { return item.row < r; }) -
               v.cbegin());
}

// A sketch point in full precision, used while points are thinned out; it is packed only at the
// end. start marks the first point of a polyline, cut the kind of move that leads along it.
struct RawSketchPoint
{
    QPointF at;
    bool cut;
    bool start;
};

// The polyline of segments [from, to) with points at least step apart, the
// ends of polylines kept, as places in box.
QVector<ProgramPath::SketchPoint> sketch(const Segment *from, const Segment *to, double step, const QRectF &box)
{
    QVector<RawSketchPoint> out;
    // The latest point left out for lying too close to the last kept one. If the polyline ends
    // there it is added after all, so thinning never shortens a line.
    QPointF pending;
    bool hasPending = false;
    auto keep = [&](const QPointF &p, bool cut, bool start) {
        if (start) {
            if (hasPending)
                out.append({pending, out.constLast().cut, false});
            hasPending = false;
            if (!out.isEmpty() && out.constLast().at == p && out.constLast().cut == cut)
                return;   // goes on where the last one ended
            out.append({p, cut, true});
            return;
        }
        // There is always a last point here, because the first segment calls keep() with start set
        // before any other point.
        const QPointF &last = out.constLast().at;
        // Measured by the larger of the x and y offsets, the same way the step is derived from the
        // longer side of the block's box.
        if (std::max(std::fabs(p.x() - last.x()), std::fabs(p.y() - last.y())) >= step) {
            out.append({p, cut, false});
            hasPending = false;
        } else {
            pending = p;
            hasPending = true;
        }
    };
    QPointF end;
    bool cut = false;
    for (const Segment *s = from; s != to; ++s) {
        const QPointF start(s->start[0], s->start[1]);
        // Only X and Y are compared, so a move of Z alone does not break a polyline unless it
        // changes between cut and no cut.
        const bool startsRun = out.isEmpty() || s->isCut() != cut || start != end;
        if (startsRun) {
            // Where the last run ended counts, then the new one starts.
            keep(start, s->isCut(), true);
        }
        cut = s->isCut();
        if (s->kind == Kind::Arc) {
            const double radius = std::max(s->radiusStart, s->radiusEnd);
            // As many pieces as steps fit along the arc, at most 64: half a turn of radius 10 with
            // step 1 is 31.4 long and gives 32. With step 0 only the end point is added.
            const int pieces = step > 0 ? std::min(64, int(std::ceil(std::fabs(s->sweep) * radius / step))) : 1;
            for (int i = 1; i < pieces; ++i) {
                const double u = double(i) / pieces;
                const double angle = s->startAngle + s->sweep * u;
                const double r = s->radiusStart + (s->radiusEnd - s->radiusStart) * u;
                Point p = s->start;
                p[s->axisA] = s->centreA + r * std::cos(angle);
                p[s->axisB] = s->centreB + r * std::sin(angle);
                keep(QPointF(p[0], p[1]), cut, false);
            }
        }
        end = QPointF(s->end[0], s->end[1]);
        keep(end, cut, false);
    }
    if (hasPending)
        out.append({pending, cut, false});
    QVector<ProgramPath::SketchPoint> packed;
    packed.reserve(out.size());
    // Packed relative to box, so the points can only be read back with the same box, the block's
    // bounds.
    for (const RawSketchPoint &p : qAsConst(out))
        packed.append(ProgramPath::SketchPoint::make(p.at, box, p.cut, p.start));
    return packed;
}

} // namespace

// Leaves out row and seconds on purpose. An edit that only shifts rows or changes the time still
// matches an old checkpoint, and update() corrects those two afterwards.
bool ProgramPath::State::sameMachine(const State &o) const
{
    for (int a = 0; a < 3; ++a) {
        if (!(single[a] == o.single[a]) || !(home[a] == o.home[a]))
            return false;
    }
    // lastEnd has to match as well: the first move kept after an edit may take its start from the
    // end of the move before it.
    return pos == o.pos && line == o.line && arc == o.arc && arcPlane == o.arcPlane && ended == o.ended &&
           lastEnd == o.lastEnd;
}

ProgramPath::SketchPoint ProgramPath::SketchPoint::make(const QPointF &at, const QRectF &box, bool cut, bool start)
{
    // Places an offset on a scale from 0 to kSteps, so half way along a side gives kSteps / 2,
    // rounded. A box without extent in one direction gives 0 there instead of dividing by zero.
    const auto steps = [](double offset, double side) {
        if (!(side > 0))
            return 0;
        return int(std::lround(std::max(0.0, std::min(double(kSteps), offset / side * kSteps))));
    };
    SketchPoint p;
    // The top bit of x carries cut and that of y carries start, so kSteps must not exceed 0x7fff.
    p.x = quint16(steps(at.x() - box.left(), box.width()) | (cut ? 0x8000 : 0));
    p.y = quint16(steps(at.y() - box.top(), box.height()) | (start ? 0x8000 : 0));
    return p;
}

// Number of arcs among the moves before i, which is also where the data of move i lies in m_arcs
// if it is an arc. i may equal the number of moves, and the result is then the end of m_arcs.
int ProgramPath::arcsBefore(int i) const
{
    if (i >= m_moves.size())
        return m_arcs.size();
    const BlockIndex &b = m_blockIndex.at(i / kBlockSize);
    // The mask keeps the bits of the moves before i in its block: at offset 5 it is binary 11111,
    // at offset 0 it is empty and only firstArc counts.
    return b.firstArc + qPopulationCount(b.arcs & ((quint64(1) << (i % kBlockSize)) - 1));
}

int ProgramPath::startsBefore(int i) const
{
    if (i >= m_moves.size())
        return m_starts.size();
    const BlockIndex &b = m_blockIndex.at(i / kBlockSize);
    return b.firstStart + qPopulationCount(b.starts & ((quint64(1) << (i % kBlockSize)) - 1));
}

// Rebuilds the full segment from the compact move. The block index must be up to date, as the arc
// data and own starts are found by counting through it.
ProgramPath::Segment ProgramPath::segment(int i) const
{
    const Move &m = m_moves.at(i);
    Segment s;
    s.row = m.row;
    s.kind = m.kind;
    s.end = m.end;
    s.seconds = m.seconds;
    if (m.flags & OwnStart)
        s.start = m_starts.at(startsBefore(i));
    else
        s.start = i == 0 ? m_start : m_moves.at(i - 1).end;
    if (m.kind != Kind::Arc) {
        s.length = distance(s.start, s.end);
        return s;
    }
    // As the arc was worked out from the row: the radii and the start
    // angle from the ends and the centre.
    static constexpr int kAxes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    const ArcData &arc = m_arcs.at(arcsBefore(i));
    const int a = kAxes[m.flags & 3][0], b = kAxes[m.flags & 3][1];
    s.axisA = a;
    s.axisB = b;
    s.centreA = arc.centreA;
    s.centreB = arc.centreB;
    // Stored rather than derived, since the ends alone cannot tell a full circle from no turn, nor
    // one direction from the other.
    s.sweep = arc.sweep;
    s.radiusStart = std::hypot(s.start[a] - arc.centreA, s.start[b] - arc.centreB);
    s.radiusEnd = std::hypot(s.end[a] - arc.centreA, s.end[b] - arc.centreB);
    s.startAngle = std::atan2(s.start[b] - arc.centreB, s.start[a] - arc.centreA);
    s.length = std::fabs(arc.sweep) * (s.radiusStart + s.radiusEnd) / 2;
    return s;
}

// True only for an arc of constant radius in the XY plane; xyBox() may then work with quarter
// points instead of sampling.
bool ProgramPath::Segment::isCircularInXY() const
{
    return kind == Kind::Arc && axisA == 0 && axisB == 1 && std::fabs(radiusStart - radiusEnd) < kEps;
}

QRectF ProgramPath::Segment::xyBox() const
{
    double x0 = std::min(start[0], end[0]), x1 = std::max(start[0], end[0]);
    double y0 = std::min(start[1], end[1]), y1 = std::max(start[1], end[1]);
    if (kind == Kind::Arc) {
        if (isCircularInXY()) {
            // The ends, and every quarter point the sweep passes.
            for (int k = 0; k < 4; ++k) {
                const double angle = k * kHalfPi;
                // The turn from the start to this quarter point in the direction of travel. With a
                // start at 45° and a sweep of +90°, the point at 90° is 45° away and counts; the
                // point at 0° gives -45°, so 315°, and is skipped.
                double d = std::fmod(sweep > 0 ? angle - startAngle : startAngle - angle, kTwoPi);
                if (d < 0)
                    d += kTwoPi;
                if (d > std::fabs(sweep))
                    continue;
                const double x = centreA + radiusStart * std::cos(angle);
                const double y = centreB + radiusStart * std::sin(angle);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        } else {
            // With a changing radius, or in a plane with Z, the extremes need not lie at quarter
            // points, so the box is taken from points at most 0.2 radians apart.
            for (const QPointF &p : xyPolyline(*this, 0.2)) {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
        }
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

double ProgramPath::trapezoidSeconds(double distance, double speed, double acceleration, double deceleration)
{
    // Written as negated comparisons so that a NaN also gives 0.
    if (!(distance > 0) || !(speed > 0))
        return 0;
    // An acceleration of 0 or less reaches the speed at once.
    const double accDistance = acceleration > 0 ? speed * speed / (2 * acceleration) : 0;
    const double decDistance = deceleration > 0 ? speed * speed / (2 * deceleration) : 0;
    const double accTime = acceleration > 0 ? speed / acceleration : 0;
    const double decTime = deceleration > 0 ? speed / deceleration : 0;
    // The set speed is reached. Distance 100 at speed 10 with both accelerations 10 needs 5 to
    // speed up and 5 to slow down, 1 s each; the other 90 take 9 s, together 11 s.
    if (accDistance + decDistance <= distance)
        return accTime + decTime + (distance - accDistance - decDistance) / speed;
    // Triangle: the peak speed v solves v²/2a + v²/2d = distance.
    const double inverse = (acceleration > 0 ? 1 / acceleration : 0) + (deceleration > 0 ? 1 / deceleration : 0);
    // inverse is above 0 here, since without either acceleration the branch above has returned.
    // For distance 5 with both accelerations 10 it is 0.2, the peak is √50, about 7.07, and the
    // time about 1.41 s.
    const double peak = std::sqrt(2 * distance / inverse);
    return (acceleration > 0 ? peak / acceleration : 0) + (deceleration > 0 ? peak / deceleration : 0);
}

void ProgramPath::build(const QVector<ProgramRow> &rows)
{
    build(RowVectorSource(rows));
}

void ProgramPath::build(const ProgramRowSource &source, Point start)
{
    build(source, start, nullptr);
}

bool ProgramPath::build(const ProgramRowSource &source, Point start, Control *control)
{
    m_start = start;
    State state;
    state.pos = start;
    // Lets the first move start at the path's start without storing a start of its own.
    state.lastEnd = start;
    Run run;
    if (control != nullptr)
        control->rowsToDo.store(source.rowCount(), std::memory_order_relaxed);
    const int end = follow(source, 0, state, run, [](int, const State &) { return false; }, control);
    if (end < 0) {
        *this = ProgramPath();
        // The reset clears the start too, so it is put back. With no checkpoints left, the next
        // edit runs a full build from this start.
        m_start = start;
        return false;
    }
    m_moves = std::move(run.moves);
    m_arcs = std::move(run.arcs);
    m_starts = std::move(run.starts);
    m_gaps = std::move(run.gaps);
    m_checkpoints = std::move(run.checkpoints);
    // Grown step by step: the room left over goes.
    m_moves.squeeze();
    m_arcs.squeeze();
    m_starts.squeeze();
    m_checkpoints.squeeze();
    m_totalSeconds = state.seconds;
    m_rowCount = source.rowCount();
    // Smaller than the number of rows when the program ends early at an Exit row.
    m_rowsWorkedOut = end;
    m_blockBounds.clear();
    m_blockKinds.clear();
    m_blockSketches.clear();
    m_blockIndex.clear();
    const bool done = rebuildBlocks(0, m_moves.size(), control);
    m_changedEverything = true;
    m_changedBox = QRectF();
    if (!done) {
        *this = ProgramPath();
        m_start = start;
    }
    return done;
}

void ProgramPath::rowsChanged(const ProgramRowSource &source, int first, int last)
{
    update(source, first, last, 0);
}

void ProgramPath::rowsInserted(const ProgramRowSource &source, int first, int count)
{
    // The rows are already in source when this is called. Inserting 3 rows at 10 passes rows 10 to
    // 12 as new and a shift of 3.
    update(source, first, first + count - 1, count);
}

void ProgramPath::rowsRemoved(const ProgramRowSource &source, int first, int count)
{
    // No row is new, which a last row just before first expresses: removing 3 rows at 10 passes
    // 10, 9 and -3.
    update(source, first, first - 1, -count);
}

void ProgramPath::rowsReplaced(const ProgramRowSource &source, int first, int oldCount, int newCount)
{
    // The new rows are first to first + newCount - 1, and the rows behind shift by the difference:
    // 5 rows in place of 2 at row 10 give 10 to 14 and a shift of 3.
    update(source, first, first + newCount - 1, newCount - oldCount);
}

ProgramPath::Outcome ProgramPath::rowsReplaced(const ProgramRowSource &source, int first, int oldCount, int newCount,
                                               Control *control, const Budget *budget)
{
    return update(source, first, first + newCount - 1, newCount - oldCount, control, budget);
}

ProgramPath::Outcome ProgramPath::update(const ProgramRowSource &source, int first, int lastNew, int delta,
                                         Control *control, const Budget *budget)
{
    const int n = source.rowCount();
    // An edit that does not fit what the path knows: start again.
    if (m_checkpoints.isEmpty() || first < 0 || lastNew < first - 1 || lastNew >= n || n != m_rowCount + delta ||
        first > m_rowCount) {
        // A full rebuild follows every row, so the budget is held against the whole program before
        // anything is touched.
        if (budget != nullptr && n > budget->rows)
            return Outcome::OverBudget;
        return build(source, m_start, control) ? Outcome::Done : Outcome::Cancelled;
    }
    // The machine before the first changed row is what it was: take it from
    // the checkpoint before, and follow the rows until the machine is as it
    // was at one of the old checkpoints after the change.
    const int ci = int(std::upper_bound(m_checkpoints.cbegin(), m_checkpoints.cend(), first,
                                        [](int r, const State &c) { return r < c.row; }) -
                       m_checkpoints.cbegin()) - 1;
    // ci is at least 0: the checkpoints are not empty and the first one belongs to row 0. The copy
    // is worked on, so the old checkpoint stays for comparison.
    State state = m_checkpoints.at(ci);
    const int from = state.row;
    int next = ci + 1;
    // Stays -1 when the rows are followed to the end of the program, and then nothing behind the
    // edit is kept.
    int converged = -1;
    Run run;
    const QVector<State> &old = m_checkpoints;
    bool overBudget = false;
    if (control != nullptr)
        control->rowsToDo.store(n - from, std::memory_order_relaxed);
    const int end = follow(source, from, state, run, [&](int r, const State &now) {
        // Rows up to lastNew have no old counterpart. Past them, new row r was row r - delta
        // before the edit: with 3 rows inserted, row 40 was row 37.
        if (r > lastNew) {
            const int oldRow = r - delta;
            // Both row numbers only grow, so next never has to go back.
            while (next < old.size() && old.at(next).row < oldRow)
                ++next;
            if (next < old.size() && old.at(next).row == oldRow && old.at(next).sameMachine(now)) {
                converged = next;
                return true;
            }
        }
        // Tested after the match, so a run that converges just at the limit still succeeds.
        if (budget != nullptr && r - from >= budget->rows) {
            overBudget = true;
            return true;
        }
        return false;
    }, control);
    if (end < 0)
        return Outcome::Cancelled;   // nothing changed yet
    if (overBudget)
        return Outcome::OverBudget;

    // The old items from segFrom up to segTo are replaced by those of the run, and likewise for
    // gaps and checkpoints. Without a match the ranges reach to the end.
    const int segFrom = firstAtOrAfterRow(m_moves, from);
    const int gapFrom = firstAtOrAfterRow(m_gaps, from);
    int segTo = m_moves.size();
    int gapTo = m_gaps.size();
    int cpTo = m_checkpoints.size();
    double later = 0;   // what the run time of the kept rows moves by
    if (converged >= 0) {
        const int oldRow = end - delta;
        segTo = firstAtOrAfterRow(m_moves, oldRow);
        gapTo = firstAtOrAfterRow(m_gaps, oldRow);
        cpTo = converged;
        // A match ignores the time, so the kept rows now happen this much later, or earlier if
        // negative.
        later = state.seconds - m_checkpoints.at(converged).seconds;
    }
    if (budget != nullptr) {
        // Kept segments that move in memory, are renumbered or get their
        // blocks drawn again cost as much as rows followed.
        const bool shifts = delta != 0 || run.moves.size() != segTo - segFrom;
        // The last point at which the update can be given up: nothing has been changed so far, so
        // the path still describes the old rows.
        if (shifts && m_moves.size() - segTo > budget->movedSegments)
            return Outcome::OverBudget;
    }
    m_rowsWorkedOut = end - from;
    if (converged >= 0)
        m_totalSeconds += later;
    else
        m_totalSeconds = state.seconds;
    // What changes on screen: the blocks of the replaced segments before and
    // after, when they keep their places, and the gaps.
    const bool samePlaces = run.moves.size() == segTo - segFrom;
    // Starts inside out, so any box added replaces the infinities, and left greater than right
    // means that nothing was added.
    double box[4] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    auto addBox = [&box](const QRectF &r) {
        box[0] = std::min(box[0], r.left());
        box[1] = std::min(box[1], r.top());
        box[2] = std::max(box[2], r.right());
        box[3] = std::max(box[3], r.bottom());
    };
    // Called once before and once after the moves are replaced, so the box covers both the old and
    // the new drawing. segFrom and segTo fit both times because it is used only when the number of
    // moves stays the same.
    auto addBlocks = [&]() {
        if (segTo > segFrom) {
            for (int b = segFrom / kBlockSize; b <= (segTo - 1) / kBlockSize; ++b)
                addBox(m_blockBounds.at(b));
        }
    };
    auto addGaps = [&addBox](const Gap *from, const Gap *to) {
        for (; from != to; ++from)
            addBox(QRectF(QPointF(from->at[0], from->at[1]), QSizeF(0, 0)));
    };
    if (samePlaces)
        addBlocks();
    addGaps(m_gaps.cbegin() + gapFrom, m_gaps.cbegin() + gapTo);
    addGaps(run.gaps.cbegin(), run.gaps.cend());

    // With the same count only the blocks of the replaced moves need rebuilding. Otherwise every
    // later move changes its place in its block, and all blocks from segFrom on are rebuilt.
    const int oldSegments = m_moves.size();
    // The arcs' and own starts' data of the replaced moves go with them.
    const int arcFrom = arcsBefore(segFrom), arcTo = arcsBefore(segTo);
    // Counted through the block index, which still describes the old moves; once m_moves is
    // spliced these ranges could no longer be found.
    const int startFrom = startsBefore(segFrom), startTo = startsBefore(segTo);
    splice(m_moves, segFrom, segTo, run.moves);
    splice(m_arcs, arcFrom, arcTo, run.arcs);
    splice(m_starts, startFrom, startTo, run.starts);
    splice(m_gaps, gapFrom, gapTo, run.gaps);
    splice(m_checkpoints, ci, cpTo, run.checkpoints);
    if (delta != 0) {
        // The moves of the run already carry new row numbers, so only the kept ones behind them
        // are shifted.
        for (int i = segFrom + run.moves.size(); i < m_moves.size(); ++i)
            m_moves[i].row += delta;
        for (int i = gapFrom + run.gaps.size(); i < m_gaps.size(); ++i)
            m_gaps[i].row += delta;
    }
    // Runs only over checkpoints kept after a match. They need the new row and time, or the next
    // edit would resume from a wrong row or total.
    for (int i = ci + run.checkpoints.size(); i < m_checkpoints.size(); ++i) {
        State &c = m_checkpoints[i];
        c.row += delta;
        c.seconds += later;
    }
    m_rowCount = n;
    // Not stopped half way: the path stays whole for the new rows.
    if (m_moves.size() == oldSegments)
        rebuildBlocks(segFrom, segFrom + run.moves.size());
    else
        rebuildBlocks(segFrom, m_moves.size());
    m_changedEverything = !samePlaces;
    if (samePlaces)
        addBlocks();
    // False when no old or new block or gap was involved, for instance when a comment-like row
    // without a move was edited.
    m_changedSome = box[0] <= box[2];
    m_changedBox = m_changedSome ? QRectF(QPointF(box[0], box[1]), QPointF(box[2], box[3])) : QRectF();
    return Outcome::Done;
}

void ProgramPath::indexBlocks(int firstBlock, int lastBlock)
{
    const int count = m_moves.size();
    for (int b = firstBlock; b < lastBlock; ++b) {
        BlockIndex &index = m_blockIndex[b];
        index.arcs = 0;
        index.starts = 0;
        const int from = b * kBlockSize;
        const int to = std::min(count, from + kBlockSize);
        for (int i = from; i < to; ++i) {
            const Move &m = m_moves.at(i);
            if (m.kind == Kind::Arc)
                index.arcs |= quint64(1) << (i - from);
            if (m.flags & OwnStart)
                index.starts |= quint64(1) << (i - from);
        }
    }
    // The bits are set only for the given blocks, but the running counts are redone for all of
    // them, because one more arc in a block moves the arc data of every block behind it.
    int arcs = 0, starts = 0;
    for (BlockIndex &index : m_blockIndex) {
        index.firstArc = arcs;
        index.firstStart = starts;
        arcs += qPopulationCount(index.arcs);
        starts += qPopulationCount(index.starts);
    }
}

bool ProgramPath::rebuildBlocks(int firstSegment, int endSegment, Control *control)
{
    const int count = m_moves.size();
    const int blocks = (count + kBlockSize - 1) / kBlockSize;
    m_blockBounds.resize(blocks);
    m_blockKinds.resize(blocks);
    m_blockSketches.resize(blocks);
    m_blockIndex.resize(blocks);
    // endSegment is rounded up to whole blocks, so a block touched only in part is rebuilt in
    // full.
    const int lastBlock = std::min(blocks, (std::min(endSegment, count) + kBlockSize - 1) / kBlockSize);
    // Has to come before the loop below, since segment() reads the arc data and starts through
    // this index.
    indexBlocks(std::max(0, firstSegment / kBlockSize), lastBlock);
    Segment block[kBlockSize];   // the block's moves worked out once
    for (int b = std::max(0, firstSegment / kBlockSize); b < lastBlock; ++b) {
        // Stopping here leaves the later blocks unfilled, so the caller must discard the path, as
        // build() does.
        if (control != nullptr && b % 256 == 0 && control->cancelled.load(std::memory_order_relaxed))
            return false;
        const int from = b * kBlockSize;
        const int to = std::min(count, from + kBlockSize);
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        quint8 kinds = 0;
        for (int i = from; i < to; ++i) {
            const Segment &s = block[i - from] = segment(i);
            // Bit 2 marks a block with cuts and bit 1 one with other moves; 3 means both.
            kinds |= s.isCut() ? 2 : 1;
            const QRectF box = s.xyBox();
            x0 = std::min(x0, box.left());
            x1 = std::max(x1, box.right());
            y0 = std::min(y0, box.top());
            y1 = std::max(y1, box.bottom());
        }
        m_blockBounds[b] = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        m_blockKinds[b] = kinds;
        // Points closer together than one cell of the block's longer side are left out, so the
        // detail of a sketch follows the size of its block.
        m_blockSketches[b] = sketch(block, block + (to - from), std::max(x1 - x0, y1 - y0) / kSketchCells,
                                    m_blockBounds.at(b));
    }
    // The start point always belongs to the bounds, so an empty path has a box of no size there.
    // All blocks are gone through again, since bounds may also shrink after an edit.
    double x0 = m_start[0], x1 = x0, y0 = m_start[1], y1 = y0;
    for (const QRectF &box : qAsConst(m_blockBounds)) {
        x0 = std::min(x0, box.left());
        x1 = std::max(x1, box.right());
        y0 = std::min(y0, box.top());
        y1 = std::max(y1, box.bottom());
    }
    m_bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    return true;
}

// Carries start, bounds and total time only. It has no moves to look up and no checkpoints, so an
// edit passed to it leads to a full build.
ProgramPath ProgramPath::outline() const
{
    ProgramPath o;
    o.m_start = m_start;
    o.m_bounds = m_bounds;
    o.m_totalSeconds = m_totalSeconds;
    return o;
}

ProgramPath::Memory ProgramPath::memoryBytes() const
{
    Memory m;
    // Counts capacity rather than size, because room reserved but unused takes memory as well.
    m.moves = qint64(m_moves.capacity()) * sizeof(Move) + qint64(m_arcs.capacity()) * sizeof(ArcData) +
              qint64(m_starts.capacity()) * sizeof(Point);
    m.blocks = qint64(m_blockBounds.capacity()) * sizeof(QRectF) + m_blockKinds.capacity() +
               qint64(m_blockSketches.capacity()) * sizeof(QVector<SketchPoint>) +
               qint64(m_blockIndex.capacity()) * sizeof(BlockIndex);
    for (const QVector<SketchPoint> &sketch : m_blockSketches)
        m.blocks += qint64(sketch.capacity()) * sizeof(SketchPoint) + 24;   // with the array's header
    m.checkpoints = qint64(m_checkpoints.capacity()) * sizeof(State);
    m.gaps = qint64(m_gaps.capacity()) * sizeof(Gap);
    return m;
}

// A row has at most one move, so the first one at or after it decides. Gives -1 for a row that
// moves nothing.
int ProgramPath::segmentOfRow(int row) const
{
    const int i = firstAtOrAfterRow(m_moves, row);
    if (i >= m_moves.size() || m_moves.at(i).row != row)
        return -1;
    return i;
}

int ProgramPath::rowNear(const QPointF &xy, double tolerance) const
{
    int bestRow = -1;
    // Shrinks with each hit, so later segments are tested against an ever smaller margin and most
    // need no polyline.
    double best = tolerance;
    for (int b = 0; b < m_blockBounds.size(); ++b) {
        if (!m_blockBounds.at(b).adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(xy))
            continue;
        const int to = std::min(m_moves.size(), (b + 1) * kBlockSize);
        for (int i = b * kBlockSize; i < to; ++i) {
            const Segment s = segment(i);
            if (!s.xyBox().adjusted(-best, -best, best, best).contains(xy))
                continue;
            const double d = distanceToPolyline(xy, xyPolyline(s));
            // A distance equal to the tolerance still counts, and of equally near segments the
            // later row wins.
            if (d <= best) {
                best = d;
                bestRow = s.row;
            }
        }
    }
    return bestRow;
}

QVector<QPointF> ProgramPath::xyPolyline(const Segment &s, double maxStep)
{
    if (s.kind != Kind::Arc)
        return {QPointF(s.start[0], s.start[1]), QPointF(s.end[0], s.end[1])};
    // maxStep is an angle in radians, held at 0.001 or more to limit the number of points. A full
    // circle with 0.2 gives 31.4, so 32 steps and 33 points.
    const int steps = std::max(1, int(std::ceil(std::fabs(s.sweep) / std::max(maxStep, 1e-3))));
    QVector<QPointF> points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        const double angle = s.startAngle + s.sweep * u;
        const double radius = s.radiusStart + (s.radiusEnd - s.radiusStart) * u;
        // The axis outside the arc's plane keeps its start value, so an arc in a plane with Z
        // shows as a straight line in XY.
        Point p = s.start;
        p[s.axisA] = s.centreA + radius * std::cos(angle);
        p[s.axisB] = s.centreB + radius * std::sin(angle);
        // The stored end replaces the computed one, so rounding in the angle leaves no gap to the
        // next segment.
        if (i == steps)
            p = s.end;
        points.append(QPointF(p[0], p[1]));
    }
    return points;
}
