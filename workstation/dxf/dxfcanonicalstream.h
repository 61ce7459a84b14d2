#ifndef DXFCANONICALSTREAM_H
#define DXFCANONICALSTREAM_H

#include "dxfpairreader.h"
#include "dxfplaingroups.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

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
//
// The groups are read, checked and written out on a thread of the stream's
// own, started by open(), while dxflib parses on the reading thread: whole
// blocks of text (about 64 KiB) pass between the two through a queue of
// kQueue blocks, so memory stays small whatever the drawing. The reading
// thread still takes one group at a time, and an error is reported once
// dxflib has been given every group in front of it. The thread ends with the
// stream (or finish()); stop(), the cancel flag and a reader that gives up
// early all end it at its next group.
class DxfCanonicalStream : public std::streambuf
{
public:
    // Longest value handed to dxflib, well within its 1023-character lines.
    static constexpr int kMaxValue = 1000;
    // Largest count an entity may hold; dxflib's sizes overflow not far above.
    static constexpr int kMaxCount = 100000000;

    // A block of text is handed over once it holds this many bytes (a
    // counted entity is kept whole, so a block may hold more).
    static constexpr size_t kBlock = 64 * 1024;
    // Blocks of text waiting for the reading thread, at most.
    static constexpr int kQueue = 3;

    // Who reads the coordinates of lines, arcs, circles and points.
    enum class PlainGeometry
    {
        // dxflib is given every group, as the drawing holds them.
        Library,
        // Only the observer hears those groups (see DxfPlainGroups); dxflib
        // still gets the entities, without their coordinates, and makes
        // their calls where it would have. Reading reals is most of
        // dxflib's work on a drawing of lines, and the observer reads them
        // far quicker.
        Observer,
    };

    explicit DxfCanonicalStream(DL_CreationInterface *observer = nullptr,
                                PlainGeometry plain = PlainGeometry::Library);
    ~DxfCanonicalStream() override;
    DxfCanonicalStream(const DxfCanonicalStream &) = delete;
    DxfCanonicalStream &operator=(const DxfCanonicalStream &) = delete;

    // Opens the drawing and starts producing its text.
    bool open(const QString &path);
    // Ends the producing and waits for its thread; the stream then ends.
    void finish();

    // True once reading stopped on an error (or on stop()); error() says why.
    // Both belong to the reading thread.
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

    // Bytes of the drawing file read for the groups taken so far, and its
    // size.
    int64_t position() const { return m_position.load(std::memory_order_relaxed); }
    int64_t size() const { return m_size; }
    DxfPairReader::Format format() const { return m_format; }

    // Ends the stream at the next group; callable from any thread.
    void stop() { m_stopRequested = true; }

    // Reads the drawing at `path` into `into` through dxflib. False, with
    // *reason, when the file is no readable drawing or `cancel` was set
    // meanwhile (the reading then ends at the next group).
    static bool read(const QString &path, DL_CreationInterface *into, QString *reason,
                     const std::atomic<bool> *cancel = nullptr,
                     PlainGeometry plain = PlainGeometry::Library);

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

    // Groups ready for dxflib, each as its two lines.
    struct Block
    {
        std::string text;
        int64_t position = 0;  // the drawing file's bytes read by its end
    };

    // --- producing thread
    void run();
    // The next block into m_work; never throws (a failure ends the text).
    void fillBlock();
    // Adds the next groups to m_work; sets m_done at the end or on an error.
    void produce();
    // Cuts m_work back to the groups in front of an entity being read.
    void dropPendingEntity();
    bool takeEntity(const DxfPair &opening, Kind kind);
    bool failWith(const QString &why);
    // Appends one group to m_work; false when the value cannot be carried.
    bool append(const DxfPair &pair);
    void appendRaw(std::string *text, int code, const char *value, size_t size) const;
    QString where(const DxfPair &pair) const;
    // The next group from the reader, or the one held back; comments skipped.
    DxfPairReader::Status nextPair(DxfPair *pair);
    // Waits for room in the queue; false when the reading side is done.
    bool waitForRoom();
    // Queues m_work unless it is empty; `last` ends the text.
    void hand(bool last);

    // --- reading thread
    // The next block into m_block; false at the end of the text.
    bool takeBlock();
    void endWith(const QString &why);

    bool stopping() const;

    DL_CreationInterface *m_observer;
    const bool m_withholdPlain;
    const std::atomic<bool> *m_cancel = nullptr;
    std::atomic<bool> m_stopRequested{false};
    int64_t m_size = 0;
    DxfPairReader::Format m_format = DxfPairReader::Format::Ascii;

    // Producing side.
    DxfPairReader m_reader;
    Block m_work;
    DxfPair m_pair;
    DxfPair m_held;
    bool m_hasHeld = false;
    bool m_begun = false;
    bool m_done = false;
    size_t m_entityStart = std::string::npos;  // of the entity being read
    bool m_workFailed = false;
    QString m_workError;

    // Shared, under m_mutex: a ring of kQueue blocks and how the text ended.
    std::mutex m_mutex;
    std::condition_variable m_ready;  // a block is queued, or the text ended
    std::condition_variable m_room;   // the queue has room, or m_quit
    Block m_queue[kQueue];
    int m_head = 0;
    int m_count = 0;
    size_t m_queuedBytes = 0;
    bool m_ended = false;
    bool m_endFailed = false;
    QString m_endError;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    bool m_threaded = false;

    // Reading side.
    Block m_block;
    size_t m_next = 0;
    std::string m_value;  // value handed to the observer
    DxfPlainGroups::Kind m_plain = DxfPlainGroups::Kind::None;  // of the entity being handed over
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
    std::atomic<int64_t> m_position{0};
};

#endif
