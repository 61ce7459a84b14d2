/*
 * Interprets a motion program stored as fixed-size records, one row each. run() executes rows on
 * the controller's ticks until a row holds, a sleep begins, the tick's allowance of rows is used
 * up or the program ends. wakeTime() tells when to call run() again; a row held by the axes has no
 * such time and needs a call after a motion starts or ends. m_pc, the cycle counters and the
 * motion settings carry the program's state from row to row.
 */
#include "trxmotion/runner.h"

#include "trxmotion/functioncode.h"
#include "trxmotion/machine.h"

#include <cmath>
#include <cstring>

namespace trxmotion {

namespace {
using namespace code;

// Jump states kept for the endless-loop watch before it gives up.
constexpr size_t MaxJumpStates = 1000000;

// The lower and the higher axis of a two-axis mask (3, 5 or 6).
bool twoAxes(unsigned mask, int *first, int *second)
{
    switch (mask) {
    case 3: *first = 0; *second = 1; return true;
    case 5: *first = 0; *second = 2; return true;
    case 6: *first = 1; *second = 2; return true;
    default: return false;
    }
}

uint32_t le32(const uint8_t *p)
{
    // Widening before the shift keeps a high top byte from being shifted into the sign bit of an
    // int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

float Runner::Record::f(int n) const
{
    float v;
    // Copies the bits rather than converting the number; reading through a cast pointer would
    // break the aliasing rules.
    std::memcpy(&v, &p[size_t(n)], sizeof v);
    return v;
}

Runner::Runner(Machine &machine, Io &io) : m_machine(machine), m_io(io) {}

// The code is in bytes 0 and 1, low byte first, and the four parameters start at byte 4; bytes 2
// and 3 are not read. The index must be below recordCount().
Runner::Record Runner::record(size_t index) const
{
    const uint8_t *b = m_records.data() + index * RecordSize;
    Record r;
    r.code = uint16_t(b[0] | b[1] << 8);
    for (size_t n = 0; n < 4; ++n)
        r.p[n] = le32(b + 4 + 4 * n);
    return r;
}

void Runner::start(std::vector<uint8_t> records)
{
    // A trailing piece shorter than a record is ignored.
    records.resize(records.size() - records.size() % RecordSize);
    m_records = std::move(records);
    m_pc = 0;
    // Lies before any time, so no sleep is pending.
    m_sleepUntil = -Profile::Forever;
    m_cycles.clear();
    m_rowsInTick = 0;
    m_tickSpent = false;
    m_betweenTicks = false;
    m_holding = false;
    m_rowsRun = 0;
    // Every run starts from the controller's own settings, whatever an
    // earlier run set.
    m_single = {};
    m_home = {};
    m_line = {};
    m_arc = {};
    m_arcPlane = 3;
    m_loopFound = false;
    m_jumpStates.clear();
    m_running = true;
}

// Row and records are gone afterwards, but the loop result stays readable.
void Runner::stop()
{
    m_running = false;
    m_records.clear();
    m_records.shrink_to_fit();
    m_pc = 0;
    m_sleepUntil = -Profile::Forever;
    m_cycles.clear();
    m_jumpStates.clear();
}

// A sleep comes first, because no row may run before it is over, whatever the ticks say.
double Runner::wakeTime() const
{
    if (!m_running)
        return Profile::Forever;
    if (m_sleepUntil > m_now + TimeHair)
        return m_sleepUntil;
    if (m_betweenTicks)
        return double(m_nextTick) * Tick;
    if (m_tickSpent)
        return double(m_tick + 1) * Tick;
    return Profile::Forever;
}

void Runner::run(double now)
{
    // Time never runs backwards here; an earlier now is ignored.
    if (now > m_now)
        m_now = now;
    if (!m_running || m_sleepUntil > m_now + TimeHair)
        return;
    // A row waiting on the axes waits on until a motion starts or ends.
    if (m_holding && m_machine.motionChanges() == m_holdChanges)
        return;
    m_holding = false;
    // Rows run on the controller's cycle: between two ticks they wait for
    // the next (a hair from a tick counts as on it).
    const double q = m_now / Tick;
    const double nearest = std::round(q);
    // At 3.4 ticks the row waits for tick 4, while a hair past tick 3 still counts as 3 instead of
    // being rounded up to 4.
    const long long tick = (long long)(std::fabs(q - nearest) * Tick < TimeHair ? nearest : std::ceil(q));
    if (double(tick) * Tick > m_now + TimeHair) {
        m_betweenTicks = true;
        m_nextTick = tick;
        return;
    }
    m_betweenTicks = false;
    // Only a new tick renews the allowance, so several calls within one tick share it.
    if (tick != m_tick) {
        m_tick = tick;
        m_rowsInTick = 0;
        m_tickSpent = false;
    }
    while (m_running) {
        // Without this bound, a program that jumps in a circle without waiting would never leave
        // the loop.
        if (m_rowsInTick >= MaxRowsPerTick) {
            m_tickSpent = true;
            return;
        }
        if (m_pc >= recordCount()) {
            stop();
            return;
        }
        const Outcome o = execute(record(m_pc));
        // m_pc stays, so the whole row is executed again later. The change count is read after
        // execution, so motions started by earlier rows of this call do not wake it needlessly.
        if (o == Outcome::Hold) {
            m_holding = true;
            m_holdChanges = m_machine.motionChanges();
            return;
        }
        ++m_rowsInTick;
        ++m_rowsRun;
        switch (o) {
        case Outcome::Next:
            // Moved on before the sleep is tested, so the program wakes up on the row after Sleep.
            ++m_pc;
            if (m_sleepUntil > m_now + TimeHair)
                return;
            break;
        case Outcome::Jumped:
        case Outcome::Hold:
            break;
        case Outcome::End:
            stop();
            return;
        }
    }
}

// An empty mask counts as idle.
bool Runner::axesIdle(unsigned mask) const
{
    for (int a = 0; a < Machine::AxisCount; ++a)
        if ((mask & (1u << a)) && !m_machine.isIdle(a))
            return false;
    return true;
}

// P1..P3 each name an axis (0, 1, 2; 7 the interpolated motions where
// allowed); other values leave the slot unused.
unsigned Runner::axesNamed(const Record &r, bool allowInterpolated, bool *interpolated)
{
    unsigned mask = 0;
    for (int n = 0; n < 3; ++n) {
        const int32_t v = r.i(n);
        if (v >= 0 && v < Machine::AxisCount)
            mask |= 1u << v;
        else if (allowInterpolated && v == Machine::InterpolatedAxis && interpolated)
            *interpolated = true;
    }
    return mask;
}

void Runner::jumpTo(int32_t row)
{
    if (row < 0 || size_t(row) >= recordCount()) {
        // The next pass of the loop in run() sees this and stops.
        m_pc = recordCount();   // ends the program
        return;
    }
    m_pc = size_t(row);
}

// Remembers the row of each backward jump together with all cycle counters. Meeting the same pair
// again means the program has come round without any count moving on: a Jump at row 5 to row 2 is
// found on its second pass. Forward jumps are skipped, since a loop needs a jump back. This only
// sets the result; the program itself keeps running.
void Runner::watchJump(int32_t target)
{
    if (!m_loopWatch || m_loopFound || target < 0 || size_t(target) > m_pc || m_jumpStates.size() >= MaxJumpStates)
        return;
    std::vector<std::pair<size_t, int32_t>> counts(m_cycles.begin(), m_cycles.end());
    if (!m_jumpStates.emplace(m_pc, std::move(counts)).second) {
        m_loopFound = true;
        m_loopJump = m_pc;
        m_loopTarget = size_t(target);
    }
}

// Carries out one row and says how to go on. Rows that may hold must test the axes before changing
// anything, because a held row starts again from the top. Rows naming an unusable axis or plane
// are passed over.
Runner::Outcome Runner::execute(const Record &r)
{
    const int row = int(m_pc);
    switch (r.code) {
    case SetSinglePara: {
        const int32_t axis = r.i(0);
        if (axis >= 0 && axis < Machine::AxisCount)
            m_single[size_t(axis)] = {r.f(1), r.f(2), r.f(3)};
        return Outcome::Next;
    }
    case SetHomePara: {
        const int32_t axis = r.i(0);
        if (axis >= 0 && axis < Machine::AxisCount)
            m_home[size_t(axis)] = {r.f(1), r.f(2), r.i(3)};
        return Outcome::Next;
    }
    case SetLinePara:
        m_line = {r.f(0), r.f(1), r.f(2)};
        return Outcome::Next;
    case SetArcPara:
        // The plane is not checked here; an arc row with a plane that is not two axes does
        // nothing.
        m_arcPlane = unsigned(r.i(0)) & 7u;
        m_arc = {r.f(1), r.f(2), r.f(3)};
        return Outcome::Next;
    case StartSingleRel:
    case StartSingleAbs: {
        // One bit per axis, with the target in the parameter after the mask for that axis: mask 5
        // moves axis 0 to P2 and axis 2 to P4.
        const unsigned mask = unsigned(r.i(0)) & 7u;
        if (!axesIdle(mask))
            return Outcome::Hold;
        for (int a = 0; a < Machine::AxisCount; ++a) {
            if (!(mask & (1u << a)))
                continue;
            const AxisSettings &s = m_single[size_t(a)];
            if (r.code == StartSingleAbs)
                m_machine.moveAbsolute(a, r.f(1 + a), s.speed, s.acc, s.dec, row);
            else
                m_machine.moveRelative(a, r.f(1 + a), s.speed, s.acc, s.dec, row);
        }
        return Outcome::Next;
    }
    case StartSingleHome: {
        const int32_t axis = r.i(0);
        if (axis < 0 || axis >= Machine::AxisCount)
            return Outcome::Next;
        if (!axesIdle(1u << axis))
            return Outcome::Hold;
        const HomeSettings &h = m_home[size_t(axis)];
        // A speed in the row itself goes before the one from SetHomePara if it is above zero.
        const float speed = r.f(1) > 0 ? r.f(1) : h.speed;
        m_machine.home(axis, speed, h.acc, h.direction, m_io.homeTimeLimit(axis), row);
        return Outcome::Next;
    }
    case Start2Line: {
        int first, second;
        // Not cut to three bits as for single moves, so a value such as 11 is refused instead of
        // read as 3.
        const unsigned mask = unsigned(r.i(0));
        if (!twoAxes(mask, &first, &second))
            return Outcome::Next;
        if (!axesIdle(mask))
            return Outcome::Hold;
        // The axis outside the mask keeps its present position as its target. The positions are
        // read after the idle test, when the two moving axes have come to rest.
        std::array<double, 3> t = m_machine.positions();
        t[size_t(first)] = r.f(1);
        t[size_t(second)] = r.f(2);
        m_machine.line(mask, t, m_line.speed, m_line.acc, m_line.dec, row);
        return Outcome::Next;
    }
    case Start3Line:
        if (!axesIdle(7))
            return Outcome::Hold;
        m_machine.line(7, {r.f(0), r.f(1), r.f(2)}, m_line.speed, m_line.acc, m_line.dec, row);
        return Outcome::Next;
    case Start2ArcCw:
    case Start2ArcCcw: {
        int first, second;
        if (!twoAxes(m_arcPlane, &first, &second))
            return Outcome::Next;
        if (!axesIdle(m_arcPlane))
            return Outcome::Hold;
        m_machine.arc(first, second, r.f(0), r.f(1), r.f(2), r.f(3), r.code == Start2ArcCcw, m_arc.speed, m_arc.acc,
                      m_arc.dec, row);
        return Outcome::Next;
    }
    case PauseRun:
    case ResumeRun:
    case StopRun: {
        bool interpolated = false;
        // These rows never hold, as they have to act on motions still under way.
        const unsigned mask = axesNamed(r, true, &interpolated);
        for (int a = 0; a < Machine::AxisCount; ++a) {
            if (!(mask & (1u << a)))
                continue;
            if (r.code == PauseRun)
                m_machine.pause(a);
            else if (r.code == ResumeRun)
                m_machine.resume(a);
            else
                m_machine.stop(a, false);
        }
        // Handled apart because the interpolated motions have no bit in the mask.
        if (interpolated) {
            if (r.code == PauseRun)
                m_machine.pause(Machine::InterpolatedAxis);
            else if (r.code == ResumeRun)
                m_machine.resume(Machine::InterpolatedAxis);
            else
                m_machine.stop(Machine::InterpolatedAxis, false);
        }
        return Outcome::Next;
    }
    case WaitAxisDone:
        // The value 7 is not accepted here, so a row naming nothing else goes on at once.
        return axesIdle(axesNamed(r, false, nullptr)) ? Outcome::Next : Outcome::Hold;
    // Waits for homing only; a named axis in an ordinary move does not hold the row.
    case WaitAxisHomeDone: {
        const unsigned mask = axesNamed(r, false, nullptr);
        for (int a = 0; a < Machine::AxisCount; ++a)
            if ((mask & (1u << a)) && m_machine.isHoming(a))
                return Outcome::Hold;
        return Outcome::Next;
    }
    case Wait:
        return axesIdle(7) ? Outcome::Next : Outcome::Hold;
    case Sleep: {
        const int32_t ms = r.i(0);
        // 1500 sleeps 1.5 s from the time of this run() call. Zero or less does not sleep.
        if (ms > 0)
            m_sleepUntil = m_now + ms / 1000.0;
        return Outcome::Next;
    }
    case Jump:
        // Must come before jumpTo(), which overwrites m_pc, the row the watch records.
        watchJump(r.i(0));
        jumpTo(r.i(0));
        return Outcome::Jumped;
    case Cycle: {
        // Rows P1 .. this one run P2 times in all.
        auto it = m_cycles.find(m_pc);
        const int32_t done = it == m_cycles.end() ? 0 : it->second;
        // With P2 = 3 the row jumps back at done 0 and 1 and goes on at 2, giving three passes. P2
        // of 1 or less never jumps back.
        if (done + 1 < r.i(1)) {
            m_cycles[m_pc] = done + 1;
            jumpTo(r.i(0));
            return Outcome::Jumped;
        }
        // Dropping the counter lets an outer loop start this one afresh.
        if (it != m_cycles.end())
            m_cycles.erase(it);
        return Outcome::Next;
    }
    case LocalInputJump:
        // Watched like Jump, since an input that never changes can also keep a program going
        // round.
        if (m_io.inputJumps(r.i(0), r.i(1) != 0)) {
            watchJump(r.i(2));
            jumpTo(r.i(2));
            return Outcome::Jumped;
        }
        return Outcome::Next;
    case Exit:
        return Outcome::End;
    case LocalOutputOp:
        m_io.setOutput(r.i(0), r.i(1) != 0);
        return Outcome::Next;
    case ExInputJump:
    case ExOutputOp:
    default:
        return Outcome::Next;   // no extension module; unknown codes do nothing
    }
}

} // namespace trxmotion
