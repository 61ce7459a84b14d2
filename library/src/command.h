// Shared by the command units: one request/reply exchange of a built frame.
#ifndef TRX_COMMAND_H
#define TRX_COMMAND_H

#include "frame.h"
#include "transport.h"

namespace trx {

using Reply = std::array<uint8_t, frame::kCapacity>;

// 0, -5 (not open, not connected, or the send failed), -6 (reply incomplete).
inline int32_t run(int32_t id, const frame::Request &request, Reply &reply)
{
    return exchange(id, request.bytes.data(), request.length, reply.data(), request.replyLength);
}

// Status read and jog: the request goes out only on a connected entry and a
// send error is not looked at; the receive decides, so an unknown, closed or
// broken id gives -6 rather than -5. 0 or -6.
inline int32_t runReceiveDecides(int32_t id, const frame::Request &request, Reply &reply)
{
    if (device_node *node = connected_device(id))
        send_on(node, request.bytes.data(), request.length);
    if (recv_from_device(id, reply.data(), request.replyLength)
        != static_cast<int32_t>(request.replyLength))
        return -6;
    return 0;
}

} // namespace trx

#endif
