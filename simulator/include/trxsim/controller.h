#ifndef TRXSIM_CONTROLLER_H
#define TRXSIM_CONTROLLER_H

#include "trxsim/modbusslave.h"
#include "trxsim/motionmodel.h"
#include "trxsim/programrunner.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trxsim {

// The simulated controller: its state (axes, I/O, parameters, stored
// programs, RS-485 bus) and the answer to every request. It has no socket
// and no thread of its own: the server feeds it complete requests and
// advances its clock; tests may do both directly.
class Controller : private ProgramRunner::Io
{
public:
    static constexpr int ProgramSlots = 20;
    static constexpr size_t ProgramNameMax = 29;        // a slot is 30 bytes with its terminator
    static constexpr uint32_t MaxTransferSize = 64u << 20;
    // What the unfinished transfers of all connections may announce
    // together: two transfers of the largest size at once, far above any
    // real program or firmware image, far below what a host can spare.
    static constexpr size_t DefaultTransferMemoryCap = size_t(2) * MaxTransferSize;
    static constexpr uint8_t RefusedMark = 0xFF;        // reply byte 2 of a refused transfer
    static constexpr int InputCount = 4;
    static constexpr int OutputCount = 4;

    struct StoredProgram {
        std::string name;
        std::vector<uint8_t> data;
    };

    Controller();
    ~Controller() override;

    // Answers one complete request; the reply has exactly the length the
    // protocol gives for it. `connection` keys the state of a file transfer.
    std::vector<uint8_t> handle(const std::vector<uint8_t> &request, int connection = 0);
    // Forgets the unfinished file transfer of a connection that went away.
    void connectionClosed(int connection);

    // A transfer whose announced size would take the sizes announced by
    // all unfinished transfers beyond the cap is refused at its start frame.
    void setTransferMemoryCap(size_t bytes) { m_transferCap = bytes; }
    size_t transferMemoryCap() const { return m_transferCap; }
    // The sizes announced by the unfinished, accepted transfers.
    size_t transferMemory() const;
    // Receives one line whenever a transfer is refused for the cap.
    void setNoteSink(std::function<void(const std::string &)> sink) { m_note = std::move(sink); }

    // Advances the clock: the program runs and the axes move.
    void advance(double seconds);

    std::array<uint8_t, 660> statusRecord() const;
    std::array<uint8_t, 92> paraRecord() const { return m_para; }
    void setParaRecord(const std::array<uint8_t, 92> &para);

    void setFirmwareVersion(uint32_t v) { m_firmware = v; }
    void setSerialNumber(uint32_t v) { m_serial = v; }
    uint32_t firmwareVersion() const { return m_firmware; }
    uint32_t serialNumber() const { return m_serial; }
    void setListenPort(int port);

    // Inputs are wired active-low: a set input reads 0 in input_status.
    void setInput(int input, bool set);
    bool inputSet(int input) const override;
    bool output(int output) const;

    const std::array<StoredProgram, ProgramSlots> &programs() const { return m_programs; }
    const std::vector<uint8_t> &firmwareImage() const { return m_firmwareImage; }
    int firmwareInstalls() const { return m_firmwareInstalls; }
    bool programRunning() const { return m_runner.isRunning(); }
    std::string runningProgram() const { return m_runner.programName(); }
    bool startProgram(const std::string &name);
    void stopProgram();

    MotionModel &motion() { return m_motion; }
    const MotionModel &motion() const { return m_motion; }
    ProgramRunner &runner() { return m_runner; }
    ModbusSlave &modbus() { return m_modbus; }

private:
    struct Transfer {
        bool active = false;
        bool refused = false;
        uint8_t type = 0;
        uint32_t size = 0;
        std::string name;
        std::vector<uint8_t> data;
    };

    void setOutput(int output, bool on) override;
    double homeTimeLimit(int axis) const override;
    int32_t paraInt(size_t offset) const;
    void applyLimits();
    void handleTransfer(const std::vector<uint8_t> &req, std::vector<uint8_t> &reply, int connection);
    bool storeProgram(const std::string &name, const std::vector<uint8_t> &data);
    bool canStore(const std::string &name) const;
    void deleteProgram(const std::string &name);
    void handleModbus(const std::vector<uint8_t> &req, std::vector<uint8_t> &reply);

    MotionModel m_motion;
    ProgramRunner m_runner;
    ModbusSlave m_modbus;
    std::array<uint8_t, 92> m_para{};
    uint32_t m_firmware = 20230615;
    uint32_t m_serial = 71500001;
    uint32_t m_inputs = 0x0F;
    uint32_t m_outputs = 0;
    std::array<StoredProgram, ProgramSlots> m_programs;
    std::vector<uint8_t> m_firmwareImage;
    int m_firmwareInstalls = 0;
    std::map<int, Transfer> m_transfers;
    size_t m_transferCap = DefaultTransferMemoryCap;
    std::function<void(const std::string &)> m_note;
    std::deque<uint8_t> m_rs485;
};

} // namespace trxsim

#endif
