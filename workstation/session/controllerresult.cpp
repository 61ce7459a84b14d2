/*
 * Turns result codes and commands into translated text, and joins them into failure messages. Both
 * failure() overloads end in the one that takes a text, which gets its reason from wordsWithCode()
 * and through that from words(). Nothing is stored: the texts are looked up on each call, so they
 * follow the translator installed at that moment.
 */
#include "controllerresult.h"

#include <QObject>

#include <cerrno>
#include <cstring>

#include "trx7150dll.h"

// Takes library codes and errno values in one switch; the sign matters only for codes without a
// case of their own.
QString ControllerResult::words(int code)
{
    switch (code) {
    case TRX7150_OK:
        return QObject::tr("done");
    case TRX7150_ERR_SOCKET_STARTUP:
        return QObject::tr("the connection could not be started, or nothing was open");
    case TRX7150_ERR_SOCKET_VERSION:
        return QObject::tr("the controller is not connected under this id");
    case TRX7150_ERR_SOCKET_MODE:
        return QObject::tr("the connection could not be set up");
    case TRX7150_ERR_OPEN:
        return QObject::tr("already connected, or the controller did not answer the connection");
    case TRX7150_ERR_SEND:
        return QObject::tr("not sent: the link to the controller is down");
    case TRX7150_ERR_REPLY:
        return QObject::tr("no complete reply from the controller");
    case TRX7150_ERR_ECHO:
        return QObject::tr("the controller answered another command");
    case TRX7150_ERR_NULL_POINTER:
        return QObject::tr("a value the request needs is missing");
    case TRX7150_ERR_FILE:
        return QObject::tr("the file cannot be read");
    case TRX7150_ERR_RS485_LENGTH:
        return QObject::tr("the RS-485 data is too long");
    case TRX7150_ERR_ARGUMENT_TOO_LARGE:
        return QObject::tr("a value does not fit the request");
    case TRX7150_ERR_NOT_SUPPORTED:
        return QObject::tr("not supported by this controller");
    case TRX7150_ERR_BUSY:
        return QObject::tr("busy: a transfer holds the connection");
    // This case and the next are errno values, worded here for the operator instead of taking the
    // system's text.
    case ECONNREFUSED:
        return QObject::tr("refused: nothing accepts connections on this port of the address");
    case ETIMEDOUT:
        return QObject::tr("timed out: the controller did not answer");
    default:
        break;
    }
    // Other positive codes, EHOSTUNREACH for example, are read as errno values. strerror() answers
    // in the local encoding, hence fromLocal8Bit(). Zero and negative codes without a case must
    // not reach it and fall through to the unknown result.
    if (code > 0)
        return QObject::tr("system error: %1").arg(QString::fromLocal8Bit(std::strerror(code)));
    return QObject::tr("unknown result");
}

QString ControllerResult::wordsWithCode(int code)
{
    return QStringLiteral("%1 (%2)").arg(words(code)).arg(code);
}

QString ControllerResult::commandName(ControllerSession::Command command)
{
    using C = ControllerSession::Command;
    // Without a default case, compilers can warn when a new command has no name here; a value
    // outside the enum gives an empty string.
    switch (command) {
    case C::Jog:
        return QObject::tr("Jog");
    case C::Home:
        return QObject::tr("Home");
    case C::Stop:
        return QObject::tr("Stop");
    case C::Pause:
        return QObject::tr("Pause");
    case C::Resume:
        return QObject::tr("Resume");
    case C::Line2:
        return QObject::tr("2Line Inter");
    case C::Line3:
        return QObject::tr("3Line Inter");
    case C::Arc2:
        return QObject::tr("2Arc Inter");
    case C::Output:
        return QObject::tr("Output");
    case C::ReadParameters:
        return QObject::tr("Para Read");
    case C::WriteParameters:
        return QObject::tr("Para Set");
    case C::ReadVersion:
        return QObject::tr("Version Read");
    case C::Download:
        return QObject::tr("Download");
    case C::StartProgram:
        return QObject::tr("Start");
    case C::StopProgram:
        return QObject::tr("Program Stop");
    case C::DeleteProgram:
        return QObject::tr("Delete");
    case C::AllStop:
        return QObject::tr("All Stop");
    }
    return QString();
}

QString ControllerResult::failure(int deviceId, ControllerSession::Command command, int code)
{
    return failure(deviceId, commandName(command), code);
}

QString ControllerResult::failure(int deviceId, const QString &what, int code)
{
    // The id fills %1 first. The two texts then go in with one arg() call, which replaces %2 and
    // %3 in a single pass, so a percent sign and digit inside what is not taken for a place
    // marker. Device 2, "Jog" and -5 end as "Controller: 2 Jog Fail: not sent: the link to the
    // controller is down (-5)".
    return QObject::tr("Controller: %1 %2 Fail: %3").arg(deviceId).arg(what, wordsWithCode(code));
}
