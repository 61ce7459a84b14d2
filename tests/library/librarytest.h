// Helpers shared by the library's socket tests.
#ifndef TRX_TESTS_LIBRARYTEST_H
#define TRX_TESTS_LIBRARYTEST_H

#include "scriptedpeer.h"
#include "tempdir.h"
#include "devicelist.h"
#include "trx7150dll.h"

#include <gtest/gtest.h>

#include <vector>

namespace trxtest {

// Closes whatever a test left open and puts the diagnostics back on
// standard output, so one test's connections and settings never reach the
// next when the executable runs them in one process.
class LibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t id : trx::device_list.ids())
            TRX7150_Close_Device(id);
        TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_STDOUT);
    }

    static int32_t openOn(int32_t id, const ScriptedPeer &peer)
    {
        return TRX7150_Open_Device(id, "127.0.0.1", peer.port());
    }

    static std::vector<int32_t> listedIds() { return trx::device_list.ids(); }
};

} // namespace trxtest

#endif
