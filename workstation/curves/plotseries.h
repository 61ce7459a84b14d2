#ifndef PLOTSERIES_H
#define PLOTSERIES_H

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QVector>

// One line of a plot: its name, its pen and its points, oldest first, in a
// ring buffer. Appending never moves the points already held; dropping the
// oldest is free. The buffer grows as needed up to kMaxPoints, after which
// each new point replaces the oldest, so that memory stays bounded whatever
// the caller does.
class PlotSeries
{
public:
    static constexpr int kMaxPoints = 1 << 15;

    explicit PlotSeries(const QString &name = QString(), const QPen &pen = QPen());

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen) { m_pen = pen; }
    bool isVisibleInLegend() const { return m_inLegend; }
    void setVisibleInLegend(bool visible) { m_inLegend = visible; }

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The index-th point, 0 the oldest.
    QPointF at(int index) const { return m_points.at((m_head + index) & (m_points.size() - 1)); }
    QPointF last() const { return at(m_count - 1); }

    void append(QPointF point);
    // Drops the n oldest points (all when n >= count()).
    void removeFirst(int n);
    void clear();
    // Holds exactly these points (the newest kMaxPoints of them).
    void replace(const QVector<QPointF> &points);
    QVector<QPointF> pointsVector() const;

    // Index of the first point whose x is not below x, the points being in
    // increasing x (a time series); count() when there is none.
    int lowerBoundX(double x) const;

private:
    QString m_name;
    QPen m_pen;
    bool m_inLegend = true;
    QVector<QPointF> m_points; // capacity a power of two
    int m_head = 0;
    int m_count = 0;
};

#endif
