#ifndef TRXMOTION_ENGINE_H
#define TRXMOTION_ENGINE_H

namespace trxmotion {

class Machine;
class Runner;

// Drives a machine and the program running on it together, event by event:
// the program runs what is due, then the clock jumps to the next time
// anything starts, ends or changes phase (a motion's event, a sleep
// ending), never in fixed steps. The machine and the runner stay usable on
// their own between calls (commands from outside act at the present time).
class Engine
{
public:
    Engine(Machine &machine, Runner &runner) : m_machine(machine), m_runner(runner) {}

    double time() const;
    // The next time anything happens, after running what is due now;
    // Profile::Forever when nothing will (everything stands, or waits for
    // something that never comes).
    double nextEventTime();
    // Runs everything up to time t: the axes' events up to and at t, the
    // program's rows before t (rows due at t run when it next goes on).
    void advanceTo(double t);
    void advance(double seconds);
    // Up to the next event (nothing when there is none); false when there
    // was none.
    bool step();

private:
    Machine &m_machine;
    Runner &m_runner;
};

} // namespace trxmotion

#endif
