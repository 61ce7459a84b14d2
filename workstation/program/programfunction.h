#ifndef PROGRAMFUNCTION_H
#define PROGRAMFUNCTION_H

#include <cstdint>

// The functions of the program language by their 16-bit codes, as the
// controller reads them from a compiled program and as a ".trx" file stores
// them (in decimal). Code 0 is a row without a function. Unnamed25 and
// Unnamed26 exist in the language without a display name and are not
// offered by the chooser.
enum class ProgramFunction : uint16_t {
    None = 0x000,
    SetLinePara = 0x101,
    SetArcPara = 0x102,
    SetSinglePara = 0x103,
    SetHomePara = 0x104,
    StartSingleRel = 0x201,
    StartSingleAbs = 0x202,
    Start2LineInter = 0x203,
    Start3LineInter = 0x204,
    Start2ArcCW = 0x205,
    PauseRun = 0x206,
    ResumeRun = 0x207,
    StopRun = 0x208,
    WaitAxisDone = 0x209,
    StartSingleHome = 0x20A,
    Start2ArcCCW = 0x20B,
    WaitAxisHomeDone = 0x20C,
    Unnamed20D = 0x20D,
    Unnamed20E = 0x20E,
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

// The code as stored in a row, a file or a compiled record.
constexpr uint16_t functionCode(ProgramFunction function)
{
    return static_cast<uint16_t>(function);
}

// The function of a stored code; a code outside the language comes back as
// the same number, so compare with the enumerators, never switch blindly.
constexpr ProgramFunction programFunction(uint16_t code)
{
    return static_cast<ProgramFunction>(code);
}

#endif
