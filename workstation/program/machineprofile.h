#ifndef MACHINEPROFILE_H
#define MACHINEPROFILE_H

#include <QString>

#include <array>
#include <cstdint>

class QSettings;

// What the workstation must know about one machine before it moves Z on its
// own: which way is up, the travel (safe) height and the height the tool
// works at, and the soft limits the controller holds. Kept per controller
// address in the settings; every feature that lifts, travels or plunges by
// itself (the DXF import, start from a row, the ends of a program's parts,
// the rehearsal, the Draw page's limit warning) reads it instead of
// guessing.
//
// The defaults are those of the DXF import: travel at Z 6, work at Z 10, so
// +Z points down into the work.
class MachineProfile
{
public:
    static constexpr double DefaultTravelHeight = 6;
    static constexpr double DefaultWorkHeight = 10;
    // Z values closer than this are the same height.
    static constexpr double HeightTolerance = 1e-3;

    struct SoftLimits
    {
        bool known = false;
        std::array<int32_t, 3> max{};
        std::array<int32_t, 3> min{};

        // The controller applies an axis's limits when its maximum is above
        // its minimum.
        bool applies(int axis) const { return known && max[size_t(axis)] > min[size_t(axis)]; }
        bool operator==(const SoftLimits &o) const { return known == o.known && max == o.max && min == o.min; }
    };

    MachineProfile() = default;
    // From the import's two heights: travel below work means +Z is down.
    static MachineProfile fromHeights(double travelHeight, double workHeight);

    bool zUp() const { return m_zUp; }
    double travelHeight() const { return m_travel; }
    double workHeight() const { return m_work; }
    const SoftLimits &softLimits() const { return m_limits; }

    void setZUp(bool up) { m_zUp = up; }
    void setTravelHeight(double z) { m_travel = z; }
    void setWorkHeight(double z) { m_work = z; }
    void setSoftLimits(const SoftLimits &limits) { m_limits = limits; }
    void setSoftLimits(const int32_t max[3], const int32_t min[3]);
    void clearSoftLimits() { m_limits = SoftLimits(); }

    // +1 when up is +Z, -1 when up is -Z.
    int upSign() const { return m_zUp ? 1 : -1; }
    // Whether a is above b (by more than the tolerance).
    bool isAbove(double a, double b) const { return upSign() * (a - b) > HeightTolerance; }
    // Whether a is at b or above it.
    bool isAtOrAbove(double a, double b) const { return upSign() * (a - b) >= -HeightTolerance; }
    // The higher of two heights.
    double higher(double a, double b) const { return isAbove(b, a) ? b : a; }
    // A move of Z alone from `from` to `to` that goes up and ends at the
    // travel height or above it.
    bool isLiftToTravel(double from, double to) const { return isAbove(to, from) && isAtOrAbove(to, m_travel); }

    // Empty when the profile can be used; else why not (the travel height
    // must lie above the work height, and both be finite).
    QString problem() const;

    // "+Z is up" / "+Z is down".
    QString upText() const;

    // Settings key of a controller: its address and port.
    static QString key(const QString &address, int port);
    // The profile kept for key, or the defaults; the soft limits are never
    // kept (they are read from the controller).
    static MachineProfile load(QSettings &settings, const QString &key);
    void save(QSettings &settings, const QString &key) const;

    bool operator==(const MachineProfile &o) const
    {
        return m_zUp == o.m_zUp && m_travel == o.m_travel && m_work == o.m_work && m_limits == o.m_limits;
    }
    bool operator!=(const MachineProfile &o) const { return !(*this == o); }

private:
    bool m_zUp = false;
    double m_travel = DefaultTravelHeight;
    double m_work = DefaultWorkHeight;
    SoftLimits m_limits;
};

#endif
