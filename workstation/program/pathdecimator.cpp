#include "pathdecimator.h"

#include <algorithm>
#include <cmath>

namespace {

// Points beyond this many pixels outside the screen are cut away, so that a
// deep zoom never hands huge coordinates to the painter.
constexpr double kMargin = 16;
constexpr int kMaxArcPieces = 2048;

using Polyline = PathDecimator::Polyline;
using View = PathDecimator::View;

// Collects polylines, dropping points closer than a pixel to the last one
// kept and cutting lines at the edge of the screen's neighbourhood.
class Collector
{
public:
    Collector(const View &view, QVector<Polyline> &out)
        : m_out(out)
        , m_clip(-kMargin, -kMargin, view.size.width() + 2 * kMargin, view.size.height() + 2 * kMargin)
    {
    }

    // Starts a polyline of kind at p (in pixels), unless the current one is
    // of that kind and ends there.
    void moveTo(const QPointF &p, bool cut)
    {
        if (m_open && m_cut == cut && m_hasRaw && p == m_raw)
            return;
        flush();
        m_cut = cut;
        m_raw = p;
        m_hasRaw = true;
        if (inside(p))
            begin(p);
    }

    void lineTo(const QPointF &p)
    {
        const QPointF from = m_raw;
        m_raw = p;
        if (m_open && inside(p)) {
            add(p);
            return;
        }
        QPointF a = from, b = p;
        if (!clipLine(a, b)) {
            flush();
            return;
        }
        if (!m_open || a != from) {
            flush();
            begin(a);
        }
        add(b);
        if (b != p)
            flush();
    }

    // A place drawn as one point, joined to the polyline of kind when it
    // continues there.
    void dot(const QPointF &p, bool cut)
    {
        if (!inside(p)) {
            flush();
            m_hasRaw = false;
            return;
        }
        if (m_open && m_cut == cut) {
            m_raw = p;
            add(p);
            return;
        }
        flush();
        m_cut = cut;
        m_raw = p;
        m_hasRaw = true;
        begin(p);
    }

    void breakLine()
    {
        flush();
        m_hasRaw = false;
    }

    void flush()
    {
        if (!m_open)
            return;
        // The end, unless the whole polyline is one dot.
        if (m_pendingSet && m_line.points.size() > 1)
            m_line.points.append(m_pending);
        m_out.append(m_line);
        m_line = Polyline();
        m_open = false;
        m_pendingSet = false;
    }

private:
    bool inside(const QPointF &p) const
    {
        return p.x() >= m_clip.left() && p.x() <= m_clip.right() && p.y() >= m_clip.top() &&
               p.y() <= m_clip.bottom();
    }

    void begin(const QPointF &p)
    {
        m_line = Polyline();
        m_line.cut = m_cut;
        m_line.points.append(p);
        m_open = true;
        m_pendingSet = false;
    }

    void add(const QPointF &p)
    {
        const QPointF &last = m_line.points.constLast();
        if (std::max(std::fabs(p.x() - last.x()), std::fabs(p.y() - last.y())) >= 1.0) {
            m_line.points.append(p);
            m_pendingSet = false;
        } else {
            // Kept back; drawn only if the polyline ends here.
            m_pending = p;
            m_pendingSet = true;
        }
    }

    // Liang-Barsky: the part of a-b inside the clip rectangle.
    bool clipLine(QPointF &a, QPointF &b) const
    {
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        double t0 = 0, t1 = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - m_clip.left(), m_clip.right() - a.x(), a.y() - m_clip.top(),
                             m_clip.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        const QPointF start = a;
        if (t1 < 1)
            b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
        if (t0 > 0)
            a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
        return true;
    }

    QVector<Polyline> &m_out;
    QRectF m_clip;
    Polyline m_line;
    bool m_open = false;
    bool m_cut = false;
    QPointF m_raw;        // where the path stands, in pixels, clipped or not
    bool m_hasRaw = false;
    QPointF m_pending;
    bool m_pendingSet = false;
};

void addSegment(Collector &c, const ProgramPath::Segment &s, const View &view)
{
    c.moveTo(view.map(s.start[0], s.start[1]), s.isCut());
    if (s.kind == ProgramPath::Kind::Arc) {
        // Pieces short enough that no chord strays a quarter pixel from the arc.
        const double radius = std::max(s.radiusStart, s.radiusEnd) * view.scale;
        if (radius * std::fabs(s.sweep) >= 1.0) {
            const double step = radius > 0.25 ? 2 * std::acos(std::max(-1.0, 1 - 0.25 / radius)) : 1.0;
            const int pieces = std::min(kMaxArcPieces, std::max(2, int(std::ceil(std::fabs(s.sweep) / step))));
            const bool xy = s.axisA == 0 && s.axisB == 1;
            for (int i = 1; i < pieces; ++i) {
                const double u = double(i) / pieces;
                const double angle = s.startAngle + s.sweep * u;
                const double r = s.radiusStart + (s.radiusEnd - s.radiusStart) * u;
                ProgramPath::Point p = s.start;
                p[s.axisA] = s.centreA + r * std::cos(angle);
                p[s.axisB] = s.centreB + r * std::sin(angle);
                if (!xy) {
                    // Out of the XY plane the third axis moves evenly.
                    const int third = 3 - s.axisA - s.axisB;
                    p[third] = s.start[third] + (s.end[third] - s.start[third]) * u;
                }
                c.lineTo(view.map(p[0], p[1]));
            }
        }
    }
    c.lineTo(view.map(s.end[0], s.end[1]));
}

} // namespace

PathDecimator::Result PathDecimator::decimate(const ProgramPath &path, const View &view, const QRectF *only)
{
    Result result;
    if (!(view.scale > 0) || view.size.isEmpty())
        return result;
    Collector c(view, result.lines);
    const int segments = path.segmentCount();
    const QVector<QRectF> &blocks = path.blockBounds();
    // The world seen on screen, with the margin.
    const QPointF topLeft = view.unmap(QPointF(-kMargin, -kMargin));
    const QPointF bottomRight = view.unmap(QPointF(view.size.width() + kMargin, view.size.height() + kMargin));
    double left = topLeft.x(), right = bottomRight.x(), top = topLeft.y(), bottom = bottomRight.y();
    if (only) {
        left = std::max(left, only->left());
        right = std::min(right, only->right());
        bottom = std::max(bottom, only->top());
        top = std::min(top, only->bottom());
    }
    const double pixel = 1.0 / view.scale;

    for (int b = 0; b < blocks.size(); ++b) {
        const QRectF &box = blocks.at(b);
        if (box.right() < left || box.left() > right || box.bottom() < bottom || box.top() > top) {
            c.breakLine();   // the path leaves the screen here
            continue;
        }
        if (box.width() < pixel && box.height() < pixel) {
            c.dot(view.map(box.center().x(), box.center().y()), path.blockHasCut(b));
            ++result.blocksAsDots;
            continue;
        }
        if (box.width() <= ProgramPath::kSketchCells * pixel && box.height() <= ProgramPath::kSketchCells * pixel) {
            // Small on screen: the block's sketch is as good as its segments.
            for (const ProgramPath::SketchPoint &p : path.blockSketch(b)) {
                const QPointF xy = p.at(box);
                const QPointF at = view.map(xy.x(), xy.y());
                if (p.start())
                    c.moveTo(at, p.cut());
                else
                    c.lineTo(at);
            }
            ++result.blocksSketched;
            continue;
        }
        const int to = std::min(segments, (b + 1) * ProgramPath::kBlockSize);
        const bool whole = box.left() >= left && box.right() <= right && box.top() >= bottom && box.bottom() <= top;
        for (int i = b * ProgramPath::kBlockSize; i < to; ++i) {
            const ProgramPath::Segment s = path.segment(i);
            // A straight move wholly to one side of what is drawn is left out.
            if (!whole && s.kind != ProgramPath::Kind::Arc &&
                ((s.start[0] < left && s.end[0] < left) || (s.start[0] > right && s.end[0] > right) ||
                 (s.start[1] < bottom && s.end[1] < bottom) || (s.start[1] > top && s.end[1] > top))) {
                c.breakLine();
                continue;
            }
            addSegment(c, s, view);
        }
        result.segmentsVisited += to - b * ProgramPath::kBlockSize;
    }
    c.flush();
    for (const Polyline &line : qAsConst(result.lines))
        result.points += line.points.size();
    return result;
}

QVector<PathDecimator::Polyline> PathDecimator::segment(const ProgramPath::Segment &s, const View &view)
{
    QVector<Polyline> out;
    Collector c(view, out);
    addSegment(c, s, view);
    c.flush();
    return out;
}
