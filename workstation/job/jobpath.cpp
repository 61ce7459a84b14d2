#include "jobpath.h"

#include "programfunction.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Function codes these rows are read by.
constexpr uint16_t Sleep = functionCode(ProgramFunction::Sleep);
constexpr uint16_t Jump = functionCode(ProgramFunction::Jump);
constexpr uint16_t Cycle = functionCode(ProgramFunction::Cycle);
constexpr uint16_t LocalInputJump = functionCode(ProgramFunction::LocalInputJump);
constexpr uint16_t Exit = functionCode(ProgramFunction::Exit);

int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// The nearest point to p on the segment from a + tMin (b - a) to b.
double project(const JobPath::Point &p, const JobPath::Point &a, const JobPath::Point &b, double tMin, double *t)
{
    double ab2 = 0, apab = 0;
    for (int i = 0; i < 3; ++i) {
        ab2 += (b[i] - a[i]) * (b[i] - a[i]);
        apab += (p[i] - a[i]) * (b[i] - a[i]);
    }
    double u = ab2 > 0 ? apab / ab2 : 1;
    u = std::max(tMin, std::min(1.0, u));
    *t = u;
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double q = a[i] + u * (b[i] - a[i]);
        d2 += (p[i] - q) * (p[i] - q);
    }
    return std::sqrt(d2);
}

// Distance from p to the box spanned by a and b: where a positioning move
// may be, since each of its axes runs on its own from a to b.
double boxDistance(const JobPath::Point &p, const JobPath::Point &a, const JobPath::Point &b)
{
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min(a[i], b[i]), hi = std::max(a[i], b[i]);
        const double d = p[i] < lo ? lo - p[i] : (p[i] > hi ? p[i] - hi : 0);
        d2 += d * d;
    }
    return std::sqrt(d2);
}

JobPath::Point lerp(const JobPath::Point &a, const JobPath::Point &b, double t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

} // namespace

double JobPath::distance(const Point &p, const Point &q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

QVector<int> JobPath::runOrder(const QVector<ProgramRow> &rows, bool *endless, int *loopStart, bool *truncated,
                               bool *inputBranches)
{
    QVector<int> order;
    QHash<int, int> firstJumpVisit;   // backward jump row -> its place in order
    QHash<int, int> cycles;           // cycle row -> passes done
    bool isEndless = false, isTruncated = false, branches = false;
    int loop = 0;
    const int n = rows.size();
    int pc = 0;
    while (pc >= 0 && pc < n) {
        if (order.size() >= MaxRunRows) {
            isTruncated = true;
            break;
        }
        const ProgramRow &row = rows.at(pc);
        order.append(pc);
        if (row.code == Jump) {
            const int target = intOf(row.texts[0]);
            if (target < 0 || target >= n)
                break;   // a jump out of the program ends it
            if (target <= pc) {
                const auto seen = firstJumpVisit.constFind(pc);
                if (seen != firstJumpVisit.cend()) {
                    isEndless = true;
                    loop = seen.value() + 1;
                    break;
                }
                firstJumpVisit.insert(pc, order.size() - 1);
            }
            pc = target;
        } else if (row.code == Cycle) {
            int &done = cycles[pc];
            if (done + 1 < intOf(row.texts[1])) {
                ++done;
                const int target = intOf(row.texts[0]);
                if (target < 0 || target >= n)
                    break;
                pc = target;
            } else {
                done = 0;
                ++pc;
            }
        } else if (row.code == Exit) {
            break;
        } else {
            if (row.code == LocalInputJump)
                branches = true;
            ++pc;
        }
    }
    if (endless)
        *endless = isEndless;
    if (loopStart)
        *loopStart = loop;
    if (truncated)
        *truncated = isTruncated;
    if (inputBranches)
        *inputBranches = branches;
    return order;
}

void JobPath::build(const QVector<ProgramRow> &rows, const Point &start, double chordError)
{
    m_pieces.clear();
    m_start = start;
    m_rowCount = rows.size();
    int loopStart = 0;
    const QVector<int> order = runOrder(rows, &m_endless, &loopStart, &m_truncated, &m_inputBranches);
    m_lastRow = order.isEmpty() ? -1 : order.last();

    // The rows in run order behind one positioning row that brings the model
    // from its origin to the start; flow rows are already followed.
    QVector<ProgramRow> runRows;
    runRows.reserve(order.size() + 1);
    ProgramRow toStart;
    toStart.code = 0x202;
    toStart.texts[0] = QStringLiteral("7");
    for (int a = 0; a < 3; ++a)
        toStart.texts[1 + a] = QString::number(start[a], 'g', 17);
    runRows.append(toStart);
    for (const int r : order) {
        ProgramRow row = rows.at(r);
        if (row.code == Jump || row.code == Cycle || row.code == LocalInputJump || row.code == Exit)
            row.code = 0;
        runRows.append(row);
    }
    ProgramPath model;
    model.build(runRows);

    double clock = 0;
    double along = 0;
    m_loopStartPiece = -1;
    int nextRun = 0;   // next run position whose sleep is still to be counted
    auto countSleepsBefore = [&](int runPosition) {
        for (; nextRun < runPosition && nextRun < order.size(); ++nextRun) {
            const ProgramRow &row = rows.at(order.at(nextRun));
            if (row.code == Sleep)
                clock += std::max(0, intOf(row.texts[0])) / 1000.0;
        }
    };
    for (const ProgramPath::Segment &s : model.segments()) {
        if (s.row == 0)
            continue;   // the move to the start
        const int runPosition = s.row - 1;
        countSleepsBefore(runPosition);
        if (m_endless && m_loopStartPiece < 0 && runPosition >= loopStart)
            m_loopStartPiece = m_pieces.size();
        QVector<Point> points;
        if (s.kind != ProgramPath::Kind::Arc) {
            points = {s.start, s.end};
        } else {
            const double radius = std::max(s.radiusStart, s.radiusEnd);
            double step = radius > chordError ? 2 * std::acos(1 - chordError / radius) : std::fabs(s.sweep);
            step = std::max(1e-3, std::min(0.25, step));
            const int steps = std::max(1, std::min(4096, int(std::ceil(std::fabs(s.sweep) / step))));
            points.reserve(steps + 1);
            for (int i = 0; i <= steps; ++i) {
                const double u = double(i) / steps;
                const double angle = s.startAngle + s.sweep * u;
                const double r = s.radiusStart + (s.radiusEnd - s.radiusStart) * u;
                Point p = s.start;
                p[s.axisA] = s.centreA + r * std::cos(angle);
                p[s.axisB] = s.centreB + r * std::sin(angle);
                points.append(i == steps ? s.end : p);
            }
        }
        double chordLength = 0;
        for (int i = 1; i < points.size(); ++i)
            chordLength += distance(points.at(i - 1), points.at(i));
        for (int i = 1; i < points.size(); ++i) {
            Piece piece;
            piece.a = points.at(i - 1);
            piece.b = points.at(i);
            piece.row = order.at(runPosition);
            piece.cut = s.isCut();
            piece.along = along;
            piece.length = distance(piece.a, piece.b);
            piece.secondsAt = clock;
            piece.seconds = chordLength > 0 ? s.seconds * piece.length / chordLength : 0;
            along += piece.length;
            clock += piece.seconds;
            m_pieces.append(piece);
        }
        if (points.size() < 2)
            clock += s.seconds;
    }
    countSleepsBefore(order.size());
    m_totalSeconds = clock;
    if (m_loopStartPiece < 0)
        m_loopStartPiece = m_endless ? m_pieces.size() : 0;
}

JobPath::Point JobPath::pointAt(const Place &place) const
{
    if (m_pieces.isEmpty())
        return m_start;
    const Piece &p = m_pieces.at(std::max(0, std::min(int(m_pieces.size()) - 1, place.piece)));
    return lerp(p.a, p.b, place.t);
}

double JobPath::alongAt(const Place &place) const
{
    if (m_pieces.isEmpty())
        return 0;
    const Piece &p = m_pieces.at(std::max(0, std::min(int(m_pieces.size()) - 1, place.piece)));
    return p.along + place.t * p.length;
}

double JobPath::secondsAt(const Place &place) const
{
    if (m_pieces.isEmpty())
        return 0;
    const Piece &p = m_pieces.at(std::max(0, std::min(int(m_pieces.size()) - 1, place.piece)));
    return p.secondsAt + place.t * p.seconds;
}

int JobPath::rowAt(const Place &place) const
{
    if (m_pieces.isEmpty())
        return -1;
    return m_pieces.at(std::max(0, std::min(int(m_pieces.size()) - 1, place.piece))).row;
}

bool JobPath::isAtEnd(const Place &place, double tolerance) const
{
    return !m_endless && totalLength() - alongAt(place) <= tolerance;
}

JobPath::Match JobPath::follow(const Place &from, const Point &p, double tolerance, double ahead) const
{
    Match nearest;
    nearest.place = from;
    nearest.distance = std::numeric_limits<double>::infinity();
    const int n = m_pieces.size();
    if (n == 0) {
        nearest.distance = distance(p, m_start);
        nearest.found = nearest.distance <= tolerance;
        return nearest;
    }
    const double fromAlong = alongAt(from);
    const double total = totalLength();
    Match best;
    double bestScore = std::numeric_limits<double>::infinity();
    bool haveFirst = false;
    double limit = ahead;
    // The first piece within tolerance is taken unless a later one is nearer.

    // One pass from `from` to the end; an endless path goes round its loop.
    const bool wrap = m_endless && m_loopStartPiece < n && from.piece >= m_loopStartPiece;
    const int passes = wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = pass == 0 ? std::max(0, from.piece) : m_loopStartPiece;
        const int last = pass == 0 ? n - 1 : from.piece;
        const double base = pass == 0 ? -fromAlong : total - fromAlong - m_pieces.at(m_loopStartPiece).along;
        for (int i = first; i <= last; ++i) {
            const Piece &piece = m_pieces.at(i);
            const double tMin = (pass == 0 && i == from.piece) ? from.t : 0;
            const double rel = base + piece.along + tMin * piece.length;
            if (rel > limit)
                return haveFirst ? best : nearest;
            double t = 0;
            const double segment = project(p, piece.a, piece.b, tMin, &t);
            // A positioning move is matched anywhere in its whole box: its axes
            // do not keep to the straight line, so the share of the line
            // matched before says little about where each axis is.
            const double accept = piece.cut ? segment : boxDistance(p, piece.a, piece.b);
            if (accept < nearest.distance) {
                nearest.place = {i, t};
                nearest.distance = accept;
            }
            if (accept > tolerance)
                continue;
            if (!haveFirst) {
                haveFirst = true;
                limit = base + piece.along + t * piece.length + 2 * tolerance;
            }
            // A later piece takes the match only when it is clearly nearer:
            // where the path turns back on itself, the end of one piece and
            // the start of the next lie within the chords' error. A
            // positioning move holds the match until the tool is near its end.
            double score = segment;
            if (!piece.cut) {
                const double toEnd = distance(p, piece.b);
                score = toEnd <= tolerance ? toEnd : 0;
            }
            if (score < bestScore - 0.2 * tolerance) {
                bestScore = score;
                best.place = {i, t};
                best.distance = accept;
                best.found = true;
            }
        }
    }
    return haveFirst ? best : nearest;
}
