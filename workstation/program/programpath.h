#ifndef PROGRAMPATH_H
#define PROGRAMPATH_H

#include "programrow.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <array>

// Where a program moves the machine and how long that takes, worked out
// from its rows without running it. The rows are followed once, in order,
// from the origin, as the controller runs them: settings rows change the
// speeds of the moves after them, "Set Arc Para" the plane of the arcs
// after it; jumps and loops are not followed, "Exit" ends the path.
//
// Time model: every move runs on its own, one after the other, with a
// trapezoidal speed profile (accelerate at the acceleration, cruise at the
// speed, brake at the deceleration; a triangle when the distance is too
// short to reach the speed; an acceleration of 0 or less changes the speed
// at once). A single-axis row moves its axes at the same time, each with its
// own settings, and lasts as long as its slowest axis; "Sleep" adds its
// milliseconds; waiting rows add nothing. Defaults before any settings row:
// speed 20, acceleration and deceleration 200, arc plane XY, homing speed 50
// and acceleration 200. A move with a speed of 0 or less does nothing.
class ProgramPath
{
public:
    using Point = std::array<double, 3>;   // X, Y, Z

    enum class Kind {
        Rapid,   // single-axis positioning ("Start Single Abs/Rel", homing)
        Line,    // line interpolation, drawn as a cut
        Arc,     // arc interpolation, drawn as a cut
    };

    struct Segment
    {
        int row = 0;
        Kind kind = Kind::Rapid;
        Point start{};
        Point end{};
        // Arcs: the plane's axes (a lower than b), the centre in them, the
        // radius at start and end (they differ when the end point lies at
        // another distance from the centre: the radius then changes evenly),
        // the angle of the start and the sweep in radians, positive counter-
        // clockwise, negative clockwise (looking with axis a to the right and
        // b up).
        int axisA = 0;
        int axisB = 1;
        double centreA = 0;
        double centreB = 0;
        double radiusStart = 0;
        double radiusEnd = 0;
        double startAngle = 0;
        double sweep = 0;
        double length = 0;    // path length
        double seconds = 0;   // estimated duration

        bool isCut() const { return kind != Kind::Rapid; }
        // An arc that lies in the XY plane with one radius: drawn as a true arc.
        bool isCircularInXY() const;
    };

    // Works out the path of rows.
    void build(const QVector<ProgramRow> &rows);

    const QVector<Segment> &segments() const { return m_segments; }
    // Estimated run time: moves plus sleeps.
    double totalSeconds() const { return m_totalSeconds; }
    // Where the path starts: the origin.
    Point startPoint() const { return Point{0, 0, 0}; }
    // The XY extent of the path and its start point.
    QRectF xyBounds() const { return m_bounds; }

    // The index into segments() of the segment of row (a row makes at most
    // one), or -1.
    int segmentOfRow(int row) const;
    // The row of the segment passing nearest to xy in the XY view, if it
    // passes within tolerance; -1 otherwise.
    int rowNear(const QPointF &xy, double tolerance) const;

    // The segment in the XY view as a polyline; arcs are cut into pieces of
    // at most maxStep radians.
    static QVector<QPointF> xyPolyline(const Segment &segment, double maxStep = 0.1);
    // Seconds for a move of distance with a trapezoidal profile.
    static double trapezoidSeconds(double distance, double speed, double acceleration, double deceleration);

private:
    QVector<Segment> m_segments;
    double m_totalSeconds = 0;
    QRectF m_bounds;
};

#endif
