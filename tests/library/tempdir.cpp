/*
 * Gives a test a folder and environment settings that are undone by destructors. The TempDir
 * constructor creates the folder that write() fills, and ScopedEnv keeps the earlier value of a
 * variable until it goes out of scope.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace trxtest {

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trx-lib-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string &relative, const Bytes &bytes) const
{
    const std::filesystem::path full = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : m_name(name)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    // m_hadOld tells an unset variable from an empty one.
    const char *old = std::getenv(name);
    m_hadOld = old != nullptr;
    if (old)
        m_old = old;
    setenv(name, value, 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace trxtest
