// Axis motion and outputs: jog, move, stop, home, output.
#include "commands.h"

#include "commandline.h"
#include "controllerlink.h"
#include "interruption.h"
#include "resultcodes.h"
#include "trx7150dll.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <cmath>

namespace {

// A continuous jog is a relative move this long, as the workstation sends
// it while a jog button is held.
constexpr float kJogDistance = 99999.0f;
// Serves as the deceleration too when --dec is not given.
constexpr float kDefaultAcceleration = 200.0f;
constexpr float kHomeSpeed = 50.0f;
constexpr float kHomeFall = 5.0f;
// The mode goes last to TRX7150_Jog_Single_Axis and decides whether the number before the speed is
// a distance or a target position.
constexpr int kModeRelative = 1;
constexpr int kModeAbsolute = 2;
constexpr int kStopDecelerate = 1;
constexpr int kStopImmediate = 0;
// Counts the first try too, and bounds both the sending of a stop and, in stopCommand(), the
// connecting.
constexpr int kStopRounds = 5;
constexpr int kPollMs = 50;
constexpr double kMaxSeconds = 24 * 3600;
// The library confirms an output by the reply's echo of its number as a
// signed byte: 128 and above could be sent but never confirmed.
constexpr int kMaxOutput = 127;

// Indexed by axis number without a check, so an axis must be 0, 1 or 2 by the time it gets here.
const char *const kAxes[3] = {"X", "Y", "Z"};

QString axisName(int axis)
{
    return QString::fromLatin1(kAxes[axis]);
}

// Sends the stop of axis until the controller has acknowledged it: after a
// failure the connection (now broken) is opened again, up to kStopRounds
// times. 0, or the exit code of the last failure.
int deliverStop(ControllerLink &link, int axis, int mode)
{
    // The first try goes out at once on the connection as it is; only a negative code leads into
    // the loop.
    int32_t code = TRX7150_Stop_Single_Axis(link.id(), axis, mode);
    // Up to four more tries follow pauses of 100, 200, 300 and 400 ms, one second in all besides
    // the calls themselves. When reopening fails, code keeps its last negative value, so the loop
    // goes on and check() below still sees a failure.
    for (int round = 1; code < 0 && round < kStopRounds; ++round) {
        QThread::msleep(100u * unsigned(round));
        if (link.reopen() == 0)
            code = TRX7150_Stop_Single_Axis(link.id(), axis, mode);
    }
    return link.check(code, "TRX7150_Stop_Single_Axis");
}

// Waits until axis stands still (or the process is asked to end: the axis
// is then stopped and ExitInterrupted returned).
int waitUntilStopped(ControllerLink &link, int axis)
{
    for (;;) {
        // Looked at before each query, so an interruption is acted on after the current pause or
        // call. A failed stop outranks ExitInterrupted in the result, because the axis may then
        // still be moving.
        if (interrupted()) {
            const int failed = deliverStop(link, axis, kStopDecelerate);
            link.set(QStringLiteral("interrupted"), true);
            link.line(QStringLiteral("%1 stopped: interrupted").arg(axisName(axis)));
            return failed ? failed : int(ExitInterrupted);
        }
        const int32_t code = TRX7150_Check_Axis_Is_Stop(link.id(), axis);
        if (code == TRX7150_AXIS_IS_STOPPED)
            return 0;
        // An error ends the wait; a reply that is neither an error nor "stopped" means another
        // turn. The loop has no time limit of its own.
        if (const int failed = link.check(code, "TRX7150_Check_Axis_Is_Stop"))
            return failed;
        QThread::msleep(kPollMs);
    }
}

// A float argument as its six significant digits (0.1, not 0.100000001).
double shown(float value)
{
    // The value goes through text and back, so digits past the sixth are rounded away: 123456.789
    // becomes 123457.
    return QString::number(double(value), 'g', 6).toDouble();
}

// A motion command whose reply was lost may still have reached the
// controller: the axis is stopped before the failure is reported.
int startFailed(ControllerLink &link, int axis, int failed)
{
    // The caller gets the original failure back whatever becomes of the stop; stop_sent alone
    // tells whether the stop was acknowledged.
    const bool stopped = deliverStop(link, axis, kStopDecelerate) == 0;
    link.set(QStringLiteral("stop_sent"), stopped);
    return failed;
}

QString stopCommandFor(const CommandLine &cl, int axis)
{
    return QStringLiteral("trx7150-tool stop %1 %2").arg(cl.address(), axisName(axis));
}

} // namespace

// All arguments are checked before connecting, so a bad one moves nothing. Without --for the
// command returns while the axis is still moving; with --for the process stays for that time and
// then sends the stop itself.
int jogCommand(const QStringList &args)
{
    CommandLine cl("jog", "HOST:PORT AXIS SPEED [--acc A] [--dec D] [--for SECONDS] [--json] [--timeout MS]");
    if (!cl.parse(args, 3, 3, {}, {QStringLiteral("--acc"), QStringLiteral("--dec"), QStringLiteral("--for")}))
        return cl.bad();
    int axis = 0;
    float speed = 0, acc = kDefaultAcceleration, dec = kDefaultAcceleration, seconds = 0;
    if (!cl.axis(cl.positional(1), &axis) || !cl.real(QStringLiteral("SPEED"), cl.positional(2), &speed)
        || !cl.realOption(QStringLiteral("--acc"), &acc, CommandLine::Real::Positive)
        || !cl.realOption(QStringLiteral("--dec"), &dec, CommandLine::Real::Positive)
        || !cl.realOption(QStringLiteral("--for"), &seconds, CommandLine::Real::Positive))
        return cl.bad();
    // The sign of the speed picks the direction, and zero would ask for a jog that goes nowhere.
    if (speed == 0)
        return cl.bad(QStringLiteral("SPEED must not be 0 (a negative speed jogs the other way)"));
    if (seconds > kMaxSeconds)
        return cl.bad(QStringLiteral("--for takes at most %1 seconds").arg(kMaxSeconds));
    const bool timed = cl.hasValue(QStringLiteral("--for"));

    // Set up before the motion starts, so that an interruption ends the timed wait below and the
    // stop is still sent.
    watchInterruptions();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    // Direction and speed are sent apart: SPEED -20 becomes a distance of -99999 at speed 20.
    const float distance = std::copysign(kJogDistance, speed);
    if (const int failed = link.check(TRX7150_Jog_Single_Axis(link.id(), axis, distance, std::fabs(speed), acc, dec,
                                                              kModeRelative),
                                      "TRX7150_Jog_Single_Axis"))
        return link.finish(startFailed(link, axis, failed));
    link.set(QStringLiteral("axis"), axisName(axis));
    link.set(QStringLiteral("speed"), shown(speed));
    if (!timed) {
        // The axis keeps moving after the tool has ended: say how to stop it.
        link.set(QStringLiteral("continuous"), true);
        link.set(QStringLiteral("stop_command"), stopCommandFor(cl, axis));
        link.line(QStringLiteral("%1 jogging at %2 until stopped: %3")
                      .arg(axisName(axis), QString::number(double(speed), 'g', 6), stopCommandFor(cl, axis)));
        return link.finish();
    }
    QElapsedTimer clock;
    clock.start();
    // Time counts from the accepted jog command, not from the start of the program. --for 2.5
    // gives 2500 ms, looked at every 10 ms so that an interruption is noticed quickly.
    while (clock.elapsed() < qint64(double(seconds) * 1000) && !interrupted())
        QThread::msleep(10);
    // Noted before the stop is sent, so an interruption that arrives during its delivery does not
    // change what is reported about the jog.
    const bool wasInterrupted = interrupted();
    const int failed = deliverStop(link, axis, kStopDecelerate);
    link.set(QStringLiteral("continuous"), false);
    link.set(QStringLiteral("seconds"), shown(seconds));
    link.set(QStringLiteral("interrupted"), wasInterrupted);
    link.line(QStringLiteral("%1 jogged at %2 and stopped%3")
                  .arg(axisName(axis), QString::number(double(speed), 'g', 6),
                       wasInterrupted ? QStringLiteral(" (interrupted)") : QString()));
    // A stop that failed matters more than the interruption, so its code comes first.
    return link.finish(failed ? failed : wasInterrupted ? int(ExitInterrupted) : 0);
}

// Relative and absolute moves take the same path and differ in the mode sent and the words shown.
// Without --wait, an exit code of 0 says only that the command was accepted, not that the axis has
// arrived.
int moveCommand(const QStringList &args)
{
    CommandLine cl("move",
                   "HOST:PORT AXIS DISTANCE SPEED [--absolute] [--acc A] [--dec D] [--wait] [--json] [--timeout MS]");
    if (!cl.parse(args, 4, 4, {QStringLiteral("--absolute"), QStringLiteral("--wait")},
                  {QStringLiteral("--acc"), QStringLiteral("--dec")}))
        return cl.bad();
    int axis = 0;
    float target = 0, speed = 0, acc = kDefaultAcceleration, dec = kDefaultAcceleration;
    const bool absolute = cl.has(QStringLiteral("--absolute"));
    // The target may be negative or zero, but SPEED must be positive: the direction comes from the
    // target here, not from the speed as in jogCommand().
    if (!cl.axis(cl.positional(1), &axis)
        || !cl.real(absolute ? QStringLiteral("POSITION") : QStringLiteral("DISTANCE"), cl.positional(2), &target)
        || !cl.positiveReal(QStringLiteral("SPEED"), cl.positional(3), &speed)
        || !cl.realOption(QStringLiteral("--acc"), &acc, CommandLine::Real::Positive)
        || !cl.realOption(QStringLiteral("--dec"), &dec, CommandLine::Real::Positive))
        return cl.bad();

    watchInterruptions();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    if (const int failed = link.check(TRX7150_Jog_Single_Axis(link.id(), axis, target, speed, acc, dec,
                                                              absolute ? kModeAbsolute : kModeRelative),
                                      "TRX7150_Jog_Single_Axis"))
        return link.finish(startFailed(link, axis, failed));
    link.set(QStringLiteral("axis"), axisName(axis));
    link.set(absolute ? QStringLiteral("position") : QStringLiteral("distance"), shown(target));
    link.set(QStringLiteral("speed"), shown(speed));
    if (cl.has(QStringLiteral("--wait"))) {
        if (const int failed = waitUntilStopped(link, axis))
            return link.finish(failed);
        float position = 0;
        // The position is asked from the controller instead of repeating the target, since an axis
        // that stands still need not have reached it: another stop may have ended the move.
        if (const int failed = link.check(TRX7150_Get_Axis_Current_Pos(link.id(), axis, &position),
                                          "TRX7150_Get_Axis_Current_Pos"))
            return link.finish(failed);
        link.set(QStringLiteral("stopped_at"), shown(position));
        link.line(QStringLiteral("%1 stopped at %2").arg(axisName(axis), QString::number(double(position), 'g', 6)));
    } else {
        link.line(QStringLiteral("%1 moving %2 %3 at %4")
                      .arg(axisName(axis), absolute ? QStringLiteral("to") : QStringLiteral("by"),
                           QString::number(double(target), 'g', 6), QString::number(double(speed), 'g', 6)));
    }
    return link.finish();
}

// Stops one axis, or X, Y and Z in that order. Neither a failed connection nor one failing axis
// ends the attempt early.
int stopCommand(const QStringList &args)
{
    CommandLine cl("stop", "HOST:PORT AXIS|all [--now] [--json] [--timeout MS]");
    if (!cl.parse(args, 2, 2, {QStringLiteral("--now")}))
        return cl.bad();
    QList<int> axes;
    int axis = 0;
    if (cl.positional(1).compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        axes = {0, 1, 2};
    else if (cl.axis(cl.positional(1), &axis))
        axes = {axis};
    else
        return cl.bad(cl.error() + QStringLiteral(" (or all)"));
    const int mode = cl.has(QStringLiteral("--now")) ? kStopImmediate : kStopDecelerate;

    // The connection for a stop is tried more than once too.
    cl.applyTimeout();
    ControllerLink link(cl);
    int32_t opened = link.reopen();
    // The same growing pauses as in deliverStop(): at most five tries with one second of waiting
    // between them in all.
    for (int round = 1; opened != 0 && round < kStopRounds; ++round) {
        QThread::msleep(100u * unsigned(round));
        opened = link.reopen();
    }
    if (opened != 0)
        return link.finish(link.noConnection(opened));
    // Every axis asked for gets its stop, even when one of them fails.
    int firstFailure = 0;
    QStringList stopped;
    for (int a : qAsConst(axes)) {
        const int failed = deliverStop(link, a, mode);
        if (failed == 0)
            stopped << axisName(a);
        // Keeps the code of the first failure: if X fails while Y and Z stop, the list names Y and
        // Z and the exit code is the one from X.
        firstFailure = firstFailure ? firstFailure : failed;
    }
    link.set(QStringLiteral("stopped"), QJsonArray::fromStringList(stopped));
    link.set(QStringLiteral("mode"), mode == kStopImmediate ? QStringLiteral("now") : QStringLiteral("decelerate"));
    if (!stopped.isEmpty())
        link.line(QStringLiteral("stopped %1").arg(stopped.join(QLatin1Char(' '))));
    return link.finish(firstFailure);
}

// Starts and waits the way moveCommand() does: a failed start is followed by a stop, and with
// --wait the command ends once the axis stands still. Without --wait it reports only that homing
// has begun.
int homeCommand(const QStringList &args)
{
    CommandLine cl("home",
                   "HOST:PORT AXIS [--speed S] [--acc A] [--fall F] [--direction 1|2] [--wait] [--json] [--timeout MS]");
    if (!cl.parse(args, 2, 2, {QStringLiteral("--wait")},
                  {QStringLiteral("--speed"), QStringLiteral("--acc"), QStringLiteral("--fall"),
                   QStringLiteral("--direction")}))
        return cl.bad();
    int axis = 0;
    float speed = kHomeSpeed, acc = kDefaultAcceleration, fall = kHomeFall;
    qint64 direction = 1;
    // Only --fall may be zero. count() runs just when --direction was given, so direction
    // otherwise stays 1; its range of 1 to 2 also means the cast to int32_t below loses nothing.
    if (!cl.axis(cl.positional(1), &axis)
        || !cl.realOption(QStringLiteral("--speed"), &speed, CommandLine::Real::Positive)
        || !cl.realOption(QStringLiteral("--acc"), &acc, CommandLine::Real::Positive)
        || !cl.realOption(QStringLiteral("--fall"), &fall, CommandLine::Real::NonNegative)
        || (cl.hasValue(QStringLiteral("--direction"))
            && !cl.count(QStringLiteral("--direction"), cl.value(QStringLiteral("--direction")), 1, 2, &direction)))
        return cl.bad();

    watchInterruptions();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    if (const int failed = link.check(TRX7150_Home_Single_Axis(link.id(), axis, speed, acc, fall, int32_t(direction)),
                                      "TRX7150_Home_Single_Axis"))
        return link.finish(startFailed(link, axis, failed));
    link.set(QStringLiteral("axis"), axisName(axis));
    if (cl.has(QStringLiteral("--wait"))) {
        // An interruption gives a non-zero result here as well, so "homed" is not printed for a
        // homing that was cut short.
        if (const int failed = waitUntilStopped(link, axis))
            return link.finish(failed);
        link.line(QStringLiteral("%1 homed").arg(axisName(axis)));
    } else {
        link.line(QStringLiteral("%1 homing").arg(axisName(axis)));
    }
    return link.finish();
}

// No axis moves here, so a failure is reported without sending a stop. Number and level are both
// checked before connecting, and a bad one leaves the output as it was.
int outputCommand(const QStringList &args)
{
    CommandLine cl("output", "HOST:PORT OUTPUT on|off [--json] [--timeout MS]");
    if (!cl.parse(args, 3, 3))
        return cl.bad();
    qint64 output = 0;
    if (!cl.count(QStringLiteral("OUTPUT"), cl.positional(1), 0, kMaxOutput, &output))
        return cl.bad();
    // Lowered for the comparison, so ON and Off are accepted; the error message quotes the text as
    // it was typed.
    const QString level = cl.positional(2).toLower();
    bool on = false;
    if (level == QLatin1String("on") || level == QLatin1String("1"))
        on = true;
    else if (level != QLatin1String("off") && level != QLatin1String("0"))
        return cl.bad(QStringLiteral("the level must be on or off, not \"%1\"").arg(cl.positional(2)));

    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    if (const int failed = link.check(TRX7150_Set_Output(link.id(), int32_t(output), on ? 1 : 0), "TRX7150_Set_Output"))
        return link.finish(failed);
    link.set(QStringLiteral("output"), output);
    link.set(QStringLiteral("on"), on);
    link.line(QStringLiteral("output %1 %2").arg(output).arg(on ? QStringLiteral("on") : QStringLiteral("off")));
    return link.finish();
}
