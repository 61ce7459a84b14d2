// The connection of one device id, held for one exchange or one transfer.
#ifndef TRX_HELDDEVICE_H
#define TRX_HELDDEVICE_H

#include "devicelist.h"

#include <mutex>

namespace trx {

// Looks the id up and takes the entry's exchange lock, waiting while
// another call on the same id runs. Calls on other ids never wait here.
class HeldDevice
{
public:
    explicit HeldDevice(int32_t id);
    HeldDevice(const HeldDevice &) = delete;
    HeldDevice &operator=(const HeldDevice &) = delete;

    // The entry when it was found, is connected and is held; null when the
    // id is not open, its connection is broken or closed, or the calling
    // thread is inside a progress callback of a transfer on this same id
    // (it would wait for itself).
    device_node *connected() const;

    // Shuts the held connection down and marks it broken (a transfer given
    // up half way). Nothing when the id was not found or not held.
    void breakConnection() const;

    // Runs a progress callback of this entry's transfer on the calling
    // thread; calls on the same id made from inside it fail at once.
    int32_t callOut(TRX7150_Progress_Callback callback, int32_t sent, int32_t total,
                    void *user) const;

private:
    DevicePtr m_node;
    std::unique_lock<std::mutex> m_lock;
};

} // namespace trx

#endif
