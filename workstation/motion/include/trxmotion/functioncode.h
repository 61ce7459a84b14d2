#ifndef TRXMOTION_FUNCTIONCODE_H
#define TRXMOTION_FUNCTIONCODE_H

#include <cstdint>

namespace trxmotion {

// The function codes of a compiled program's records, as the controller
// reads them (code 0 and any code not listed do nothing).
namespace code {
enum : uint16_t {
    SetLinePara = 0x101,
    SetArcPara = 0x102,
    SetSinglePara = 0x103,
    SetHomePara = 0x104,
    StartSingleRel = 0x201,
    StartSingleAbs = 0x202,
    Start2Line = 0x203,
    Start3Line = 0x204,
    Start2ArcCw = 0x205,
    PauseRun = 0x206,
    ResumeRun = 0x207,
    StopRun = 0x208,
    WaitAxisDone = 0x209,
    StartSingleHome = 0x20A,
    Start2ArcCcw = 0x20B,
    WaitAxisHomeDone = 0x20C,
    Sleep = 0x301,
    Wait = 0x302,
    Jump = 0x303,
    Cycle = 0x304,
    LocalInputJump = 0x305,
    ExInputJump = 0x306,
    Exit = 0x307,
    LocalOutputOp = 0x401,
    ExOutputOp = 0x402,
};
} // namespace code

} // namespace trxmotion

#endif
