/*
 * Builds DXF text in memory by joining group pairs, so that a test can state a drawing as one
 * expression. Entity helpers return whole records; these go into block() or blockAt(), or straight
 * into drawing(), which adds the section framing, and writeFile() puts the bytes on disk. A group
 * belongs to the last record begun by a code 0 pair, so the order of joining carries meaning.
 * Arguments are written as given, without validation.
 */
#ifndef DXFFIXTURE_H
#define DXFFIXTURE_H

// Small DXF drawings written by the tests themselves.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

namespace dxffixture {

// Seventeen significant digits let a double pass through text and back unchanged.
inline QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// The value must hold no line break, or the lines after it lose their pairing of code and value.
inline QByteArray pair(int code, const QByteArray &value)
{
    return QByteArray::number(code) + "\n" + value + "\n";
}

inline QByteArray line(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return pair(0, "LINE") + pair(8, "0") + pair(10, num(x1)) + pair(20, num(y1))
        + pair(30, num(z1)) + pair(11, num(x2)) + pair(21, num(y2)) + pair(31, num(z2));
}

inline QByteArray point(double x, double y, double z)
{
    return pair(0, "POINT") + pair(8, "0") + pair(10, num(x)) + pair(20, num(y))
        + pair(30, num(z));
}

inline QByteArray circle(double cx, double cy, double cz, double r)
{
    return pair(0, "CIRCLE") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
        + pair(30, num(cz)) + pair(40, num(r));
}

inline QByteArray arc(double cx, double cy, double cz, double r, double a1, double a2)
{
    return pair(0, "ARC") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
        + pair(30, num(cz)) + pair(40, num(r)) + pair(50, num(a1)) + pair(51, num(a2));
}

inline QByteArray lwpolyline()
{
    return pair(0, "LWPOLYLINE") + pair(8, "0") + pair(90, "2") + pair(70, "0")
        + pair(10, "0") + pair(20, "0") + pair(10, "5") + pair(20, "5");
}

// Group 66 announces the VERTEX records and SEQEND ends them. The POLYLINE's own 10/20/30 is not a
// vertex.
inline QByteArray polyline()
{
    return pair(0, "POLYLINE") + pair(8, "0") + pair(66, "1") + pair(10, "0") + pair(20, "0")
        + pair(30, "0") + pair(0, "VERTEX") + pair(8, "0") + pair(10, "1") + pair(20, "1")
        + pair(30, "0") + pair(0, "VERTEX") + pair(8, "0") + pair(10, "2") + pair(20, "1")
        + pair(30, "0") + pair(0, "SEQEND");
}

inline QByteArray text(const QByteArray &s)
{
    return pair(0, "TEXT") + pair(8, "0") + pair(10, "0") + pair(20, "0") + pair(30, "0")
        + pair(40, "2.5") + pair(1, s);
}

inline QByteArray insert(const QByteArray &block)
{
    return pair(0, "INSERT") + pair(8, "0") + pair(2, block) + pair(10, "100") + pair(20, "0")
        + pair(30, "0");
}

inline QByteArray block(const QByteArray &name, const QByteArray &entities)
{
    return pair(0, "BLOCK") + pair(8, "0") + pair(2, name) + pair(70, "0") + pair(10, "0")
        + pair(20, "0") + pair(30, "0") + pair(3, name) + entities + pair(0, "ENDBLK")
        + pair(8, "0");
}

// Extrusion direction groups, to append to an entity.
inline QByteArray extrusion(double nx, double ny, double nz)
{
    // The last record in the text receives these groups. After heavyPolyline() or
    // splineFitPolyline() that is SEQEND, not the POLYLINE itself.
    return pair(210, num(nx)) + pair(220, num(ny)) + pair(230, num(nz));
}

// The paper-space flag, to append to an entity.
inline QByteArray paperSpace()
{
    return pair(67, "1");
}

// The defaults describe a single unscaled, unrotated copy at the origin. The angle is in degrees,
// and the spacings matter only when cols or rows exceeds 1.
struct InsertArgs
{
    double x = 0, y = 0, z = 0;
    double sx = 1, sy = 1;
    double angle = 0;
    int cols = 1, rows = 1;
    double colSpacing = 0, rowSpacing = 0;
};

// Unlike insert(), writes scale, rotation and array groups even at their defaults. The z scale
// stays 1.
inline QByteArray insertAt(const QByteArray &block, const InsertArgs &a)
{
    return pair(0, "INSERT") + pair(8, "0") + pair(2, block) + pair(10, num(a.x))
        + pair(20, num(a.y)) + pair(30, num(a.z)) + pair(41, num(a.sx)) + pair(42, num(a.sy))
        + pair(43, "1") + pair(50, num(a.angle)) + pair(70, QByteArray::number(a.cols))
        + pair(71, QByteArray::number(a.rows)) + pair(44, num(a.colSpacing))
        + pair(45, num(a.rowSpacing));
}

// The base point bx,by is what lands on the insertion point of a reference. With base 1,0 and a
// plain reference at 10,0, the block's point 2,0 lies 1 from the base and ends up at 11,0.
inline QByteArray blockAt(const QByteArray &name, double bx, double by,
                          const QByteArray &entities)
{
    return pair(0, "BLOCK") + pair(8, "0") + pair(2, name) + pair(70, "0") + pair(10, num(bx))
        + pair(20, num(by)) + pair(30, "0") + pair(3, name) + entities + pair(0, "ENDBLK")
        + pair(8, "0");
}

// The bulge describes the segment from this vertex to the next, as the tangent of a quarter of its
// sweep: 1 is a counter-clockwise half circle, -1 a clockwise one, 0 a straight line. fitSpline()
// ignores it.
struct Vertex
{
    double x, y, bulge;
};

// Groups 10, 20 and 42 repeat for each vertex and are told apart by order alone, so a bulge must
// follow its own point. The elevation is written once for all vertices.
inline QByteArray lwpolyline(const std::vector<Vertex> &vertices, bool closed,
                             double elevation = 0)
{
    QByteArray d = pair(0, "LWPOLYLINE") + pair(8, "0")
        + pair(90, QByteArray::number(static_cast<int>(vertices.size())))
        + pair(70, closed ? "1" : "0") + pair(38, num(elevation));
    for (const Vertex &v : vertices)
        d += pair(10, num(v.x)) + pair(20, num(v.y)) + pair(42, num(v.bulge));
    return d;
}

// A 2D POLYLINE with its VERTEX records; the elevation is the z of its point.
inline QByteArray heavyPolyline(const std::vector<Vertex> &vertices, bool closed,
                                double elevation = 0)
{
    QByteArray d = pair(0, "POLYLINE") + pair(8, "0") + pair(66, "1") + pair(10, "0")
        + pair(20, "0") + pair(30, num(elevation)) + pair(70, closed ? "1" : "0");
    for (const Vertex &v : vertices) {
        d += pair(0, "VERTEX") + pair(8, "0") + pair(10, num(v.x)) + pair(20, num(v.y))
            + pair(30, num(elevation)) + pair(42, num(v.bulge));
    }
    return d + pair(0, "SEQEND") + pair(8, "0");
}

// mx,my is the end of the major axis relative to the centre, ratio is minor to major length, and
// t1 and t2 are in radians, unlike the degrees of arc().
inline QByteArray ellipse(double cx, double cy, double mx, double my, double ratio, double t1,
                          double t2)
{
    return pair(0, "ELLIPSE") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
        + pair(30, "0") + pair(11, num(mx)) + pair(21, num(my)) + pair(31, "0")
        + pair(40, num(ratio)) + pair(41, num(t1)) + pair(42, num(t2));
}

struct ControlPoint
{
    double x, y, weight;
};

// A well-formed spline has controls + degree + 1 knots, for example 8 for 4 controls of degree 3;
// the counts are written without checking this.
inline QByteArray spline(int degree, const std::vector<double> &knots,
                         const std::vector<ControlPoint> &controls)
{
    // One weight other than 1 makes the whole spline rational. The flags then go from 8 (planar)
    // to 12 (planar 8 plus rational 4), and each control point gets a weight, even if it is 1, so
    // that weights and points stay in step.
    const bool rational = std::any_of(controls.begin(), controls.end(),
                                      [](const ControlPoint &c) { return c.weight != 1; });
    QByteArray d = pair(0, "SPLINE") + pair(8, "0") + pair(70, rational ? "12" : "8")
        + pair(71, QByteArray::number(degree))
        + pair(72, QByteArray::number(static_cast<int>(knots.size())))
        + pair(73, QByteArray::number(static_cast<int>(controls.size()))) + pair(74, "0");
    for (double k : knots)
        d += pair(40, num(k));
    for (const ControlPoint &c : controls) {
        d += pair(10, num(c.x)) + pair(20, num(c.y)) + pair(30, "0");
        if (rational)
            d += pair(41, num(c.weight));
    }
    return d;
}

// A SPLINE given by fit points only, with end tangents when either is not
// zero.
inline QByteArray fitSpline(const std::vector<Vertex> &fits, double tsx = 0, double tsy = 0,
                            double tex = 0, double tey = 0)
{
    QByteArray d = pair(0, "SPLINE") + pair(8, "0") + pair(70, "8") + pair(71, "3")
        + pair(72, "0") + pair(73, "0")
        + pair(74, QByteArray::number(static_cast<int>(fits.size())));
    // One non-zero component writes both tangents, so the other may appear as a zero vector.
    if (tsx != 0 || tsy != 0 || tex != 0 || tey != 0) {
        d += pair(12, num(tsx)) + pair(22, num(tsy)) + pair(32, "0") + pair(13, num(tex))
            + pair(23, num(tey)) + pair(33, "0");
    }
    for (const Vertex &v : fits)
        d += pair(11, num(v.x)) + pair(21, num(v.y)) + pair(31, "0");
    return d;
}

// A spline-fit POLYLINE (flag 4; 8 more when 3D): its frame vertices
// (flag 16) and the fitted ones on the curve (flag 8), in that order.
struct Vertex3
{
    double x, y, z;
};
inline QByteArray splineFitPolyline(const std::vector<Vertex3> &frame,
                                    const std::vector<Vertex3> &fitted, bool is3d, bool closed)
{
    const int flags = 4 | (is3d ? 8 : 0) | (closed ? 1 : 0);
    QByteArray d = pair(0, "POLYLINE") + pair(8, "0") + pair(66, "1") + pair(10, "0")
        + pair(20, "0") + pair(30, "0") + pair(70, QByteArray::number(flags)) + pair(75, "6");
    // Appends to d. In 3D the flag gains 32, so a frame vertex carries 48 and a fitted one 40; in
    // 2D the given z is replaced by 0.
    const auto vertex = [&](const Vertex3 &v, int vflags) {
        d += pair(0, "VERTEX") + pair(8, "0") + pair(10, num(v.x)) + pair(20, num(v.y))
            + pair(30, num(is3d ? v.z : 0)) + pair(70, QByteArray::number(vflags | (is3d ? 32 : 0)));
    };
    for (const Vertex3 &v : frame)
        vertex(v, 16);
    for (const Vertex3 &v : fitted)
        vertex(v, 8);
    return d + pair(0, "SEQEND") + pair(8, "0");
}

// A drawing with the given ENTITIES section content and, optionally, BLOCKS.
inline QByteArray drawing(const QByteArray &entities, const QByteArray &blocks = QByteArray())
{
    QByteArray d = pair(0, "SECTION") + pair(2, "HEADER") + pair(9, "$ACADVER")
        + pair(1, "AC1009") + pair(0, "ENDSEC");
    // Block definitions come before the entities that refer to them. Without any, the section is
    // absent rather than empty.
    if (!blocks.isEmpty())
        d += pair(0, "SECTION") + pair(2, "BLOCKS") + blocks + pair(0, "ENDSEC");
    d += pair(0, "SECTION") + pair(2, "ENTITIES") + entities + pair(0, "ENDSEC") + pair(0, "EOF");
    return d;
}

// Replaces an existing file. A failed open, a short write or a write error gives false.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace dxffixture

#endif
