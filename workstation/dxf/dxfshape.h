#ifndef DXFSHAPE_H
#define DXFSHAPE_H

#include <QString>

#include <cstdint>
#include <vector>

// One entity of a drawing as the file gives it, in its own coordinates,
// before it is placed in the world: the collector keeps these for block
// definitions, and for everything that is more than a plain line, arc,
// circle or point of model space.
struct DxfShape
{
    enum Kind : int32_t
    {
        Line,
        Arc,
        Circle,
        Point,
        Polyline,
        Ellipse,
        Spline,
        Insert,
    };

    int32_t kind = Line;
    // Extrusion direction (arcs, circles, 2D polylines and references are
    // given in the object coordinate system it defines; ellipses take it as
    // their normal).
    double nx = 0, ny = 0, nz = 1;
    // Line: both end points. Point: the point. Arc, Circle: the centre.
    // Ellipse: the centre, then the major axis end relative to it.
    // Insert: the insertion point.
    double p[6] = {0, 0, 0, 0, 0, 0};
    // Arc, Circle: radius. Ellipse: ratio of minor to major axis.
    double r = 0;
    // Arc: start and end angle in degrees. Ellipse: start and end parameter
    // in radians. Insert: a1 is the rotation in degrees.
    double a1 = 0, a2 = 0;
    // Polyline: 1 closed, 8 3D polyline (vertices in world coordinates),
    // 16 or 64 a mesh. Spline: its DXF flags.
    int32_t flags = 0;
    // Spline: degree. Insert: columns and rows of the array.
    int32_t degree = 0;
    int32_t cols = 1, rows = 1;
    // Insert: scale factors and array spacing.
    double sx = 1, sy = 1, sz = 1;
    double colSpacing = 0, rowSpacing = 0;
    // Insert: the block's name.
    QString name;
    // Polyline: x, y, z, bulge per vertex (z is the elevation for 2D ones).
    // Spline: the knots (knotCount of them), then x, y, z, weight per
    // control point.
    std::vector<double> data;
    int32_t knotCount = 0;
};

#endif
