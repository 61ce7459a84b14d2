#ifndef CONTROLLERRESULT_H
#define CONTROLLERRESULT_H

#include <QString>

#include "controllersession.h"

// Library results and controller commands in the operator's words. Every
// message about a request's outcome is built here, so a result reads the
// same wherever it is shown, and its number stays in brackets for support:
// "Controller: 0 Stop Fail: no complete reply from the controller (-6)".
class ControllerResult
{
public:
    // The words for a library result (TRX7150_OK, TRX7150_ERR_...), or for a
    // platform error number given by a refused connection attempt.
    static QString words(int code);
    // "<words> (<code>)".
    static QString wordsWithCode(int code);
    // The name the operator knows a command by ("Jog", "2Line Inter", ...).
    static QString commandName(ControllerSession::Command command);
    // "Controller: <id> <command> Fail: <words> (<code>)".
    static QString failure(int deviceId, ControllerSession::Command command, int code);
    // "Controller: <id> <what> Fail: <words> (<code>)" for work that is not a
    // session command (a firmware update, a connection, a close).
    static QString failure(int deviceId, const QString &what, int code);
};

#endif
