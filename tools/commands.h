#ifndef TRX7150_TOOL_COMMANDS_H
#define TRX7150_TOOL_COMMANDS_H

#include <QStringList>

// Each command gets the arguments after its name, prints its own errors to
// standard error and returns the process exit code.
int compileCommand(const QStringList &args);   // compile PROGRAM.trx
int dxf2trxCommand(const QStringList &args);   // dxf2trx DRAWING.dxf [OUTPUT.trx] [--force]
int pathCommand(const QStringList &args);      // path PROGRAM.trx [--from X,Y,Z]
int rehearseCommand(const QStringList &args);  // rehearse PROGRAM.trx [--json] [--limits ...]

// Controller commands (HOST:PORT first; resultcodes.h has their exit codes).
int statusCommand(const QStringList &args);       // querycommands.cpp
int versionCommand(const QStringList &args);
int jogCommand(const QStringList &args);          // motioncommands.cpp
int moveCommand(const QStringList &args);
int stopCommand(const QStringList &args);
int homeCommand(const QStringList &args);
int outputCommand(const QStringList &args);
int paramsCommand(const QStringList &args);       // paramscommand.cpp
int downloadCommand(const QStringList &args);     // programcommands.cpp
int listCommand(const QStringList &args);
int startCommand(const QStringList &args);
int stopProgramCommand(const QStringList &args);
int deleteCommand(const QStringList &args);

#endif
