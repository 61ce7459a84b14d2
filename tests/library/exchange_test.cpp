// Commands over a loopback connection: the bytes each export sends, how it
// reads its reply, and what it makes of broken, split, short or silent ones.
#include "librarytest.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

using namespace trxtest;

namespace {

using Clock = std::chrono::steady_clock;
using Call = std::function<int32_t(int32_t id)>;

Bytes statusReply(uint8_t marker)
{
    Bytes r = reply(664, 0x03);
    // Four head bytes precede the record and input_status lies 24 bytes into it. Setting its
    // lowest byte is enough for the field to read back as the marker.
    r[4 + 24] = marker; // input_status
    return r;
}

// ---- Every command: request sent, reply read, result -------------------

struct CommandCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    std::string request; // hex
    Bytes reply;
    // Makes the call and also checks the output values, since their types differ from command to
    // command.
    Call call;
    int32_t result;
};

class Command : public LibraryTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Command, SendsRequestAndChecksReply)
{
    const CommandCase &c = GetParam();
    const Bytes request = hex(c.request);
    // The peer answers once it has read as many bytes as the expected request has. A request that
    // is too short gets no reply, and surplus bytes show up in the final comparison.
    ScriptedPeer peer({Step::read(request.size()), Step::send(c.reply)});
    ASSERT_EQ(openOn(1, peer), 0);
    EXPECT_EQ(c.call(1), c.result);
    ASSERT_EQ(TRX7150_Close_Device(1), 0);
    // Compared as hex text so that a mismatch prints in the same form as the table.
    EXPECT_EQ(toHex(peer.received()), toHex(request));
}

// Two hex digits for each byte: 1018 zero bytes take 2036 characters.
const std::string kZeros1018(2 * 1018, '0');

// Each case pins which reply bytes a command looks at. Replies filled with 0xEE that still give 0
// show a command that does not compare the echo, while -7 marks an echo that differs from the
// request and -6 a reply whose announced length does not fit. The axis stop check returns 1 for a
// state byte of 0 and 0 for a state byte of 1.
INSTANTIATE_TEST_SUITE_P(
    Exports, Command,
    ::testing::Values(
        CommandCase{"StatusAcceptsNonzeroBytes2And3", "01 03",
                    [] {
                        Bytes r = statusReply(0x0E);
                        // Bytes 2 and 3 belong to the head but are not compared; a check that
                        // demanded zeros here would refuse this reply.
                        r[2] = 0x7F;
                        r[3] = 0x80;
                        return r;
                    }(),
                    [](int32_t id) {
                        machine_status s{};
                        const int32_t rc = TRX7150_Get_Machine_Status(id, &s);
                        EXPECT_EQ(s.input_status, 0x0Eu);
                        return rc;
                    },
                    0},
        CommandCase{"GetDeviceParaFillsRecord", "01 12", reply(94, 0x12, {{2, 0x2A}, {30, 0x98}, {31, 0x1F}}),
                    [](int32_t id) {
                        device_para p{};
                        const int32_t rc = TRX7150_Get_Device_Para(id, &p);
                        EXPECT_EQ(p.id, 42u);
                        // The port is little-endian: 0x98 at byte 30 and 0x1F at byte 31 give
                        // 0x1F98 = 8088.
                        EXPECT_EQ(p.port, 8088);
                        return rc;
                    },
                    0},
        CommandCase{"SetDeviceParaReplyUnchecked",
                    "01 13 07 00 00 00" + std::string(2 * 88, '0'), Bytes(94, 0xEE),
                    [](int32_t id) {
                        device_para p{};
                        // The id is the first field of the record, so 7 appears as 07 00 00 00
                        // right after the two command bytes. The remaining 88 bytes stay zero, for
                        // 94 in total.
                        p.id = 7;
                        return TRX7150_Set_Device_Para(id, &p);
                    },
                    0},
        CommandCase{"AxisPositionBytes3To6", "01 08 01", hex("ff ff ff 00 00 c0 3f"),
                    [](int32_t id) {
                        float v = 0;
                        const int32_t rc = TRX7150_Get_Axis_Current_Pos(id, 1, &v);
                        // The three leading ff bytes match neither command nor axis, so the head
                        // is not checked. Bytes 00 00 c0 3f are the little-endian float
                        // 0x3FC00000, which is 1.5.
                        EXPECT_EQ(v, 1.5f);
                        return rc;
                    },
                    0},
        CommandCase{"AxisSpeedBytes3To6", "01 09 02", hex("01 09 02 00 00 80 bf"),
                    [](int32_t id) {
                        float v = 0;
                        const int32_t rc = TRX7150_Get_Axis_Current_Speed(id, 2, &v);
                        // Bytes 00 00 80 bf form 0xBF800000, a float with its sign bit set.
                        EXPECT_EQ(v, -1.0f);
                        return rc;
                    },
                    0},
        CommandCase{"InputEchoMismatchLeavesValue", "01 0c 02", hex("01 0c 03 01"),
                    [](int32_t id) {
                        // 99 is a value the reply cannot produce by accident: the reply names
                        // input 3 instead of 2 and carries 1, so a write before the echo check
                        // would show as 1.
                        int32_t v = 99;
                        const int32_t rc = TRX7150_Get_Input(id, 2, &v);
                        EXPECT_EQ(v, 99);
                        return rc;
                    },
                    -7},
        CommandCase{"InputValueSigned", "01 0c 02", hex("01 0c 02 ff"),
                    [](int32_t id) {
                        int32_t v = 99;
                        const int32_t rc = TRX7150_Get_Input(id, 2, &v);
                        // The value byte is widened as a signed one, so 0xFF arrives as -1 and not
                        // 255.
                        EXPECT_EQ(v, -1);
                        return rc;
                    },
                    0},
        CommandCase{"AxisStopped", "01 05 01", hex("01 05 01 00"),
                    [](int32_t id) { return TRX7150_Check_Axis_Is_Stop(id, 1); }, 1},
        CommandCase{"AxisMoving", "01 05 01", hex("01 05 01 01"),
                    [](int32_t id) { return TRX7150_Check_Axis_Is_Stop(id, 1); }, 0},
        CommandCase{"VersionKeepsLibraryVersion", "01 17", hex("00 00 01 00 00 00 02 00 00 00"),
                    [](int32_t id) {
                        version_info v{};
                        // The reply's first two bytes are zero instead of 01 17 and the call still
                        // succeeds, so the head is not compared here.
                        const int32_t rc = TRX7150_Get_Version_Info(id, &v);
                        EXPECT_EQ(v.firmware_version, 1u);
                        EXPECT_EQ(v.serial_number, 2u);
                        // This field is filled by the library itself; the ten reply bytes hold
                        // just the head and the two numbers checked above.
                        EXPECT_EQ(v.library_version, TRX7150_LIBRARY_VERSION);
                        return rc;
                    },
                    0},
        CommandCase{"JogReplyUnchecked",
                    "01 04 00 80 4f c3 47 00 00 a0 41 00 00 48 43 00 00 48 43 01", Bytes(20, 0xEE),
                    [](int32_t id) { return TRX7150_Jog_Single_Axis(id, 0, 99999.0f, 20.0f, 200.0f, 200.0f, 1); },
                    0},
        CommandCase{"HomeReplyUnchecked", "01 06 02 00 00 20 41 00 00 c8 42 00 00 00 3f 01", Bytes(16, 0xEE),
                    [](int32_t id) { return TRX7150_Home_Single_Axis(id, 2, 10.0f, 100.0f, 0.5f, 1); }, 0},
        CommandCase{"StopAxisEchoMismatch", "01 07 00 01", hex("01 07 01 01"),
                    [](int32_t id) { return TRX7150_Stop_Single_Axis(id, 0, 1); }, -7},
        CommandCase{"SetOutputEchoed", "01 0b 03 01", hex("01 0b 03 01"),
                    [](int32_t id) { return TRX7150_Set_Output(id, 3, 1); }, 0},
        // Byte 2 is read as signed: 0xC8 is -56, never the output 200.
        CommandCase{"SetOutputAbove127NeverEchoed", "01 0b c8 01", hex("01 0b c8 01"),
                    [](int32_t id) { return TRX7150_Set_Output(id, 200, 1); }, -7},
        CommandCase{"Line2EchoMismatch",
                    "01 0f 03 00 00 80 3f 00 00 00 40 00 00 20 41 00 00 c8 42 00 00 48 43",
                    reply(23, 0x0F, {{2, 0x05}}),
                    [](int32_t id) { return TRX7150_Line_2Axis(id, 3, 1.0f, 2.0f, 10.0f, 100.0f, 200.0f); }, -7},
        CommandCase{"Line3MaskZeroEchoed",
                    "01 11 00 00 00 80 3f 00 00 00 40 00 00 40 40 00 00 20 41 00 00 c8 42 00 00 48 43",
                    reply(27, 0x11),
                    [](int32_t id) {
                        return TRX7150_Line_3Axis(id, 0, 1.0f, 2.0f, 3.0f, 10.0f, 100.0f, 200.0f);
                    },
                    0},
        CommandCase{"ArcEchoed",
                    "01 10 06 00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40 00 00 a0 40"
                    " 00 00 c0 40 00 00 e0 40 00 00 00 41 01",
                    reply(36, 0x10, {{2, 0x06}}),
                    [](int32_t id) {
                        return TRX7150_Arc_2Axis(id, 6, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 1);
                    },
                    0},
        CommandCase{"PauseReplyUnchecked", "01 19 07", hex("ee ee ee"),
                    [](int32_t id) { return TRX7150_Pause_Run(id, 7); }, 0},
        CommandCase{"ResumeReplyUnchecked", "01 1a 01", hex("ee ee ee"),
                    [](int32_t id) { return TRX7150_Resume_Run(id, 1); }, 0},
        CommandCase{"StartAutoRun", "01 15 64 65 6d 6f 2e 65 6c 6f", Bytes(10, 0xEE),
                    [](int32_t id) { return TRX7150_Start_Auto_Run(id, "demo.elo"); }, 0},
        CommandCase{"StopAutoRun", "01 16", hex("ee ee"),
                    [](int32_t id) { return TRX7150_Stop_Auto_Run(id); }, 0},
        CommandCase{"DeleteScriptFile", "01 18 61 2e 65 6c 6f", Bytes(7, 0xEE),
                    [](int32_t id) { return TRX7150_Delete_Script_File(id, "a.elo"); }, 0},
        CommandCase{"Rs485Write1018", "01 0d fa 03 00 00" + kZeros1018, Bytes(1024, 0xEE),
                    [](int32_t id) {
                        // 1018 is 0x03FA, sent as the little-endian length fa 03 00 00. With the
                        // six bytes in front, the request comes to exactly 1024 bytes.
                        const Bytes data(1018, 0);
                        return TRX7150_Write_Data_To_485(id, data.data(), 1018);
                    },
                    0},
        CommandCase{"Rs485ReadCopiesAndTerminates", "01 0e" + std::string(2044, '0'),
                    [] {
                        // Byte 2 starts the announced length and the data begins at byte 6. The X
                        // at byte 11 directly follows the five announced characters, so copying
                        // one byte too many would become visible.
                        Bytes r = reply(1024, 0x0E, {{2, 5}});
                        std::memcpy(&r[6], "hello", 5);
                        r[11] = 'X';
                        return r;
                    }(),
                    [](int32_t id) {
                        uint8_t buffer[16];
                        // The filler shows how far the call writes: five characters, a terminator
                        // at index 5, and nothing at index 6.
                        std::memset(buffer, 0xEE, sizeof buffer);
                        int32_t n = -1;
                        const int32_t rc = TRX7150_Read_Data_From_485(id, buffer, &n);
                        EXPECT_EQ(n, 5);
                        EXPECT_STREQ(reinterpret_cast<const char *>(buffer), "hello");
                        EXPECT_EQ(buffer[6], 0xEE);
                        return rc;
                    },
                    0},
        CommandCase{"Rs485ReadAnnouncingTooMuch", "01 0e" + std::string(2044, '0'),
                    reply(1024, 0x0E, {{2, 0xFB}, {3, 0x03}}), // 1019
                    [](int32_t id) {
                        // The reply announces 0x03FB = 1019 bytes, but 1024 minus the six head
                        // bytes leaves room for 1018. The call must fail and leave the length at
                        // -1.
                        uint8_t buffer[1019];
                        int32_t n = -1;
                        const int32_t rc = TRX7150_Read_Data_From_485(id, buffer, &n);
                        EXPECT_EQ(n, -1);
                        return rc;
                    },
                    -6},
        CommandCase{"Mb03CopiesData", "01 1c 01 03 00 00 00 0a c5 cd",
                    [] {
                        Bytes r(28, 0);
                        // Ten registers make 20 data bytes. They start at byte 3 and end at byte
                        // 22, which is why the two marks sit there and come out as data[0] and
                        // data[19]. The head stays zero, as it is not checked.
                        r[2] = 20;
                        r[3] = 0xAB;
                        r[22] = 0xCD;
                        return r;
                    }(),
                    [](int32_t id) {
                        uint8_t data[256] = {};
                        int32_t n = -1;
                        const int32_t rc = TRX7150_MB03_Operation(id, 1, 0, 10, data, &n);
                        EXPECT_EQ(n, 20);
                        EXPECT_EQ(data[0], 0xAB);
                        EXPECT_EQ(data[19], 0xCD);
                        return rc;
                    },
                    0},
        CommandCase{"Mb06ByteCountOverrun", "01 1e 11 06 00 01 02 ff 9b ba", reply(11, 0x1E, {{2, 9}}),
                    [](int32_t id) {
                        uint8_t data[256];
                        // The reply has 11 bytes and announces 9 from byte 3 on, where 8 remain.
                        // The call must fail before it copies, so both the filler and the -1
                        // survive. The Mb05 case below announces 200 in a reply of the same size
                        // yet returns 0, because with null outputs nothing is copied.
                        std::memset(data, 0xEE, sizeof data);
                        int32_t n = -1;
                        const int32_t rc = TRX7150_MB06_Operation(id, 0x11, 1, 0x2FF, data, &n);
                        EXPECT_EQ(n, -1);
                        EXPECT_EQ(data[0], 0xEE);
                        return rc;
                    },
                    -6},
        CommandCase{"Mb05NullBufferReadsWholeReply", "01 1d 01 05 00 07 ff 00 3d fb", reply(11, 0x1D, {{2, 200}}),
                    [](int32_t id) { return TRX7150_MB05_Operation(id, 1, 7, 1, nullptr, nullptr); }, 0},
        CommandCase{"Mb16TwoValues", "01 1f 01 10 00 10 00 02 04 12 34 ab cd 08 b0", reply(11, 0x1F, {{2, 4}}),
                    [](int32_t id) {
                        // Register values travel high byte first, as 12 34 ab cd, unlike the
                        // little-endian fields of the other commands. The byte count 04 in front
                        // of them is two registers of two bytes.
                        const uint16_t values[] = {0x1234, 0xABCD};
                        uint8_t data[256];
                        int32_t n = -1;
                        const int32_t rc = TRX7150_MB16_Operation(id, 1, 0x10, 2, values, data, &n);
                        EXPECT_EQ(n, 4);
                        return rc;
                    },
                    0}),
    [](const ::testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

// ---- Refused before anything is sent -----------------------------------

struct RefusedCase {
    const char *name;
    Call call;
    int32_t result;
};

// Id 1 is open on a peer; the case's call is made on `callId` and must
// give its result without a byte reaching that peer.
class NothingSent : public LibraryTest, public ::testing::WithParamInterface<RefusedCase>
{
protected:
    // Keeps id 1 open in both suites, so the same helper covers a refused argument, called with 1,
    // and an unknown id, called with 2.
    void callOn(int32_t callId)
    {
        const RefusedCase &c = GetParam();
        // Has no script, because no request is expected and a reply would have nothing to answer.
        ScriptedPeer peer;
        ASSERT_EQ(openOn(1, peer), 0);
        EXPECT_EQ(c.call(callId), c.result);
        ASSERT_EQ(TRX7150_Close_Device(1), 0);
        // Checked after the close, when the library can send nothing more on this connection.
        EXPECT_EQ(peer.received(), Bytes{});
    }
};

// A suite of its own lets its table be instantiated apart from the one for unknown ids, although
// both use the same helper and case type.
class RefusedWithoutSending : public NothingSent {};

TEST_P(RefusedWithoutSending, NothingReachesTheController)
{
    callOn(1);
}

// Behind the two command bytes this name would make a request of 1025 bytes, one more than the
// largest frames in the command table.
const std::string kProgramName1023(1023, 'p');
// Longer than the 1019 bytes asked for below, so a call that did read that many would still stay
// inside the array.
const uint8_t kRaw[1100] = {};
// Holds more than the 124 registers asked for, so the count alone is the reason for the refusal.
const uint16_t kRegisters[200] = {};

// The result tells the cause: -8 for a null pointer, -9 for a file that cannot be read, -10 for a
// raw data length out of range, -11 for another argument out of range, and -12 for an export that
// is not supported. The numeric cases include values just beyond a limit, such as 126 registers to
// read or 1019 raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedWithoutSending,
    ::testing::Values(
        RefusedCase{"StatusNullRecord", [](int32_t id) { return TRX7150_Get_Machine_Status(id, nullptr); }, -8},
        RefusedCase{"ParaNullRecord", [](int32_t id) { return TRX7150_Get_Device_Para(id, nullptr); }, -8},
        RefusedCase{"SetParaNullRecord", [](int32_t id) { return TRX7150_Set_Device_Para(id, nullptr); }, -8},
        RefusedCase{"PosNullValue", [](int32_t id) { return TRX7150_Get_Axis_Current_Pos(id, 0, nullptr); }, -8},
        RefusedCase{"SpeedNullValue", [](int32_t id) { return TRX7150_Get_Axis_Current_Speed(id, 0, nullptr); }, -8},
        RefusedCase{"InputNullValue", [](int32_t id) { return TRX7150_Get_Input(id, 0, nullptr); }, -8},
        RefusedCase{"VersionNullRecord", [](int32_t id) { return TRX7150_Get_Version_Info(id, nullptr); }, -8},
        RefusedCase{"StopRunNotSupported", [](int32_t id) { return TRX7150_Stop_Run(id); }, -12},
        RefusedCase{"Mb01NotSupported", [](int32_t id) { return TRX7150_MB01_Operation(id); }, -12},
        RefusedCase{"DownloadNullPath", [](int32_t id) { return TRX7150_Download_File(id, nullptr, 2); }, -8},
        RefusedCase{"DownloadMissingFile",
                    [](int32_t id) { return TRX7150_Download_File(id, "/nonexistent-trx/x.elo", 2); }, -9},
        RefusedCase{"DownloadDirectory",
                    [](int32_t id) {
                        // An existing directory can pass a test for mere existence, yet it has no
                        // content to send and must give the same result as a missing file.
                        TempDir dir;
                        return TRX7150_Download_File(id, dir.path().c_str(), 1);
                    },
                    -9},
        RefusedCase{"DownloadType3",
                    [](int32_t id) {
                        TempDir dir;
                        // The file exists and is readable, so the refusal can come from nothing
                        // but the type.
                        return TRX7150_Download_File(id, dir.write("a.elo", {1, 2}).c_str(), 3);
                    },
                    -11},
        RefusedCase{"DownloadName30",
                    [](int32_t id) {
                        // 26 letters and ".elo" make 30 characters, one more than the 29-character
                        // name the download test sends successfully.
                        TempDir dir;
                        return TRX7150_Download_File(
                            id, dir.write(std::string(26, 'n') + ".elo", {1}).c_str(), 2);
                    },
                    -11},
        RefusedCase{"StartNullName", [](int32_t id) { return TRX7150_Start_Auto_Run(id, nullptr); }, -8},
        RefusedCase{"StartName1023",
                    [](int32_t id) { return TRX7150_Start_Auto_Run(id, kProgramName1023.c_str()); }, -11},
        RefusedCase{"DeleteNullName", [](int32_t id) { return TRX7150_Delete_Script_File(id, nullptr); }, -8},
        RefusedCase{"DeleteName1023",
                    [](int32_t id) { return TRX7150_Delete_Script_File(id, kProgramName1023.c_str()); }, -11},
        RefusedCase{"RawWriteNull", [](int32_t id) { return TRX7150_Write_Data_To_485(id, nullptr, 1); }, -8},
        RefusedCase{"RawWrite1019", [](int32_t id) { return TRX7150_Write_Data_To_485(id, kRaw, 1019); }, -10},
        RefusedCase{"RawWriteNegative", [](int32_t id) { return TRX7150_Write_Data_To_485(id, kRaw, -1); }, -10},
        RefusedCase{"RawReadNullBuffer",
                    [](int32_t id) {
                        int32_t n;
                        return TRX7150_Read_Data_From_485(id, nullptr, &n);
                    },
                    -8},
        RefusedCase{"RawReadNullLength",
                    [](int32_t id) {
                        uint8_t b[1019];
                        return TRX7150_Read_Data_From_485(id, b, nullptr);
                    },
                    -8},
        RefusedCase{"Mb03Count126",
                    [](int32_t id) { return TRX7150_MB03_Operation(id, 1, 0, 126, nullptr, nullptr); }, -11},
        RefusedCase{"Mb03Count0",
                    [](int32_t id) { return TRX7150_MB03_Operation(id, 1, 0, 0, nullptr, nullptr); }, -11},
        RefusedCase{"Mb16Count124",
                    [](int32_t id) { return TRX7150_MB16_Operation(id, 1, 0, 124, kRegisters, nullptr, nullptr); },
                    -11},
        RefusedCase{"Mb16NullValues",
                    [](int32_t id) { return TRX7150_MB16_Operation(id, 1, 0, 2, nullptr, nullptr, nullptr); },
                    -8}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// ---- An id that is not open --------------------------------------------

class UnknownId : public NothingSent {};

TEST_P(UnknownId, FailsWithoutTouchingOtherConnections)
{
    // Id 2 is not open while id 1 is, so a lookup that fell back to another connection would leave
    // bytes at the peer.
    callOn(2);
}

// Most exports report an unknown id as -5, but the status and jog commands give -6; callers that
// compare codes depend on the difference. StopRun stays at -12, the same result as for an open id.
INSTANTIATE_TEST_SUITE_P(
    Exports, UnknownId,
    ::testing::Values(
        RefusedCase{"Status", [](int32_t id) { machine_status s; return TRX7150_Get_Machine_Status(id, &s); }, -6},
        RefusedCase{"Jog", [](int32_t id) { return TRX7150_Jog_Single_Axis(id, 0, 1, 1, 1, 1, 1); }, -6},
        RefusedCase{"Para", [](int32_t id) { device_para p; return TRX7150_Get_Device_Para(id, &p); }, -5},
        RefusedCase{"Input", [](int32_t id) { int32_t v; return TRX7150_Get_Input(id, 0, &v); }, -5},
        RefusedCase{"CheckStop", [](int32_t id) { return TRX7150_Check_Axis_Is_Stop(id, 0); }, -5},
        RefusedCase{"Home", [](int32_t id) { return TRX7150_Home_Single_Axis(id, 0, 1, 1, 1, 1); }, -5},
        RefusedCase{"StopAxis", [](int32_t id) { return TRX7150_Stop_Single_Axis(id, 0, 1); }, -5},
        RefusedCase{"Arc", [](int32_t id) { return TRX7150_Arc_2Axis(id, 3, 1, 1, 0, 0, 1, 1, 1, 1, 1); }, -5},
        RefusedCase{"Pause", [](int32_t id) { return TRX7150_Pause_Run(id, 7); }, -5},
        RefusedCase{"StopAutoRun", [](int32_t id) { return TRX7150_Stop_Auto_Run(id); }, -5},
        RefusedCase{"Download",
                    [](int32_t id) {
                        // A valid file and type leave the id as the sole reason to fail.
                        TempDir dir;
                        return TRX7150_Download_File(id, dir.write("a.elo", {1, 2, 3}).c_str(), 2);
                    },
                    -5},
        RefusedCase{"RawRead", [](int32_t id) { uint8_t b[1019]; int32_t n; return TRX7150_Read_Data_From_485(id, b, &n); }, -5},
        RefusedCase{"Mb06", [](int32_t id) { return TRX7150_MB06_Operation(id, 1, 1, 1, nullptr, nullptr); }, -5},
        RefusedCase{"StopRun", [](int32_t id) { return TRX7150_Stop_Run(id); }, -12}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// ---- Replies that arrive in pieces, break off or never come -------------

class Transport : public LibraryTest {};

TEST_F(Transport, ReplyInSegmentsIsAssembledWithoutTakingTheNextReply)
{
    // The status reply arrives in three writes; the last one already carries
    // the whole version reply that answers the next request.
    Bytes stream = statusReply(0x0B);
    // Both numbers are little-endian: 44 33 22 11 reads as 0x11223344 and 08 07 06 05 as
    // 0x05060708.
    const Bytes version = hex("01 17 44 33 22 11 08 07 06 05");
    stream.insert(stream.end(), version.begin(), version.end());
    // The pieces add up to 1 + 300 + 373 = 674 bytes, which is 664 for the status and 10 for the
    // version. The last piece holds the final 363 status bytes and the whole version reply. The
    // first piece is shorter than the head, so the head cannot be judged after a single receive.
    ScriptedPeer peer({Step::read(2), Step::sendInSegments(stream, {1, 300, 373}), Step::read(2)});
    ASSERT_EQ(openOn(1, peer), 0);

    machine_status status{};
    ASSERT_EQ(TRX7150_Get_Machine_Status(1, &status), 0);
    EXPECT_EQ(status.input_status, 0x0Bu);
    version_info info{};
    // Succeeds only if the status call took exactly its 664 bytes and left the other ten in the
    // stream.
    ASSERT_EQ(TRX7150_Get_Version_Info(1, &info), 0);
    EXPECT_EQ(info.firmware_version, 0x11223344u);
    EXPECT_EQ(info.serial_number, 0x05060708u);
}

TEST_F(Transport, WrongStatusHeadLeavesRecordAndNextRequestWorks)
{
    Bytes wrong = statusReply(0x0F);
    // A single wrong command byte in a reply of full length: the connection itself stays usable,
    // unlike with the broken replies further down.
    wrong[1] = 0x04;
    ScriptedPeer peer({Step::read(2), Step::send(wrong), Step::read(2), Step::send(statusReply(0x03))});
    ASSERT_EQ(openOn(1, peer), 0);

    machine_status status;
    // A pattern instead of zeros makes a partial copy visible, both near the start of the record
    // and far into its file names.
    std::memset(&status, 0x5C, sizeof status);
    EXPECT_EQ(TRX7150_Get_Machine_Status(1, &status), -1);
    EXPECT_EQ(status.input_status, 0x5C5C5C5Cu);
    EXPECT_EQ(static_cast<uint8_t>(status.file_name[19][29]), 0x5C);
    // The refused reply must have been consumed whole. Bytes left over from it would be taken for
    // the head of this one.
    EXPECT_EQ(TRX7150_Get_Machine_Status(1, &status), 0);
    EXPECT_EQ(status.input_status, 0x03u);
}

// The peers fall into two groups: those that end the connection, where the failure comes at once,
// and those that keep it open, where the library has to run into its timeout.
struct BrokenReplyCase {
    const char *name;
    std::vector<Step> script; // after the request was read
    bool closesItself;        // the peer ends the connection
};

class BrokenReply : public LibraryTest, public ::testing::WithParamInterface<BrokenReplyCase> {};

TEST_P(BrokenReply, IncompleteAndLaterCommandsFailAtOnce)
{
    const BrokenReplyCase &c = GetParam();
    // Keeps the silent cases short; with the default of 3000 ms each would hold up the run for
    // seconds.
    ScopedEnv timeout("TRX7150_REPLY_TIMEOUT_MS", "200");
    std::vector<Step> script{Step::read(2)};
    script.insert(script.end(), c.script.begin(), c.script.end());
    ScriptedPeer peer(script);
    ASSERT_EQ(openOn(1, peer), 0);

    machine_status status;
    std::memset(&status, 0x5C, sizeof status);
    // A steady clock is needed for the limits below, because a wall clock may be set while the
    // test runs.
    const auto start = Clock::now();
    EXPECT_EQ(TRX7150_Get_Machine_Status(1, &status), -6);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(status.input_status, 0x5C5C5C5Cu);
    // The time limits apply to the silent peers alone, since a closing peer lets the call fail
    // without waiting.
    if (!c.closesItself) {
        // Ten milliseconds under the setting, to leave room for timer rounding.
        EXPECT_GE(elapsed, std::chrono::milliseconds(190));
        // Stays below the default of 3000 ms, so a library that ignored the setting would fail
        // here while a slow machine has plenty of room.
        EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
    }
    // The library shut the connection down: the peer sees its end before
    // the id is closed, so a late reply can never be read as the next one.
    EXPECT_EQ(toHex(peer.received()), "01 03");

    // With a long reply wait now, a command that still waited would take
    // seconds; failing at once stays far below that even on a busy machine.
    ScopedEnv longWait("TRX7150_REPLY_TIMEOUT_MS", "3000");
    const auto again = Clock::now();
    version_info info;
    // After the broken exchange the commands give the same codes as for an id that is not open: -5
    // here, -6 for status and jog.
    EXPECT_EQ(TRX7150_Get_Version_Info(1, &info), -5);
    EXPECT_EQ(TRX7150_Get_Machine_Status(1, &status), -6);
    EXPECT_EQ(TRX7150_Jog_Single_Axis(1, 0, 1, 1, 1, 1, 1), -6);
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(1500));
    // The broken connection keeps its id listed until the caller closes it, so closing remains the
    // caller's duty and still returns 0.
    EXPECT_EQ(listedIds(), std::vector<int32_t>({1}));
    EXPECT_EQ(TRX7150_Close_Device(1), 0);
}

// The partial replies of 100 and 300 bytes are both short of the 664 a status needs. They check
// that data already received does not turn an end of stream or a timeout into a success.
INSTANTIATE_TEST_SUITE_P(
    Peers, BrokenReply,
    ::testing::Values(
        BrokenReplyCase{"ClosesMidReply", {Step::send(Bytes(100, 0x01)), Step::close()}, true},
        BrokenReplyCase{"ClosesBeforeReplying", {Step::close()}, true},
        BrokenReplyCase{"Silent", {}, false},
        BrokenReplyCase{"SilentAfterPartOfTheReply", {Step::send(Bytes(300, 0x01))}, false}),
    [](const ::testing::TestParamInfo<BrokenReplyCase> &info) { return std::string(info.param.name); });

struct ReplyTimeoutCase {
    const char *name;
    const char *value; // null: not set
    // The wait expected from the library, which for a refused setting is the default of 3000.
    int milliseconds;
};

// Needs no library fixture, because it reads the setting without opening a connection.
class ReplyTimeout : public ::testing::TestWithParam<ReplyTimeoutCase> {};

TEST_P(ReplyTimeout, SettingOrDefault)
{
    // A setting that is not a positive number must not turn into a wait of
    // zero (every command failing at once) or a wait for ever.
    const ReplyTimeoutCase &c = GetParam();
    // A null value cannot be put into the environment, so the unset case first stores an empty
    // string and then removes the variable. This keeps it distinct from the Empty case, where the
    // variable exists without content.
    ScopedEnv setting("TRX7150_REPLY_TIMEOUT_MS", c.value ? c.value : "");
    if (c.value == nullptr)
        unsetenv("TRX7150_REPLY_TIMEOUT_MS");
    EXPECT_EQ(trx::reply_timeout_ms(), c.milliseconds);
}

// The whole text must be a positive number: 12ms is not cut down to 12, and a number too large for
// 64 bits falls back to the default instead of being clamped.
INSTANTIATE_TEST_SUITE_P(
    Settings, ReplyTimeout,
    ::testing::Values(ReplyTimeoutCase{"Unset", nullptr, 3000},
                      ReplyTimeoutCase{"Empty", "", 3000},
                      ReplyTimeoutCase{"Given", "250", 250},
                      ReplyTimeoutCase{"Zero", "0", 3000},
                      ReplyTimeoutCase{"Negative", "-5", 3000},
                      ReplyTimeoutCase{"TrailingText", "12ms", 3000},
                      ReplyTimeoutCase{"Overflow", "99999999999999999999", 3000}),
    [](const ::testing::TestParamInfo<ReplyTimeoutCase> &info) { return std::string(info.param.name); });

TEST_F(Transport, SendOnAClosedConnectionRaisesNoSignal)
{
    // With SIGPIPE at its default action, a send that raised it would end
    // this process.
    struct sigaction previous;
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    // The earlier action is kept so that it can be put back at the end, because signal actions
    // belong to the whole process and would carry over into later tests.
    sigaction(SIGPIPE, &dflt, &previous);

    ScriptedPeer peer;
    ASSERT_EQ(openOn(1, peer), 0);
    // Shutting down the sending side locally makes the very next send fail. If the peer closed
    // instead, the first send could still succeed, and the outcome would depend on timing.
    ASSERT_EQ(shutdown(trx::find_device(1)->socket, SHUT_WR), 0);
    // Reaching this check at all shows that the failed send did not end the process; the result
    // then shows that the failure was reported.
    EXPECT_EQ(TRX7150_Set_Output(1, 0, 1), -5);
    EXPECT_EQ(TRX7150_Jog_Single_Axis(1, 0, 1, 1, 1, 1, 1), -6);

    sigaction(SIGPIPE, &previous, nullptr);
}

// Has to be a real function. An ignored signal would not interrupt a wait, and the default action
// of SIGUSR1 would end the process.
void ignoreSignal(int) {}

TEST_F(Transport, ReceiveInterruptedBySignalsIsResumed)
{
    struct sigaction handler {};
    struct sigaction previous;
    handler.sa_handler = ignoreSignal; // no SA_RESTART: waits return EINTR
    sigaction(SIGUSR1, &handler, &previous);

    const Bytes version = hex("01 17 01 00 00 00 02 00 00 00");
    // The pause of 150 ms keeps the caller waiting for its reply while signals arrive about every
    // 5 ms, so many of them hit the wait. The reply then comes in two pieces, 4 + 6 = 10 bytes, so
    // that receiving has to go on after the first.
    ScriptedPeer peer({Step::read(2), Step::call([] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }),
                       Step::sendInSegments(version, {4, 6})});
    ASSERT_EQ(openOn(1, peer), 0);

    // Taken here and not inside the lambda, where it would name the interrupting thread. The
    // signals must reach the thread that waits in the library.
    const pthread_t caller = pthread_self();
    // Written by this thread and read by the other, hence atomic.
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done) {
            pthread_kill(caller, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    version_info info{};
    // The result is kept and checked later, so that nothing can leave the test between starting
    // the thread and joining it. Destroying a thread that is still joinable would terminate the
    // process.
    const int32_t rc = TRX7150_Get_Version_Info(1, &info);
    done = true;
    // The join must come before the old action is restored: a SIGUSR1 sent after that could meet
    // the default action and end the process.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(info.serial_number, 2u);
}

} // namespace
