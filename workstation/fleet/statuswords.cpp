/*
 * Turns the numbers of a status record into translated words by matching bit masks. The functions
 * for device and axis words pass their own rule table to firstMatch(), which takes the first
 * fitting rule, so the order of a table is part of its meaning. link() checks a range of states
 * instead.
 */
#include "statuswords.h"

#include "controllersession.h"

#include <QObject>

namespace {
// One rule of a status word: all bits of `mask` set gives `text`.
struct BitRule
{
    int mask;
    const char *text;
};

template <size_t N>
QString firstMatch(int word, const BitRule (&rules)[N])
{
    for (const BitRule &rule : rules) {
        if ((word & rule.mask) == rule.mask)
            return QObject::tr(rule.text);
    }
    return QObject::tr("Unkown");
}

// With both bits set, 0x3, the first rule wins and the text is "Manual".
const BitRule DeviceRules[] = {
    {0x1, QT_TRANSLATE_NOOP("QObject", "Manual")},
    {0x2, QT_TRANSLATE_NOOP("QObject", "Auto")},
};

const BitRule MotionRules[] = {
    {0x1, QT_TRANSLATE_NOOP("QObject", "Running")},
    {0x2, QT_TRANSLATE_NOOP("QObject", "Pause")},
    {0x8, QT_TRANSLATE_NOOP("QObject", "Stop")},
};

const BitRule HomeRules[] = {
    {0x80, QT_TRANSLATE_NOOP("QObject", "Home")},
    {0x40, QT_TRANSLATE_NOOP("QObject", "Home Done")},
    {0x800, QT_TRANSLATE_NOOP("QObject", "No Home")},
    {0x1000, QT_TRANSLATE_NOOP("QObject", "Home Overtime")},
};

// Rules of two bits stand before the single bits they contain: 0x30 matches the second rule, while
// with 0x10 ahead of it the word would read as the minus limit alone.
const BitRule LimitRules[] = {
    {0x600, QT_TRANSLATE_NOOP("QObject", "No Limit")},
    {0x30, QT_TRANSLATE_NOOP("QObject", "Limit +&- Trigger")},
    {0x10, QT_TRANSLATE_NOOP("QObject", "Limit- Trigger")},
    {0x20, QT_TRANSLATE_NOOP("QObject", "Limit+ Trigger")},
    {0x400, QT_TRANSLATE_NOOP("QObject", "Limit+ No Trigger")},
    {0x200, QT_TRANSLATE_NOOP("QObject", "Limit- No Trigger")},
};
} // namespace

namespace StatusWords {

QString link(int linkStatus)
{
    using LinkState = ControllerSession::LinkState;
    // The check takes Closed and Connecting as the two ends of the state enum.
    const bool known = linkStatus >= int(LinkState::Closed) && linkStatus <= int(LinkState::Connecting);
    return ControllerSession::linkStateText(known ? LinkState(linkStatus) : LinkState::Connected);
}

QString device(int deviceStatus)
{
    return firstMatch(deviceStatus, DeviceRules);
}

QString motion(int axisStatus)
{
    return firstMatch(axisStatus, MotionRules);
}

QString home(int axisStatus)
{
    return firstMatch(axisStatus, HomeRules);
}

QString limit(int axisStatus)
{
    return firstMatch(axisStatus, LimitRules);
}

} // namespace StatusWords
