// Request building and reply checking for the controller's wire protocol.
//
// Every function here is pure: it works on byte buffers only, never on a
// socket, so each frame layout and each reply check can be tested alone.
// Requests: byte 0 the head 0x01, byte 1 the command code, fields packed
// little-endian from byte 2 (Modbus register fields big-endian).
#ifndef TRX_FRAME_H
#define TRX_FRAME_H

#include "trx7150dll.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace trx::frame {

// Every request and every reply fits one buffer of this size; it is also the
// socket's send buffer size.
constexpr std::size_t kCapacity = 1024;
constexpr uint8_t kHead = 0x01;

enum Code : uint8_t {
    kMachineStatus = 0x03,
    kJog = 0x04,
    kCheckStop = 0x05,
    kHome = 0x06,
    kStopAxis = 0x07,
    kAxisPos = 0x08,
    kAxisSpeed = 0x09,
    kSetOutput = 0x0B,
    kGetInput = 0x0C,
    kRs485Write = 0x0D,
    kRs485Read = 0x0E,
    kLine2 = 0x0F,
    kArc2 = 0x10,
    kLine3 = 0x11,
    kGetPara = 0x12,
    kSetPara = 0x13,
    kDownload = 0x14,
    kStartAutoRun = 0x15,
    kStopAutoRun = 0x16,
    kVersion = 0x17,
    kDeleteScript = 0x18,
    kPause = 0x19,
    kResume = 0x1A,
    kMb03 = 0x1C,
    kMb05 = 0x1D,
    kMb06 = 0x1E,
    kMb16 = 0x1F,
};

constexpr std::size_t kStatusReplyLength = 664;
constexpr std::size_t kStatusRecordOffset = 4;
constexpr std::size_t kParaReplyLength = 94;
constexpr std::size_t kVersionReplyLength = 10;

// Download frames: 8 header bytes, then a name or up to 1000 data bytes.
constexpr std::size_t kDownloadHeader = 8;
constexpr std::size_t kDownloadChunk = 1000;
// A transmitted file name must leave room for the terminator in the
// controller's 30-byte file_name slot.
constexpr std::size_t kMaxFileName = 29;
enum DownloadPhase : uint8_t { kPhaseStart = 1, kPhaseData = 2, kPhaseLast = 3 };
enum FileType : int32_t { kFirmwareImage = 1, kProgramFile = 2 };

// Program names follow the two header bytes in one 1024-byte request.
constexpr std::size_t kMaxProgramName = kCapacity - 2;

// RS-485 raw frames: 6 header bytes (head, code, 32-bit length).
constexpr std::size_t kRs485Header = 6;
constexpr int32_t kMaxRs485Data = static_cast<int32_t>(kCapacity - kRs485Header); // 1018

// Register counts allowed by the Modbus application protocol for
// "read holding registers" (03) and "write multiple registers" (16).
constexpr int32_t kMaxReadRegisters = 125;
constexpr int32_t kMaxWriteRegisters = 123;
// Modbus replies carry their byte count at byte 2, the data from byte 3.
constexpr std::size_t kModbusDataOffset = 3;
constexpr std::size_t kModbusShortReplyLength = 11;

// One request ready to send, and the length of the reply it asks for.
struct Request {
    std::array<uint8_t, kCapacity> bytes{};
    std::size_t length = 0;
    std::size_t replyLength = 0;
};

uint16_t modbusCrc16(const uint8_t *data, std::size_t length);

// Little-endian field access at any offset.
void putU32(uint8_t *at, uint32_t value);
void putF32(uint8_t *at, float value);
uint32_t getU32(const uint8_t *at);

// ---- Queries ----
Request machineStatus();
Request getDevicePara();
Request setDevicePara(const device_para &para);
Request axisPosition(int32_t axis);
Request axisSpeed(int32_t axis);
Request getInput(int32_t input);
Request checkAxisIsStop(int32_t axis);
Request versionInfo();

// ---- Motion and outputs ----
Request jog(int32_t axis, float position, float speed, float acceleration, float deceleration,
            int32_t mode);
Request home(int32_t axis, float speed, float acceleration, float fall, int32_t direction);
Request stopAxis(int32_t axis, int32_t mode);
Request setOutput(int32_t output, int32_t level);
Request line2(int32_t mask, float target1, float target2, float speed, float acceleration,
              float deceleration);
Request line3(int32_t mask, float x, float y, float z, float speed, float acceleration,
              float deceleration);
Request arc2(int32_t mask, float target1, float target2, float centre1, float centre2,
             float radius, float speed, float acceleration, float deceleration,
             int32_t direction);
Request pauseRun(int32_t axis);
Request resumeRun(int32_t axis);

// ---- Files and stored programs ----
// The part of a path after its last '/'; the whole path when it has none.
const char *fileNameOf(const char *path);
// Start frame. The name is sent with type 2 only; nullopt when the type is
// not 1 or 2, or a type-2 name is longer than kMaxFileName.
std::optional<Request> downloadStart(int32_t type, uint32_t fileSize, const char *name);
// Header of a data frame (phase 2 or 3) carrying `count` bytes; the caller
// reads the data into bytes[kDownloadHeader..].
Request downloadData(DownloadPhase phase, int32_t type, std::size_t count);
// Start/delete of a stored program: code followed by the name; nullopt when
// the name is longer than kMaxProgramName.
std::optional<Request> startAutoRun(const char *name);
std::optional<Request> deleteScriptFile(const char *name);
Request stopAutoRun();

// ---- RS-485 and Modbus ----
// nullopt when length is negative or above kMaxRs485Data.
std::optional<Request> rs485Write(const uint8_t *data, int32_t length);
Request rs485Read();
// nullopt when the count is outside 1..kMaxReadRegisters.
std::optional<Request> mb03(int32_t slave, int32_t startAddress, int32_t registerCount);
Request mb05(int32_t slave, int32_t coilAddress, int32_t on);
Request mb06(int32_t slave, int32_t registerAddress, int32_t value);
// nullopt when the count is outside 1..kMaxWriteRegisters.
std::optional<Request> mb16(int32_t slave, int32_t startAddress, int32_t registerCount,
                            const uint16_t *values);

// ---- Reply checks ----
// Reply byte 2 read as a signed 8-bit number equals the full argument.
bool echoMatches(const uint8_t *reply, int32_t argument);
// 0 and the record filled, or -1 (wrong head, record untouched).
int32_t parseMachineStatus(const uint8_t *reply, machine_status *status);
void parseDevicePara(const uint8_t *reply, device_para *para);
// Reply bytes 3-6, unchanged.
void parseAxisValue(const uint8_t *reply, float *value);
// 0 and *value set from byte 3 (signed), or -7 (echo mismatch, untouched).
int32_t parseInput(const uint8_t *reply, int32_t input, int32_t *value);
// 1 stopped, 0 moving, -7 echo mismatch.
int32_t parseCheckAxisIsStop(const uint8_t *reply, int32_t axis);
void parseVersionInfo(const uint8_t *reply, version_info *info);
// 0 with the data copied and a zero written after it, or -6 when the
// announced length exceeds kMaxRs485Data (nothing is written then).
int32_t parseRs485Read(const uint8_t *reply, uint8_t *buffer, int32_t *length);
// 0 with the byte count and data copied (when both pointers are given), or
// -6 when the byte count runs past the end of the reply (nothing copied).
int32_t parseModbusReply(const uint8_t *reply, std::size_t replyLength, uint8_t *result,
                         int32_t *resultLength);

} // namespace trx::frame

#endif
