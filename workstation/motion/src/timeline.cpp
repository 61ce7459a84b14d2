/*
 * Collects motion segments and answers queries about position, end time and overlap with a time
 * range. Adding only marks the list unordered; the next query sorts it and rebuilds the two
 * indexes that the searches rely on. Each query must therefore call order() before it reads them.
 */
#include "trxmotion/timeline.h"

#include <algorithm>

namespace trxmotion {

void Timeline::add(const Segment &segment)
{
    m_segments.push_back(segment);
    m_ordered = false;
}

void Timeline::clear()
{
    m_segments.clear();
    m_latestEnd.clear();
    for (auto &list : m_byAxis)
        list.clear();
    m_ordered = true;
}

void Timeline::order() const
{
    if (m_ordered)
        return;
    // Among equal starts the later end comes last, so positionAt() picks that one.
    std::stable_sort(m_segments.begin(), m_segments.end(), [](const Segment &a, const Segment &b) {
        return a.t0 < b.t0 || (a.t0 == b.t0 && a.t1 < b.t1);
    });
    m_latestEnd.resize(m_segments.size());
    double latest = -Profile::Forever;
    for (auto &list : m_byAxis)
        list.clear();
    for (size_t i = 0; i < m_segments.size(); ++i) {
        // A running maximum never decreases, so it can be binary searched even when the ends
        // themselves are out of order: ends 5, 9, 3 give 5, 9, 9.
        latest = std::max(latest, m_segments[i].t1);
        m_latestEnd[i] = latest;
        for (int a = 0; a < 3; ++a) {
            if (m_segments[i].moves(a))
                m_byAxis[size_t(a)].push_back(int(i));
        }
    }
    m_ordered = true;
}

const std::vector<Segment> &Timeline::segments() const
{
    order();
    return m_segments;
}

double Timeline::endTime() const
{
    order();
    return m_latestEnd.empty() ? 0 : m_latestEnd.back();
}

Point Timeline::positionAt(double t) const
{
    order();
    Point p = m_start;
    for (int a = 0; a < 3; ++a) {
        const std::vector<int> &list = m_byAxis[size_t(a)];
        // The last segment of the axis that starts at or before t: an axis
        // belongs to one motion at a time, so its segments follow each other.
        auto it = std::upper_bound(list.begin(), list.end(), t,
                                   [this](double time, int i) { return time < m_segments[size_t(i)].t0; });
        // Nothing has moved this axis yet, so it keeps its start value.
        if (it == list.begin())
            continue;
        const Segment &s = m_segments[size_t(*(it - 1))];
        p[size_t(a)] = s.positionAt(t)[size_t(a)];
    }
    return p;
}

std::vector<Segment> Timeline::between(double t1, double t2) const
{
    order();
    std::vector<Segment> out;
    // Skips the leading segments that all end before t1. Later ones can still end too early: with
    // ends 5, 9, 3 and t1 = 6 the scan starts at the second, and the check on s.t1 drops the
    // third.
    auto first = std::lower_bound(m_latestEnd.begin(), m_latestEnd.end(), t1);
    for (size_t i = size_t(first - m_latestEnd.begin()); i < m_segments.size(); ++i) {
        const Segment &s = m_segments[i];
        if (s.t0 > t2)
            break;
        if (s.t1 >= t1)
            out.push_back(s);
    }
    return out;
}

} // namespace trxmotion
