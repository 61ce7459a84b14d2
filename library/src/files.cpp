// File download (firmware images and compiled programs) and the commands
// that act on stored programs.
#include "command.h"
#include "trx7150dll.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trx;

namespace {

class FileHandle
{
public:
    explicit FileHandle(const char *path)
        // O_NONBLOCK keeps a FIFO or device path from blocking the open;
        // only regular files are sent.
        : m_fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int fd() const { return m_fd; }

    // Exactly `count` bytes, or false on a read error or a file that ended
    // early (it shrank during the transfer).
    bool readFully(uint8_t *into, std::size_t count) const
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t k = read(m_fd, into + done, count - done);
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                return false;
            done += static_cast<std::size_t>(k);
        }
        return true;
    }

private:
    int m_fd;
};

// Reads one chunk into a data frame and exchanges it. 0, -5, -6, -9.
int32_t sendChunk(int32_t id, const FileHandle &file, frame::DownloadPhase phase, int32_t type,
                  std::size_t count)
{
    frame::Request request = frame::downloadData(phase, type, count);
    if (!file.readFully(request.bytes.data() + frame::kDownloadHeader, count))
        return -9;
    Reply reply{};
    return run(id, request, reply);
}

int32_t programCommand(int32_t id, const std::optional<frame::Request> &request)
{
    if (!request)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;
    Reply reply{};
    return run(id, *request, reply);
}

} // namespace

extern "C" {

int32_t TRX7150_Download_File(int32_t id, const char *path, int32_t type)
{
    if (path == nullptr)
        return -8;
    const char *name = frame::fileNameOf(path);
    // Type and name are checked on an empty placeholder size first, so a
    // bad argument is refused before the file is touched.
    if (!frame::downloadStart(type, 0, name))
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;

    const FileHandle file(path);
    if (file.fd() < 0)
        return -9;
    struct stat info;
    if (fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return -9;
    if (info.st_size > INT32_MAX)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;
    const std::size_t size = static_cast<std::size_t>(info.st_size);

    Reply reply{};
    if (const int32_t rc = run(id, *frame::downloadStart(type, static_cast<uint32_t>(size), name), reply))
        return rc;

    std::size_t remaining = size;
    while (remaining > frame::kDownloadChunk) {
        if (const int32_t rc = sendChunk(id, file, frame::kPhaseData, type, frame::kDownloadChunk))
            return rc;
        remaining -= frame::kDownloadChunk;
    }
    if (remaining > 0)
        return sendChunk(id, file, frame::kPhaseLast, type, remaining);
    return 0;
}

int32_t TRX7150_Start_Auto_Run(int32_t id, const char *name)
{
    if (name == nullptr)
        return -8;
    return programCommand(id, frame::startAutoRun(name));
}

int32_t TRX7150_Stop_Auto_Run(int32_t id)
{
    Reply reply{};
    return run(id, frame::stopAutoRun(), reply);
}

int32_t TRX7150_Delete_Script_File(int32_t id, const char *name)
{
    if (name == nullptr)
        return -8;
    return programCommand(id, frame::deleteScriptFile(name));
}

} // extern "C"
