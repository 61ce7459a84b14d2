#ifndef TRXMOTION_SHAPE_H
#define TRXMOTION_SHAPE_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace trxmotion {

using Point = std::array<double, 3>;   // X, Y, Z

// Where a motion puts the axes as a function of the distance s travelled
// along its path: a straight line (single-axis moves, homing, line
// interpolation) or an arc in the plane of two axes whose radius changes
// evenly from start to end. Axes outside the motion stay where they were.
class Shape
{
public:
    // Straight from origin along dir (a unit vector per unit of s).
    static Shape straight(const Point &origin, const Point &dir);
    // Arc about (centreA, centreB) in the plane of axes a (right) and b
    // (up), from angle theta0 at radius r0 turning by sweep radians
    // (positive counter-clockwise) to radius r1, over `length` units.
    static Shape arc(const Point &origin, int a, int b, double centreA, double centreB, double r0, double r1,
                     double theta0, double sweep, double length);

    bool isArc() const { return m_arc; }
    Point pointAt(double s) const;
    // The change of every axis per unit of s.
    Point tangentAt(double s) const;

    const Point &origin() const { return m_origin; }
    const Point &direction() const { return m_dir; }
    int axisA() const { return m_a; }
    int axisB() const { return m_b; }
    double centreA() const { return m_ca; }
    double centreB() const { return m_cb; }
    double radiusAt(double s) const;
    double angleAt(double s) const;
    // The arc's end: exactly on its end radius and angle.
    Point arcEnd() const;
    double arcLength() const { return m_length; }

private:
    bool m_arc = false;
    Point m_origin{};
    Point m_dir{};
    int8_t m_a = 0;
    int8_t m_b = 1;
    double m_ca = 0, m_cb = 0, m_r0 = 0, m_r1 = 0, m_theta0 = 0, m_sweep = 0, m_length = 0;
};

} // namespace trxmotion

#endif
