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
    for (;;) {
        // A time summed up from steps may fall a hair short of the tick it
        // means: what is due within a hair of t is due at t.
        const double next = nextEventTime();
        if (!(next <= t + Runner::Hair))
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
