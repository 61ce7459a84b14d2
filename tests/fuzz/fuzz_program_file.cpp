// The program file reader and the compiler: any bytes as a ".trx" file,
// its rows compiled; a file whose texts can be stored reads back to the
// same rows after it is written.
#include "programcompiler.h"
#include "programfile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    const ProgramFile::ReadResult read = ProgramFile::parse(content, QStringLiteral("fuzz.trx"));

    // A header may announce up to 65,536 rows, padded with empty ones; the
    // padding itself is read above, and compiling and writing tens of
    // thousands of empty rows per input would only slow the search down.
    if (read.rows.size() > 4096)
        return 0;

    QByteArray records;
    QString error;
    const bool compiled = ProgramCompiler::compile(read.rows, records, &error);
    if (!compiled)
        std::abort(); // a program of this length always compiles
    if (records.size() != read.rows.size() * ProgramCompiler::RecordSize)
        std::abort();

    if (ProgramFile::firstUnstorable(read.rows).isEmpty()) {
        const ProgramFile::ReadResult again =
            ProgramFile::parse(ProgramFile::serialize(read.rows), QStringLiteral("again.trx"));
        if (!again.opened || again.rows != read.rows)
            std::abort(); // what the editor writes, it reads back unchanged
    }
    return 0;
}
