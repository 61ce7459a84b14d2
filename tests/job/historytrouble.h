#ifndef HISTORYTROUBLE_H
#define HISTORYTROUBLE_H

// History files the workstation cannot write, and a heartbeat on the
// window's thread that tells how long that thread was held.
#include "jobhistory.h"

#include <QByteArray>
#include <QList>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace historytest {

enum class Trouble { Locked, ReadOnly, NewerSchema };

// What JobHistory::recordingFailure() says for each.
inline QString troubleText(Trouble trouble)
{
    switch (trouble) {
    case Trouble::Locked: return QStringLiteral("the job history file is locked by another program");
    case Trouble::ReadOnly: return QStringLiteral("the job history file cannot be written");
    case Trouble::NewerSchema:
        return QStringLiteral("the job history file does not take the record (NOT NULL constraint failed: runs.operator)");
    }
    return QString();
}

// A history as this workstation leaves it.
inline bool makeHistory(const QString &path)
{
    JobHistory history;
    return history.open(path);
}

// Runs one statement on a connection of its own; false with the reason.
inline bool execOn(const QString &connection, const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// A history written by a later workstation: its runs have a column that
// must be given and that this one does not know.
inline bool makeNewerHistory(const QString &path)
{
    const QString name = QStringLiteral("newer-") + path;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open()
            && execOn(name, QStringLiteral(
                   "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, program TEXT NOT NULL, "
                   "checksum TEXT NOT NULL, controller TEXT NOT NULL, started TEXT NOT NULL, ended TEXT, "
                   "outcome TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', rows_reached INTEGER NOT NULL DEFAULT -1, "
                   "owner_host TEXT NOT NULL DEFAULT '', owner_pid INTEGER NOT NULL DEFAULT 0, "
                   "owner_start TEXT NOT NULL DEFAULT '', operator TEXT NOT NULL)"))
            && execOn(name, QStringLiteral("CREATE TABLE downloads (controller TEXT NOT NULL, program TEXT NOT NULL, "
                                           "checksum TEXT NOT NULL, at TEXT NOT NULL, PRIMARY KEY (controller, program))"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Another program holding the file's write lock (a connection of its own
// inside BEGIN EXCLUSIVE) until release() or its end.
class FileLock
{
public:
    explicit FileLock(const QString &path) : m_name(QStringLiteral("lock-") + path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_held = db.open() && execOn(m_name, QStringLiteral("BEGIN EXCLUSIVE"), &m_error);
    }
    ~FileLock()
    {
        release();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isHeld() const { return m_held; }
    QString error() const { return m_error; }
    void release()
    {
        if (m_held)
            execOn(m_name, QStringLiteral("ROLLBACK"));
        m_held = false;
    }

private:
    QString m_name;
    QString m_error;
    bool m_held = false;
};

// Makes the file one nobody may write (the administrator included: marked
// immutable), or writable again. False when this system does not let it.
inline bool setReadOnly(const QString &path, bool readOnly)
{
    const QByteArray name = QFile::encodeName(path);
    if (::geteuid() != 0)
        return ::chmod(name.constData(), readOnly ? 0444 : 0644) == 0;
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

inline bool canWrite(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// Ticks on the thread it was made in; longestGapMs() is the longest time
// between two ticks (or since the last one) that the thread was kept from
// its events by what it ran or waited for. Not counted: the time it stood
// ready while the cores ran other programs (the scheduler counts it for each
// thread), nor a stall of the whole machine, which a second beat on a thread
// of its own sees as well. A loaded machine is not a window held by the
// workstation.
class Heartbeat
{
public:
    using Clock = std::chrono::steady_clock;

    Heartbeat() : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    ~Heartbeat()
    {
        stopReference();
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    Heartbeat(const Heartbeat &) = delete;
    Heartbeat &operator=(const Heartbeat &) = delete;

    void start()
    {
        stopReference();
        m_longest = Clock::duration::zero();
        m_last = Clock::now();
        m_referenceTicks.assign(1, m_last);
        m_stop = false;
        m_reference = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard<std::mutex> lock(m_mutex);
                m_referenceTicks.push_back(Clock::now());
            }
        });
        m_readyNs = readyNs();
        m_timer.start();
    }
    qint64 longestGapMs()
    {
        tick();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest).count();
    }

private:
    // Nanoseconds the thread has waited, ready, for a core (the second
    // field); 0 when the system does not say.
    qint64 readyNs() const
    {
        char buffer[128] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, buffer, sizeof buffer - 1, 0) <= 0)
            return 0;
        const QList<QByteArray> fields = QByteArray(buffer).trimmed().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }
    // The longest time within [from, to] the second beat did not tick.
    Clock::duration referenceStall(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Clock::duration longest = Clock::duration::zero();
        Clock::time_point previous = from;
        for (const Clock::time_point &t : m_referenceTicks) {
            if (t <= from)
                continue;
            longest = std::max(longest, std::min(t, to) - previous);
            previous = t;
        }
        longest = std::max(longest, to - previous);
        // Only the ticks from here on matter to the next beats.
        while (m_referenceTicks.size() > 1 && m_referenceTicks[1] <= to)
            m_referenceTicks.erase(m_referenceTicks.begin());
        return longest;
    }
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const qint64 ready = readyNs();
        const Clock::duration waitedReady = std::chrono::nanoseconds(ready - m_readyNs);
        const Clock::duration held = (now - m_last) - std::max(waitedReady, referenceStall(m_last, now));
        m_longest = std::max(m_longest, held);
        m_last = now;
        m_readyNs = ready;
    }
    void stopReference()
    {
        m_stop = true;
        if (m_reference.joinable())
            m_reference.join();
    }

    QTimer m_timer;
    int m_schedstat;
    qint64 m_readyNs = 0;
    Clock::time_point m_last;
    Clock::duration m_longest = Clock::duration::zero();
    std::thread m_reference;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_referenceTicks;
};

} // namespace historytest

#endif
