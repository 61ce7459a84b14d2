// One controller connection and the byte-level primitives every command
// uses: connect, send a whole block, receive exactly N bytes within the
// reply time-out.
#ifndef TRX_TRANSPORT_H
#define TRX_TRANSPORT_H

#include "trx7150dll.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace trx {

enum DeviceState : int32_t {
    // Reserved by TRX7150_Open_Device while it connects: the id and the
    // address count as taken, but no command or close sees the entry yet.
    kStateConnecting = 0,
    // Closed by TRX7150_Close_Device (or at unload); a call still running on
    // the entry fails and lets go of it.
    kStateClosed = 1,
    kStateConnected = 2,
    // The socket was shut down after a failed or timed-out exchange, so a
    // late reply can never be taken for the next command's. The entry stays
    // until TRX7150_Close_Device; every command on it fails at once.
    kStateBroken = 3,
};

// One controller connection. The connection list and every call running on
// the entry share its ownership; the descriptor is closed when the last of
// them lets go, so it is never reused while a call still uses it.
struct device_node {
    device_node(int32_t deviceId, const char *addressText, int32_t devicePort);
    ~device_node();
    device_node(const device_node &) = delete;
    device_node &operator=(const device_node &) = delete;

    const int32_t id;
    char address[16] = {};
    const int32_t port;
    std::atomic<int32_t> state{kStateConnecting};
    // Set once, under the list's lock, before the entry becomes connected.
    int socket = -1;

    // Whose turn it is on the connection (HeldDevice): one call holds it
    // for a whole request/reply exchange, or for a whole file transfer, so
    // two calls on one id never interleave their frames. The flags are
    // guarded by `turn`; `turnChanged` wakes the calls waiting for their
    // turn when it is given back, when a transfer takes it, and when the
    // entry is closed.
    std::mutex turn;
    std::condition_variable turnChanged;
    bool held = false;
    bool heldByTransfer = false;

    // The progress callback of file transfers, guarded by `settings`.
    std::mutex settings;
    TRX7150_Progress_Callback progress = nullptr;
    void *progressUser = nullptr;
};

// Default reply wait; TRX7150_REPLY_TIMEOUT_MS (a positive number of
// milliseconds) overrides it.
constexpr int kDefaultReplyTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kSendBufferSize = 1024;

// Writes one line of the connection diagnostics where
// TRX7150_Set_Diagnostics sends them (standard output unless changed).
void diagnostic(const char *line);

// A connected blocking socket in *socketOut and 0, or the failure code:
// -3 non-blocking mode failed, -4 wait failed or blocking mode failed,
// -5 time-out or no completed connection (refused or unreachable during the
// wait included), a positive errno when the attempt failed at once.
int connect_device(const char *address, int32_t port, int *socketOut);

// Shuts the socket down so nothing more is read from it or written to it
// and marks a connected entry broken (a closed one stays closed). Safe from
// any thread; the descriptor stays open until the entry is freed.
void mark_broken(device_node *node);

// Wakes every call waiting for its turn on the entry, so that it looks at
// the entry's state again (called after the state changed to closed).
void wake_waiters(device_node *node);

// The caller holds the entry's turn. 0, or -1 when the send failed (the entry is
// then shut down and marked broken).
int32_t send_on(device_node *node, const uint8_t *block, std::size_t length);

// The caller holds the entry's turn. n, or -1 when the receive failed, the peer
// closed, or the reply wait ran out (the entry is then shut down and marked
// broken).
int32_t recv_on(device_node *node, uint8_t *buffer, std::size_t n);

// The reply wait in milliseconds, read from the environment on each call.
int reply_timeout_ms();

// One request/reply exchange per the common command pattern on an entry
// held by the caller (null: not open or not connected): -5 when there is no
// entry or the send fails, -6 when the reply is incomplete, 0.
int32_t exchange(device_node *node, const uint8_t *request, std::size_t requestLength,
                 uint8_t *reply, std::size_t replyLength);

} // namespace trx

#endif
