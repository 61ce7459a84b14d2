#include "commands.h"

#include "programcompiler.h"
#include "programmodel.h"

#include <QFileInfo>
#include <QTextStream>

// trx7150-tool compile PROGRAM.trx: writes PROGRAM.elo beside the program,
// the same bytes as "Compile" in the editor.
int compileCommand(const QStringList &args)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (args.size() != 1) {
        err << "usage: trx7150-tool compile PROGRAM.trx\n";
        return 2;
    }
    const QString path = args.first();
    const QFileInfo info(path);
    if (!info.exists()) {
        err << "compile: " << path << ": no such file\n";
        return 1;
    }
    if (!info.isFile()) {
        err << "compile: " << path << ": not a file\n";
        return 1;
    }
    if (info.suffix().compare(QLatin1String("trx"), Qt::CaseInsensitive) != 0) {
        err << "compile: " << path << ": not a program file (.trx)\n";
        return 1;
    }

    ProgramModel program;
    QStringList problems;
    QString error;
    // Relative paths stay relative: the model takes the directory as given.
    if (!program.load(info.filePath(), &problems, &error)) {
        err << "compile: " << path << ": " << error << "\n";
        return 1;
    }
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            err << "compile: " << problem << "\n";
        err << "compile: " << path << " is malformed; nothing written\n";
        return 1;
    }
    if (!program.compile(&error)) {
        err << "compile: " << program.compiledPath() << ": " << error << "\n";
        return 1;
    }
    out << program.compiledPath() << ": " << program.rowCount() << " rows, "
        << program.rowCount() * ProgramCompiler::RecordSize << " bytes\n";
    return 0;
}
