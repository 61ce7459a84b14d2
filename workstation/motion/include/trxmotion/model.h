#ifndef TRXMOTION_MODEL_H
#define TRXMOTION_MODEL_H

#include "trxmotion/engine.h"
#include "trxmotion/machine.h"
#include "trxmotion/runner.h"
#include "trxmotion/segment.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace trxmotion {

// How a program is modelled.
struct ModelSettings
{
    Point start{};                            // where the axes stand
    // Soft limits; an axis has none unless its maximum is above its minimum.
    std::array<double, 3> limitMin{};
    std::array<double, 3> limitMax{};
    std::array<double, 3> homeTime{60, 60, 60};   // homing time limits, seconds (0: none)
    double timeLimit = 0;                     // modelled seconds; 0: none
};

// What a modelled run meets on its way.
struct Finding
{
    enum class Kind {
        LimitMet,       // a motion left an axis at or beyond a soft limit
        EndlessLoop,    // a backward jump repeats the same rows for ever
        HoldsForEver,   // the program waits for something that never comes
        TimeLimit,      // still going at the time limit
    };
    Kind kind = Kind::LimitMet;
    double time = 0;
    int row = -1;          // the row of the motion, jump or hold (from 0)
    int axis = -1;         // LimitMet
    bool positive = false; // LimitMet: the positive limit
    double position = 0;   // LimitMet
    int loopStart = -1;    // EndlessLoop: the row the jump goes back to
};

// A program run on the machine without a controller: where every axis is
// at any time, what happens on the way, how long it takes and what it
// meets. Inputs are taken as never set for the program's purposes: "Local
// Input Jump" never jumps. The run goes event by event; callers may look
// at it between events (step(), advanceTo()) or run it to the end.
class Model : private Machine::Observer, private Runner::Io
{
public:
    explicit Model(const ModelSettings &settings = ModelSettings());
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // Loads the compiled records and starts the run at time 0.
    void start(std::vector<uint8_t> records);
    // Receives every stretch of motion as it ends.
    void setSegmentSink(std::function<void(const Segment &)> sink) { m_sink = std::move(sink); }

    double time() const { return m_machine.time(); }
    double nextEventTime();
    // Runs up to and at t, or up to where the run finishes.
    void advanceTo(double t);
    // To the next event; false once the run has finished.
    bool step();
    void runToEnd();

    // The run is over: ended, or found not to end (EndlessLoop,
    // HoldsForEver, TimeLimit).
    bool finished() const { return m_finished; }
    // The program ended and every axis stands.
    bool ended() const { return m_ended; }
    // The time the run finished (so far: the present time).
    double runSeconds() const { return m_finished ? m_finishTime : time(); }

    Point position() const { return m_machine.positions(); }
    // The row of the motion started last (-1 before any).
    int row() const { return m_machine.lastRow(); }
    const std::vector<Finding> &findings() const { return m_findings; }
    const Machine &machine() const { return m_machine; }
    const Runner &runner() const { return m_runner; }
    bool output(int output) const { return output >= 0 && output < 4 && m_outputs[size_t(output)]; }

private:
    void segment(const Segment &segment) override;
    void limitMet(int axis, bool positive, double position, int row, double time) override;
    bool inputSet(int input) const override;
    bool inputJumps(int input, bool whenSet) const override;
    void setOutput(int output, bool on) override;
    double homeTimeLimit(int axis) const override;
    void check();
    void finishAt(double t);
    void finishWith(Finding::Kind kind);

    ModelSettings m_settings;
    Machine m_machine;
    Runner m_runner;
    Engine m_engine;
    std::function<void(const Segment &)> m_sink;
    std::vector<Finding> m_findings;
    std::array<bool, 4> m_outputs{};
    bool m_finished = false;
    bool m_ended = false;
    double m_finishTime = 0;
};

} // namespace trxmotion

#endif
