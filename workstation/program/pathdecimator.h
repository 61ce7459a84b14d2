#ifndef PATHDECIMATOR_H
#define PATHDECIMATOR_H

#include "programpath.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>

// Turns a path into what a screen of a given size and scale can show: XY
// polylines in pixels with no two neighbouring points less than a pixel
// apart. Blocks of segments outside the screen are skipped; a block that
// falls within one pixel becomes one point, one that takes a few pixels is
// drawn from its sketch (ProgramPath::blockSketch); arcs get as many pieces
// as their size on screen needs. Nothing the path visits on screen is left out:
// every place it passes lies within a pixel of a drawn point or line, and a
// run of segments that shrinks to one point is kept as a dot.
class PathDecimator
{
public:
    // World to pixels: the world point centre appears in the middle of a
    // screen of size, scale pixels to a unit, Y pointing up.
    struct View
    {
        QPointF centre;
        double scale = 1;
        QSizeF size;

        QPointF map(double x, double y) const
        {
            return QPointF((x - centre.x()) * scale + size.width() / 2, size.height() / 2 - (y - centre.y()) * scale);
        }
        QPointF unmap(const QPointF &pixel) const
        {
            return QPointF(centre.x() + (pixel.x() - size.width() / 2) / scale,
                           centre.y() - (pixel.y() - size.height() / 2) / scale);
        }
        bool operator==(const View &o) const { return centre == o.centre && scale == o.scale && size == o.size; }
        bool operator!=(const View &o) const { return !(*this == o); }
    };

    struct Polyline
    {
        bool cut = false;           // lines and arcs; rapids otherwise
        QVector<QPointF> points;    // one point: a dot
    };

    struct Result
    {
        QVector<Polyline> lines;
        int points = 0;            // in all polylines
        int segmentsVisited = 0;   // segments looked at one by one
        int blocksAsDots = 0;      // blocks drawn as one point
        int blocksSketched = 0;    // blocks drawn from their sketch
    };

    // The whole screen, or only the blocks that reach into the world
    // rectangle *only (for drawing a part of the screen again).
    static Result decimate(const ProgramPath &path, const View &view, const QRectF *only = nullptr);
    // One segment as the screen shows it (for drawing it on top): one
    // polyline, or none or several where it leaves the screen.
    static QVector<Polyline> segment(const ProgramPath::Segment &segment, const View &view);
};

#endif
