/*
 * Turns the controller's raw status record into a JobSample and sums up its three axes. The fields
 * are put together byte by byte, so the record needs no alignment.
 */
#include "jobsample.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t u32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Infinities and NaN become 0, because a NaN would spread into every distance and speed computed
// from the sample.
double f32(const unsigned char *p)
{
    const uint32_t bits = u32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? double(value) : 0.0;
}

} // namespace

bool JobSample::moving() const
{
    for (const uint32_t s : axisStatus) {
        if (s & AxisRunning)
            return true;
    }
    return false;
}

bool JobSample::paused() const
{
    for (const uint32_t s : axisStatus) {
        if (s & AxisPaused)
            return true;
    }
    return false;
}

double JobSample::pathSpeed() const
{
    return std::sqrt(speed[0] * speed[0] + speed[1] * speed[1] + speed[2] * speed[2]);
}

// Reads bytes 0 to 55 of the record, the last being the third axis status at 52, so the buffer
// must hold at least those.
JobSample JobSample::fromStatusRecord(const void *record, double seconds)
{
    const auto *b = static_cast<const unsigned char *>(record);
    JobSample s;
    s.seconds = seconds;
    for (int a = 0; a < 3; ++a) {
        s.position[a] = f32(b + 4 * a);
        s.speed[a] = std::fabs(f32(b + 12 + 4 * a));
        s.axisStatus[a] = u32(b + 44 + 4 * a);
    }
    s.deviceStatus = u32(b + 40);
    return s;
}
