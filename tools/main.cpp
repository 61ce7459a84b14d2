#include "commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

static int usage()
{
    QTextStream err(stderr);
    err << "usage: trx7150-tool compile PROGRAM.trx\n"
           "       trx7150-tool dxf2trx DRAWING.dxf [OUTPUT.trx] [--force]\n";
    return 2;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
#ifdef TRX_TOOL_COMPILE
    if (command == QLatin1String("compile"))
        return compileCommand(args);
#endif
#ifdef TRX_TOOL_DXF
    if (command == QLatin1String("dxf2trx"))
        return dxf2trxCommand(args);
#endif
    return usage();
}
