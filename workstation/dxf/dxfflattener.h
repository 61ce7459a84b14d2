#ifndef DXFFLATTENER_H
#define DXFFLATTENER_H

#include "dxfobj.h"
#include "dxfshape.h"
#include "dxftransform.h"

// Places one shape in world coordinates and appends the drawing objects that
// cut it. Lines and points stay lines and points; arcs and circles stay arcs
// and circles where the placement keeps them round in the world's XY plane,
// with the angles turned so that every arc still runs counter-clockwise from
// angle1 to angle2 (a mirror swaps and reverses them). Polylines become lines
// and arcs; ellipses, splines and arcs or circles that do not stay round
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

private:
    using Vec = DxfTransform::Vec;

    void appendArc(const Vec &centre, double r, double a1, double a2, const DxfTransform &m,
                   bool full, DxfObjList &out) const;
    // Lines along c + cos(t) u + sin(t) v for t from t0 over sweep radians.
    void appendConic(const Vec &c, const Vec &u, const Vec &v, double t0, double sweep,
                     DxfObjList &out) const;
    void appendPolyline(const DxfShape &s, const DxfTransform &place, DxfObjList &out) const;
    bool appendSpline(const DxfShape &s, const DxfTransform &place, DxfObjList &out) const;

    double m_tolerance;
};

#endif
