// The simulator's request framing and the controller behind it: the input
// is cut into requests the way the server cuts its byte stream, each
// request is answered by one controller, and the clock moves a little
// between requests so that motions started from odd numbers run.
//
// Requests whose length the frame does not carry (names, unknown codes)
// are framed by time on the wire; here the byte after their head tells how
// many more bytes belong to them.
#include "trxsim/controller.h"
#include "trxsim/wireformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using trxsim::Controller;
using trxsim::WireFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Controller controller;
    std::vector<uint8_t> inbox(data, data + size);
    size_t at = 0;
    int requests = 0;
    while (at < inbox.size() && requests < 200) {
        const uint8_t *p = inbox.data() + at;
        const size_t have = inbox.size() - at;
        const WireFormat::Need need = WireFormat::requestNeed(p, have);
        size_t length = 0;
        bool valid = true;
        switch (need.kind) {
        case WireFormat::Need::More:
            if (need.length <= have)
                std::abort(); // asks for bytes it already has: the server would wait for ever
            return 0;          // the stream ends inside a request
        case WireFormat::Need::Complete:
            if (need.length == 0 || need.length > WireFormat::MaxFrame)
                std::abort(); // no request is longer than a frame
            if (need.length > have)
                return 0; // the server would read on; the stream ends here
            length = need.length;
            break;
        case WireFormat::Need::NameTail:
        case WireFormat::Need::Invalid: {
            valid = need.kind == WireFormat::Need::NameTail;
            const size_t head = valid ? need.length : 1;
            if (head > have)
                return 0;
            const size_t tail = head < have ? p[head] : 0;
            length = std::min({head + tail, have, WireFormat::MaxFrame});
            break;
        }
        }
        if (length == 0 || length > have)
            std::abort();
        std::vector<uint8_t> request(p, p + length);
        at += length;
        ++requests;
        if (!valid)
            continue;
        const std::vector<uint8_t> reply = controller.handle(request, requests % 3);
        if (reply.size() != WireFormat::replyLength(request))
            std::abort(); // every reply has exactly the length the protocol gives
        controller.advance(0.01);
        (void)controller.statusRecord();
    }
    return 0;
}
