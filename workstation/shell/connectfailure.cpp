/*
 * Turns the result of opening a controller into a translated sentence, splitting on sign: negative
 * codes are the library's own, positive ones the platform's error numbers.
 */
#include "connectfailure.h"

#include <QObject>

#include <cerrno>
#include <cstring>

QString ConnectFailure::reason(int code)
{
    switch (code) {
    case 0:
        return QString();
    case -1:
        return QObject::tr("WSA failed");
    case -2:
        return QObject::tr("WSA version error");
    case -3:
        return QObject::tr("set block failed");
    case -4:
        return QObject::tr("Select failed");
    case -5:
        return QObject::tr("Timed out: the controller did not answer within one second");
    case -11:
        return QObject::tr("The address is too long");
    case ECONNREFUSED:
        return QObject::tr("Refused: nothing accepts connections on this port of the address");
    case ETIMEDOUT:
        return QObject::tr("Timed out: the controller did not answer");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return QObject::tr("No route to the address: check the address and the network cable");
    case EINVAL:
        return QObject::tr("Not an IPv4 address: write it as four numbers such as 192.168.0.30");
    default:
        break;
    }
    // Positive numbers without a case of their own take the system's text, which comes in the
    // local 8-bit encoding.
    if (code > 0)
        return QObject::tr("System error %1: %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
    // Only negative codes without a case get here: -7 gives "Error code -7".
    return QObject::tr("Error code %1").arg(code);
}

QString ConnectFailure::alreadyConnected(int id)
{
    return QObject::tr("Already connected as TRX7150-%1").arg(id);
}
