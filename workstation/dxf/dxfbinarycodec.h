#ifndef DXFBINARYCODEC_H
#define DXFBINARYCODEC_H

#include <cstdint>
#include <string>

// The group stream of a binary DXF file, one group at a time.
//
// A binary drawing starts with a 22-byte sentinel. Each group is its code
// followed by its value. Drawings up to release 12 store the code in one byte
// (255 announcing a two-byte code after it); later ones store every code in
// two bytes. Both, and every value, are little-endian. The value's layout
// follows from its code: zero-terminated text, a 16-, 32- or 64-bit integer,
// a double, a one-byte flag, or a binary chunk of at most 255 bytes after a
// length byte. A value is handed on as the text an ASCII drawing holds for
// it, so both kinds of drawing read alike from there on.
class DxfBinaryCodec
{
public:
    enum class ValueType
    {
        Text,
        Int16,
        Int32,
        Int64,
        Double,
        Flag,
        Chunk,
    };

    enum class Result
    {
        Group,      // one group decoded
        NeedMore,   // the bytes end inside the group
        Malformed,  // the group cannot be read (see decode)
    };

    static constexpr int kSentinelSize = 22;
    static const char kSentinel[kSentinelSize + 1];

    // True when the bytes start with the sentinel of a binary drawing.
    static bool hasSentinel(const char *data, int64_t size);

    // Whether the group codes after the sentinel take one byte (true) or two
    // (false), judged from the first group, which opens a section (code 0)
    // or is a comment (code 999). `data` points just past the sentinel and
    // holds at least two bytes.
    static bool usesOneByteCodes(const char *data);

    static ValueType valueType(int code);

    // Decodes the group at [data, end). On Group, *code and *value hold it and
    // *used the number of bytes it took. On Malformed, *why says what is
    // wrong. Text values holding a line break are malformed (the ASCII form
    // cannot carry them), and so are text values longer than maxText bytes.
    static Result decode(const char *data, const char *end, bool oneByteCodes, int maxText,
                         int *code, std::string *value, int64_t *used, std::string *why);
};

#endif
