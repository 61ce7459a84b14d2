/*
 * Builds, chains and takes apart 3D affine maps, each a 3x3 matrix m applied to column vectors
 * plus an offset t. One factory starts from an extrusion direction, the other from an insertion
 * with base, scale and angle. Products apply the right-hand map first, and planarSimilarity()
 * reads a map back as scale, rotation and mirroring.
 */
#include "dxftransform.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

using Vec = DxfTransform::Vec;

Vec cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec normalized(const Vec &v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}
}  // namespace

DxfTransform DxfTransform::fromExtrusion(double nx, double ny, double nz)
{
    DxfTransform r;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero, infinite or NaN length gives no direction to build axes from, so the default
    // transform is returned.
    if (!std::isfinite(len) || len == 0)
        return r;
    const Vec n{nx / len, ny / len, nz / len};
    if (n.x == 0 && n.y == 0 && n.z > 0)
        return r;
    // Close to the Z axis a cross product with Z nearly vanishes, so Y is the helper there. For n
    // = (0, 0, -1), ax is (-1, 0, 0) and ay is (0, 1, 0).
    const double limit = 1.0 / 64;
    const Vec ax = normalized(std::fabs(n.x) < limit && std::fabs(n.y) < limit
                                  ? cross({0, 1, 0}, n)
                                  : cross({0, 0, 1}, n));
    const Vec ay = normalized(cross(n, ax));
    const Vec cols[3] = {ax, ay, n};
    for (int c = 0; c < 3; ++c) {
        r.m[0][c] = cols[c].x;
        r.m[1][c] = cols[c].y;
        r.m[2][c] = cols[c].z;
    }
    return r;
}

DxfTransform DxfTransform::forInsert(const Vec &base, const Vec &scale, double angleDegrees,
                                     const Vec &insertion, double offsetX, double offsetY)
{
    const double a = angleDegrees * kPi / 180;
    double c = std::cos(a), s = std::sin(a);
    // Exact quarter turns keep exact coordinates.
    if (std::fmod(angleDegrees, 90) == 0) {
        // cos(90°) comes out near 6e-17, which would tilt axis-parallel lines slightly.
        c = std::round(c);
        s = std::round(s);
    }
    DxfTransform r;
    r.m[0][0] = c * scale.x;
    r.m[0][1] = -s * scale.y;
    r.m[1][0] = s * scale.x;
    r.m[1][1] = c * scale.y;
    r.m[2][2] = scale.z;
    // The offset is rotated but not scaled: at 90 degrees, (10, 0) moves the insertion by (0, 10).
    const Vec ins{insertion.x + c * offsetX - s * offsetY, insertion.y + s * offsetX + c * offsetY,
                  insertion.z};
    // Subtracting the mapped base makes map(base) land on ins.
    const Vec moved = r.mapVector(base);
    r.t[0] = ins.x - moved.x;
    r.t[1] = ins.y - moved.y;
    r.t[2] = ins.z - moved.z;
    return r;
}

DxfTransform DxfTransform::operator*(const DxfTransform &inner) const
{
    DxfTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
        // The inner offset passes through this matrix before t is added.
        r.t[i] = m[i][0] * inner.t[0] + m[i][1] * inner.t[1] + m[i][2] * inner.t[2] + t[i];
    }
    return r;
}

DxfTransform::Vec DxfTransform::mapVector(const Vec &v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

DxfTransform::Vec DxfTransform::map(const Vec &p) const
{
    const Vec v = mapVector(p);
    return {v.x + t[0], v.y + t[1], v.z + t[2]};
}

bool DxfTransform::isIdentity() const
{
    for (int i = 0; i < 3; ++i) {
        if (t[i] != 0)
            return false;
        for (int j = 0; j < 3; ++j) {
            if (m[i][j] != (i == j ? 1 : 0))
                return false;
        }
    }
    return true;
}

// The outputs are written only when the result is true.
bool DxfTransform::planarSimilarity(double *scale, double *rotationDegrees, bool *mirrored) const
{
    const Vec u = mapVector({1, 0, 0});
    const Vec v = mapVector({0, 1, 0});
    const double lu = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    const double lv = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double eps = 1e-9;
    if (!(lu > 0) || !std::isfinite(lu) || !std::isfinite(lv))
        return false;
    // Tolerances grow with lu, so drawing units don't matter; X and Y scales of 2 and 3 fail.
    if (std::fabs(u.z) > eps * lu || std::fabs(v.z) > eps * lu || std::fabs(lu - lv) > eps * lu
        || std::fabs(u.x * v.x + u.y * v.y) > eps * lu * lu)
        return false;
    *scale = lu;
    // The angle is that of the mapped X axis, so scale (-1, 1) reads as 180 degrees and mirrored.
    double rot = std::atan2(u.y, u.x) * 180 / kPi;
    // Exact quarter turns stay exact.
    const double q = std::round(rot / 90) * 90;
    if (std::fabs(rot - q) < 1e-12)
        rot = q;
    *rotationDegrees = rot;
    *mirrored = u.x * v.y - u.y * v.x < 0;
    return true;
}
