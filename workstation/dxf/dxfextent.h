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
    // An object of which any point lies beyond the float range (one that
    // the program leaves out) is left out.
    void add(const DxfObj &o);
    // A point; false, and the point left out, when it is not a number or
    // lies beyond the float range.
    bool add(double x, double y);
    // A box that holds the object, found without trigonometry (an arc by
    // its whole circle): enough for the drawing's size.
    void addCovering(const DxfObj &o);

    bool isEmpty() const { return !(m_x0 <= m_x1); }
    // The box; a null rectangle when nothing was added.
    QRectF rect() const;
    // The larger side of the box; 0 when nothing was added.
    double size() const;

private:
    double m_x0 = INFINITY, m_y0 = INFINITY, m_x1 = -INFINITY, m_y1 = -INFINITY;
};

#endif
