#include "commands.h"

#include "parameterhints.h"
#include "programcompiler.h"
#include "programmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Rows with values the functions cannot take named on stderr, at most this many.
constexpr int kProblemsShown = 100;

// A program that cannot be compiled leaves no compiled file beside it: what
// an earlier compile wrote would otherwise be downloaded as this program.
void removeStale(ProgramModel &program, QTextStream &err)
{
    for (const QString &removed : program.discardCompiled())
        err << "compile: removed " << removed << " (written by an earlier compile of this program)\n";
}

} // namespace

// trx7150-tool compile PROGRAM.trx: writes PROGRAM.elo beside the program,
// the same bytes as "Compile" in the editor; a program of more rows than one
// stored program holds is written in parts (PROGRAM.elo, PROGRAM_p2.elo, ...).
// A malformed program, or one with values its functions cannot take, writes
// nothing and exits 1, each problem named on stderr.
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
        removeStale(program, err);
        err << "compile: " << path << " is malformed; nothing written\n";
        return 1;
    }
    int invalid = 0;
    const QVector<ParameterHints::Problem> values = ParameterHints::problems(program, kProblemsShown, &invalid);
    if (invalid > 0) {
        for (const ParameterHints::Problem &p : values)
            err << "compile: " << path << ": row " << p.row + 1 << ", Para" << p.param + 1 << ": " << p.text << "\n";
        if (invalid > values.size())
            err << "compile: " << path << ": " << invalid - values.size() << " more values the functions cannot take\n";
        removeStale(program, err);
        err << "compile: " << path << ": " << invalid << (invalid == 1 ? " value" : " values")
            << " the functions cannot take; nothing written\n";
        return 1;
    }
    if (!program.compile(&error)) {
        err << "compile: " << program.compiledPath() << ": " << error << "\n";
        return 1;
    }
    const QVector<ProgramParts::Part> &parts = program.compiledParts();
    if (parts.size() == 1) {
        out << program.compiledPath() << ": " << program.rowCount() << " rows, "
            << program.rowCount() * ProgramCompiler::RecordSize << " bytes\n";
        return 0;
    }
    const QDir dir(program.fileDir());
    for (const ProgramParts::Part &part : parts) {
        out << dir.filePath(part.name) << ": rows " << part.firstRow + 1 << "-" << part.firstRow + part.rowCount
            << " of " << program.rowCount() << " (" << part.size() << " records, " << part.repeated.size()
            << " repeated settings)" << (part.startsAtTravelHeight ? "" : ", begins with no lift before it") << "\n";
    }
    return 0;
}
