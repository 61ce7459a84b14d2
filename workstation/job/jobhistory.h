#ifndef JOBHISTORY_H
#define JOBHISTORY_H

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>

// Every program run, kept in an SQLite database (Qt SQL) in the user's data
// folder: program, checksum of the compiled records, controller, start, end,
// outcome, stop reason and the furthest row reached. A run is written when
// it starts and updated when it ends, each in its own committed write, so
// the record survives a crash of the workstation; a run still open when the
// history is opened again is marked "interrupted" when the workstation that
// wrote it is gone: each run names its owner (host, process id and the
// process's start), so workstations sharing one file leave each other's
// runs open.
//
// The history also remembers, per controller and program name, the checksum
// of the compiled records last downloaded, so that a run can be matched to
// the rows it runs.
//
// Times are kept in UTC as ISO 8601 text with milliseconds (they sort as
// text). One JobHistory is one connection, used from the thread that opened
// it; exportCsv() opens its own, so it may run on another thread.
class JobHistory
{
public:
    enum class Outcome { Running, Finished, Stopped, Failed, Interrupted };

    struct Run
    {
        qint64 id = -1;
        QString program;
        QString checksum;
        QString controller;
        QDateTime started;
        QDateTime ended;        // invalid while open
        Outcome outcome = Outcome::Running;
        QString reason;
        int rowsReached = -1;   // from 0; -1 none
    };

    // What the history page shows: runs whose program or controller holds
    // text (any case), of one outcome (or any), started within [from, to).
    struct Filter
    {
        QString text;
        bool anyOutcome = true;
        Outcome outcome = Outcome::Running;
        QDateTime from;
        QDateTime to;
    };

    // Columns of listQuery() and of the CSV file, in order.
    enum Column { Id, Program, Checksum, Controller, Started, Ended, OutcomeColumn, Reason, RowsReached, ColumnCount };

    // The workstation process that opened a run.
    struct Owner
    {
        QString host;
        qint64 pid = 0;
        QString startKey;   // boot and start time of the process
    };

    JobHistory();
    ~JobHistory();
    JobHistory(const JobHistory &) = delete;
    JobHistory &operator=(const JobHistory &) = delete;

    // <AppDataLocation>/jobhistory.sqlite
    static QString defaultPath();

    // Opens (creating the folder and the table when needed) and marks runs
    // left open as interrupted. False with a reason when the file cannot be
    // opened or is not a history.
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QSqlDatabase database() const;
    // Runs found open and marked interrupted by open().
    int interruptedAtOpen() const { return m_interrupted; }

    // The new run's id, or -1 (lastError()).
    qint64 startRun(const QString &program, const QString &checksum, const QString &controller,
                    const QDateTime &started = QDateTime::currentDateTimeUtc());
    // A download of program (its name on the controller) stored records of
    // checksum on controller; the latest one counts.
    bool noteDownload(const QString &controller, const QString &program, const QString &checksum,
                      const QDateTime &at = QDateTime::currentDateTimeUtc());
    // Empty when no download of program to controller is known.
    QString downloadedChecksum(const QString &controller, const QString &program) const;
    // The furthest row so far, kept while the run goes on.
    bool noteRow(qint64 id, int rowsReached);
    bool endRun(qint64 id, Outcome outcome, const QString &reason, int rowsReached,
                const QDateTime &ended = QDateTime::currentDateTimeUtc());
    Run run(qint64 id) const;
    int count(const Filter &filter) const;
    int count() const;
    QString lastError() const { return m_error; }

    // The runs of filter, newest first, executed and ready for a model.
    QSqlQuery listQuery(const Filter &filter) const;

    // Writes the runs of filter (newest first) as CSV with a header line,
    // through its own connection to the database file. progress(rows) every
    // 1000 rows; cancel ends it early (the file is then removed).
    static bool exportCsv(const QString &databasePath, const Filter &filter, const QString &csvPath,
                          QString *error, const std::atomic<bool> *cancel = nullptr,
                          const std::function<void(int)> &progress = {});

    static QString outcomeKey(Outcome outcome);
    static bool outcomeOfKey(const QString &key, Outcome *outcome);
    static QString outcomeText(Outcome outcome);
    // SHA-256 of the compiled records, in hexadecimal.
    static QString checksum(const QByteArray &compiled);
    static QString timeText(const QDateTime &time);

    static Owner thisProcess();
    // True when the owner's process no longer runs on this host (or the run
    // has no owner); an owner on another host is taken as alive.
    static bool ownerIsGone(const Owner &owner);

private:
    static QString whereClause(const Filter &filter, QVariantList *values);
    bool exec(QSqlQuery &query);
    QString addOwnerColumns();
    QString markInterrupted();

    QString m_connection;
    QString m_path;
    QString m_error;
    int m_interrupted = 0;
};

#endif
