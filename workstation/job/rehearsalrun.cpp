/*
 * Runs a compiled program on a simulated controller in fixed 1 ms steps and gathers what went
 * differently from the plan. The compiled records feed both the row check and the controller,
 * while a path built from the same rows is the reference for the tracker. One loop then advances
 * the controller, looks for new limit bits, samples the status for the tracker, tests for the end
 * and paces itself against the wall clock. Everything found goes into one report, and progress
 * goes out through the sink in the same thread.
 */
#include "rehearsalrun.h"

#include "jobsample.h"
#include "jobtracker.h"
#include "programcompiler.h"

#include <trxsim/controller.h>
#include <trxsim/wireformat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

Q_LOGGING_CATEGORY(lcRehearsal, "trx.rehearsal", QtWarningMsg)

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString axisName(int axis)
{
    static const char *const names[] = {"X", "Y", "Z"};
    // An axis number outside 0-2 takes the nearest name instead of reading beyond the array.
    return QLatin1String(names[std::max(0, std::min(2, axis))]);
}

constexpr double kStep = 0.001;        // the simulator's own step
constexpr int kStepsPerSample = 10;    // status read every 10 ms of simulated time

} // namespace

void RehearsalSetup::setSoftLimits(const int32_t max[3], const int32_t min[3])
{
    for (int a = 0; a < 3; ++a) {
        softLimitMax[size_t(a)] = max[a];
        softLimitMin[size_t(a)] = min[a];
    }
}

QStringList RehearsalReport::findings() const
{
    QStringList lines;
    for (const RowCheck::Problem &p : refusedRows)
        lines << RowCheck::describe(p);
    for (const LimitHit &h : limitHits) {
        lines << (h.positive ? uiText("Row %1: axis %2 meets its positive soft limit at %3")
                             : uiText("Row %1: axis %2 meets its negative soft limit at %3"))
                     .arg(h.row + 1)
                     .arg(axisName(h.axis))
                     .arg(h.position, 0, 'g', 6);
    }
    for (const Departure &d : departures) {
        lines << uiText("After row %1 the run leaves the preview's path at X %2 Y %3 Z %4, by up to %5")
                     .arg(d.row + 1)
                     .arg(d.at[0], 0, 'g', 6)
                     .arg(d.at[1], 0, 'g', 6)
                     .arg(d.at[2], 0, 'g', 6)
                     .arg(d.distance, 0, 'g', 3);
    }
    return lines;
}

RehearsalReport RehearsalRun::run(const RehearsalSetup &setup, const std::atomic<bool> *cancel, const Sink &sink)
{
    RehearsalReport report;
    QElapsedTimer wall;
    wall.start();

    QByteArray records;
    QString error;
    // A program that does not compile leaves here with the report's default end, NotRun, and only
    // the error text filled; the sink is not called.
    if (!ProgramCompiler::compile(setup.rows, records, &error)) {
        report.error = error;
        return report;
    }
    // Refused rows are only noted: the simulation still runs the whole program, so its other
    // findings are reported as well.
    report.refusedRows = RowCheck::check(records);

    auto path = std::make_shared<JobPath>();
    path->build(setup.rows, setup.start);
    report.modelSeconds = path->totalSeconds();

    trxsim::Controller controller;
    std::array<uint8_t, 92> para = controller.paraRecord();
    // Three blocks of one 32-bit word per axis are overwritten in the record. For Z (a = 2) they
    // lie at bytes 64, 76 and 88, and the last ends at 92, the record's size. The casts keep the
    // bit pattern of negative limits.
    for (int a = 0; a < 3; ++a) {
        trxsim::WireFormat::putU32(&para[size_t(56 + 4 * a)], uint32_t(setup.softLimitMax[size_t(a)]));
        trxsim::WireFormat::putU32(&para[size_t(68 + 4 * a)], uint32_t(setup.softLimitMin[size_t(a)]));
        trxsim::WireFormat::putU32(&para[size_t(80 + 4 * a)], uint32_t(setup.homeTime[size_t(a)]));
    }
    controller.setParaRecord(para);
    // The axes must stand where the reference path begins, or the tracker would compare the run
    // with a shifted path.
    for (int a = 0; a < 3; ++a)
        controller.motion().setPosition(a, setup.start[size_t(a)]);
    controller.runner().start("rehearsal", std::vector<uint8_t>(records.cbegin(), records.cend()));

    JobTracker::Settings settings;
    settings.tolerance = setup.tolerance;
    JobTracker tracker(path, settings);
    tracker.start(0);

    // A model time of 30 s allows 4 * 30 + 60 = 180 simulated seconds. The fixed 60 leaves room
    // when the model's time is close to zero, and the limit as a whole ends programs that loop for
    // ever.
    const double timeLimit = setup.timeLimit > 0 ? setup.timeLimit : 4 * report.modelSeconds + 60;
    // Clamped to 0-50; a negative factor becomes 0, which switches the pacing off.
    const double factor = std::max(0.0, std::min(50.0, setup.speedFactor));
    // The bits set before the first step are the baseline, so a limit already met here is not
    // counted as a hit.
    uint32_t negative = controller.motion().limitNegWord();
    uint32_t positive = controller.motion().limitPosWord();
    bool away = false;
    int reported = 0;
    double lastReport = 0;
    long long steps = 0;

    auto sample = [&](double seconds) {
        const auto status = controller.statusRecord();
        tracker.update(JobSample::fromStatusRecord(status.data(), seconds));
    };
    // The program may end while an axis is still moving, so both have to be at rest.
    auto idle = [&] {
        if (controller.programRunning())
            return false;
        for (int a = 0; a < 3; ++a) {
            if (!controller.motion().isIdle(a))
                return false;
        }
        return true;
    };
    // Sends only the points added since the last call: with 100 reported and 120 travelled,
    // mid(100) hands over the last 20.
    auto sendProgress = [&](double seconds) {
        if (!sink)
            return;
        RehearsalRun::Progress p;
        p.simulatedSeconds = seconds;
        p.modelSeconds = report.modelSeconds;
        p.row = tracker.row();
        const QVector<JobPath::Point> &points = tracker.travelled();
        p.newPoints = points.mid(reported);
        reported = points.size();
        sink(p);
    };

    sample(0);
    // Assumed from the start; cancelling and the time limit overwrite it.
    report.end = RehearsalReport::End::Completed;
    for (;;) {
        // Relaxed order is enough, as the flag carries no other data with it.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            report.end = RehearsalReport::End::Cancelled;
            break;
        }
        controller.advance(kStep);
        ++steps;
        // Taken from the step count, not summed up, so rounding errors do not pile up over a long
        // run.
        const double now = steps * kStep;

        const uint32_t neg = controller.motion().limitNegWord();
        const uint32_t pos = controller.motion().limitPosWord();
        // Keeps only bits that have just come on: 011 after 001 gives 010, a new hit on Y alone.
        const uint32_t newNeg = neg & ~negative, newPos = pos & ~positive;
        if (newNeg | newPos) {
            // An extra sample outside the 10 ms grid, so that the hit is put down to the row
            // running now.
            sample(now);
            for (int a = 0; a < 3; ++a) {
                for (const bool side : {false, true}) {
                    if (!((side ? newPos : newNeg) & (1u << a)))
                        continue;
                    RehearsalReport::LimitHit hit;
                    hit.row = tracker.row();
                    hit.axis = a;
                    hit.positive = side;
                    hit.position = controller.motion().position(a);
                    report.limitHits.append(hit);
                }
            }
        }
        negative = neg;
        positive = pos;

        const bool done = idle();
        // The last step is sampled even off the grid, so the tracker sees the final position.
        if (steps % kStepsPerSample == 0 || done) {
            sample(now);
            if (!tracker.onPath()) {
                // One entry per stretch: away stays set until the tracker is back on the path, and
                // meanwhile only the largest distance grows. It is set right after an append, so
                // last() has an entry to update.
                if (!away) {
                    RehearsalReport::Departure d;
                    d.row = tracker.row();
                    d.at = tracker.position();
                    report.departures.append(d);
                    away = true;
                }
                report.departures.last().distance =
                    std::max(report.departures.last().distance, tracker.offPathDistance());
            } else {
                away = false;
            }
        }
        // Tested before the time limit, so a program that ends on the very last step allowed
        // counts as completed.
        if (done) {
            report.runSeconds = now;
            break;
        }
        if (now > timeLimit) {
            report.end = RehearsalReport::End::TimeLimit;
            report.runSeconds = now;
            report.error = uiText("The program did not end within %1 s of simulated time").arg(timeLimit, 0, 'f', 0);
            break;
        }
        if (steps % kStepsPerSample != 0)
            continue;
        double elapsed = wall.nsecsElapsed() / 1e9;
        // At factor 10, simulated second 5 is due after 0.5 s of wall time. A lead of 2 ms or less
        // is not slept off but left to build up; a host that lags simply runs on.
        if (factor > 0) {
            const double due = now / factor;
            if (due - elapsed > 0.002) {
                std::this_thread::sleep_for(std::chrono::duration<double>(due - elapsed));
                elapsed = wall.nsecsElapsed() / 1e9;
            }
        }
        if (elapsed - lastReport >= setup.reportSeconds) {
            lastReport = elapsed;
            sendProgress(now);
        }
    }
    // The path ends where the axes stand.
    report.path = tracker.travelled();
    const JobPath::Point last{controller.motion().position(0), controller.motion().position(1),
                              controller.motion().position(2)};
    if (report.path.isEmpty() || report.path.last() != last)
        report.path.append(last);
    // The last report carries the points not yet sent, including the closing one just appended.
    if (sink) {
        RehearsalRun::Progress p;
        p.simulatedSeconds = report.runSeconds;
        p.modelSeconds = report.modelSeconds;
        p.row = tracker.row();
        p.newPoints = report.path.mid(reported);
        sink(p);
    }
    report.wallSeconds = wall.nsecsElapsed() / 1e9;
    qCDebug(lcRehearsal).noquote() << QStringLiteral("[rehearsalrun:run:%1]").arg(__LINE__) << "simulated"
                                   << report.runSeconds << "s in" << report.wallSeconds << "s";
    return report;
}
