#include "jobhistory.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTextStream>
#include <QVariant>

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

} // namespace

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
                                "CREATE INDEX IF NOT EXISTS runs_started ON runs(started)"}) {
            if (!q.exec(QLatin1String(sql))) {
                reason = q.lastError().text();
                break;
            }
        }
        if (reason.isEmpty()) {
            q.prepare(QStringLiteral("UPDATE runs SET outcome = ?, reason = ? WHERE outcome = ?"));
            q.addBindValue(outcomeKey(Outcome::Interrupted));
            q.addBindValue(uiText("The workstation ended while the run was open"));
            q.addBindValue(outcomeKey(Outcome::Running));
            if (q.exec())
                m_interrupted = q.numRowsAffected();
            else
                reason = q.lastError().text();
        }
    }
    if (!reason.isEmpty())
        return fail(reason);
    return true;
}

qint64 JobHistory::startRun(const QString &program, const QString &checksum, const QString &controller,
                            const QDateTime &started)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO runs (program, checksum, controller, started, outcome) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(text(program));
    q.addBindValue(text(checksum));
    q.addBindValue(text(controller));
    q.addBindValue(timeText(started));
    q.addBindValue(outcomeKey(Outcome::Running));
    if (!exec(q))
        return -1;
    return q.lastInsertId().toLongLong();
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
