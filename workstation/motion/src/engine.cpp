#include "trxmotion/engine.h"

#include "trxmotion/machine.h"
#include "trxmotion/runner.h"

#include <algorithm>

namespace trxmotion {

double Engine::time() const { return m_machine.time(); }

double Engine::nextEventTime()
{
    m_runner.run(m_machine.time());
    return std::min(m_machine.nextEventTime(), m_runner.wakeTime());
}

void Engine::advanceTo(double t)
{
    // The program runs what is due at each event before t; what falls due
    // at t itself (within a hair: a time summed up from steps may miss the
    // tick it means) runs when the engine next goes on from t, so that a
    // caller stepping the clock sees the axes stand between two motions, as
    // a status read between two ticks of the controller does.
    for (;;) {
        const double next = nextEventTime();
        if (!(next < t - TimeHair))
            break;
        m_machine.advanceTo(next);
    }
    m_machine.advanceTo(t);
}

void Engine::advance(double seconds) { advanceTo(m_machine.time() + seconds); }

bool Engine::step()
{
    const double next = nextEventTime();
    if (next == Profile::Forever)
        return false;
    advanceTo(next);
    return true;
}

} // namespace trxmotion
