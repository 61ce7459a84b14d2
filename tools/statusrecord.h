#ifndef TRX7150_TOOL_STATUSRECORD_H
#define TRX7150_TOOL_STATUSRECORD_H

#include "trx7150dll.h"

#include <QJsonObject>
#include <QStringList>

// The controller's status record as the tool shows it.

// Names of the stored programs, in slot order, empty slots left out.
QStringList programNames(const machine_status &status);
// The names of the TRX7150_AXIS_* bits set in an axis state word, lower
// case, in bit order ("stopped", "home_done").
QStringList axisStateNames(uint32_t word);
// positions, speeds, axis_states, limits, inputs (true: active),
// device_status, manual_mode, automatic_mode, programs.
QJsonObject statusJson(const machine_status &status);
// The same as lines of text.
QStringList statusLines(const machine_status &status);

#endif
