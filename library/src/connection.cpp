// Opening and closing controller connections.
#include "transport.h"
#include "trx7150dll.h"

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace trx;

namespace {

// Address texts must fit the 16-byte field with their terminator.
constexpr std::size_t kMaxAddressLength = sizeof(device_node::address) - 1;

void appendToList(device_node *node)
{
    if (device_list == nullptr) {
        device_list = node;
        return;
    }
    device_node *tail = device_list;
    while (tail->next != nullptr)
        tail = tail->next;
    tail->next = node;
}

} // namespace

extern "C" {

int32_t TRX7150_Open_Device(int32_t id, const char *address, int32_t port)
{
    if (address == nullptr)
        return -8;
    if (std::strlen(address) > kMaxAddressLength)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;

    for (device_node *node = device_list; node != nullptr; node = node->next) {
        if (node->id == id)
            return -4;
        if (std::strcmp(node->address, address) == 0 && node->port == port)
            return -5;
    }

    const bool othersOpen = device_list != nullptr;
    auto *node = new device_node;
    node->id = id;
    std::memcpy(node->address, address, std::strlen(address));
    node->port = port;

    int fd = -1;
    const int code = connect_device(address, port, &fd);
    if (code != 0) {
        if (othersOpen)
            std::printf("add device failed: %d\n", code);
        else
            std::printf("add device failed\n");
        std::fflush(stdout);
        delete node;
        return code;
    }
    node->socket = fd;
    node->state = kStateConnected;
    appendToList(node);
    return 0;
}

int32_t TRX7150_Close_Device(int32_t id)
{
    if (device_list == nullptr)
        return -1;
    device_node *previous = nullptr;
    for (device_node *node = device_list; node != nullptr; previous = node, node = node->next) {
        if (node->id != id)
            continue;
        if (node->state == kStateConnected)
            shutdown(node->socket, SHUT_RDWR);
        if (node->socket >= 0)
            close(node->socket);
        node->state = kStateClosed;
        if (previous == nullptr)
            device_list = node->next;
        else
            previous->next = node->next;
        delete node;
        return 0;
    }
    return -2;
}

} // extern "C"
