/*
 * Remembers, per setting or output, the last row that set it. A later take overwrites the earlier
 * row under the same key, so rows must be fed in program order. The queries return the surviving
 * rows sorted.
 */
#include "settingsinforce.h"

#include "programfunction.h"

#include <algorithm>

void SettingsInForce::take(uint16_t code, int p1, int p2, int row)
{
    switch (programFunction(code)) {
    case ProgramFunction::SetLinePara:
        m_settings[0] = row;
        break;
    case ProgramFunction::SetArcPara:
        m_settings[1] = row;
        break;
    case ProgramFunction::SetSinglePara:
        // Axes 0 to 2 use keys 10 to 12, apart from the home keys 20 to 22; other axes are
        // ignored.
        if (p1 >= 0 && p1 < 3)
            m_settings[10 + p1] = row;
        break;
    case ProgramFunction::SetHomePara:
        if (p1 >= 0 && p1 < 3)
            m_settings[20 + p1] = row;
        break;
    case ProgramFunction::LocalOutputOp:
        m_outputs[p1] = row;
        break;
    case ProgramFunction::ExOutputOp:
        // Kept apart from the local outputs whatever the numbers.
        m_outputs[(qint64(1) << 40) + (qint64(p1) << 20) + (p2 & 0xFFFFF)] = row;
        break;
    default:
        break;
    }
}

namespace {

template <typename Map>
QVector<int> sortedRows(const Map &map)
{
    QVector<int> rows;
    rows.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        rows.append(it.value());
    // The map is ordered by key, not by row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

QVector<int> SettingsInForce::settingsRows() const
{
    return sortedRows(m_settings);
}

QVector<int> SettingsInForce::outputRows() const
{
    return sortedRows(m_outputs);
}

QVector<int> SettingsInForce::rows() const
{
    QVector<int> all = settingsRows() + outputRows();
    std::sort(all.begin(), all.end());
    return all;
}
