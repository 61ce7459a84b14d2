/*
 * Builds the request frames the simulator tests send and reads numbers back out of replies. Frames
 * start with the byte 1 and a function code, and the fields follow in the order they are appended,
 * with multi-byte numbers low byte first. download() strings the start and data frames of a
 * transfer together, while record() grows a compiled program image that has no frame around it and
 * can serve as such a transfer's content.
 */
#ifndef TRXSIM_TESTS_FRAMES_H
#define TRXSIM_TESTS_FRAMES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "trxsim/modbusslave.h"

// Request builders for the tests, written from the frame layouts.
namespace frames {

// Copies the bits of the float with memcpy, since reading it through an integer pointer is
// undefined. Example: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
inline void putF(std::vector<uint8_t> &f, float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    for (int i = 0; i < 4; ++i)
        f.push_back(uint8_t(b >> (8 * i)));
}
inline void putU32(std::vector<uint8_t> &f, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f.push_back(uint8_t(v >> (8 * i)));
}
// Reverses putF(). Bytes off to off + 3 must lie inside r; there is no bounds check.
inline float getF(const std::vector<uint8_t> &r, size_t off)
{
    uint32_t b = uint32_t(r[off]) | uint32_t(r[off + 1]) << 8 | uint32_t(r[off + 2]) << 16 | uint32_t(r[off + 3]) << 24;
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}
inline uint32_t getU32(const std::vector<uint8_t> &r, size_t off)
{
    return uint32_t(r[off]) | uint32_t(r[off + 1]) << 8 | uint32_t(r[off + 2]) << 16 | uint32_t(r[off + 3]) << 24;
}

inline std::vector<uint8_t> jog(int axis, float pos, float speed, float acc, float dec, int mode)
{
    std::vector<uint8_t> f{1, 0x04, uint8_t(axis)};
    putF(f, pos);
    putF(f, speed);
    putF(f, acc);
    putF(f, dec);
    f.push_back(uint8_t(mode));
    return f;
}
inline std::vector<uint8_t> home(int axis, float speed, float acc, float fall, int dir)
{
    std::vector<uint8_t> f{1, 0x06, uint8_t(axis)};
    putF(f, speed);
    putF(f, acc);
    putF(f, fall);
    f.push_back(uint8_t(dir));
    return f;
}
inline std::vector<uint8_t> line2(int mask, float a, float b, float speed, float acc, float dec)
{
    std::vector<uint8_t> f{1, 0x0F, uint8_t(mask)};
    for (float v : {a, b, speed, acc, dec})
        putF(f, v);
    return f;
}
inline std::vector<uint8_t> line3(int mask, float x, float y, float z, float speed, float acc, float dec)
{
    std::vector<uint8_t> f{1, 0x11, uint8_t(mask)};
    for (float v : {x, y, z, speed, acc, dec})
        putF(f, v);
    return f;
}
inline std::vector<uint8_t> arc(int mask, float a, float b, float ca, float cb, float r, float speed, float acc,
                                float dec, int dir)
{
    std::vector<uint8_t> f{1, 0x10, uint8_t(mask)};
    for (float v : {a, b, ca, cb, r, speed, acc, dec})
        putF(f, v);
    f.push_back(uint8_t(dir));
    return f;
}
// The name has neither a length nor a terminator, so it ends where the frame ends.
inline std::vector<uint8_t> named(uint8_t code, const std::string &name)
{
    std::vector<uint8_t> f{1, code};
    for (char ch : name)
        f.push_back(uint8_t(ch));
    return f;
}
inline std::vector<uint8_t> downloadStart(int type, uint32_t size, const std::string &name)
{
    std::vector<uint8_t> f{1, 0x14, 1, uint8_t(type)};
    putU32(f, size);
    for (char ch : name)
        f.push_back(uint8_t(ch));
    return f;
}
// Phase 2 marks a full block with more to follow, phase 3 the last one. Eight header bytes and
// 1000 data bytes make the 1008 of a phase 2 frame; a last frame is only as long as its data.
inline std::vector<uint8_t> downloadData(int phase, const uint8_t *data, size_t n)
{
    std::vector<uint8_t> f{1, 0x14, uint8_t(phase), 0};
    putU32(f, uint32_t(n));
    f.insert(f.end(), data, data + n);
    if (phase == 2)
        f.resize(1008, 0);
    return f;
}
// Every frame of a transfer of `content`, in order.
inline std::vector<std::vector<uint8_t>> download(int type, const std::string &name,
                                                  const std::vector<uint8_t> &content)
{
    // The start frame carries the total size; the name is sent for type 2 only.
    std::vector<std::vector<uint8_t>> out{downloadStart(type, uint32_t(content.size()), type == 2 ? name : "")};
    size_t off = 0;
    // The strict comparison leaves a final block of exactly 1000 bytes to phase 3: 2000 bytes give
    // one frame of each phase, 2001 bytes two of phase 2 and a last one with a single byte. Empty
    // content gives the start frame alone.
    while (content.size() - off > 1000) {
        out.push_back(downloadData(2, content.data() + off, 1000));
        off += 1000;
    }
    if (off < content.size())
        out.push_back(downloadData(3, content.data() + off, content.size() - off));
    return out;
}
inline std::vector<uint8_t> modbus(uint8_t code, std::vector<uint8_t> rtu)
{
    // The checksum covers the inner message only, not the two bytes put in front of it, and is
    // appended low byte first.
    const uint16_t crc = trxsim::ModbusSlave::crc16(rtu.data(), rtu.size());
    rtu.push_back(uint8_t(crc));
    rtu.push_back(uint8_t(crc >> 8));
    std::vector<uint8_t> f{1, code};
    f.insert(f.end(), rtu.begin(), rtu.end());
    return f;
}

// One compiled program record: code, row, four 32-bit operands.
struct Op {
    // Selects which of the two values below is written; the other one is ignored.
    bool real;
    int32_t i;
    float f;
};
inline Op I(int32_t v) { return {false, v, 0}; }
inline Op F(float v) { return {true, 0, v}; }
inline void record(std::vector<uint8_t> &prog, uint16_t code, std::vector<Op> ops)
{
    // A record is 2 + 2 + 4 * 4 = 20 bytes, so the size before appending gives the row: 40 bytes
    // mean row 2. This must run before the first push_back, and prog must hold whole records only.
    const uint16_t row = uint16_t(prog.size() / 20);
    prog.push_back(uint8_t(code));
    prog.push_back(uint8_t(code >> 8));
    prog.push_back(uint8_t(row));
    prog.push_back(uint8_t(row >> 8));
    // Missing operands become integer zeros and any beyond the fourth are dropped, which keeps the
    // record at 20 bytes.
    ops.resize(4, I(0));
    for (const Op &o : ops) {
        if (o.real)
            putF(prog, o.f);
        else
            putU32(prog, uint32_t(o.i));
    }
}

} // namespace frames

#endif
