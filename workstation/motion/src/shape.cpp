/*
 * Computes the point and tangent at a distance s along a path that is either a straight line or an
 * arc in the plane of two axes. Both kinds start from an origin point, and an arc overwrites only
 * its two plane axes, so the third keeps its origin value. An arc's radius and angle change
 * linearly with distance, which makes it a spiral when the two radii differ.
 */
#include "trxmotion/shape.h"

#include <algorithm>
#include <cmath>

namespace trxmotion {

Shape Shape::straight(const Point &origin, const Point &dir)
{
    Shape s;
    s.m_origin = origin;
    s.m_dir = dir;
    return s;
}

Shape Shape::arc(const Point &origin, int a, int b, double centreA, double centreB, double r0, double r1,
                 double theta0, double sweep, double length)
{
    Shape s;
    s.m_arc = true;
    s.m_origin = origin;
    s.m_a = int8_t(a);
    s.m_b = int8_t(b);
    s.m_ca = centreA;
    s.m_cb = centreB;
    s.m_r0 = r0;
    s.m_r1 = r1;
    s.m_theta0 = theta0;
    s.m_sweep = sweep;
    s.m_length = length;
    return s;
}

double Shape::radiusAt(double s) const
{
    // Radii 10 and 12 over length 20 give 10.5 at s = 5; past the end the ratio stays 1, and a
    // zero-length arc counts as finished.
    const double u = m_length > 0 ? std::min(1.0, s / m_length) : 1.0;
    return m_r0 + (m_r1 - m_r0) * u;
}

double Shape::angleAt(double s) const
{
    const double u = m_length > 0 ? std::min(1.0, s / m_length) : 1.0;
    return m_theta0 + m_sweep * u;
}

Point Shape::pointAt(double s) const
{
    Point p = m_origin;
    if (m_arc) {
        const double r = radiusAt(s);
        const double th = angleAt(s);
        p[size_t(m_a)] = m_ca + r * std::cos(th);
        p[size_t(m_b)] = m_cb + r * std::sin(th);
        return p;
    }
    for (size_t i = 0; i < 3; ++i)
        p[i] += m_dir[i] * s;
    return p;
}

Point Shape::arcEnd() const
{
    Point p = m_origin;
    p[size_t(m_a)] = m_ca + m_r1 * std::cos(m_theta0 + m_sweep);
    p[size_t(m_b)] = m_cb + m_r1 * std::sin(m_theta0 + m_sweep);
    return p;
}

// Derivative of pointAt() by distance, using the product rule on r·cos and r·sin for arcs. It is
// not normalised, and a zero-length arc yields a zero vector.
Point Shape::tangentAt(double s) const
{
    if (!m_arc)
        return m_dir;
    Point t{};
    const double r = radiusAt(s);
    const double th = angleAt(s);
    const double dr = m_length > 0 ? (m_r1 - m_r0) / m_length : 0;
    const double dth = m_length > 0 ? m_sweep / m_length : 0;
    t[size_t(m_a)] = dr * std::cos(th) - r * std::sin(th) * dth;
    t[size_t(m_b)] = dr * std::sin(th) + r * std::cos(th) * dth;
    return t;
}

} // namespace trxmotion
