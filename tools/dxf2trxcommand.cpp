/*
 * Reads the arguments of a drawing import into one options object and up to two paths, then hands
 * them to DxfProcess for the conversion. The arguments are checked before any file is looked at,
 * so bad arguments end with 2, and a file or an import that fails ends with 1. When an option is
 * given twice, the later value counts. The file checks that follow depend on their order: the
 * drawing itself is protected before --force is considered.
 */
#include "commands.h"

#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {
const char kUsage[] = "usage: trx7150-tool dxf2trx DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE]\n"
                      "       [--parts] [--direction keep|ccw-outside|cw-outside] [--kerf WIDTH]\n"
                      "       [--lead-in LENGTH] [--lead-out LENGTH] [--lead-arc]\n"
                      "       [--tabs N --tab-width WIDTH]\n"
                      "       [--place world|lower-left|centre] [--offset X,Y]\n";

constexpr double kMaxOffset = 1e7;

bool positive(double v)
{
    return v > 0 && std::isfinite(v);
}
}  // namespace

// dxf2trx DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE] and the
// cutting options (see kUsage). Converts a drawing exactly as the "OpenDXF"
// button does with the same options; with none, the program is the one the
// ordering's path gives. An existing output file is kept unless --force is
// given.
int dxf2trxCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool force = false;
    DxfImportOptions options;
    QStringList paths;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // For "--kerf=0.2" this is "--kerf"; without '=' it is the whole argument. Options with a
        // value are matched on name, plain switches on arg, so "--force=1" ends as an unknown
        // option.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        // The option's value: after '=' or the next argument.
        const auto value = [&]() {
            // Taking the next argument moves i, so value() may be called only once per option.
            // That argument is taken whatever it looks like: "--offset -5,3" works, and "--chord
            // --force" is refused with "--force" as the bad number. At the end of the list the
            // result is an empty string, which the checks of each option refuse.
            return arg.contains(QLatin1Char('=')) ? arg.section(QLatin1Char('='), 1)
                                                  : (i + 1 < args.size() ? args.at(++i) : QString());
        };
        const auto number = [&](double *to, bool (*ok)(double)) {
            const QString text = value();
            bool read = false;
            const double v = text.toDouble(&read);
            if (!read || !ok(v)) {
                err << "dxf2trx: " << name << " needs a positive number, not \"" << text << "\"\n";
                return false;
            }
            *to = v;
            return true;
        };
        if (arg == QLatin1String("--force")) {
            force = true;
        } else if (name == QLatin1String("--chord")) {
            if (!number(&options.chordTolerance, positive))
                return 2;
        } else if (arg == QLatin1String("--parts")) {
            options.parts = true;
        } else if (name == QLatin1String("--direction")) {
            const QString v = value();
            if (v == QLatin1String("keep")) {
                options.direction = DxfContours::Direction::Keep;
            } else if (v == QLatin1String("ccw-outside")) {
                options.direction = DxfContours::Direction::CcwOutside;
            } else if (v == QLatin1String("cw-outside")) {
                options.direction = DxfContours::Direction::CwOutside;
            } else {
                err << "dxf2trx: --direction takes keep, ccw-outside or cw-outside, not \"" << v << "\"\n";
                return 2;
            }
        } else if (name == QLatin1String("--kerf")) {
            if (!number(&options.kerf, positive))
                return 2;
        } else if (name == QLatin1String("--lead-in")) {
            if (!number(&options.leadIn, positive))
                return 2;
        } else if (name == QLatin1String("--lead-out")) {
            if (!number(&options.leadOut, positive))
                return 2;
        } else if (arg == QLatin1String("--lead-arc")) {
            options.leadArc = true;
        } else if (name == QLatin1String("--tabs")) {
            const QString v = value();
            bool ok = false;
            options.tabs = v.toInt(&ok);
            if (!ok || options.tabs < 1 || options.tabs > 1000) {
                err << "dxf2trx: --tabs needs a count from 1 to 1000, not \"" << v << "\"\n";
                return 2;
            }
        } else if (name == QLatin1String("--tab-width")) {
            if (!number(&options.tabWidth, positive))
                return 2;
        } else if (name == QLatin1String("--place")) {
            const QString v = value();
            if (v == QLatin1String("world")) {
                options.placement = DxfImportOptions::Placement::World;
            } else if (v == QLatin1String("lower-left")) {
                options.placement = DxfImportOptions::Placement::LowerLeft;
            } else if (v == QLatin1String("centre") || v == QLatin1String("center")) {
                options.placement = DxfImportOptions::Placement::Centre;
            } else {
                err << "dxf2trx: --place takes world, lower-left or centre, not \"" << v << "\"\n";
                return 2;
            }
        } else if (name == QLatin1String("--offset")) {
            const QString v = value();
            const QStringList xy = v.split(QLatin1Char(','));
            bool okX = false, okY = false;
            const double x = xy.value(0).toDouble(&okX), y = xy.value(1).toDouble(&okY);
            // The Draw page's options take offsets up to ten million.
            const auto inRange = [](double d) { return std::fabs(d) <= kMaxOffset; };
            // inRange() also stops infinity and NaN, as neither compares as at most kMaxOffset.
            if (xy.size() != 2 || !okX || !okY || !inRange(x) || !inRange(y)) {
                err << "dxf2trx: --offset needs X,Y, each from -10000000 to 10000000, not \"" << v << "\"\n";
                return 2;
            }
            options.offsetX = x;
            options.offsetY = y;
        } else if (arg.startsWith(QLatin1String("--"))) {
            err << "dxf2trx: unknown option " << arg << "\n";
            return 2;
        } else {
            paths.append(arg);
        }
    }
    // True when exactly one of the two is above 0: 4 tabs with a width of 0 give true != false and
    // are refused. Tested after the loop because the options may come in either order.
    if ((options.tabs > 0) != (options.tabWidth > 0)) {
        err << "dxf2trx: --tabs and --tab-width go together\n";
        return 2;
    }
    if (paths.isEmpty() || paths.size() > 2 || paths.first().isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString dxfPath = paths.at(0);
    const QString trxPath = paths.size() > 1 ? paths.at(1) : DxfProcess::outputPathFor(dxfPath);
    if (trxPath.isEmpty()) {
        err << kUsage;
        return 2;
    }
    if (!QFileInfo(dxfPath).isFile()) {
        err << "dxf2trx: no such drawing: " << dxfPath << "\n";
        return 1;
    }
    // Canonical paths resolve links and "..", so another spelling of the drawing's path is caught.
    // An output that does not exist yet has an empty canonical path, which cannot equal that of
    // the drawing just found. This comes before the test of --force, so that --force cannot
    // overwrite the drawing.
    if (QFileInfo(trxPath).canonicalFilePath() == QFileInfo(dxfPath).canonicalFilePath()) {
        err << "dxf2trx: the program would replace the drawing " << dxfPath << "\n";
        return 1;
    }
    if (QFileInfo::exists(trxPath) && !force) {
        err << "dxf2trx: " << trxPath << " already exists; use --force to overwrite it\n";
        return 1;
    }

    // Told before the program is written; the command line writes it all
    // the same (a long program is compiled in parts).
    options.confirmWrite = [&err](const QStringList &warnings) {
        for (const QString &warning : warnings)
            err << "dxf2trx: warning: " << warning << "\n";
        // The stream is buffered; without the flush the warnings could appear only after the
        // program has been written.
        err.flush();
        return true;
    };
    DxfProcess process;
    DxfToTrx converter;
    const QVector<DxfImportMessage> messages = process.importDrawing(dxfPath, trxPath, &converter, options);
    for (const DxfImportMessage &m : messages)
        (m.error ? err : out) << m.text << "\n";
    // A row count of 0 still counts as success and only a negative one gives 1; the messages
    // printed above do not affect the exit code.
    return process.lastRowCount() >= 0 ? 0 : 1;
}
