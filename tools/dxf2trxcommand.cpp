#include "commands.h"

#include "dxfprocess.h"
#include "dxftotrx.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <cstdio>

// dxf2trx DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE]
// Converts a drawing exactly as the "OpenDXF" button does. An existing output
// file is kept unless --force is given. --chord sets how far the lines that
// stand for ellipses, splines and distorted arcs may stray from the curve
// (drawing units, default 0.01).
int dxf2trxCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool force = false;
    DxfImportOptions options;
    QStringList paths;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--force")) {
            force = true;
        } else if (arg == QLatin1String("--chord") || arg.startsWith(QLatin1String("--chord="))) {
            const QString value = arg.contains(QLatin1Char('='))
                ? arg.section(QLatin1Char('='), 1)
                : (i + 1 < args.size() ? args.at(++i) : QString());
            bool ok = false;
            const double chord = value.toDouble(&ok);
            if (!ok || !(chord > 0) || !std::isfinite(chord)) {
                err << "dxf2trx: --chord needs a positive number, not \"" << value << "\"\n";
                return 2;
            }
            options.chordTolerance = chord;
        } else if (arg.startsWith(QLatin1String("--"))) {
            err << "dxf2trx: unknown option " << arg << "\n";
            return 2;
        } else {
            paths.append(arg);
        }
    }
    if (paths.isEmpty() || paths.size() > 2 || paths.first().isEmpty()) {
        err << "usage: trx7150-tool dxf2trx DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE]\n";
        return 2;
    }
    const QString dxfPath = paths.at(0);
    const QString trxPath = paths.size() > 1 ? paths.at(1) : DxfProcess::outputPathFor(dxfPath);
    if (trxPath.isEmpty()) {
        err << "usage: trx7150-tool dxf2trx DRAWING.dxf [OUTPUT.trx] [--force] [--chord TOLERANCE]\n";
        return 2;
    }
    if (!QFileInfo(dxfPath).isFile()) {
        err << "dxf2trx: no such drawing: " << dxfPath << "\n";
        return 1;
    }
    if (QFileInfo(trxPath).canonicalFilePath() == QFileInfo(dxfPath).canonicalFilePath()) {
        err << "dxf2trx: the program would replace the drawing " << dxfPath << "\n";
        return 1;
    }
    if (QFileInfo::exists(trxPath) && !force) {
        err << "dxf2trx: " << trxPath << " already exists; use --force to overwrite it\n";
        return 1;
    }

    DxfProcess process;
    DxfToTrx converter;
    const QVector<DxfImportMessage> messages = process.importDrawing(dxfPath, trxPath, &converter, options);
    for (const DxfImportMessage &m : messages)
        (m.error ? err : out) << m.text << "\n";
    return process.lastRowCount() >= 0 ? 0 : 1;
}
