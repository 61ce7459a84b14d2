#ifndef DXFPAIRREADER_H
#define DXFPAIRREADER_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>

// One group of a drawing: its code and its value.
struct DxfPair
{
    int code = 0;
    std::string value;
    // Where the group starts: the line of its code in an ASCII drawing, the
    // byte offset of its code in a binary one.
    int64_t where = 0;
};

// Reads the groups of a DXF drawing, ASCII or binary, by one rule.
//
// ASCII: a group is a code line and a value line. Lines end with LF or
// CR LF; blanks (spaces, tabs and carriage returns) around the text are
// dropped. A code is a decimal number from 0 to 1071. A NUL byte anywhere, a
// code that is no such number, a code line without its value line, or a
// line longer than 64 KiB stops the reading with an error naming the line.
// A UTF-8 byte order mark before the first line is skipped.
//
// Binary: the groups after the sentinel, decoded by DxfBinaryCodec; an
// error names the byte offset.
//
// The file is read in blocks, so memory stays small whatever its size.
class DxfPairReader
{
public:
    enum class Status
    {
        Pair,
        End,
        Error,
    };
    enum class Format
    {
        Ascii,
        Binary,
    };

    static constexpr int kLastCode = 1071;
    static constexpr int kMaxLine = 64 * 1024;

    DxfPairReader();

    // Opens a drawing file and tells its format from its first bytes.
    bool open(const QString &path);

    // The next group into *pair; after End or Error every call repeats it.
    Status next(DxfPair *pair);

    QString error() const { return m_error; }
    Format format() const { return m_format; }
    // Bytes consumed so far, and the file's size.
    int64_t position() const { return m_consumed; }
    int64_t size() const { return m_size; }

private:
    Status fail(const QString &why);
    // Makes at least `n` bytes available from m_pos (fewer at the end of the
    // file); false on a read error.
    bool fill(int64_t n);
    // The next ASCII line into [*begin, *end), without its line end; false at
    // the end of the file or on an error (m_status says which).
    bool nextLine(const char **begin, const char **end);
    Status nextAscii(DxfPair *pair);
    Status nextBinary(DxfPair *pair);

    QFile m_file;
    QByteArray m_buffer;
    int64_t m_pos = 0;   // first unread byte in m_buffer
    int64_t m_end = 0;   // end of the valid bytes in m_buffer
    bool m_eof = false;  // the file has no more bytes beyond m_end
    int64_t m_consumed = 0;
    int64_t m_size = 0;
    int64_t m_line = 0;  // ASCII lines read
    Format m_format = Format::Ascii;
    bool m_oneByteCodes = false;
    Status m_status = Status::Pair;
    QString m_error;
};

#endif
