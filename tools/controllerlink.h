#ifndef TRX7150_TOOL_CONTROLLERLINK_H
#define TRX7150_TOOL_CONTROLLERLINK_H

#include "resultcodes.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdint>

class CommandLine;

// One controller connection for the length of one command, and the
// command's report: in text mode the lines given to line(), with --json one
// object with "command", "controller", "ok" and the values given to set().
// A failure goes to standard error as one line (and, with --json, into the
// object as "error": call, code, name, words).
class ControllerLink
{
public:
    explicit ControllerLink(const CommandLine &commandLine);
    ~ControllerLink(); // closes the connection when it is open
    ControllerLink(const ControllerLink &) = delete;
    ControllerLink &operator=(const ControllerLink &) = delete;

    // Applies --timeout and connects. 0, or after reporting the failure
    // ExitNoConnection.
    int open();
    // Closes and connects again (after a failure has broken the
    // connection); the library's result, nothing reported.
    int32_t reopen();
    int32_t id() const { return 0; }

    // 0 for a result of 0 or more; otherwise reports the failure of call
    // and returns its exit code.
    int check(int32_t code, const char *call);
    // Reports code (negative, or a connection attempt's error number) as
    // the failure of call; returns its exit code.
    int fail(int32_t code, const char *call);
    // Reports code, the result of a failed TRX7150_Open_Device (negative,
    // or the attempt's error number); returns ExitNoConnection.
    int noConnection(int32_t code);
    // Reports a problem found in the controller's answers (not a library
    // failure); returns exitCode.
    int refuse(const QString &problem, int exitCode = ExitUnusableInput);

    void set(const QString &key, const QJsonValue &value) { m_object.insert(key, value); }
    void line(const QString &text) { m_lines << text; }
    // Prints the report; returns exitCode.
    int finish(int exitCode = 0);

private:
    int32_t connect();

    const CommandLine &m_commandLine;
    QJsonObject m_object;
    QJsonObject m_error;
    QString m_problem;
    QStringList m_lines;
    bool m_open = false;
    bool m_finished = false;
};

#endif
