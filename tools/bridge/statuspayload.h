#ifndef TRX7150_BRIDGE_STATUSPAYLOAD_H
#define TRX7150_BRIDGE_STATUSPAYLOAD_H

#include "trx7150dll.h"

#include <QByteArray>

#include <array>
#include <string>
#include <unordered_map>

// The status topic's message: the status record as trx7150-tool's --json
// writes it (positions, speeds, axis_states, limits, inputs, device_status,
// manual_mode, automatic_mode, programs) and "time_ms", when the record was
// read (milliseconds since 1970 UTC); compact JSON.
//
// One object per controller: it is written for every record read, so it is
// put together directly rather than through QJsonObject, keeping the texts
// of the axis states and of the program list, which seldom change, between
// records.
class StatusPayload
{
public:
    QByteArray json(const machine_status &status, qint64 timeMs);
    // Whether two records give the same message (apart from its time).
    static bool sameReading(const machine_status &a, const machine_status &b);

private:
    const std::string &axisStates(uint32_t word);
    const std::string &programs(const machine_status &status);

    std::unordered_map<uint32_t, std::string> m_axisStates;
    std::array<std::array<char, 30>, 20> m_programNames{};
    std::string m_programs;
    bool m_haveProgramNames = false;
    std::string m_text;
};

#endif
