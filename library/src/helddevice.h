// The connection of one device id, held for one exchange or one transfer.
#ifndef TRX_HELDDEVICE_H
#define TRX_HELDDEVICE_H

#include "devicelist.h"

namespace trx {

// Looks the id up and takes the entry's turn, waiting while another call on
// the same id holds it. Calls on other ids never wait here. The wait ends
// at once when the id is closed, and, for a call made from inside a
// progress callback, when the turn is held by a file transfer (which may
// itself be waiting for a callback: waiting for it could never end).
class HeldDevice
{
public:
    enum class Use { Exchange, Transfer };

    explicit HeldDevice(int32_t id, Use use = Use::Exchange);
    ~HeldDevice();
    HeldDevice(const HeldDevice &) = delete;
    HeldDevice &operator=(const HeldDevice &) = delete;

    // The call was made from inside a progress callback and the id is held
    // by a transfer: the caller returns TRX7150_ERR_BUSY, nothing was sent.
    bool busy() const { return m_busy; }

    // The entry when it was found, is connected and is held; null when the
    // id is not open, was closed while the call waited, its connection is
    // broken, or the call is busy().
    device_node *connected() const;

    // Shuts the held connection down and marks it broken (a transfer given
    // up half way). Nothing when the id was not found or not held.
    void breakConnection() const;

    // Runs a progress callback of this entry's transfer on the calling
    // thread; calls made from inside it never wait for a transfer.
    int32_t callOut(TRX7150_Progress_Callback callback, int32_t sent, int32_t total,
                    void *user) const;

private:
    DevicePtr m_node;
    bool m_held = false;
    bool m_busy = false;
};

} // namespace trx

#endif
