/*
 * Runs a downloaded program row by row against a MotionModel. start() splits the bytes into
 * records and resets all settings; step(), called repeatedly with the elapsed time, hands the row
 * at m_pc to execute() and goes by its Outcome: next row, jumped, hold or end. Rows that set
 * parameters only store them for later start rows, and inputs, outputs and home time limits go
 * through Io. The runner never advances the model, so the caller has to do that or waiting rows
 * hold forever.
 */
#include "programrunner.h"

#include "motionmodel.h"

#include <cstring>

namespace reference {

namespace {
// Values are stored low byte first, whatever the host's own order: the bytes 03 02 give 0x203, a
// Start2Line.
uint16_t getU16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t getU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum Function : uint16_t {
    SetLinePara = 0x101,
    SetArcPara = 0x102,
    SetSinglePara = 0x103,
    SetHomePara = 0x104,
    StartSingleRel = 0x201,
    StartSingleAbs = 0x202,
    Start2Line = 0x203,
    Start3Line = 0x204,
    Start2ArcCw = 0x205,
    PauseRun = 0x206,
    ResumeRun = 0x207,
    StopRun = 0x208,
    WaitAxisDone = 0x209,
    StartSingleHome = 0x20A,
    Start2ArcCcw = 0x20B,
    WaitAxisHomeDone = 0x20C,
    Sleep = 0x301,
    Wait = 0x302,
    Jump = 0x303,
    Cycle = 0x304,
    LocalInputJump = 0x305,
    ExInputJump = 0x306,
    Exit = 0x307,
    LocalOutputOp = 0x401,
    ExOutputOp = 0x402,
};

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
} // namespace

int32_t ProgramRunner::Record::i(int n) const { return int32_t(getU32(p[n])); }
float ProgramRunner::Record::f(int n) const
{
    // Copies the bits instead of casting the pointer, which would break the aliasing rules.
    const uint32_t bits = getU32(p[n]);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

ProgramRunner::ProgramRunner(MotionModel &motion, Io &io) : m_motion(motion), m_io(io) {}

void ProgramRunner::start(const std::string &name, const std::vector<uint8_t> &program)
{
    m_records.clear();
    // A tail too short for a whole record is dropped. Jumps address records by their index in
    // m_records, not by the row number stored in them.
    for (size_t off = 0; off + RecordSize <= program.size(); off += RecordSize) {
        Record r;
        r.code = getU16(&program[off]);
        r.row = getU16(&program[off + 2]);
        std::memcpy(r.p, &program[off + 4], 16);
        m_records.push_back(r);
    }
    m_name = name;
    m_pc = 0;
    m_sleep = 0;
    m_cycles.clear();
    // Every run starts from the controller's own settings, whatever an
    // earlier run set.
    m_single = {};
    m_home = {};
    m_line = {};
    m_arc = {};
    m_arcPlane = 3;
    m_running = true;
}

// Ends only the program; motions it has started run on in the model.
void ProgramRunner::stop()
{
    m_running = false;
    m_records.clear();
    m_name.clear();
    m_pc = 0;
    m_sleep = 0;
    m_cycles.clear();
}

bool ProgramRunner::axesIdle(unsigned mask) const
{
    for (int a = 0; a < MotionModel::AxisCount; ++a)
        if ((mask & (1u << a)) && !m_motion.isIdle(a))
            return false;
    return true;
}

// P1..P3 each name an axis (0, 1, 2; 7 the interpolated move where
// allowed); other values leave the slot unused.
unsigned ProgramRunner::axesNamed(const Record &r, bool allowInterpolated, bool *interpolated)
{
    unsigned mask = 0;
    for (int n = 0; n < 3; ++n) {
        const int32_t v = r.i(n);
        if (v >= 0 && v < MotionModel::AxisCount)
            mask |= 1u << v;
        else if (allowInterpolated && v == MotionModel::InterpolatedAxis && interpolated)
            *interpolated = true;
    }
    return mask;
}

void ProgramRunner::jumpTo(int32_t row)
{
    if (row < 0 || size_t(row) >= m_records.size()) {
        // The next round of step() finds m_pc past the last record and stops the program there.
        m_pc = m_records.size(); // ends the program
        return;
    }
    m_pc = size_t(row);
}

void ProgramRunner::step(double seconds)
{
    if (!m_running)
        return;
    if (m_sleep > 0) {
        // Time left over from the last sleeping step is not carried on: a 10 ms sleep with 3 ms
        // steps ends in the fourth step, after 12 ms.
        m_sleep -= seconds;
        if (m_sleep > 0)
            return;
        m_sleep = 0;
    }
    // The row count is bounded so that a program jumping in a circle cannot keep this call from
    // returning; it carries on at the next step.
    for (int n = 0; n < MaxRowsPerStep && m_running; ++n) {
        if (m_pc >= m_records.size()) {
            stop();
            return;
        }
        const Outcome o = execute(m_records[m_pc]);
        switch (o) {
        case Outcome::Next:
            ++m_pc;
            if (m_sleep > 0)
                return;
            break;
        case Outcome::Jumped:
            break;
        // m_pc stays put, so the same row is executed again at the next step. Rows must therefore
        // decide to hold before they change anything.
        case Outcome::Hold:
            return;
        case Outcome::End:
            stop();
            return;
        }
    }
}

// r refers into m_records, which stop() clears, so ending the program is left to step() through
// Outcome::End.
ProgramRunner::Outcome ProgramRunner::execute(const Record &r)
{
    switch (r.code) {
    case SetSinglePara: {
        const int32_t axis = r.i(0);
        if (axis >= 0 && axis < MotionModel::AxisCount)
            m_single[axis] = {r.f(1), r.f(2), r.f(3)};
        return Outcome::Next;
    }
    case SetHomePara: {
        const int32_t axis = r.i(0);
        if (axis >= 0 && axis < MotionModel::AxisCount)
            m_home[axis] = {r.f(1), r.f(2), r.i(3)};
        return Outcome::Next;
    }
    case SetLinePara:
        m_line = {r.f(0), r.f(1), r.f(2)};
        return Outcome::Next;
    case SetArcPara:
        m_arcPlane = unsigned(r.i(0)) & 7u;
        m_arc = {r.f(1), r.f(2), r.f(3)};
        return Outcome::Next;
    case StartSingleRel:
    case StartSingleAbs: {
        const unsigned mask = unsigned(r.i(0)) & 7u;
        // Waits for all named axes before starting any, so that they set off together. Whether the
        // model accepts the moves is not checked; the program goes on either way.
        if (!axesIdle(mask))
            return Outcome::Hold;
        for (int a = 0; a < MotionModel::AxisCount; ++a) {
            if (!(mask & (1u << a)))
                continue;
            const AxisSettings &s = m_single[a];
            // Each axis has a fixed slot for its value: mask 5 takes P2 for axis 0 and P4 for axis
            // 2, and P3 is ignored.
            if (r.code == StartSingleAbs)
                m_motion.moveAbsolute(a, r.f(1 + a), s.speed, s.acc, s.dec);
            else
                m_motion.moveRelative(a, r.f(1 + a), s.speed, s.acc, s.dec);
        }
        return Outcome::Next;
    }
    case StartSingleHome: {
        const int32_t axis = r.i(0);
        if (axis < 0 || axis >= MotionModel::AxisCount)
            return Outcome::Next;
        if (!axesIdle(1u << axis))
            return Outcome::Hold;
        const HomeSettings &h = m_home[axis];
        // A speed in the row itself takes precedence for this run; zero, negative or NaN falls
        // back to the stored setting.
        const float speed = r.f(1) > 0 ? r.f(1) : h.speed;
        m_motion.home(axis, speed, h.acc, h.direction, m_io.homeTimeLimit(axis));
        return Outcome::Next;
    }
    case Start2Line: {
        int first, second;
        const unsigned mask = unsigned(r.i(0));
        if (!twoAxes(mask, &first, &second))
            return Outcome::Next;
        if (!axesIdle(mask))
            return Outcome::Hold;
        // Targets are absolute. The current positions only fill the slot of the third axis, which
        // line() ignores because it is not in the mask.
        std::array<double, 3> t{m_motion.position(0), m_motion.position(1), m_motion.position(2)};
        t[first] = r.f(1);
        t[second] = r.f(2);
        m_motion.line(mask, t, m_line.speed, m_line.acc, m_line.dec);
        return Outcome::Next;
    }
    case Start3Line: {
        if (!axesIdle(7))
            return Outcome::Hold;
        m_motion.line(7, {r.f(0), r.f(1), r.f(2)}, m_line.speed, m_line.acc, m_line.dec);
        return Outcome::Next;
    }
    case Start2ArcCw:
    case Start2ArcCcw: {
        int first, second;
        // The plane comes from the last SetArcPara, or is axes 0 and 1 if none has run. Any value
        // other than two axes makes the row do nothing.
        if (!twoAxes(m_arcPlane, &first, &second))
            return Outcome::Next;
        if (!axesIdle(m_arcPlane))
            return Outcome::Hold;
        m_motion.arc(first, second, r.f(0), r.f(1), r.f(2), r.f(3), r.code == Start2ArcCcw, m_arc.speed, m_arc.acc,
                     m_arc.dec);
        return Outcome::Next;
    }
    case PauseRun:
    case ResumeRun:
    case StopRun: {
        bool interpolated = false;
        // These rows never hold, since they act on motions that are still under way.
        const unsigned mask = axesNamed(r, true, &interpolated);
        for (int a = 0; a < MotionModel::AxisCount; ++a) {
            if (!(mask & (1u << a)))
                continue;
            if (r.code == PauseRun)
                m_motion.pause(a);
            else if (r.code == ResumeRun)
                m_motion.resume(a);
            else
                m_motion.stop(a, false);
        }
        if (interpolated) {
            if (r.code == PauseRun)
                m_motion.pause(MotionModel::InterpolatedAxis);
            else if (r.code == ResumeRun)
                m_motion.resume(MotionModel::InterpolatedAxis);
            else
                m_motion.stop(MotionModel::InterpolatedAxis, false);
        }
        return Outcome::Next;
    }
    case WaitAxisDone:
        // A paused motion still occupies its axes, so this waits until it is resumed and ends, or
        // is stopped. A row naming no valid axis passes at once.
        return axesIdle(axesNamed(r, false, nullptr)) ? Outcome::Next : Outcome::Hold;
    case WaitAxisHomeDone: {
        const unsigned mask = axesNamed(r, false, nullptr);
        // Holds only while a search is running. A timed-out or stopped search also lets the
        // program continue, and other kinds of motion do not hold it.
        for (int a = 0; a < MotionModel::AxisCount; ++a)
            if ((mask & (1u << a)) && m_motion.isHoming(a))
                return Outcome::Hold;
        return Outcome::Next;
    }
    case Wait:
        return axesIdle(7) ? Outcome::Next : Outcome::Hold;
    case Sleep: {
        const int32_t ms = r.i(0);
        // step() returns after this row when the time is positive; zero or less goes straight on
        // to the next row.
        m_sleep = ms > 0 ? ms / 1000.0 : 0;
        return Outcome::Next;
    }
    case Jump:
        jumpTo(r.i(0));
        return Outcome::Jumped;
    case Cycle: {
        // Rows P1 .. this one run P2 times in all.
        int32_t &done = m_cycles[m_pc];
        // With P2 = 3 the count goes 0, 1, 2: two jumps back after the first pass make three runs.
        // P2 of 1 or less means a single run.
        if (done + 1 < r.i(1)) {
            ++done;
            jumpTo(r.i(0));
            return Outcome::Jumped;
        }
        // Back to zero, so that the loop counts afresh when an outer loop or jump reaches it
        // again.
        done = 0;
        return Outcome::Next;
    }
    case LocalInputJump:
        // Jumps to row P3 when input P1 is in the state P2 asks for, any non-zero P2 meaning set.
        // It does not wait for the input.
        if (m_io.inputSet(r.i(0)) == (r.i(1) != 0)) {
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
        return Outcome::Next; // no extension module; unknown codes do nothing
    }
}

} // namespace reference
