// trx7150-tool: the workstation's program compiler and DXF import on the
// command line. Exit codes: 0 done, 1 the input could not be used, 2 bad
// arguments (one line on standard error).
#include "commands.h"
#include "trxversion.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

struct Command {
    const char *name;
    const char *usage;       // arguments after the name
    const char *description;
    int (*run)(const QStringList &args);
};

const Command commands[] = {
#ifdef TRX_TOOL_COMPILE
    {"compile", "PROGRAM.trx", "write PROGRAM.elo beside the program (the same bytes as \"Compile\")",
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
};

void printHelp()
{
    QTextStream out(stdout);
    out << "usage: trx7150-tool COMMAND ARGUMENTS...\n"
           "       trx7150-tool COMMAND --help\n"
           "       trx7150-tool --help | --version\n\n"
           "Compiles motion programs and converts DXF drawings as the workstation does.\n\n"
           "commands:\n";
    for (const Command &c : commands)
        out << "  " << c.name << ' ' << c.usage << "\n      " << c.description << "\n";
    out << "\noptions:\n"
           "  -h, --help  print this help (after a command: its usage) and exit\n"
           "  --version   print the version and exit\n\n"
           "exit codes: 0 done, 1 the input could not be used, 2 bad arguments\n";
}

int badArguments(const QString &problem)
{
    QTextStream(stderr) << "trx7150-tool: " << problem << " (see trx7150-tool --help)\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return badArguments(QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printHelp();
        return 0;
    }
    if (name == QLatin1String("--version")) {
        QTextStream(stdout) << "trx7150-tool " << TRX_PROJECT_VERSION << "\n";
        return 0;
    }
    for (const Command &c : commands) {
        if (name != QLatin1String(c.name))
            continue;
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            QTextStream(stdout) << "usage: trx7150-tool " << c.name << ' ' << c.usage << "\n  " << c.description
                                << "\n";
            return 0;
        }
        return c.run(args);
    }
    if (name.startsWith(QLatin1Char('-')))
        return badArguments(QStringLiteral("unknown option '%1'").arg(name));
    return badArguments(QStringLiteral("unknown command '%1'").arg(name));
}
