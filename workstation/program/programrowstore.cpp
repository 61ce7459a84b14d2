/*
 * Turns rows into packed bytes and back. Writing goes through pack(), which gets room from
 * reserveBytes() in the last text block, lays down the five texts behind their lengths and returns
 * a record pointing at them. Reading goes from the record through bytesOf() to those bytes and
 * walks the lengths up to the wanted text. Records name their block by its index in m_blocks, so
 * blocks are added only at the end, and joining two stores has to shift the indices. Packed bytes
 * are not overwritten by edits, which is what lets frozen copies and snapshots rely on them.
 */
#include "programrowstore.h"

#include <algorithm>
#include <cstring>

namespace {

// Text blocks grow from 64 KiB to 1 MiB, so a small program stays small.
constexpr uint32_t kFirstBlockBytes = 1u << 16;
constexpr uint32_t kBlockBytes = 1u << 20;

// Bytes the length prefix takes at 7 bits per byte: 127 needs one, 128 two, 16384 three. pack()
// sizes its reservation with this, so it must agree with putLength().
int lengthBytes(int length)
{
    int n = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++n;
    }
    return n;
}

// Writes the low 7 bits first and sets the top bit on each byte that has another behind it. 300
// becomes 0xAC 0x02: 300 & 0x7F is 0x2C, with 0x80 added, and 300 >> 7 is 2. The result points
// just behind the prefix, where the text goes.
char *putLength(char *p, uint32_t length)
{
    while (length >= 0x80) {
        *p++ = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *p++ = static_cast<char>(length);
    return p;
}

// Reverses putLength(): 0xAC 0x02 gives 0x2C + (2 << 7) = 300. There is no end pointer; p must
// stand at the start of a prefix.
const char *getLength(const char *p, uint32_t &length)
{
    length = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*p++);
        length |= uint32_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return p;
        shift += 7;
    }
}

// A stored text as a QString. Program texts are nearly always ASCII
// (numbers, short remarks): those are widened straight into the string,
// which costs a fraction of a UTF-8 decode; anything else is decoded.
QString decode(const char *p, uint32_t length)
{
    const int n = static_cast<int>(length);
    unsigned char high = 0;
    for (int i = 0; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    // The bytes were OR-ed together, so this one comparison tells whether any of them lies outside
    // ASCII.
    if (high >= 0x80)
        return QString::fromUtf8(p, n);
    QString out(n, Qt::Uninitialized);
    QChar *to = out.data();
    for (int i = 0; i < n; ++i)
        to[i] = QLatin1Char(p[i]);
    return out;
}

} // namespace

ProgramRowStore::ProgramRowStore() = default;

void ProgramRowStore::clear()
{
    m_records.clear();
    m_blocks.clear();
}

char *ProgramRowStore::reserveBytes(int count, uint32_t &block, uint32_t &offset)
{
    const auto wanted = static_cast<uint32_t>(count);
    // used never exceeds size, so the unsigned difference is the room left. Only the last block is
    // filled; a rest too small for the row stays unused.
    if (m_blocks.empty() || m_blocks.back()->size - m_blocks.back()->used < wanted) {
        auto b = std::make_shared<Block>();
        const uint32_t grown = m_blocks.empty() ? kFirstBlockBytes : std::min(kBlockBytes, m_blocks.back()->size * 2);
        // A row larger than the usual block gets one of its own size, so that a row's bytes lie in
        // one piece.
        b->size = std::max(grown, wanted);
        b->data.reset(new char[b->size]);
        m_blocks.push_back(std::move(b));
    }
    Block &b = *m_blocks.back();
    block = static_cast<uint32_t>(m_blocks.size() - 1);
    offset = b.used;
    b.used += wanted;
    return b.data.get() + offset;
}

ProgramRowStore::Record ProgramRowStore::pack(uint16_t code, const char *const texts[ProgramRow::TextCount],
                                              const int lengths[ProgramRow::TextCount])
{
    Record r;
    r.code = code;
    int total = 0;
    for (int i = 0; i < ProgramRow::TextCount; ++i)
        total += lengths[i];
    // Size 0 marks five empty texts; readers test it before they touch block or offset, which mean
    // nothing here.
    if (total == 0)
        return r;
    // An empty text gets a prefix too: lengths 3, 0, 0, 0, 0 take 3 + 5 = 8 bytes.
    for (int i = 0; i < ProgramRow::TextCount; ++i)
        total += lengthBytes(lengths[i]);
    char *p = reserveBytes(total, r.block, r.offset);
    r.size = static_cast<uint32_t>(total);
    for (int i = 0; i < ProgramRow::TextCount; ++i) {
        p = putLength(p, static_cast<uint32_t>(lengths[i]));
        // An empty text may come with a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (lengths[i] > 0)
            std::memcpy(p, texts[i], static_cast<size_t>(lengths[i]));
        p += lengths[i];
    }
    return r;
}

ProgramRowStore::Record ProgramRowStore::packRow(const ProgramRow &content)
{
    // Keeps the converted bytes alive until pack() has copied them through the pointers in texts.
    QByteArray utf8[ProgramRow::TextCount];
    const char *texts[ProgramRow::TextCount];
    int lengths[ProgramRow::TextCount];
    for (int i = 0; i < ProgramRow::TextCount; ++i) {
        utf8[i] = content.texts[i].toUtf8();
        texts[i] = utf8[i].constData();
        lengths[i] = utf8[i].size();
    }
    return pack(content.code, texts, lengths);
}

const char *ProgramRowStore::bytesOf(const Record &r) const
{
    return m_blocks[r.block]->data.get() + r.offset;
}

QByteArray ProgramRowStore::packedTexts(int row) const
{
    const Record &r = m_records.at(row);
    return r.size == 0 ? QByteArray() : QByteArray(bytesOf(r), static_cast<int>(r.size));
}

QByteArray ProgramRowStore::textUtf8(int row, int textIndex) const
{
    const Record &r = m_records.at(row);
    if (r.size == 0 || textIndex < 0 || textIndex >= ProgramRow::TextCount)
        return QByteArray();
    const char *p = bytesOf(r);
    uint32_t length = 0;
    // Needs no bound on i, since textIndex was checked above.
    for (int i = 0;; ++i) {
        p = getLength(p, length);
        if (i == textIndex)
            return QByteArray(p, static_cast<int>(length));
        p += length;
    }
}

QString ProgramRowStore::text(int row, int textIndex) const
{
    const Record &r = m_records.at(row);
    if (r.size == 0 || textIndex < 0 || textIndex >= ProgramRow::TextCount)
        return QString();
    const char *p = bytesOf(r);
    uint32_t length = 0;
    for (int i = 0;; ++i) {
        p = getLength(p, length);
        if (i == textIndex)
            return decode(p, length);
        p += length;
    }
}

ProgramRow ProgramRowStore::row(int row) const
{
    ProgramRow out;
    const Record &r = m_records.at(row);
    out.code = r.code;
    if (r.size == 0)
        return out;
    const char *p = bytesOf(r);
    uint32_t length = 0;
    for (int i = 0; i < ProgramRow::TextCount; ++i) {
        p = getLength(p, length);
        if (length > 0)
            out.texts[i] = decode(p, length);
        p += length;
    }
    return out;
}

// A row's texts are packed together, so changing one packs all five anew. packRow() returns a
// record without flags; carrying them over keeps a fresh row fresh when only a text is typed.
void ProgramRowStore::setText(int row, int textIndex, const QString &text)
{
    ProgramRow content = this->row(row);
    content.texts[textIndex] = text;
    const uint16_t flags = m_records[row].flags;
    m_records[row] = packRow(content);
    m_records[row].flags = flags;
}

void ProgramRowStore::setRow(int row, const ProgramRow &content)
{
    m_records[row] = packRow(content);
}

void ProgramRowStore::insert(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh)
{
    QVector<Record> packed;
    packed.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        packed.append(packRow(rows.at(i)));
        // Rows beyond the end of a shorter flag list fall back to the comparison with an empty
        // row.
        const bool isFresh = fresh != nullptr && i < fresh->size() ? fresh->at(i) : rows.at(i) == ProgramRow();
        if (isFresh)
            packed.last().flags = FreshRow;
    }
    m_records.insert(at, packed.constData(), packed.size());
}

void ProgramRowStore::insertEmpty(int at, int count)
{
    Record fresh;
    fresh.flags = FreshRow;
    m_records.insert(at, count, fresh);
}

void ProgramRowStore::remove(int at, int count)
{
    m_records.remove(at, count);
}

void ProgramRowStore::swap(int a, int b)
{
    std::swap(m_records[a], m_records[b]);
}

void ProgramRowStore::append(const ProgramRow &content)
{
    m_records.append(packRow(content));
}

void ProgramRowStore::appendUtf8(uint16_t code, const char *const texts[ProgramRow::TextCount],
                                 const int lengths[ProgramRow::TextCount])
{
    m_records.append(pack(code, texts, lengths));
}

void ProgramRowStore::appendStore(ProgramRowStore &&other)
{
    // With 3 blocks here, block 0 of other becomes block 3, so its records move up by 3.
    const auto shift = static_cast<uint32_t>(m_blocks.size());
    for (auto &b : other.m_blocks)
        m_blocks.push_back(std::move(b));
    if (other.m_expectedRows > m_records.capacity())
        m_records.reserve(other.m_expectedRows);
    for (int c = 0; c < other.m_records.chunkCount(); ++c) {
        // Shifted in a local copy, so a snapshot sharing the chunk keeps its old indices.
        QVector<Record> shifted = other.m_records.chunk(c);
        for (Record &r : shifted)
            r.block += shift;
        m_records.append(shifted.constData(), shifted.size());
    }
    other.clear();
}

ProgramRowStore ProgramRowStore::frozenCopy() const
{
    ProgramRowStore copy;
    copy.m_records = m_records;   // chunks shared until this store changes one
    copy.m_blocks = m_blocks;
    // The copy never appends into a block this store is still filling.
    auto sealed = std::make_shared<Block>();
    // Its size is 0, so the copy's next reserveBytes() finds no room and opens a new block. Being
    // last, it leaves the indices in the copied records valid.
    copy.m_blocks.push_back(sealed);
    return copy;
}

bool ProgramRowStore::samePacked(const Record &a, const Record &b) const
{
    if (a.code != b.code || a.size != b.size)
        return false;
    if (a.size == 0 || (a.block == b.block && a.offset == b.offset))
        return true;
    return std::memcmp(bytesOf(a), bytesOf(b), a.size) == 0;
}

// The snapshot must come from this store, because its records are read through this store's
// m_blocks. Flags are not compared.
bool ProgramRowStore::sameAs(const Records &snapshot) const
{
    if (snapshot.size() != m_records.size())
        return false;
    for (int c = 0; c < m_records.chunkCount(); ++c) {
        if (m_records.sharesChunk(snapshot, c))
            continue;   // untouched since
        const Record *a = m_records.chunk(c).constData();
        const Record *b = snapshot.chunk(c).constData();
        for (int i = 0, n = m_records.chunk(c).size(); i < n; ++i) {
            // A text changed and then typed back lies at a new place, so differing records still
            // need their bytes compared.
            if (!(a[i] == b[i]) && !samePacked(a[i], b[i]))
                return false;
        }
    }
    return true;
}

// Blocks count at full size, filled or not, and one shared with a frozen copy counts in both
// stores.
qint64 ProgramRowStore::memoryBytes() const
{
    qint64 bytes = qint64(m_records.capacity()) * qint64(sizeof(Record));
    for (const auto &b : m_blocks)
        bytes += b->size;
    return bytes;
}
