/*
 * Builds the controller's request frames in memory and decodes its replies; nothing here does any
 * I/O. A builder starts from begin(), which sets the first two bytes and both lengths, then fills
 * its fields from byte 2 on. The caller passes the Request to run() or exchange() and hands the
 * received bytes to the parse function for that command. Builders returning an optional give an
 * empty one when an argument is refused, so it must be tested before use. Multi-byte fields are
 * little-endian, except the Modbus 16-bit fields, which go high byte first.
 */
#include "frame.h"

#include <cstring>
#include <initializer_list>

namespace trx::frame {

namespace {

// Both lengths count the two leading bytes. replyLength is how many bytes the exchange waits for,
// so a wrong value here leaves the reply incomplete or bytes unread.
Request begin(Code code, std::size_t length, std::size_t replyLength)
{
    Request r;
    r.bytes[0] = kHead;
    r.bytes[1] = code;
    r.length = length;
    r.replyLength = replyLength;
    return r;
}

// Going through uint32_t makes negative values wrap predictably: -1 gives 0xFF. No range is
// checked, so 256 gives 0.
uint8_t low8(int32_t v)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu);
}

// Consecutive little-endian floats from `at` on.
void putFloats(uint8_t *at, std::initializer_list<float> values)
{
    // The callers start at offset 3, which is not float-aligned; putF32 writes single bytes, so
    // that does not matter.
    for (const float v : values) {
        putF32(at, v);
        at += 4;
    }
}

// A request whose only field is one byte at offset 2 (axis, input, mask).
Request withByte(Code code, int32_t argument, std::size_t replyLength)
{
    Request r = begin(code, 3, replyLength);
    r.bytes[2] = low8(argument);
    return r;
}

// A request of two one-byte fields at offsets 2 and 3.
Request withTwoBytes(Code code, int32_t first, int32_t second)
{
    Request r = begin(code, 4, 4);
    r.bytes[2] = low8(first);
    r.bytes[3] = low8(second);
    return r;
}

// High byte first, as Modbus wants: 0x1234 becomes 12 34. Bits above the low 16 are dropped.
void putU16Be(uint8_t *at, uint32_t value)
{
    at[0] = static_cast<uint8_t>((value >> 8) & 0xFFu);
    at[1] = static_cast<uint8_t>(value & 0xFFu);
}

// Appends the CRC of the RTU bytes (from byte 2) of a frame `rtuEnd` bytes
// long, low byte first.
void appendCrc(Request &r, std::size_t rtuEnd)
{
    // The two leading bytes are outside the RTU frame and stay out of the sum. With rtuEnd 8 the
    // CRC covers bytes 2 to 7 and lands in 8 and 9; the length given to begin() must already
    // include those two.
    const uint16_t crc = modbusCrc16(r.bytes.data() + 2, rtuEnd - 2);
    r.bytes[rtuEnd] = static_cast<uint8_t>(crc & 0xFFu);
    r.bytes[rtuEnd + 1] = static_cast<uint8_t>(crc >> 8);
}

// A 10-byte Modbus request: slave, function, two 16-bit fields, CRC.
Request modbusRequest(Code code, int32_t slave, uint8_t function, uint32_t first, uint32_t second,
                      std::size_t replyLength)
{
    Request r = begin(code, 10, replyLength);
    r.bytes[2] = low8(slave);
    r.bytes[3] = function;
    putU16Be(&r.bytes[4], first);
    putU16Be(&r.bytes[6], second);
    appendCrc(r, 8);
    return r;
}

// The name goes out without a terminator, so only the frame length tells where it ends: "AB" makes
// a 4-byte frame. The name must not be null; the exported functions check that first.
std::optional<Request> programCommand(Code code, const char *name)
{
    const std::size_t n = std::strlen(name);
    if (n > kMaxProgramName)
        return std::nullopt;
    Request r = begin(code, 2 + n, 2 + n);
    std::memcpy(r.bytes.data() + 2, name, n);
    return r;
}

} // namespace

// Each byte is mixed into the low half and shifted out bit by bit. For the single byte 0xFF,
// 0xFFFF becomes 0xFF00, and eight plain shifts give 0x00FF. Empty input returns 0xFFFF.
uint16_t modbusCrc16(const uint8_t *data, std::size_t length)
{
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Modbus works from the lowest bit up, hence the right shift and 0xA001, the bit-reversed
        // form of 0x8005.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// Shifting instead of copying memory keeps the wire order the same on any host: 0x12345678 is
// stored as 78 56 34 12.
void putU32(uint8_t *at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFFu);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
    at[2] = static_cast<uint8_t>((value >> 16) & 0xFFu);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// Copies the bit pattern; a cast would convert the number instead. 1.0f is 0x3F800000 and goes out
// as 00 00 80 3F.
void putF32(uint8_t *at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(at, bits);
}

// The casts come before the shifts because a uint8_t promotes to signed int, where a top byte of
// 0x80 or more shifted by 24 would not fit.
uint32_t getU32(const uint8_t *at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8)
        | (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// ---- Queries ----

Request machineStatus()
{
    return begin(kMachineStatus, 2, kStatusReplyLength);
}

Request getDevicePara()
{
    return begin(kGetPara, 2, kParaReplyLength);
}

// Uses the same record layout that parseDevicePara() reads, so an offset changed here must change
// there too.
Request setDevicePara(const device_para &para)
{
    Request r = begin(kSetPara, kParaReplyLength, kParaReplyLength);
    uint8_t *p = r.bytes.data() + 2;
    putU32(p + 0, para.id);
    putU32(p + 4, para.rs232_baud);
    putU32(p + 8, para.rs485_baud);
    // The port starts at 28, so the ip field may take at most 16 bytes.
    std::memcpy(p + 12, para.ip, sizeof para.ip);
    putU32(p + 28, static_cast<uint32_t>(para.port));
    // The three values of one field lie together: div takes 32, 36 and 40, then lead starts at 44.
    // The last word, home_time[2], starts at 88.
    for (int i = 0; i < 3; ++i) {
        putU32(p + 32 + 4 * i, static_cast<uint32_t>(para.div[i]));
        putU32(p + 44 + 4 * i, static_cast<uint32_t>(para.lead[i]));
        putU32(p + 56 + 4 * i, static_cast<uint32_t>(para.soft_limit_max[i]));
        putU32(p + 68 + 4 * i, static_cast<uint32_t>(para.soft_limit_min[i]));
        putU32(p + 80 + 4 * i, static_cast<uint32_t>(para.home_time[i]));
    }
    return r;
}

// Seven reply bytes: the two leading ones, one at offset 2, and the float that parseAxisValue()
// takes from offset 3.
Request axisPosition(int32_t axis)
{
    return withByte(kAxisPos, axis, 7);
}

Request axisSpeed(int32_t axis)
{
    return withByte(kAxisSpeed, axis, 7);
}

Request getInput(int32_t input)
{
    return withByte(kGetInput, input, 4);
}

Request checkAxisIsStop(int32_t axis)
{
    return withByte(kCheckStop, axis, 4);
}

Request versionInfo()
{
    return begin(kVersion, 2, kVersionReplyLength);
}

// ---- Motion and outputs ----

Request jog(int32_t axis, float position, float speed, float acceleration, float deceleration,
            int32_t mode)
{
    // Four floats from offset 3 end at 18, so the mode byte sits at 19 and the frame is 20 bytes
    // long.
    Request r = begin(kJog, 20, 20);
    r.bytes[2] = low8(axis);
    putFloats(&r.bytes[3], {position, speed, acceleration, deceleration});
    r.bytes[19] = low8(mode);
    return r;
}

Request home(int32_t axis, float speed, float acceleration, float fall, int32_t direction)
{
    Request r = begin(kHome, 16, 16);
    r.bytes[2] = low8(axis);
    putFloats(&r.bytes[3], {speed, acceleration, fall});
    r.bytes[15] = low8(direction);
    return r;
}

Request stopAxis(int32_t axis, int32_t mode)
{
    return withTwoBytes(kStopAxis, axis, mode);
}

Request setOutput(int32_t output, int32_t level)
{
    return withTwoBytes(kSetOutput, output, level);
}

Request line2(int32_t mask, float target1, float target2, float speed, float acceleration,
              float deceleration)
{
    Request r = begin(kLine2, 23, 23);
    r.bytes[2] = low8(mask);
    putFloats(&r.bytes[3], {target1, target2, speed, acceleration, deceleration});
    return r;
}

Request line3(int32_t mask, float x, float y, float z, float speed, float acceleration,
              float deceleration)
{
    Request r = begin(kLine3, 27, 27);
    r.bytes[2] = low8(mask);
    putFloats(&r.bytes[3], {x, y, z, speed, acceleration, deceleration});
    return r;
}

Request arc2(int32_t mask, float target1, float target2, float centre1, float centre2,
             float radius, float speed, float acceleration, float deceleration,
             int32_t direction)
{
    // Eight floats fill bytes 3 to 34, which puts the direction at 35. Adding a float moves that
    // byte and both lengths by 4.
    Request r = begin(kArc2, 36, 36);
    r.bytes[2] = low8(mask);
    putFloats(&r.bytes[3],
              {target1, target2, centre1, centre2, radius, speed, acceleration, deceleration});
    r.bytes[35] = low8(direction);
    return r;
}

Request pauseRun(int32_t axis)
{
    return withByte(kPause, axis, 3);
}

Request resumeRun(int32_t axis)
{
    return withByte(kResume, axis, 3);
}

// ---- Files and stored programs ----

const char *fileNameOf(const char *path)
{
    // The result points into `path` and lives only as long as it does. "/a/b.bin" gives "b.bin"; a
    // path ending in a slash gives an empty name.
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Whether this is refused depends on type and name only, never on fileSize. TRX7150_Download_File
// relies on that: it tests a call with size 0, then dereferences the second result untested. For a
// firmware image the name is not read or sent.
std::optional<Request> downloadStart(int32_t type, uint32_t fileSize, const char *name)
{
    if (type != kFirmwareImage && type != kProgramFile)
        return std::nullopt;
    std::size_t nameLength = 0;
    if (type == kProgramFile) {
        nameLength = std::strlen(name);
        if (nameLength > kMaxFileName)
            return std::nullopt;
    }
    Request r = begin(kDownload, kDownloadHeader + nameLength, kDownloadHeader + nameLength);
    r.bytes[2] = kPhaseStart;
    r.bytes[3] = low8(type);
    putU32(&r.bytes[4], fileSize);
    if (nameLength > 0)
        std::memcpy(&r.bytes[kDownloadHeader], name, nameLength);
    return r;
}

// Leaves the payload unfilled: sendChunk() reads the file straight into the bytes after the
// header. The word at offset 4 holds this chunk's size, not the file's as in the start frame.
// `count` is not checked here; the caller caps it at kDownloadChunk.
Request downloadData(DownloadPhase phase, int32_t type, std::size_t count)
{
    Request r = begin(kDownload, kDownloadHeader + count, kDownloadHeader + count);
    r.bytes[2] = phase;
    r.bytes[3] = low8(type);
    putU32(&r.bytes[4], static_cast<uint32_t>(count));
    return r;
}

std::optional<Request> startAutoRun(const char *name)
{
    return programCommand(kStartAutoRun, name);
}

std::optional<Request> deleteScriptFile(const char *name)
{
    return programCommand(kDeleteScript, name);
}

Request stopAutoRun()
{
    return begin(kStopAutoRun, 2, 2);
}

// ---- RS-485 and Modbus ----

std::optional<Request> rs485Write(const uint8_t *data, int32_t length)
{
    // Negative lengths must be refused before the conversion to size_t, which would make them
    // huge. Zero is allowed, and `data` is then not touched.
    if (length < 0 || length > kMaxRs485Data)
        return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(length);
    Request r = begin(kRs485Write, kRs485Header + n, kRs485Header + n);
    putU32(&r.bytes[2], static_cast<uint32_t>(length));
    if (n > 0)
        std::memcpy(&r.bytes[kRs485Header], data, n);
    return r;
}

Request rs485Read()
{
    // Full-size frames both ways, since the amount of data is not known beforehand;
    // parseRs485Read() takes the real count from the reply.
    return begin(kRs485Read, kCapacity, kCapacity);
}

std::optional<Request> mb03(int32_t slave, int32_t startAddress, int32_t registerCount)
{
    // The lower bound also keeps a negative count out of the reply length, which grows by two
    // bytes per register: 10 registers make 28.
    if (registerCount < 1 || registerCount > kMaxReadRegisters)
        return std::nullopt;
    return modbusRequest(kMb03, slave, 0x03, static_cast<uint32_t>(startAddress),
                         static_cast<uint32_t>(registerCount),
                         8 + 2 * static_cast<std::size_t>(registerCount));
}

Request mb05(int32_t slave, int32_t coilAddress, int32_t on)
{
    // Modbus writes a coil as 0xFF00 for on and 0 for off. Only the low 16 bits of `on` count, so
    // 1 is on but 0x10000 is off.
    return modbusRequest(kMb05, slave, 0x05, static_cast<uint32_t>(coilAddress),
                         (static_cast<uint32_t>(on) & 0xFFFFu) != 0 ? 0xFF00u : 0x0000u,
                         kModbusShortReplyLength);
}

Request mb06(int32_t slave, int32_t registerAddress, int32_t value)
{
    return modbusRequest(kMb06, slave, 0x06, static_cast<uint32_t>(registerAddress),
                         static_cast<uint32_t>(value), kModbusShortReplyLength);
}

std::optional<Request> mb16(int32_t slave, int32_t startAddress, int32_t registerCount,
                            const uint16_t *values)
{
    if (registerCount < 1 || registerCount > kMaxWriteRegisters)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(registerCount);
    // For 3 registers the frame is 17 bytes: values in 9 to 14, CRC in 15 and 16.
    Request r = begin(kMb16, 11 + 2 * count, kModbusShortReplyLength);
    r.bytes[2] = low8(slave);
    r.bytes[3] = 0x10;
    putU16Be(&r.bytes[4], static_cast<uint32_t>(startAddress));
    putU16Be(&r.bytes[6], static_cast<uint32_t>(registerCount));
    // This count is a single byte, so kMaxWriteRegisters must not exceed 127.
    r.bytes[8] = static_cast<uint8_t>(2 * count);
    for (std::size_t i = 0; i < count; ++i)
        putU16Be(&r.bytes[9 + 2 * i], values[i]);
    // Must come last, as the sum covers the register values too.
    appendCrc(r, 9 + 2 * count);
    return r;
}

// ---- Reply checks ----

bool echoMatches(const uint8_t *reply, int32_t argument)
{
    // low8() sent the argument as one byte, and it is read back signed: -1 travels as 0xFF and
    // matches again. Only arguments from -128 to 127 can match.
    return static_cast<int32_t>(static_cast<int8_t>(reply[2])) == argument;
}

int32_t parseMachineStatus(const uint8_t *reply, machine_status *status)
{
    // Checked before anything is stored, so on -1 `*status` keeps its old contents.
    if (reply[0] != kHead || reply[1] != kMachineStatus)
        return -1;
    const uint8_t *p = reply + kStatusRecordOffset;
    machine_status s;
    // Positions start at 0, speeds at 12 and axis states at 44, so axis 1 reads 4, 16 and 48; the
    // words between belong to no single axis.
    for (int i = 0; i < 3; ++i) {
        const uint32_t pos = getU32(p + 4 * i);
        const uint32_t speed = getU32(p + 12 + 4 * i);
        std::memcpy(&s.real_pos[i], &pos, 4);
        std::memcpy(&s.real_speed[i], &speed, 4);
        s.axis_status[i] = getU32(p + 44 + 4 * i);
    }
    s.input_status = getU32(p + 24);
    s.word_28 = getU32(p + 28);
    s.limit_neg = getU32(p + 32);
    s.limit_pos = getU32(p + 36);
    s.device_status = getU32(p + 40);
    s.word_56 = getU32(p + 56);
    std::memcpy(s.file_name, p + 60, sizeof s.file_name);
    *status = s;
    return 0;
}

void parseDevicePara(const uint8_t *reply, device_para *para)
{
    const uint8_t *p = reply + 2;
    device_para d;
    d.id = getU32(p);
    d.rs232_baud = getU32(p + 4);
    d.rs485_baud = getU32(p + 8);
    std::memcpy(d.ip, p + 12, sizeof d.ip);
    d.port = static_cast<int32_t>(getU32(p + 28));
    // The casts restore the sign: 0xFFFFFFFF reads back as -1.
    for (int i = 0; i < 3; ++i) {
        d.div[i] = static_cast<int32_t>(getU32(p + 32 + 4 * i));
        d.lead[i] = static_cast<int32_t>(getU32(p + 44 + 4 * i));
        d.soft_limit_max[i] = static_cast<int32_t>(getU32(p + 56 + 4 * i));
        d.soft_limit_min[i] = static_cast<int32_t>(getU32(p + 68 + 4 * i));
        d.home_time[i] = static_cast<int32_t>(getU32(p + 80 + 4 * i));
    }
    *para = d;
}

void parseAxisValue(const uint8_t *reply, float *value)
{
    const uint32_t bits = getU32(reply + 3);
    std::memcpy(value, &bits, sizeof bits);
}

int32_t parseInput(const uint8_t *reply, int32_t input, int32_t *value)
{
    // On a mismatch `*value` is left alone. Otherwise byte 3 is taken as signed, so 0xFF yields
    // -1.
    if (!echoMatches(reply, input))
        return -7;
    *value = static_cast<int8_t>(reply[3]);
    return 0;
}

int32_t parseCheckAxisIsStop(const uint8_t *reply, int32_t axis)
{
    if (!echoMatches(reply, axis))
        return -7;
    // The sense is inverted: a zero byte returns 1, anything else 0. As -7 is also possible, the
    // result must not be tested as a plain boolean.
    return reply[3] == 0 ? 1 : 0;
}

void parseVersionInfo(const uint8_t *reply, version_info *info)
{
    info->firmware_version = getU32(reply + 2);
    // The library version is a constant built in here; only the other two fields come from the
    // reply.
    info->library_version = TRX7150_LIBRARY_VERSION;
    info->serial_number = getU32(reply + 6);
}

int32_t parseRs485Read(const uint8_t *reply, uint8_t *buffer, int32_t *length)
{
    const uint32_t n = getU32(reply + 2);
    // The count comes from the wire and is checked before the copy. `buffer` needs room for
    // kMaxRs485Data + 1 bytes, because a zero is added after the data and not counted in
    // `*length`.
    if (n > static_cast<uint32_t>(kMaxRs485Data))
        return -6;
    std::memcpy(buffer, reply + kRs485Header, n);
    buffer[n] = 0;
    *length = static_cast<int32_t>(n);
    return 0;
}

int32_t parseModbusReply(const uint8_t *reply, std::size_t replyLength, uint8_t *result,
                         int32_t *resultLength)
{
    // A caller that does not want the data may pass null for either pointer; the reply is then not
    // examined and the result is 0.
    if (result == nullptr || resultLength == nullptr)
        return 0;
    const std::size_t m = reply[2];
    // The subtraction is unsigned, so replyLength must be at least kModbusDataOffset for this
    // bound to hold.
    if (m > replyLength - kModbusDataOffset)
        return -6;
    std::memcpy(result, reply + kModbusDataOffset, m);
    *resultLength = static_cast<int32_t>(m);
    return 0;
}

} // namespace trx::frame
