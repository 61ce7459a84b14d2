/*
 * Encodes program rows into fixed-size binary records, in memory or on to a file. The vector
 * overloads wrap their rows in a row source and join the general ones. These check the row count,
 * then let encodeAll() size the buffer and fill it through encodeRecord(). A record's place
 * follows from its index alone, which is what lets several threads fill one buffer without locks.
 */
#include "programcompiler.h"

#include "functiontable.h"
#include "programfunction.h"
#include "programnumber.h"
#include "wholefile.h"

#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

#include <cstring>

Q_LOGGING_CATEGORY(lcProgramCompiler, "trx.programcompiler", QtWarningMsg)
#define TRACE qCDebug(lcProgramCompiler).noquote() << QStringLiteral("[programcompiler:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

// Writes byte by byte, so the result doesn't depend on the machine's own byte order or on the
// alignment of p.
void putLe16(char *p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void putLe32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t encodeParameter(FunctionTable::ParamKind kind, const QString &text)
{
    switch (kind) {
    case FunctionTable::ParamKind::Integer: {
        bool ok = false;
        const int value = ProgramNumber::toInt(text, &ok);
        return ok ? static_cast<uint32_t>(value) : 0u;
    }
    case FunctionTable::ParamKind::Real: {
        bool ok = false;
        const float value = ProgramNumber::toFloat(text, &ok);
        if (!ok)
            return 0u;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    case FunctionTable::ParamKind::None:
        break;
    }
    return 0u;
}

} // namespace

void ProgramCompiler::encodeRecord(const ProgramRow &row, int index, char *record)
{
    // Zeroed first, so that the early returns below leave a complete record with four zero
    // parameters.
    std::memset(record, 0, RecordSize);
    putLe16(record, row.code);
    // The cast keeps the low 16 bits: index 65537 is stored as 1.
    putLe16(record + 2, static_cast<uint16_t>(index));
    if (programFunction(row.code) == ProgramFunction::None)
        return;
    FunctionTable::Kinds kinds;
    if (!FunctionTable::kindsOfCode(row.code, kinds))
        return;
    for (int p = 0; p < 4; ++p)
        putLe32(record + 4 + 4 * p, encodeParameter(kinds[p], row.texts[p]));
}

namespace {

// Keeps a reference to the vector, which must outlive the object; the overloads below use it just
// for the length of one call.
class VectorRows : public ProgramRowSource
{
public:
    explicit VectorRows(const QVector<ProgramRow> &rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows.size(); }
    ProgramRow rowAt(int row) const override { return m_rows.at(row); }

private:
    const QVector<ProgramRow> &m_rows;
};

} // namespace

bool ProgramCompiler::compile(const QVector<ProgramRow> &rows, QByteArray &out, QString *error)
{
    return compile(VectorRows(rows), out, error);
}

bool ProgramCompiler::compileToFile(const QVector<ProgramRow> &rows, const QString &path, QString *error)
{
    return compileToFile(VectorRows(rows), path, error);
}

bool ProgramCompiler::compile(const ProgramRowSource &rows, QByteArray &out, QString *error)
{
    const int n = rows.rowCount();
    // 65536 rows still pass, as their last index is 65535. A refused program leaves out untouched.
    if (n > MaxRows) {
        if (error)
            *error = QStringLiteral("the program has %1 rows; at most %2 fit the row index")
                         .arg(n)
                         .arg(MaxRows);
        return false;
    }
    encodeAll(rows, out);
    return true;
}

void ProgramCompiler::encodeAll(const ProgramRowSource &rows, QByteArray &out)
{
    const int n = rows.rowCount();
    out.resize(int(qint64(n) * RecordSize));
    // Taken once before any thread starts, because data() may detach the array; from then on the
    // threads write through the plain pointer.
    char *data = out.data();
    auto encodeRange = [&rows, data](int first, int end) {
        char *p = data + qint64(first) * RecordSize;
        for (int i = first; i < end; ++i, p += RecordSize)
            encodeRecord(rows.rowAt(i), i, p);
    };
    // Rows are independent: a long program is shared out between the cores.
    constexpr int kRowsPerThread = 131072;
    // Below 262144 rows the division gives at most 1 and the calling thread does it all. With
    // 300000 rows it gives 2, if the machine has the cores.
    const int threads = std::max(1, std::min(QThread::idealThreadCount(), std::min(8, n / kRowsPerThread)));
    if (threads == 1) {
        encodeRange(0, n);
        return;
    }
    std::vector<std::unique_ptr<QThread>> workers;
    // Rounded up so that no row is left over: 300001 rows on 2 threads make shares of 150001 and
    // 150000.
    const int share = (n + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int first = t * share, end = std::min(n, first + share);
        workers.emplace_back(QThread::create(encodeRange, first, end));
        workers.back()->start();
    }
    encodeRange(0, std::min(n, share));
    // The threads use rows and the buffer of this call, so it must not return before they end.
    for (auto &w : workers)
        w->wait();
}

bool ProgramCompiler::compileToFile(const ProgramRowSource &rows, const QString &path, QString *error)
{
    QByteArray records;
    if (!compile(rows, records, error))
        return false;
    if (!WholeFile::write(path, records, error))
        return false;
    TRACE << "wrote" << path << records.size() << "bytes";
    return true;
}
