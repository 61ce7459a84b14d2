#include "helddevice.h"

#include <mutex>

namespace trx {

namespace {

// How many progress callbacks are running on this thread (a callback may
// start a transfer on another id, whose callback then runs inside it).
thread_local int t_callbackDepth = 0;

} // namespace

HeldDevice::HeldDevice(int32_t id, Use use) : m_node(find_device(id))
{
    if (!m_node)
        return;
    const bool insideCallback = t_callbackDepth > 0;
    std::unique_lock<std::mutex> lock(m_node->turn);
    for (;;) {
        if (m_node->state.load() == kStateClosed)
            return;
        if (!m_node->held)
            break;
        if (insideCallback && m_node->heldByTransfer) {
            m_busy = true;
            return;
        }
        m_node->turnChanged.wait(lock);
    }
    m_node->held = true;
    m_node->heldByTransfer = use == Use::Transfer;
    m_held = true;
    // A callback's call waiting behind a short exchange must not go on
    // waiting behind the transfer that took the turn instead.
    if (m_node->heldByTransfer)
        m_node->turnChanged.notify_all();
}

HeldDevice::~HeldDevice()
{
    if (!m_held)
        return;
    const std::lock_guard<std::mutex> lock(m_node->turn);
    m_node->held = false;
    m_node->heldByTransfer = false;
    m_node->turnChanged.notify_all();
}

device_node *HeldDevice::connected() const
{
    if (!m_held || m_node->state.load() != kStateConnected)
        return nullptr;
    return m_node.get();
}

void HeldDevice::breakConnection() const
{
    if (m_held)
        mark_broken(m_node.get());
}

int32_t HeldDevice::callOut(TRX7150_Progress_Callback callback, int32_t sent, int32_t total,
                            void *user) const
{
    struct Depth {
        Depth() { ++t_callbackDepth; }
        ~Depth() { --t_callbackDepth; }
    } const inside;
    return callback(m_node->id, sent, total, user);
}

} // namespace trx
