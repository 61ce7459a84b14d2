#include "trxsim/wireformat.h"

#include <cstring>

namespace trxsim {

float WireFormat::getF32(const uint8_t *p)
{
    const uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void WireFormat::putF32(uint8_t *p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, bits);
}

WireFormat::Need WireFormat::requestNeed(const uint8_t *data, size_t have)
{
    if (have < 2)
        return {Need::More, 2};
    if (data[0] != Head)
        return {Need::Invalid, 0};
    switch (data[1]) {
    case GetMachineStatus:
    case GetDevicePara:
    case StopAutoRun:
    case GetVersionInfo:
        return {Need::Complete, 2};
    case CheckAxisIsStop:
    case GetAxisPos:
    case GetAxisSpeed:
    case GetInput:
    case PauseRun:
    case ResumeRun:
        return {Need::Complete, 3};
    case StopSingleAxis:
    case SetOutput:
        return {Need::Complete, 4};
    case HomeSingleAxis:
        return {Need::Complete, 16};
    case JogSingleAxis:
        return {Need::Complete, 20};
    case Line2Axis:
        return {Need::Complete, 23};
    case Line3Axis:
        return {Need::Complete, 27};
    case Arc2Axis:
        return {Need::Complete, 36};
    case SetDevicePara:
        return {Need::Complete, 2 + ParaRecordSize};
    case Read485:
        return {Need::Complete, MaxFrame};
    case Modbus03:
    case Modbus05:
    case Modbus06:
        return {Need::Complete, 10};
    case Write485: {
        if (have < 6)
            return {Need::More, 6};
        const uint32_t n = getU32(data + 2);
        if (n > MaxRs485Data)
            return {Need::Invalid, 0};
        return {Need::Complete, 6 + size_t(n)};
    }
    case Modbus16: {
        if (have < 8)
            return {Need::More, 8};
        const size_t total = 11 + 2 * size_t(getU16Be(data + 6));
        if (total > MaxFrame)
            return {Need::Invalid, 0};
        return {Need::Complete, total};
    }
    case DownloadFile: {
        if (have < 8)
            return {Need::More, 8};
        const uint8_t phase = data[2];
        const uint8_t type = data[3];
        if (phase == 1)
            return type == 2 ? Need{Need::NameTail, 8} : Need{Need::Complete, 8};
        if (phase == 2)
            return {Need::Complete, 8 + FileChunk};
        if (phase == 3) {
            const uint32_t n = getU32(data + 4);
            if (n > FileChunk)
                return {Need::Invalid, 0};
            return {Need::Complete, 8 + size_t(n)};
        }
        return {Need::Complete, 8};
    }
    case StartAutoRun:
    case DeleteScriptFile:
        return {Need::NameTail, 2};
    default:
        return {Need::Invalid, 0};
    }
}

size_t WireFormat::replyLength(const std::vector<uint8_t> &request)
{
    if (request.size() < 2)
        return 0;
    switch (request[1]) {
    case GetMachineStatus:
        return 4 + StatusRecordSize;
    case CheckAxisIsStop:
    case GetInput:
        return 4;
    case GetAxisPos:
    case GetAxisSpeed:
        return 7;
    case GetDevicePara:
        return 2 + ParaRecordSize;
    case GetVersionInfo:
        return 10;
    case Modbus03:
        return request.size() >= 8 ? 8 + 2 * size_t(getU16Be(request.data() + 6)) : 0;
    case Modbus05:
    case Modbus06:
    case Modbus16:
        return 11;
    default:
        return request.size();
    }
}

} // namespace trxsim
