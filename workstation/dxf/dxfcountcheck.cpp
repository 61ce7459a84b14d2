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

// One line as dxflib holds it: leading and trailing white space removed,
// cut at the first NUL.
void stripped(const char *begin, const char *end, char (&out)[kReadChunk + 1])
{
    const int len = static_cast<int>(end - begin);
    std::memcpy(out, begin, static_cast<size_t>(len));
    out[len] = '\0';
    const char *b = out;
    while (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n')
        ++b;
    size_t n = std::strlen(b);
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t' || b[n - 1] == '\r' || b[n - 1] == '\n'))
        --n;
    std::memmove(out, b, n);
    out[n] = '\0';
}
}  // namespace

bool dxfDeclaredCountsFit(const QByteArray &drawing)
{
    const char *p = drawing.constData();
    const char *const end = p + drawing.size();

    char line[kReadChunk + 1];
    char entity[kReadChunk + 1] = "";
    bool isCodeLine = true;
    long code = 0;
    long long pairs = 0;
    long long largestCount = 0;

    while (p < end) {
        // Next line as fgets() delivers it: up to the newline, at most
        // kReadChunk characters.
        const char *const nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *const lineEnd = nl ? nl : end;
        const char *const chunkEnd = std::min(lineEnd, p + kReadChunk);
        stripped(p, chunkEnd, line);
        if (chunkEnd < lineEnd || chunkEnd - p == kReadChunk)
            p = chunkEnd;  // the rest of the line (or only its newline) comes next
        else
            p = nl ? nl + 1 : end;

        if (isCodeLine) {
            code = std::strtol(line, nullptr, 10);
        } else {
            ++pairs;
            if (code == 0) {
                std::strcpy(entity, line);
            } else if (isTrustedCount(entity, code)) {
                // dxflib's own reading: strtol() cut to int.
                const int count = static_cast<int>(std::strtol(line, nullptr, 10));
                largestCount = std::max<long long>(largestCount, count);
            }
        }
        isCodeLine = !isCodeLine;
    }
    // Sizes grow to several times the count; keep them far from int overflow.
    return largestCount <= pairs && largestCount <= INT_MAX / 16;
}

bool dxfFileCountsFit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const qint64 size = file.size();
    if (size <= 0)
        return true;
    if (uchar *mapped = file.map(0, size)) {
        const bool fit = dxfDeclaredCountsFit(
            QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), static_cast<int>(std::min<qint64>(size, INT_MAX))));
        file.unmap(mapped);
        return fit;
    }
    return dxfDeclaredCountsFit(file.readAll());
}
