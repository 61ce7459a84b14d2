#include "helddevice.h"

namespace trx {

namespace {

// The entries whose transfer's progress callback runs on this thread,
// innermost first (a callback may start a transfer on another id).
struct Reporting {
    const device_node *node;
    const Reporting *outer;
};
thread_local const Reporting *t_reporting = nullptr;

bool reportingFor(const device_node *node)
{
    for (const Reporting *r = t_reporting; r != nullptr; r = r->outer) {
        if (r->node == node)
            return true;
    }
    return false;
}

} // namespace

HeldDevice::HeldDevice(int32_t id) : m_node(find_device(id))
{
    if (m_node && !reportingFor(m_node.get()))
        m_lock = std::unique_lock<std::mutex>(m_node->io);
}

device_node *HeldDevice::connected() const
{
    if (!m_lock.owns_lock() || m_node->state.load() != kStateConnected)
        return nullptr;
    return m_node.get();
}

void HeldDevice::breakConnection() const
{
    if (m_lock.owns_lock())
        mark_broken(m_node.get());
}

int32_t HeldDevice::callOut(TRX7150_Progress_Callback callback, int32_t sent, int32_t total,
                            void *user) const
{
    const Reporting frame{m_node.get(), t_reporting};
    t_reporting = &frame;
    const int32_t answer = callback(m_node->id, sent, total, user);
    t_reporting = frame.outer;
    return answer;
}

} // namespace trx
