#ifndef TRX7150_TOOL_PARAMETERRECORD_H
#define TRX7150_TOOL_PARAMETERRECORD_H

#include "trx7150dll.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The controller's parameter record as the tool names, checks and compares
// its fields.

// The per-axis fields in record order, and their values (X, Y, Z).
constexpr int kAxisFieldCount = 5;
extern const char *const kAxisFieldNames[kAxisFieldCount]; // "div", "lead", ...
int32_t *axisValues(device_para &p, int field);
const int32_t *axisValues(const device_para &p, int field);

// The ip field as text (up to its terminator, at most 16 bytes).
QString ipText(const device_para &p);

// Why the record must not be written, one line per field; empty when it
// may be. The workstation's checks of its parameter page: the port read as
// FieldValue's Port (1-65535) and an ip text of 1 to 15 characters, which
// must also be a dotted IPv4 address, as the tool demands of an ip it is
// given.
QStringList parameterProblems(const device_para &p);

// The names of the fields in which a and b differ ("port", "ip", "div.y").
QStringList differingFields(const device_para &a, const device_para &b);

#endif
