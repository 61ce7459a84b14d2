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

} // namespace trx

#endif
