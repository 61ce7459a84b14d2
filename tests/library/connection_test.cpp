// The connection list: open, close, duplicates, refused and silent ports.
#include "boundport.h"
#include "fullbacklog.h"
#include "librarytest.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace trxtest;

namespace {

using Clock = std::chrono::steady_clock;

Bytes versionReply(uint8_t firmware)
{
    return reply(10, 0x17, {{2, firmware}});
}

// One version exchange: the peer answers with `firmware` as its version.
std::vector<Step> versionScript(uint8_t firmware)
{
    return {Step::read(2), Step::send(versionReply(firmware))};
}

uint32_t firmwareOf(int32_t id)
{
    version_info info{};
    EXPECT_EQ(TRX7150_Get_Version_Info(id, &info), 0) << "id " << id;
    return info.firmware_version;
}

class Connection : public LibraryTest {};

TEST_F(Connection, CloseResults)
{
    ScriptedPeer peer;
    EXPECT_EQ(TRX7150_Close_Device(5), -1); // nothing open
    ASSERT_EQ(openOn(1, peer), 0);
    EXPECT_EQ(TRX7150_Close_Device(2), -2); // not in the list
    EXPECT_EQ(TRX7150_Close_Device(1), 0);
    EXPECT_EQ(TRX7150_Close_Device(1), -1); // list empty again
    EXPECT_EQ(listedIds(), std::vector<int32_t>{});
}

TEST_F(Connection, DuplicateIdRefusedAndFirstKeepsWorking)
{
    ScriptedPeer first(versionScript(0x21));
    ScriptedPeer second;
    ASSERT_EQ(openOn(1, first), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(openOn(1, second), -4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(second.contacted());
    EXPECT_EQ(firmwareOf(1), 0x21u);
    EXPECT_EQ(listedIds(), std::vector<int32_t>({1}));
}

TEST_F(Connection, SameAddressAndPortRefusedWithoutConnecting)
{
    ScriptedPeer first;
    ScriptedPeer other;
    ASSERT_EQ(openOn(1, first), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(openOn(2, first), -5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(first.hasPendingConnection());
    // The same address with another port is a different controller.
    EXPECT_EQ(openOn(2, other), 0);
    EXPECT_EQ(listedIds(), std::vector<int32_t>({1, 2}));
}

struct AddressCase {
    const char *name;
    const char *address;
    int32_t result;
    const char *line; // standard output of the call
};

class OpenAddress : public Connection, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(OpenAddress, CheckedBeforeConnecting)
{
    const AddressCase &c = GetParam();
    ScriptedPeer peer;
    testing::internal::CaptureStdout();
    EXPECT_EQ(TRX7150_Open_Device(1, c.address, peer.port()), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(listedIds().size(), c.result == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OpenAddress,
    // A loopback connect always goes through the wait, so success says so.
    ::testing::Values(AddressCase{"Null", nullptr, -8, ""},
                      AddressCase{"Fifteen", "127.000.000.001", 0, "Select Success\n"},
                      AddressCase{"Sixteen", "127.0000.000.001", TRX7150_ERR_ARGUMENT_TOO_LARGE, ""},
                      AddressCase{"Long", "127.0.0.1.127.0.0.1.127.0.0.1", TRX7150_ERR_ARGUMENT_TOO_LARGE, ""},
                      AddressCase{"NotAnAddress", "controller", EINVAL, "add device failed\n"}),
    [](const ::testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.name); });

// Every way an open can end, with the code and the lines the library
// prints; the list is unchanged after each failure.
struct OpenCase {
    const char *name;
    enum Target {
        Refused,          // a bound port nobody listens on: refused during the wait
        NoDescriptor,     // the process is out of descriptors: fails at once
        Silent,           // a listener whose queue is full: no answer
        NotAnAddress,
        SameId,           // id 1 is open already
        SameAddress,      // the same address and port are open already as id 1
    } target;
    bool othersOpen;
    int32_t result;
    const char *line;
};

class OpenResult : public Connection, public ::testing::WithParamInterface<OpenCase> {};

// Lowers the descriptor limit to the descriptors in use, so that the next
// socket cannot be created; restores it when it goes.
class NoFreeDescriptor
{
public:
    NoFreeDescriptor()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = dup(0);
        close(lowestFree);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~NoFreeDescriptor() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoFreeDescriptor(const NoFreeDescriptor &) = delete;
    NoFreeDescriptor &operator=(const NoFreeDescriptor &) = delete;

private:
    rlimit m_saved{};
};

TEST_P(OpenResult, AsDocumented)
{
    const OpenCase &c = GetParam();
    ScriptedPeer peer;
    if (c.othersOpen)
        ASSERT_EQ(openOn(1, peer), 0);
    const std::vector<int32_t> before = listedIds();
    BoundPort refused;
    FullBacklog silent;
    if (c.target == OpenCase::Silent)
        ASSERT_TRUE(silent.full()) << "could not fill the listen queue";

    const char *address = c.target == OpenCase::NotAnAddress ? "controller" : "127.0.0.1";
    int32_t port = refused.port();
    if (c.target == OpenCase::Silent)
        port = silent.port();
    else if (c.target == OpenCase::SameAddress)
        port = peer.port();
    const int32_t id = c.target == OpenCase::SameId ? 1 : 2;

    testing::internal::CaptureStdout();
    int32_t rc = 0;
    if (c.target == OpenCase::NoDescriptor) {
        const NoFreeDescriptor limit;
        rc = TRX7150_Open_Device(id, address, port);
    } else {
        rc = TRX7150_Open_Device(id, address, port);
    }
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(listedIds(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OpenResult,
    ::testing::Values(
        // A loopback refusal always arrives during the wait: the socket
        // became ready without a completed connection.
        OpenCase{"RefusedDuringTheWait", OpenCase::Refused, false, -5, "add device failed\n"},
        OpenCase{"RefusedWithOthersOpen", OpenCase::Refused, true, -5, "add device failed: -5\n"},
        // Only a failure at once gives the platform's error number.
        OpenCase{"FailsAtOnce", OpenCase::NoDescriptor, false, EMFILE, "add device failed\n"},
        OpenCase{"FailsAtOnceWithOthersOpen", OpenCase::NoDescriptor, true, EMFILE, "add device failed: 24\n"},
        OpenCase{"NoAnswerWithinOneSecond", OpenCase::Silent, false, -5, "Connect Timeout\nadd device failed\n"},
        OpenCase{"NotAnAddress", OpenCase::NotAnAddress, false, EINVAL, "add device failed\n"},
        OpenCase{"SameIdOpen", OpenCase::SameId, true, -4, ""},
        OpenCase{"SameAddressOpen", OpenCase::SameAddress, true, -5, ""}),
    [](const ::testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.name); });

// Where the diagnostic lines of an open go: the same lines, on the stream
// chosen, and nothing on the other one.
struct DiagnosticsCase {
    const char *name;
    int32_t where;
    bool onStdout;
    bool onStderr;
};

class Diagnostics : public Connection, public ::testing::WithParamInterface<DiagnosticsCase> {};

TEST_P(Diagnostics, GoWhereTheCallerSaid)
{
    const DiagnosticsCase &c = GetParam();
    ScriptedPeer peer;
    BoundPort refused;
    ASSERT_EQ(TRX7150_Set_Diagnostics(c.where), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(openOn(1, peer), 0);
    EXPECT_EQ(TRX7150_Open_Device(2, "127.0.0.1", refused.port()), -5);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string lines = "Select Success\nadd device failed: -5\n";
    EXPECT_EQ(out, c.onStdout ? lines : "");
    EXPECT_EQ(err, c.onStderr ? lines : "");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Diagnostics,
    ::testing::Values(DiagnosticsCase{"Stdout", TRX7150_DIAGNOSTICS_STDOUT, true, false},
                      DiagnosticsCase{"Stderr", TRX7150_DIAGNOSTICS_STDERR, false, true},
                      DiagnosticsCase{"Off", TRX7150_DIAGNOSTICS_OFF, false, false}),
    [](const ::testing::TestParamInfo<DiagnosticsCase> &info) { return std::string(info.param.name); });

TEST_F(Connection, UnknownDiagnosticsTargetIsRefusedAndChangesNothing)
{
    ASSERT_EQ(TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_STDERR), 0);
    for (const int32_t where : {-1, 3, 1 << 20})
        EXPECT_EQ(TRX7150_Set_Diagnostics(where), TRX7150_ERR_ARGUMENT_TOO_LARGE) << where;
    ScriptedPeer peer;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(openOn(1, peer), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Select Success\n");
}

TEST_F(Connection, UnansweredConnectTimesOutAfterAboutOneSecond)
{
    FullBacklog silent;
    ASSERT_TRUE(silent.full()) << "could not fill the listen queue";
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    const int32_t rc = TRX7150_Open_Device(1, "127.0.0.1", silent.port());
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(rc, -5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Connect Timeout\nadd device failed\n");
    EXPECT_GE(elapsed, std::chrono::milliseconds(950));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
    EXPECT_EQ(listedIds(), std::vector<int32_t>{});
}

TEST_F(Connection, ConnectedSocketIsBlockingAndCloseOnExec)
{
    ScriptedPeer peer;
    ASSERT_EQ(openOn(1, peer), 0);
    const int fd = trx::find_device(1)->socket;
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

class CloseOneOfThree : public Connection, public ::testing::WithParamInterface<int> {};

TEST_P(CloseOneOfThree, OthersStayReachableInOpeningOrder)
{
    const int closed = GetParam();
    // Each remaining peer answers one version query with its own number;
    // the closed one only sees its connection end.
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    for (int i = 0; i < 3; ++i)
        peers.push_back(std::make_unique<ScriptedPeer>(
            i == closed ? std::vector<Step>{} : versionScript(static_cast<uint8_t>(0x40 + i))));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(openOn(10 + i, *peers[i]), 0);

    ASSERT_EQ(TRX7150_Close_Device(10 + closed), 0);
    EXPECT_EQ(peers[closed]->received(), Bytes{}); // the peer saw its connection end

    std::vector<int32_t> expected;
    for (int i = 0; i < 3; ++i) {
        if (i != closed)
            expected.push_back(10 + i);
    }
    EXPECT_EQ(listedIds(), expected);
    for (int i = 0; i < 3; ++i) {
        if (i != closed)
            EXPECT_EQ(firmwareOf(10 + i), 0x40u + i);
    }

    // Opened again, the id goes to the tail.
    ScriptedPeer again(versionScript(0x50));
    ASSERT_EQ(openOn(10 + closed, again), 0);
    expected.push_back(10 + closed);
    EXPECT_EQ(listedIds(), expected);
    EXPECT_EQ(firmwareOf(10 + closed), 0x50u);
}

INSTANTIATE_TEST_SUITE_P(Position, CloseOneOfThree, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == 0 ? "First"
                                                : info.param == 1 ? "Middle"
                                                                  : "Last");
                         });

} // namespace
