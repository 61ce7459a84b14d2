/*
 * Cuts an ordered list of objects into paths, works out which closed paths lie within which, and
 * writes the list out again in cutting order with kerf, tabs and leads applied. The constructor
 * runs split() and then nest(), because nesting compares the areas and bounds that split() stores.
 * arranged() reads those results without changing them, so it can be called again with other
 * settings. Area and containment are judged on outline(), where arcs are short chords, while the
 * output is built from the objects themselves.
 */
#include "dxfcontours.h"

#include "dxfkerf.h"
#include "dxfleads.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Arcs are drawn in steps of at most this many degrees for areas and
// containment.
constexpr double kOutlineStep = 10;

bool meets(double ax, double ay, double az, double bx, double by, double bz)
{
    return std::fabs(ax - bx) < kDxfPointTolerance && std::fabs(ay - by) < kDxfPointTolerance
        && std::fabs(az - bz) < kDxfPointTolerance;
}

bool closesOn(const DxfObj &last, const DxfObj &first)
{
    return meets(last.x2, last.y2, last.z2, first.x1, first.y1, first.z1);
}

// Appends the object's points from its start, without its end point.
void appendOutline(const DxfObj &o, QVector<QPointF> &out)
{
    // The end point is the next object's start, or the outline's first point, so adding it would
    // double points.
    switch (o.type) {
    case DxfObjType::Line:
        out.append(QPointF(o.x1, o.y1));
        break;
    case DxfObjType::Arc:
    case DxfObjType::Circle: {
        double from = 0, sweep = 360;
        if (o.type == DxfObjType::Arc) {
            // The angles run counter-clockwise, so a sweep across 0 degrees comes out negative and
            // is lifted by a turn: 350 to 10 gives -340, then 20. Equal angles give a full turn.
            sweep = std::fmod(o.angle2 - o.angle1, 360.0);
            if (sweep <= 0)
                sweep += 360;
            from = o.angle1;
        }
        // A clockwise object starts at the far end of its counter-clockwise sweep: 350 to 10
        // begins at 370 and runs by -20.
        if (o.runsClockwise()) {
            from += sweep;
            sweep = -sweep;
        }
        // At least two steps, so that a shallow arc has a point off its chord: a 5 degree arc
        // closed by a line gives three points and so an area.
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kOutlineStep)));
        for (int k = 0; k < steps; ++k) {
            const double a = (from + sweep * k / steps) * kPi / 180;
            out.append(QPointF(o.cx + o.radius * std::cos(a), o.cy + o.radius * std::sin(a)));
        }
        if (o.type == DxfObjType::Arc)
            out[out.size() - steps] = QPointF(o.x1, o.y1);  // exactly where it starts
        break;
    }
    case DxfObjType::Point:
        out.append(QPointF(o.x1, o.y1));
        break;
    default:
        break;
    }
}

// Shoelace sum over the edges, the last one back to the first point: (0,0), (2,0), (2,1), (0,1)
// sums 0 + 2 + 2 + 0 and gives 2.
double signedArea(const QVector<QPointF> &pts)
{
    double a = 0;
    for (int i = 0, n = pts.size(); i < n; ++i) {
        const QPointF &p = pts[i];
        const QPointF &q = pts[(i + 1) % n];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return a / 2;
}

QRectF boundsOf(const QVector<QPointF> &pts)
{
    if (pts.isEmpty())
        return {};
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const QPointF &p : pts) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// k is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that beyond an
// end the distance is to that end. From (0,0) to (4,0), p = (6,0) has k 1.5, held to 1, and
// distance 2.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double dd = dx * dx + dy * dy;
    double k = dd > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / dd : 0;
    k = std::min(1.0, std::max(0.0, k));
    return std::hypot(p.x() - a.x() - k * dx, p.y() - a.y() - k * dy);
}

bool onOutline(const QVector<QPointF> &pts, const QPointF &p)
{
    for (int i = 0, n = pts.size(); i < n; ++i) {
        if (distanceToSegment(p, pts[i], pts[(i + 1) % n]) < 10 * kDxfPointTolerance)
            return true;
    }
    return false;
}
}  // namespace

DxfContours::DxfContours(const DxfObjList &ordered)
    : m_objs(ordered)
{
    split();
    nest();
}

void DxfContours::split()
{
    const int n = m_objs.size();
    int first = 0;
    const auto close = [&](int end, bool closed) {
        Path p;
        p.first = first;
        p.count = end - first;
        p.closed = closed;
        m_paths.push_back(p);
        first = end;
    };
    for (int i = 0; i < n; ++i) {
        const DxfObj &o = m_objs[i];
        if (o.type == DxfObjType::Point || o.type == DxfObjType::Circle) {
            if (i > first)
                close(i, false);
            close(i + 1, o.type == DxfObjType::Circle);
            continue;
        }
        // The run closes where an object comes back to the run's start.
        if (closesOn(o, m_objs[first])) {
            // Tested before the link to the next object, so a run ends at its first return to the
            // start even if the next object begins there too.
            close(i + 1, true);
            continue;
        }
        if (i + 1 < n && !endMeetsStart(o, m_objs[i + 1]))
            close(i + 1, false);
    }
    if (first < n)
        close(n, false);
    for (Path &p : m_paths) {
        if (!p.closed)
            continue;
        const QVector<QPointF> pts = outline(p);
        p.area = signedArea(pts);
        p.bounds = boundsOf(pts);
        // A line out and back gives points such as (0,0) and (5,0) and an area of exactly 0. A
        // line shorter than the tolerance that begins a run closes on itself and ends here too.
        if (std::fabs(p.area) <= 0)
            p.closed = false;  // goes and comes back: encloses nothing
    }
}

QVector<QPointF> DxfContours::outline(const Path &path) const
{
    QVector<QPointF> pts;
    for (int i = path.first; i < path.first + path.count; ++i)
        appendOutline(m_objs[i], pts);
    return pts;
}

// Even-odd rule: counts the edges crossed by a ray from p towards larger x. The test on y takes in
// one end of an edge but not the other, so a ray through a corner keeps the right parity, and a
// level edge is skipped before the division by its zero height. In the square from (0,0) to (4,4),
// p = (1,2) crosses the right edge but not the left: inside.
bool DxfContours::inside(const QVector<QPointF> &pts, const QPointF &p)
{
    bool in = false;
    for (int i = 0, n = pts.size(), j = n - 1; i < n; j = i++) {
        const QPointF &a = pts[i];
        const QPointF &b = pts[j];
        if ((a.y() > p.y()) != (b.y() > p.y())
            && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

void DxfContours::nest()
{
    std::vector<int> contours;
    for (int i = 0; i < static_cast<int>(m_paths.size()); ++i) {
        if (m_paths[static_cast<size_t>(i)].closed)
            contours.push_back(i);
    }
    if (contours.empty())
        return;
    // Larger contours first: a path's container is the smallest one that
    // holds it, found among those already placed in a grid by their bounds.
    std::stable_sort(contours.begin(), contours.end(), [&](int a, int b) {
        return std::fabs(m_paths[static_cast<size_t>(a)].area)
            > std::fabs(m_paths[static_cast<size_t>(b)].area);
    });
    QRectF all;
    for (const Path &p : m_paths) {
        const DxfObj &o = m_objs[p.first];
        const QRectF r = p.closed ? p.bounds : QRectF(QPointF(o.x1, o.y1), QSizeF(0, 0));
        all = all.isNull() ? r : all.united(r);
    }
    // About as many cells as contours, up to 256 by 256: 10,000 contours give 100 by 100.
    const int side = std::max(1, std::min(256, static_cast<int>(std::sqrt(contours.size()))));
    const double w = std::max(all.width(), 1e-9) / side, h = std::max(all.height(), 1e-9) / side;
    // Clamped, because a value on the far edge would give `side`, one past the last cell. A point
    // beyond the area lands in a border cell, where the bounds test turns it away.
    const auto cell = [&](double v, double origin, double size) {
        return std::max(0, std::min(side - 1, static_cast<int>((v - origin) / size)));
    };
    std::vector<std::vector<int>> grid(static_cast<size_t>(side * side));
    std::vector<QVector<QPointF>> outlines(m_paths.size());

    // The container of a point: the smallest placed contour whose outline
    // holds it (placed ones are all at least as large as what is asked).
    const auto containerOf = [&](const QPointF &p, int self) {
        const auto &candidates = grid[static_cast<size_t>(cell(p.y(), all.top(), h) * side
                                                          + cell(p.x(), all.left(), w))];
        int best = -1;
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const Path &c = m_paths[static_cast<size_t>(*it)];
            if (*it == self || !c.bounds.contains(p))
                continue;
            if (inside(outlines[static_cast<size_t>(*it)], p)) {
                best = *it;  // the latest placed is the smallest
                break;
            }
        }
        return best;
    };

    // Largest first matters here: when a contour asks for its container, the larger ones are in
    // the grid, with their outlines stored and their depths final. The contour itself enters the
    // grid after the search.
    for (int index : contours) {
        Path &p = m_paths[static_cast<size_t>(index)];
        outlines[static_cast<size_t>(index)] = outline(p);
        const QVector<QPointF> &pts = outlines[static_cast<size_t>(index)];
        // A point of the outline that does not lie on a larger contour's
        // outline decides (contours may touch).
        int parent = -1;
        // Samples a long outline rather than testing all of it: 36 points are taken in steps of 4,
        // so at most 9 are tried. If all the samples lie on their container's outline, parent
        // stays -1.
        for (int k = 0; k < pts.size(); k += std::max(1, pts.size() / 8)) {
            const int c = containerOf(pts[k], index);
            if (c < 0 || !onOutline(outlines[static_cast<size_t>(c)], pts[k])) {
                parent = c;
                break;
            }
        }
        p.parent = parent;
        p.depth = parent < 0 ? 0 : m_paths[static_cast<size_t>(parent)].depth + 1;
        // Entered in each cell its bounds touch, so that containerOf needs to look in one cell
        // alone.
        for (int y = cell(p.bounds.top(), all.top(), h); y <= cell(p.bounds.bottom(), all.top(), h); ++y) {
            for (int x = cell(p.bounds.left(), all.left(), w); x <= cell(p.bounds.right(), all.left(), w); ++x)
                grid[static_cast<size_t>(y * side + x)].push_back(index);
        }
    }
    // Open paths wait until the grid holds all contours. They are not added to it, so they never
    // become a parent.
    for (int i = 0; i < static_cast<int>(m_paths.size()); ++i) {
        Path &p = m_paths[static_cast<size_t>(i)];
        if (p.closed)
            continue;
        const DxfObj &o = m_objs[p.first];
        p.parent = containerOf(QPointF(o.x1, o.y1), -1);
        p.depth = p.parent < 0 ? 0 : m_paths[static_cast<size_t>(p.parent)].depth + 1;
    }
}

DxfObjList DxfContours::arranged(const Cutting &cutting)
{
    m_leadsLeftOut = 0;
    m_vanished = 0;
    std::vector<int> order(m_paths.size());
    std::iota(order.begin(), order.end(), 0);
    if (cutting.parts) {
        // The outermost container of each path, and the paths of each part
        // deepest first (in the ordering's order within a depth); the parts
        // in the order their first path was placed.
        std::vector<int> root(m_paths.size());
        for (size_t i = 0; i < m_paths.size(); ++i) {
            int r = static_cast<int>(i);
            while (m_paths[static_cast<size_t>(r)].parent >= 0)
                r = m_paths[static_cast<size_t>(r)].parent;
            root[i] = r;
        }
        std::vector<int> rank(m_paths.size(), -1);
        int next = 0;
        // A part takes its rank from whichever of its paths comes first, even a hole: paths in the
        // order hole of P, Q, P rank P before Q and are cut as hole, P, Q.
        for (size_t i = 0; i < m_paths.size(); ++i) {
            if (rank[static_cast<size_t>(root[i])] < 0)
                rank[static_cast<size_t>(root[i])] = next++;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int ra = rank[static_cast<size_t>(root[static_cast<size_t>(a)])];
            const int rb = rank[static_cast<size_t>(root[static_cast<size_t>(b)])];
            if (ra != rb)
                return ra < rb;
            return m_paths[static_cast<size_t>(a)].depth > m_paths[static_cast<size_t>(b)].depth;
        });
    }
    const bool leads = cutting.leadIn > 0 || cutting.leadOut > 0;
    DxfObjList out;
    out.reserve(m_objs.size());
    QPointF last(0, 0);
    DxfObjList contour;
    for (int index : order) {
        const Path &p = m_paths[static_cast<size_t>(index)];
        bool turn = false;
        if (p.closed && cutting.direction != Direction::Keep) {
            // An outer contour under CwOutside gives true == false, so clockwise; a hole gives
            // false == false, so counter-clockwise.
            const bool wantCcw = p.outer() == (cutting.direction == Direction::CcwOutside);
            turn = (p.area > 0) != wantCcw;
        }
        contour.clear();
        if (!turn) {
            for (int i = p.first; i < p.first + p.count; ++i)
                contour.append(m_objs[i]);
        } else {
            // Both the order and the objects are reversed; with one alone, ends would no longer
            // meet starts.
            for (int i = p.first + p.count - 1; i >= p.first; --i)
                contour.append(m_objs[i].reversed());
        }
        const bool ccw = (p.area > 0) != turn;
        if (p.closed && cutting.kerf > 0) {
            DxfObjList offset;
            // The third argument is true when the scrap lies to the left of the cut: for a
            // clockwise outer contour or a counter-clockwise hole. A contour that vanishes is
            // skipped and `last` stays put.
            if (!DxfKerf::offset(contour, cutting.kerf / 2, ccw != p.outer(), &offset)) {
                ++m_vanished;
                continue;
            }
            contour = offset;
        }
        if (!p.closed || (!leads && cutting.tabs <= 0)) {
            out.append(contour);
            last = QPointF(contour.constLast().x2, contour.constLast().y2);
            continue;
        }
        if (leads && !cutting.leadArc) {
            // A line lead starts at a corner, along the corner's bisector.
            const int k = DxfLeads::startAt(contour.constData(), contour.size(), last);
            std::rotate(contour.begin(), contour.begin() + k, contour.end());
        } else if (leads) {
            // An arc lead meets the contour tangentially: in the middle of
            // its longest line, where there is one.
            int longest = -1;
            double best = 0;
            for (int i = 0; i < contour.size(); ++i) {
                const double l = DxfLeads::length(contour[i]);
                if (contour[i].type == DxfObjType::Line && l > best) {
                    best = l;
                    longest = i;
                }
            }
            // A line of 10 becomes 0 to 5 and 5 to 10; the rotation then puts the second half
            // first and the first half last, so the contour starts and ends at the middle. Without
            // a line, as in a circle, the start stays where it was.
            if (longest >= 0) {
                const DxfObj o = contour[longest];
                contour[longest] = DxfLeads::piece(o, 0, best / 2);
                contour.insert(longest + 1, DxfLeads::piece(o, best / 2, best));
                std::rotate(contour.begin(), contour.begin() + longest + 1, contour.end());
            }
        }
        // After the start is chosen and before the leads are made, so that no gap falls in a lead.
        if (p.outer() && cutting.tabs > 0)
            contour = DxfLeads::withTabs(contour, cutting.tabs, cutting.tabWidth);
        const QVector<QPointF> shape = outline(p);
        // A lead whose far end does not lie on the scrap side is shortened,
        // and left out when even a short one does not fit.
        const auto fits = [&](const DxfObj &lead, bool in) {
            const QPointF far = in ? QPointF(lead.x1, lead.y1) : QPointF(lead.x2, lead.y2);
            return inside(shape, far) != p.outer();
        };
        const auto lead = [&](bool in, double length) {
            const DxfObj &o = in ? contour.constFirst() : contour.constLast();
            const QPointF at = in ? QPointF(o.x1, o.y1) : QPointF(o.x2, o.y2);
            const QPointF t = in ? DxfLeads::startTangent(o) : DxfLeads::endTangent(o);
            QPointF n = DxfLeads::scrapNormal(t, ccw, p.outer());
            if (!cutting.leadArc && contour.size() > 1) {
                // At a corner, between the scrap sides of both objects.
                const DxfObj &other = in ? contour.constLast() : contour.constFirst();
                const QPointF t2 = in ? DxfLeads::endTangent(other) : DxfLeads::startTangent(other);
                // The sum of both normals, scaled to length 1: (1,0) and (0,1) give (1,1), then
                // about (0.71,0.71). Where they cancel, n stays the normal of the object itself.
                const QPointF both = n + DxfLeads::scrapNormal(t2, ccw, p.outer());
                const double l = std::hypot(both.x(), both.y());
                if (l > 1e-9)
                    n = both / l;
            }
            // Five lengths at most: 8 is tried as 8, 4, 2, 1 and 0.5. The empty object returned
            // after that tells the caller, by its type 0, to add none.
            for (int tries = 0; tries < 5; ++tries, length /= 2) {
                const DxfObj l = in ? DxfLeads::leadIn(at, t, n, length, cutting.leadArc, o.z1)
                                    : DxfLeads::leadOut(at, t, n, length, cutting.leadArc, o.z2);
                if (fits(l, in))
                    return l;
            }
            ++m_leadsLeftOut;
            return DxfObj();
        };
        if (cutting.leadIn > 0) {
            const DxfObj l = lead(true, cutting.leadIn);
            if (l.type != 0)
                out.append(l);
        }
        out.append(contour);
        if (cutting.leadOut > 0) {
            const DxfObj l = lead(false, cutting.leadOut);
            if (l.type != 0)
                out.append(l);
        }
        // Includes the lead-out where there is one, so the next start is sought from where this
        // cut really ends.
        last = QPointF(out.constLast().x2, out.constLast().y2);
    }
    return out;
}
