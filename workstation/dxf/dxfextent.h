#ifndef DXFEXTENT_H
#define DXFEXTENT_H

#include "dxfobj.h"

#include <QRectF>

#include <cmath>

// The box in XY that drawing objects cover, widened one object at a time:
// lines and points by their points, circles whole, arcs by the part of the
// circle they sweep (their ends and the quarter points between). Worked out
// in double precision from the objects as they are, so that a box corner
// that a line or point lies on is that very value.
class DxfExtent
{
public:
    void add(const DxfObj &o);
    // A point; one that is not finite is left out.
    void add(double x, double y);

    bool isEmpty() const { return !(m_x0 <= m_x1); }
    // The box; a null rectangle when nothing was added.
    QRectF rect() const;
    // The larger side of the box; 0 when nothing was added.
    double size() const;

private:
    // The point of the object's circle at the angle.
    void addOnCircle(const DxfObj &o, double degrees);

    double m_x0 = INFINITY, m_y0 = INFINITY, m_x1 = -INFINITY, m_y1 = -INFINITY;
};

#endif
