// Temporary folders and environment settings scoped to one test.
#ifndef TRX_TESTS_TEMPDIR_H
#define TRX_TESTS_TEMPDIR_H

#include <cstdint>
#include <string>
#include <vector>

namespace trxtest {

using Bytes = std::vector<uint8_t>;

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
