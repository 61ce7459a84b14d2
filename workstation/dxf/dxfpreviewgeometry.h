#ifndef DXFPREVIEWGEOMETRY_H
#define DXFPREVIEWGEOMETRY_H

#include "dxfobj.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointF>
#include <QRectF>
#include <QVector>

// What the Draw page shows after an import, in drawing units (Y up): the
// drawing's objects, and the path of the program written for them, read back
// from its rows: the cuts (line and arc rows), the travel moves between them
// (X/Y moves at the travel height, and the moves to drilled points), the
// drilled points, and the point where the first cut begins.
class DxfPreviewGeometry
{
public:
    // Many polylines in one piece: polyline i runs over
    // points[starts[i]] .. points[starts[i + 1] - 1].
    struct Polylines
    {
        QVector<QPointF> points;
        QVector<int> starts;

        int count() const { return starts.size(); }
        int begin(int i) const { return starts[i]; }
        int end(int i) const { return i + 1 < starts.size() ? starts[i + 1] : points.size(); }
        void open() { starts.append(points.size()); }
        void add(const QPointF &p) { points.append(p); }
    };

    // Builds everything from the objects the program was written for and
    // the program's text (CR LF or LF lines, the header first).
    static DxfPreviewGeometry build(const DxfObjList &objects, const QByteArray &program);

    // The same in steps, for a drawing and a program too large to be held
    // twice: addDrawing() for each object, readProgram() (the text read
    // from a device a piece at a time, false when the device fails), then
    // finish().
    void addDrawing(const DxfObj &o);
    bool readProgram(QIODevice &program);
    void finish();

    const Polylines &drawing() const { return m_drawing; }
    const QVector<QPointF> &drawingPoints() const { return m_drawingPoints; }
    const Polylines &cuts() const { return m_cuts; }
    const Polylines &travel() const { return m_travel; }
    const QVector<QPointF> &drilled() const { return m_drilled; }
    bool hasStart() const { return m_hasStart; }
    QPointF start() const { return m_start; }
    // Everything above together; empty when there is nothing.
    QRectF bounds() const { return m_bounds; }
    bool isEmpty() const;

    // Points along a circular arc from `from` to `to` about `centre`,
    // counter-clockwise or clockwise (equal ends: the whole circle), no more
    // than 5 degrees apart; `from` itself is not included.
    static void appendArc(QVector<QPointF> &out, const QPointF &from, const QPointF &to,
                          const QPointF &centre, bool counterClockwise);

private:
    // Whole lines of the program (the first line is its header).
    void readLines(const char *p, const char *end);
    void extend(const QPointF &p);

    // Where reading the program stands between pieces. A point is drilled
    // by a plunge (the first Z move after a travel move) that the next Z
    // move lifts again with no cut between.
    struct Reading
    {
        QPointF pos{0, 0};
        bool header = true;
        bool travelled = false;
        bool plunged = false;
    };
    Reading m_reading;

    Polylines m_drawing;
    QVector<QPointF> m_drawingPoints;
    Polylines m_cuts;
    Polylines m_travel;
    QVector<QPointF> m_drilled;
    bool m_hasStart = false;
    QPointF m_start;
    QRectF m_bounds;
    bool m_hasBounds = false;
};

#endif
