#ifndef DXFLEADS_H
#define DXFLEADS_H

#include "dxfobj.h"

#include <QPointF>
#include <QVector>

// Geometry that a contour's cut needs besides the contour itself: where it
// starts, the lead-in and lead-out on the scrap side, and the gaps left for
// tabs. Works on a contour as a run of objects with their ends filled in
// (DxfObj::completeEnds()), in the direction they are cut.
class DxfLeads
{
public:
    // Unit tangent of the cut where the object starts, or where it ends.
    static QPointF startTangent(const DxfObj &o);
    static QPointF endTangent(const DxfObj &o);

    // The index of the object to start the closed contour with: the corner
    // (a turn of more than 20 degrees between two objects) nearest to
    // `from`; 0 when the contour has no corner.
    static int startAt(const DxfObj *objs, int count, const QPointF &from);

    // The unit normal at a point of the contour with tangent t towards the
    // scrap side: outside an outer contour, inside a hole. ccw: the contour
    // runs counter-clockwise.
    static QPointF scrapNormal(const QPointF &t, bool ccw, bool outer);

    // A lead of the given length that ends at p arriving along tangent t
    // (lead-in), or starts at p leaving along t (lead-out), from or towards
    // the scrap side n: a straight line along n, or a quarter arc that meets
    // the contour tangentially.
    static DxfObj leadIn(const QPointF &p, const QPointF &t, const QPointF &n, double length,
                         bool arc, double z);
    static DxfObj leadOut(const QPointF &p, const QPointF &t, const QPointF &n, double length,
                          bool arc, double z);

    // Length of the object's cut in XY.
    static double length(const DxfObj &o);
    // The part of the object from distance a to distance b along its cut.
    static DxfObj piece(const DxfObj &o, double a, double b);

    // The contour with `tabs` gaps of `width` left uncut, evenly spaced
    // along it (the middle of each gap at (k + 1/2) / tabs of its length).
    // The contour is returned whole when the gaps would take half of it or
    // more.
    static DxfObjList withTabs(const DxfObjList &contour, int tabs, double width);
};

#endif
