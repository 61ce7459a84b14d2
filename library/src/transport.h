// The process-wide list of controller connections and the byte-level
// primitives every command uses: connect, send a whole block, receive
// exactly N bytes within the reply time-out.
#ifndef TRX_TRANSPORT_H
#define TRX_TRANSPORT_H

#include <cstddef>
#include <cstdint>

namespace trx {

enum DeviceState : int32_t {
    kStateClosed = 1,     // set just before the entry is freed
    kStateConnected = 2,
    // The socket was shut down after a failed or timed-out exchange, so a
    // late reply can never be taken for the next command's. The entry stays
    // until TRX7150_Close_Device; every command on it fails at once.
    kStateBroken = 3,
};

struct device_node {
    int32_t id = 0;
    char address[16] = {};
    int32_t port = 0;
    int32_t state = kStateClosed;
    int socket = -1;
    device_node *next = nullptr;
};

// Head of the connection list, in opening order; null while nothing is open.
extern device_node *device_list;

// Default reply wait; TRX7150_REPLY_TIMEOUT_MS (a positive number of
// milliseconds) overrides it.
constexpr int kDefaultReplyTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kSendBufferSize = 1024;

// First entry with this id, or null.
device_node *find_device(int32_t id);
// Entry with this id when it is connected, otherwise null.
device_node *connected_device(int32_t id);

// A connected blocking socket in *socketOut and 0, or the failure code:
// -3 non-blocking mode failed, -4 wait failed or blocking mode failed,
// -5 time-out or no completed connection, a positive errno when the attempt
// failed at once or was refused during the wait.
int connect_device(const char *address, int32_t port, int *socketOut);

// 0; -2 nothing open; -4 id not found; -3 entry not connected; -1 the send
// failed (the entry is then shut down and marked broken).
int32_t send_to_device(int32_t id, const uint8_t *block, std::size_t length);
// Same, on an entry already looked up.
int32_t send_on(device_node *node, const uint8_t *block, std::size_t length);

// n; -2 nothing open; -4 id not found; -3 entry not connected; -1 the
// receive failed, the peer closed, or the reply wait ran out (the entry is
// then shut down and marked broken).
int32_t recv_from_device(int32_t id, uint8_t *buffer, std::size_t n);

// The reply wait in milliseconds, read from the environment on each call.
int reply_timeout_ms();

// One request/reply exchange per the common command pattern: look up and
// send (-5 on failure), receive the reply length (-6 on failure), 0.
int32_t exchange(int32_t id, const uint8_t *request, std::size_t requestLength, uint8_t *reply,
                 std::size_t replyLength);

} // namespace trx

#endif
