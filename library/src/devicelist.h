// The process-wide list of controller connections, in opening order.
#ifndef TRX_DEVICELIST_H
#define TRX_DEVICELIST_H

#include "transport.h"

#include <memory>
#include <mutex>
#include <vector>

namespace trx {

using DevicePtr = std::shared_ptr<device_node>;

// The list's lock guards only its structure: it is never held during
// network I/O, so a connection attempt or a waiting exchange on one id never
// holds up a call on another. Entries are shared: a call holds its own
// reference, so removing an entry never frees it under a running call.
class DeviceList
{
public:
    DeviceList() = default;
    // Unload: shuts every connection down.
    ~DeviceList();
    DeviceList(const DeviceList &) = delete;
    DeviceList &operator=(const DeviceList &) = delete;

    // Reserves the id and the address for a connection attempt, appending a
    // connecting entry to the tail: 0 with *entry set, -4 when the id is
    // taken, -5 when the same address text and port are (checked entry by
    // entry in list order, reservations included). *othersOpen tells
    // whether any other connection was open.
    int32_t reserve(int32_t id, const char *address, int32_t port, DevicePtr *entry,
                    bool *othersOpen);
    // The attempt succeeded: the entry takes the socket and becomes
    // connected.
    void publish(const DevicePtr &entry, int socket);
    // The attempt failed: the reservation goes away.
    void withdraw(const DevicePtr &entry);

    // The open entry with this id (connected or broken), or null.
    DevicePtr find(int32_t id) const;
    // Unlinks the open entry with this id, shuts its socket down (a call
    // waiting on it ends at once) and marks it closed: 0, -1 when nothing is
    // open, -2 when the id is not.
    int32_t close(int32_t id);

    // The open ids in list order.
    std::vector<int32_t> ids() const;

private:
    mutable std::mutex m_lock;
    std::vector<DevicePtr> m_entries;
};

extern DeviceList device_list;

// The open entry with this id, or null.
DevicePtr find_device(int32_t id);

} // namespace trx

#endif
