/*
 * Runs a motion program in simulated time and collects findings about it. The runner starts
 * motions on the machine, and the engine moves both from event to event. After each event check()
 * decides whether the run is over, so time has to advance through advanceTo() or step() for
 * endings to be noticed. Once m_finished is set, both leave the clock alone until start() is
 * called again.
 */
#include "trxmotion/model.h"

namespace trxmotion {

Model::Model(const ModelSettings &settings)
    : m_settings(settings), m_runner(m_machine, *this), m_engine(m_machine, m_runner)
{
    for (int a = 0; a < Machine::AxisCount; ++a) {
        m_machine.setSoftLimits(a, settings.limitMin[size_t(a)], settings.limitMax[size_t(a)]);
        m_machine.setPosition(a, settings.start[size_t(a)]);
    }
    m_machine.setObserver(this);
    m_runner.setLoopWatch(true);
}

void Model::start(std::vector<uint8_t> records)
{
    // Positions are not put back to settings.start here; only the constructor sets them.
    m_runner.start(std::move(records));
    m_findings.clear();
    m_finished = false;
    m_ended = false;
    check();
}

double Model::nextEventTime()
{
    return m_finished ? Profile::Forever : m_engine.nextEventTime();
}

void Model::advanceTo(double t)
{
    while (!m_finished) {
        const double next = m_engine.nextEventTime();
        // With a limit of 10, the next event at 12 and t at 15, the engine stops at exactly 10, so
        // the finding carries the limit as its time.
        if (m_settings.timeLimit > 0 && next > m_settings.timeLimit && t > m_settings.timeLimit) {
            m_engine.advanceTo(m_settings.timeLimit);
            check();
            return;
        }
        if (!(next <= t))
            break;
        m_engine.advanceTo(next);
        check();
    }
    if (!m_finished)
        m_engine.advanceTo(t);
}

bool Model::step()
{
    if (m_finished)
        return false;
    const double next = m_engine.nextEventTime();
    // If no event is left and no limit is set, time stays put and check() ends the run, which lets
    // runToEnd() return.
    if (m_settings.timeLimit > 0 && next > m_settings.timeLimit)
        m_engine.advanceTo(m_settings.timeLimit);
    else if (next != Profile::Forever)
        m_engine.advanceTo(next);
    check();
    return !m_finished;
}

void Model::runToEnd()
{
    while (step()) {
    }
}

void Model::finishAt(double t)
{
    m_finished = true;
    m_finishTime = t;
}

// Ends the run with a finding at the row the program is at (or, once it
// has ended, the row of the motion started last).
void Model::finishWith(Finding::Kind kind)
{
    Finding f;
    f.kind = kind;
    f.time = time();
    f.row = m_runner.isRunning() ? int(m_runner.currentRecord()) : m_machine.lastRow();
    if (kind == Finding::Kind::EndlessLoop) {
        f.row = int(m_runner.loopJumpRow());
        f.loopStart = int(m_runner.loopTargetRow());
    }
    m_findings.push_back(f);
    finishAt(f.time);
}

void Model::check()
{
    if (m_finished)
        return;
    // The order matters: a finished program with still axes is a normal end, and must be tested
    // before the lack of further events is reported as a hold.
    if (m_runner.loopFound()) {
        finishWith(Finding::Kind::EndlessLoop);
        return;
    }
    const double next = m_engine.nextEventTime();
    if (!m_runner.isRunning() && m_machine.isStill()) {
        m_ended = true;
        finishAt(time());
    } else if (next == Profile::Forever) {
        finishWith(Finding::Kind::HoldsForEver);
    } else if (m_settings.timeLimit > 0 && time() >= m_settings.timeLimit) {
        finishWith(Finding::Kind::TimeLimit);
    }
}

void Model::segment(const Segment &segment)
{
    if (m_sink)
        m_sink(segment);
}

// Only records the finding; the run goes on, so one run can collect several.
void Model::limitMet(int axis, bool positive, double position, int row, double time)
{
    Finding f;
    f.kind = Finding::Kind::LimitMet;
    f.time = time;
    f.row = row;
    f.axis = axis;
    f.positive = positive;
    f.position = position;
    m_findings.push_back(f);
}

bool Model::inputSet(int) const { return false; }

// A constant false makes each LocalInputJump row fall through to the next row.
bool Model::inputJumps(int, bool) const { return false; }

void Model::setOutput(int output, bool on)
{
    if (output >= 0 && output < 4)
        m_outputs[size_t(output)] = on;
}

double Model::homeTimeLimit(int axis) const
{
    return axis >= 0 && axis < 3 ? m_settings.homeTime[size_t(axis)] : 0.0;
}

} // namespace trxmotion
