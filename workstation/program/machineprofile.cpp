/*
 * Derives, checks and stores the heights a machine works with. fromHeights works out the Z
 * direction from two heights, and problem() judges any profile by comparing along that direction.
 * load() puts what it read through problem() before handing it out. save() and load() must agree
 * on the group path and on the three value names, so change them together.
 */
#include "machineprofile.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

const QString kGroup = QStringLiteral("machineProfiles");

} // namespace

MachineProfile MachineProfile::fromHeights(double travelHeight, double workHeight)
{
    MachineProfile p;
    p.m_travel = travelHeight;
    p.m_work = workHeight;
    // Equal heights give false here, and problem() then refuses them: for 5 and 5 the difference
    // is 0, not above the tolerance.
    p.m_zUp = travelHeight > workHeight;
    return p;
}

void MachineProfile::setSoftLimits(const int32_t max[3], const int32_t min[3])
{
    m_limits.known = true;
    for (size_t a = 0; a < 3; ++a) {
        m_limits.max[a] = max[a];
        m_limits.min[a] = min[a];
    }
}

QString MachineProfile::problem() const
{
    // An infinite height has to be caught first: with +Z up, infinity minus 10 would pass the
    // comparison below.
    if (!std::isfinite(m_travel) || !std::isfinite(m_work))
        return uiText("the travel and work heights must be numbers");
    // With the defaults, -1 * (6 - 10) = 4 exceeds 0.001, so they pass.
    if (!isAbove(m_travel, m_work))
        return m_zUp ? uiText("with +Z up the travel height (Z %1) must be above the work height (Z %2)")
                           .arg(m_travel, 0, 'g', 6)
                           .arg(m_work, 0, 'g', 6)
                     : uiText("with +Z down the travel height (Z %1) must be below the work height (Z %2)")
                           .arg(m_travel, 0, 'g', 6)
                           .arg(m_work, 0, 'g', 6);
    return QString();
}

QString MachineProfile::upText() const
{
    return m_zUp ? uiText("+Z is up") : uiText("+Z is down");
}

QString MachineProfile::key(const QString &address, int port)
{
    return QStringLiteral("%1:%2").arg(address).arg(port);
}

MachineProfile MachineProfile::load(QSettings &settings, const QString &key)
{
    MachineProfile p;
    settings.beginGroup(kGroup);
    settings.beginGroup(key);
    bool ok = false;
    const double travel = settings.value(QStringLiteral("travelHeight")).toDouble(&ok);
    bool okWork = false;
    const double work = settings.value(QStringLiteral("workHeight")).toDouble(&okWork);
    const QVariant up = settings.value(QStringLiteral("zUp"));
    settings.endGroup();
    settings.endGroup();
    // One missing value discards the whole entry, so stored and default values never mix.
    if (!ok || !okWork || !up.isValid())
        return p;
    MachineProfile kept;
    kept.m_travel = travel;
    kept.m_work = work;
    kept.m_zUp = up.toBool();
    // A damaged entry is not used: the defaults are.
    return kept.problem().isEmpty() ? kept : p;
}

void MachineProfile::save(QSettings &settings, const QString &key) const
{
    settings.beginGroup(kGroup);
    settings.beginGroup(key);
    settings.setValue(QStringLiteral("zUp"), m_zUp);
    settings.setValue(QStringLiteral("travelHeight"), m_travel);
    settings.setValue(QStringLiteral("workHeight"), m_work);
    settings.endGroup();
    settings.endGroup();
}
