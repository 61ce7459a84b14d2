#include "commands.h"

#include "fieldvalue.h"
#include "machineprofile.h"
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
// --travel-height and --work-height (both or neither) give the machine's
// heights, as the Draw page's import takes them (travel below work: +Z
// down); a long program's parts end after lifts to that travel height. The
// defaults are the import's own (travel at Z 6, work at Z 10).
int compileCommand(const QStringList &args)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    const char *usage = "usage: trx7150-tool compile PROGRAM.trx [--travel-height Z --work-height Z]\n";
    QStringList files;
    QString heights[2];
    bool given[2] = {false, false};
    for (int i = 0; i < args.size(); ++i) {
        const int which = args.at(i) == QLatin1String("--travel-height") ? 0
                          : args.at(i) == QLatin1String("--work-height") ? 1
                                                                         : -1;
        if (which < 0) {
            if (args.at(i).startsWith(QLatin1String("--"))) {
                err << "compile: unknown option " << args.at(i) << "\n" << usage;
                return 2;
            }
            files << args.at(i);
            continue;
        }
        if (i + 1 >= args.size() || given[which]) {
            err << "compile: " << args.at(i) << (given[which] ? " given twice\n" : " needs a height\n") << usage;
            return 2;
        }
        given[which] = true;
        heights[which] = args.at(++i);
    }
    if (files.size() != 1 || given[0] != given[1]) {
        err << usage;
        return 2;
    }
    MachineProfile profile;
    if (given[0]) {
        double z[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const FieldValue v = FieldValue::read(heights[k], FieldKind::Position);
            if (!v.ok) {
                err << "compile: " << (k == 0 ? "--travel-height" : "--work-height") << ": " << v.reason << "\n";
                return 2;
            }
            z[k] = v.value;
        }
        profile = MachineProfile::fromHeights(z[0], z[1]);
        if (!profile.problem().isEmpty()) {
            err << "compile: the travel and work heights must differ\n";
            return 2;
        }
    }
    const QString path = files.first();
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
    if (!program.compile(&error, profile)) {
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
