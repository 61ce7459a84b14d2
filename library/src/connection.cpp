// Opening and closing controller connections.
#include "devicelist.h"
#include "transport.h"
#include "trx7150dll.h"

#include <cstdio>
#include <cstring>

using namespace trx;

namespace {

// Address texts must fit the 16-byte field with their terminator.
constexpr std::size_t kMaxAddressLength = sizeof(device_node::address) - 1;

} // namespace

extern "C" {

int32_t TRX7150_Open_Device(int32_t id, const char *address, int32_t port)
{
    if (address == nullptr)
        return -8;
    if (std::strlen(address) > kMaxAddressLength)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;

    // The id and the address are taken before connecting, so two threads
    // opening the same id or address at once cannot both succeed; the list
    // is not locked during the attempt itself.
    DevicePtr entry;
    bool othersOpen = false;
    if (const int32_t duplicate = device_list.reserve(id, address, port, &entry, &othersOpen))
        return duplicate;

    int fd = -1;
    const int code = connect_device(address, port, &fd);
    if (code != 0) {
        device_list.withdraw(entry);
        if (othersOpen) {
            char line[40];
            std::snprintf(line, sizeof line, "add device failed: %d", code);
            diagnostic(line);
        } else {
            diagnostic("add device failed");
        }
        return code;
    }
    device_list.publish(entry, fd);
    return 0;
}

int32_t TRX7150_Close_Device(int32_t id)
{
    return device_list.close(id);
}

} // extern "C"
