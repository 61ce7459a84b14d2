#ifndef DXFCANONICALSTREAM_H
#define DXFCANONICALSTREAM_H

#include "dxfpairreader.h"

#include <QString>

#include <atomic>
#include <streambuf>
#include <string>

class DL_CreationInterface;

// The text dxflib reads instead of the drawing file: the drawing's groups,
// read by DxfPairReader (ASCII or binary alike), one code line and one value
// line each, without blanks, so that dxflib reads exactly the groups this
// reader has checked.
//
// dxflib sizes arrays straight from counts that a drawing declares ahead of
// the data they count (group 90 of LWPOLYLINE; 72, 73 and 74 of SPLINE; 76
// of LEADER) and fills them at once. Each such entity is read whole first;
// its declared counts must equal the groups it holds (vertices 10, knots 40,
// control points 10, fit points 11), and dxflib is given exactly those
// counts, right after the entity's first group. A count that differs from the
// groups that follow stops the reading with an error naming its line, so no
// drawing can make dxflib allocate for data it does not hold.
//
// Also: comments (999) are left out; text longer than dxflib's line takes is
// shortened to kMaxValue bytes (other values that long are an error); the
// drawing must begin with a SECTION (after comments); it ends at its EOF
// group, whatever follows that.
//
// dxflib calls DL_CreationInterface::processCodeValuePair only when it reads
// a file by name. The stream makes that call itself for the interface given
// to it, for each group just before dxflib takes the group in, as dxflib does
// when it reads a file.
class DxfCanonicalStream : public std::streambuf
{
public:
    // Longest value handed to dxflib, well within its 1023-character lines.
    static constexpr int kMaxValue = 1000;
    // Largest count an entity may hold; dxflib's sizes overflow not far above.
    static constexpr int kMaxCount = 100000000;

    explicit DxfCanonicalStream(DL_CreationInterface *observer = nullptr);

    bool open(const QString &path);

    // True once reading stopped on an error (or on stop()); error() says why.
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

    // Bytes of the drawing file read so far, and its size.
    int64_t position() const { return m_reader.position(); }
    int64_t size() const { return m_reader.size(); }
    DxfPairReader::Format format() const { return m_reader.format(); }

    // Ends the stream at the next group; callable from any thread.
    void stop() { m_stopRequested = true; }

    // Reads the drawing at `path` into `into` through dxflib. False, with
    // *reason, when the file is no readable drawing or `cancel` was set
    // meanwhile (the reading then ends at the next group).
    static bool read(const QString &path, DL_CreationInterface *into, QString *reason,
                     const std::atomic<bool> *cancel = nullptr);

    // The whole text dxflib would be given for the drawing at `path`.
    static bool canonicalise(const QString &path, std::string *out, QString *reason);

protected:
    int_type underflow() override;

private:
    enum class Kind
    {
        Other,
        Polyline,
        Spline,
        Leader,
    };

    // Prepares the next groups in m_text; false at the end or on an error.
    bool produce();
    bool takeEntity(const DxfPair &opening, Kind kind);
    bool failWith(const QString &why);
    // Appends one group to m_text; false when the value cannot be carried.
    bool append(const DxfPair &pair);
    void appendRaw(std::string *text, int code, const char *value, size_t size) const;
    QString where(const DxfPair &pair) const;
    // The next group from the reader, or the one held back; comments skipped.
    DxfPairReader::Status nextPair(DxfPair *pair);

    bool stopping() const;

    DL_CreationInterface *m_observer;
    const std::atomic<bool> *m_cancel = nullptr;
    DxfPairReader m_reader;
    // Groups ready for dxflib from m_next on, each as its two lines.
    std::string m_text;
    size_t m_next = 0;
    std::string m_value;  // value handed to the observer
    DxfPair m_pair;
    DxfPair m_held;
    bool m_hasHeld = false;
    bool m_begun = false;
    bool m_done = false;
    bool m_failed = false;
    std::atomic<bool> m_stopRequested{false};
    QString m_error;
};

#endif
