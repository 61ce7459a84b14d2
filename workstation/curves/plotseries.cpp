/*
 * Keeps the points in a ring buffer whose size is a power of two once filled, so that a mask wraps
 * the indexes and dropping old points only moves m_head.
 */
#include "plotseries.h"

PlotSeries::PlotSeries(const QString &name, const QPen &pen)
    : m_name(name)
    , m_pen(pen)
{
}

void PlotSeries::append(QPointF point)
{
    if (m_count == m_points.size()) {
        if (m_points.size() < kMaxPoints) {
            // Unroll into a buffer twice as large, oldest first.
            QVector<QPointF> larger(qMax(16, m_points.size() * 2));
            for (int i = 0; i < m_count; ++i)
                larger[i] = at(i);
            m_points.swap(larger);
            m_head = 0;
        } else {
            // At the limit, dropping the oldest point frees the slot written below.
            removeFirst(1);
        }
    }
    // With 16 slots, head 14 and 5 points held, the new one goes to 19 & 15 = 3.
    m_points[(m_head + m_count) & (m_points.size() - 1)] = point;
    ++m_count;
}

void PlotSeries::removeFirst(int n)
{
    if (n <= 0)
        return;
    if (n >= m_count) {
        clear();
        return;
    }
    m_head = (m_head + n) & (m_points.size() - 1);
    m_count -= n;
}

void PlotSeries::clear()
{
    m_head = 0;
    m_count = 0;
}

void PlotSeries::replace(const QVector<QPointF> &points)
{
    clear();
    // Skips the surplus oldest points at once instead of appending and dropping them.
    for (int i = qMax(0, points.size() - kMaxPoints); i < points.size(); ++i)
        append(points.at(i));
}

QVector<QPointF> PlotSeries::pointsVector() const
{
    QVector<QPointF> points;
    points.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        points.append(at(i));
    return points;
}

int PlotSeries::lowerBoundX(double x) const
{
    int lo = 0;
    int hi = m_count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (at(mid).x() < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
