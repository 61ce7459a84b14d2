/*
 * Sets an axis's range and step together, derives the label digits from the step, and moves the
 * revision so that plots refresh their tick labels.
 */
#include "plotaxis.h"

#include <QtGlobal>

#include <cmath>

bool PlotAxis::setRange(double min, double max, double step)
{
    if (min == m_min && max == m_max && step == m_step)
        return false;
    m_min = min;
    m_max = max;
    if (step != m_step) {
        m_step = step;
        // As many digits as the step needs: 0.2 -> 1, 0.05 -> 2, 5 -> 0.
        m_decimals = step <= 0 || step >= 1 ? 0 : qBound(0, int(std::ceil(-std::log10(step) - 1e-9)), 6);
    }
    ++m_revision;
    return true;
}
