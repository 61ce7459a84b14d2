#ifndef HISTORYTROUBLE_H
#define HISTORYTROUBLE_H

// History files the workstation cannot write; the heartbeat that tells how
// long the window's thread was held.
#include "heldtime.h"
#include "jobhistory.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace historytest {

using heldtime::Heartbeat;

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

} // namespace historytest

#endif
