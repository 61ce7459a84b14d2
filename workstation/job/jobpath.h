#ifndef JOBPATH_H
#define JOBPATH_H

#include "programpath.h"
#include "programrow.h"

#include <QVector>

// The path a program makes the tool follow, in the order the controller runs
// its rows, cut into straight pieces that carry their row, their distance
// from the start and their time from the start. A running job and a
// rehearsal are matched against it.
//
// Run order. The rows run from the first, as the controller runs them:
//  - "Jump" is followed. A backward jump reached a second time is an endless
//    loop: the path then ends with one pass of the loop's body and
//    isEndless() tells where that body starts (loopStartPiece());
//  - "Cycle" is followed as many times as it counts, so a cycled body appears
//    once per pass;
//  - "Local Input Jump" depends on the inputs at run time: it is taken as not
//    jumping (hasInputBranches() tells that the run may differ);
//  - "Exit" ends the path.
// A loop in this sense is a stretch of rows that the run order holds more
// than once: matching moves back in row number only by following it.
// Unrolling stops at MaxRunRows rows (isTruncated()).
//
// Geometry and times come from ProgramPath (trapezoidal moves one after
// another, "Sleep" adds its time) started from the given point.
class JobPath
{
public:
    using Point = ProgramPath::Point;

    static constexpr int MaxRunRows = 1000000;

    struct Piece
    {
        Point a{};
        Point b{};
        int row = 0;            // the program's own row number (from 0)
        bool cut = false;       // a line or an arc (not positioning)
        double along = 0;       // path length before a
        double length = 0;
        double secondsAt = 0;   // model time at a
        double seconds = 0;     // model time from a to b
    };

    // A place on the path: piece index and the share of the piece (0..1).
    struct Place
    {
        int piece = 0;
        double t = 0;
    };

    // A match of a measured point: the place nearest to it, and how far.
    struct Match
    {
        Place place;
        double distance = 0;
        bool found = false;     // within the tolerance
    };

    // The rows' indices in the order they run (see above).
    static QVector<int> runOrder(const QVector<ProgramRow> &rows, bool *endless = nullptr,
                                 int *loopStart = nullptr, bool *truncated = nullptr,
                                 bool *inputBranches = nullptr);

    // Builds the path of rows started at `start`; arcs become chords that
    // stay within `chordError` of the arc.
    void build(const QVector<ProgramRow> &rows, const Point &start, double chordError = 0.005);

    const QVector<Piece> &pieces() const { return m_pieces; }
    bool isEmpty() const { return m_pieces.isEmpty(); }
    Point start() const { return m_start; }
    Point end() const { return m_pieces.isEmpty() ? m_start : m_pieces.last().b; }
    double totalLength() const { return m_pieces.isEmpty() ? 0 : m_pieces.last().along + m_pieces.last().length; }
    // Model run time: moves and sleeps.
    double totalSeconds() const { return m_totalSeconds; }
    // The program's last row the run reaches (its "Exit" or its last row).
    int lastRow() const { return m_lastRow; }
    int rowCount() const { return m_rowCount; }

    bool isEndless() const { return m_endless; }
    int loopStartPiece() const { return m_loopStartPiece; }
    bool isTruncated() const { return m_truncated; }
    bool hasInputBranches() const { return m_inputBranches; }

    Point pointAt(const Place &place) const;
    double alongAt(const Place &place) const;
    double secondsAt(const Place &place) const;
    int rowAt(const Place &place) const;
    bool isAtEnd(const Place &place, double tolerance) const;

    // The nearest place to p at or after `from`, looking no further along
    // the path than `ahead` units: the first piece within tolerance, or a
    // place clearly nearer (by a fifth of the tolerance) in the stretch that
    // follows it (2 × tolerance long), so
    // a path that crosses itself or runs back over itself is matched where
    // the run is. A positioning move (its axes each run on their own) is met
    // anywhere in the box of its ends and keeps the match until the tool is
    // near its end. An endless path wraps from its end to its loop's start.
    // Not found: the nearest place of the window, with found false.
    Match follow(const Place &from, const Point &p, double tolerance, double ahead) const;

    static double distance(const Point &p, const Point &q);

private:
    QVector<Piece> m_pieces;
    Point m_start{};
    double m_totalSeconds = 0;
    int m_lastRow = -1;
    int m_rowCount = 0;
    bool m_endless = false;
    int m_loopStartPiece = 0;
    bool m_truncated = false;
    bool m_inputBranches = false;
};

#endif
