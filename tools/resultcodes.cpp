/*
 * Turns the integer results of library calls and connection attempts into a name, a line of words
 * and a process exit code. One constant table, searched by find(), serves both resultName() and
 * resultWords(). A code missing from it is read as an errno value when positive and as unknown
 * otherwise. exitCodeForFailure() does not use the table and goes by sign and range alone.
 */
#include "resultcodes.h"

#include "trx7150dll.h"

#include <cerrno>
#include <cstring>

namespace {

struct Code {
    int value;
    const char *name;
    const char *words;
};

// #name turns the identifier into text as written, without expanding it, so the printed name
// cannot drift from the constant it stands beside.
#define TRX_CODE(name, words) {name, #name, words}
const Code codes[] = {
    TRX_CODE(TRX7150_OK, "done"),
    TRX_CODE(TRX7150_AXIS_IS_STOPPED, "the axis stands still"),
    TRX_CODE(TRX7150_ERR_SOCKET_STARTUP, "the socket layer did not start, nothing is open, or the status reply has a wrong head"),
    TRX_CODE(TRX7150_ERR_SOCKET_VERSION, "the socket layer has the wrong version, or the device id is not open"),
    TRX_CODE(TRX7150_ERR_SOCKET_MODE, "the socket could not be switched to non-blocking mode"),
    TRX_CODE(TRX7150_ERR_OPEN, "the device id is already open, or the connection attempt failed"),
    TRX_CODE(TRX7150_ERR_SEND, "the controller is not connected, or the request could not be sent"),
    TRX_CODE(TRX7150_ERR_REPLY, "the controller's reply did not arrive complete"),
    TRX_CODE(TRX7150_ERR_ECHO, "the controller's reply does not echo the request"),
    TRX_CODE(TRX7150_ERR_NULL_POINTER, "a required argument is missing"),
    TRX_CODE(TRX7150_ERR_FILE, "the file cannot be read"),
    TRX_CODE(TRX7150_ERR_RS485_LENGTH, "the RS-485 data is longer than 1018 bytes"),
    TRX_CODE(TRX7150_ERR_ARGUMENT_TOO_LARGE, "an argument does not fit the request frame"),
    TRX_CODE(TRX7150_ERR_NOT_SUPPORTED, "the controller does not support this command"),
    TRX_CODE(TRX7150_ERR_BUSY, "the device is busy with a transfer"),
};
#undef TRX_CODE

// Returns the first matching entry, or nullptr, which sends the callers to their errno or unknown
// wording.
const Code *find(int code)
{
    for (const Code &c : codes) {
        if (c.value == code)
            return &c;
    }
    return nullptr;
}

// The errno names a connection attempt can give; others are shown as E<n>.
const char *errnoName(int code)
{
    switch (code) {
    case ECONNREFUSED: return "ECONNREFUSED";
    case ENETUNREACH: return "ENETUNREACH";
    case EHOSTUNREACH: return "EHOSTUNREACH";
    case ETIMEDOUT: return "ETIMEDOUT";
    case EINVAL: return "EINVAL";
    case EADDRNOTAVAIL: return "EADDRNOTAVAIL";
    case ECONNRESET: return "ECONNRESET";
    default: return nullptr;
    }
}

} // namespace

QString resultName(int code)
{
    if (const Code *c = find(code))
        return QString::fromLatin1(c->name);
    if (code > 0) {
        // A null name means the number has no case above; 9999, for instance, is shown as "E9999".
        const char *name = errnoName(code);
        return name ? QString::fromLatin1(name) : QStringLiteral("E%1").arg(code);
    }
    return QStringLiteral("TRX7150_ERR_UNKNOWN(%1)").arg(code);
}

QString resultWords(int code)
{
    if (const Code *c = find(code))
        return QString::fromLatin1(c->words);
    if (code > 0)
        return QStringLiteral("the connection failed: ") + QString::fromLocal8Bit(std::strerror(code));
    return QStringLiteral("unknown result code %1").arg(code);
}

// Meant for failures only: 0 would also give 109. A code of -7 gives 10 + 7 = 17 and -99 gives
// 109, a value shared with -100 and everything below.
int exitCodeForFailure(int code)
{
    if (code > 0)
        return ExitNoConnection;
    // -1 .. -99 map one to one; anything stranger is still a failure.
    return code < 0 && code > -100 ? ExitFailedBase - code : ExitFailedBase + 99;
}
