// Shared by the command units: one request/reply exchange of a built frame.
#ifndef TRX_COMMAND_H
#define TRX_COMMAND_H

#include "frame.h"
#include "helddevice.h"
#include "transport.h"

namespace trx {

using Reply = std::array<uint8_t, frame::kCapacity>;

// 0, -5 (not open, not connected, or the send failed), -6 (reply incomplete),
// -13 (called from a progress callback while a transfer holds the id).
// The id's connection is held from the send to the end of the reply.
inline int32_t run(int32_t id, const frame::Request &request, Reply &reply)
{
    const HeldDevice device(id);
    if (device.busy())
        return TRX7150_ERR_BUSY;
    return exchange(device.connected(), request.bytes.data(), request.length, reply.data(),
                    request.replyLength);
}

// Status read and jog: the request goes out only on a connected entry and a
// send error is not looked at; the receive decides, so an unknown, closed or
// broken id gives -6 rather than -5. 0, -6 or -13 (as run()).
inline int32_t runReceiveDecides(int32_t id, const frame::Request &request, Reply &reply)
{
    const HeldDevice device(id);
    if (device.busy())
        return TRX7150_ERR_BUSY;
    device_node *node = device.connected();
    if (node == nullptr)
        return -6;
    send_on(node, request.bytes.data(), request.length);
    if (recv_on(node, reply.data(), request.replyLength)
        != static_cast<int32_t>(request.replyLength))
        return -6;
    return 0;
}

} // namespace trx

#endif
