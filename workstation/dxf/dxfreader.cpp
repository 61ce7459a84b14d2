/*
 * Turns dxflib's stream of groups and callbacks into a list of cuttable objects and orders that
 * list into a path. The groups of an entity gather in m_reading; at the next group 0 they become
 * m_done, where the callbacks that follow read them. Simple objects go straight to m_objList,
 * shapes of a block definition stay with their block, and the rest passes through take() and the
 * flattener; polylines and splines wait in m_pending until flushPending(). References are set
 * aside in m_inserts, so finish() must run after the read and before sortObj(), which fills
 * m_queue.
 */
#include "dxfreader.h"

#include "dxfendindex.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <new>
#include <vector>

// The threshold keeps debug output off unless a logging rule enables it. qCDebug then skips the
// whole streamed expression, so a trace inside the sorting loop costs little more than a check.
Q_LOGGING_CATEGORY(lcDxfReader, "trx.dxfreader", QtWarningMsg)

#define DXFREADER_TRACE() \
    qCDebug(lcDxfReader).noquote() << QStringLiteral("[dxfreader:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
// How many groups pass between two looks at the cancel flag.
constexpr unsigned kPollEvery = 8192;

// Kinds that are cut, or that draw nothing themselves (parts of other
// entities, layout objects): never listed as left out.
bool listedWhenLeftOut(const std::string &kind)
{
    static const char *const notListed[] = {
        "POINT",  "LINE",   "ARC",     "CIRCLE", "LWPOLYLINE", "POLYLINE", "ELLIPSE",
        "SPLINE", "INSERT", "VERTEX",  "SEQEND", "ATTRIB",     "ATTDEF",   "BLOCK",
        "ENDBLK", "EOF",    "SECTION", "ENDSEC", "VIEWPORT",   "TABLE",    "ENDTAB"};
    for (const char *k : notListed) {
        if (kind == k)
            return false;
    }
    // The kind is still empty when the first group 0 of the file arrives, since nothing was being
    // read before it.
    return !kind.empty();
}

// Text that does not start with a number gives 0, without an error.
double real(const std::string &v)
{
    return std::strtod(v.c_str(), nullptr);
}
}  // namespace

DxfReader::DxfReader(double chordTolerance)
    : m_flattener(chordTolerance)
{
}

// The flag is kept by pointer and read again in finish(), so it must outlive both the read and
// that call.
void DxfReader::setMonitor(const std::atomic<bool> *cancel, std::function<void(qint64)> progress)
{
    m_cancel = cancel;
    m_progress = std::move(progress);
}

void DxfReader::reserve(int objects)
{
    if (objects <= m_objList.capacity())
        return;
    try {
        m_objList.reserve(objects);
        dxfAdviseLargeBuffer(m_objList.constData(),
                             static_cast<size_t>(m_objList.capacity()) * sizeof(DxfPackedObj));
    } catch (const std::bad_alloc &) {
        // Only a guess: the list then grows as it goes.
    }
}

// Shapes of a definition are stored unflattened, because their final place is known only where a
// reference puts them. Model-space shapes are flattened at once with the identity transform.
void DxfReader::take(DxfShape &&shape, DxfBlockTable::Block *block)
{
    if (block) {
        block->shapes.push_back(std::move(shape));
        return;
    }
    if (shape.kind == DxfShape::Insert) {
        // The list size marks where the block's objects belong in file order: a reference met
        // after 3 objects is stored with 3 and later expands between objects 2 and 3.
        m_inserts.emplace_back(m_objList.size(), std::move(shape));
        m_indexer.reset();
        return;
    }
    m_scratch.clear();
    // A shape the flattener refuses is counted by kind; whatever it did put into m_scratch is
    // still appended below.
    if (!m_flattener.append(shape, DxfTransform(), m_scratch))
        ++m_skipped[dxfShapeKindName(shape)];
    for (const DxfObj &o : m_scratch)
        m_objList.append(DxfPackedObj::pack(o));
    // A long polyline's objects are not kept twice.
    if (m_scratch.capacity() > 4096)
        m_scratch = DxfObjList();
}

// Completes the open shape and passes it to take(). Does nothing when none is open, so callers may
// call it freely. Callbacks that begin a new entity call it first, even if that entity is then
// skipped, so that file order is kept.
void DxfReader::flushPending()
{
    if (!m_pending.open)
        return;
    // Pending is emptied before the shape is handled, so each early return below leaves nothing
    // open.
    Pending p = std::move(m_pending);
    m_pending = Pending();
    // Tested with the values noted when the shape was opened: m_done may by now describe a vertex
    // or a later entity. Inside a block the paper-space mark is ignored.
    if (m_cancelled || (!p.block && p.paperSpace))
        return;
    if (p.shape.kind == DxfShape::Spline) {
        if (p.controls.empty()) {
            // Only fit points: the curve through them.
            DxfShape fitted;
            if (!DxfFlattener::fitPointSpline(p.fits, (p.shape.flags & 1) != 0, p.tangents,
                                              &fitted)) {
                if (!p.block)
                    ++m_skipped[QStringLiteral("SPLINE")];
                else
                    ++p.block->skipped[QStringLiteral("SPLINE")];
                return;
            }
            // The fitted curve is a new shape, so the normal and flags of the entity have to be
            // carried over.
            fitted.nx = p.shape.nx;
            fitted.ny = p.shape.ny;
            fitted.nz = p.shape.nz;
            fitted.flags = p.shape.flags;
            take(std::move(fitted), p.block);
            return;
        }
        // The count must be taken before the knots are moved away. It tells where in data the
        // knots end and the control points, four values each, begin.
        p.shape.knotCount = static_cast<int32_t>(p.knots.size());
        p.shape.data = std::move(p.knots);
        p.shape.data.insert(p.shape.data.end(), p.controls.begin(), p.controls.end());
    }
    // Flag 4 marks a spline-fit polyline. The frame stands in only when no fitted vertex came, and
    // needs at least two points, which is six values.
    if (p.shape.kind == DxfShape::Polyline && (p.shape.flags & 4) && p.shape.data.empty()
        && p.frame.size() >= 6) {
        take(frameSpline(p.shape, p.frame), p.block);
        return;
    }
    take(std::move(p.shape), p.block);
}

// Builds a spline from the frame points, used as control points of weight 1. The points are mapped
// to world coordinates here, so the result keeps the default normal; being closed is expressed by
// repeated points, not by a flag.
DxfShape DxfReader::frameSpline(const DxfShape &polyline, const std::vector<double> &frame)
{
    const bool is3d = (polyline.flags & 8) != 0;
    const bool closed = (polyline.flags & 1) != 0;
    const int n = static_cast<int>(frame.size() / 3);
    // Quadratic when asked for, cubic otherwise, never beyond what the
    // frame's points carry.
    const int degree = std::min(polyline.degree == 5 ? 2 : 3, closed ? n : n - 1);
    DxfShape s;
    s.kind = DxfShape::Spline;
    // An open frame of 3 points asked to be cubic gets degree 2, since a curve of degree d needs d
    // + 1 control points. With 2 points it becomes a straight line of degree 1.
    s.degree = std::max(1, degree);
    // A 2D polyline's frame lies in its object coordinate system.
    const DxfTransform place =
        is3d ? DxfTransform() : DxfTransform::fromExtrusion(polyline.nx, polyline.ny, polyline.nz);
    // A closed cubic frame of 4 points gives count 7 (points 0 1 2 3 0 1 2) and 11 knots, 0 to 10.
    // An open one keeps knotCount 0 and stores control points alone.
    const int count = closed ? n + s.degree : n;
    if (closed) {
        // Periodic: the first points again at the end, uniform knots.
        s.knotCount = count + s.degree + 1;
        for (int i = 0; i < s.knotCount; ++i)
            s.data.push_back(i);
    }
    for (int i = 0; i < count; ++i) {
        const double *c = frame.data() + 3 * (i % n);
        const DxfTransform::Vec w = place.map(c[0], c[1], c[2]);
        s.data.insert(s.data.end(), {w.x, w.y, w.z, 1.0});
    }
    return s;
}

// Coordinates gathered from the raw groups win over those dxflib passes, which may lack them when
// the groups were not handed to it.
void DxfReader::addPoint(const DL_PointData &given)
{
    const DL_PointData data = heard(DxfPlainGroups::Kind::Point)
        ? DL_PointData(m_done.geometry[0], m_done.geometry[1], m_done.geometry[2])
        : given;
    flushPending();
    if (skipEntity())
        return;
    // Inside a definition the point is kept as a shape, to be transformed by each reference to the
    // block.
    if (m_block) {
        DxfShape s;
        s.kind = DxfShape::Point;
        s.p[0] = data.x;
        s.p[1] = data.y;
        s.p[2] = data.z;
        take(std::move(s), m_block);
        return;
    }
    DxfObj o;
    o.type = DxfObjType::Point;
    o.x1 = data.x;
    o.y1 = data.y;
    o.z1 = data.z;
    o.completeEnds();
    m_objList.append(DxfPackedObj::pack(o));
}

// DXF gives the ends of a line in world coordinates, so unlike arcs and circles no extrusion
// direction is looked at.
void DxfReader::addLine(const DL_LineData &given)
{
    const double *g = m_done.geometry;
    const DL_LineData data =
        heard(DxfPlainGroups::Kind::Line) ? DL_LineData(g[0], g[1], g[2], g[3], g[4], g[5]) : given;
    flushPending();
    if (skipEntity())
        return;
    if (m_block) {
        DxfShape s;
        s.kind = DxfShape::Line;
        const double p[6] = {data.x1, data.y1, data.z1, data.x2, data.y2, data.z2};
        std::memcpy(s.p, p, sizeof p);
        take(std::move(s), m_block);
        return;
    }
    // Fills the packed form directly instead of going through pack(); v takes the start x, y, z
    // and then the end x, y, z.
    DxfPackedObj o;
    o.type = DxfObjType::Line;
    const double p[6] = {data.x1, data.y1, data.z1, data.x2, data.y2, data.z2};
    std::memcpy(o.v, p, sizeof p);
    m_objList.append(o);
}

void DxfReader::addArc(const DL_ArcData &given)
{
    const double *g = m_done.geometry;
    const DL_ArcData data =
        heard(DxfPlainGroups::Kind::Arc) ? DL_ArcData(g[0], g[1], g[2], g[3], g[4], g[5]) : given;
    flushPending();
    if (skipEntity())
        return;
    // With the default normal 0, 0, 1 object and world coordinates coincide, so the arc can be
    // stored as read. With another normal, or inside a block, it goes on as a shape that carries
    // the normal along.
    if (!m_block && plainExtrusion()) {
        DxfObj o;
        o.type = DxfObjType::Arc;
        o.cx = data.cx;
        o.cy = data.cy;
        o.cz = data.cz;
        o.radius = data.radius;
        o.angle1 = data.angle1;
        o.angle2 = data.angle2;
        m_objList.append(DxfPackedObj::pack(o));
        return;
    }
    DxfShape s;
    s.kind = DxfShape::Arc;
    s.nx = m_done.nx;
    s.ny = m_done.ny;
    s.nz = m_done.nz;
    s.p[0] = data.cx;
    s.p[1] = data.cy;
    s.p[2] = data.cz;
    s.r = data.radius;
    s.a1 = data.angle1;
    s.a2 = data.angle2;
    take(std::move(s), m_block);
}

void DxfReader::addCircle(const DL_CircleData &given)
{
    const double *g = m_done.geometry;
    const DL_CircleData data =
        heard(DxfPlainGroups::Kind::Circle) ? DL_CircleData(g[0], g[1], g[2], g[3]) : given;
    flushPending();
    if (skipEntity())
        return;
    // Same choice as for arcs: only a model-space circle with the default normal skips the
    // flattener.
    if (!m_block && plainExtrusion()) {
        DxfObj o;
        o.type = DxfObjType::Circle;
        o.cx = data.cx;
        o.cy = data.cy;
        o.cz = data.cz;
        o.radius = data.radius;
        m_objList.append(DxfPackedObj::pack(o));
        return;
    }
    DxfShape s;
    s.kind = DxfShape::Circle;
    s.nx = m_done.nx;
    s.ny = m_done.ny;
    s.nz = m_done.nz;
    s.p[0] = data.cx;
    s.p[1] = data.cy;
    s.p[2] = data.cz;
    s.r = data.radius;
    take(std::move(s), m_block);
}

// Ellipses have no direct way into m_objList: even with the default normal they go through take()
// to be flattened or kept with a block.
void DxfReader::addEllipse(const DL_EllipseData &data)
{
    flushPending();
    if (skipEntity())
        return;
    DxfShape s;
    s.kind = DxfShape::Ellipse;
    s.nx = m_done.nx;
    s.ny = m_done.ny;
    s.nz = m_done.nz;
    const double p[6] = {data.cx, data.cy, data.cz, data.mx, data.my, data.mz};
    std::memcpy(s.p, p, sizeof p);
    s.r = data.ratio;
    s.a1 = data.angle1;
    s.a2 = data.angle2;
    take(std::move(s), m_block);
}

// Starts a shape whose points follow in later calls (vertices, control
// points, knots); null when the read was cancelled.
DxfShape *DxfReader::openPending(DxfShape::Kind kind)
{
    flushPending();
    if (m_cancelled)
        return nullptr;
    m_pending.open = true;
    // Block and paper-space mark are noted now, because the shape is finished only after later
    // groups have replaced m_done.
    m_pending.block = m_block;
    m_pending.paperSpace = m_done.paperSpace;
    DxfShape &s = m_pending.shape;
    s.kind = kind;
    s.nx = m_done.nx;
    s.ny = m_done.ny;
    s.nz = m_done.nz;
    return &s;
}

void DxfReader::addPolyline(const DL_PolylineData &data)
{
    DxfShape *opened = openPending(DxfShape::Polyline);
    if (!opened)
        return;
    DxfShape &s = *opened;
    s.flags = data.flags;
    // LWPOLYLINE gives its elevation in group 38, POLYLINE in the z of its
    // own (otherwise unused) point.
    s.p[2] = m_done.kind == "POLYLINE" ? m_done.z30 : data.elevation;
    s.degree = m_done.kind == "POLYLINE" ? m_done.smooth75 : 0;
    // Four values are stored per vertex. The count comes from the file and is only a hint, so one
    // of 1048576 or more is not reserved for; the vector then grows as vertices arrive.
    if (m_done.kind != "POLYLINE" && data.number < 1u << 20)
        s.data.reserve(4 * data.number);
}

// Vertices of a 2D polyline take the elevation kept in p[2] as their z; those of a 3D one bring
// their own. A vertex arriving with no polyline open is dropped.
void DxfReader::addVertex(const DL_VertexData &data)
{
    if (!m_pending.open || m_pending.shape.kind != DxfShape::Polyline)
        return;
    const bool is3d = (m_pending.shape.flags & 8) != 0;
    // Frame points of a spline-fit polyline are not on the curve; they are
    // kept aside in case no fitted vertices follow.
    if (m_done.kind == "VERTEX" && (m_done.flags70 & 16)) {
        m_pending.frame.insert(m_pending.frame.end(),
                               {data.x, data.y, is3d ? data.z : m_pending.shape.p[2]});
        return;
    }
    std::vector<double> &d = m_pending.shape.data;
    d.push_back(data.x);
    d.push_back(data.y);
    d.push_back(is3d ? data.z : m_pending.shape.p[2]);
    d.push_back(data.bulge);
}

void DxfReader::addSpline(const DL_SplineData &data)
{
    DxfShape *opened = openPending(DxfShape::Spline);
    if (!opened)
        return;
    DxfShape &s = *opened;
    s.flags = data.flags;
    s.degree = static_cast<int32_t>(data.degree);
    // The tangents come from the raw groups in m_done. They matter only if the spline turns out to
    // have fit points but no control points.
    std::copy(std::begin(m_done.tangents), std::end(m_done.tangents), std::begin(m_pending.tangents));
}

void DxfReader::addControlPoint(const DL_ControlPointData &data)
{
    if (!m_pending.open || m_pending.shape.kind != DxfShape::Spline)
        return;
    // Control points gather apart from the knots, so the order in which the two arrive does not
    // matter; flushPending() joins them.
    m_pending.controls.insert(m_pending.controls.end(), {data.x, data.y, data.z, data.w});
}

void DxfReader::addKnot(const DL_KnotData &data)
{
    if (!m_pending.open || m_pending.shape.kind != DxfShape::Spline)
        return;
    m_pending.knots.push_back(data.k);
}

void DxfReader::addFitPoint(const DL_FitPointData &data)
{
    if (!m_pending.open || m_pending.shape.kind != DxfShape::Spline)
        return;
    m_pending.fits.insert(m_pending.fits.end(), {data.x, data.y, data.z});
}

// A reference inside a definition is stored with that block as a nested one; one in model space is
// noted by take() together with its position in the list.
void DxfReader::addInsert(const DL_InsertData &data)
{
    flushPending();
    if (skipEntity())
        return;
    DxfShape s;
    s.kind = DxfShape::Insert;
    s.nx = m_done.nx;
    s.ny = m_done.ny;
    s.nz = m_done.nz;
    s.name = QString::fromStdString(data.name);
    s.p[0] = data.ipx;
    s.p[1] = data.ipy;
    s.p[2] = data.ipz;
    s.sx = data.sx;
    s.sy = data.sy;
    s.sz = data.sz;
    s.a1 = data.angle;
    s.cols = data.cols;
    s.rows = data.rows;
    s.colSpacing = data.colSp;
    s.rowSpacing = data.rowSp;
    take(std::move(s), m_block);
}

void DxfReader::addBlock(const DL_BlockData &data)
{
    flushPending();
    if (m_cancelled)
        return;
    // From here until endBlock() the entity callbacks store their shapes in this definition.
    m_block = m_blocks.add(QString::fromStdString(data.name), {data.bpx, data.bpy, data.bpz});
    if (static_cast<size_t>(m_blocksRead) < m_blockSkipped.size())
        m_block->skipped = m_blockSkipped[static_cast<size_t>(m_blocksRead)];
    ++m_blocksRead;
}

// This call comes once the group after ENDBLK was read. If that group opens another BLOCK, its
// entry already stands last in m_blockSkipped, hence the index m_blocksRead - 1 instead of back().
void DxfReader::endBlock()
{
    flushPending();
    // The kinds counted for the definition are complete only now.
    if (m_block && static_cast<size_t>(m_blocksRead - 1) < m_blockSkipped.size())
        m_block->skipped = m_blockSkipped[static_cast<size_t>(m_blocksRead - 1)];
    m_block = nullptr;
}

void DxfReader::endEntity()
{
    // A light polyline and a spline are complete here; a heavy polyline
    // only at the end of its sequence.
    if (m_pending.open && m_done.kind != "VERTEX" && m_done.kind != "POLYLINE")
        flushPending();
}

// For a heavy polyline this is where the vertices are complete; without an open shape the call has
// no effect.
void DxfReader::endSequence()
{
    flushPending();
}

// Outside definitions only the ENTITIES section counts, without its paper-space entities, so
// records of other sections never show up as left out.
void DxfReader::countSkipped(const Groups &g)
{
    if (!listedWhenLeftOut(g.kind))
        return;
    if (m_inBlockGroups) {
        if (!m_blockSkipped.empty())
            ++m_blockSkipped.back()[QString::fromStdString(g.kind)];
    } else if (m_section == "ENTITIES" && !g.paperSpace) {
        ++m_skipped[QString::fromStdString(g.kind)];
    }
}

// Sees each group before dxflib acts on it. Values are stored in m_reading until a group 0 closes
// the entity; cancelling merely sets a flag, after which the callbacks drop what they are given.
void DxfReader::processCodeValuePair(unsigned int groupCode, const std::string &groupValue)
{
    m_bytes += static_cast<qint64>(groupValue.size()) + 5;
    if (++m_pairs % kPollEvery == 0) {
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            m_cancelled = true;
        if (m_progress)
            m_progress(m_bytes);
    }
    // A coordinate of a line, arc, circle or point ends here; other groups of these entities, such
    // as 67, still reach the switch.
    if (m_reading.plain != DxfPlainGroups::Kind::None) {
        const int at = DxfPlainGroups::slot(m_reading.plain, groupCode);
        if (at >= 0) {
            m_reading.geometry[at] = DxfPlainGroups::real(groupValue);
            m_reading.geometryHeard = true;
            return;
        }
    }
    switch (groupCode) {
    case 0:
        break;
    case 2:
        // Group 2 also carries other names, such as those of blocks, so it is taken as the section
        // name only right after SECTION.
        if (m_expectSectionName)
            m_section = groupValue;
        m_expectSectionName = false;
        return;
    case 30:
        if (m_reading.kind == "POLYLINE")
            m_reading.z30 = real(groupValue);
        return;
    case 12:
    case 22:
    case 32:
    case 13:
    case 23:
    case 33:
        if (m_reading.kind == "SPLINE")
            m_reading.tangents[(groupCode % 10 - 2) * 3 + groupCode / 10 - 1] = real(groupValue);
        return;
    case 67:
        m_reading.paperSpace = std::atoi(groupValue.c_str()) == 1;
        return;
    case 70:
        if (m_reading.kind == "VERTEX")
            m_reading.flags70 = std::atoi(groupValue.c_str());
        return;
    case 75:
        if (m_reading.kind == "POLYLINE")
            m_reading.smooth75 = std::atoi(groupValue.c_str());
        return;
    case 210:
        m_reading.nx = real(groupValue);
        return;
    case 220:
        m_reading.ny = real(groupValue);
        return;
    case 230:
        m_reading.nz = real(groupValue);
        return;
    default:
        return;
    }

    // An entity ends where the next begins; dxflib now makes the callbacks
    // of the one that ended.
    feedIndex(false);
    // Must run before the section and block state change below: the last entity before ENDSEC or
    // ENDBLK still belongs to what is being closed.
    countSkipped(m_reading);
    m_done = m_reading;
    // A fresh start restores the defaults, above all the normal 0, 0, 1, so an entity that leaves
    // out a group does not inherit the value of the one before.
    m_reading = Groups();
    m_reading.kind = groupValue;
    m_reading.plain = DxfPlainGroups::kindOf(groupValue);
    m_expectSectionName = false;
    if (groupValue == "SECTION") {
        m_expectSectionName = true;
        m_section.clear();
    } else if (groupValue == "ENDSEC") {
        m_section.clear();
        m_inBlockGroups = false;
    } else if (groupValue == "BLOCK") {
        m_inBlockGroups = true;
        m_blockSkipped.emplace_back();
    } else if (groupValue == "ENDBLK") {
        m_inBlockGroups = false;
    }
}

// Merges the expanded references into the list in one pass. That works because m_objList only
// grows during the read, so the noted positions never decrease.
bool DxfReader::finish()
{
    flushPending();
    m_error.clear();
    if (!m_cancelled && m_cancel && m_cancel->load())
        m_cancelled = true;
    if (!m_cancelled && !m_inserts.empty()) {
        DxfObjList placed;
        placed.reserve(m_objList.size());
        int next = 0;
        for (const auto &insert : m_inserts) {
            for (; next < insert.first; ++next)
                placed.append(m_objList[next].unpack());
            // A failure without an error text means the cancel flag stopped the expansion.
            if (!m_blocks.expand(insert.second, DxfTransform(), m_flattener, placed, &m_skipped,
                                 &m_error, m_cancel)) {
                if (m_error.isEmpty())
                    m_cancelled = true;
                break;
            }
        }
        if (m_error.isEmpty() && !m_cancelled) {
            for (; next < m_objList.size(); ++next)
                placed.append(m_objList[next].unpack());
            // The old list is released before the new one is reserved, so the two packed lists are
            // not held together.
            m_objList = DxfPackedList();
            m_objList.reserve(placed.size());
            for (const DxfObj &o : placed)
                m_objList.append(DxfPackedObj::pack(o));
        }
    }
    m_inserts.clear();
    if (m_cancelled || !m_error.isEmpty()) {
        DXFREADER_TRACE() << "not read:" << (m_cancelled ? QStringLiteral("cancelled") : m_error);
        clearLists();
        return false;
    }
    return true;
}

// Runs at each group 0, before the callbacks of the entity that just ended, so the objects of that
// entity wait for the next call. With 5000 new objects all 5000 are handed on; with 3000 they stay
// until at least 4096 have gathered.
void DxfReader::feedIndex(bool all)
{
    // Worth a thread only for drawings of some size.
    constexpr int kFeedBatch = 4096;
    const int fresh = m_objList.size() - m_indexed;
    // Once a reference is met the index is built after the read (placing
    // the block renumbers the list).
    if (!m_inserts.empty() || fresh <= 0 || (!all && fresh < kFeedBatch))
        return;
    if (!m_indexer) {
        if (all)
            return;  // small drawing: indexed when sorted
        m_indexer = std::make_unique<DxfIndexThread>(m_objList.capacity());
    }
    m_indexer->hand(m_objList.constData() + m_indexed, fresh);
    m_indexed = m_objList.size();
}

void DxfReader::sortObj(const PlacedSink &placed)
{
    std::unique_ptr<DxfEndIndex> index;
    if (m_indexer) {
        // The thread was given pointers into m_objList, so it gets the rest and is finished before
        // objects start to move.
        feedIndex(true);
        index = m_indexer->finish();
        m_indexer.reset();
    }
    if (m_objList.isEmpty())
        return;
    // The index answers with object numbers, so it must cover exactly this list. After references
    // were placed, or for a small drawing, there is none and it is built here.
    if (!index || index->size() != m_objList.size()) {
        index = std::make_unique<DxfEndIndex>();
        for (const DxfPackedObj &o : m_objList)
            index->add(o.unpack());
        index->seal();
    }

    const int n = m_objList.size();
    // The objects are put in order where they lie: position k receives the
    // k-th object of the path, and whatever lay there moves to the place
    // the placed object left. Positions before k are final, so a batch of
    // them can be handed on while the walk goes on; `at` and `who` follow
    // which object lies where (the index knows objects by their number as
    // read).
    // Each object notes where it was read, so that `at` alone follows
    // where it lies now. The objects handed on are unpacked a batch at a
    // time into a buffer of their own.
    DxfPackedObj *objs = m_objList.data();
    std::vector<uint32_t, DxfLargeAllocator<uint32_t>> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
        objs[i].number = static_cast<uint32_t>(i);
    }
    int placedCount = 0;
    int handed = 0;
    bool going = true;
    DxfObjList batch;
    // Hands on positions handed to placedCount - 1. Once the sink has returned false, going stays
    // false and nothing more is handed on.
    const auto flush = [&]() {
        if (placedCount == handed || !going)
            return;
        if (placed) {
            batch.resize(0);
            batch.reserve(kPlacedBatch);
            for (int k = handed; k < placedCount; ++k) {
                batch.append(objs[k].unpack());
                batch.last().completeEnds();
            }
            going = placed(batch.constData(), batch.size());
        }
        handed = placedCount;
    };
    // Puts object i, by its number as read, at the next free position; hides the member function
    // of the same name. Example: after object 0, placing object 2 swaps positions 1 and 2, so
    // at[1] becomes 2 and at[2] becomes 1; placing object 1 next finds it at position 2, where it
    // belongs, and swaps nothing.
    const auto take = [&](int i, bool reversed) {
        const uint32_t k = static_cast<uint32_t>(placedCount);
        const uint32_t p = at[static_cast<size_t>(i)];
        if (p != k) {
            std::swap(objs[k], objs[p]);
            at[objs[p].number] = p;
            at[static_cast<size_t>(i)] = k;
        }
        if (reversed) {
            DxfObj o = objs[k].unpack();
            o.completeEnds();
            const uint32_t number = objs[k].number;
            objs[k] = DxfPackedObj::pack(o.reversed());
            objs[k].number = number;
        }
        if (++placedCount - handed >= kPlacedBatch)
            flush();
    };

    // Instead of walking the remaining list after every placement, ask the
    // index of the end points; it gives the same object the walk would.
    take(0, false);
    // A placed object must leave the index at once, or it could be found again as its own
    // successor.
    index->remove(0);
    DxfEndIndex::Match last{0, false};
    int remaining = n - 1;
    while (remaining > 0 && going) {
        // The path's end is named by the last object's number and whether it was reversed, since a
        // reversed object ends at its original start.
        const DxfEndIndex::Match m = index->firstConnectingAfter(last.index, last.reversed);
        if (m.index < 0) {
            DXFREADER_TRACE() << "path breaks after" << n - remaining << "objects;"
                              << remaining << "follow in file order";
            // Removed entries are those already placed. The loop meets each remaining number once,
            // so the index needs no further update.
            for (int i = 0; i < n && going; ++i) {
                if (!index->removed(i))
                    take(i, false);
            }
            break;
        }
        index->remove(m.index);
        last = m;
        take(m.index, m.reversed);
        DXFREADER_TRACE() << (m.reversed ? "OBJ 起始与终止 交换后 相等" : "OBJ 起始与终止 相等")
                          << m.index;
        --remaining;
    }
    // Hands on the last, incomplete batch; without effect after a stop.
    flush();
    index.reset();
    // What was not placed (a stop asked for) is dropped.
    m_objList.resize(placedCount);
    // Sorting again after more objects were collected extends the earlier queue instead of
    // replacing it.
    if (m_queue.isEmpty()) {
        m_queue = std::move(m_objList);
    } else {
        m_queue.append(m_objList);
    }
    // Assigning an empty list frees the objects; clear() would first copy
    // a list that is shared.
    m_objList = DxfPackedList();
}

// The end points are worked out again for each copy, so a call costs time and memory in proportion
// to the queue.
DxfObjList DxfReader::queue() const
{
    DxfObjList out = dxfUnpacked(m_queue);
    for (DxfObj &o : out)
        o.completeEnds();
    return out;
}

void DxfReader::clearLists()
{
    // The index thread goes first, because it was handed pointers into the list that is freed
    // next.
    m_indexer.reset();
    m_indexed = 0;
    m_objList = DxfPackedList();
    m_queue = DxfPackedList();
}
