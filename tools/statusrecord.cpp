/*
 * Translates the controller's raw status record into names, JSON and text lines. statusJson() and
 * statusLines() are two views of one record, and both rely on axisStateNames() for the axis words,
 * programNames() for the name slots and inputActive() for the inputs. They keep no state and do
 * not change the record. A change to how a bit is read has to be made in both where they test it
 * directly, as with the limits and the mode.
 */
#include "statusrecord.h"

#include <QJsonArray>

#include <cstring>

namespace {

const char *const kAxes[3] = {"X", "Y", "Z"};

struct AxisBit {
    uint32_t bit;
    const char *name;
};

// The order of this table is the order in which names appear in the output. Several bits may be
// set at once, and a bit not listed here is left out without notice.
const AxisBit kAxisBits[] = {
    {TRX7150_AXIS_RUNNING, "running"},
    {TRX7150_AXIS_PAUSED, "paused"},
    {TRX7150_AXIS_STOPPED, "stopped"},
    {TRX7150_AXIS_NEG_LIMIT, "neg_limit"},
    {TRX7150_AXIS_POS_LIMIT, "pos_limit"},
    {TRX7150_AXIS_HOME_DONE, "home_done"},
    {TRX7150_AXIS_HOMING, "homing"},
    {TRX7150_AXIS_NEG_LIMIT_OFF, "neg_limit_off"},
    {TRX7150_AXIS_POS_LIMIT_OFF, "pos_limit_off"},
    {TRX7150_AXIS_NOT_HOMED, "not_homed"},
    {TRX7150_AXIS_HOME_TIMEOUT, "home_timeout"},
};

constexpr int kInputs = 4;

// Expects input from 0 to kInputs - 1. With input_status 0b1101, only input 1 is active.
bool inputActive(const machine_status &s, int input)
{
    return (s.input_status >> input & 1u) == 0; // an active input reads as a cleared bit
}

// Six significant digits, not six decimals: 12.3456789 becomes "12.3457" and 1234567 becomes
// "1.23457e+06".
QString number(float value)
{
    return QString::number(double(value), 'g', 6);
}

} // namespace

QStringList programNames(const machine_status &status)
{
    QStringList names;
    for (const auto &slot : status.file_name) {
        // strnlen stops at the end of the slot, so a name that fills it without a terminator is
        // not read past its end. Empty slots are skipped, so positions in the list need not match
        // slot numbers.
        const size_t length = strnlen(slot, sizeof slot);
        if (length > 0)
            names << QString::fromUtf8(slot, int(length));
    }
    return names;
}

QStringList axisStateNames(uint32_t word)
{
    QStringList names;
    for (const AxisBit &b : kAxisBits) {
        if (word & b.bit)
            names << QString::fromLatin1(b.name);
    }
    return names;
}

QJsonObject statusJson(const machine_status &s)
{
    QJsonObject positions, speeds, states, limits, inputs;
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(kAxes[a]);
        positions.insert(axis, double(s.real_pos[a]));
        speeds.insert(axis, double(s.real_speed[a]));
        states.insert(axis, QJsonArray::fromStringList(axisStateNames(s.axis_status[a])));
        // The shift binds tighter than &, so this tests bit a of the word: bit 0 for X, 1 for Y, 2
        // for Z.
        limits.insert(axis, QJsonObject{{QStringLiteral("negative"), bool(s.limit_neg >> a & 1u)},
                                        {QStringLiteral("positive"), bool(s.limit_pos >> a & 1u)}});
    }
    for (int i = 0; i < kInputs; ++i)
        inputs.insert(QStringLiteral("IN%1").arg(i), inputActive(s, i));
    // The raw device_status goes out beside the two mode flags. The flags are independent here, so
    // a value of 3 makes both true.
    return QJsonObject{{QStringLiteral("positions"), positions},
                       {QStringLiteral("speeds"), speeds},
                       {QStringLiteral("axis_states"), states},
                       {QStringLiteral("limits"), limits},
                       {QStringLiteral("inputs"), inputs},
                       {QStringLiteral("device_status"), qint64(s.device_status)},
                       {QStringLiteral("manual_mode"), bool(s.device_status & 1u)},
                       {QStringLiteral("automatic_mode"), bool(s.device_status & 2u)},
                       {QStringLiteral("programs"), QJsonArray::fromStringList(programNames(s))}};
}

QStringList statusLines(const machine_status &s)
{
    QStringList lines;
    for (int a = 0; a < 3; ++a) {
        const QStringList state = axisStateNames(s.axis_status[a]);
        QString line = QStringLiteral("%1 position %2 speed %3 state %4")
                           .arg(QLatin1String(kAxes[a]), number(s.real_pos[a]), number(s.real_speed[a]),
                                state.isEmpty() ? QStringLiteral("-") : state.join(QLatin1Char(',')));
        // These marks come from the limit words, not from axis_status, whose own limit names may
        // appear in the state list as well.
        if (s.limit_neg >> a & 1u)
            line += QStringLiteral(" neg-limit");
        if (s.limit_pos >> a & 1u)
            line += QStringLiteral(" pos-limit");
        lines << line;
    }
    QStringList inputs;
    for (int i = 0; i < kInputs; ++i)
        inputs << QStringLiteral("IN%1=%2").arg(i).arg(inputActive(s, i) ? QStringLiteral("on") : QStringLiteral("off"));
    lines << QStringLiteral("inputs ") + inputs.join(QLatin1Char(' '));
    // Text has room for one mode, and automatic is tested first: a device_status of 3 reads
    // "automatic", 1 reads "manual" and 0 reads "-".
    lines << QStringLiteral("mode ")
                 + (s.device_status & 2u ? QStringLiteral("automatic")
                                         : s.device_status & 1u ? QStringLiteral("manual") : QStringLiteral("-"));
    const QStringList programs = programNames(s);
    lines << QStringLiteral("programs ") + (programs.isEmpty() ? QStringLiteral("-") : programs.join(QLatin1Char(' ')));
    return lines;
}
