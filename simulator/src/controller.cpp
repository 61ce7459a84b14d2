/*
 * Turns a complete request into an action on the simulated axes, I/O, parameters, programs or
 * RS-485 bus, and builds the reply. handle() begins with an echo of the request, dispatches on
 * byte 1 and lets the command overwrite the bytes that carry its answer. File transfers keep their
 * progress per connection between calls, and their announced sizes share one memory cap. The
 * program runner reaches inputs, outputs and homing limits through the same object that serves the
 * requests. Motion requests just set the motion model going; time passes in advance(), which moves
 * program and axes together.
 */
#include "trxsim/controller.h"

#include "trxsim/wireformat.h"

#include <trxmotion/engine.h>

#include <algorithm>
#include <new>
#include <cstring>

namespace trxsim {

namespace {
using W = WireFormat;

// device_para offsets
constexpr size_t ParaId = 0, ParaRs232 = 4, ParaRs485 = 8, ParaIp = 12, ParaPort = 28, ParaDiv = 32,
                 ParaLead = 44, ParaLimitMax = 56, ParaLimitMin = 68, ParaHomeTime = 80;
// Bound on the bytes waiting between Write485 and Read485; what a write brings beyond it is
// dropped without a sign in the reply.
constexpr size_t MaxRs485Buffered = 64 * 1024;

// The name runs to the end of the request and nothing is trimmed. A trailing zero byte therefore
// stays part of it, and canStore() refuses such a name. A request that ends at the offset gives an
// empty name.
std::string nameFrom(const std::vector<uint8_t> &req, size_t offset)
{
    if (req.size() <= offset)
        return {};
    return std::string(req.begin() + long(offset), req.end());
}
} // namespace

// The runner is tied to the motion model and to this object as its Io, so m_motion must stay
// declared before m_runner.
Controller::Controller() : m_runner(m_motion, *this)
{
    W::putU32(&m_para[ParaId], 1);
    W::putU32(&m_para[ParaRs232], 115200);
    W::putU32(&m_para[ParaRs485], 9600);
    // Copies the nine characters without a terminator; the zero-initialised record supplies it.
    std::memcpy(&m_para[ParaIp], "127.0.0.1", 9);
    W::putU32(&m_para[ParaPort], 8088);
    for (int a = 0; a < 3; ++a) {
        W::putU32(&m_para[ParaDiv + 4 * a], 3200);
        W::putU32(&m_para[ParaLead + 4 * a], 5);
        W::putU32(&m_para[ParaLimitMax + 4 * a], 1000);
        // Stored as the two's complement bit pattern, which paraInt() reads back as -1000.
        W::putU32(&m_para[ParaLimitMin + 4 * a], uint32_t(-1000));
        W::putU32(&m_para[ParaHomeTime + 4 * a], 60);
    }
    // Has to follow the defaults above, because it reads the limits out of the record.
    applyLimits();
}

Controller::~Controller() = default;

int32_t Controller::paraInt(size_t offset) const { return W::getI32(&m_para[offset]); }

// Soft limits are handed to the motion model, so a new record must push them again. The home time
// needs no such step: homeTimeLimit() reads it from the record when asked.
void Controller::setParaRecord(const std::array<uint8_t, 92> &para)
{
    m_para = para;
    applyLimits();
}

void Controller::setListenPort(int port) { W::putU32(&m_para[ParaPort], uint32_t(port)); }

void Controller::applyLimits()
{
    for (int a = 0; a < 3; ++a)
        m_motion.setSoftLimits(a, paraInt(ParaLimitMin + 4 * a), paraInt(ParaLimitMax + 4 * a));
}

// One 4-byte value per axis: axis 2 reads offset 80 + 8 = 88. An axis outside 0..2 gets 0.
double Controller::homeTimeLimit(int axis) const
{
    return axis >= 0 && axis < 3 ? double(paraInt(ParaHomeTime + 4 * size_t(axis))) : 0.0;
}

// A set input clears its bit. From the initial 0x0F, setting input 2 gives 0x0F & ~0x04 = 0x0B,
// and clearing it restores 0x0F. Numbers out of range are ignored.
void Controller::setInput(int input, bool set)
{
    if (input < 0 || input >= InputCount)
        return;
    if (set)
        m_inputs &= ~(1u << input);
    else
        m_inputs |= 1u << input;
}

bool Controller::inputSet(int input) const
{
    return input >= 0 && input < InputCount && !(m_inputs & (1u << input));
}

// Reached both from a SetOutput request and from the running program through Io. Unlike the
// inputs, an output that is on has its bit set.
void Controller::setOutput(int output, bool on)
{
    if (output < 0 || output >= OutputCount)
        return;
    if (on)
        m_outputs |= 1u << output;
    else
        m_outputs &= ~(1u << output);
}

bool Controller::output(int output) const
{
    return output >= 0 && output < OutputCount && (m_outputs & (1u << output));
}

// The engine object lives for this call alone, so what must last between calls sits in the model
// and the runner. Zero or negative time does nothing.
void Controller::advance(double seconds)
{
    // The program and the axes together, from one event to the next.
    if (seconds > 0)
        trxmotion::Engine(m_motion, m_runner).advance(seconds);
}

// Fixed layout: positions from 0, speeds from 12, I/O and limit words from 24, run state at 40,
// axis status from 44, current record at 56. Twenty names of 30 bytes start at 60 and end exactly
// at 60 + 600 = 660.
std::array<uint8_t, 660> Controller::statusRecord() const
{
    std::array<uint8_t, 660> s{};
    for (int a = 0; a < 3; ++a) {
        W::putF32(&s[size_t(4 * a)], float(m_motion.position(a)));
        W::putF32(&s[size_t(12 + 4 * a)], float(m_motion.speed(a)));
        W::putU32(&s[size_t(44 + 4 * a)], m_motion.axisStatus(a));
    }
    W::putU32(&s[24], m_inputs);
    W::putU32(&s[28], m_outputs);
    W::putU32(&s[32], m_motion.limitNegWord());
    W::putU32(&s[36], m_motion.limitPosWord());
    W::putU32(&s[40], m_runner.isRunning() ? 2u : 1u);
    W::putU32(&s[56], uint32_t(m_runner.currentRecord()));
    for (int i = 0; i < ProgramSlots; ++i) {
        const std::string &n = m_programs[size_t(i)].name;
        // Copying at most 29 bytes into the zeroed record leaves each name its terminator.
        std::memcpy(&s[size_t(60 + 30 * i)], n.data(), std::min(n.size(), ProgramNameMax));
    }
    return s;
}

// An empty name marks a free slot, so it can't be stored itself. A full table still accepts a name
// it already holds, since that replaces the program.
bool Controller::canStore(const std::string &name) const
{
    if (name.empty() || name.size() > ProgramNameMax || name.find('\0') != std::string::npos)
        return false;
    for (const StoredProgram &p : m_programs)
        if (p.name.empty() || p.name == name)
            return true;
    return false;
}

bool Controller::storeProgram(const std::string &name, const std::vector<uint8_t> &data)
{
    // Checked again although the start frame did so: another connection may have taken the last
    // free slot during the transfer.
    if (!canStore(name))
        return false;
    // Look for the same name through the whole table before taking a free slot. With slot 0 free
    // and the program in slot 1, a single pass would store it twice.
    for (StoredProgram &p : m_programs) {
        if (p.name == name) {
            p.data = data;
            return true;
        }
    }
    for (StoredProgram &p : m_programs) {
        if (p.name.empty()) {
            p.name = name;
            p.data = data;
            return true;
        }
    }
    return false;
}

void Controller::deleteProgram(const std::string &name)
{
    // Without this, an empty name would match the free slots.
    if (name.empty())
        return;
    for (StoredProgram &p : m_programs) {
        if (p.name == name) {
            // Stop the program before its slot is emptied, so that none runs on after its
            // deletion.
            if (m_runner.isRunning() && m_runner.programName() == name)
                stopProgram();
            p = StoredProgram();
        }
    }
}

// A second start is refused while a program runs; the running one is not replaced.
bool Controller::startProgram(const std::string &name)
{
    if (m_runner.isRunning() || name.empty())
        return false;
    for (const StoredProgram &p : m_programs) {
        if (p.name == name) {
            m_runner.start(name, p.data);
            return true;
        }
    }
    return false;
}

// The axes are stopped only when a program was running, so a jog started by a request outlives a
// stop request sent with no program active.
void Controller::stopProgram()
{
    if (!m_runner.isRunning())
        return;
    m_runner.stop();
    m_motion.stopAll(false);
}

// Dropping the entry also gives its announced size back to the cap.
void Controller::connectionClosed(int connection) { m_transfers.erase(connection); }

size_t Controller::transferMemory() const
{
    size_t sum = 0;
    for (const auto &entry : m_transfers) {
        if (entry.second.active && !entry.second.refused)
            sum += entry.second.size;
    }
    return sum;
}

// Byte 2 is the phase: 1 starts, 2 carries data, 3 carries the last data and finishes. Byte 3 of
// the start frame is the type (1 firmware, 2 program), bytes 4 to 7 the size or count, and the
// name or data begins at byte 8. The request must have at least 8 bytes.
void Controller::handleTransfer(const std::vector<uint8_t> &req, std::vector<uint8_t> &reply, int connection)
{
    Transfer &t = m_transfers[connection];
    const uint8_t phase = req[2];
    const uint32_t count = W::getU32(&req[4]);
    // Stores the file only if exactly the announced number of bytes arrived, then resets the
    // transfer whatever the outcome. Its size no longer counts against the cap, and further data
    // needs a new start frame.
    auto complete = [&]() {
        bool stored = false;
        if (!t.refused && t.data.size() == t.size) {
            if (t.type == 1) {
                m_firmwareImage = t.data;
                ++m_firmwareInstalls;
                stored = true;
            } else if (t.type == 2) {
                stored = storeProgram(t.name, t.data);
            }
        }
        t = Transfer();
        return stored;
    };
    if (phase == 1) {
        t = Transfer();
        t.active = true;
        t.type = req[3];
        t.size = count;
        if (t.type == 2)
            t.name = nameFrom(req, 8);
        t.refused = (t.type != 1 && t.type != 2) || count > MaxTransferSize || (t.type == 2 && !canStore(t.name));
        if (!t.refused) {
            // The subtraction can't wrap, because this transfer is already active, not refused and
            // included in the sum. Under the default cap of 128 MiB, two others of 50 MiB leave no
            // room for 30 MiB: 100 + 30 > 128.
            const size_t others = transferMemory() - t.size; // this one counts as accepted until now
            if (others + count > m_transferCap) {
                t.refused = true;
                if (m_note)
                    m_note("transfer of " + std::to_string(count) + " bytes refused: unfinished transfers already hold " +
                           std::to_string(others) + " of the " + std::to_string(m_transferCap) + " bytes allowed");
            }
        }
        if (!t.refused) {
            try {
                t.data.reserve(count); // the bytes announced are held at once, as the cap counts them
            } catch (const std::bad_alloc &) {
                t.refused = true;
                if (m_note)
                    m_note("transfer of " + std::to_string(count) + " bytes refused: out of memory");
            }
        }
        if (t.refused)
            reply[2] = RefusedMark;
        // An announced size of 0 needs no data frames, so the transfer finishes here.
        if (count == 0 && !complete())
            reply[2] = RefusedMark;
        return;
    }
    if (!t.active) {
        reply[2] = RefusedMark; // data without a start frame
        return;
    }
    // Takes no more than the frame holds after its 8-byte head, and at most 1000 bytes in phase 2.
    // A 1024-byte frame with count 1000 gives min(1000, 1016) = 1000, so padding is left out.
    const size_t n = std::min<size_t>(phase == 2 ? std::min<uint32_t>(count, W::FileChunk) : count, req.size() - 8);
    if (!t.refused) {
        // Going past the announced size spoils the whole transfer; later frames add nothing and
        // the final one is refused.
        if (t.data.size() + n > t.size)
            t.refused = true;
        else
            t.data.insert(t.data.end(), req.begin() + 8, req.begin() + 8 + long(n));
    }
    // complete() must run for every last frame, refused transfers included, because it also clears
    // the state.
    if (phase == 3 && !complete())
        reply[2] = RefusedMark;
    else if (phase == 2 && t.refused)
        reply[2] = RefusedMark;
}

void Controller::handleModbus(const std::vector<uint8_t> &req, std::vector<uint8_t> &reply)
{
    // Clears the echoed request, so a silent slave leaves a byte count of 0.
    std::fill(reply.begin() + 2, reply.end(), 0);
    const ModbusSlave::Answer a = m_modbus.handle(req.data() + 2, req.size() - 2);
    if (!a.answered)
        return; // byte count 0: nothing came back from the bus
    // Byte 2 the byte count, the data from byte 3, then the slave's
    // address, the function code (and exception code) and the CRC-16 of
    // the slave's RTU reply.
    std::vector<uint8_t> rtu{m_modbus.address(), a.function};
    // Rebuilds the slave's RTU reply just to compute its CRC. A read has its byte count in there,
    // while a write has only the echoed fields, though the controller's reply carries a count for
    // both.
    if (a.exception) {
        rtu.push_back(a.exceptionCode);
    } else {
        if (req[1] == W::Modbus03)
            rtu.push_back(uint8_t(a.data.size()));
        rtu.insert(rtu.end(), a.data.begin(), a.data.end());
    }
    const uint16_t crc = ModbusSlave::crc16(rtu.data(), rtu.size());
    std::vector<uint8_t> body;
    // Reading two registers gives 4 data bytes: count 4 at byte 2, data at 3 to 6, address at 7,
    // function at 8, CRC at 9 and 10, low byte first.
    body.push_back(uint8_t(a.data.size()));
    body.insert(body.end(), a.data.begin(), a.data.end());
    body.push_back(m_modbus.address());
    body.push_back(a.function);
    if (a.exception)
        body.push_back(a.exceptionCode);
    body.push_back(uint8_t(crc));
    body.push_back(uint8_t(crc >> 8));
    std::copy_n(body.begin(), std::min(body.size(), reply.size() - 2), reply.begin() + 2);
}

std::vector<uint8_t> Controller::handle(const std::vector<uint8_t> &req, int connection)
{
    // An invalid request has reply length 0 and leaves below with an empty reply. The cases read
    // fixed offsets without checking the size, so the request must be complete.
    const size_t replyLen = W::replyLength(req);
    // Most replies echo the request; the commands below fill in their answer.
    std::vector<uint8_t> reply(req.begin(), req.begin() + long(std::min(replyLen, req.size())));
    reply.resize(replyLen, 0);
    if (replyLen < 2)
        return reply;
    const uint8_t code = req[1];
    const int axis = req.size() > 2 ? req[2] : 0;
    switch (code) {
    case W::GetMachineStatus: {
        reply[2] = reply[3] = 0;
        const auto s = statusRecord();
        std::copy(s.begin(), s.end(), reply.begin() + 4);
        break;
    }
    case W::JogSingleAxis: {
        const float value = W::getF32(&req[3]);
        const float speed = W::getF32(&req[7]), acc = W::getF32(&req[11]), dec = W::getF32(&req[15]);
        // Any other mode starts no move, yet the reply is the same echo.
        if (req[19] == 1)
            m_motion.moveRelative(axis, value, speed, acc, dec);
        else if (req[19] == 2)
            m_motion.moveAbsolute(axis, value, speed, acc, dec);
        break;
    }
    case W::CheckAxisIsStop:
        // 1 means still moving; an axis number of 3 or more reports 0.
        reply[3] = (axis < 3 && !m_motion.isIdle(axis)) ? 1 : 0;
        break;
    case W::HomeSingleAxis:
        m_motion.home(axis, W::getF32(&req[3]), W::getF32(&req[7]), req[15], homeTimeLimit(axis));
        break;
    case W::StopSingleAxis:
        m_motion.stop(axis, req[3] == 0);
        break;
    case W::GetAxisPos:
    case W::GetAxisSpeed: {
        float v = 0;
        if (axis < 3)
            v = float(code == W::GetAxisPos ? m_motion.position(axis) : m_motion.speed(axis));
        W::putF32(&reply[3], v);
        break;
    }
    case W::SetOutput:
        setOutput(axis, req[3] != 0);
        break;
    case W::GetInput:
        // Reports 1 for a set input, the inverse of its bit in the status record.
        reply[3] = inputSet(axis) ? 1 : 0;
        break;
    case W::Write485: {
        const size_t n = req.size() - 6;
        for (size_t i = 0; i < n && m_rs485.size() < MaxRs485Buffered; ++i)
            m_rs485.push_back(req[6 + i]);
        break;
    }
    // Hands back what Write485 queued, oldest first, and removes it. The count goes in bytes 2 to
    // 5. A full queue of 65536 bytes takes 65 reads: 64 of 1018 and one of 384.
    case W::Read485: {
        std::fill(reply.begin() + 2, reply.end(), 0);
        const size_t n = std::min(m_rs485.size(), W::MaxRs485Data);
        W::putU32(&reply[2], uint32_t(n));
        for (size_t i = 0; i < n; ++i) {
            reply[6 + i] = m_rs485.front();
            m_rs485.pop_front();
        }
        break;
    }
    case W::Line2Axis: {
        // Starting from the current positions gives the axis outside the mask a target where it
        // already is.
        std::array<double, 3> t{m_motion.position(0), m_motion.position(1), m_motion.position(2)};
        const unsigned mask = req[2];
        int first = -1, second = -1;
        for (int a = 0; a < 3; ++a) {
            if (mask & (1u << a)) {
                if (first < 0)
                    first = a;
                else if (second < 0)
                    second = a;
            }
        }
        // Exactly two of the three axes must be named. Mask 5 sends the first target to axis 0 and
        // the second to axis 2; mask 7 has three bits and moves nothing.
        if ((mask & ~7u) == 0 && second >= 0 && __builtin_popcount(mask) == 2) {
            t[size_t(first)] = W::getF32(&req[3]);
            t[size_t(second)] = W::getF32(&req[7]);
            m_motion.line(mask, t, W::getF32(&req[11]), W::getF32(&req[15]), W::getF32(&req[19]));
        }
        break;
    }
    case W::Line3Axis: {
        // Mask 0 stands for all three axes. The targets sit at fixed places by axis, not in mask
        // order as for two axes.
        const unsigned mask = req[2] == 0 ? 7u : req[2];
        if ((mask & ~7u) == 0) {
            std::array<double, 3> t{W::getF32(&req[3]), W::getF32(&req[7]), W::getF32(&req[11])};
            m_motion.line(mask, t, W::getF32(&req[15]), W::getF32(&req[19]), W::getF32(&req[23]));
        }
        break;
    }
    case W::Arc2Axis: {
        const unsigned mask = req[2];
        int first = -1, second = -1;
        if (mask == 3) { first = 0; second = 1; }
        if (mask == 5) { first = 0; second = 2; }
        if (mask == 6) { first = 1; second = 2; }
        if (first >= 0)
            m_motion.arc(first, second, W::getF32(&req[3]), W::getF32(&req[7]), W::getF32(&req[11]),
                         W::getF32(&req[15]), req[35] == 2, W::getF32(&req[23]), W::getF32(&req[27]),
                         W::getF32(&req[31]));
        break;
    }
    case W::GetDevicePara:
        std::copy(m_para.begin(), m_para.end(), reply.begin() + 2);
        break;
    case W::SetDevicePara: {
        std::array<uint8_t, 92> p;
        std::copy(req.begin() + 2, req.begin() + 94, p.begin());
        setParaRecord(p);
        break;
    }
    case W::DownloadFile:
        handleTransfer(req, reply, connection);
        break;
    case W::StartAutoRun:
        // The result is not reported: the reply is the same whether or not the program started.
        startProgram(nameFrom(req, 2));
        break;
    case W::StopAutoRun:
        stopProgram();
        break;
    case W::GetVersionInfo:
        W::putU32(&reply[2], m_firmware);
        W::putU32(&reply[6], m_serial);
        break;
    case W::DeleteScriptFile:
        deleteProgram(nameFrom(req, 2));
        break;
    case W::PauseRun:
        m_motion.pause(axis);
        break;
    case W::ResumeRun:
        m_motion.resume(axis);
        break;
    case W::Modbus03:
    case W::Modbus05:
    case W::Modbus06:
    case W::Modbus16:
        handleModbus(req, reply);
        break;
    default:
        break;
    }
    return reply;
}

} // namespace trxsim
