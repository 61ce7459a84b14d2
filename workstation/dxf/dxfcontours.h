#ifndef DXFCONTOURS_H
#define DXFCONTOURS_H

#include "dxfobj.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <vector>

// The paths of an ordered drawing: runs of objects that connect end to
// start. A run that comes back to where it began (within the point
// tolerance) is a contour, and so is a circle; anything else stays an open
// path, and a point a path of its own. Contours are nested: each knows the
// smallest contour that holds it and how deep it lies (0 for an outermost
// one).
//
// Then the parts can be cut: contours inside a part before the part (the
// deepest first, so that nothing drops before its holes are cut), each part
// after the one before it as the ordering placed them; and contours can be
// turned to run one way round outside and the other way round inside.
class DxfContours
{
public:
    enum class Direction
    {
        Keep,
        CcwOutside,  // outer contours counter-clockwise, holes clockwise
        CwOutside,   // outer contours clockwise, holes counter-clockwise
    };

    struct Path
    {
        int first = 0;  // objects [first, first + count) of objects()
        int count = 0;
        bool closed = false;
        // Closed paths: the signed area (positive when it runs
        // counter-clockwise) and bounds, in XY.
        double area = 0;
        QRectF bounds;
        // The smallest contour that holds the path (its start point, for
        // open paths and points), -1 for none; depth: contours holding it.
        int parent = -1;
        int depth = 0;
        // A contour whose depth is even (a part's outline rather than a hole).
        bool outer() const { return closed && depth % 2 == 0; }
    };

    // Splits the ordered objects (completeEnds() done, as the ordering
    // hands them over) into paths and nests the contours.
    explicit DxfContours(const DxfObjList &ordered);

    const DxfObjList &objects() const { return m_objs; }
    const std::vector<Path> &paths() const { return m_paths; }

    // How the contours are to be cut.
    struct Cutting
    {
        bool parts = false;
        Direction direction = Direction::Keep;
        // Closed contours are offset by half of it towards the scrap side
        // (outwards for outer contours, inwards for holes); none when 0.
        double kerf = 0;
        // Leads on the scrap side (outside outer contours, inside holes),
        // lines or quarter arcs of this length; none when 0. With a lead a
        // contour starts at its corner nearest to the cut before it.
        double leadIn = 0, leadOut = 0;
        bool leadArc = false;
        // Gaps left uncut on outer contours, evenly spaced.
        int tabs = 0;
        double tabWidth = 0;
    };

    // The objects again, contours turned as asked; with parts, in the
    // order described above (open paths and points inside a contour count
    // as lying one level deeper: they too come before the contour); leads
    // and tabs added.
    DxfObjList arranged(const Cutting &cutting);
    // Leads the last arranged() left out: there was no room for them on
    // the scrap side (a hole smaller than the lead).
    int leadsLeftOut() const { return m_leadsLeftOut; }
    // Contours the last arranged() left out: they vanish under the kerf
    // offset.
    int vanished() const { return m_vanished; }

    // The contour's outline as points (arcs and circles in short lines).
    QVector<QPointF> outline(const Path &path) const;
    // True when p lies inside the closed path's outline.
    static bool inside(const QVector<QPointF> &outline, const QPointF &p);

private:
    void split();
    void nest();

    DxfObjList m_objs;
    std::vector<Path> m_paths;
    int m_leadsLeftOut = 0;
    int m_vanished = 0;
};

#endif
