#include "dxfcountcheck.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// dxflib reads a line with fgets() into a buffer of this size, so a longer
// line reaches it as several lines.
constexpr int kReadChunk = 1024 - 1;

// The count groups dxflib trusts, by the entity they belong to.
bool isTrustedCount(const char *entity, long code)
{
    if (std::strcmp(entity, "LWPOLYLINE") == 0)
        return code == 90;
    if (std::strcmp(entity, "SPLINE") == 0)
        return code == 72 || code == 73 || code == 74;
    if (std::strcmp(entity, "LEADER") == 0)
        return code == 76;
    return false;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One line as dxflib holds it: leading and trailing white space removed,
// cut at the first NUL.
void stripped(const char *begin, const char *end, char (&out)[kReadChunk + 1])
{
    const int len = static_cast<int>(end - begin);
    std::memcpy(out, begin, static_cast<size_t>(len));
    out[len] = '\0';
    const char *b = out;
    while (isBlank(*b))
        ++b;
    size_t n = std::strlen(b);
    while (n > 0 && isBlank(b[n - 1]))
        --n;
    std::memmove(out, b, n);
    out[n] = '\0';
}

// Follows the group pairs of a drawing fed to it piece by piece.
class CountScanner
{
public:
    // Takes the lines of [p, end) as dxflib's reading delivers them and
    // returns where it stopped: at the start of a line not yet complete,
    // unless atEnd says no more bytes follow.
    const char *feed(const char *p, const char *const end, bool atEnd)
    {
        while (p < end) {
            // Next line as fgets() delivers it: up to the newline, at most
            // kReadChunk characters.
            const char *const nl =
                static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl && !atEnd && end - p < kReadChunk)
                break;
            const char *const lineEnd = nl ? nl : end;
            const char *const chunkEnd = std::min(lineEnd, p + kReadChunk);
            stripped(p, chunkEnd, m_line);
            if (chunkEnd - p == kReadChunk)
                p = chunkEnd;  // the rest of the line (or only its newline) comes next
            else
                p = nl ? nl + 1 : end;
            take(m_line);
        }
        return p;
    }

    bool fits() const
    {
        // Sizes grow to several times the count; keep them far from int
        // overflow.
        return m_largestCount <= m_pairs && m_largestCount <= INT_MAX / 16;
    }

private:
    void take(const char *line)
    {
        if (m_isCodeLine) {
            m_code = std::strtol(line, nullptr, 10);
        } else {
            ++m_pairs;
            if (m_code == 0) {
                std::strcpy(m_entity, line);
            } else if (isTrustedCount(m_entity, m_code)) {
                // dxflib's own reading: strtol() cut to int.
                const int count = static_cast<int>(std::strtol(line, nullptr, 10));
                m_largestCount = std::max<long long>(m_largestCount, count);
            }
        }
        m_isCodeLine = !m_isCodeLine;
    }

    char m_line[kReadChunk + 1];
    char m_entity[kReadChunk + 1] = "";
    bool m_isCodeLine = true;
    long m_code = 0;
    long long m_pairs = 0;
    long long m_largestCount = 0;
};
}  // namespace

bool dxfDeclaredCountsFit(const QByteArray &drawing)
{
    CountScanner scanner;
    scanner.feed(drawing.constData(), drawing.constData() + drawing.size(), true);
    return scanner.fits();
}

bool dxfFileCountsFit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    CountScanner scanner;
    QByteArray buffer;
    int kept = 0;  // bytes of an incomplete line at the start of buffer
    for (;;) {
        buffer.resize(kept + (1 << 20));
        const qint64 got = file.read(buffer.data() + kept, buffer.size() - kept);
        if (got < 0)
            return true;  // the reader library meets the same error
        const int size = kept + static_cast<int>(got);
        const bool atEnd = got == 0;
        const char *const begin = buffer.constData();
        const char *const rest = scanner.feed(begin, begin + size, atEnd);
        if (atEnd)
            break;
        kept = static_cast<int>(begin + size - rest);
        std::memmove(buffer.data(), rest, static_cast<size_t>(kept));
    }
    return scanner.fits();
}
