#ifndef TRX7150_TOOL_INTERRUPTION_H
#define TRX7150_TOOL_INTERRUPTION_H

// SIGINT and SIGTERM as a request to end: a command that waits (a timed
// jog, a move with --wait, a download) looks at interrupted() and stops
// what it started before it exits.
void watchInterruptions();
bool interrupted();

#endif
