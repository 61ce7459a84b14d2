/*
 * Turns a program file into rows, compiled records and a list of cells that do not read as
 * numbers, and reads the command-line arguments that go with it. open() reads the arguments first
 * because load() needs their path. load() fills the rows and then the records from them, so
 * recordBytes() and unreadable() describe the last file that loaded. The readers return false with
 * text in *error, which open() turns into a message and an exit code.
 */
#include "modelledprogram.h"

#include "functiontable.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programfunction.h"
#include "programnumber.h"
#include "rowvectorsource.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>

// The members are assigned only after every check has passed, so a failed load leaves the rows and
// records of an earlier one in place.
bool ModelledProgram::load(const QString &path, QString *error)
{
    const QFileInfo info(path);
    auto fail = [&](const QString &why) {
        *error = path + QStringLiteral(": ") + why;
        return false;
    };
    if (!info.exists())
        return fail(QStringLiteral("no such file"));
    if (!info.isFile())
        return fail(QStringLiteral("not a file"));
    if (info.suffix().compare(QLatin1String("trx"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("not a program file (.trx)"));
    ProgramFile::ReadResult read = ProgramFile::read(path);
    if (!read.opened)
        return fail(read.error);
    if (!read.problems.isEmpty()) {
        // One line: the first problem and how many there are.
        QString first = read.problems.first();
        if (read.problems.size() > 1)
            first += QStringLiteral(" (and %1 more problems)").arg(read.problems.size() - 1);
        *error = first;
        return false;
    }
    m_rows = std::move(read.rows);
    // The source is built on m_rows, so the rows have to be moved in first.
    ProgramCompiler::encodeAll(RowVectorSource(m_rows), m_records);
    return true;
}

std::vector<uint8_t> ModelledProgram::recordBytes() const
{
    const auto *data = reinterpret_cast<const uint8_t *>(m_records.constData());
    return std::vector<uint8_t>(data, data + m_records.size());
}

QVector<ModelledProgram::Unreadable> ModelledProgram::unreadable() const
{
    QVector<Unreadable> out;
    for (int r = 0; r < m_rows.size(); ++r) {
        const ProgramRow &row = m_rows.at(r);
        FunctionTable::Kinds kinds;
        // Without a known function and its parameter kinds there is nothing to hold the cells
        // against, so such rows are passed over whole.
        if (programFunction(row.code) == ProgramFunction::None || !FunctionTable::kindsOfCode(row.code, kinds))
            continue;
        for (int p = 0; p < 4; ++p) {
            const QString &text = row.texts[p];
            if (text.trimmed().isEmpty())
                continue;
            bool ok = false;
            if (kinds[size_t(p)] == FunctionTable::ParamKind::Integer) {
                ProgramNumber::toInt(text, &ok);
                if (!ok)
                    out.append({r, QStringLiteral("Para%1 \"%2\" is not a whole number").arg(p + 1).arg(text)});
            } else if (kinds[size_t(p)] == FunctionTable::ParamKind::Real) {
                const float v = ProgramNumber::toFloat(text, &ok);
                // Parsing is not enough for a real: the value must also be finite.
                if (!ok || !std::isfinite(v))
                    out.append({r, QStringLiteral("Para%1 \"%2\" is not a number").arg(p + 1).arg(text)});
            }
        }
    }
    return out;
}

bool ModelledProgram::readNumbers(const QString &text, int count, std::vector<double> *values, QString *error)
{
    // Empty parts are kept: "1,,3" passes the count for three numbers and then fails on its middle
    // part, while an empty text is one part.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count) {
        *error = QStringLiteral("needs %1 numbers separated by commas, not \"%2\"").arg(count).arg(text);
        return false;
    }
    values->clear();
    for (const QString &part : parts) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            *error = QStringLiteral("\"%1\" is not a number").arg(part);
            return false;
        }
        values->push_back(v);
    }
    return true;
}

// Options and path may come in any order, and a repeated option overwrites the earlier value. *out
// may be partly filled when this fails.
bool ModelledProgram::readArguments(const QStringList &args, bool rehearse, Arguments *out, QString *error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const bool from = name == QLatin1String("--from");
        const bool limits = rehearse && name == QLatin1String("--limits");
        if (rehearse && arg == QLatin1String("--json")) {
            out->json = true;
        } else if (from || limits) {
            // The value stands after the first '=' or is the next argument. Taking it with ++i
            // keeps a value such as -5,0,0 from being seen as an option; a missing one becomes
            // empty text, which readNumbers() refuses.
            const QString text = arg.contains(QLatin1Char('=')) ? arg.section(QLatin1Char('='), 1)
                                                                : (i + 1 < args.size() ? args.at(++i) : QString());
            std::vector<double> v;
            QString why;
            if (!readNumbers(text, limits ? 6 : 3, &v, &why)) {
                *error = name + QLatin1Char(' ') + why;
                return false;
            }
            for (size_t a = 0; a < 3; ++a) {
                if (from) {
                    out->settings.start[a] = v[a];
                } else {
                    // The six numbers are a min and max pair per axis: 0,100,-5,50,0,30 gives
                    // limitMin 0,-5,0 and limitMax 100,50,30.
                    out->settings.limitMin[a] = v[2 * a];
                    out->settings.limitMax[a] = v[2 * a + 1];
                }
            }
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            *error = QStringLiteral("unknown option '%1'").arg(arg);
            return false;
        } else if (out->path.isEmpty()) {
            out->path = arg;
        } else {
            *error = QStringLiteral("one program only");
            return false;
        }
    }
    if (out->path.isEmpty()) {
        *error = QStringLiteral("no program given");
        return false;
    }
    return true;
}

int ModelledProgram::open(const char *command, const QStringList &args, Arguments *arguments)
{
    QTextStream err(stderr);
    QString error;
    // Only this command takes --json and --limits; for another they end as unknown options.
    const bool rehearse = qstrcmp(command, "rehearse") == 0;
    if (!readArguments(args, rehearse, arguments, &error)) {
        err << command << ": " << error << " (see trx7150-tool " << command << " --help)\n";
        return 2;
    }
    if (!load(arguments->path, &error)) {
        err << command << ": " << error << "\n";
        return 1;
    }
    return 0;
}
