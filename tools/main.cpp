// trx7150-tool: the workstation's program compiler and DXF import, and the
// controller's commands, on the command line. Exit codes in printHelp().
#include "commands.h"
#include "trxversion.h"

#include "trx7150dll.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// One row of the tables below, which serve both dispatch and help: findCommand() picks a row by
// its name, main() calls its function, and the help prints its texts. A new command therefore
// needs a row here and a function declared in commands.h.
struct Command {
    const char *name;
    const char *usage;       // arguments after the name
    // Printed as it stands after an indent of six spaces, which covers the first line only; any
    // indent of later lines has to be part of the text.
    const char *description;
    // Does not get the command's name, so two rows sharing one function could not be told apart by
    // it.
    int (*run)(const QStringList &args);
};

// Each block is present only when the build defines its macro. Without it the command is missing
// from the help and is answered as unknown, and since nothing here refers to its function, this
// table does not need that function at link time. At least one of the macros has to be defined,
// because standard C++ has no empty arrays.
const Command fileCommands[] = {
#ifdef TRX_TOOL_COMPILE
    {"compile", "PROGRAM.trx [--travel-height Z --work-height Z]",
     "write PROGRAM.elo beside the program (the same bytes as \"Compile\"); a program of more\n"
     "than 65,536 rows in parts, PROGRAM.elo, PROGRAM_p2.elo, ... (run one after the other),\n"
     "ending after lifts to the travel height (default 6, work 10: travel below work means +Z down)",
     compileCommand},
#endif
#ifdef TRX_TOOL_DXF
    {"dxf2trx",
     "DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE] [--parts]\n"
     "      [--direction keep|ccw-outside|cw-outside] [--kerf WIDTH] [--lead-in LENGTH]\n"
     "      [--lead-out LENGTH] [--lead-arc] [--tabs N --tab-width WIDTH]\n"
     "      [--place world|lower-left|centre] [--offset X,Y]",
     "turn a drawing into a program (the same bytes as \"OpenDXF\" with the same options);\n"
     "      OUTPUT defaults to DRAWING.trx; an existing OUTPUT is only replaced with --force;\n"
     "      ellipses and splines are cut as lines within TOLERANCE (default 0.01);\n"
     "      --parts cuts holes before the parts that hold them; --direction turns contours;\n"
     "      --kerf offsets contours by half of WIDTH towards the scrap side;\n"
     "      leads lie on the scrap side; tabs are gaps left on outer contours;\n"
     "      --place and --offset move the drawing (default: where it is drawn)",
     dxf2trxCommand},
#endif
#ifdef TRX_TOOL_MODEL
    {"path", "PROGRAM.trx [--from X,Y,Z]",
     "print the tool path the motion model gives as CSV, \"t,x,y,z,row\": t in seconds of\n"
     "      modelled time, a line every 10 ms and at every motion's start and end, row the\n"
     "      program row (from 1) of the motion started last; the axes start at 0,0,0 or\n"
     "      at --from",
     pathCommand},
    {"rehearse", "PROGRAM.trx [--json] [--limits XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX] [--from X,Y,Z]",
     "run the program on the motion model and print its run time and findings: cells\n"
     "      that cannot be read, rows the controller refuses, soft limits met (row and\n"
     "      axis; no limits unless --limits), endless loops and waits that never end",
     rehearseCommand},
#endif
};

// These commands do not depend on a build macro. The defaults, ranges and field names quoted in
// the texts are only words for the reader: the commands' own code decides them, so a change there
// has to be repeated here.
const Command controllerCommands[] = {
    {"status", "HOST:PORT", "positions, speeds, axis states, limits, inputs, mode and stored programs",
     statusCommand},
    {"version", "HOST:PORT", "firmware version, library version and serial number", versionCommand},
    {"jog", "HOST:PORT AXIS SPEED [--acc A] [--dec D] [--for SECONDS]",
     "move AXIS (X, Y, Z) continuously at SPEED, the other way for a negative SPEED;\n"
     "      the axis keeps moving after the tool has ended, until\n"
     "      'trx7150-tool stop HOST:PORT AXIS' (printed as the tool ends) or a limit;\n"
     "      with --for the tool jogs for SECONDS and stops the axis itself (also on Ctrl-C)",
     jogCommand},
    {"move", "HOST:PORT AXIS DISTANCE SPEED [--absolute] [--acc A] [--dec D] [--wait]",
     "move AXIS by DISTANCE (to the position with --absolute); --wait waits until it\n"
     "      stands still (Ctrl-C stops the axis)",
     moveCommand},
    {"stop", "HOST:PORT AXIS|all [--now]",
     "stop one axis or all three (decelerating; --now at once); retried on a new\n"
     "      connection until the controller acknowledges it",
     stopCommand},
    {"home", "HOST:PORT AXIS [--speed S] [--acc A] [--fall F] [--direction 1|2] [--wait]",
     "home AXIS (defaults: speed 50, acceleration 200, fall 5, direction 1)", homeCommand},
    {"output", "HOST:PORT OUTPUT on|off",
     "switch output OUTPUT (0-127: the numbers the controller's reply can confirm;\n"
     "      the controller's own outputs are OUT0-OUT3, 0-3)",
     outputCommand},
    {"params", "get HOST:PORT | set HOST:PORT FIELD=VALUE...",
     "read or change the controller's parameters (fields: id, rs232_baud, rs485_baud,\n"
     "      ip, port, div, lead, soft_limit_max, soft_limit_min, home_time; three values\n"
     "      X,Y,Z as div=1600,1600,800 or one as div.z=800); set reads the parameters,\n"
     "      changes the fields given, writes them only when the whole record passes the\n"
     "      workstation's checks (ip a dotted IPv4 address, port 1-65535), then reads\n"
     "      them back and compares",
     paramsCommand},
    {"download", "HOST:PORT FILE [--firmware] [--progress]",
     "store a compiled program (FILE.elo, name at most 29 bytes) on the controller, or\n"
     "      with --firmware send a firmware image; --progress prints progress on standard\n"
     "      error; Ctrl-C abandons the transfer (nothing is stored)",
     downloadCommand},
    {"list", "HOST:PORT", "the names of the stored programs", listCommand},
    {"start", "HOST:PORT NAME", "run the stored program NAME", startCommand},
    {"stop-program", "HOST:PORT", "stop the running program", stopProgramCommand},
    {"delete", "HOST:PORT NAME", "delete the stored program NAME", deleteCommand},
};

// Prints the rows from begin up to but not including end, so that tables of different lengths can
// share it.
void printCommands(QTextStream &out, const Command *begin, const Command *end)
{
    for (const Command *c = begin; c != end; ++c)
        out << "  " << c->name << ' ' << c->usage << "\n      " << c->description << "\n";
}

// The command lists come from the tables and follow them by themselves, but the options and exit
// codes are written out by hand and must be kept in step with the code. Codes for library failures
// are 10 plus the size of the negative result: -5 gives 15, -13 gives 23.
void printHelp()
{
    QTextStream out(stdout);
    out << "usage: trx7150-tool COMMAND ARGUMENTS...\n"
           "       trx7150-tool COMMAND --help\n"
           "       trx7150-tool --help | --version\n\n"
           "Compiles motion programs and converts DXF drawings as the workstation does, and\n"
           "drives a controller at HOST:PORT (dotted IPv4 address).\n\n"
           "commands on files:\n";
    printCommands(out, std::begin(fileCommands), std::end(fileCommands));
    out << "\ncommands on a controller (HOST:PORT first):\n";
    printCommands(out, std::begin(controllerCommands), std::end(controllerCommands));
    out << "\noptions:\n"
           "  -h, --help      print this help (after a command: its usage) and exit\n"
           "  --version       print the version and exit\n"
           "  --json          (controller commands) one JSON object on standard output, with\n"
           "                  \"command\", \"controller\", \"ok\" and, on failure, \"error\"\n"
           "                  (bad arguments too; the line on standard error stays)\n"
           "  --timeout MS    (controller commands) wait at most MS milliseconds for each reply\n"
           "                  (TRX7150_REPLY_TIMEOUT_MS; default 3000)\n\n"
           "Every argument is checked before anything is sent. Numbers are decimal (010 is\n"
           "ten); hexadecimal, exponents and trailing characters are refused. Standard\n"
           "output carries only the command's report.\n\n"
           "exit codes:\n"
           "  0    done\n"
           "  1    the input could not be used (file missing or unreadable, no such stored\n"
           "       program, parameters read that fail their checks: nothing written)\n"
           "  2    bad arguments (one line on standard error, nothing sent)\n"
           "  3    the connection to HOST:PORT failed (refused, no answer, unreachable)\n"
           "  4    params set: the parameters read back differ from those written (named)\n"
           "  10+N a library call failed with result -N: 15 not connected or not sent,\n"
           "       16 no complete reply, 17 the reply did not echo the request, 21 an argument\n"
           "       does not fit, 22 not supported, 23 busy\n"
           "  130  interrupted (Ctrl-C or SIGTERM) after stopping what the command started\n";
}

// Reports a mistake found before a command could run, and returns the exit code so that main() can
// return it directly. args, when given, must start with the command's name, because its first
// entry becomes "command" in the JSON object. Left out, it is empty, so only the line on standard
// error is printed.
int badArguments(const QString &problem, const QStringList &args = {})
{
    QTextStream(stderr) << "trx7150-tool: " << problem << " (see trx7150-tool --help)\n";
    if (args.contains(QLatin1String("--json"))) {
        // Has no "controller" entry, unlike a command's own report, since no address has been read
        // yet. For "spin --json" the object holds "command" as "spin", "ok" as false, and the
        // words "unknown command 'spin'" under "error".
        const QJsonObject object{{QStringLiteral("command"), args.value(0)},
                                 {QStringLiteral("ok"), false},
                                 {QStringLiteral("error"), QJsonObject{{QStringLiteral("words"), problem}}}};
        QTextStream(stdout) << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n";
    }
    return 2;
}

// Names must match exactly, including case; there are no abbreviations. The result points into one
// of the constant tables, so it stays valid for the whole run and is not to be deleted. It is null
// when neither table has the name.
const Command *findCommand(const QString &name)
{
    for (const Command &c : fileCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    for (const Command &c : controllerCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

} // namespace

// Handles the first argument as --help, --version or a command's name, in that order. A command's
// exit code is passed on unchanged; a missing or unknown one ends in badArguments() with 2.
int main(int argc, char *argv[])
{
    // Used here for its argument list; main() itself starts no event loop.
    QCoreApplication app(argc, argv);
    // Standard output is the command's report alone: the library's
    // connection diagnostics are not wanted there (failures are reported
    // by the commands, in words).
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);
    // The first entry is the program's own name, which is dropped.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return badArguments(QStringLiteral("no command given"));
    // Needs a list that is not empty, hence the test before it. The name is removed, so the
    // command gets only what follows: "jog HOST:PORT X 10" leaves HOST:PORT, X and 10.
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printHelp();
        return 0;
    }
    if (name == QLatin1String("--version")) {
        QTextStream(stdout) << "trx7150-tool " << TRX_PROJECT_VERSION << "\n";
        return 0;
    }
    if (const Command *c = findCommand(name)) {
        // Looked for anywhere among the arguments and before the command runs, so "delete
        // HOST:PORT NAME --help" prints the usage and deletes nothing. It also means that no
        // command can receive "-h" or "--help" as a value.
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            QTextStream(stdout) << "usage: trx7150-tool " << c->name << ' ' << c->usage << "\n  " << c->description
                                << "\n";
            return 0;
        }
        return c->run(args);
    }
    // --help, -h and --version have been dealt with above, so whatever still begins with a dash is
    // no option of the tool itself.
    if (name.startsWith(QLatin1Char('-')))
        return badArguments(QStringLiteral("unknown option '%1'").arg(name));
    // The list is taken from the application again because args has lost the command's name, which
    // badArguments() expects as the first entry.
    return badArguments(QStringLiteral("unknown command '%1'").arg(name), app.arguments().mid(1));
}
