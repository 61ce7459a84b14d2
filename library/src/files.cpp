// File download (firmware images and compiled programs) and the commands
// that act on stored programs.
#include "command.h"
#include "trx7150dll.h"

#include <algorithm>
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
int32_t sendChunk(device_node *node, const FileHandle &file, frame::DownloadPhase phase,
                  int32_t type, std::size_t count)
{
    frame::Request request = frame::downloadData(phase, type, count);
    if (!file.readFully(request.bytes.data() + frame::kDownloadHeader, count))
        return -9;
    Reply reply{};
    return exchange(node, request.bytes.data(), request.length, reply.data(), request.replyLength);
}

// Tells the caller's callback how far the transfer has got. False when it
// asks to abandon the transfer before the whole file went out: the
// connection is then shut down like after a failed exchange, since the
// controller still waits for the rest of the file.
bool reportProgress(const HeldDevice &device, TRX7150_Progress_Callback callback, void *user,
                    std::size_t sent, std::size_t total)
{
    if (callback == nullptr)
        return true;
    const int32_t answer = device.callOut(callback, static_cast<int32_t>(sent),
                                          static_cast<int32_t>(total), user);
    if (answer == 0 || sent == total)
        return true;
    device.breakConnection();
    return false;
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

    // The connection stays held from the start frame to the last reply, so
    // no other call on this id can slip a frame in between.
    const HeldDevice device(id, HeldDevice::Use::Transfer);
    if (device.busy())
        return TRX7150_ERR_BUSY;
    device_node *node = device.connected();
    TRX7150_Progress_Callback callback = nullptr;
    void *user = nullptr;
    if (node != nullptr) {
        const std::lock_guard<std::mutex> lock(node->settings);
        callback = node->progress;
        user = node->progressUser;
    }

    const frame::Request start = *frame::downloadStart(type, static_cast<uint32_t>(size), name);
    Reply reply{};
    if (const int32_t rc = exchange(node, start.bytes.data(), start.length, reply.data(),
                                    start.replyLength))
        return rc;
    if (!reportProgress(device, callback, user, 0, size))
        return -5;

    std::size_t sent = 0;
    while (sent < size) {
        const std::size_t count = std::min(size - sent, frame::kDownloadChunk);
        const frame::DownloadPhase phase =
            sent + count < size ? frame::kPhaseData : frame::kPhaseLast;
        if (const int32_t rc = sendChunk(device.connected(), file, phase, type, count))
            return rc;
        sent += count;
        if (!reportProgress(device, callback, user, sent, size))
            return -5;
    }
    return 0;
}

int32_t TRX7150_Set_Progress_Callback(int32_t id, TRX7150_Progress_Callback callback, void *user)
{
    const DevicePtr entry = find_device(id);
    if (!entry)
        return -5;
    const std::lock_guard<std::mutex> lock(entry->settings);
    entry->progress = callback;
    entry->progressUser = callback != nullptr ? user : nullptr;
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
