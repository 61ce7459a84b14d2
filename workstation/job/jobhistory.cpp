/*
 * Keeps a record of runs and program downloads in an SQLite file, with the writing done by a
 * thread of its own. startRun(), noteRow(), endRun() and noteDownload() change maps in Shared
 * under its mutex and wake the writer, which prepares the file, writes what is dirty in rounds and
 * retries after growing pauses. Version numbers tell it whether a record changed while it was
 * being written. Results come back as events that notify() turns into signals in the owner's
 * thread. Reads go through a separate read-only connection made by open(), which waits for the
 * writer's first try.
 */
#include "jobhistory.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTextStream>
#include <QSysInfo>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/types.h>

// Warnings and worse are logged by default; the TRACE lines appear once debug output of this
// category is enabled.
Q_LOGGING_CATEGORY(lcJobHistory, "trx.jobhistory", QtWarningMsg)
#define TRACE qCDebug(lcJobHistory).noquote() << QStringLiteral("[jobhistory:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Atomic, so that connection names stay distinct whichever thread asks for one. Qt replaces a
// connection whose name is added again.
QAtomicInt connectionSerial;

// A null text binds as SQL NULL; the columns hold text.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString newConnectionName()
{
    return QStringLiteral("jobhistory-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
}

// storedRun() and exportCsv() read these columns by position, and the CSV header line repeats
// them, so a change of order has to be made in all of these places.
const char *const kSelect =
    "SELECT id, program, checksum, controller, started, ended, outcome, reason, rows_reached FROM runs";

// How long the writer waits for another program's lock before it gives up
// a try; how long it waits before trying again, doubled after each failed
// try up to the longest.
constexpr int kWriterBusyMs = 1000;
// Successive failures wait 250, 500, 1000, 2000, 4000 and then 5000 ms.
constexpr int kFirstRetryMs = 250;
constexpr int kLongestRetryMs = 5000;
// Records written in one transaction at most.
constexpr int kRoundItems = 500;

// SQLite's primary result codes the writer tells apart.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteFull = 13;
constexpr int kSqliteConstraint = 19;

// SQLite may report an extended code, which carries the primary one in its low byte: 261 & 0xff =
// 5, busy. An error without a number gives 0, which matches none of the codes above.
int resultCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// Both codes stand for a lock that can pass by itself, so prepare() answers them with Waiting
// where it would otherwise refuse the file.
bool isBusy(const QSqlError &error)
{
    const int code = resultCode(error);
    return code == kSqliteBusy || code == kSqliteLocked;
}

QString databaseText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Why a write failed, in the operator's words.
QString failureText(const QSqlError &error)
{
    switch (resultCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return uiText("the job history file is locked by another program");
    case kSqliteReadOnly:
        return uiText("the job history file cannot be written");
    case kSqliteFull:
        return uiText("the disk of the job history is full");
    case kSqliteConstraint:
        return uiText("the job history file does not take the record (%1)").arg(databaseText(error));
    default:
        return uiText("the job history cannot be written (%1)").arg(databaseText(error));
    }
}

// Quotes a field when it holds a comma, a quote or a line break, and doubles the quotes inside: a
// "b", c becomes "a ""b"", c". Other texts go out unchanged.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// On failure the connection stays registered under its name, so the caller has to call
// removeDatabase() in either case, once its own handles are gone.
bool openConnection(const QString &name, const QString &path, const QString &options, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = databaseText(db.lastError());
        return false;
    }
    return true;
}

// What tells a process apart from a later one that got the same id: the
// boot it runs in and its start time in clock ticks since that boot. Empty
// when the process is gone (or the system does not say).
QString processStartKey(qint64 pid)
{
    // Start ticks count from the boot, so two processes of different boots can have the same
    // number; the boot id in front keeps their keys apart.
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!boot.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces: count from its end.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    // Skipping the parenthesis and the blank after it makes the state field number 0, so field 22
    // of the line is found at 22 - 3 = 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields from the state (3rd of the line); the start time is the 22nd.
    constexpr int kStartTime = 22 - 3;
    if (fields.size() <= kStartTime)
        return QString();
    return QString::fromLatin1(boot.readAll().trimmed() + ':' + fields.at(kStartTime));
}

} // namespace

namespace {

// What the writer tells the window's thread.
enum Event { Failed = 1, Recovered = 2, Written = 4 };

// What one round of the writer writes, and how it went.
struct Item
{
    // Tells which half of the fields counts: key, run, owner and storedId for a run, downloadKey
    // to at for a download.
    bool isRun = true;
    qint64 key = -1;
    JobHistory::Run run;
    JobHistory::Owner owner;
    // The row's id in the file, or -1 while the run has none; this decides between INSERT and
    // UPDATE in writeItem().
    qint64 storedId = -1;
    QString downloadKey;
    QString controller, program, checksum;
    QDateTime at;
    // The record's version when it was copied. Shared::written() compares it with the current one
    // to see whether the copy is still the latest state.
    quint64 version = 0;
    // Out
    bool written = false;
    bool gone = false;       // its row is no longer in the file
    // Set by an INSERT alone; stays -1 after an update.
    qint64 newId = -1;
};

} // namespace

// What the window's thread and the writer share, under mutex.
struct JobHistory::Shared
{
    struct Record
    {
        Run run;
        Owner owner;
        // True while the file lacks the latest state. A new run starts dirty, since its first row
        // is still to be inserted.
        bool dirty = true;
        // Taken anew from nextVersion at each change, so a change made during a write is not
        // mistaken for the state written.
        quint64 version = 0;
    };
    struct Download
    {
        QString controller, program, checksum;
        QDateTime at;
        quint64 version = 0;
    };

    // Guards the fields below. The writer lets go of it while it works on the file, so callers are
    // not held up by the disk.
    std::mutex mutex;
    std::condition_variable wake;      // the writer has something to do
    std::condition_variable changed;   // the writer did something
    std::thread writer;

    // open() waits for this flag; refused and refusal are set under the same lock and can be read
    // as soon as it is true.
    bool firstTried = false;   // the opening's try at preparing the file
    bool refused = false;
    QString refusal;
    bool prepared = false;     // checked and made ready for runs
    // Set when no further round will come, so that waitForWritten() does not wait out its time for
    // nothing.
    bool writerEnded = false;
    bool stop = false;
    // Set by waitForWritten() to skip the pause after a failure; the writer clears it when it
    // starts the round.
    bool retryNow = false;
    QString failure;           // why records wait; empty while writes succeed
    bool recovering = false;   // a failure was told; its end is still to tell
    int interrupted = 0;
    // Keys are handed out here, before the file knows the run, so startRun() can return one at
    // once. They are not the ids of the rows.
    qint64 nextKey = 1;
    quint64 nextVersion = 1;
    std::map<qint64, Record> runs;        // open, or with something unwritten; by key
    // Entries stay after the run has left the map above, so run() can still find the finished run
    // in the file by its key.
    QHash<qint64, qint64> ids;            // key -> id in the file
    std::map<QString, Download> downloads;   // unwritten, by controller and program

    bool hasUnwritten() const
    {
        if (!downloads.empty())
            return true;
        return std::any_of(runs.begin(), runs.end(), [](const auto &r) { return r.second.dirty; });
    }
    // What is still to write, oldest run first, at most a round's worth.
    std::vector<Item> unwrittenItems() const;
    // Takes the round's results in; the events they make.
    int written(const std::vector<Item> &items, const QString &path);
    int unwritten() const
    {
        return int(downloads.size())
            + int(std::count_if(runs.begin(), runs.end(), [](const auto &r) { return r.second.dirty; }));
    }
};

// Applies the results of a round to the maps, and must be called with the mutex held. Items not
// written are skipped and stay dirty, so the next round takes them again. Returns the Written
// event when a run got its row or its end.
int JobHistory::Shared::written(const std::vector<Item> &items, const QString &path)
{
    int events = 0;
    for (const Item &item : items) {
        if (!item.written)
            continue;
        if (!item.isRun) {
            const auto d = downloads.find(item.downloadKey);
            // A newer download of the same program may have replaced the entry during the write.
            // Its version differs then, and it stays to be written.
            if (d != downloads.end() && d->second.version == item.version)
                downloads.erase(d);
            continue;
        }
        // Can be the end of the map, so it is tested before each use below.
        const auto r = runs.find(item.key);
        // The row was deleted from the file by someone else. Keeping the record would repeat an
        // update that finds no row, so it is dropped with a warning.
        if (item.gone) {
            qCWarning(lcJobHistory) << "run" << item.storedId << "is no longer in the job history" << path
                                    << ": its record was dropped";
            if (r != runs.end())
                runs.erase(r);
            continue;
        }
        // The id is kept even when the run changed meanwhile: the next round then updates this row
        // instead of inserting a second one.
        if (item.newId >= 0) {
            ids.insert(item.key, item.newId);
            events |= Written;
        }
        if (item.run.ended.isValid())
            events |= Written;
        // Changed meanwhile: written again in the next round.
        if (r != runs.end() && r->second.version == item.version) {
            // An open run stays in the map for later rows and its end; an ended one is complete
            // and leaves it. Example: version 7 is copied, noteRow() makes it 8 during the write,
            // 7 does not equal 8, and the run stays dirty.
            r->second.dirty = false;
            if (r->second.run.ended.isValid())
                runs.erase(r);
        }
    }
    return events;
}

// Copies the dirty records so that they can be written without the mutex, which the caller holds
// during the copy. Keys rise with each run, so the map's order gives the oldest first. Downloads
// take what room the runs leave in the round.
std::vector<Item> JobHistory::Shared::unwrittenItems() const
{
    std::vector<Item> items;
    for (const auto &entry : runs) {
        if (int(items.size()) >= kRoundItems)
            break;
        if (!entry.second.dirty)
            continue;
        Item item;
        item.key = entry.first;
        item.run = entry.second.run;
        item.owner = entry.second.owner;
        item.storedId = ids.value(entry.first, -1);
        item.version = entry.second.version;
        items.push_back(item);
    }
    for (const auto &entry : downloads) {
        if (int(items.size()) >= kRoundItems)
            break;
        Item item;
        item.isRun = false;
        item.downloadKey = entry.first;
        item.controller = entry.second.controller;
        item.program = entry.second.program;
        item.checksum = entry.second.checksum;
        item.at = entry.second.at;
        item.version = entry.second.version;
        items.push_back(item);
    }
    return items;
}

namespace {

// Ready: the file can take records. Waiting: try again later. Refused: the file is not a job
// history, and the writer ends.
enum class Preparation { Ready, Waiting, Refused };


// The line break between the parts keeps pairs apart: "a" with "bc" and "ab" with "c" would
// otherwise share a key.
QString downloadKey(const QString &controller, const QString &program)
{
    return controller + QLatin1Char('\n') + program;
}

// The columns a history's tables must have; other columns may come with a
// later workstation.
const char *const kRunColumns[] = {"id", "program", "checksum", "controller", "started", "ended",
                                   "outcome", "reason", "rows_reached"};
const char *const kDownloadColumns[] = {"controller", "program", "checksum", "at"};

// Returns the first of the columns that the table lacks, or an empty text when none is missing. A
// failed query also gives an empty text, so callers check error before they trust the result.
QString missingColumn(QSqlDatabase &db, const QString &table, const char *const *columns, int count, QSqlError *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        *error = q.lastError();
        return QString();
    }
    QSet<QString> present;
    // Value 1 of a table_info row is the column's name.
    while (q.next())
        present.insert(q.value(1).toString());
    for (int i = 0; i < count; ++i) {
        if (!present.contains(QLatin1String(columns[i])))
            return QLatin1String(columns[i]);
    }
    return QString();
}

// Reads the file's tables and refuses it when it is not a history, before
// anything is written to it; then makes what is missing, switches it to
// write-ahead logging and marks the runs of gone workstations interrupted.
// Waiting: it could not be read or written now (reason says why); the try
// is repeated later from the start.
Preparation prepare(QSqlDatabase &db, QString *reason, int *interrupted)
{
    // The work comes in four parts: look at the file without writing, make missing tables and
    // columns, set the journal, mark runs left open. Each step finds out for itself what is still
    // to do, so a try that stopped halfway can be repeated.
    QSqlQuery q(db);
    auto waiting = [&](const QSqlError &error) {
        *reason = failureText(error);
        return Preparation::Waiting;
    };
    auto refused = [&](const QString &why) {
        *reason = why;
        return Preparation::Refused;
    };
    // SQLite reads the file at the first query, not when the connection opens, so a file that is
    // no database shows itself here. The names left out are SQLite's own, such as the
    // sqlite_sequence table that AUTOINCREMENT brings along.
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        // A lock says nothing about what the file holds, so it must not lead to a refusal.
        if (isBusy(q.lastError()))
            return waiting(q.lastError());
        return refused(databaseText(q.lastError()));
    }
    QHash<QString, QString> types;   // by name
    bool otherTables = false;
    while (q.next()) {
        const QString type = q.value(0).toString(), name = q.value(1).toString();
        types.insert(name, type);
        if (type == QLatin1String("table") && name != QLatin1String("runs") && name != QLatin1String("downloads"))
            otherTables = true;
    }
    q.finish();
    const bool hasRuns = types.contains(QStringLiteral("runs"));
    const bool hasDownloads = types.contains(QStringLiteral("downloads"));
    for (const QString &table : {QStringLiteral("runs"), QStringLiteral("downloads")}) {
        // A view named "runs" would pass for the table in the checks below but could not take the
        // records.
        if (types.contains(table) && types.value(table) != QLatin1String("table"))
            return refused(uiText("its \"%1\" is a %2, not a table").arg(table, types.value(table)));
    }
    // An empty file has none of the three and goes on to get its tables. One of the two tables is
    // enough to count as a history; the other is made below.
    if (!hasRuns && !hasDownloads && otherTables)
        return refused(uiText("it holds other tables and no job history"));
    QSqlError error;
    const struct
    {
        bool present;
        QString table;
        const char *const *columns;
        int count;
    } tables[] = {{hasRuns, QStringLiteral("runs"), kRunColumns, int(std::size(kRunColumns))},
                  {hasDownloads, QStringLiteral("downloads"), kDownloadColumns, int(std::size(kDownloadColumns))}};
    // Tables that are absent are skipped, as they will be made with the right columns.
    for (const auto &t : tables) {
        if (!t.present)
            continue;
        const QString missing = missingColumn(db, t.table, t.columns, t.count, &error);
        if (error.isValid())
            return isBusy(error) ? waiting(error) : refused(databaseText(error));
        if (!missing.isEmpty())
            return refused(uiText("its table \"%1\" has no column \"%2\"").arg(t.table, missing));
    }

    // A history (or an empty file) from here on: it may be written.
    QStringList make;
    if (!hasRuns)
        make << QStringLiteral("CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "program TEXT NOT NULL, checksum TEXT NOT NULL, controller TEXT NOT NULL, "
                               "started TEXT NOT NULL, ended TEXT, outcome TEXT NOT NULL, "
                               "reason TEXT NOT NULL DEFAULT '', rows_reached INTEGER NOT NULL DEFAULT -1, "
                               "owner_host TEXT NOT NULL DEFAULT '', owner_pid INTEGER NOT NULL DEFAULT 0, "
                               "owner_start TEXT NOT NULL DEFAULT '')");
    // Serves the list and the export, which sort and filter by the start time.
    if (!types.contains(QStringLiteral("runs_started")))
        make << QStringLiteral("CREATE INDEX runs_started ON runs(started)");
    if (!hasDownloads)
        make << QStringLiteral("CREATE TABLE downloads (controller TEXT NOT NULL, program TEXT NOT NULL, "
                               "checksum TEXT NOT NULL, at TEXT NOT NULL, PRIMARY KEY (controller, program))");
    if (hasRuns) {
        // Histories written before runs had owners gain the columns.
        const char *const owners[] = {"owner_host", "owner_pid", "owner_start"};
        // The columns get defaults, which mark old runs as having no owner: an empty host and pid
        // 0. ownerIsGone() relies on that.
        for (const char *column : owners) {
            const QString missing = missingColumn(db, QStringLiteral("runs"), &column, 1, &error);
            if (error.isValid())
                return waiting(error);
            if (missing.isEmpty())
                continue;
            const QString type = QLatin1String(column) == QLatin1String("owner_pid")
                ? QStringLiteral("INTEGER NOT NULL DEFAULT 0")
                : QStringLiteral("TEXT NOT NULL DEFAULT ''");
            make << QStringLiteral("ALTER TABLE runs ADD COLUMN %1 %2").arg(QLatin1String(column), type);
        }
    }
    if (!make.isEmpty()) {
        // Takes the write lock before the first change. If another workstation made the same
        // tables since they were looked up, a statement fails, the transaction is rolled back, and
        // the next try finds them there.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return waiting(q.lastError());
        for (const QString &sql : qAsConst(make)) {
            if (!q.exec(sql)) {
                const QSqlError failed = q.lastError();
                q.exec(QStringLiteral("ROLLBACK"));
                return waiting(failed);
            }
        }
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QSqlError failed = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return waiting(failed);
        }
    }

    // Each write is durable when it returns; readers (the page, an export)
    // do not hold the writer up.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return waiting(q.lastError());
    // Write-ahead logging is stored in the file itself, so the switch, which needs the file free
    // of other users, is made just when it is still missing.
    const bool wal = q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (!wal) {
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
            return waiting(q.lastError());
        TRACE << "journal mode" << q.value(0).toString();
        q.finish();
    }
    // Unlike the journal mode, this setting belongs to the connection and has to be made after
    // each opening. The writer therefore runs prepare() again whenever it reopens the file.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return waiting(q.lastError());

    // Only the runs whose workstation is gone: another one sharing the file
    // may be watching its own right now.
    q.prepare(QStringLiteral("SELECT id, owner_host, owner_pid, owner_start FROM runs WHERE outcome = ?"));
    q.addBindValue(JobHistory::outcomeKey(JobHistory::Outcome::Running));
    if (!q.exec())
        return waiting(q.lastError());
    // The ids are collected first, so that the query is finished before the transaction starts.
    QVector<qint64> gone;
    while (q.next()) {
        const JobHistory::Owner owner{q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toString()};
        if (JobHistory::ownerIsGone(owner))
            gone << q.value(0).toLongLong();
    }
    q.finish();
    if (gone.isEmpty())
        return Preparation::Ready;
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return waiting(q.lastError());
    int marked = 0;
    for (const qint64 id : qAsConst(gone)) {
        // The outcome is tested again in the statement: since the SELECT, another workstation may
        // have marked the same run. Such a row is left alone and not counted in marked.
        q.prepare(QStringLiteral("UPDATE runs SET outcome = ?, reason = ? WHERE id = ? AND outcome = ?"));
        q.addBindValue(JobHistory::outcomeKey(JobHistory::Outcome::Interrupted));
        q.addBindValue(uiText("The workstation ended while the run was open"));
        q.addBindValue(id);
        q.addBindValue(JobHistory::outcomeKey(JobHistory::Outcome::Running));
        if (!q.exec()) {
            const QSqlError failed = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return waiting(failed);
        }
        marked += q.numRowsAffected();
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError failed = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        return waiting(failed);
    }
    *interrupted += marked;
    return Preparation::Ready;
}

// One record in its own statement: a run's first write inserts it whole,
// later ones update its end and row.
bool writeItem(QSqlDatabase &db, Item &item, QSqlError *error)
{
    QSqlQuery q(db);
    const JobHistory::Run &r = item.run;
    if (!item.isRun) {
        // Controller and program form the primary key, so a later download replaces the earlier
        // row and the table holds one checksum per pair.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO downloads (controller, program, checksum, at) VALUES (?, ?, ?, ?)"));
        q.addBindValue(text(item.controller));
        q.addBindValue(text(item.program));
        q.addBindValue(text(item.checksum));
        q.addBindValue(JobHistory::timeText(item.at));
    } else if (item.storedId < 0) {
        // The owner is stored with the first write, while the run is open, so that a later start
        // can tell whether its workstation still lives.
        q.prepare(QStringLiteral("INSERT INTO runs (program, checksum, controller, started, ended, outcome, reason, "
                                 "rows_reached, owner_host, owner_pid, owner_start) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(text(r.program));
        q.addBindValue(text(r.checksum));
        q.addBindValue(text(r.controller));
        q.addBindValue(JobHistory::timeText(r.started));
        // A null variant binds as SQL NULL: the end of a run still open. The other columns are NOT
        // NULL, hence text() around their values.
        q.addBindValue(r.ended.isValid() ? QVariant(JobHistory::timeText(r.ended)) : QVariant(QVariant::String));
        q.addBindValue(JobHistory::outcomeKey(r.outcome));
        q.addBindValue(text(r.reason));
        q.addBindValue(r.rowsReached);
        q.addBindValue(text(item.owner.host));
        q.addBindValue(item.owner.pid);
        q.addBindValue(text(item.owner.startKey));
    } else {
        // Program, checksum, controller, start and owner stay as first written.
        q.prepare(QStringLiteral("UPDATE runs SET ended = ?, outcome = ?, reason = ?, rows_reached = ? WHERE id = ?"));
        q.addBindValue(r.ended.isValid() ? QVariant(JobHistory::timeText(r.ended)) : QVariant(QVariant::String));
        q.addBindValue(JobHistory::outcomeKey(r.outcome));
        q.addBindValue(text(r.reason));
        q.addBindValue(r.rowsReached);
        q.addBindValue(item.storedId);
    }
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    // A first write learns its new id here. An update that touched no row means that the row was
    // deleted; it still counts as written, so Shared::written() gets to drop the record.
    if (item.isRun && item.storedId < 0)
        item.newId = q.lastInsertId().toLongLong();
    else if (item.isRun && q.numRowsAffected() == 0)
        item.gone = true;
    item.written = true;
    return true;
}

// Writes the items, all in one transaction when they are several; when
// that fails, one by one up to the first the file does not take because it
// is locked (the others would wait as long). Empty when all were written,
// else why not.
QString writeItems(QSqlDatabase &db, std::vector<Item> &items)
{
    QSqlError error;
    // One transaction for the round costs one sync of the disk instead of one per record. A single
    // item is a transaction of its own anyway.
    if (items.size() > 1) {
        QSqlQuery q(db);
        bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (ok) {
            for (Item &item : items) {
                if (!(ok = writeItem(db, item, &error)))
                    break;
            }
            ok = ok && q.exec(QStringLiteral("COMMIT"));
            if (!ok)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        if (ok)
            return QString();
        // The rollback took back what had succeeded before the failure. Without this reset,
        // written() would clear records that are not in the file and keep ids of rows that do not
        // exist.
        for (Item &item : items) {
            item.written = false;
            item.gone = false;
            item.newId = -1;
        }
        // When BEGIN itself failed, writeItem() never ran and error is unset; q holds the reason
        // then.
        if (isBusy(error.isValid() ? error : q.lastError()))
            return failureText(error.isValid() ? error : q.lastError());
    }
    QString failure;
    // Outside a transaction each statement stands alone, so one record the file does not take does
    // not keep the others out. With three items and a constraint failure on the second, the first
    // and third are stored and the second is tried again.
    for (Item &item : items) {
        QSqlError itemError;
        if (writeItem(db, item, &itemError))
            continue;
        // The first reason is the one reported, even if later items fail in another way.
        if (failure.isEmpty())
            failure = failureText(itemError);
        if (isBusy(itemError))
            break;
    }
    return failure;
}

} // namespace

// Worked out once, at the first call, and shared by the runs of this process; the start key does
// not change while the process lives.
JobHistory::Owner JobHistory::thisProcess()
{
    static const Owner self{QSysInfo::machineHostName(), QCoreApplication::applicationPid(),
                            processStartKey(QCoreApplication::applicationPid())};
    return self;
}

// Goes through the cases in order: no owner kept, another machine, no such process, and last a
// differing start key. Example: process 412 exists, but its key is not the one stored, so the id
// was given out again and the run's workstation has ended.
bool JobHistory::ownerIsGone(const Owner &owner)
{
    // Runs written before owners were kept have none.
    if (owner.host.isEmpty() || owner.pid <= 0)
        return true;
    // Whether a process of another machine lives cannot be told from here.
    if (owner.host != QSysInfo::machineHostName())
        return false;
    // Signal 0 sends nothing and just checks for the process. Another error, such as a missing
    // permission, means that it exists, and the start key decides.
    if (::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH)
        return true;
    // The same id may belong to a later process by now.
    const QString key = processStartKey(owner.pid);
    // An empty key here also covers a process that ended after the check above.
    return key.isEmpty() || key != owner.startKey;
}

JobHistory::JobHistory(QObject *parent) : QObject(parent) {}

JobHistory::~JobHistory()
{
    close();
}

QString JobHistory::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/jobhistory.sqlite");
}

// UTC with a fixed width makes the order of the texts the order of the times, which ORDER BY and
// the comparisons in whereClause() rely on. 14:30 at two hours ahead of UTC is stored as 12:30.
QString JobHistory::timeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Rows are counted from 0 inside and from 1 for the reader: 0 is shown as 1, while -1, no row
// reached, gives an empty value.
QVariant JobHistory::shownRow(int rowsReached)
{
    return rowsReached < 0 ? QVariant() : QVariant(rowsReached + 1);
}

// These words are stored in the file and compared in queries, so they are not translated, and
// changing one would orphan the rows already written. outcomeText() has the words for the screen.
QString JobHistory::outcomeKey(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Running: return QStringLiteral("running");
    case Outcome::Finished: return QStringLiteral("finished");
    case Outcome::Stopped: return QStringLiteral("stopped");
    case Outcome::Failed: return QStringLiteral("failed");
    case Outcome::Interrupted: return QStringLiteral("interrupted");
    }
    return QString();
}

// The inverse of outcomeKey(), found by trying each outcome. An unknown key returns false and
// leaves *outcome as it was. A new outcome has to be added to this list too.
bool JobHistory::outcomeOfKey(const QString &key, Outcome *outcome)
{
    for (const Outcome o : {Outcome::Running, Outcome::Finished, Outcome::Stopped, Outcome::Failed,
                            Outcome::Interrupted}) {
        if (outcomeKey(o) == key) {
            *outcome = o;
            return true;
        }
    }
    return false;
}

QString JobHistory::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Running: return uiText("Running");
    case Outcome::Finished: return uiText("Finished");
    case Outcome::Stopped: return uiText("Stopped");
    case Outcome::Failed: return uiText("Failed");
    case Outcome::Interrupted: return uiText("Interrupted");
    }
    return QString();
}

// 64 hex digits, the same for the same compiled bytes, whatever the program is called.
QString JobHistory::checksum(const QByteArray &compiled)
{
    return QString::fromLatin1(QCryptographicHash::hash(compiled, QCryptographicHash::Sha256).toHex());
}

// The false keeps Qt from opening the connection as a side effect of asking for it.
bool JobHistory::isOpen() const
{
    return m_shared != nullptr && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase JobHistory::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Read under the lock, as the number can still grow after open(): when the first try had to wait,
// the marking happens in a later round.
int JobHistory::interruptedAtOpen() const
{
    if (!m_shared)
        return 0;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->interrupted;
}

// Runs in the writer thread from open() to close(). A Qt database connection may be used just in
// the thread that made it, so this one is made, used and removed here. The thread holds its own
// reference to the shared state, and owner stays valid because close(), which the destructor
// calls, joins the thread.
void JobHistory::writerMain(const std::shared_ptr<Shared> &s, const QString &path, const QString &connection,
                            JobHistory *owner)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // The opening waits for this first try: it must not wait for a lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QString reason;
        int interrupted = 0;
        Preparation state = Preparation::Refused;
        if (db.open())
            state = prepare(db, &reason, &interrupted);
        else
            reason = databaseText(db.lastError());
        {
            // Set in one locked step, so that open() never sees firstTried without the result that
            // belongs to it.
            std::lock_guard<std::mutex> lock(s->mutex);
            s->firstTried = true;
            s->refused = state == Preparation::Refused;
            s->refusal = reason;
            s->prepared = state == Preparation::Ready;
            s->interrupted += interrupted;
            // No failed opening: open() goes on, records gather in memory, and recordingFailure()
            // gives this reason until a later round succeeds.
            if (state == Preparation::Waiting) {
                s->failure = reason;
                s->recovering = true;
            }
        }
        s->changed.notify_all();
        TRACE << path << "first try" << int(state) << reason;

        if (state != Preparation::Refused) {
            // From here the writer may wait a while for another program (the
            // option for the openings after a failure).
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kWriterBusyMs));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kWriterBusyMs));
            bool reopen = state == Preparation::Waiting;
            using Clock = std::chrono::steady_clock;
            // After a Waiting first try the next one comes 250 ms later; when the file was ready,
            // the first round may start at once.
            int retryMs = state == Preparation::Waiting ? kFirstRetryMs : 0;
            Clock::time_point nextTry = Clock::now() + std::chrono::milliseconds(retryMs);
            for (;;) {
                // Taken anew for each round, and held except during the waits until the work is
                // chosen.
                std::unique_lock<std::mutex> lock(s->mutex);
                bool stopping = false;
                for (;;) {
                    stopping = s->stop;
                    // A file not yet prepared counts as work even without records, so preparing is
                    // retried by itself.
                    const bool work = !s->prepared || s->hasUnwritten();
                    if (stopping || s->retryNow)
                        break;
                    // While writes succeed, new work starts right away. After a failure it waits
                    // for nextTry, however many new records wake the thread meanwhile.
                    if (work && (s->failure.isEmpty() || Clock::now() >= nextTry))
                        break;
                    if (work)
                        s->wake.wait_until(lock, nextTry);
                    else
                        s->wake.wait(lock);
                }
                s->retryNow = false;
                // Nothing left to do at closing. Otherwise one more round follows, and the check
                // at the end of the loop leaves after it.
                if (stopping && s->prepared && !s->hasUnwritten())
                    break;
                bool prepared = s->prepared;
                const bool failing = !s->failure.isEmpty();
                lock.unlock();
                if (stopping && failing) {
                    // The last try, as the history closes: a file that failed
                    // does not hold the closing for its lock.
                    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 0"));
                }

                // One try: open anew after a failure (a file found read-only
                // stays so for the connection that found it), check and
                // prepare the file when that is still to do, then write.
                QString failure;
                bool refusedNow = false;
                int marked = 0;
                if (reopen) {
                    db.close();
                    // A new connection lacks its settings, and the file may have been replaced in
                    // the meantime, so the checks run again before anything is written.
                    prepared = false;
                    if (!db.open())
                        failure = failureText(db.lastError());
                }
                if (failure.isEmpty() && !prepared) {
                    const Preparation p = prepare(db, &failure, &marked);
                    // A file that was a history before, or was locked, can turn out to be
                    // something else. Retrying would not help, so this ends the writer after the
                    // round.
                    refusedNow = p == Preparation::Refused;
                    if (refusedNow)
                        failure = uiText("the file is no job history any more: %1").arg(failure);
                    prepared = p == Preparation::Ready;
                }
                std::vector<Item> items;
                if (failure.isEmpty()) {
                    // The lock covers just the copying of the records; startRun() and the others
                    // can go on while the copies are written.
                    lock.lock();
                    items = s->unwrittenItems();
                    lock.unlock();
                    failure = writeItems(db, items);
                }
                // Any failure, even of a single record, makes the next round start with a new
                // connection.
                reopen = !failure.isEmpty();

                int events = 0;
                lock.lock();
                // False again when a reopened file could not be prepared, so waitForWritten() does
                // not report success from an earlier state.
                s->prepared = prepared;
                s->interrupted += marked;
                // Called after a failure too, because some of the items may have been written one
                // by one.
                events |= s->written(items, path);
                if (!failure.isEmpty()) {
                    // The same reason is told once, not at every retry; a new reason is told
                    // again.
                    if (failure != s->failure)
                        events |= Failed;
                    s->failure = failure;
                    s->recovering = true;
                } else {
                    s->failure.clear();
                    // The end of a failure is told when the backlog is gone, not at the first
                    // success, since a long backlog takes several rounds.
                    if (s->recovering && !s->hasUnwritten()) {
                        s->recovering = false;
                        events |= Recovered;
                    }
                }
                // In the same locked step as the failure, so a waiting waitForWritten() wakes to
                // both.
                if (refusedNow)
                    s->writerEnded = true;
                lock.unlock();
                s->changed.notify_all();
                if (events != 0) {
                    TRACE << "round of" << items.size() << "events" << events << failure;
                    // Queued, so notify() and the signals run in the owner's thread and not in
                    // this one. The reason is copied into the call.
                    QMetaObject::invokeMethod(
                        owner, [owner, events, failure] { owner->notify(events, failure); }, Qt::QueuedConnection);
                }
                // Success resets the pause to 0; the first failure sets 250 ms, and later ones
                // double it up to the limit.
                retryMs = failure.isEmpty() ? 0 : retryMs == 0 ? kFirstRetryMs : std::min(2 * retryMs, kLongestRetryMs);
                nextTry = Clock::now() + std::chrono::milliseconds(retryMs);
                if (stopping || refusedNow)
                    break;
            }
        }
        // The block ends after this, so that db is gone before removeDatabase(); Qt complains
        // about connections still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->writerEnded = true;
    }
    s->changed.notify_all();
}

// Runs in the owner's thread. One round can carry several events as bits: 6 is Recovered and
// Written, and both signals are sent.
void JobHistory::notify(int events, const QString &reason)
{
    if (events & Failed)
        emit recordingFailed(reason);
    if (events & Recovered)
        emit recordingRecovered();
    if (events & Written)
        emit runsWritten();
}

// Stops the writer first and the read connection second. May be called again or without an open
// history: each half checks whether there is something to close. It blocks until the writer has
// made its last round.
void JobHistory::close()
{
    if (m_shared) {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->stop = true;
        }
        m_shared->wake.notify_all();
        if (m_shared->writer.joinable())
            m_shared->writer.join();
        // The thread has been joined, so the shared state can be read here without the lock.
        const int lost = m_shared->unwritten();
        if (lost > 0)
            qCWarning(lcJobHistory).noquote() << QStringLiteral("%1 records not written to the job history %2: %3")
                                                     .arg(lost)
                                                     .arg(m_path, m_shared->failure);
        m_shared.reset();
    }
    if (m_connection.isEmpty())
        return;
    {
        // The handle must go out of scope before removeDatabase() below.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

// Closes what was open before, starts the writer and waits for its first try. A refused file fails
// the opening; a locked one does not, as the writer goes on trying. Returns true once the read
// connection stands as well.
bool JobHistory::open(const QString &path, QString *error)
{
    close();
    m_path = path;
    m_error.clear();
    // Sets the error before closing, and leaves no thread or connection behind.
    auto fail = [&](const QString &reason) {
        m_error = uiText("The job history %1 cannot be opened: %2").arg(QDir::toNativeSeparators(path), reason);
        if (error)
            *error = m_error;
        close();
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(uiText("its folder cannot be made"));
    m_shared = std::make_shared<Shared>();
    m_shared->writer = std::thread(&JobHistory::writerMain, m_shared, path, newConnectionName(), this);
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        // The flag is tested before waiting, so a writer that finished first is not missed.
        m_shared->changed.wait(lock, [this] { return m_shared->firstTried; });
        if (m_shared->refused) {
            // Copied and unlocked before fail(): close() takes the same mutex, which this thread
            // would still hold, and then drops the state that refusal lives in.
            const QString reason = m_shared->refusal;
            lock.unlock();
            return fail(reason);
        }
    }
    // The page and the other reads: never a write, never a wait for a lock.
    const QString name = newConnectionName();
    QString reason;
    // openConnection() has registered the name even when it fails, so it is removed here;
    // m_connection is not set yet, and close() would not find it.
    if (!openConnection(name, path, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"), &reason)) {
        QSqlDatabase::removeDatabase(name);
        return fail(reason);
    }
    m_connection = name;
    return true;
}

// Returns a key for noteRow(), endRun() and run() at once, before anything is in the file; -1 when
// no history is open. The key holds for this opening of the history, as a new one counts from 1
// again.
qint64 JobHistory::startRun(const QString &program, const QString &checksum, const QString &controller,
                            const QDateTime &started)
{
    if (!m_shared)
        return -1;
    Shared::Record record;
    record.run.program = program;
    record.run.checksum = checksum;
    record.run.controller = controller;
    record.run.started = started;
    record.owner = thisProcess();
    qint64 key;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        key = m_shared->nextKey++;
        record.version = m_shared->nextVersion++;
        m_shared->runs.emplace(key, record);
    }
    m_shared->wake.notify_all();
    return key;
}

bool JobHistory::noteDownload(const QString &controller, const QString &program, const QString &checksum,
                              const QDateTime &at)
{
    if (!m_shared)
        return false;
    {
        // An entry still waiting for the same pair is overwritten, and its new version keeps a
        // write already under way from erasing it.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->downloads[downloadKey(controller, program)] =
            Shared::Download{controller, program, checksum, at, m_shared->nextVersion++};
    }
    m_shared->wake.notify_all();
    return true;
}

// Looks in memory first, then in the file. The writer takes an entry out of memory after it is
// stored, so the latest checksum is in one of the two. Empty when none is known or the query
// fails.
QString JobHistory::downloadedChecksum(const QString &controller, const QString &program) const
{
    if (m_shared) {
        // One still waiting to be written is the latest.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const auto d = m_shared->downloads.find(downloadKey(controller, program));
        if (d != m_shared->downloads.end())
            return d->second.checksum;
    }
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT checksum FROM downloads WHERE controller = ? AND program = ?"));
    q.addBindValue(text(controller));
    q.addBindValue(text(program));
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

// Raises the row a run has reached. Several calls between two rounds end in one write of the
// latest value. False when the key is unknown or its run has ended and been stored.
bool JobHistory::noteRow(qint64 key, int rowsReached)
{
    if (!m_shared)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const auto r = m_shared->runs.find(key);
        if (r == m_shared->runs.end())
            return false;
        // A smaller row does not lower it.
        if (rowsReached <= r->second.run.rowsReached)
            return true;
        r->second.run.rowsReached = rowsReached;
        r->second.dirty = true;
        r->second.version = m_shared->nextVersion++;
    }
    m_shared->wake.notify_all();
    return true;
}

// Sets the final state, with rowsReached taken as given, even if noteRow() had a larger one. ended
// should be a valid time: it is what tells written() that the run is complete and can leave the
// map. An unknown key, or one whose end is already stored, sets m_error and returns false.
bool JobHistory::endRun(qint64 key, Outcome outcome, const QString &reason, int rowsReached, const QDateTime &ended)
{
    if (m_shared) {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        const auto r = m_shared->runs.find(key);
        if (r != m_shared->runs.end()) {
            Run &run = r->second.run;
            run.ended = ended;
            run.outcome = outcome;
            run.reason = reason;
            run.rowsReached = rowsReached;
            r->second.dirty = true;
            r->second.version = m_shared->nextVersion++;
            lock.unlock();
            m_shared->wake.notify_all();
            return true;
        }
    }
    m_error = uiText("No open run %1 in the job history").arg(key);
    return false;
}

// The copy in memory comes first, as it may be ahead of the file; its id is -1 until the first
// write. A run that has left the map is read from the file, after the lock is released.
JobHistory::Run JobHistory::run(qint64 key) const
{
    qint64 id = -1;
    if (m_shared) {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        id = m_shared->ids.value(key, -1);
        const auto r = m_shared->runs.find(key);
        if (r != m_shared->runs.end()) {
            Run run = r->second.run;
            run.id = id;
            return run;
        }
    }
    return id >= 0 ? storedRun(id) : Run();
}

qint64 JobHistory::storedId(qint64 key) const
{
    if (!m_shared)
        return -1;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->ids.value(key, -1);
}

// True when the run has a row and no change waits. A run absent from the map but with an id was
// stored with its end.
bool JobHistory::isRecorded(qint64 key) const
{
    if (!m_shared)
        return false;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    const auto r = m_shared->runs.find(key);
    return m_shared->ids.contains(key) && (r == m_shared->runs.end() || !r->second.dirty);
}

QString JobHistory::recordingFailure() const
{
    if (!m_shared)
        return QString();
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->failure;
}

// Asks the writer for a round right away, even during a pause after a failure, and blocks for at
// most msecs. The return value says whether everything was stored by then; false means that
// records may still be waiting, not that they are lost.
bool JobHistory::waitForWritten(int msecs)
{
    if (!m_shared)
        return false;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->retryNow = true;
    m_shared->wake.notify_all();
    const auto done = [this] { return m_shared->prepared && !m_shared->hasUnwritten(); };
    // The wait releases the mutex, which the writer needs for its round. It also ends when the
    // writer has ended, since nothing would change after that.
    m_shared->changed.wait_for(lock, std::chrono::milliseconds(msecs),
                               [&] { return done() || m_shared->writerEnded; });
    return done();
}

// Gives a default Run when the id is not found or the query fails.
JobHistory::Run JobHistory::storedRun(qint64 id) const
{
    Run r;
    QSqlQuery q(database());
    q.prepare(QLatin1String(kSelect) + QStringLiteral(" WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return r;
    r.id = q.value(Id).toLongLong();
    r.program = q.value(Program).toString();
    r.checksum = q.value(Checksum).toString();
    r.controller = q.value(Controller).toString();
    r.started = QDateTime::fromString(q.value(Started).toString(), Qt::ISODateWithMs);
    r.ended = QDateTime::fromString(q.value(Ended).toString(), Qt::ISODateWithMs);
    // A key this workstation does not know leaves the default outcome in place.
    outcomeOfKey(q.value(OutcomeColumn).toString(), &r.outcome);
    r.reason = q.value(Reason).toString();
    r.rowsReached = q.value(RowsReached).toInt();
    return r;
}

// Makes the condition with placeholders and appends their values in the same order; callers bind
// them one after the other. A text appears twice, for program and controller. An empty filter
// gives no WHERE at all.
QString JobHistory::whereClause(const Filter &filter, QVariantList *values)
{
    QStringList terms;
    if (!filter.text.isEmpty()) {
        QString like = filter.text;
        // The backslash has to be doubled first, or it would double the ones added for the other
        // two. The text 50%_a becomes 50\%\_a and matches just these characters.
        like.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        like = QLatin1Char('%') + like + QLatin1Char('%');
        terms << QStringLiteral("(program LIKE ? ESCAPE '\\' OR controller LIKE ? ESCAPE '\\')");
        *values << like << like;
    }
    if (!filter.anyOutcome) {
        terms << QStringLiteral("outcome = ?");
        *values << outcomeKey(filter.outcome);
    }
    if (filter.from.isValid()) {
        terms << QStringLiteral("started >= ?");
        *values << timeText(filter.from);
    }
    if (filter.to.isValid()) {
        // The end is excluded, so periods that meet at midnight do not count a run twice.
        terms << QStringLiteral("started < ?");
        *values << timeText(filter.to);
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

int JobHistory::count() const
{
    return count(Filter());
}

// Gives 0 both for no match and for a failed query.
int JobHistory::count(const Filter &filter) const
{
    QVariantList values;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM runs") + whereClause(filter, &values));
    for (const QVariant &v : qAsConst(values))
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

// The query comes back already executed; after a failure it is inactive and holds the error. The
// id breaks ties between runs with the same start, so the order is stable.
QSqlQuery JobHistory::listQuery(const Filter &filter) const
{
    QVariantList values;
    QSqlQuery q(database());
    // The list needs to move back and forth in the result, unlike the export.
    q.setForwardOnly(false);
    q.prepare(QLatin1String(kSelect) + whereClause(filter, &values) + QStringLiteral(" ORDER BY started DESC, id DESC"));
    for (const QVariant &v : qAsConst(values))
        q.addBindValue(v);
    q.exec();
    return q;
}

// Works from its arguments over a connection of its own and touches no member of an open history.
// Returns false with a reason when the database, the query or the file fails, or when cancel
// becomes true.
bool JobHistory::exportCsv(const QString &databasePath, const Filter &filter, const QString &csvPath, QString *error,
                           const std::atomic<bool> *cancel, const std::function<void(int)> &progress)
{
    const QString name = newConnectionName();
    bool ok = false;
    QString reason;
    {
        if (openConnection(name, databasePath, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"),
                           &reason)) {
            // QSaveFile writes to a temporary file and replaces the target at commit(), so a
            // failed or cancelled export leaves an earlier CSV as it was.
            QSaveFile file(csvPath);
            if (!file.open(QIODevice::WriteOnly)) {
                reason = file.errorString();
            } else {
                QTextStream out(&file);
                out.setCodec("UTF-8");
                out << "id,program,checksum,controller,started,ended,outcome,reason,rows_reached\r\n";
                QVariantList values;
                QSqlQuery q(QSqlDatabase::database(name, false));
                q.setForwardOnly(true);
                q.prepare(QLatin1String(kSelect) + whereClause(filter, &values)
                          + QStringLiteral(" ORDER BY started DESC, id DESC"));
                for (const QVariant &v : qAsConst(values))
                    q.addBindValue(v);
                if (!q.exec()) {
                    reason = databaseText(q.lastError());
                } else {
                    int rows = 0;
                    bool cancelled = false;
                    while (q.next()) {
                        // Looked at before each row. Relaxed order is enough, as the flag guards
                        // no other data.
                        if (cancel && cancel->load(std::memory_order_relaxed)) {
                            cancelled = true;
                            break;
                        }
                        QStringList fields;
                        for (int c = 0; c < ColumnCount; ++c) {
                            // The row as the page shows it.
                            const QVariant value = c == RowsReached ? shownRow(q.value(c).toInt()) : q.value(c);
                            fields << csvField(value.toString());
                        }
                        out << fields.join(QLatin1Char(',')) << "\r\n";
                        // Reports after 1000, 2000 and so on; the total follows once the file is
                        // in place, so 2500 rows give 1000, 2000 and 2500.
                        if (++rows % 1000 == 0 && progress)
                            progress(rows);
                    }
                    out.flush();
                    if (cancelled) {
                        file.cancelWriting();
                        reason = uiText("Export cancelled");
                    } else if (!file.commit()) {
                        reason = file.errorString();
                    } else {
                        ok = true;
                        if (progress)
                            progress(rows);
                    }
                }
            }
        }
        // The query and the file went out of scope with the blocks above, which lets the
        // connection be removed after this one.
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok && error)
        *error = reason;
    return ok;
}
