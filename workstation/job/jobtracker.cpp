/*
 * Follows one run through its status records. start() sets the clock and update() takes each
 * record, matches the tool's position to the path and decides from the device and axis bits
 * whether the run goes on, is paused or is over. Each search begins at the place matched last, so
 * records must come in time order. Once finish() has set a final outcome, further records change
 * nothing, and the progress figures are worked out from the place and times kept.
 */
#include "jobtracker.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString axisName(int axis)
{
    static const char *const names[] = {"X", "Y", "Z"};
    return QLatin1String(names[std::max(0, std::min(2, axis))]);
}

} // namespace

JobTracker::JobTracker(std::shared_ptr<const JobPath> path) : JobTracker(std::move(path), Settings()) {}

// The path must not be null: it is read here and by most methods without a check.
JobTracker::JobTracker(std::shared_ptr<const JobPath> path, const Settings &settings)
    : m_path(std::move(path)), m_settings(settings)
{
    m_position = m_path->start();
}

void JobTracker::start(double seconds)
{
    m_started = true;
    m_startSeconds = seconds;
    m_lastSeconds = seconds;
    m_lastMatchSeconds = seconds;
    m_travelled = {m_path->start()};
}

bool JobTracker::isOver() const
{
    return m_outcome == Outcome::Finished || m_outcome == Outcome::Stopped || m_outcome == Outcome::Failed;
}

QString JobTracker::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Starting: return uiText("Starting");
    case Outcome::Running: return uiText("Running");
    case Outcome::Paused: return uiText("Paused");
    case Outcome::Finished: return uiText("Finished");
    case Outcome::Stopped: return uiText("Stopped");
    case Outcome::Failed: return uiText("Failed");
    }
    return QString();
}

void JobTracker::stopRequested()
{
    m_stopRequested = true;
}

// The first end stands: a failure reported after the run is over does not replace its outcome or
// reason.
void JobTracker::fail(const QString &reason, double seconds)
{
    if (!isOver())
        finish(Outcome::Failed, reason, seconds);
}

// A finished run is put at the very end of its path, since the last match may lie up to the
// tolerance short of it. Other outcomes keep the last matched place and row.
void JobTracker::finish(Outcome outcome, const QString &reason, double seconds)
{
    m_outcome = outcome;
    m_reason = reason;
    m_endSeconds = seconds;
    if (outcome == Outcome::Finished) {
        m_row = m_path->lastRow();
        if (!m_path->isEmpty())
            m_place = {int(m_path->pieces().size()) - 1, 1.0};
    }
}

void JobTracker::match(const JobSample &sample)
{
    m_position = sample.position;
    const double speed = sample.pathSpeed();
    m_topSpeed = std::max(m_topSpeed, speed);
    const double tolerance = m_settings.tolerance;
    // How far along the path the tool can have gone since the last match.
    const double since = std::max(0.0, sample.seconds - m_lastMatchSeconds);
    const double reach = JobPath::distance(sample.position, m_path->pointAt(m_place));
    // With speeds of at most 50, 0.1 s since the last match, a reach of 4 and a tolerance of 0.5,
    // the window is 10 + 8 + 5 = 23 units. The time counts from the last match, not the last
    // record, so the window widens while the tool is off the path.
    const double ahead = 2 * std::max(std::max(m_lastSpeed, speed), m_topSpeed) * since + 2 * reach + 10 * tolerance;
    m_lastSpeed = speed;
    const JobPath::Match m = m_path->follow(m_place, sample.position, tolerance, ahead);
    m_onPath = m.found;
    m_offPath = m.found ? 0 : m.distance;
    if (m.found) {
        m_place = m.place;
        m_matched = true;
        m_row = m_path->rowAt(m_place);
        m_lastMatchSeconds = sample.seconds;
    }
    // Points closer than a quarter of the tolerance to the last one kept are dropped, so a
    // standing tool does not make the trace grow.
    if (m_travelled.isEmpty() || JobPath::distance(m_travelled.last(), sample.position) >= tolerance / 4)
        m_travelled.append(sample.position);
}

void JobTracker::update(const JobSample &sample)
{
    if (!m_started || isOver())
        return;
    m_lastSeconds = sample.seconds;
    const bool running = sample.programRunning();
    if (running)
        m_seenRunning = true;
    // Before the program shows as running the tool is matched only once it
    // has left the start (a short program may run between two records).
    if (!m_settings.followPath)
        m_position = sample.position;
    else if (m_seenRunning || JobPath::distance(sample.position, m_path->start()) > m_settings.tolerance)
        match(sample);
    for (int a = 0; a < 3; ++a) {
        // A limit the axis stood at before the start does not count.
        const uint32_t limits = sample.axisStatus[a] & (JobSample::AxisAtNegativeLimit | JobSample::AxisAtPositiveLimit);
        if (!m_limitsSeen)
            m_limitsAtStart[a] = limits;
        else if (limits & ~m_limitsAtStart[a] && m_limitAxis < 0) {
            m_limitAxis = a;
            m_limitPositive = (limits & ~m_limitsAtStart[a] & JobSample::AxisAtPositiveLimit) != 0;
        }
        // An axis that leaves a limit it started at loses that bit, so returning counts as new:
        // 0x10 at the start, then 0, then 0x10 again sets m_limitAxis.
        if (m_limitsSeen)
            m_limitsAtStart[a] &= limits;
    }
    m_limitsSeen = true;

    if (running) {
        m_outcome = sample.paused() ? Outcome::Paused : Outcome::Running;
        return;
    }
    if (sample.moving())
        return;   // the program has ended; its last motion runs on
    // Returning here also skips the start timeout and the limit outcome below.
    if (m_settings.endedByCaller)
        return;   // a part has ended; the caller says whether the job has
    // With a path, the end counts only if this record matched it too. Without one, a run that ends
    // with no stop request and no new limit is taken as complete.
    const bool atEnd = m_settings.followPath ? m_path->isAtEnd(m_place, m_settings.tolerance) && m_onPath
                                             : !m_stopRequested && m_limitAxis < 0;
    if (!m_seenRunning) {
        // A short program may have run between two records.
        const bool moved = m_settings.followPath
            ? atEnd && !m_path->isEmpty() && JobPath::distance(m_path->start(), m_path->end()) > m_settings.tolerance
            : JobPath::distance(m_path->start(), sample.position) > m_settings.tolerance;
        if (moved) {
            finish(Outcome::Finished, QString(), sample.seconds);
        } else if (sample.seconds - m_startSeconds > m_settings.startTimeout) {
            finish(Outcome::Failed, uiText("The controller did not start the program"), sample.seconds);
        }
        return;
    }
    // The order decides: a new limit fails the run even at the end of the path, and a followed run
    // that reached its end is finished even if a stop was requested.
    if (m_limitAxis >= 0) {
        finish(Outcome::Failed,
               (m_limitPositive ? uiText("Axis %1 stood at its positive soft limit")
                                : uiText("Axis %1 stood at its negative soft limit"))
                   .arg(axisName(m_limitAxis)),
               sample.seconds);
    } else if (atEnd) {
        finish(Outcome::Finished, QString(), sample.seconds);
    } else if (m_stopRequested) {
        finish(Outcome::Stopped, uiText("Stopped by the operator"), sample.seconds);
    } else {
        finish(Outcome::Stopped, uiText("The program ended before the end of its path"), sample.seconds);
    }
}

double JobTracker::modelSecondsDone() const
{
    return m_matched || m_outcome == Outcome::Finished ? m_path->secondsAt(m_place) : 0;
}

double JobTracker::percentDone() const
{
    if (m_outcome == Outcome::Finished)
        return 100;
    // Here and in secondsLeft(), -1 means that no figure can be given.
    if (m_path->isEndless())
        return -1;
    const double total = m_path->totalSeconds();
    if (total <= 0)
        return 0;
    return std::min(100.0, 100 * modelSecondsDone() / total);
}

double JobTracker::secondsRun() const
{
    if (!m_started)
        return 0;
    return (m_endSeconds >= 0 ? m_endSeconds : m_lastSeconds) - m_startSeconds;
}

double JobTracker::secondsLeft() const
{
    if (isOver())
        return 0;
    if (!m_started || m_path->isEndless())
        return -1;
    const double done = modelSecondsDone();
    const double left = std::max(0.0, m_path->totalSeconds() - done);
    // The remaining model time is scaled by how the run has gone so far: 150 s run for 100 s of
    // model time gives 1.5, so 200 s left become 300. Up to the first model second the ratio would
    // be too rough, so 1 is used, and the limits 0.25 and 4 keep a long pause from inflating the
    // estimate without bound.
    const double rate = done > 1 ? std::max(0.25, std::min(4.0, secondsRun() / done)) : 1.0;
    return left * rate;
}
