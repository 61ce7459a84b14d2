// The whole DXF import as the operator starts it: the raw file through the
// count check, the reader, the ordering and the conversion to a program
// file; a program that is written must read back without problems.
#include "dxfprocess.h"
#include "dxftotrx.h"
#include "programfile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The files live in the fuzzer's working folder, one pair per process.
    static const QString stem = QDir::current().filePath(QStringLiteral("fuzz-%1").arg(::getpid()));
    static const QString dxfPath = stem + QStringLiteral(".dxf");
    static const QString trxPath = stem + QStringLiteral(".trx");
    {
        QFile f(dxfPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(trxPath);

    DxfProcess process;
    DxfToTrx converter;
    DxfProcess::applyImportSettings(&converter);
    const QVector<DxfImportMessage> messages = process.importDrawing(dxfPath, trxPath, &converter);
    if (messages.isEmpty())
        std::abort(); // the operator is always told something
    const int rows = process.lastRowCount();
    if (rows >= 0) {
        const ProgramFile::ReadResult read = ProgramFile::read(trxPath);
        if (!read.opened || !read.problems.isEmpty() || read.rows.size() != rows)
            std::abort();
    } else if (QFile::exists(trxPath)) {
        std::abort(); // a drawing that was not imported leaves no program behind
    }
    return 0;
}
