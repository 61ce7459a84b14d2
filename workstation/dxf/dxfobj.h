#ifndef DXFOBJ_H
#define DXFOBJ_H

#include <QPointF>
#include <QVector>

#include <cstddef>
#include <cstdint>

// Kind of a drawing object; the values are stored in DxfObj::type. Kept in
// a namespace of their own so that the short names do not leak into the
// code that includes this header.
namespace DxfObjType {
enum Kind : int32_t
{
    Line = 1,
    Circle = 2,
    Arc = 3,
    Point = 4,
};
}  // namespace DxfObjType

// One drawing object, held by value from the reader through the ordering to
// the converter.
//
// What each kind holds:
// - Line: x1..z2 are its two end points as read, first point as start.
// - Point: x1..z1 is the point; its end point x2..z2 is the same point.
// - Arc: cx..cz, radius and angle1/angle2 (degrees): the arc covers the
//   circle counter-clockwise from angle1 to angle2. It runs that way unless
//   flags holds kArcClockwise (a mirrored arc, a polyline's clockwise bulge):
//   then it runs clockwise from angle2 to angle1. The ordering fills the
//   start (x1, y1) and end (x2, y2) from the angles with pointOnArc(), in
//   the direction the arc is placed (kReversed: against its own); z1 and z2
//   are the centre's z.
// - Circle: cx..cz and radius as read. The ordering fills the start with the
//   point at angle zero (cx + radius, cy, cz); the end point equals the start.
// Everything else stays 0.
struct DxfObj
{
    enum Flag : int32_t
    {
        // Arc: runs clockwise, from angle2 to angle1.
        kArcClockwise = 1,
        // Arc, Circle: placed against its own direction (reversed() toggles
        // it; a circle's own direction is counter-clockwise).
        kReversed = 2,
    };

    int32_t type = 0;
    int32_t flags = 0;
    double x1 = 0, y1 = 0, z1 = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    double radius = 0;
    double cx = 0, cy = 0, cz = 0;
    double angle1 = 0, angle2 = 0;

    // The same object run the other way: start and end points exchanged
    // (an arc notes it in kReversed), everything else kept.
    DxfObj reversed() const;

    // Arc, Circle: true when it runs clockwise the way it is placed.
    bool runsClockwise() const
    {
        return ((flags & kArcClockwise) != 0) != ((flags & kReversed) != 0);
    }

    // Fills the fields that only follow from the others (see above). Lines
    // are left alone; calling it twice changes nothing.
    void completeEnds();
};

// Plain data: lists may move their objects by copying bytes.
Q_DECLARE_TYPEINFO(DxfObj, Q_MOVABLE_TYPE);

using DxfObjList = QVector<DxfObj>;

// A drawing object as the reader and the ordering hold it, in about half
// the room of a DxfObj: only what its kind is made of (a line's two points,
// a point, an arc's or circle's centre, radius and angles). The end points
// that follow from the rest (DxfObj::completeEnds()) are left out, so an
// arc or circle comes back with them at 0, as the reader makes it. Packed
// to four bytes, so that a million lines take 52 MB rather than 56.
#pragma pack(push, 4)
struct DxfPackedObj
{
    // Free for the holder (the ordering notes where the object was read;
    // a drawing holds far fewer than 2^27 objects).
    uint32_t number : 27;
    uint32_t type : 3;
    uint32_t flags : 2;
    double v[6] = {0, 0, 0, 0, 0, 0};

    DxfPackedObj() : number(0), type(0), flags(0) {}

    static DxfPackedObj pack(const DxfObj &o);
    DxfObj unpack() const;
};
#pragma pack(pop)
static_assert(sizeof(DxfPackedObj) == 52, "a packed object takes 52 bytes");
Q_DECLARE_TYPEINFO(DxfPackedObj, Q_MOVABLE_TYPE);

using DxfPackedList = QVector<DxfPackedObj>;

// Every object of a list, unpacked.
DxfObjList dxfUnpacked(const DxfPackedList &objs);

// Asks the system to back a large buffer (tens of megabytes: a big
// drawing's object lists, index and rows) with huge pages, so that filling
// it takes a few hundred page faults instead of tens of thousands. A hint
// only: nothing changes where the system does not take it.
void dxfAdviseLargeBuffer(const void *data, size_t bytes);

// Memory for the large tables of an import, taken from the system and given
// back to it as soon as they are freed: the heap would keep a freed table of
// tens of megabytes resident (a thread's heap is seldom trimmed), so that a
// table that grew, or was needed for a while only, would count on to the
// end of the import. Small ones come from the heap as usual.
void *dxfLargeAllocate(size_t bytes);
void dxfLargeFree(void *data, size_t bytes);

template <typename T>
struct DxfLargeAllocator
{
    using value_type = T;
    DxfLargeAllocator() = default;
    template <typename U>
    DxfLargeAllocator(const DxfLargeAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n) { return static_cast<T *>(dxfLargeAllocate(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { dxfLargeFree(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const DxfLargeAllocator<U> &) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const DxfLargeAllocator<U> &) const noexcept
    {
        return false;
    }
};

// Distance within which two points count as the same, on each axis.
constexpr double kDxfPointTolerance = 0.001;

// v rounded to single precision. The store through a volatile keeps the
// optimiser from dropping the rounding when the result is widened again
// (GCC 12 does so for vectorised pairs of such conversions).
inline float toSingle(double v)
{
    volatile float f = static_cast<float>(v);
    return f;
}

// The point at angle a (degrees, counter-clockwise) on the circle of radius r
// about (cx, cy). The inputs are narrowed to float, the angle is turned into
// radians with the controller's pi of 3.141592, and each coordinate is
// rounded to float. The ordering and the converter both use it, so both see
// the very same arc end points.
QPointF pointOnArc(double cx, double cy, double a, double r);

// True when a's end point and b's start point agree within the tolerance on
// all three axes (strictly; a coordinate that is not a number never agrees).
bool endMeetsStart(const DxfObj &a, const DxfObj &b);

#endif
