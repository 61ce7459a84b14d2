// Every reply check of the library's frame codec, on replies of exactly the
// length the library reads for them, so that any read or write past a
// buffer is caught.
//
// Input: byte 0 chooses the check (and, for the argument-taking ones, byte 1
// the argument); the rest is the reply, cut or zero-padded to its length.
#include "frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace fr = trx::frame;

namespace {

// A reply buffer of exactly n bytes on the heap.
std::vector<uint8_t> replyOf(const uint8_t *data, size_t size, size_t n)
{
    std::vector<uint8_t> r(n, 0);
    std::memcpy(r.data(), data, size < n ? size : n);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t which = data[0] % 10;
    const int32_t argument = int8_t(data[1]);
    data += 2;
    size -= 2;
    switch (which) {
    case 0: {
        const auto r = replyOf(data, size, fr::kStatusReplyLength);
        machine_status st;
        std::memset(&st, 0xA5, sizeof st);
        machine_status before = st;
        const int32_t rc = fr::parseMachineStatus(r.data(), &st);
        if (rc != 0 && rc != -1)
            std::abort();
        if (rc == -1 && std::memcmp(&st, &before, sizeof st) != 0)
            std::abort(); // a refused reply must leave the record untouched
        break;
    }
    case 1: {
        const auto r = replyOf(data, size, fr::kParaReplyLength);
        device_para p;
        fr::parseDevicePara(r.data(), &p);
        break;
    }
    case 2: {
        const auto r = replyOf(data, size, 7); // position and speed replies
        float v = 0;
        fr::parseAxisValue(r.data(), &v);
        break;
    }
    case 3: {
        const auto r = replyOf(data, size, 4);
        int32_t v = 12345;
        const int32_t rc = fr::parseInput(r.data(), argument, &v);
        if ((rc != 0 && rc != -7) || (rc == -7 && v != 12345))
            std::abort();
        break;
    }
    case 4: {
        const auto r = replyOf(data, size, 4);
        const int32_t rc = fr::parseCheckAxisIsStop(r.data(), argument);
        if (rc != 0 && rc != 1 && rc != -7)
            std::abort();
        break;
    }
    case 5: {
        const auto r = replyOf(data, size, fr::kVersionReplyLength);
        version_info v;
        fr::parseVersionInfo(r.data(), &v);
        break;
    }
    case 6: {
        const auto r = replyOf(data, size, fr::kCapacity);
        // The caller's buffer holds 1019 bytes, as the interface promises is enough.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[fr::kMaxRs485Data + 1]);
        int32_t length = -1;
        const int32_t rc = fr::parseRs485Read(r.data(), buffer.get(), &length);
        if (rc == 0 && (length < 0 || length > fr::kMaxRs485Data))
            std::abort();
        break;
    }
    case 7:
    case 8: {
        // Modbus replies: function 03 with the register count from the
        // argument (its reply length follows it), or a fixed-length one.
        std::optional<fr::Request> req;
        if (which == 7)
            req = fr::mb03(1, 0, (argument & 0x7F) % fr::kMaxReadRegisters + 1);
        else
            req = fr::mb05(1, 0, 1);
        if (!req)
            std::abort();
        const auto r = replyOf(data, size, req->replyLength);
        std::unique_ptr<uint8_t[]> result(new uint8_t[256]); // "256 bytes always suffice"
        int32_t length = -1;
        const int32_t rc = fr::parseModbusReply(r.data(), r.size(), result.get(), &length);
        if (rc == 0 && (length < 0 || size_t(length) + fr::kModbusDataOffset > r.size()))
            std::abort();
        if (fr::parseModbusReply(r.data(), r.size(), nullptr, nullptr) != 0)
            std::abort();
        break;
    }
    default: {
        const auto r = replyOf(data, size, 3);
        fr::echoMatches(r.data(), argument);
        break;
    }
    }
    return 0;
}
