/*
 * Answers Modbus RTU requests for one slave address from register and coil tables held in memory.
 * handle() checks length, checksum and address, then runs the function code against the tables and
 * returns the outcome as fields, not as a framed reply. Nothing here locks, so a slave shared
 * between threads needs a lock around it.
 */
#include "trxsim/modbusslave.h"

namespace trxsim {

namespace {
uint16_t be16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
void putBe16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
} // namespace

ModbusSlave::ModbusSlave(uint8_t address) : m_address(address) {}

uint16_t ModbusSlave::holdingRegister(uint16_t address) const
{
    const auto it = m_registers.find(address);
    return it == m_registers.end() ? 0 : it->second;
}

// Zero is stored by removing the entry, so the map holds only non-zero registers and
// holdingRegister reads a missing one as 0.
void ModbusSlave::setHoldingRegister(uint16_t address, uint16_t value)
{
    if (value == 0)
        m_registers.erase(address);
    else
        m_registers[address] = value;
}

void ModbusSlave::setCoil(uint16_t address, bool on)
{
    if (on)
        m_coils.insert(address);
    else
        m_coils.erase(address);
}

// The Modbus CRC, worked from the lowest bit up. On the wire its low byte comes first, which is
// the order handle() compares.
uint16_t ModbusSlave::crc16(const uint8_t *data, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

ModbusSlave::Answer ModbusSlave::handle(const uint8_t *rtu, size_t length)
{
    Answer answer;
    // The shortest frame is address, function and two CRC bytes.
    if (length < 4)
        return answer;
    const uint16_t crc = crc16(rtu, length - 2);
    if (rtu[length - 2] != uint8_t(crc) || rtu[length - 1] != uint8_t(crc >> 8))
        return answer;
    if (rtu[0] != m_address)
        return answer; // another slave's request (or a broadcast): no answer
    const uint8_t fn = rtu[1];
    // Sets the top bit of the function code, so a refused 0x03 is answered as 0x83, and drops data
    // gathered so far.
    auto fail = [&](uint8_t code) {
        answer.answered = true;
        answer.exception = true;
        answer.function = uint8_t(fn | 0x80);
        answer.exceptionCode = code;
        answer.data.clear();
        return answer;
    };
    answer.function = fn;
    switch (fn) {
    case 0x03: {
        if (length != 8)
            return fail(0x03);
        const uint16_t start = be16(rtu + 2), count = be16(rtu + 4);
        if (count == 0 || count > MaxReadCount)
            return fail(0x03);
        // Added as size_t, the sum cannot wrap: start 0xFFFF with count 2 gives 65537, not 1.
        if (size_t(start) + count > RegisterCount)
            return fail(0x02);
        for (uint16_t i = 0; i < count; ++i)
            putBe16(answer.data, holdingRegister(uint16_t(start + i)));
        break;
    }
    case 0x05: {
        if (length != 8)
            return fail(0x03);
        const uint16_t value = be16(rtu + 4);
        if (value != 0xFF00 && value != 0x0000)
            return fail(0x03);
        setCoil(be16(rtu + 2), value == 0xFF00);
        answer.data.assign(rtu + 2, rtu + 6);
        break;
    }
    case 0x06:
        if (length != 8)
            return fail(0x03);
        setHoldingRegister(be16(rtu + 2), be16(rtu + 4));
        answer.data.assign(rtu + 2, rtu + 6);
        break;
    case 0x10: {
        if (length < 9)
            return fail(0x03);
        const uint16_t start = be16(rtu + 2), count = be16(rtu + 4);
        const uint8_t bytes = rtu[6];
        // Seven bytes precede the values and two CRC bytes follow: count 2 needs bytes 4 and
        // length 13. All checks come before the first write, so a refused request changes no
        // register.
        if (count == 0 || count > MaxWriteCount || bytes != 2 * count || length != size_t(9 + bytes))
            return fail(0x03);
        if (size_t(start) + count > RegisterCount)
            return fail(0x02);
        for (uint16_t i = 0; i < count; ++i)
            setHoldingRegister(uint16_t(start + i), be16(rtu + 7 + 2 * i));
        answer.data.assign(rtu + 2, rtu + 6);
        break;
    }
    default:
        return fail(0x01);
    }
    answer.answered = true;
    return answer;
}

} // namespace trxsim
