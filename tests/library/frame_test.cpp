// Request layouts and reply checks, without sockets.
#include "frame.h"
#include "scriptedpeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace trx;
using trxtest::Bytes;
using trxtest::hex;
using trxtest::toHex;

namespace {

// Cuts the fixed frame buffer down to the r.length bytes that make up the request, so comparisons
// ignore whatever lies behind them.
Bytes sent(const frame::Request &r)
{
    return Bytes(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(r.length));
}

// ---- Request layouts ---------------------------------------------------

struct LayoutCase {
    const char *name;
    // Builders that return an optional are dereferenced inside the lambda, so only arguments the
    // builder accepts belong in this table; refusals go into BoundCase.
    std::function<frame::Request()> build;
    // Hex text, spaces ignored, so fields can be set apart by wider gaps.
    std::string bytes;
    // The number of bytes the request says to expect back, which is independent of its own length:
    // machineStatus sends 2 bytes and expects 664.
    std::size_t replyLength;
};

class RequestLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RequestLayout, BytesAndReplyLength)
{
    const LayoutCase &c = GetParam();
    const frame::Request r = c.build();
    // The expected text goes through hex and back through toHex, which evens out its spacing and
    // lets a failure print both frames as readable bytes.
    EXPECT_EQ(toHex(sent(r)), toHex(hex(c.bytes)));
    EXPECT_EQ(r.replyLength, c.replyLength);
}

// Modbus registers travel high byte first, so these appear in the Mb16TwoValues row as 12 34 ab
// cd, while the other multi-byte fields in the table go low byte first.
const uint16_t kTwoValues[] = {0x1234, 0xABCD};

// Floats are sent as little-endian IEEE 754: 20.0f is 0x41A00000, hence 00 00 a0 41. Integers
// wider than their field keep the low bits: axis 0x12C goes out as 2c, and 0x10000 for mb05
// becomes 00 00. An mb03 reply takes 8 bytes plus two per register, so 10 registers give 28 and
// 125 give 258. In the zero-filled rows two characters make one byte: 1000 zeros after the 8-byte
// header are 500 data bytes, 508 in all.
INSTANTIATE_TEST_SUITE_P(
    AllCommands, RequestLayout,
    ::testing::Values(
        LayoutCase{"MachineStatus", [] { return frame::machineStatus(); }, "01 03", 664},
        LayoutCase{"GetDevicePara", [] { return frame::getDevicePara(); }, "01 12", 94},
        LayoutCase{"AxisPosition", [] { return frame::axisPosition(2); }, "01 08 02", 7},
        LayoutCase{"AxisSpeed", [] { return frame::axisSpeed(1); }, "01 09 01", 7},
        LayoutCase{"GetInput", [] { return frame::getInput(3); }, "01 0c 03", 4},
        LayoutCase{"CheckAxisIsStop", [] { return frame::checkAxisIsStop(0); }, "01 05 00", 4},
        LayoutCase{"VersionInfo", [] { return frame::versionInfo(); }, "01 17", 10},
        LayoutCase{"JogRelativeX",
                   [] { return frame::jog(0, 99999.0f, 20.0f, 200.0f, 200.0f, 1); },
                   "01 04 00  80 4f c3 47  00 00 a0 41  00 00 48 43  00 00 48 43  01", 20},
        LayoutCase{"HomeY", [] { return frame::home(1, 10.0f, 100.0f, 0.5f, 2); },
                   "01 06 01  00 00 20 41  00 00 c8 42  00 00 00 3f  02", 16},
        LayoutCase{"StopAxis", [] { return frame::stopAxis(2, 1); }, "01 07 02 01", 4},
        LayoutCase{"StopAxisLow8Bits", [] { return frame::stopAxis(0x12C, 0x101); }, "01 07 2c 01", 4},
        LayoutCase{"SetOutput", [] { return frame::setOutput(3, 1); }, "01 0b 03 01", 4},
        LayoutCase{"Line2", [] { return frame::line2(3, 1.0f, 2.0f, 10.0f, 100.0f, 200.0f); },
                   "01 0f 03  00 00 80 3f  00 00 00 40  00 00 20 41  00 00 c8 42  00 00 48 43", 23},
        LayoutCase{"Line3MaskZero",
                   [] { return frame::line3(0, 1.0f, 2.0f, 3.0f, 10.0f, 100.0f, 200.0f); },
                   "01 11 00  00 00 80 3f  00 00 00 40  00 00 40 40  00 00 20 41  00 00 c8 42"
                   "  00 00 48 43",
                   27},
        LayoutCase{"Arc2DirectionAtOffset35",
                   [] { return frame::arc2(5, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 2); },
                   "01 10 05  00 00 80 3f  00 00 00 40  00 00 40 40  00 00 80 40  00 00 a0 40"
                   "  00 00 c0 40  00 00 e0 40  00 00 00 41  02",
                   36},
        LayoutCase{"PauseInterpolated", [] { return frame::pauseRun(7); }, "01 19 07", 3},
        LayoutCase{"Resume", [] { return frame::resumeRun(0); }, "01 1a 00", 3},
        LayoutCase{"DownloadStartEmptyProgram", [] { return *frame::downloadStart(2, 0, "a.elo"); },
                   "01 14 01 02 00 00 00 00 61 2e 65 6c 6f", 13},
        LayoutCase{"DownloadStartFirmwareHasNoName",
                   [] { return *frame::downloadStart(1, 2500, "image.bin"); },
                   "01 14 01 01 c4 09 00 00", 8},
        LayoutCase{"DownloadLastDataHeader",
                   [] { return frame::downloadData(frame::kPhaseLast, 1, 500); },
                   std::string("01 14 03 01 f4 01 00 00") + std::string(1000, '0'), 508},
        LayoutCase{"StartAutoRun", [] { return *frame::startAutoRun("demo.elo"); },
                   "01 15 64 65 6d 6f 2e 65 6c 6f", 10},
        LayoutCase{"DeleteScriptFile", [] { return *frame::deleteScriptFile("demo.elo"); },
                   "01 18 64 65 6d 6f 2e 65 6c 6f", 10},
        LayoutCase{"StopAutoRun", [] { return frame::stopAutoRun(); }, "01 16", 2},
        LayoutCase{"Rs485Write",
                   [] {
                       // The array ends with the lambda, while the test compares the frame
                       // afterwards, so the request has to hold its own copy of the data. The
                       // count 3 precedes it as four bytes, 03 00 00 00.
                       const uint8_t data[] = {0xAA, 0xBB, 0xCC};
                       return *frame::rs485Write(data, 3);
                   },
                   "01 0d 03 00 00 00 aa bb cc", 9},
        LayoutCase{"Rs485Read", [] { return frame::rs485Read(); },
                   std::string("01 0e") + std::string(2044, '0'), 1024},
        LayoutCase{"Mb03Slave1Address0Count10", [] { return *frame::mb03(1, 0, 10); },
                   "01 1c 01 03 00 00 00 0a c5 cd", 28},
        LayoutCase{"Mb03LargestCount", [] { return *frame::mb03(1, 0, 125); },
                   "01 1c 01 03 00 00 00 7d 85 eb", 258},
        LayoutCase{"Mb05On", [] { return frame::mb05(1, 7, 1); }, "01 1d 01 05 00 07 ff 00 3d fb", 11},
        LayoutCase{"Mb05OnLow16BitsZero", [] { return frame::mb05(1, 7, 0x10000); },
                   "01 1d 01 05 00 07 00 00 7c 0b", 11},
        LayoutCase{"Mb06Low16Bits", [] { return frame::mb06(0x11, 1, 0x102FF); },
                   "01 1e 11 06 00 01 02 ff 9b ba", 11},
        LayoutCase{"Mb16TwoValues", [] { return *frame::mb16(1, 0x10, 2, kTwoValues); },
                   "01 1f 01 10 00 10 00 02 04 12 34 ab cd 08 b0", 11}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// Sets one or more elements of each field group to values with a recognisable byte pattern, then
// looks for them at fixed offsets. The record starts at byte 2; each three-element array takes 12
// bytes, so with div at 34, lead starts at 46 and lead[1] sits at 50.
TEST(RequestLayout, SetDeviceParaCarriesTheRecordAtItsOffsets)
{
    // Zeroed first, because the check on the 16 address bytes expects zeros behind the text, and
    // the final memcmp covers elements that are not set here.
    device_para para{};
    para.id = 0x01020304;
    // 9600 is 0x2580, so the low byte first order gives 80 25 00 00.
    para.rs232_baud = 9600;
    para.rs485_baud = 115200;
    std::strcpy(para.ip, "127.0.0.30");
    para.port = 8088;
    para.div[0] = 1;
    // Negative values show that two's complement survives: -5 is 0xFFFFFFFB and goes out as fb ff
    // ff ff.
    para.lead[1] = -5;
    para.soft_limit_max[2] = 1000;
    para.soft_limit_min[0] = -1000;
    para.home_time[2] = 0x0A0B0C0D;

    const frame::Request r = frame::setDevicePara(para);
    // Fatal on mismatch, because the slices below reach up to byte 94 and would run past the end
    // of a shorter frame.
    ASSERT_EQ(r.length, 94u);
    ASSERT_EQ(r.replyLength, 94u);
    const Bytes b = sent(r);
    auto at = [&](std::size_t offset, std::size_t n) {
        return toHex(Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                           b.begin() + static_cast<std::ptrdiff_t>(offset + n)));
    };
    EXPECT_EQ(at(0, 2), "01 13");
    EXPECT_EQ(at(2, 4), "04 03 02 01");
    EXPECT_EQ(at(6, 4), "80 25 00 00");
    EXPECT_EQ(at(10, 4), "00 c2 01 00");
    EXPECT_EQ(at(14, 16), "31 32 37 2e 30 2e 30 2e 33 30 00 00 00 00 00 00");
    EXPECT_EQ(at(30, 4), "98 1f 00 00");
    EXPECT_EQ(at(34, 4), "01 00 00 00");
    EXPECT_EQ(at(50, 4), "fb ff ff ff");
    EXPECT_EQ(at(66, 4), "e8 03 00 00");
    EXPECT_EQ(at(70, 4), "18 fc ff ff");
    EXPECT_EQ(at(90, 4), "0d 0c 0b 0a");

    // The request's record bytes read back as a parameter reply give the
    // same record: what Get delivers, Set sends unchanged.
    device_para back{};
    // The request carries code 13 where a Get request carries 12; that makes no difference here,
    // since the record starts at byte 2 either way.
    frame::parseDevicePara(r.bytes.data(), &back);
    EXPECT_EQ(std::memcmp(&back, &para, sizeof para), 0);
}

TEST(RequestLayout, ParametersReadAreSentBackByteForByte)
{
    // Every byte of the record distinct, the address field included past
    // its terminator: Set must send exactly the 92 bytes Get received.
    Bytes reply(94);
    // The factor 37 is odd, so i * 37 + 11 takes 94 different values modulo 256; for i = 7 it is
    // 270, stored as 14. A shifted or swapped byte therefore shows up in the comparison.
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<uint8_t>(i * 37 + 11);
    // The address text starts at byte 14, so this ends it after five characters. A copy that
    // stopped at the terminator would lose the ten bytes behind it.
    reply[14 + 5] = 0; // a terminator inside the address text
    device_para para{};
    frame::parseDevicePara(reply.data(), &para);
    const frame::Request r = frame::setDevicePara(para);
    // The first two bytes are left out, because the request has its own head and command code
    // there while the reply holds pattern bytes.
    EXPECT_EQ(toHex(Bytes(r.bytes.begin() + 2, r.bytes.begin() + 94)),
              toHex(Bytes(reply.begin() + 2, reply.end())));
}

// ---- Arguments that do not fit the frame -------------------------------

struct BoundCase {
    const char *name;
    std::function<std::optional<frame::Request>()> build;
    // Whether build must return a request; when false, the length in the row is not looked at.
    bool accepted;
    std::size_t length; // request length when accepted
};

class ArgumentBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ArgumentBound, RefusedOrSized)
{
    const BoundCase &c = GetParam();
    const std::optional<frame::Request> r = c.build();
    // Fatal on mismatch. A refusal is an empty optional, so the length is compared only when a
    // request exists.
    ASSERT_EQ(r.has_value(), c.accepted);
    if (r)
        EXPECT_EQ(r->length, c.length);
}

// With the 8 bytes in front of it, a 29-character name gives the 37-byte request expected below;
// one more character is refused.
const std::string kName29(29, 'n');
const std::string kName30(30, 'n');
// Two command bytes plus 1022 characters fill a 1024-byte frame exactly.
const std::string kProgram1022(1022, 'p');
const std::string kProgram1023(1023, 'p');
// Longer than the largest count passed, 1019, so the refusal is due to the frame's limit and not
// to a lack of source data. The same holds for kRegisters with 124.
const uint8_t kRawData[1100] = {};
const uint16_t kRegisters[200] = {};

// Each limit is tried on both sides. Raw writes have 6 bytes in front of the data, so 1018 fills
// 1024 and 1019 does not fit. An mb16 request is 11 bytes plus two per register: 13 for one, 257
// for 123. Count 0x1000A has low 16 bits of 10, a valid count, so its refusal shows that the check
// comes before any narrowing. Firmware takes the 30-character name because the name is not put
// into its frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, ArgumentBound,
    ::testing::Values(
        BoundCase{"FileType0", [] { return frame::downloadStart(0, 1, "a.elo"); }, false, 0},
        BoundCase{"FileType3", [] { return frame::downloadStart(3, 1, "a.elo"); }, false, 0},
        BoundCase{"FileTypeNegative", [] { return frame::downloadStart(-1, 1, "a.elo"); }, false, 0},
        BoundCase{"ProgramName29", [] { return frame::downloadStart(2, 1, kName29.c_str()); }, true, 37},
        BoundCase{"ProgramName30", [] { return frame::downloadStart(2, 1, kName30.c_str()); }, false, 0},
        BoundCase{"FirmwareNameNotSent", [] { return frame::downloadStart(1, 1, kName30.c_str()); }, true, 8},
        BoundCase{"RunName1022", [] { return frame::startAutoRun(kProgram1022.c_str()); }, true, 1024},
        BoundCase{"RunName1023", [] { return frame::startAutoRun(kProgram1023.c_str()); }, false, 0},
        BoundCase{"DeleteName1023", [] { return frame::deleteScriptFile(kProgram1023.c_str()); }, false, 0},
        BoundCase{"RawWrite0", [] { return frame::rs485Write(kRawData, 0); }, true, 6},
        BoundCase{"RawWrite1018", [] { return frame::rs485Write(kRawData, 1018); }, true, 1024},
        BoundCase{"RawWrite1019", [] { return frame::rs485Write(kRawData, 1019); }, false, 0},
        BoundCase{"RawWriteNegative", [] { return frame::rs485Write(kRawData, -1); }, false, 0},
        BoundCase{"Mb03Count0", [] { return frame::mb03(1, 0, 0); }, false, 0},
        BoundCase{"Mb03Count126", [] { return frame::mb03(1, 0, 126); }, false, 0},
        BoundCase{"Mb03CountNegative", [] { return frame::mb03(1, 0, -10); }, false, 0},
        BoundCase{"Mb03CountHigh16BitsSet", [] { return frame::mb03(1, 0, 0x1000A); }, false, 0},
        BoundCase{"Mb16Count1", [] { return frame::mb16(1, 0, 1, kRegisters); }, true, 13},
        BoundCase{"Mb16Count123", [] { return frame::mb16(1, 0, 123, kRegisters); }, true, 257},
        BoundCase{"Mb16Count124", [] { return frame::mb16(1, 0, 124, kRegisters); }, false, 0},
        BoundCase{"Mb16Count0", [] { return frame::mb16(1, 0, 0, kRegisters); }, false, 0}),
    [](const ::testing::TestParamInfo<BoundCase> &info) { return std::string(info.param.name); });

// ---- File name and CRC --------------------------------------------------

TEST(FileName, PartAfterTheLastSlash)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:/work/prog/demo.elo", "demo.elo"},
        {"demo.elo", "demo.elo"},
        {"/abs/a.elo", "a.elo"},
        {"dir\\sub\\x.elo", "dir\\sub\\x.elo"}, // backslash is no separator
        {"dir/", ""},
    };
    // Compares the text, not the pointers; the path is printed so that a failure names its row.
    for (const auto &[path, name] : cases)
        EXPECT_STREQ(frame::fileNameOf(path), name) << path;
}

TEST(ModbusCrc, KnownFrames)
{
    // The values are plain numbers, so on the wire their bytes are swapped: 0xCDC5 for the first
    // row is the c5 cd that ends the Mb03Slave1Address0Count10 request.
    const std::pair<const char *, uint16_t> cases[] = {
        {"01 03 00 00 00 0a", 0xCDC5},
        {"11 03 00 6b 00 03", 0x8776},
        {"", 0xFFFF},
    };
    for (const auto &[bytes, crc] : cases) {
        const Bytes b = hex(bytes);
        EXPECT_EQ(frame::modbusCrc16(b.data(), b.size()), crc) << bytes;
    }
}

TEST(ModbusCrc, EveryModbusRequestChecksToZero)
{
    // A Modbus frame followed by its CRC (low byte first) has CRC 0.
    const frame::Request requests[] = {*frame::mb03(7, 0x1234, 3), frame::mb05(2, 9, 1),
                                       frame::mb06(3, 0xFFFF, 0x8000),
                                       *frame::mb16(4, 1, 123, kRegisters)};
    // The Modbus part begins after the two command bytes, which the CRC does not cover; including
    // them would give a nonzero result. The length shrinks by the same 2.
    for (const frame::Request &r : requests)
        EXPECT_EQ(frame::modbusCrc16(r.bytes.data() + 2, r.length - 2), 0) << toHex(sent(r));
}

// ---- Reply checks --------------------------------------------------------

TEST(StatusReply, FieldsDecodedFromByte4)
{
    Bytes reply = trxtest::reply(664, 0x03, {{2, 0xFF}, {3, 0xFF}}); // bytes 2, 3 ignored
    // 1.0f is 0x3F800000, stored low byte first.
    const Bytes one = hex("00 00 80 3f");
    std::copy(one.begin(), one.end(), reply.begin() + 4);         // real_pos[0]
    // Three 4-byte positions come first, so speed 2 is at 12 + 2 * 4 = 20 within the record.
    std::copy(one.begin(), one.end(), reply.begin() + 4 + 20);    // real_speed[2]
    reply[4 + 24] = 0x0E;                                         // input_status
    reply[4 + 52] = 0x48;                                         // axis_status[2]
    // The 20 names start at 60 and have 30 bytes each, so the record ends at 660 and the reply at
    // 664. Only the letters are copied; the zeros already in the reply terminate them.
    std::memcpy(&reply[4 + 60], "a.elo", 5);                      // file_name[0]
    std::memcpy(&reply[4 + 60 + 19 * 30], "last.elo", 8);         // file_name[19]

    machine_status status{};
    ASSERT_EQ(frame::parseMachineStatus(reply.data(), &status), 0);
    EXPECT_EQ(status.real_pos[0], 1.0f);
    EXPECT_EQ(status.real_speed[2], 1.0f);
    EXPECT_EQ(status.input_status, 0x0Eu);
    EXPECT_EQ(status.axis_status[2], 0x48u);
    EXPECT_STREQ(status.file_name[0], "a.elo");
    EXPECT_STREQ(status.file_name[19], "last.elo");
    // A wrong slot width would let neighbouring text spill into this unused name.
    EXPECT_EQ(status.file_name[1][0], 0);
}

TEST(StatusReply, WrongHeadLeavesRecordUntouched)
{
    // A wrong code, a wrong first byte, and the right two bytes in swapped order, so both
    // positions have to be checked.
    const std::pair<uint8_t, uint8_t> heads[] = {{0x01, 0x04}, {0x00, 0x03}, {0x03, 0x01}};
    for (const auto &[b0, b1] : heads) {
        Bytes reply(664, 0x55);
        reply[0] = b0;
        reply[1] = b1;
        machine_status status;
        // The pattern differs from the 0x55 in the reply, so even a partly copied record would be
        // noticed.
        std::memset(&status, 0xA5, sizeof status);
        EXPECT_EQ(frame::parseMachineStatus(reply.data(), &status), -1);
        const Bytes untouched(sizeof status, 0xA5);
        EXPECT_EQ(std::memcmp(&status, untouched.data(), sizeof status), 0);
    }
}

struct EchoCase {
    int32_t argument;
    uint8_t byte2;
    uint8_t byte3;
    int32_t inputResult;  // parseInput
    int32_t inputValue;   // *value after parseInput (77 = untouched)
    // 1 when byte 3 is zero, 0 when it is not, and -7 when byte 2 does not echo the argument.
    int32_t stopResult;   // parseCheckAxisIsStop
};

class EchoedReply : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoedReply, InputAndStopCheck)
{
    const EchoCase &c = GetParam();
    // Both parsers get the same bytes. The stop check has request code 05, not 0C, yet its
    // expected results follow from bytes 2 and 3 alone.
    const Bytes reply = {0x01, 0x0C, c.byte2, c.byte3};
    int32_t value = 77;
    EXPECT_EQ(frame::parseInput(reply.data(), c.argument, &value), c.inputResult);
    EXPECT_EQ(value, c.inputValue);
    EXPECT_EQ(frame::parseCheckAxisIsStop(reply.data(), c.argument), c.stopResult);
}

// Byte 0xC8 read as signed is 200 - 256 = -56, so it matches the argument -56 but not 200. For
// 0x103 the low byte equals the echoed 3, yet the comparison uses the whole number and fails.
INSTANTIATE_TEST_SUITE_P(
    Byte2, EchoedReply,
    ::testing::Values(EchoCase{3, 0x03, 0x00, 0, 0, 1},
                      EchoCase{3, 0x03, 0x01, 0, 1, 0},
                      EchoCase{3, 0x03, 0xFF, 0, -1, 0},  // value byte is signed
                      EchoCase{3, 0x02, 0x00, -7, 77, -7}, // echo mismatch
                      EchoCase{200, 0xC8, 0x00, -7, 77, -7}, // above 127 never matches
                      EchoCase{-56, 0xC8, 0x05, 0, 5, 0},  // echo read as signed
                      EchoCase{0x103, 0x03, 0x00, -7, 77, -7})); // full argument compared

TEST(VersionReply, LibraryVersionIsTheLibrarysOwn)
{
    // Two head bytes and two 4-byte numbers make up the 10 bytes, which leaves no room for a
    // library version; the parser has to supply it. The ff ff head shows that this parser does not
    // check it.
    const Bytes reply = hex("ff ff 78 56 34 12 04 03 02 01");
    version_info info{};
    frame::parseVersionInfo(reply.data(), &info);
    EXPECT_EQ(info.firmware_version, 0x12345678u);
    EXPECT_EQ(info.serial_number, 0x01020304u);
    EXPECT_EQ(info.library_version, 20220329u);
}

TEST(AxisValueReply, Bytes3To6Unchanged)
{
    // Bytes 3 to 6 form 0x3FC00000, which is exactly 1.5, so the float can be compared for
    // equality.
    const Bytes reply = hex("01 08 00 00 00 c0 3f");
    float value = 0;
    frame::parseAxisValue(reply.data(), &value);
    EXPECT_EQ(value, 1.5f);
}

struct RawReadCase {
    uint32_t announced;
    int32_t result;
};

class RawReadReply : public ::testing::TestWithParam<RawReadCase> {};

TEST_P(RawReadReply, CopiesAnnouncedBytesOrNothing)
{
    const RawReadCase &c = GetParam();
    // The data starts at byte 6, behind the head and the 4-byte length, which leaves 1024 - 6 =
    // 1018 bytes at most.
    Bytes reply(1024, 0x5A);
    reply[0] = 0x01;
    reply[1] = 0x0E;
    frame::putU32(&reply[2], c.announced);
    // Filled with a marker other than the reply's 0x5A, so bytes the parser wrote can be told from
    // those it left alone.
    Bytes buffer(1100, 0xEE);
    int32_t length = -123;
    EXPECT_EQ(frame::parseRs485Read(reply.data(), buffer.data(), &length), c.result);
    if (c.result == 0) {
        EXPECT_EQ(length, static_cast<int32_t>(c.announced));
        // A zero is appended behind the data, so a caller's buffer needs one byte more than the
        // announced length.
        EXPECT_EQ(buffer[c.announced], 0);
        for (uint32_t i = 0; i < c.announced; ++i)
            ASSERT_EQ(buffer[i], 0x5A) << i;
        EXPECT_EQ(buffer[c.announced + 1], 0xEE);
    } else {
        // On refusal neither output may change, not even in part.
        EXPECT_EQ(length, -123);
        EXPECT_EQ(buffer, Bytes(1100, 0xEE));
    }
}

// 1019 is one byte more than the reply can hold. 0xFFFFFFFF would be -1 as a signed number and
// slip under an upper limit, so the length has to be compared unsigned.
INSTANTIATE_TEST_SUITE_P(Length, RawReadReply,
                         ::testing::Values(RawReadCase{5, 0}, RawReadCase{0, 0}, RawReadCase{1018, 0},
                                           RawReadCase{1019, -6}, RawReadCase{0xFFFFFFFFu, -6}));

struct ModbusReplyCase {
    std::size_t replyLength;
    uint8_t byteCount;
    // False passes null for both outputs.
    bool buffers;
    int32_t result;
};

class ModbusReply : public ::testing::TestWithParam<ModbusReplyCase> {};

TEST_P(ModbusReply, ByteCountWithinTheReply)
{
    const ModbusReplyCase &c = GetParam();
    // Byte 2 holds the count and the data starts at byte 3, so 28 bytes leave room for 25 and 11
    // bytes for 8. The first two bytes stay 0x33, so success does not depend on them.
    Bytes reply(c.replyLength, 0x33);
    reply[2] = c.byteCount;
    // Larger than 255, the highest count one byte can express, so the marker behind the data can
    // be checked for any count.
    Bytes result(300, 0xEE);
    int32_t length = -123;
    EXPECT_EQ(frame::parseModbusReply(reply.data(), reply.size(), c.buffers ? result.data() : nullptr,
                                      c.buffers ? &length : nullptr),
              c.result);
    if (c.buffers && c.result == 0) {
        EXPECT_EQ(length, c.byteCount);
        EXPECT_EQ(Bytes(result.begin(), result.begin() + c.byteCount), Bytes(c.byteCount, 0x33));
        // Unlike the raw read, no zero is appended here.
        EXPECT_EQ(result[c.byteCount], 0xEE);
    } else {
        EXPECT_EQ(length, -123);
        EXPECT_EQ(result, Bytes(300, 0xEE));
    }
}

// The last row has an impossible count but no buffers; with nothing to copy, the result is still
// 0.
INSTANTIATE_TEST_SUITE_P(Counts, ModbusReply,
                         ::testing::Values(ModbusReplyCase{28, 20, true, 0},
                                           ModbusReplyCase{28, 25, true, 0},   // to the last byte
                                           ModbusReplyCase{28, 26, true, -6},  // one past
                                           ModbusReplyCase{11, 8, true, 0},
                                           ModbusReplyCase{11, 255, true, -6},
                                           ModbusReplyCase{11, 255, false, 0})); // discarded

} // namespace
