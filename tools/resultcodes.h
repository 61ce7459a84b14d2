#ifndef TRX7150_TOOL_RESULTCODES_H
#define TRX7150_TOOL_RESULTCODES_H

#include <QString>

// The library's result codes as the tool reports them.

// The header's name of a result code ("TRX7150_ERR_REPLY"); for a failed
// connection attempt's error number its errno name ("ECONNREFUSED").
QString resultName(int code);
// One line of words for a result code.
QString resultWords(int code);

// Exit codes of the controller commands.
enum ToolExit {
    ExitDone = 0,
    ExitUnusableInput = 1,   // a file, or an answer of the controller, could not be used
    ExitBadArguments = 2,
    ExitNoConnection = 3,    // the connection attempt failed
    ExitNotKept = 4,         // the controller answered, but does not hold what was written
    ExitFailedBase = 10,     // + N: a library call returned -N
    ExitInterrupted = 130,   // SIGINT or SIGTERM (after stopping what the command started)
};
int exitCodeForFailure(int code);

#endif
