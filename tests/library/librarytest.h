// Helpers shared by the library's socket tests.
#ifndef TRX_TESTS_LIBRARYTEST_H
#define TRX_TESTS_LIBRARYTEST_H

#include "scriptedpeer.h"
#include "transport.h"
#include "trx7150dll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace trxtest {

// Closes whatever a test left open, so one test's connections never reach
// the next when the executable runs them in one process.
class LibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::vector<int32_t> ids;
        for (trx::device_node *n = trx::device_list; n != nullptr; n = n->next)
            ids.push_back(n->id);
        for (int32_t id : ids)
            TRX7150_Close_Device(id);
    }

    static int32_t openOn(int32_t id, const ScriptedPeer &peer)
    {
        return TRX7150_Open_Device(id, "127.0.0.1", peer.port());
    }

    static std::vector<int32_t> listedIds()
    {
        std::vector<int32_t> ids;
        for (trx::device_node *n = trx::device_list; n != nullptr; n = n->next)
            ids.push_back(n->id);
        return ids;
    }
};

// A temporary folder of the test's own, removed with its contents.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    // Writes `bytes` to path()/relative (creating one level of sub-folder)
    // and returns the full path.
    std::string write(const std::string &relative, const Bytes &bytes) const;

private:
    std::string m_path;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld;
};

} // namespace trxtest

#endif
