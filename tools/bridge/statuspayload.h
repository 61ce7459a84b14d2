#ifndef TRX7150_BRIDGE_STATUSPAYLOAD_H
#define TRX7150_BRIDGE_STATUSPAYLOAD_H

#include "trx7150dll.h"

#include <QByteArray>

// The status topic's message: the status record as trx7150-tool's --json
// writes it (positions, speeds, axis_states, limits, inputs, device_status,
// manual_mode, automatic_mode, programs) and "time_ms", when the record was
// read (milliseconds since 1970 UTC); compact JSON.
class StatusPayload
{
public:
    static QByteArray json(const machine_status &status, qint64 timeMs);
    // Whether two records give the same message (apart from its time).
    static bool sameReading(const machine_status &a, const machine_status &b);
};

#endif
