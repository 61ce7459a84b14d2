/*
 * Gives uniform access to the per-axis values of a device_para, checks the address and port of a
 * record, and names the fields in which two records differ. The field names and axisValues() share
 * one field number, which lets differingFields() walk the axis fields in a loop.
 */
#include "parameterrecord.h"

#include "fieldvalue.h"

#include <arpa/inet.h>

#include <cstring>

// The order is that of the cases in axisValues(); change both together, or a difference is
// reported under the wrong name.
const char *const kAxisFieldNames[kAxisFieldCount] = {"div", "lead", "soft_limit_max", "soft_limit_min",
                                                      "home_time"};

namespace {

const char *const kAxisSuffixes[3] = {"x", "y", "z"};

// The ip bytes as they can be shown: printable ASCII as it is, anything
// else as \xNN.
QString shownBytes(const char *bytes, std::size_t size)
{
    QString shown;
    for (std::size_t i = 0; i < size; ++i) {
        // Read as unsigned, since bytes from 0x80 up could otherwise be negative. A newline comes
        // out as \x0a.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F)
            shown += QLatin1Char(char(c));
        else
            shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return shown;
}

} // namespace

int32_t *axisValues(device_para &p, int field)
{
    // Casting const away is allowed because p came in as non-const.
    return const_cast<int32_t *>(axisValues(static_cast<const device_para &>(p), field));
}

const int32_t *axisValues(const device_para &p, int field)
{
    switch (field) {
    case 0: return p.div;
    case 1: return p.lead;
    case 2: return p.soft_limit_max;
    case 3: return p.soft_limit_min;
    // Also taken for a number outside 0 to 3, so callers keep field below kAxisFieldCount.
    default: return p.home_time;
    }
}

QString ipText(const device_para &p)
{
    // The length is bounded by the array, which may be full without a terminating zero.
    return QString::fromLatin1(p.ip, int(strnlen(p.ip, sizeof p.ip)));
}

QStringList parameterProblems(const device_para &p)
{
    QStringList problems;
    const std::size_t ipLength = strnlen(p.ip, sizeof p.ip);
    in_addr parsed{};
    // This case must come first: inet_pton() below needs a terminated string, and a full array has
    // none.
    if (ipLength == sizeof p.ip)
        problems << QStringLiteral("ip: \"%1\" is longer than %2 characters")
                        .arg(shownBytes(p.ip, ipLength))
                        .arg(sizeof p.ip - 1);
    else if (ipLength == 0)
        problems << QStringLiteral("ip: empty");
    else if (inet_pton(AF_INET, p.ip, &parsed) != 1)
        problems << QStringLiteral("ip: \"%1\" is not a dotted IPv4 address").arg(shownBytes(p.ip, ipLength));
    // The other numbers are 32-bit fields of the kinds the workstation
    // reads them as (UInt32, Int32): only the port can be out of range.
    const FieldValue port = FieldValue::read(QString::number(p.port), FieldKind::Port);
    if (!port.ok)
        problems << QStringLiteral("port: %1").arg(port.reason);
    return problems;
}

QStringList differingFields(const device_para &a, const device_para &b)
{
    QStringList fields;
    if (a.id != b.id)
        fields << QStringLiteral("id");
    if (a.rs232_baud != b.rs232_baud)
        fields << QStringLiteral("rs232_baud");
    if (a.rs485_baud != b.rs485_baud)
        fields << QStringLiteral("rs485_baud");
    // Compared as text, so bytes after the terminating zero do not count.
    if (ipText(a) != ipText(b))
        fields << QStringLiteral("ip");
    if (a.port != b.port)
        fields << QStringLiteral("port");
    for (int f = 0; f < kAxisFieldCount; ++f) {
        for (int axis = 0; axis < 3; ++axis) {
            // A lead that differs on the second axis only adds "lead.y".
            if (axisValues(a, f)[axis] != axisValues(b, f)[axis])
                fields << QStringLiteral("%1.%2").arg(QLatin1String(kAxisFieldNames[f]),
                                                     QLatin1String(kAxisSuffixes[axis]));
        }
    }
    return fields;
}
