#ifndef TRXSIM_WIREFORMAT_H
#define TRXSIM_WIREFORMAT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trxsim {

// Byte-level helpers and the framing rules of the controller protocol:
// how long a request is (from the bytes that have arrived so far) and how
// long its reply must be. Pure functions, used by the server and by tests.
class WireFormat
{
public:
    static constexpr uint8_t Head = 0x01;
    static constexpr size_t MaxFrame = 1024;       // every request fits 1024 bytes
    static constexpr size_t StatusRecordSize = 660;
    static constexpr size_t ParaRecordSize = 92;
    static constexpr size_t MaxRs485Data = 1018;  // 1024 minus the 6-byte head
    static constexpr size_t FileChunk = 1000;

    enum Code : uint8_t {
        GetMachineStatus = 0x03,
        JogSingleAxis = 0x04,
        CheckAxisIsStop = 0x05,
        HomeSingleAxis = 0x06,
        StopSingleAxis = 0x07,
        GetAxisPos = 0x08,
        GetAxisSpeed = 0x09,
        SetOutput = 0x0B,
        GetInput = 0x0C,
        Write485 = 0x0D,
        Read485 = 0x0E,
        Line2Axis = 0x0F,
        Arc2Axis = 0x10,
        Line3Axis = 0x11,
        GetDevicePara = 0x12,
        SetDevicePara = 0x13,
        DownloadFile = 0x14,
        StartAutoRun = 0x15,
        StopAutoRun = 0x16,
        GetVersionInfo = 0x17,
        DeleteScriptFile = 0x18,
        PauseRun = 0x19,
        ResumeRun = 0x1A,
        Modbus03 = 0x1C,
        Modbus05 = 0x1D,
        Modbus06 = 0x1E,
        Modbus16 = 0x1F,
    };

    // What the framer knows about a request from its first `have` bytes.
    struct Need {
        enum Kind {
            More,     // read until `length` bytes are there, then ask again
            Complete, // the request is exactly `length` bytes
            NameTail, // `length` fixed bytes, then a name of unknown length
            Invalid,  // not a request this controller understands
        };
        Kind kind;
        size_t length;
    };
    static Need requestNeed(const uint8_t *data, size_t have);

    // Length of the reply to a complete request (0 for an invalid one).
    static size_t replyLength(const std::vector<uint8_t> &request);

    static uint16_t getU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint16_t getU16Be(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
    static uint32_t getU32(const uint8_t *p)
    {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static int32_t getI32(const uint8_t *p) { return int32_t(getU32(p)); }
    static float getF32(const uint8_t *p);
    static void putU16Be(uint8_t *p, uint16_t v)
    {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    }
    static void putU32(uint8_t *p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
    static void putF32(uint8_t *p, float v);
};

} // namespace trxsim

#endif
