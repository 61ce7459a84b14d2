#ifndef TRXMOTION_RUNNER_H
#define TRXMOTION_RUNNER_H

#include "trxmotion/profile.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace trxmotion {

class Machine;

// Executes a compiled program (20-byte little-endian records: code, row
// index, P1..P4) on a Machine, as the controller does: one record after
// another in file order; a motion row waits until the axes it moves stand
// still, starts its motion and goes on at once; "Wait Axis Done", "Wait",
// "Wait Axis Home Done" and "Sleep" hold the program; every run starts from
// the controller's own settings. Rows run on the controller's cycle, the
// millisecond tick: a row that may go on once a motion has ended runs at
// the next whole millisecond. Rows that take no time run one after another,
// at most MaxRowsPerTick in one tick, so an endless loop cannot stall the
// clock.
//
// The runner has no clock of its own: run(now) executes what is due at
// `now`, and wakeTime() tells when it next has something to do by itself
// (a sleep ending, the next tick); whatever it waits for on the axes comes
// with the machine's events (see Engine).
class Runner
{
public:
    static constexpr size_t RecordSize = 20;
    static constexpr int MaxRowsPerTick = 1000;
    static constexpr double Tick = 0.001;   // seconds

    // The controller's inputs and outputs as the program sees them.
    class Io
    {
    public:
        virtual ~Io() = default;
        virtual bool inputSet(int input) const = 0;
        virtual void setOutput(int output, bool on) = 0;
        virtual double homeTimeLimit(int axis) const = 0;
        // Whether "Local Input Jump" on `input` jumps: by default when the
        // input is set and whenSet, or is not set and not whenSet.
        virtual bool inputJumps(int input, bool whenSet) const { return inputSet(input) == whenSet; }
    };

    struct AxisSettings
    {
        float speed = 20, acc = 200, dec = 200;
    };
    struct HomeSettings
    {
        float speed = 50, acc = 200;
        int direction = 1;
    };

    Runner(Machine &machine, Io &io);

    // Starts the program; it runs from the next run().
    void start(std::vector<uint8_t> records);
    void stop();
    bool isRunning() const { return m_running; }
    // Index of the record the program is at (0 when not running).
    size_t currentRecord() const { return m_running ? m_pc : 0; }
    size_t recordCount() const { return m_records.size() / RecordSize; }

    void run(double now);
    // Profile::Forever while it waits for the axes or has ended.
    double wakeTime() const;
    double now() const { return m_now; }

    const AxisSettings &singleSettings(int axis) const { return m_single[size_t(axis)]; }
    const AxisSettings &lineSettings() const { return m_line; }
    const AxisSettings &arcSettings() const { return m_arc; }
    unsigned arcPlane() const { return m_arcPlane; }

    // Endless loops: with the watch on, a backward jump taken a second time
    // with every "Cycle" count as before means the program repeats itself
    // for ever (inputs answering the same way each time).
    void setLoopWatch(bool on) { m_loopWatch = on; }
    bool loopFound() const { return m_loopFound; }
    size_t loopJumpRow() const { return m_loopJump; }
    size_t loopTargetRow() const { return m_loopTarget; }
    // Rows executed since the start.
    uint64_t rowsRun() const { return m_rowsRun; }

private:
    struct Record
    {
        uint16_t code = 0;
        std::array<uint32_t, 4> p{};
        int32_t i(int n) const { return int32_t(p[size_t(n)]); }
        float f(int n) const;
    };
    enum class Outcome { Next, Hold, Jumped, End };

    Record record(size_t index) const;
    Outcome execute(const Record &r);
    bool axesIdle(unsigned mask) const;
    static unsigned axesNamed(const Record &r, bool allowInterpolated, bool *interpolated);
    void jumpTo(int32_t row);
    void watchJump(int32_t target);

    Machine &m_machine;
    Io &m_io;
    std::vector<uint8_t> m_records;
    bool m_running = false;
    size_t m_pc = 0;
    double m_now = 0;
    double m_sleepUntil = -Profile::Forever;
    long long m_tick = -1;
    int m_rowsInTick = 0;
    bool m_tickSpent = false;
    bool m_betweenTicks = false;   // has something to look at at m_nextTick
    long long m_nextTick = 0;
    // Holding on the axes since the machine's motionChanges() was this.
    bool m_holding = false;
    uint64_t m_holdChanges = 0;
    uint64_t m_rowsRun = 0;
    std::map<size_t, int32_t> m_cycles;
    std::array<AxisSettings, 3> m_single{};
    std::array<HomeSettings, 3> m_home{};
    AxisSettings m_line{};
    AxisSettings m_arc{};
    unsigned m_arcPlane = 3;
    bool m_loopWatch = false;
    bool m_loopFound = false;
    size_t m_loopJump = 0;
    size_t m_loopTarget = 0;
    std::set<std::pair<size_t, std::vector<std::pair<size_t, int32_t>>>> m_jumpStates;
};

} // namespace trxmotion

#endif
