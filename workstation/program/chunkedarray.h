#ifndef CHUNKEDARRAY_H
#define CHUNKEDARRAY_H

#include <QVector>

#include <algorithm>
#include <vector>

// An array of plain values kept in chunks of kChunk values, each shared
// between copies of the array until one of them changes it: a copy costs a
// pointer per chunk, and changing a value of a copy copies only the chunk
// that holds it (inserting or removing copies the chunks from there to the
// end, as moving the values would anyway). Every chunk but the last is
// full. Copies may be read on other threads while the original is changed.
template <typename T>
class ChunkedArray
{
public:
    static constexpr int kChunkBits = 10;
    static constexpr int kChunk = 1 << kChunkBits;

    int size() const { return m_chunks.isEmpty() ? 0 : (m_chunks.size() - 1) * kChunk + m_chunks.constLast().size(); }
    bool isEmpty() const { return m_chunks.isEmpty(); }
    // Values the chunks have room for.
    int capacity() const { return m_chunks.size() * kChunk; }
    void reserve(int count) { m_chunks.reserve((count + kChunk - 1) / kChunk); }
    void clear() { m_chunks.clear(); }

    const T &at(int i) const { return m_chunks.at(i >> kChunkBits).at(i & (kChunk - 1)); }
    const T &operator[](int i) const { return at(i); }
    // Copies the chunk of i first if it is shared.
    T &operator[](int i) { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }

    void append(const T &value)
    {
        if (m_chunks.isEmpty() || m_chunks.constLast().size() == kChunk) {
            m_chunks.append(QVector<T>());
            m_chunks.last().reserve(kChunk);
        }
        m_chunks.last().append(value);
    }
    void append(const T *values, int count)
    {
        while (count > 0) {
            if (m_chunks.isEmpty() || m_chunks.constLast().size() == kChunk) {
                m_chunks.append(QVector<T>());
                m_chunks.last().reserve(kChunk);
            }
            QVector<T> &last = m_chunks.last();
            const int had = last.size();
            const int n = std::min(kChunk - had, count);
            last.resize(had + n);
            std::copy(values, values + n, last.begin() + had);
            values += n;
            count -= n;
        }
    }
    void insert(int at, int count, const T &value)
    {
        const std::vector<T> values(std::max(0, count), value);
        insert(at, values.data(), int(values.size()));
    }
    void insert(int at, const T *values, int count)
    {
        std::vector<T> tail = cutFrom(at);
        append(values, count);
        append(tail.data(), int(tail.size()));
    }
    void remove(int at, int count)
    {
        std::vector<T> tail = cutFrom(at);
        const int skip = std::min(std::max(0, count), int(tail.size()));
        append(tail.data() + skip, int(tail.size()) - skip);
    }

    // Chunk c of both arrays is one and the same (nothing to compare).
    bool sharesChunk(const ChunkedArray &other, int c) const
    {
        return m_chunks.at(c).isSharedWith(other.m_chunks.at(c));
    }
    int chunkCount() const { return m_chunks.size(); }
    const QVector<T> &chunk(int c) const { return m_chunks.at(c); }

private:
    // Takes the values from at on out of the array (whole chunks of the
    // start kept shared).
    std::vector<T> cutFrom(int at)
    {
        std::vector<T> tail;
        const int n = size();
        if (at >= n)
            return tail;
        tail.reserve(size_t(n - at));
        for (int c = at >> kChunkBits, from = at & (kChunk - 1); c < m_chunks.size(); ++c, from = 0) {
            const QVector<T> &chunk = m_chunks.at(c);
            tail.insert(tail.end(), chunk.cbegin() + from, chunk.cend());
        }
        const int keepChunks = at >> kChunkBits;
        const int keepInLast = at & (kChunk - 1);
        QVector<T> partial;
        if (keepInLast > 0) {
            partial.reserve(kChunk);
            const QVector<T> &c = m_chunks.at(keepChunks);
            partial.append(c.mid(0, keepInLast));
        }
        m_chunks.resize(keepChunks);
        if (keepInLast > 0)
            m_chunks.append(partial);
        return tail;
    }

    QVector<QVector<T>> m_chunks;
};

#endif
