/*
 * Gathers what the preview draws: lines and points from the drawing's objects, and travel moves,
 * cuts and drilled points traced from the rows of a program. build() does it all from memory,
 * while readProgram() feeds the same row reader piece by piece. m_reading carries the position and
 * the state of the tool from one piece to the next. finish() must come last, since it sets the
 * bounds by which isEmpty() answers; readProgram() leaves that call to its caller.
 */
#include "dxfpreviewgeometry.h"

#include <QIODevice>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Five degrees for each chord at most, which keeps a chord within about a thousandth of the radius
// of its arc.
constexpr double kStep = 5 * kPi / 180;

// Program rows read here.
constexpr int kStartSingleAbs = 514;
constexpr int kStart2LineInter = 515;
constexpr int kStart3LineInter = 516;
constexpr int kStart2ArcCw = 517;
constexpr int kStart2ArcCcw = 523;

// Up to six ';'-ended fields of one row, read as numbers (empty fields as 0).
int readRow(const char *p, const char *end, double *fields)
{
    // Counts only fields closed by ';': "516;10;;5" gives 516, 10 and 0, and the 5 is dropped.
    // Fields after the sixth are ignored.
    int n = 0;
    while (p < end && n < 6) {
        const char *semi = static_cast<const char *>(std::memchr(p, ';', static_cast<size_t>(end - p)));
        if (!semi)
            break;
        // The ';' found above stops strtod, so it cannot read on into the next row.
        fields[n++] = semi == p ? 0 : std::strtod(p, nullptr);
        p = semi + 1;
    }
    return n;
}
}  // namespace

bool DxfPreviewGeometry::isEmpty() const
{
    // True until finish() has met a finite point, whatever has been added before.
    return !m_hasBounds;
}

void DxfPreviewGeometry::extend(const QPointF &p)
{
    // One infinite or NaN coordinate would spoil the bounds and the scale fitted to them.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    if (!m_hasBounds) {
        // A single point makes a rectangle of no size, which cannot be told from none at all;
        // m_hasBounds marks the difference.
        m_bounds = QRectF(p, QSizeF(0, 0));
        m_hasBounds = true;
        return;
    }
    if (p.x() < m_bounds.left())
        m_bounds.setLeft(p.x());
    else if (p.x() > m_bounds.right())
        m_bounds.setRight(p.x());
    if (p.y() < m_bounds.top())
        m_bounds.setTop(p.y());
    else if (p.y() > m_bounds.bottom())
        m_bounds.setBottom(p.y());
}

// Appends the chords after `from`, which the caller must already have as the last point of the
// polyline.
void DxfPreviewGeometry::appendArc(QVector<QPointF> &out, const QPointF &from, const QPointF &to,
                                   const QPointF &centre, bool counterClockwise)
{
    const double r = std::hypot(from.x() - centre.x(), from.y() - centre.y());
    const double a0 = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    double sweep = std::atan2(to.y() - centre.y(), to.x() - centre.x()) - a0;
    // Ends within a ten-thousandth of the radius are the same point: a
    // whole circle.
    if (counterClockwise) {
        // Brings the sweep to the sign of the direction. From 90 to 0 degrees the difference is
        // -90: clockwise it stays, counter-clockwise it becomes 270.
        while (sweep <= 1e-4)
            sweep += 2 * kPi;
    } else {
        while (sweep >= -1e-4)
            sweep -= 2 * kPi;
    }
    // Equal chords, rounded up in number: 12 degrees make 3 chords of 4 degrees.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kStep)));
    for (int i = 1; i < n; ++i) {
        const double a = a0 + sweep * i / n;
        out.append(QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a)));
    }
    // The given end, not a computed one, so that a cut starting there is recognised as a
    // continuation in readLines().
    out.append(to);
}

void DxfPreviewGeometry::addDrawing(const DxfObj &o)
{
    switch (o.type) {
    case DxfObjType::Line:
        m_drawing.open();
        m_drawing.add(QPointF(o.x1, o.y1));
        m_drawing.add(QPointF(o.x2, o.y2));
        break;
    case DxfObjType::Arc:
    case DxfObjType::Circle: {
        const bool full = o.type == DxfObjType::Circle;
        const double a1 = full ? 0 : o.angle1 * kPi / 180;
        // An arc runs counter-clockwise from angle1 to angle2: 350 to 10 gives -340, then 20
        // degrees. Equal angles give 0 and so a whole circle.
        double sweep = full ? 2 * kPi : std::fmod((o.angle2 - o.angle1) * kPi / 180, 2 * kPi);
        if (sweep <= 0)
            sweep += 2 * kPi;
        const int n = std::max(1, static_cast<int>(std::ceil(sweep / kStep)));
        m_drawing.open();
        // Both ends are included, so n chords take n + 1 points.
        for (int i = 0; i <= n; ++i) {
            const double a = a1 + sweep * i / n;
            m_drawing.add(QPointF(o.cx + o.radius * std::cos(a), o.cy + o.radius * std::sin(a)));
        }
        break;
    }
    case DxfObjType::Point:
        m_drawingPoints.append(QPointF(o.x1, o.y1));
        break;
    default:
        break;
    }
}

// Takes whole lines; a rest without a line end is read as a line too, so only the program's last
// one may come that way.
void DxfPreviewGeometry::readLines(const char *p, const char *end)
{
    // References into m_reading, so that position and flags outlast this call.
    QPointF &pos = m_reading.pos;
    bool &travelled = m_reading.travelled;
    bool &plunged = m_reading.plunged;
    double f[6];
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol)
            eol = end;
        // A header line is passed over as a row without fields, and the flag is cleared for the
        // lines after it.
        const int n = m_reading.header ? 0 : readRow(p, eol, f);
        m_reading.header = false;
        p = eol + 1;
        // Blank and short rows are skipped, so all six fields are set below.
        if (n < 6)
            continue;
        const int code = static_cast<int>(f[0]);
        switch (code) {
        case kStartSingleAbs:
            if (static_cast<int>(f[1]) != 4) {  // an X/Y move at the travel height
                const QPointF to(f[2], f[3]);
                m_travel.open();
                m_travel.add(pos);
                m_travel.add(to);
                pos = to;
                travelled = true;
                plunged = false;
            } else if (travelled) {
                // The first row with 4 in its second field after an X/Y move counts as going down.
                // A second one with no cut between them marks a drilled point.
                travelled = false;
                plunged = true;
            } else if (plunged) {
                plunged = false;
                m_drilled.append(pos);
                if (!m_hasStart) {
                    m_hasStart = true;
                    m_start = pos;
                }
            }
            break;
        case kStart3LineInter: {
            // This row travels and drills in one, so it adds both the move and the point.
            const QPointF to(f[1], f[2]);
            m_travel.open();
            m_travel.add(pos);
            m_travel.add(to);
            m_drilled.append(to);
            if (!m_hasStart) {
                m_hasStart = true;
                m_start = to;
            }
            pos = to;
            break;
        }
        case kStart2LineInter:
        case kStart2ArcCw:
        case kStart2ArcCcw: {
            // After a cut, the next row with a 4 must not be taken for the second half of a
            // drilling.
            travelled = plunged = false;
            if (!m_hasStart) {
                m_hasStart = true;
                m_start = pos;
            }
            // A cut that continues the last one extends its polyline.
            if (m_cuts.count() == 0 || m_cuts.points.constLast() != pos) {
                m_cuts.open();
                m_cuts.add(pos);
            }
            QPointF to;
            if (code == kStart2LineInter) {
                to = QPointF(f[2], f[3]);
                m_cuts.add(to);
            } else {
                // Arc rows hold their target in fields 1 and 2 and the centre in 3 and 4, while
                // line rows hold the target in 2 and 3.
                to = QPointF(f[1], f[2]);
                appendArc(m_cuts.points, pos, to, QPointF(f[3], f[4]), code == kStart2ArcCcw);
            }
            // Only now, because the cut above starts from the old position.
            pos = to;
            break;
        }
        default:
            break;
        }
    }
}

bool DxfPreviewGeometry::readProgram(QIODevice &program)
{
    // A piece at a time: a program of millions of rows is never held whole.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray piece;
    int carried = 0;  // bytes of an unfinished line kept from the last piece
    for (;;) {
        // Resizing keeps the front bytes, where the unfinished line was put; the new piece is read
        // in behind it.
        piece.resize(carried + static_cast<int>(kPiece));
        const qint64 got = program.read(piece.data() + carried, kPiece);
        if (got < 0)
            return false;
        const char *begin = piece.constData();
        const char *end = begin + carried + got;
        if (got == 0) {
            readLines(begin, end);  // the last line, without a line end
            return true;
        }
        const char *last = begin;
        // Looks backwards for the last line end. If a piece ends in "\n514;1", those 5 bytes are
        // carried over; with no line end at all everything is carried and the buffer grows.
        for (const char *q = end; q > begin; --q) {
            if (q[-1] == '\n') {
                last = q;
                break;
            }
        }
        readLines(begin, last);
        carried = static_cast<int>(end - last);
        std::memmove(piece.data(), last, static_cast<size_t>(carried));
    }
}

void DxfPreviewGeometry::finish()
{
    // Starts afresh, so it can be called again after more has been added. Drilled points need no
    // loop of their own, as each lies at the end of a travel move.
    m_hasBounds = false;
    m_bounds = QRectF();
    for (const QPointF &p : m_drawing.points)
        extend(p);
    for (const QPointF &p : m_drawingPoints)
        extend(p);
    for (const QPointF &p : m_cuts.points)
        extend(p);
    for (const QPointF &p : m_travel.points)
        extend(p);
}

DxfPreviewGeometry DxfPreviewGeometry::build(const DxfObjList &objects, const QByteArray &program)
{
    DxfPreviewGeometry g;
    for (const DxfObj &o : objects)
        g.addDrawing(o);
    g.readLines(program.constData(), program.constData() + program.size());
    g.finish();
    return g;
}
