#ifndef JOBHISTORY_H
#define JOBHISTORY_H

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

// Every program run, kept in an SQLite database (Qt SQL) in the user's data
// folder: program, checksum of the compiled records, controller, start, end,
// outcome, stop reason and the furthest row reached. A run is written when
// it starts and updated when it ends, each in a committed write, so the
// record survives a crash of the workstation; a run still open when the
// history is opened again is marked "interrupted" when the workstation that
// wrote it is gone: each run names its owner (host, process id and the
// process's start), so workstations sharing one file leave each other's
// runs open.
//
// The history also remembers, per controller and program name, the checksum
// of the compiled records last downloaded, so that a run can be matched to
// the rows it runs.
//
// Writes go through a writer thread that owns the only connection that
// writes: startRun(), noteRow(), endRun() and noteDownload() keep the record
// in memory and return at once. A write the file does not take (locked by
// another program, read-only, a table the record does not fit) is retried
// and the record kept in memory until it is written; recordingFailure() and
// recordingFailed() say why meanwhile. Reads (run(), count(), listQuery())
// use a read-only connection of the thread that opened the history, which
// never waits for a lock.
//
// Times are kept in UTC as ISO 8601 text with milliseconds (they sort as
// text). exportCsv() opens its own connection, so it may run on another
// thread.
class JobHistory : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Running, Finished, Stopped, Failed, Interrupted };

    struct Run
    {
        qint64 id = -1;         // in the file; -1 while not written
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

    explicit JobHistory(QObject *parent = nullptr);
    ~JobHistory() override;

    // <AppDataLocation>/jobhistory.sqlite
    static QString defaultPath();

    // Opens (creating the folder and the tables when needed, after the file
    // was found to be empty or a history) and marks runs left open as
    // interrupted. False with a reason when the file cannot be opened or is
    // not a history; nothing in it is changed then. Waits for the file's
    // checks and a first try at preparing it, never for another program's
    // lock: a file locked or read-only is opened all the same, its
    // preparation left to the writer (recordingFailure() says why).
    bool open(const QString &path, QString *error = nullptr);
    // Writes what is left, then closes. What cannot be written then is lost
    // (and logged); a file that failed before is tried once more without
    // waiting for its lock, any other waits a second at most.
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    // The read-only connection.
    QSqlDatabase database() const;
    // Runs found open and marked interrupted by open() (or by the writer
    // when the file could not be written at the opening).
    int interruptedAtOpen() const;

    // A new run of this history; its key (> 0), or -1 when the history is
    // not open. The run is written by the writer thread.
    qint64 startRun(const QString &program, const QString &checksum, const QString &controller,
                    const QDateTime &started = QDateTime::currentDateTimeUtc());
    // A download of program (its name on the controller) stored records of
    // checksum on controller; the latest one counts. False when the history
    // is not open.
    bool noteDownload(const QString &controller, const QString &program, const QString &checksum,
                      const QDateTime &at = QDateTime::currentDateTimeUtc());
    // Empty when no download of program to controller is known.
    QString downloadedChecksum(const QString &controller, const QString &program) const;
    // The furthest row so far of the run of key, kept while the run goes on.
    // False when key is no run of this history.
    bool noteRow(qint64 key, int rowsReached);
    bool endRun(qint64 key, Outcome outcome, const QString &reason, int rowsReached,
                const QDateTime &ended = QDateTime::currentDateTimeUtc());
    // The run of key as this history knows it: the file's record, or the
    // one kept in memory while it waits to be written (id -1 when unknown).
    Run run(qint64 key) const;
    // The run of the file's id, read from the file.
    Run storedRun(qint64 id) const;
    // The file's id of the run of key; -1 while it is not written.
    qint64 storedId(qint64 key) const;
    // Whether everything of the run of key is in the file.
    bool isRecorded(qint64 key) const;
    // Why records wait in memory (the file cannot be written now); empty
    // while every write succeeds.
    QString recordingFailure() const;
    // Waits (at most msecs) until every record is written, asking the
    // writer to try again at once; false when records still wait.
    bool waitForWritten(int msecs);

    int count(const Filter &filter) const;
    int count() const;
    QString lastError() const { return m_error; }

    // The runs of filter, newest first, executed and ready for a model.
    QSqlQuery listQuery(const Filter &filter) const;

    // Writes the runs of filter (newest first) as CSV with a header line,
    // through its own connection to the database file; the row reached is
    // counted from 1 as on the page, blank when none. progress(rows) every
    // 1000 rows; cancel ends it early (the file is then removed).
    static bool exportCsv(const QString &databasePath, const Filter &filter, const QString &csvPath,
                          QString *error, const std::atomic<bool> *cancel = nullptr,
                          const std::function<void(int)> &progress = {});

    // The row reached as the operator sees it: counted from 1, null when
    // none.
    static QVariant shownRow(int rowsReached);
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

signals:
    // Records could not be written: why (in the operator's words). Again
    // when the reason changes.
    void recordingFailed(const QString &reason);
    // Everything kept in memory is written after a failure.
    void recordingRecovered();
    // A run was written for the first time or its end was.
    void runsWritten();

private:
    struct Shared;
    static QString whereClause(const Filter &filter, QVariantList *values);
    static void writerMain(const std::shared_ptr<Shared> &shared, const QString &path, const QString &connection,
                           JobHistory *owner);
    void notify(int events, const QString &reason);

    std::shared_ptr<Shared> m_shared;
    QString m_connection;   // the reader
    QString m_path;
    QString m_error;
};

#endif
