#ifndef CONNECTPROBE_H
#define CONNECTPROBE_H

#include <QByteArray>

// Why a TCP connection to address:port cannot be made, as the platform's
// error number. The library reports a refusal that arrives while it waits
// for the connection only as "no connection" (-5); one more attempt tells
// the operator whether nothing listens there, the network has no route, or
// nothing answered at all.
class ConnectProbe
{
public:
    // 0 when a connection was made (it is closed again at once), ETIMEDOUT
    // when nothing answered within timeoutMs, otherwise the connect error
    // (ECONNREFUSED, EHOSTUNREACH, ENETUNREACH, EINVAL for a text that is
    // not a dotted IPv4 address, ...).
    static int failureReason(const QByteArray &address, int port, int timeoutMs);
};

#endif
