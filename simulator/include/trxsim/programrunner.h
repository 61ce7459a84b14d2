#ifndef TRXSIM_PROGRAMRUNNER_H
#define TRXSIM_PROGRAMRUNNER_H

#include "trxsim/motionmodel.h"

#include <trxmotion/runner.h>

#include <cstdint>
#include <string>
#include <vector>

namespace trxsim {

// Executes a stored program (20-byte records: code, row index, P1..P4) on
// the motion model: the motion engine's runner, with the name the program
// was started under. The controller drives it with the axes event by event
// (trxmotion::Engine); step() serves callers that step the runner and the
// axes themselves.
class ProgramRunner : public trxmotion::Runner
{
public:
    static constexpr int MaxRowsPerStep = MaxRowsPerTick;

    ProgramRunner(MotionModel &motion, Io &io) : Runner(motion, io) {}

    void start(const std::string &name, const std::vector<uint8_t> &program)
    {
        m_name = name;
        Runner::start(program);
    }
    void stop()
    {
        Runner::stop();
        m_name.clear();
    }
    const std::string &programName() const
    {
        static const std::string none;
        return isRunning() ? m_name : none;
    }
    // Executes what is due after `seconds` more; the caller then advances
    // the motion model.
    void step(double seconds) { run(now() + seconds); }

private:
    std::string m_name;
};

} // namespace trxsim

#endif
