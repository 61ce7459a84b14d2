#include "jobhistory.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTextStream>
#include <QSysInfo>
#include <QVariant>
#include <QVector>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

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

const char *const kSelect =
    "SELECT id, program, checksum, controller, started, ended, outcome, reason, rows_reached FROM runs";

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool openConnection(const QString &name, const QString &path, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

// What tells a process apart from a later one that got the same id: the
// boot it runs in and its start time in clock ticks since that boot. Empty
// when the process is gone (or the system does not say).
QString processStartKey(qint64 pid)
{
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!boot.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces: count from its end.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields from the state (3rd of the line); the start time is the 22nd.
    constexpr int kStartTime = 22 - 3;
    if (fields.size() <= kStartTime)
        return QString();
    return QString::fromLatin1(boot.readAll().trimmed() + ':' + fields.at(kStartTime));
}

} // namespace

JobHistory::Owner JobHistory::thisProcess()
{
    static const Owner self{QSysInfo::machineHostName(), QCoreApplication::applicationPid(),
                            processStartKey(QCoreApplication::applicationPid())};
    return self;
}

bool JobHistory::ownerIsGone(const Owner &owner)
{
    // Runs written before owners were kept have none.
    if (owner.host.isEmpty() || owner.pid <= 0)
        return true;
    // Whether a process of another machine lives cannot be told from here.
    if (owner.host != QSysInfo::machineHostName())
        return false;
    if (::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH)
        return true;
    // The same id may belong to a later process by now.
    const QString key = processStartKey(owner.pid);
    return key.isEmpty() || key != owner.startKey;
}

JobHistory::JobHistory() = default;

JobHistory::~JobHistory()
{
    close();
}

QString JobHistory::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/jobhistory.sqlite");
}

QString JobHistory::timeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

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

QString JobHistory::checksum(const QByteArray &compiled)
{
    return QString::fromLatin1(QCryptographicHash::hash(compiled, QCryptographicHash::Sha256).toHex());
}

bool JobHistory::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase JobHistory::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void JobHistory::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool JobHistory::exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_error = query.lastError().text();
    return false;
}

bool JobHistory::open(const QString &path, QString *error)
{
    close();
    m_interrupted = 0;
    m_path = path;
    auto fail = [&](const QString &reason) {
        m_error = uiText("The job history %1 cannot be opened: %2").arg(QDir::toNativeSeparators(path), reason);
        if (error)
            *error = m_error;
        close();
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(uiText("its folder cannot be made"));
    const QString name = newConnectionName();
    QString reason;
    if (!openConnection(name, path, &reason)) {
        QSqlDatabase::removeDatabase(name);
        return fail(reason);
    }
    m_connection = name;
    {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        // Each write is durable when it returns; readers (the page, an
        // export) do not hold the writer up.
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS runs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "program TEXT NOT NULL, checksum TEXT NOT NULL, controller TEXT NOT NULL, "
                                "started TEXT NOT NULL, ended TEXT, outcome TEXT NOT NULL, "
                                "reason TEXT NOT NULL DEFAULT '', rows_reached INTEGER NOT NULL DEFAULT -1)",
                                "CREATE INDEX IF NOT EXISTS runs_started ON runs(started)",
                                "CREATE TABLE IF NOT EXISTS downloads (controller TEXT NOT NULL, "
                                "program TEXT NOT NULL, checksum TEXT NOT NULL, at TEXT NOT NULL, "
                                "PRIMARY KEY (controller, program))"}) {
            if (!q.exec(QLatin1String(sql))) {
                reason = q.lastError().text();
                break;
            }
        }
        if (reason.isEmpty())
            reason = addOwnerColumns();
        if (reason.isEmpty())
            reason = markInterrupted();
    }
    if (!reason.isEmpty())
        return fail(reason);
    return true;
}

QString JobHistory::addOwnerColumns()
{
    // Histories written before runs had owners gain the columns.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA table_info(runs)")))
        return q.lastError().text();
    QStringList columns;
    while (q.next())
        columns << q.value(1).toString();
    for (const char *column : {"owner_host", "owner_pid", "owner_start"}) {
        if (columns.contains(QLatin1String(column)))
            continue;
        const QString type = QLatin1String(column) == QLatin1String("owner_pid") ? QStringLiteral("INTEGER NOT NULL DEFAULT 0")
                                                                                   : QStringLiteral("TEXT NOT NULL DEFAULT ''");
        if (!q.exec(QStringLiteral("ALTER TABLE runs ADD COLUMN %1 %2").arg(QLatin1String(column), type)))
            return q.lastError().text();
    }
    return QString();
}

QString JobHistory::markInterrupted()
{
    // Only the runs whose workstation is gone: another one sharing the file
    // may be watching its own right now.
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT id, owner_host, owner_pid, owner_start FROM runs WHERE outcome = ?"));
    q.addBindValue(outcomeKey(Outcome::Running));
    if (!q.exec())
        return q.lastError().text();
    QVector<qint64> gone;
    while (q.next()) {
        const Owner owner{q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toString()};
        if (ownerIsGone(owner))
            gone << q.value(0).toLongLong();
    }
    q.finish();
    for (const qint64 id : qAsConst(gone)) {
        q.prepare(QStringLiteral("UPDATE runs SET outcome = ?, reason = ? WHERE id = ? AND outcome = ?"));
        q.addBindValue(outcomeKey(Outcome::Interrupted));
        q.addBindValue(uiText("The workstation ended while the run was open"));
        q.addBindValue(id);
        q.addBindValue(outcomeKey(Outcome::Running));
        if (!q.exec())
            return q.lastError().text();
        m_interrupted += q.numRowsAffected();
    }
    return QString();
}

qint64 JobHistory::startRun(const QString &program, const QString &checksum, const QString &controller,
                            const QDateTime &started)
{
    const Owner self = thisProcess();
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO runs (program, checksum, controller, started, outcome, owner_host, owner_pid, "
                             "owner_start) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(text(program));
    q.addBindValue(text(checksum));
    q.addBindValue(text(controller));
    q.addBindValue(timeText(started));
    q.addBindValue(outcomeKey(Outcome::Running));
    q.addBindValue(text(self.host));
    q.addBindValue(self.pid);
    q.addBindValue(text(self.startKey));
    if (!exec(q))
        return -1;
    return q.lastInsertId().toLongLong();
}

bool JobHistory::noteDownload(const QString &controller, const QString &program, const QString &checksum,
                              const QDateTime &at)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO downloads (controller, program, checksum, at) VALUES (?, ?, ?, ?)"));
    q.addBindValue(text(controller));
    q.addBindValue(text(program));
    q.addBindValue(text(checksum));
    q.addBindValue(timeText(at));
    return exec(q);
}

QString JobHistory::downloadedChecksum(const QString &controller, const QString &program) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT checksum FROM downloads WHERE controller = ? AND program = ?"));
    q.addBindValue(text(controller));
    q.addBindValue(text(program));
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

bool JobHistory::noteRow(qint64 id, int rowsReached)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE runs SET rows_reached = ? WHERE id = ? AND rows_reached < ?"));
    q.addBindValue(rowsReached);
    q.addBindValue(id);
    q.addBindValue(rowsReached);
    return exec(q);
}

bool JobHistory::endRun(qint64 id, Outcome outcome, const QString &reason, int rowsReached, const QDateTime &ended)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE runs SET ended = ?, outcome = ?, reason = ?, rows_reached = ? WHERE id = ?"));
    q.addBindValue(timeText(ended));
    q.addBindValue(outcomeKey(outcome));
    q.addBindValue(text(reason));
    q.addBindValue(rowsReached);
    q.addBindValue(id);
    if (!exec(q))
        return false;
    if (q.numRowsAffected() != 1) {
        m_error = uiText("No run %1 in the job history").arg(id);
        return false;
    }
    return true;
}

JobHistory::Run JobHistory::run(qint64 id) const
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
    outcomeOfKey(q.value(OutcomeColumn).toString(), &r.outcome);
    r.reason = q.value(Reason).toString();
    r.rowsReached = q.value(RowsReached).toInt();
    return r;
}

QString JobHistory::whereClause(const Filter &filter, QVariantList *values)
{
    QStringList terms;
    if (!filter.text.isEmpty()) {
        QString like = filter.text;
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
        terms << QStringLiteral("started < ?");
        *values << timeText(filter.to);
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QLatin1String(" AND "));
}

int JobHistory::count() const
{
    return count(Filter());
}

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

QSqlQuery JobHistory::listQuery(const Filter &filter) const
{
    QVariantList values;
    QSqlQuery q(database());
    q.setForwardOnly(false);
    q.prepare(QLatin1String(kSelect) + whereClause(filter, &values) + QStringLiteral(" ORDER BY started DESC, id DESC"));
    for (const QVariant &v : qAsConst(values))
        q.addBindValue(v);
    q.exec();
    return q;
}

bool JobHistory::exportCsv(const QString &databasePath, const Filter &filter, const QString &csvPath, QString *error,
                           const std::atomic<bool> *cancel, const std::function<void(int)> &progress)
{
    const QString name = newConnectionName();
    bool ok = false;
    QString reason;
    {
        if (openConnection(name, databasePath, &reason)) {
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
                    reason = q.lastError().text();
                } else {
                    int rows = 0;
                    bool cancelled = false;
                    while (q.next()) {
                        if (cancel && cancel->load(std::memory_order_relaxed)) {
                            cancelled = true;
                            break;
                        }
                        QStringList fields;
                        for (int c = 0; c < ColumnCount; ++c)
                            fields << csvField(q.value(c).toString());
                        out << fields.join(QLatin1Char(',')) << "\r\n";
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
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok && error)
        *error = reason;
    return ok;
}
