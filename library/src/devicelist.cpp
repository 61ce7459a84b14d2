#include "devicelist.h"

#include <cstring>
#include <sys/socket.h>

namespace trx {

DeviceList device_list;

namespace {

bool isOpen(const device_node &node)
{
    return node.state.load() != kStateConnecting;
}

// Marks the entry closed, shuts its socket down (a call in a reply wait
// ends at once) and wakes the calls waiting for their turn on it (they
// fail at once, whatever the call holding the turn is doing).
void shutDown(device_node &node)
{
    if (node.state.exchange(kStateClosed) == kStateConnected)
        shutdown(node.socket, SHUT_RDWR);
    wake_waiters(&node);
}

} // namespace

DeviceList::~DeviceList()
{
    for (const DevicePtr &entry : m_entries) {
        if (isOpen(*entry))
            shutDown(*entry);
    }
}

int32_t DeviceList::reserve(int32_t id, const char *address, int32_t port, DevicePtr *entry,
                            bool *othersOpen)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    bool anyOpen = false;
    for (const DevicePtr &node : m_entries) {
        if (node->id == id)
            return -4;
        if (std::strcmp(node->address, address) == 0 && node->port == port)
            return -5;
        anyOpen = anyOpen || isOpen(*node);
    }
    *othersOpen = anyOpen;
    *entry = std::make_shared<device_node>(id, address, port);
    m_entries.push_back(*entry);
    return 0;
}

void DeviceList::publish(const DevicePtr &entry, int socket)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    entry->socket = socket;
    entry->state = kStateConnected;
}

void DeviceList::withdraw(const DevicePtr &entry)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (*it == entry) {
            m_entries.erase(it);
            return;
        }
    }
}

DevicePtr DeviceList::find(int32_t id) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const DevicePtr &node : m_entries) {
        if (node->id == id)
            return isOpen(*node) ? node : nullptr;
    }
    return nullptr;
}

int32_t DeviceList::close(int32_t id)
{
    DevicePtr removed;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        bool anyOpen = false;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!isOpen(**it))
                continue;
            anyOpen = true;
            if ((*it)->id == id) {
                removed = *it;
                m_entries.erase(it);
                break;
            }
        }
        if (!anyOpen)
            return -1;
        if (!removed)
            return -2;
    }
    // The descriptor itself is closed when the last call using the entry
    // lets go of it.
    shutDown(*removed);
    return 0;
}

std::vector<int32_t> DeviceList::ids() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<int32_t> ids;
    for (const DevicePtr &node : m_entries) {
        if (isOpen(*node))
            ids.push_back(node->id);
    }
    return ids;
}

DevicePtr find_device(int32_t id)
{
    return device_list.find(id);
}

} // namespace trx
