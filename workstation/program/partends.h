#ifndef PARTENDS_H
#define PARTENDS_H

#include <QByteArray>
#include <QVector>

#include <array>

// Where the axes stand when each part of a program in parts has run to its
// end, as the controller runs the rows: jumps followed, cycles counted, an
// input jump taken as not jumping, "Exit" ending the run. Each axis ends
// either at a place the rows name (a target, a homing's 0) or, while only
// relative moves have moved it, at its place when the run started plus the
// distance; so the ends hold whatever the start turns out to be.
//
// A run that does not leave a part within StepLimit rows (an endless loop)
// has no known end for that part and the parts after it.
class PartEnds
{
public:
    static constexpr qint64 StepLimit = 200000000;

    struct AxisEnd
    {
        bool absolute = false;   // else relative to the run's start
        double value = 0;
    };

    struct End
    {
        bool known = false;
        std::array<AxisEnd, 3> axes{};

        // The place for a run started at `start`.
        std::array<double, 3> at(const std::array<double, 3> &start) const
        {
            std::array<double, 3> p{};
            for (size_t a = 0; a < 3; ++a)
                p[a] = axes[a].absolute ? axes[a].value : start[a] + axes[a].value;
            return p;
        }
    };

    // records: the whole program compiled as one run of 20-byte records;
    // partEnds: the first row after each part, ascending (the last is the
    // row count). One End per part.
    static QVector<End> compute(const QByteArray &records, const QVector<int> &partEnds);
};

#endif
