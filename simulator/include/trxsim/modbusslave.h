#ifndef TRXSIM_MODBUSSLAVE_H
#define TRXSIM_MODBUSSLAVE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trxsim {

// A Modbus RTU slave on the simulated RS-485 bus: 65536 holding registers
// and 65536 coils, all 0 at start. It serves functions 03, 05, 06 and 16.
class ModbusSlave
{
public:
    static constexpr uint16_t MaxReadCount = 125;  // function 03
    static constexpr uint16_t MaxWriteCount = 123; // function 16
    static constexpr size_t RegisterCount = 65536;

    struct Answer {
        bool answered = false;  // false: the slave stayed silent (other address, bad CRC, broadcast)
        bool exception = false; // answered with an exception
        uint8_t function = 0;   // function code of the answer (with 0x80 for an exception)
        uint8_t exceptionCode = 0;
        std::vector<uint8_t> data; // the bytes after the byte count (reads) or the echoed fields
    };

    explicit ModbusSlave(uint8_t address = 1);

    Answer handle(const uint8_t *rtu, size_t length);

    static uint16_t crc16(const uint8_t *data, size_t length);

    uint8_t address() const { return m_address; }
    void setAddress(uint8_t address) { m_address = address; }
    uint16_t holdingRegister(uint16_t address) const;
    void setHoldingRegister(uint16_t address, uint16_t value);
    bool coil(uint16_t address) const { return m_coils.count(address) != 0; }
    void setCoil(uint16_t address, bool on);

private:
    uint8_t m_address;
    // Only what is not 0 is kept: a fresh slave costs nothing.
    std::unordered_map<uint16_t, uint16_t> m_registers;
    std::unordered_set<uint16_t> m_coils;
};

} // namespace trxsim

#endif
