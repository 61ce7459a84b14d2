/*
 * Turns a drawing file into a sequence of code and value groups through one buffer that slides
 * over the file. open() comes first: it reads the opening bytes, settles the format and places
 * m_pos behind the sentinel or byte order mark. next() then hands over to the line parser or the
 * binary loop, and both ask fill() for more bytes when the buffer runs short. m_pos counts within
 * the buffer and m_consumed within the file, so the two advance together. The first End or Error
 * stays in m_status and stops all further reading.
 */
#include "dxfpairreader.h"

#include "dxfbinarycodec.h"

#include <QCoreApplication>

#include <cstring>

namespace {
constexpr int64_t kBlock = 64 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

void trim(const char **b, const char **e)
{
    // The front goes first and the back stops at *b, so a line of blanks only ends as the empty
    // range *b == *e and neither loop leaves the line.
    while (*b < *e && isBlank(**b))
        ++*b;
    while (*e > *b && isBlank((*e)[-1]))
        --*e;
}

// A short, printable rendering of a line for an error message.
QString excerpt(const char *b, const char *e)
{
    QString out;
    for (const char *p = b; p < e && out.size() < 24; ++p) {
        // Where char is signed, a byte such as 0xE9 would be negative; as unsigned it is escaped
        // as \xe9.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f)
            out += QChar(c);
        else
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QChar('0'));
    }
    if (e - b > 24)
        out += QStringLiteral("...");
    return out;
}
}  // namespace

DxfPairReader::DxfPairReader() = default;

bool DxfPairReader::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        fail(tr("cannot open the file: %1").arg(m_file.errorString()));
        return false;
    }
    m_size = m_file.size();
    // Two bytes beyond the sentinel, because the width of the group codes is judged from the first
    // bytes behind it. A shorter file is no failure here; the checks below go by m_end.
    if (!fill(DxfBinaryCodec::kSentinelSize + 2)) {
        fail(tr("cannot read the file: %1").arg(m_file.errorString()));
        return false;
    }
    const char *const data = m_buffer.constData();
    if (DxfBinaryCodec::hasSentinel(data, m_end)) {
        m_format = Format::Binary;
        m_pos = DxfBinaryCodec::kSentinelSize;
        // Offsets in messages count from the start of the file, so the sentinel is included.
        m_consumed = m_pos;
        if (m_end - m_pos < 2) {
            fail(tr("the binary drawing holds no group"));
            return false;
        }
        m_oneByteCodes = DxfBinaryCodec::usesOneByteCodes(data + m_pos);
    } else if (m_end >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        m_pos = 3;
        m_consumed = 3;
    }
    return true;
}

// Returns the status so that callers can write "return fail(...)". nextLine() returns false
// instead, and its callers tell an error from the end of the file by m_status.
DxfPairReader::Status DxfPairReader::fail(const QString &why)
{
    m_status = Status::Error;
    m_error = why;
    return m_status;
}

// May move or reallocate the buffer, so pointers into it are dead after a call. True does not
// promise n bytes: at the end of the file callers must look at m_end and m_eof.
bool DxfPairReader::fill(int64_t n)
{
    if (m_end - m_pos >= n || m_eof)
        return true;
    // Keep the unread bytes, move them to the front, read more behind them.
    const int64_t kept = m_end - m_pos;
    const int64_t want = std::max<int64_t>(n, kBlock);
    if (m_buffer.size() < want)
        m_buffer.resize(static_cast<int>(want));
    if (m_pos > 0 && kept > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, static_cast<size_t>(kept));
    m_pos = 0;
    m_end = kept;
    // One read may bring fewer bytes than asked for, hence the loop; only a read of 0 bytes marks
    // the end of the file.
    while (m_end < n && !m_eof) {
        const qint64 got = m_file.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (got < 0)
            return false;
        if (got == 0)
            m_eof = true;
        m_end += got;
    }
    return true;
}

bool DxfPairReader::nextLine(const char **begin, const char **end)
{
    // Bytes already searched for a line end, kept as a distance from base because fill() moves the
    // data. It spares searching a long line again from its front.
    int64_t searched = 0;
    for (;;) {
        const char *const base = m_buffer.constData() + m_pos;
        const int64_t avail = m_end - m_pos;
        const char *const nl = static_cast<const char *>(
            std::memchr(base + searched, '\n', static_cast<size_t>(avail - searched)));
        // At the end of the file the remaining bytes form a last line even without LF. After a
        // final LF nothing remains, so no extra empty line appears.
        if (nl || m_eof) {
            if (!nl && avail == 0)
                return false;  // no more lines
            const char *const lineEnd = nl ? nl : base + avail;
            ++m_line;
            if (lineEnd - base > kMaxLine) {
                fail(tr("line %1 is longer than %2 bytes").arg(m_line).arg(kMaxLine));
                return false;
            }
            *begin = base;
            *end = lineEnd;
            // The LF is consumed but not handed out: "AB\n" uses 3 bytes and yields 2.
            const int64_t used = (nl ? nl + 1 : lineEnd) - base;
            m_pos += used;
            m_consumed += used;
            if (std::memchr(*begin, '\0', static_cast<size_t>(*end - *begin))) {
                fail(tr("line %1 holds a NUL byte").arg(m_line));
                return false;
            }
            return true;
        }
        // Giving up here keeps a file without line ends from being gathered whole in memory. The
        // line has not been counted yet, hence m_line + 1.
        if (avail > kMaxLine) {
            fail(tr("line %1 is longer than %2 bytes").arg(m_line + 1).arg(kMaxLine));
            return false;
        }
        searched = avail;
        if (!fill(avail + kBlock)) {
            fail(tr("cannot read the file: %1").arg(m_file.errorString()));
            return false;
        }
    }
}

DxfPairReader::Status DxfPairReader::next(DxfPair *pair)
{
    if (m_status != Status::Pair)
        return m_status;
    return m_format == Format::Binary ? nextBinary(pair) : nextAscii(pair);
}

DxfPairReader::Status DxfPairReader::nextAscii(DxfPair *pair)
{
    const char *b = nullptr;
    const char *e = nullptr;
    if (!nextLine(&b, &e)) {
        if (m_status == Status::Error)
            return m_status;
        m_status = Status::End;
        return m_status;
    }
    // Reading the value line moves m_line on, while errors and pair->where must name the code's
    // line.
    const int64_t codeLine = m_line;
    trim(&b, &e);
    // An empty line in place of a code is an error, not the end of the drawing.
    if (b == e)
        return fail(tr("line %1: the group code is missing").arg(codeLine));
    int code = 0;
    for (const char *p = b; p < e; ++p) {
        if (*p < '0' || *p > '9')
            return fail(tr("line %1: group code \"%2\" is not a number").arg(codeLine).arg(excerpt(b, e)));
        code = code * 10 + (*p - '0');
        // Tested after each digit, so code cannot overflow: it is at most 1071 before a step and
        // 10719 after it. "1072" runs through 1, 10 and 107 and fails at 1072.
        if (code > kLastCode) {
            return fail(tr("line %1: group code %2 lies outside the DXF range 0 to %3")
                            .arg(codeLine)
                            .arg(excerpt(b, e))
                            .arg(kLastCode));
        }
    }
    // From here b and e describe the value; the code survives only as a number, since this call
    // may refill the buffer. Running out of lines is an error here, because a group has been
    // started.
    if (!nextLine(&b, &e)) {
        if (m_status == Status::Error)
            return m_status;
        return fail(tr("line %1: group code %2 has no value line").arg(codeLine).arg(code));
    }
    trim(&b, &e);
    pair->code = code;
    // A copy, as the bytes in the buffer are overwritten by later reads.
    pair->value.assign(b, e);
    pair->where = codeLine;
    return Status::Pair;
}

DxfPairReader::Status DxfPairReader::nextBinary(DxfPair *pair)
{
    // A group is at most a code, a length byte and 255 bytes of chunk, or a
    // text of up to kMaxLine bytes with its terminator.
    const int64_t longest = 3 + kMaxLine + 1;
    for (;;) {
        const char *const base = m_buffer.constData() + m_pos;
        const int64_t avail = m_end - m_pos;
        // Ending is regular only between two groups, with no byte left over.
        if (avail == 0 && m_eof) {
            m_status = Status::End;
            return m_status;
        }
        int code = 0;
        int64_t used = 0;
        std::string why;
        const DxfBinaryCodec::Result r = DxfBinaryCodec::decode(
            base, base + avail, m_oneByteCodes, kMaxLine, &code, &pair->value, &used, &why);
        if (r == DxfBinaryCodec::Result::Group) {
            if (code < 0 || code > kLastCode) {
                return fail(tr("byte %1: group code %2 lies outside the DXF range 0 to %3")
                                .arg(m_consumed)
                                .arg(code)
                                .arg(kLastCode));
            }
            pair->code = code;
            pair->where = m_consumed;
            m_pos += used;
            m_consumed += used;
            return Status::Pair;
        }
        if (r == DxfBinaryCodec::Result::Malformed) {
            return fail(tr("byte %1: group code %2 cannot be read: %3")
                            .arg(m_consumed)
                            .arg(code)
                            .arg(QString::fromStdString(why)));
        }
        // The decoder wants more bytes than the buffer holds. If the file has no more, the group
        // is cut short.
        if (m_eof)
            return fail(tr("byte %1: the file ends inside a group").arg(m_consumed));
        // Asking for at least avail + 1 makes every round either gain a byte or reach the end of
        // the file, so the loop cannot spin.
        if (!fill(std::max(avail + 1, longest)))
            return fail(tr("cannot read the file: %1").arg(m_file.errorString()));
    }
}
