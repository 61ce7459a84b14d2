#ifndef PLOTAXIS_H
#define PLOTAXIS_H

#include <QString>

// The range, tick step and title of one axis of a CurvePlot. Ticks fall on
// multiples of the step. revision() moves whenever the range or the step
// does, so that a plot knows when its cached tick labels are out of date.
class PlotAxis
{
public:
    double min() const { return m_min; }
    double max() const { return m_max; }
    double tickInterval() const { return m_step; }
    double tickAnchor() const { return 0; }
    // Digits after the decimal point of the tick labels.
    int labelDecimals() const { return m_decimals; }
    QString titleText() const { return m_title; }
    void setTitleText(const QString &title) { m_title = title; }
    int revision() const { return m_revision; }

    // False, and nothing changed, when the axis shows this already.
    bool setRange(double min, double max, double step);

private:
    double m_min = 0;
    double m_max = 1;
    double m_step = 0;
    int m_decimals = 0;
    int m_revision = 0;
    QString m_title;
};

#endif
