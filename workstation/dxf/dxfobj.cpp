/*
 * Fills in the end points of drawing objects, tests whether two objects join, packs them into a
 * smaller form and back, and supplies memory for large tables. Arc ends come from pointOnArc()
 * through completeEnds(), in the direction the flags give, and endMeetsStart() compares such ends
 * within a tolerance. Packing drops the ends of arcs and circles, so completeEnds() has to run
 * after unpack() before their ends are used.
 */
#include "dxfobj.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cmath>
#include <new>

namespace {
// The controller's own value of pi; arc end points must match it, not the
// exact value.
constexpr double kShortPi = 3.141592;

inline bool near(double a, double b)
{
    return std::fabs(a - b) < kDxfPointTolerance;  // false for NaN
}
}  // namespace

DxfObj DxfObj::reversed() const
{
    DxfObj r = *this;
    r.x1 = x2;
    r.y1 = y2;
    r.z1 = z2;
    r.x2 = x1;
    r.y2 = y1;
    r.z2 = z1;
    // For a circle this flag is the only trace of the reversal, as its two ends coincide. For an
    // arc it keeps a later completeEnds() from undoing the exchange.
    if (type == DxfObjType::Arc || type == DxfObjType::Circle)
        r.flags ^= kReversed;
    return r;
}

void DxfObj::completeEnds()
{
    switch (type) {
    case DxfObjType::Arc: {
        // Clockwise swaps the angles: an arc from 0 to 90 degrees with radius 10 about the origin
        // then starts near (0, 10) and ends at (10, 0).
        const bool cw = runsClockwise();
        const QPointF s = pointOnArc(cx, cy, cw ? angle2 : angle1, radius);
        const QPointF e = pointOnArc(cx, cy, cw ? angle1 : angle2, radius);
        x1 = s.x();
        y1 = s.y();
        z1 = cz;
        x2 = e.x();
        y2 = e.y();
        z2 = cz;
        break;
    }
    case DxfObjType::Circle:
        x1 = cx + radius;
        y1 = cy;
        z1 = cz;
        x2 = x1;
        y2 = y1;
        z2 = z1;
        break;
    case DxfObjType::Point:
        x2 = x1;
        y2 = y1;
        z2 = z1;
        break;
    default:
        break;
    }
}

QPointF pointOnArc(double cx, double cy, double a, double r)
{
    const float fcx = toSingle(cx);
    const float fcy = toSingle(cy);
    const float fa = toSingle(a);
    const float fr = toSingle(r);
    // The short pi shows in the result: at 180 degrees and radius 10 about the origin, y comes out
    // near 0.0000065 instead of 0.
    const double theta = fa * kShortPi / 180.0;
    const float x = toSingle(fcx + fr * std::cos(theta));
    const float y = toSingle(fcy + fr * std::sin(theta));
    return QPointF(x, y);
}

// Order matters: only a's end is held against b's start, so to try b's other end pass
// b.reversed().
bool endMeetsStart(const DxfObj &a, const DxfObj &b)
{
    return near(a.x2, b.x1) && near(a.y2, b.y1) && near(a.z2, b.z1);
}

namespace {
// From this size on a table is mapped on its own.
constexpr size_t kLargeBytes = size_t(1) << 20;
}  // namespace

void *dxfLargeAllocate(size_t bytes)
{
#if defined(__linux__)
    if (bytes >= kLargeBytes) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
#endif
    return ::operator new(bytes);
}

// bytes must be the size given to dxfLargeAllocate(), since it alone decides between munmap and
// operator delete.
void dxfLargeFree(void *data, size_t bytes)
{
    if (!data)
        return;
#if defined(__linux__)
    if (bytes >= kLargeBytes) {
        munmap(data, bytes);
        return;
    }
#endif
    ::operator delete(data);
}

void dxfAdviseLargeBuffer(const void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the buffer can be backed that way.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB: a 6 MiB buffer at address 3 MiB gives 4
    // to 8 MiB. A buffer without a whole huge page inside is left alone.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

DxfPackedObj DxfPackedObj::pack(const DxfObj &o)
{
    DxfPackedObj p;
    // The masks match the 3-bit and 2-bit fields; number stays 0 for the holder to set.
    p.type = static_cast<uint32_t>(o.type) & 7u;
    p.flags = static_cast<uint32_t>(o.flags) & 3u;
    switch (o.type) {
    case DxfObjType::Arc:
    case DxfObjType::Circle:
        p.v[0] = o.cx;
        p.v[1] = o.cy;
        p.v[2] = o.cz;
        p.v[3] = o.radius;
        p.v[4] = o.angle1;
        p.v[5] = o.angle2;
        break;
    default:
        p.v[0] = o.x1;
        p.v[1] = o.y1;
        p.v[2] = o.z1;
        p.v[3] = o.x2;
        p.v[4] = o.y2;
        p.v[5] = o.z2;
        break;
    }
    return p;
}

DxfObj DxfPackedObj::unpack() const
{
    DxfObj o;
    o.type = static_cast<int32_t>(type);
    o.flags = static_cast<int32_t>(flags);
    switch (type) {
    case DxfObjType::Arc:
    case DxfObjType::Circle:
        o.cx = v[0];
        o.cy = v[1];
        o.cz = v[2];
        o.radius = v[3];
        o.angle1 = v[4];
        o.angle2 = v[5];
        break;
    default:
        o.x1 = v[0];
        o.y1 = v[1];
        o.z1 = v[2];
        o.x2 = v[3];
        o.y2 = v[4];
        o.z2 = v[5];
        break;
    }
    return o;
}

DxfObjList dxfUnpacked(const DxfPackedList &objs)
{
    DxfObjList out;
    out.reserve(objs.size());
    for (const DxfPackedObj &p : objs)
        out.append(p.unpack());
    return out;
}
