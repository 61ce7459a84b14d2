#ifndef DXFTRANSFORM_H
#define DXFTRANSFORM_H

// An affine map of 3D space: p -> L p + t, with L a 3x3 matrix. It takes a
// drawing object's own coordinates (its object coordinate system, a block's
// coordinates) to world coordinates.
class DxfTransform
{
public:
    struct Vec
    {
        double x = 0, y = 0, z = 0;
    };

    // The identity.
    DxfTransform() = default;

    // Object coordinates of an entity with the given extrusion direction to
    // world coordinates, by the arbitrary-axis rule: the object's X axis is
    // (0,1,0) x N when N lies within 1/64 of the world Z axis, else
    // (0,0,1) x N; its Y axis is N x X. A zero or non-finite direction counts
    // as (0,0,1).
    static DxfTransform fromExtrusion(double nx, double ny, double nz);

    // Block coordinates to the coordinates of the reference that places the
    // block: minus the base point, scaled, rotated by angle degrees about Z,
    // then moved to the insertion point plus offset (the array cell's offset,
    // along the rotated axes).
    static DxfTransform forInsert(const Vec &base, const Vec &scale, double angleDegrees,
                                  const Vec &insertion, double offsetX, double offsetY);

    // This map applied after inner: (this * inner)(p) = this(inner(p)).
    DxfTransform operator*(const DxfTransform &inner) const;

    Vec map(const Vec &p) const;
    Vec map(double x, double y, double z) const { return map(Vec{x, y, z}); }
    // The linear part only (for directions and axis vectors).
    Vec mapVector(const Vec &v) const;

    bool isIdentity() const;

    // When the map takes the XY plane to a plane parallel to the world's XY
    // plane without distortion (a rotation, uniform scale and perhaps a
    // mirror in that plane): true, with the scale, the angle in degrees that
    // the X axis is turned by, and whether it mirrors. Circles stay circles
    // in world XY only under such maps.
    bool planarSimilarity(double *scale, double *rotationDegrees, bool *mirrored) const;

private:
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};

#endif
