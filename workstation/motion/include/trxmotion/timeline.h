#ifndef TRXMOTION_TIMELINE_H
#define TRXMOTION_TIMELINE_H

#include "trxmotion/segment.h"

#include <vector>

namespace trxmotion {

// The segments of a run kept together, to answer where every axis is at
// any time and what happens between two times. Segments may be added in
// any order (a machine reports them as they end); the first question after
// an addition puts them in order.
class Timeline
{
public:
    explicit Timeline(const Point &start = Point{}) : m_start(start) {}

    void add(const Segment &segment);
    void clear();
    size_t size() const { return m_segments.size(); }

    // Where the axes stand at t (closed-form within a segment).
    Point positionAt(double t) const;
    // The segments that run at some time within [t1, t2], in the order they
    // start.
    std::vector<Segment> between(double t1, double t2) const;
    // Every segment, in the order they start.
    const std::vector<Segment> &segments() const;
    // When the last segment ends (0 without any).
    double endTime() const;

private:
    void order() const;

    Point m_start{};
    mutable std::vector<Segment> m_segments;
    mutable std::vector<double> m_latestEnd;          // the latest t1 of segments [0, i]
    mutable std::array<std::vector<int>, 3> m_byAxis;  // indices of each axis's segments
    mutable bool m_ordered = true;
};

} // namespace trxmotion

#endif
