/*
 * Decodes binary DXF one group at a time: a group code, then a value whose form follows from the
 * code, delivered as text. decode() reads the code in one or two bytes and asks valueType() how to
 * read the rest. If the buffer ends inside a group it returns NeedMore, and the caller can try
 * again from the same start with more bytes. *used is set only for a complete group.
 */
#include "dxfbinarycodec.h"

#include <charconv>
#include <cstring>

const char DxfBinaryCodec::kSentinel[kSentinelSize + 1] = "AutoCAD Binary DXF\r\n\x1a";

namespace {
// Reads sizeof(T) bytes, lowest first, so E7 03 gives 0x03E7, which is 999. The caller makes sure
// that the bytes are there.
template <typename T>
T little(const char *p)
{
    // Assembled byte by byte so that the host's byte order plays no part.
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    T out;
    if constexpr (sizeof(T) == sizeof(uint64_t)) {
        std::memcpy(&out, &v, sizeof out);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>;
        // Narrowed to T's own width before the copy, because the first bytes of the 64-bit v would
        // be its high half on a big-endian host.
        const U narrow = static_cast<U>(v);
        std::memcpy(&out, &narrow, sizeof out);
    }
    return out;
}

template <typename T>
void appendNumber(std::string *out, T v)
{
    char buf[64];
    // to_chars() ignores the locale and, for a double, writes the shortest text that reads back as
    // the same value, so 0.5 becomes "0.5". The buffer is longer than such a text can be.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, r.ptr);
}
}  // namespace

bool DxfBinaryCodec::hasSentinel(const char *data, int64_t size)
{
    // The sentinel's terminating zero is part of it.
    return size >= kSentinelSize && std::memcmp(data, kSentinel, kSentinelSize) == 0;
}

// Needs two readable bytes at data, where the first group code stands.
bool DxfBinaryCodec::usesOneByteCodes(const char *data)
{
    const auto b0 = static_cast<unsigned char>(data[0]);
    const auto b1 = static_cast<unsigned char>(data[1]);
    // Two-byte codes: 0 is 00 00, 999 is E7 03. One-byte codes: 0 is 00
    // followed by the section's text, 999 is the escape FF and then E7 03.
    return !((b0 == 0 && b1 == 0) || (b0 == 0xE7 && b1 == 0x03));
}

DxfBinaryCodec::ValueType DxfBinaryCodec::valueType(int code)
{
    struct Range
    {
        int first, last;
        ValueType type;
    };
    // Both ends are inclusive and the ranges do not overlap, so their order is free. Code 62 is an
    // Int16; code 5 is in no range and is read as Text.
    static const Range ranges[] = {
        {10, 59, ValueType::Double},      {60, 79, ValueType::Int16},
        {90, 99, ValueType::Int32},       {110, 149, ValueType::Double},
        {160, 169, ValueType::Int64},     {170, 179, ValueType::Int16},
        {210, 239, ValueType::Double},    {270, 289, ValueType::Int16},
        {290, 299, ValueType::Flag},      {310, 319, ValueType::Chunk},
        {370, 389, ValueType::Int16},     {400, 409, ValueType::Int16},
        {420, 429, ValueType::Int32},     {440, 459, ValueType::Int32},
        {460, 469, ValueType::Double},    {1004, 1004, ValueType::Chunk},
        {1010, 1059, ValueType::Double},  {1060, 1070, ValueType::Int16},
        {1071, 1071, ValueType::Int32},
    };
    for (const Range &r : ranges) {
        if (code >= r.first && code <= r.last)
            return r.type;
    }
    // Names, handles, comments and the codes without a documented type.
    return ValueType::Text;
}

// *code and *value may already be changed when the result is not Group, so they count only
// together with that result.
DxfBinaryCodec::Result DxfBinaryCodec::decode(const char *data, const char *end, bool oneByteCodes,
                                              int maxText, int *code, std::string *value,
                                              int64_t *used, std::string *why)
{
    const char *p = data;
    const auto have = [&](int64_t n) { return end - p >= n; };
    if (oneByteCodes) {
        if (!have(1))
            return Result::NeedMore;
        const auto c = static_cast<unsigned char>(*p++);
        // One byte reaches up to 254, and 255 announces a two-byte code: FF E8 03 is 1000.
        if (c == 255) {
            if (!have(2))
                return Result::NeedMore;
            *code = little<int16_t>(p);
            p += 2;
        } else {
            *code = c;
        }
    } else {
        if (!have(2))
            return Result::NeedMore;
        *code = little<int16_t>(p);
        p += 2;
    }

    value->clear();
    switch (valueType(*code)) {
    case ValueType::Text: {
        const auto avail = static_cast<size_t>(end - p);
        // Looks one byte past maxText to leave room for the zero. With maxText 4, "abcd" and its
        // zero pass.
        const size_t look = avail < static_cast<size_t>(maxText) + 1 ? avail
                                                                      : static_cast<size_t>(maxText) + 1;
        const char *const zero = static_cast<const char *>(std::memchr(p, 0, look));
        if (!zero) {
            // If the search covered all the bytes at hand, the zero may still be to come;
            // otherwise the text is too long.
            if (look == avail)
                return Result::NeedMore;
            *why = "its text is longer than " + std::to_string(maxText) + " bytes";
            return Result::Malformed;
        }
        // A text DXF gives each value one line, so a break inside a value could not be told from
        // its end.
        if (std::memchr(p, '\n', static_cast<size_t>(zero - p))
            || std::memchr(p, '\r', static_cast<size_t>(zero - p))) {
            *why = "its text holds a line break";
            return Result::Malformed;
        }
        value->assign(p, zero);
        p = zero + 1;
        break;
    }
    case ValueType::Int16:
        if (!have(2))
            return Result::NeedMore;
        appendNumber(value, little<int16_t>(p));
        p += 2;
        break;
    case ValueType::Int32:
        if (!have(4))
            return Result::NeedMore;
        appendNumber(value, little<int32_t>(p));
        p += 4;
        break;
    case ValueType::Int64:
        if (!have(8))
            return Result::NeedMore;
        appendNumber(value, little<int64_t>(p));
        p += 8;
        break;
    case ValueType::Double:
        if (!have(8))
            return Result::NeedMore;
        appendNumber(value, little<double>(p));
        p += 8;
        break;
    case ValueType::Flag:
        if (!have(1))
            return Result::NeedMore;
        value->push_back(*p++ ? '1' : '0');
        break;
    case ValueType::Chunk: {
        if (!have(1))
            return Result::NeedMore;
        // The first byte is the length, 0 to 255, and the whole chunk must be there before p
        // moves. The bytes 02 0A FF give "0AFF".
        const int n = static_cast<unsigned char>(*p);
        if (!have(1 + n))
            return Result::NeedMore;
        ++p;
        static const char hex[] = "0123456789ABCDEF";
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            value->push_back(hex[b >> 4]);
            value->push_back(hex[b & 15]);
        }
        p += n;
        break;
    }
    }
    *used = p - data;
    return Result::Group;
}
