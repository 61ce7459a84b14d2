#ifndef PROGRAMROWSTORE_H
#define PROGRAMROWSTORE_H

#include "chunkedarray.h"
#include "programrow.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

// The rows of a program in little memory: per row a 16-byte record (function
// code and where its texts are) and the five texts packed as UTF-8, each
// behind a one-byte (or longer, for long texts) length, in large blocks of
// text that are only ever appended to. A row whose texts are all empty takes
// no text bytes at all. Editing a row packs its new texts at the end; the old
// bytes stay, so a copy of the records (a snapshot) stays readable for as
// long as the store lives, and comparing against it is cheap. The records
// are kept in shared chunks: a snapshot or a frozen copy costs a pointer per
// thousand rows, and an edit after it copies only the chunk it changes.
class ProgramRowStore
{
public:
    struct Record
    {
        uint32_t block = 0;
        uint32_t offset = 0;
        uint32_t size = 0;   // 0: every text is empty
        uint16_t code = 0;
        uint16_t flags = 0;   // FreshRow

        bool operator==(const Record &o) const
        {
            return block == o.block && offset == o.offset && size == o.size && code == o.code;
        }
    };
    using Records = ChunkedArray<Record>;
    // A row inserted empty whose function was never set: its function cell
    // shows nothing rather than the name of code 0.
    static constexpr uint16_t FreshRow = 1;

    ProgramRowStore();
    // Copies would share text blocks; frozenCopy() says when that is meant.
    ProgramRowStore(const ProgramRowStore &) = delete;
    ProgramRowStore &operator=(const ProgramRowStore &) = delete;
    ProgramRowStore(ProgramRowStore &&) = default;
    ProgramRowStore &operator=(ProgramRowStore &&) = default;

    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    void reserve(int rows) { m_records.reserve(rows); }
    // Rows the whole will likely hold: a store this one is appended to
    // makes room for them at once rather than growing step by step.
    void setExpectedRows(int rows) { m_expectedRows = rows; }
    void clear();

    uint16_t code(int row) const { return m_records.at(row).code; }
    bool isFresh(int row) const { return (m_records.at(row).flags & FreshRow) != 0; }
    QString text(int row, int textIndex) const;
    ProgramRow row(int row) const;
    // The packed UTF-8 texts of a row (length-prefixed, see the class).
    QByteArray packedTexts(int row) const;
    // The UTF-8 bytes of one text, without decoding.
    QByteArray textUtf8(int row, int textIndex) const;

    void setCode(int row, uint16_t code)
    {
        m_records[row].code = code;
        m_records[row].flags &= ~FreshRow;
    }
    void setText(int row, int textIndex, const QString &text);
    void setRow(int row, const ProgramRow &content);
    // Rows equal to an empty row come in fresh unless fresh says otherwise
    // (one flag per row).
    void insert(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh = nullptr);
    void insertEmpty(int at, int count);
    void remove(int at, int count);
    void swap(int a, int b);
    void append(const ProgramRow &content);
    // Appends a row from its code and the UTF-8 bytes of its five texts.
    void appendUtf8(uint16_t code, const char *const texts[ProgramRow::TextCount],
                    const int lengths[ProgramRow::TextCount]);
    // Moves every row of other to the end of this store; other is left empty.
    void appendStore(ProgramRowStore &&other);

    // A store that shares this one's text blocks and holds a copy of its
    // records: it reads the rows as they stand now, also on another thread,
    // however this store is edited meanwhile (the blocks are only appended
    // to, never changed or freed while a store holds them).
    ProgramRowStore frozenCopy() const;
    // The records as they stand, for a later comparison.
    Records snapshot() const { return m_records; }
    // Whether the rows hold what they held when snapshot was taken.
    bool sameAs(const Records &snapshot) const;

    // Bytes held by the store (records and text blocks), for measuring.
    qint64 memoryBytes() const;

private:
    Record pack(uint16_t code, const char *const texts[ProgramRow::TextCount],
                const int lengths[ProgramRow::TextCount]);
    Record packRow(const ProgramRow &content);
    const char *bytesOf(const Record &r) const;
    bool samePacked(const Record &a, const Record &b) const;
    char *reserveBytes(int count, uint32_t &block, uint32_t &offset);

    struct Block
    {
        std::unique_ptr<char[]> data;
        uint32_t size = 0;
        uint32_t used = 0;
    };
    Records m_records;
    std::vector<std::shared_ptr<Block>> m_blocks;
    int m_expectedRows = 0;
};

#endif
