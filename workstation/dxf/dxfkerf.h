#ifndef DXFKERF_H
#define DXFKERF_H

#include "dxfobj.h"

// Kerf compensation of a closed contour: every line moved sideways and
// every arc's radius changed by the distance, towards the scrap side, so
// that the cut's edge falls on the drawing. Where the offset pieces part at
// a corner an arc about the corner joins them; where they cross they are cut
// back to the crossing. Lines stay lines and arcs stay arcs.
class DxfKerf
{
public:
    // contour: closed, its objects with their ends filled in, in cutting
    // order. scrapLeft: the scrap lies left of the direction of cutting.
    // False (and *out untouched) when the contour vanishes under the offset:
    // an arc or circle whose radius would drop to nothing, a piece cut back
    // beyond its own length, crossings that cannot be found.
    static bool offset(const DxfObjList &contour, double distance, bool scrapLeft, DxfObjList *out);
};

#endif
