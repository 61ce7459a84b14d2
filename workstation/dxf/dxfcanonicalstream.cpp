/*
 * Feeds a DXF drawing to dxflib through a stream buffer that rewrites it as uniform text: a code
 * line and a value line per group, comments dropped, and the counts of polylines, splines and
 * leaders checked against their groups and put in front of them. A producing thread fills blocks
 * of text and passes them through a bounded ring under a mutex; the reading side takes them out
 * and hands on one group at a time, telling the observer first. Without a thread, the reading side
 * fills the blocks itself. Each side records its own failure, and the producing side's crosses
 * over with the end of the text.
 */
#include "dxfcanonicalstream.h"

#include "dxfbinarycodec.h"

#include <dl_creationinterface.h>
#include <dl_dxf.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <charconv>
#include <cstring>
#include <istream>
#include <memory>
#include <new>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcDxfCanonicalStream, "trx.dxfcanonicalstream", QtWarningMsg)

#define DXFCANONICALSTREAM_TRACE()                                                         \
    qCDebug(lcDxfCanonicalStream).noquote()                                                \
        << QStringLiteral("[dxfcanonicalstream:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

constexpr size_t kBlock = DxfCanonicalStream::kBlock;
// Room reserved for a block: its last group may begin just below kBlock.
constexpr size_t kBlockRoom = kBlock + 2 * 1024;
// The producing waits while the queued blocks hold more than this, so that a
// few blocks grown large by big entities are not held at once.
constexpr size_t kQueuedBytes = (DxfCanonicalStream::kQueue - 1) * kBlockRoom;
// Room kept in front of a counted entity's groups for its first group and its
// counts, which are only known once the entity has been read.
constexpr size_t kEntityHead = 160;

// The declared count, when the text is exactly a decimal integer.
bool parseCount(const std::string &text, long long *out)
{
    // from_chars accepts no leading plus sign, so it is stepped over first.
    const char *b = text.data();
    const char *const e = b + text.size();
    if (b < e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, *out);
    // "12" and "+12" both give 12. "12 " and "1.5" leave characters over, and a number beyond long
    // long sets an error code, so these are refused.
    return b < e && r.ec == std::errc() && r.ptr == e;
}
}  // namespace

// Plain groups are withheld from dxflib only when there is an observer to hear them; otherwise
// they would reach nobody.
DxfCanonicalStream::DxfCanonicalStream(DL_CreationInterface *observer, PlainGeometry plain)
    : m_observer(observer), m_withholdPlain(observer && plain == PlainGeometry::Observer)
{
}

DxfCanonicalStream::~DxfCanonicalStream()
{
    // The thread works on this object's members, and destroying a std::thread that is still
    // joinable would end the program.
    finish();
}

bool DxfCanonicalStream::open(const QString &path)
{
    if (!m_reader.open(path)) {
        endWith(m_reader.error());
        return false;
    }
    // Taken before the thread starts, because from then on the reader is used by the producing
    // side alone.
    m_size = m_reader.size();
    m_format = m_reader.format();
    m_position.store(m_reader.position(), std::memory_order_relaxed);
    try {
        m_thread = std::thread(&DxfCanonicalStream::run, this);
        // Set only once the thread exists; takeBlock decides by it whether to wait for blocks or
        // to produce them itself.
        m_threaded = true;
    } catch (...) {
        // Without a thread of its own the text is produced as it is read.
        DXFCANONICALSTREAM_TRACE() << "no thread for the producing; producing while reading";
    }
    return true;
}

// Ends both sides and may be called again: after the join the thread is no longer joinable, so the
// destructor's call following the one in read returns early.
void DxfCanonicalStream::finish()
{
    m_finished = true;
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that the change cannot fall between the producing thread's test
        // of its wait condition and its going to sleep, which would lose the wake-up.
        m_quit.store(true);
    }
    m_room.notify_all();
    m_thread.join();
}

// Polled by both sides, between groups. Relaxed order is enough because the flags only stop work
// and hand over no data.
bool DxfCanonicalStream::stopping() const
{
    return m_quit.load(std::memory_order_relaxed)
        || m_stopRequested.load(std::memory_order_relaxed)
        || (m_cancel && m_cancel->load(std::memory_order_relaxed));
}

// For the producing side. The first reason is kept, and the constant false lets callers return the
// call directly. Setting m_done makes the block in the making the last one.
bool DxfCanonicalStream::failWith(const QString &why)
{
    if (!m_workFailed) {
        m_workFailed = true;
        m_workError = why;
        DXFCANONICALSTREAM_TRACE() << "producing stopped:" << why;
    }
    m_done = true;
    return false;
}

// The reading side's counterpart of failWith, also keeping the first reason. With m_finished set,
// underflow reports the end of the text from then on.
void DxfCanonicalStream::endWith(const QString &why)
{
    if (!m_failed) {
        m_failed = true;
        m_error = why;
        DXFCANONICALSTREAM_TRACE() << "reading stopped:" << why;
    }
    m_finished = true;
}

QString DxfCanonicalStream::where(const DxfPair &pair) const
{
    return m_reader.format() == DxfPairReader::Format::Binary ? tr("byte %1").arg(pair.where)
                                                             : tr("line %1").arg(pair.where);
}

// Code 10 with value 1.5 becomes "10\n1.5\n". underflow splits the groups again by these two line
// breaks.
void DxfCanonicalStream::appendRaw(std::string *text, int code, const char *value, size_t size) const
{
    // An int takes at most 11 characters, so the conversion cannot run out of room.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    text->append(buf, r.ptr);
    text->push_back('\n');
    text->append(value, size);
    text->push_back('\n');
}

bool DxfCanonicalStream::append(const DxfPair &pair)
{
    size_t size = pair.value.size();
    if (size > static_cast<size_t>(kMaxValue)) {
        // Only text can be shortened; cutting a number or a binary chunk would change what it
        // means.
        if (DxfBinaryCodec::valueType(pair.code) != DxfBinaryCodec::ValueType::Text) {
            return failWith(tr("%1: the value of group code %2 is %3 bytes long")
                                .arg(where(pair))
                                .arg(pair.code)
                                .arg(size));
        }
        // Shortened on a character boundary of UTF-8 text.
        size = kMaxValue;
        // value[size] is the first byte cut off. While it is a continuation byte, the cut lies
        // inside a character and moves back. If the limit falls on the second byte of a two-byte
        // character, one step back drops the whole character.
        while (size > 0 && (static_cast<unsigned char>(pair.value[size]) & 0xC0) == 0x80)
            --size;
        DXFCANONICALSTREAM_TRACE() << "text of group code" << pair.code << "at" << where(pair)
                                   << "shortened to" << size << "bytes";
    }
    appendRaw(&m_work.text, pair.code, pair.value.data(), size);
    return true;
}

DxfPairReader::Status DxfCanonicalStream::nextPair(DxfPair *pair)
{
    // takeEntity reads one group too far to find an entity's end. That group is delivered here
    // before the reader is asked for another.
    if (m_hasHeld) {
        m_hasHeld = false;
        std::swap(*pair, m_held);
        return DxfPairReader::Status::Pair;
    }
    for (;;) {
        const DxfPairReader::Status s = m_reader.next(pair);
        // Comments carry nothing the import uses, and dxflib reads its own
        // version out of some of them without checking their form.
        if (s != DxfPairReader::Status::Pair || pair->code != 999)
            return s;
    }
}

void DxfCanonicalStream::run()
{
    pthread_setname_np(pthread_self(), "dxf text");
    try {
        // Room is waited for before the block is filled, so a finished block finds its slot free.
        // The end is handed over together with the last block.
        while (waitForRoom()) {
            fillBlock();
            hand(m_done);
            if (m_done)
                return;
        }
    } catch (...) {
        // Only the queue's locking can throw here; the reading side must
        // still learn that the text ended.
        try {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            m_endFailed = true;
        } catch (...) {
        }
        m_ready.notify_all();
    }
}

// Turns exceptions from reading into a recorded failure. The whole groups gathered before it stay
// in the block and still reach dxflib.
void DxfCanonicalStream::fillBlock()
{
    // Clearing keeps the capacity, so a buffer that came back through the queue is normally filled
    // without allocating.
    m_work.text.clear();
    try {
        if (m_work.text.capacity() < kBlockRoom)
            m_work.text.reserve(kBlockRoom);
        produce();
    } catch (const std::bad_alloc &) {
        dropPendingEntity();
        failWith(tr("not enough memory to read the drawing"));
    } catch (const std::exception &e) {
        dropPendingEntity();
        failWith(tr("the drawing cannot be read: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        dropPendingEntity();
        failWith(tr("the drawing cannot be read"));
    }
    // Travels with the block, so the reported position follows what the reading side has taken and
    // not what was read ahead.
    m_work.position = m_reader.position();
}

void DxfCanonicalStream::dropPendingEntity()
{
    // Single groups are appended whole or not at all; an entity being read
    // is not handed over in part.
    if (m_entityStart != std::string::npos)
        m_work.text.resize(m_entityStart);
    m_entityStart = std::string::npos;
}

bool DxfCanonicalStream::waitForRoom()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Both limits must allow another block. One block larger than the byte limit is still queued,
    // but the producing then waits until it has been taken.
    m_room.wait(lock, [this] {
        return m_quit.load() || (m_count < kQueue && m_queuedBytes <= kQueuedBytes);
    });
    return !m_quit.load();
}

void DxfCanonicalStream::hand(bool last)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An end met right at the start of a block leaves it empty, and an empty block takes no
        // slot.
        if (!m_work.text.empty()) {
            // Room was waited for before the block was filled; only this side
            // adds blocks. The slot's drained buffer comes back for reuse.
            Block &slot = m_queue[(m_head + m_count) % kQueue];
            std::swap(slot, m_work);
            ++m_count;
            m_queuedBytes += slot.text.size();
        }
        // Published under the same lock as the last block. takeBlock looks at the end only when
        // the queue is empty, so text queued before a failure is delivered first.
        if (last) {
            m_ended = true;
            m_endFailed = m_workFailed;
            m_endError = m_workError;
        }
    }
    m_ready.notify_one();
}

void DxfCanonicalStream::produce()
{
    std::string &text = m_work.text;
    // The size is tested between groups only, so a block holds whole groups and whole entities and
    // may exceed kBlock by the last of them.
    while (text.size() < kBlock) {
        if (stopping()) {
            failWith(tr("the reading was stopped"));
            return;
        }
        const DxfPairReader::Status s = nextPair(&m_pair);
        if (s == DxfPairReader::Status::Error) {
            if (!m_begun)
                failWith(tr("not a DXF drawing: %1").arg(m_reader.error()));
            else
                failWith(m_reader.error());
            return;
        }
        // Once a section has begun, a file that stops without an EOF group counts as complete, not
        // as failed.
        if (s == DxfPairReader::Status::End) {
            m_done = true;
            if (!m_begun)
                failWith(tr("not a DXF drawing: the file holds no group"));
            return;
        }
        if (!m_begun) {
            if (m_pair.code != 0 || m_pair.value != "SECTION") {
                failWith(tr("not a DXF drawing: it does not begin with a SECTION (%1)")
                             .arg(where(m_pair)));
                return;
            }
            m_begun = true;
        }
        // Nothing after this group is read.
        if (m_pair.code == 0 && m_pair.value == "EOF") {
            append(m_pair);
            m_done = true;
            return;
        }
        // dxflib starts a new object at every group 0 or 9 and knows it by
        // the value alone.
        if (m_pair.code == 0 || m_pair.code == 9) {
            Kind kind = Kind::Other;
            if (m_pair.value == "LWPOLYLINE")
                kind = Kind::Polyline;
            else if (m_pair.value == "SPLINE")
                kind = Kind::Spline;
            else if (m_pair.value == "LEADER")
                kind = Kind::Leader;
            if (kind != Kind::Other) {
                // Remembered so that an exception part way through the entity lets fillBlock cut
                // the text back to here.
                m_entityStart = text.size();
                // The opening group is passed as a copy because takeEntity reads the following
                // groups into m_pair.
                if (!takeEntity(DxfPair(m_pair), kind)) {
                    // dxflib is given the groups in front of the entity only.
                    dropPendingEntity();
                    return;
                }
                m_entityStart = std::string::npos;
                continue;
            }
        }
        if (!append(m_pair))
            return;
    }
}

// Rewrites one entity so that its counts stand in front and are true. Counting groups are taken
// out as they come, the items they speak of are counted, and the rest is appended after a reserved
// gap. The entity ends at the next group 0 or 9, or with the file; only then are the declared
// counts compared and the gap filled.
bool DxfCanonicalStream::takeEntity(const DxfPair &opening, Kind kind)
{
    struct Declared
    {
        int code;
        std::string text;
        int64_t where;
        DxfPair pair;
    };
    std::vector<Declared> declared;
    // Items per counting group: [0] vertices or control points (10), [1]
    // knots (40), [2] fit points (11).
    long long items[3] = {0, 0, 0};
    bool vertexSeen = false;

    std::string &text = m_work.text;
    const size_t entityStart = text.size();
    text.append(kEntityHead, '\n');
    for (;;) {
        if (stopping())
            return failWith(tr("the reading was stopped"));
        const DxfPairReader::Status s = nextPair(&m_pair);
        if (s == DxfPairReader::Status::Error)
            return failWith(m_reader.error());
        if (s == DxfPairReader::Status::End)
            break;
        const int code = m_pair.code;
        if (code == 0 || code == 9) {
            // This group belongs to the next object and is put back for nextPair.
            std::swap(m_held, m_pair);
            m_hasHeld = true;
            break;
        }
        bool isCount = false;
        switch (kind) {
        case Kind::Polyline:
            isCount = code == 90;
            // Each group 10 opens a vertex, so their number is the vertex count that group 90 has
            // to match.
            if (code == 10) {
                ++items[0];
                vertexSeen = true;
            } else if (code == 42 && !vertexSeen) {
                // dxflib would write it in front of its vertex array.
                return failWith(tr("%1: LWPOLYLINE bulge (group 42) before its first vertex")
                                    .arg(where(m_pair)));
            }
            break;
        case Kind::Spline:
            // Group 72 declares the knots (group 40), 73 the control points (10) and 74 the fit
            // points (11).
            isCount = code == 72 || code == 73 || code == 74;
            if (code == 10)
                ++items[0];
            else if (code == 40)
                ++items[1];
            else if (code == 11)
                ++items[2];
            break;
        case Kind::Leader:
            isCount = code == 76;
            if (code == 10)
                ++items[0];
            break;
        case Kind::Other:
            break;
        }
        if (isCount) {
            // Kept aside with its text and place, since the items may still follow; the comparison
            // has to wait for the end of the entity.
            declared.push_back({code, m_pair.value, m_pair.where, m_pair});
            continue;
        }
        // Tested before the group is appended, so an oversized entity stops growing at the first
        // item beyond the limit.
        for (long long n : items) {
            if (n > kMaxCount) {
                return failWith(tr("%1: %2 holds more than %3 points")
                                    .arg(where(m_pair))
                                    .arg(QString::fromStdString(opening.value))
                                    .arg(kMaxCount));
            }
        }
        if (!append(m_pair))
            return false;
    }

    const auto held = [&](int code) -> long long {
        switch (code) {
        case 72:
            return items[1];
        case 74:
            return items[2];
        default:
            return items[0];  // 90, 73, 76
        }
    };
    const auto what = [&](int code) -> QString {
        switch (code) {
        case 72:
            return tr("knots");
        case 73:
            return tr("control points");
        case 74:
            return tr("fit points");
        default:
            return tr("vertices");
        }
    };
    // A declared 5 with four vertices present fails, and so does a text that is no integer. A
    // count given twice is checked twice. An entity that declares none passes and gets the counted
    // number below.
    for (const Declared &d : declared) {
        long long n = 0;
        const long long actual = held(d.code);
        if (!parseCount(d.text, &n) || n != actual) {
            return failWith(tr("%1: %2 declares %3 %4 (group %5) but holds %6")
                                .arg(where(d.pair))
                                .arg(QString::fromStdString(opening.value))
                                .arg(QString::fromStdString(d.text).left(24))
                                .arg(what(d.code))
                                .arg(d.code)
                                .arg(actual));
        }
    }

    // The entity's first group and its counts, placed right in front of the
    // other groups.
    std::string head;
    appendRaw(&head, opening.code, opening.value.data(), opening.value.size());
    static const int polylineCounts[] = {90};
    static const int splineCounts[] = {72, 73, 74};
    static const int leaderCounts[] = {76};
    const int *counts = polylineCounts;
    int countCodes = 1;
    if (kind == Kind::Spline) {
        counts = splineCounts;
        countCodes = 3;
    } else if (kind == Kind::Leader) {
        counts = leaderCounts;
    }
    // A spline gets all three counts, even those that are zero or were never declared.
    for (int i = 0; i < countCodes; ++i) {
        const std::string n = std::to_string(held(counts[i]));
        appendRaw(&head, counts[i], n.data(), n.size());
    }
    // For a polyline of four vertices the head is "0\nLWPOLYLINE\n90\n4\n", 18 bytes, so the text
    // shrinks by 160 - 18 = 142. As the head fits the gap, the replacement needs no further
    // memory.
    text.replace(entityStart, kEntityHead, head);
    return true;
}

// Makes the next block current, or returns false at the end of the text, recording the producing
// side's failure if there was one.
bool DxfCanonicalStream::takeBlock()
{
    // A block that a big entity grew far beyond the usual size is not kept.
    if (m_block.text.capacity() > kBlockRoom)
        std::string().swap(m_block.text);
    if (!m_threaded) {
        // m_done was set while the previous block was filled. That block has been read by now, so
        // its failure surfaces only after its text.
        if (m_done) {
            if (m_workFailed)
                endWith(m_workError);
            m_finished = true;
            return false;
        }
        fillBlock();
        std::swap(m_block, m_work);
    } else {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_count > 0 || m_ended; });
        // Woken with an empty queue means that the text has ended; while blocks remain they are
        // taken first, even after a failure.
        if (m_count == 0) {
            const bool failed = m_endFailed;
            const QString why = m_endError;
            lock.unlock();
            if (failed)
                endWith(why.isEmpty() ? tr("the drawing cannot be read") : why);
            m_finished = true;
            return false;
        }
        std::swap(m_block, m_queue[m_head]);
        m_head = (m_head + 1) % kQueue;
        --m_count;
        // Takes off exactly what hand added for this block, as its text has not changed in
        // between.
        m_queuedBytes -= m_block.text.size();
        lock.unlock();
        m_room.notify_one();
    }
    m_next = 0;
    m_position.store(m_block.position, std::memory_order_relaxed);
    return true;
}

DxfCanonicalStream::int_type DxfCanonicalStream::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_finished) {
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    // Nothing may escape from here: the stream would take an exception as a
    // bad read and dxflib would then wait for an end of file for ever.
    try {
        // One group at a time, so that the observer hears of each group just
        // before dxflib takes it in. Groups withheld from dxflib are only
        // heard.
        for (;;) {
            if (stopping()) {
                endWith(tr("the reading was stopped"));
                setg(nullptr, nullptr, nullptr);
                return traits_type::eof();
            }
            // A loop because a block can be empty: producing without a thread may meet the end at
            // once, and the next call then reports it.
            while (m_next >= m_block.text.size()) {
                if (!takeBlock()) {
                    setg(nullptr, nullptr, nullptr);
                    return traits_type::eof();
                }
            }
            std::string &text = m_block.text;
            char *const base = &text[0];
            char *const begin = base + m_next;
            // appendRaw ended both lines of the group with a break, so both searches find one.
            char *const codeEnd = static_cast<char *>(std::memchr(begin, '\n', text.size() - m_next));
            char *const valueEnd = static_cast<char *>(
                std::memchr(codeEnd + 1, '\n', static_cast<size_t>(base + text.size() - codeEnd - 1)));
            m_next = static_cast<size_t>(valueEnd + 1 - base);
            if (m_observer) {
                unsigned int code = 0;
                std::from_chars(begin, codeEnd, code);
                m_value.assign(codeEnd + 1, valueEnd);
                m_observer->processCodeValuePair(code, m_value);
                // m_plain is the kind of the entity being read, renewed at each group 0. A group
                // with a slot in that kind has just been heard by the observer and is passed over
                // for dxflib.
                if (m_withholdPlain) {
                    if (code == 0)
                        m_plain = DxfPlainGroups::kindOf(m_value);
                    else if (DxfPlainGroups::slot(m_plain, code) >= 0)
                        continue;
                }
            }
            // The get area spans exactly this group, which forces dxflib back here for the next
            // one. It points into m_block, which stays in place until all its groups are used up.
            setg(begin, begin, valueEnd + 1);
            return traits_type::to_int_type(*begin);
        }
    } catch (const std::bad_alloc &) {
        endWith(tr("not enough memory to read the drawing"));
    } catch (const std::exception &e) {
        endWith(tr("the drawing cannot be read: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        endWith(tr("the drawing cannot be read"));
    }
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
}

bool DxfCanonicalStream::read(const QString &path, DL_CreationInterface *into, QString *reason,
                              const std::atomic<bool> *cancel, PlainGeometry plain)
{
    DxfCanonicalStream text(into, plain);
    // Has to be set before open, which starts the thread that reads it.
    text.m_cancel = cancel;
    if (!text.open(path)) {
        if (reason)
            *reason = text.error();
        return false;
    }
    {
        std::istream in(&text);
        // An exception from dxflib or the observer is recorded like a reading failure. If the text
        // had already failed, that earlier reason stays.
        try {
            const std::unique_ptr<DL_Dxf> dxf(new DL_Dxf);
            dxf->in(in, into);
        } catch (const std::bad_alloc &) {
            text.endWith(tr("not enough memory to read the drawing"));
        } catch (const std::exception &e) {
            text.endWith(tr("the reader library failed: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            text.endWith(tr("the reader library failed"));
        }
    }
    // Whatever dxflib did, the producing ends here.
    text.finish();
    // Success is judged by the recorded failures alone; dxflib's own return value is not used.
    if (text.failed()) {
        if (reason)
            *reason = text.error();
        return false;
    }
    return true;
}

// Collects the text dxflib would be given. Without an observer nothing is withheld. On failure,
// out keeps the groups read before it.
bool DxfCanonicalStream::canonicalise(const QString &path, std::string *out, QString *reason)
{
    DxfCanonicalStream text;
    out->clear();
    if (text.open(path)) {
        while (text.underflow() != traits_type::eof()) {
            out->append(text.gptr(), text.egptr());
            // Marks the group as consumed; otherwise underflow would return the same one again and
            // the loop would not end.
            text.setg(text.egptr(), text.egptr(), text.egptr());
        }
    }
    text.finish();
    if (text.failed()) {
        if (reason)
            *reason = text.error();
        return false;
    }
    return true;
}
