#ifndef DXFBINARYFIXTURE_H
#define DXFBINARYFIXTURE_H

// Binary DXF drawings written by the tests: the groups of an ASCII drawing
// encoded the binary way.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstring>

namespace dxfbinary {

inline const QByteArray &sentinel()
{
    static const QByteArray s("AutoCAD Binary DXF\r\n\x1a\0", 22);
    return s;
}

enum class Type
{
    Text,
    Int16,
    Int32,
    Int64,
    Double,
    Flag,
    Chunk,
};

// The value layouts of the binary form, for the codes the tests use.
inline Type typeOf(int code)
{
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
        || (code >= 1010 && code <= 1059))
        return Type::Double;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289)
        || (code >= 370 && code <= 389) || (code >= 1060 && code <= 1070))
        return Type::Int16;
    if ((code >= 90 && code <= 99) || code == 1071)
        return Type::Int32;
    if (code >= 160 && code <= 169)
        return Type::Int64;
    if (code >= 290 && code <= 299)
        return Type::Flag;
    if ((code >= 310 && code <= 319) || code == 1004)
        return Type::Chunk;
    return Type::Text;
}

template <typename T>
void put(QByteArray *out, T v)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);  // the test machines are little-endian
    out->append(reinterpret_cast<const char *>(b), sizeof b);
}

inline void putCode(QByteArray *out, int code, bool oneByteCodes)
{
    if (!oneByteCodes) {
        put<int16_t>(out, static_cast<int16_t>(code));
    } else if (code < 255) {
        out->append(static_cast<char>(code));
    } else {
        out->append(static_cast<char>(255));
        put<int16_t>(out, static_cast<int16_t>(code));
    }
}

// One group, its value given as the ASCII form writes it.
inline void putGroup(QByteArray *out, int code, const QByteArray &text, bool oneByteCodes)
{
    putCode(out, code, oneByteCodes);
    switch (typeOf(code)) {
    case Type::Text:
        out->append(text);
        out->append('\0');
        break;
    case Type::Int16:
        put<int16_t>(out, static_cast<int16_t>(text.trimmed().toInt()));
        break;
    case Type::Int32:
        put<int32_t>(out, text.trimmed().toInt());
        break;
    case Type::Int64:
        put<int64_t>(out, text.trimmed().toLongLong());
        break;
    case Type::Double:
        put<double>(out, text.trimmed().toDouble());
        break;
    case Type::Flag:
        out->append(static_cast<char>(text.trimmed().toInt() != 0));
        break;
    case Type::Chunk: {
        const QByteArray bytes = QByteArray::fromHex(text.trimmed());
        out->append(static_cast<char>(bytes.size()));
        out->append(bytes);
        break;
    }
    }
}

// The binary twin of an ASCII drawing (LF lines, one code and one value
// line per group).
inline QByteArray fromAscii(const QByteArray &ascii, bool oneByteCodes)
{
    QByteArray out = sentinel();
    const QList<QByteArray> lines = ascii.split('\n');
    for (int i = 0; i + 1 < lines.size(); i += 2)
        putGroup(&out, lines[i].trimmed().toInt(), lines[i + 1], oneByteCodes);
    return out;
}

}  // namespace dxfbinary

#endif
