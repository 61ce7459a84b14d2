// The shared library against the in-process controller simulator: a program
// download shows up in the status record, deletes by name, and a firmware
// image transfers completely.
#include "tempdir.h"
#include "trx7150dll.h"

#include <gtest/gtest.h>

#include <trxsim/simulatorserver.h>

#include <cstring>

using namespace trxtest;

namespace {

// The comparison is bounded by the slot size, so a name that fills its slot without a terminating
// zero is still compared without reading past it.
bool listed(const machine_status &status, const char *name)
{
    for (const auto &slot : status.file_name) {
        if (std::strncmp(slot, name, sizeof slot) == 0)
            return true;
    }
    return false;
}

class SimulatorEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // Port 0 lets the system pick a free port, so parallel test runs do not collide;
        // m_sim.port() then gives the client the real number.
        ASSERT_TRUE(m_sim.start("127.0.0.1", 0, &error)) << error;
        ASSERT_EQ(TRX7150_Open_Device(1, "127.0.0.1", m_sim.port()), 0);
    }
    void TearDown() override
    {
        // The device is closed while the simulator is still up. gtest also runs TearDown after a
        // fatal failure in SetUp, so the device may never have been opened here.
        TRX7150_Close_Device(1);
        m_sim.stop();
    }

    trxsim::SimulatorServer m_sim;
    TempDir m_dir;
};

TEST_F(SimulatorEndToEnd, ProgramDownloadIsListedAndDeleted)
{
    // Three 20-byte program records.
    Bytes program(60);
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<uint8_t>(i);
    const std::string path = m_dir.write("programs/square.elo", program);

    ASSERT_EQ(TRX7150_Download_File(1, path.c_str(), 2), 0);
    machine_status status{};
    ASSERT_EQ(TRX7150_Get_Machine_Status(1, &status), 0);
    EXPECT_TRUE(listed(status, "square.elo"));

    ASSERT_EQ(TRX7150_Delete_Script_File(1, "square.elo"), 0);
    ASSERT_EQ(TRX7150_Get_Machine_Status(1, &status), 0);
    EXPECT_FALSE(listed(status, "square.elo"));
}

TEST_F(SimulatorEndToEnd, FirmwareImageOf100kBTransfers)
{
    Bytes image(100 * 1024);
    // The pattern repeats only every 256 bytes, which does not divide 1000, so neighbouring data
    // frames differ and a swapped or repeated one shows up in the comparison.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 31 + 7);
    const std::string path = m_dir.write("firmware.bin", image);

    // Forgets the requests made while opening the device, so that the count below begins with the
    // start frame.
    m_sim.clearRequests();
    EXPECT_EQ(TRX7150_Download_File(1, path.c_str(), 1), 0);

    // Start frame, 102 full data frames, and the last 400 bytes.
    const auto requests = m_sim.requests();
    // 100 * 1024 is 102400 bytes, or 102 frames of 1000 plus 400, giving 104 requests in all.
    ASSERT_EQ(requests.size(), 1u + 102u + 1u);
    EXPECT_EQ(requests.front().size(), 8u);
    EXPECT_EQ(requests.back().size(), 408u);
    Bytes carried;
    // Skips the start frame and the 8 bytes ahead of the data in every later frame; what is left
    // must join up to the image.
    for (std::size_t i = 1; i < requests.size(); ++i)
        carried.insert(carried.end(), requests[i].begin() + 8, requests[i].end());
    EXPECT_EQ(carried, image);
}

} // namespace
