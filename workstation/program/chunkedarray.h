#ifndef CHUNKEDARRAY_H
#define CHUNKEDARRAY_H

#include <QVector>

#include <algorithm>
#include <vector>

// An array of plain values kept in chunks of kChunk values, each shared
// between copies of the array until one of them changes it: a copy costs a
// pointer per chunk, and changing a value of a copy copies only the chunk
// that holds it (inserting or removing moves the values after it in place,
// and copies the chunks among them that are shared). Every chunk but the last is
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
            if (values != nullptr) {
                std::copy(values, values + n, last.begin() + had);
                values += n;
            }
            count -= n;
        }
    }
    void insert(int at, int count, const T &value)
    {
        const std::vector<T> values(std::max(0, count), value);
        insert(at, values.data(), int(values.size()));
    }
    // The values from at on move by count, in place (a chunk shared with a
    // copy is copied when its values move).
    void insert(int at, const T *values, int count)
    {
        if (count <= 0)
            return;
        const int n = size();
        append(nullptr, count);   // room at the end
        for (int c = (n + count - 1) >> kChunkBits; c >= 0 && (c + 1) << kChunkBits > at + count; --c) {
            const int base = c << kChunkBits;
            const int lo = std::max(at + count, base);
            const int hi = std::min(n + count, base + kChunk);
            if (lo >= hi)
                continue;
            T *to = m_chunks[c].data();
            for (int i = hi - 1; i >= lo; --i)
                to[i - base] = constAt(i - count);
        }
        for (int i = 0; i < count; ++i)
            (*this)[at + i] = values[i];
    }
    void remove(int at, int count)
    {
        const int n = size();
        count = std::min(count, n - at);
        if (count <= 0)
            return;
        const int kept = n - count;
        for (int c = at >> kChunkBits; c << kChunkBits < kept; ++c) {
            const int base = c << kChunkBits;
            const int lo = std::max(at, base);
            const int hi = std::min(kept, base + kChunk);
            T *to = m_chunks[c].data();
            for (int i = lo; i < hi; ++i)
                to[i - base] = constAt(i + count);
        }
        m_chunks.resize((kept + kChunk - 1) >> kChunkBits);
        if ((kept & (kChunk - 1)) != 0)
            m_chunks.last().resize(kept & (kChunk - 1));
    }

    // Chunk c of both arrays is one and the same (nothing to compare).
    bool sharesChunk(const ChunkedArray &other, int c) const
    {
        return m_chunks.at(c).isSharedWith(other.m_chunks.at(c));
    }
    int chunkCount() const { return m_chunks.size(); }
    const QVector<T> &chunk(int c) const { return m_chunks.at(c); }

private:
    const T &constAt(int i) const { return at(i); }

    QVector<QVector<T>> m_chunks;
};

#endif
