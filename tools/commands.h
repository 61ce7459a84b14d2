#ifndef TRX7150_TOOL_COMMANDS_H
#define TRX7150_TOOL_COMMANDS_H

#include <QStringList>

// Each command gets the arguments after its name, prints its own errors to
// standard error and returns the process exit code.
int compileCommand(const QStringList &args);   // compile PROGRAM.trx
int dxf2trxCommand(const QStringList &args);   // dxf2trx DRAWING.dxf [OUTPUT.trx] [--force]

#endif
