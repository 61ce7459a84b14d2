/*
 * Builds DxfObj values by hand, so that a test can state objects without reading a drawing. Each
 * helper sets the type and the geometry that goes with it; other fields stay as DxfObj initialises
 * them.
 */
#ifndef DXFOBJECTS_H
#define DXFOBJECTS_H

// Drawing objects built directly, with the fields the collector fills.

#include "dxfobj.h"

namespace dxfobjects {

inline DxfObj L(double x1, double y1, double z1, double x2, double y2, double z2)
{
    DxfObj o;
    o.type = DxfObjType::Line;
    o.x1 = x1;
    o.y1 = y1;
    o.z1 = z1;
    o.x2 = x2;
    o.y2 = y2;
    o.z2 = z2;
    return o;
}

inline DxfObj A(double cx, double cy, double cz, double r, double a1, double a2)
{
    DxfObj o;
    o.type = DxfObjType::Arc;
    o.cx = cx;
    o.cy = cy;
    o.cz = cz;
    o.radius = r;
    o.angle1 = a1;
    o.angle2 = a2;
    return o;
}

// Goes through A() with both angles 0, then replaces the type.
inline DxfObj C(double cx, double cy, double cz, double r)
{
    DxfObj o = A(cx, cy, cz, r, 0, 0);
    o.type = DxfObjType::Circle;
    return o;
}

inline DxfObj P(double x, double y, double z)
{
    DxfObj o;
    o.type = DxfObjType::Point;
    o.x1 = x;
    o.y1 = y;
    o.z1 = z;
    return o;
}

}  // namespace dxfobjects

#endif
