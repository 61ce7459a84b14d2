/*
 * Reads and writes program files: a header line with the row count, then one line per row with the
 * function code and five texts, each field ended by ";". Reading pushes pieces of the file into
 * ProgramStoreReader::feed(), which cuts them into lines; line() parses each into a
 * ProgramRowStore, and finish() must follow the last piece to take in an unfinished line and pad
 * missing rows. Odd content is collected as problems and does not stop the reading. Writing checks
 * all texts first, then sends the rows out in pieces through a QSaveFile.
 */
#include "programstorefile.h"

#include "programfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstring>

// The category starts at warnings, so the TRACE lines stay silent until debug output is enabled
// for it.
Q_LOGGING_CATEGORY(lcProgramStoreFile, "trx.programstorefile", QtWarningMsg)
#define TRACE qCDebug(lcProgramStoreFile).noquote() << QStringLiteral("[programstorefile:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

// In the order of ProgramRow::texts, since messages look the name up by text index.
const char *const kTextColumns[ProgramRow::TextCount] = {"Para1", "Para2", "Para3", "Para4", "Remarks"};
// The first batch fills a screen; later ones are large, so that handing
// them over costs the window little.
constexpr int kFirstBatchRows = 256;
constexpr int kBatchRows = 16384;
constexpr qint64 kFirstPiece = 64 * 1024;
constexpr qint64 kPiece = 256 * 1024;

// A text a program file cannot store: ";" (only in memory), CR, LF,
// U+2028 or U+2029 (E2 80 A8 / E2 80 A9 in UTF-8).
bool storableUtf8(const char *p, int n)
{
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == ';' || c == '\n' || c == '\r')
            return false;
        // All three bytes are needed to tell: the euro sign, E2 82 AC, starts alike and can be
        // stored. The test on i + 2 keeps the look ahead inside the text.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0x80
            && (static_cast<unsigned char>(p[i + 2]) == 0xA8 || static_cast<unsigned char>(p[i + 2]) == 0xA9))
            return false;
    }
    return true;
}

// The function code field as QString::toInt reads it: plain digits take a
// short way, anything else the same way as ProgramFile.
int readCode(const char *p, int n, bool *ok)
{
    // Nine digits give at most 999999999, which fits an int, so the sum cannot overflow. A sign, a
    // blank, an empty field or a tenth digit goes on to toInt().
    if (n > 0 && n <= 9) {
        int value = 0;
        int i = 0;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
            value = value * 10 + (p[i] - '0');
        if (i == n) {
            *ok = true;
            return value;
        }
    }
    return QString::fromUtf8(p, n).toInt(ok, 10);
}

} // namespace

// wholeBytes is the size of the whole input when all rows stay in this reader, and 0 when they are
// taken out in batches; it only steers how much room the header line reserves.
ProgramStoreReader::ProgramStoreReader(const QString &fileName, qint64 wholeBytes)
    : m_fileName(fileName)
    , m_wholeBytes(wholeBytes)
{
}

void ProgramStoreReader::problem(int lineNumber, const QString &what)
{
    m_problems << QStringLiteral("%1, line %2: %3").arg(m_fileName).arg(lineNumber).arg(what);
}

// Takes the input in pieces cut anywhere. m_partial carries an unfinished line over to the next
// call, or, at the very start, the up to three bytes that may be a byte-order mark.
void ProgramStoreReader::feed(const char *data, qint64 size)
{
    const char *p = data;
    const char *end = data + size;
    if (m_firstBytes) {
        // A byte-order mark may begin the file; it may arrive in pieces.
        const qint64 take = std::min<qint64>(size, 3 - m_partial.size());
        m_partial.append(p, static_cast<int>(take));
        p += take;
        if (m_partial.size() < 3)
            return;
        m_firstBytes = false;
        // m_partial must be empty before the bytes go through feed() again, because that call
        // appends to it. A file starting with "row" has these three bytes held back here and then
        // read as ordinary text.
        const QByteArray head = m_partial;
        m_partial.clear();
        if (head != "\xEF\xBB\xBF")
            feed(head.constData(), head.size());
    }
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (nl == nullptr) {
            m_partial.append(p, static_cast<int>(end - p));
            return;
        }
        // A line lying wholly in this piece is parsed where it is; only one that straddles pieces
        // is joined in m_partial first.
        if (m_partial.isEmpty()) {
            line(p, nl);
        } else {
            m_partial.append(p, static_cast<int>(nl - p));
            line(m_partial.constData(), m_partial.constData() + m_partial.size());
            m_partial.clear();
        }
        p = nl + 1;
    }
}

// Parses one line given without its LF, and drops one CR before the end. The first line is the
// header and the next m_declared lines are rows, blank ones included. begin and end need to stay
// valid only during the call, as the store copies the texts.
void ProgramStoreReader::line(const char *begin, const char *end)
{
    if (end > begin && end[-1] == '\r')
        --end;
    const int index = m_lineIndex++;
    if (index == 0) {
        // The count is the second field: "row;2;device" declares 2 rows. A header without a ";"
        // leaves ok false.
        const char *semi = static_cast<const char *>(std::memchr(begin, ';', static_cast<size_t>(end - begin)));
        bool ok = false;
        int declared = 0;
        if (semi != nullptr) {
            const char *next = static_cast<const char *>(std::memchr(semi + 1, ';', static_cast<size_t>(end - semi - 1)));
            const char *fieldEnd = next ? next : end;
            declared = QString::fromUtf8(semi + 1, static_cast<int>(fieldEnd - semi - 1)).toInt(&ok, 10);
        }
        if (!ok || declared < 0) {
            // From here on lines are only counted, and finish() pads nothing.
            m_headerBad = true;
            problem(1, QStringLiteral("header \"%1\" holds no row count; the program has no rows")
                           .arg(QString::fromUtf8(begin, static_cast<int>(end - begin))));
            return;
        }
        m_declared = declared;
        // All rows at once when the whole is read into this store (as far
        // as the bytes can hold them: a row takes at least one byte);
        // otherwise the first batch.
        m_rows.reserve(m_wholeBytes > 0 ? int(std::min<qint64>(declared, m_wholeBytes))
                                        : std::min(declared, kFirstBatchRows));
        return;
    }
    if (m_headerBad)
        return;
    if (m_rowsRead >= m_declared) {
        if (!m_extraFound && !QString::fromUtf8(begin, static_cast<int>(end - begin)).trimmed().isEmpty()) {
            m_extraFound = true;
            problem(m_declared + 2, QStringLiteral("lines after the %1 rows the header states are ignored")
                                        .arg(m_declared));
        }
        return;
    }
    const int lineNumber = index + 1;
    // One slot for the code and five for the texts. Further fields are counted but not kept.
    const char *fields[ProgramRow::TextCount + 1] = {};
    int lengths[ProgramRow::TextCount + 1] = {};
    int fieldCount = 0;   // fields split by ";" as QString::split does
    // One pass splits the fields and notes whether any byte could make a
    // text unstorable (a CR, or the lead byte of U+2028/U+2029); only then
    // are the texts looked at again.
    bool suspect = false;
    const char *fieldBegin = begin;
    for (const char *p = begin;; ++p) {
        // The test for the end comes first, so *end is not read. The end closes a field as ";"
        // does, so an empty line has one empty field.
        if (p == end || *p == ';') {
            if (fieldCount <= ProgramRow::TextCount) {
                fields[fieldCount] = fieldBegin;
                lengths[fieldCount] = static_cast<int>(p - fieldBegin);
            }
            ++fieldCount;
            if (p == end)
                break;
            fieldBegin = p + 1;
        } else if (*p == '\r' || static_cast<unsigned char>(*p) == 0xE2) {
            suspect = true;
        }
    }
    bool codeOk = false;
    const int code = readCode(fields[0], lengths[0], &codeOk);
    // An empty code field is no problem; the row just gets code 0.
    if (!codeOk && lengths[0] > 0)
        problem(lineNumber, QStringLiteral("function code \"%1\" is not a number; the row has no function")
                                .arg(QString::fromUtf8(fields[0], lengths[0])));
    const char *texts[ProgramRow::TextCount];
    int textLengths[ProgramRow::TextCount];
    for (int c = 0; c < ProgramRow::TextCount; ++c) {
        if (c + 1 < fieldCount) {
            texts[c] = fields[c + 1];
            textLengths[c] = lengths[c + 1];
            // The text is stored all the same and only reported here; write() later refuses it
            // through firstUnstorable().
            if (suspect && !storableUtf8(texts[c], textLengths[c]))
                problem(lineNumber, QStringLiteral("%1 holds a line break, which a program file cannot store; "
                                                   "remove it before saving")
                                        .arg(QLatin1String(kTextColumns[c])));
        } else {
            texts[c] = nullptr;
            textLengths[c] = 0;
        }
    }
    m_rows.appendUtf8(static_cast<uint16_t>(codeOk ? (code & 0xFFFF) : 0), texts, textLengths);
    ++m_rowsRead;
    // An empty line has no last character, so end[-1] may be looked at only when there is one.
    const bool empty = begin == end;
    // The ";" that ends a full row opens an empty seventh field, which is not counted:
    // "12;a;b;c;d;e;" splits into 7 and shows 6, while "12;a" shows 2.
    const int shownFields = empty ? 0 : fieldCount - (end[-1] == ';' ? 1 : 0);
    if (shownFields < 6)
        problem(lineNumber, QStringLiteral("%1 of 6 fields; the missing ones are left empty").arg(shownFields));
}

// Call once, after the last piece. It first passes on what feed() still holds back, then compares
// the lines seen with the declared count.
void ProgramStoreReader::finish()
{
    // Still set when fewer than three bytes came in all; they are no byte-order mark and go in as
    // text.
    if (m_firstBytes) {
        m_firstBytes = false;
        const QByteArray head = m_partial;
        m_partial.clear();
        feed(head.constData(), head.size());
    }
    // The last line had no line break behind it. One that ended in a line break leaves nothing
    // here, so it does not count twice.
    if (!m_partial.isEmpty()) {
        const QByteArray last = m_partial;
        m_partial.clear();
        line(last.constData(), last.constData() + last.size());
    }
    if (m_lineIndex == 0) {
        problem(1, QStringLiteral("no header line; the program has no rows"));
        return;
    }
    if (m_headerBad)
        return;
    const int present = m_lineIndex - 1;
    if (present < m_declared) {
        if (m_declared > ProgramFile::MaxPaddedRows) {
            m_problems.prepend(QStringLiteral("%1, line %2: %3")
                                   .arg(m_fileName)
                                   .arg(1)
                                   .arg(QStringLiteral("header states %1 rows but the file holds %2; only those are read")
                                            .arg(m_declared)
                                            .arg(present)));
        } else {
            const char *none[ProgramRow::TextCount] = {};
            const int zero[ProgramRow::TextCount] = {};
            for (int r = present; r < m_declared; ++r)
                m_rows.appendUtf8(0, none, zero);
            problem(present + 2, QStringLiteral("header states %1 rows but the file holds %2; "
                                                "the missing rows are left empty")
                                     .arg(m_declared)
                                     .arg(present));
        }
    }
}

// Leaves the reader with an empty store that it goes on filling, so each call gives the rows
// parsed since the last one.
ProgramRowStore ProgramStoreReader::takeRows()
{
    ProgramRowStore out;
    std::swap(out, m_rows);
    return out;
}

// With a sink, rows go out in batches while the file is being read and result.rows ends up empty;
// without one, they all come back in result.rows. Problems come only in the result. opened is set
// once the whole file is read, so after a cancel or a read error the sink may already hold rows of
// a file not read to its end.
ProgramStoreFile::ReadResult ProgramStoreFile::read(const QString &path, const RowsSink &rowsRead,
                                                    const Progress &progress, const std::atomic<bool> *cancel)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const qint64 total = file.size();
    ProgramStoreReader reader(path, rowsRead ? 0 : total);
    QByteArray piece;
    qint64 done = 0;
    bool firstBatch = true;
    auto handOver = [&](bool all) {
        // After the first batch the bar rises from 256 to 16384 rows; all lifts it for whatever is
        // pending.
        const int threshold = firstBatch ? kFirstBatchRows : kBatchRows;
        if (!rowsRead || reader.pendingRows() == 0 || (!all && reader.pendingRows() < threshold))
            return;
        firstBatch = false;
        ProgramRowStore rows = reader.takeRows();
        // Room for the rows the header announces, as far as the file can
        // hold them (a line takes at least 4 bytes), made once.
        if (reader.declaredRows() > 0)
            rows.setExpectedRows(int(std::min<qint64>(reader.declaredRows(), total / 4 + 1)));
        rowsRead(std::move(rows));
    };
    for (;;) {
        if (cancel != nullptr && cancel->load()) {
            result.error = QCoreApplication::translate("QObject", "cancelled");
            return result;
        }
        piece.resize(int(done == 0 ? kFirstPiece : kPiece));
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0) {
            result.error = file.errorString();
            return result;
        }
        if (n == 0)
            break;
        reader.feed(piece.constData(), n);
        done += n;
        // The first piece hands over what it has, even below 256 rows, so a small file shows
        // without waiting.
        handOver(done <= kFirstPiece);
        if (progress)
            progress(done, total);
    }
    // Has to come before the last handover, since it may still add the unfinished line and the
    // padded rows.
    reader.finish();
    handOver(true);
    result.opened = true;
    result.problems = reader.problems();
    result.rows = reader.takeRows();
    TRACE << path << "rows" << reader.declaredRows() << "problems" << result.problems.size();
    return result;
}

ProgramStoreFile::ReadResult ProgramStoreFile::parse(const QByteArray &content, const QString &fileName)
{
    ReadResult result;
    ProgramStoreReader reader(fileName, content.size());
    reader.feed(content.constData(), content.size());
    reader.finish();
    result.opened = true;
    result.problems = reader.problems();
    result.rows = reader.takeRows();
    return result;
}

// Names the first text that would break the file format, with rows counted from 1, or gives an
// empty string when there is none. Rows without text bytes are skipped.
QString ProgramStoreFile::firstUnstorable(const ProgramRowStore &rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray packed = rows.packedTexts(r);
        if (packed.isEmpty())
            continue;
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            const QByteArray text = rows.textUtf8(r, c);
            if (!storableUtf8(text.constData(), text.size()))
                return QStringLiteral("row %1, %2 holds \";\" or a line break")
                    .arg(r + 1)
                    .arg(QLatin1String(kTextColumns[c]));
        }
    }
    return QString();
}

namespace {

// Ends each of the six fields with ";", as line() expects: code 12 with only Para1 "5" gives
// "12;5;;;;;". The texts go out as the UTF-8 bytes they are stored in, undecoded.
void appendRow(QByteArray &out, const ProgramRowStore &rows, int r)
{
    out += QByteArray::number(rows.code(r));
    out += ';';
    const QByteArray packed = rows.packedTexts(r);
    if (packed.isEmpty()) {
        out += ";;;;;\r\n";
        return;
    }
    const char *p = packed.constData();
    // Reads the length prefixes in one walk over the packed row, in the layout written by
    // ProgramRowStore::pack(), so a change there must be made here too.
    for (int c = 0; c < ProgramRow::TextCount; ++c) {
        uint32_t length = 0;
        int shift = 0;
        for (;;) {
            const auto byte = static_cast<unsigned char>(*p++);
            length |= uint32_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                break;
            shift += 7;
        }
        out.append(p, static_cast<int>(length));
        out += ';';
        p += length;
    }
    out += "\r\n";
}

} // namespace

// Does not check the texts, so firstUnstorable() must have passed the rows; a ";" inside a text
// would read back as two fields.
QByteArray ProgramStoreFile::serialize(const ProgramRowStore &rows)
{
    QByteArray out;
    out.reserve(32 + rows.size() * 32);
    out += QStringLiteral("row;%1;device;TRX7150\r\n").arg(rows.size()).toUtf8();
    for (int r = 0; r < rows.size(); ++r)
        appendRow(out, rows, r);
    return out;
}

// The texts are checked before the file is opened, so an unstorable one leaves the disk untouched.
// QSaveFile writes beside the target and replaces it only in commit(), so a cancel or a failed
// write keeps the old file.
bool ProgramStoreFile::write(const QString &path, const ProgramRowStore &rows, QString *error,
                             const Progress &progress, const std::atomic<bool> *cancel)
{
    const QString bad = firstUnstorable(rows);
    if (!bad.isEmpty()) {
        if (error)
            *error = bad;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray piece = QStringLiteral("row;%1;device;TRX7150\r\n").arg(rows.size()).toUtf8();
    piece.reserve(int(kPiece) + 4096);
    const int n = rows.size();
    // Runs one step past the last row, so that r == n sends out the rest, and the header alone for
    // a program without rows.
    for (int r = 0; r <= n; ++r) {
        if (r < n)
            appendRow(piece, rows, r);
        if (piece.size() >= kPiece || r == n) {
            if (cancel != nullptr && cancel->load()) {
                file.cancelWriting();
                if (error)
                    *error = QCoreApplication::translate("QObject", "cancelled");
                return false;
            }
            if (file.write(piece) != piece.size()) {
                // The error text is taken before cancelWriting(), which sets an error of its own.
                if (error)
                    *error = file.errorString();
                file.cancelWriting();
                return false;
            }
            piece.clear();
            // Counts rows, whereas read() reports bytes.
            if (progress)
                progress(r, n);
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    TRACE << "wrote" << path << n << "rows";
    return true;
}
