#ifndef DXFFLATTENER_H
#define DXFFLATTENER_H

#include "dxfobj.h"
#include "dxfshape.h"
#include "dxftransform.h"

// Places one shape in world coordinates and appends the drawing objects that
// cut it. Lines and points stay lines and points; arcs and circles stay arcs
// and circles where the placement keeps them round in the world's XY plane;
// an arc keeps the direction it runs in (a mirror makes a counter-clockwise
// arc clockwise, DxfObj::kArcClockwise). Polylines become lines and arcs
// (a negative bulge a clockwise arc), spline-fit polylines lines along their
// fitted vertices; ellipses, splines (by control points, or by fit points as
// the cubic curve through them) and arcs or circles that do not stay round
// become lines that keep within the chord tolerance of the curve.
class DxfFlattener
{
public:
    static constexpr double kDefaultChordTolerance = 0.01;
    // At most this many lines for one curve; a tolerance finer than that
    // allows is not met.
    static constexpr int kMaxSegmentsPerCurve = 200000;

    // A tolerance that is not a positive finite number gives the default.
    explicit DxfFlattener(double chordTolerance = kDefaultChordTolerance);

    double chordTolerance() const { return m_tolerance; }

    // Appends the objects of shape, whose own coordinates `place` takes to
    // the world. False (and nothing appended) for a shape that cannot be cut:
    // a mesh, a spline without control points, a reference.
    bool append(const DxfShape &shape, const DxfTransform &place, DxfObjList &out) const;

    // The point of a spline shape at parameter t (world = the shape's own
    // coordinates); for tests that check the lines against the curve.
    static DxfTransform::Vec splinePoint(const DxfShape &spline, double t);
    // The parameter range the spline is defined on.
    static void splineDomain(const DxfShape &spline, double *t0, double *t1);

    // A spline given by fit points only (x, y, z each, in data; knotCount
    // 0; flags 1 when closed) with optional unit end tangents (tangents[0..2]
    // at the start, [3..5] at the end; zero when not given): the cubic
    // spline through the points, parameterised by the chord lengths between
    // them, with the given end tangents or free (natural) ends, as an
    // equivalent spline of control points and knots (each piece a Bezier
    // segment). False when fewer than two distinct points are given.
    static bool fitPointSpline(const std::vector<double> &fitPoints, bool closed,
                               const double tangents[6], DxfShape *spline);

private:
    using Vec = DxfTransform::Vec;

    // The arc covers a1 to a2 counter-clockwise; it runs that way unless
    // clockwise is set (then from a2 to a1).
    void appendArc(const Vec &centre, double r, double a1, double a2, const DxfTransform &m,
                   bool full, bool clockwise, DxfObjList &out) const;
    // Lines along c + cos(t) u + sin(t) v for t from t0 over sweep radians
    // (a negative sweep runs the other way).
    void appendConic(const Vec &c, const Vec &u, const Vec &v, double t0, double sweep,
                     DxfObjList &out) const;
    void appendPolyline(const DxfShape &s, const DxfTransform &place, DxfObjList &out) const;
    bool appendSpline(const DxfShape &s, const DxfTransform &place, DxfObjList &out) const;

    double m_tolerance;
};

#endif
