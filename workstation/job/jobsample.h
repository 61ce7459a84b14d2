#ifndef JOBSAMPLE_H
#define JOBSAMPLE_H

#include "jobpath.h"

#include <array>
#include <cstdint>

// What a job is watched by: one status record of the controller, with the
// time it was read.
struct JobSample
{
    static constexpr int RecordSize = 660;

    // Axis status bits.
    enum : uint32_t {
        AxisRunning = 0x1,
        AxisPaused = 0x2,
        AxisAtNegativeLimit = 0x10,
        AxisAtPositiveLimit = 0x20,
    };
    enum : uint32_t { DeviceAutomatic = 0x2 };

    double seconds = 0;                 // when it was read (any steady clock)
    JobPath::Point position{};
    JobPath::Point speed{};             // magnitudes
    uint32_t deviceStatus = 0;
    std::array<uint32_t, 3> axisStatus{};

    bool programRunning() const { return (deviceStatus & DeviceAutomatic) != 0; }
    bool moving() const;
    bool paused() const;
    double pathSpeed() const;

    // Decodes the 660-byte status record (little-endian fields).
    static JobSample fromStatusRecord(const void *record, double seconds);
};

#endif
