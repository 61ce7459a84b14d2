// The job history in SQLite: runs written at their start and updated at
// their end, found by filter, exported as CSV, and kept through a killed
// workstation (the run then reads "interrupted"); a file it cannot write
// keeps the records waiting in memory, and a file it refuses stays as it
// was.
#include "historytrouble.h"
#include "jobhistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using historytest::Trouble;

QString gSelf;   // this test program, started again as the child
// The most a wait may take, not a fixed delay: waitForFailure() returns as soon as there is a
// reason.
constexpr int kWaitMs = 30000;

// Waits until the history says why it cannot write.
bool waitForFailure(const JobHistory &history)
{
    QElapsedTimer waited;
    waited.start();
    while (history.recordingFailure().isEmpty() && waited.elapsed() < kWaitMs)
        QThread::msleep(5);
    // Asked once more after the loop, so a reason that came just as the time ran out still counts.
    return !history.recordingFailure().isEmpty();
}

// Gives an empty array for an empty file and also for one that cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixed and in UTC because the CSV tests compare literal times derived from it: 08:00 plus 30
// minutes must read 2026-03-02T08:30:00.000Z on any machine. Moving it means changing those texts
// too.
const QDateTime kT0 = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);

class JobHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder "data" does not exist yet, since QTemporaryDir makes only its own directory;
        // open() has to cope with that.
        path = dir.filePath(QStringLiteral("data/jobhistory.sqlite"));
        QString error;
        ASSERT_TRUE(history.open(path, &error)) << qPrintable(error);
    }

    // Declared before the history so that it is destroyed after it: the history is gone before the
    // directory is deleted.
    QTemporaryDir dir;
    QString path;
    JobHistory history;
};

// Follows two runs through one file. The key from startRun() names a run at once, while the id in
// the file is known only after the write, so each storedId() here comes after waitForWritten().
TEST_F(JobHistoryTest, WritesARunAtItsStartAndUpdatesItAtItsEnd)
{
    const QString sum = JobHistory::checksum(QByteArray("records"));
    const qint64 key = history.startRun(QStringLiteral("bracket"), sum, QStringLiteral("TRX7150-0 127.0.0.1:8088"), kT0);
    ASSERT_GT(key, 0);
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    const qint64 id = history.storedId(key);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(history.isRecorded(key));

    // Another connection sees the open run, and leaves it open: its
    // workstation (this process) still runs.
    {
        JobHistory other;
        ASSERT_TRUE(other.open(path));
        EXPECT_EQ(other.interruptedAtOpen(), 0) << "a second opening takes a live run for a crash";
        EXPECT_EQ(other.storedRun(id).outcome, JobHistory::Outcome::Running);
    }
    // The first run is left open on purpose; the second one is started after a reopening and
    // carries the checks of the end of a run.
    history.close();
    ASSERT_TRUE(history.open(path));
    const qint64 key2 = history.startRun(QStringLiteral("bracket"), sum, QStringLiteral("TRX7150-0"), kT0.addSecs(60));
    ASSERT_TRUE(history.noteRow(key2, 41));
    ASSERT_TRUE(history.noteRow(key2, 12)) << "a smaller row does not lower it";
    EXPECT_EQ(history.run(key2).rowsReached, 41);
    // The row given at the end, 57, is above the 41 noted before, and it is the one that must be
    // stored.
    ASSERT_TRUE(history.endRun(key2, JobHistory::Outcome::Stopped, QStringLiteral("Stopped by the operator"), 57,
                               kT0.addSecs(95)));
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    const JobHistory::Run run = history.storedRun(history.storedId(key2));
    EXPECT_EQ(run.program, QStringLiteral("bracket"));
    EXPECT_EQ(run.checksum, sum);
    EXPECT_EQ(run.started, kT0.addSecs(60));
    EXPECT_EQ(run.ended, kT0.addSecs(95));
    EXPECT_EQ(run.outcome, JobHistory::Outcome::Stopped);
    EXPECT_EQ(run.reason, QStringLiteral("Stopped by the operator"));
    EXPECT_EQ(run.rowsReached, 57);
    EXPECT_EQ(history.run(key2).outcome, JobHistory::Outcome::Stopped) << "the key reads the file once written";
    // No run has the key 9999. The call is refused, and the check after it shows that such a
    // refusal does not count as trouble with the file.
    EXPECT_FALSE(history.endRun(9999, JobHistory::Outcome::Finished, QString(), 0));
    EXPECT_TRUE(history.recordingFailure().isEmpty());
}

// Seeds four runs ten minutes apart, each ending 5 s after its start, then counts them through
// filters and reads them back from a CSV. The names hold a comma, quotes, a percent sign and an
// underscore, the characters that CSV and SQL LIKE treat specially.
TEST_F(JobHistoryTest, FindsRunsByFilterAndExportsThem)
{
    struct Seed
    {
        const char *program;
        const char *controller;
        JobHistory::Outcome outcome;
        int minutes;
    } seeds[] = {
        {"bracket", "TRX7150-0", JobHistory::Outcome::Finished, 0},
        {"bracket", "TRX7150-1", JobHistory::Outcome::Stopped, 10},
        {"lid, round \"v2\"", "TRX7150-0", JobHistory::Outcome::Failed, 20},
        {"100%_done", "TRX7150-1", JobHistory::Outcome::Finished, 30},
    };
    for (const Seed &s : seeds) {
        const qint64 key = history.startRun(QString::fromUtf8(s.program), QStringLiteral("c"),
                                            QString::fromUtf8(s.controller), kT0.addSecs(60 * s.minutes));
        ASSERT_TRUE(history.endRun(key, s.outcome, QString(), 3, kT0.addSecs(60 * s.minutes + 5)))
            << key << qPrintable(history.lastError());
    }
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    const struct
    {
        const char *name;
        // In the order used below: text, whether any outcome will do, the outcome wanted if not,
        // and the two ends of the time span. The text is looked for in the program and in the
        // controller, whatever its case: "BRACK" finds both "bracket" runs.
        JobHistory::Filter filter;
        int count;
    } cases[] = {
        {"all", {}, 4},
        {"program", {QStringLiteral("BRACK"), true, {}, {}, {}}, 2},
        {"controller", {QStringLiteral("7150-1"), true, {}, {}, {}}, 2},
        {"outcome", {QString(), false, JobHistory::Outcome::Finished, {}, {}}, 2},
        {"textAndOutcome", {QStringLiteral("bracket"), false, JobHistory::Outcome::Stopped, {}, {}}, 1},
        {"percentIsText", {QStringLiteral("%"), true, {}, {}, {}}, 1},
        {"escapedTogether", {QStringLiteral("%_d"), true, {}, {}, {}}, 1},
        {"timeSpan", {QString(), true, {}, kT0.addSecs(600), kT0.addSecs(1800)}, 2},
    };
    // As wildcards, "%" would find all four runs and "%_d" would also find "lid, round"; as plain
    // text each finds only "100%_done". The span from 600 to 1800 s touches the starts at 600,
    // 1200 and 1800 s, and a count of 2 means that it does not take in both of its ends.
    for (const auto &c : cases)
        EXPECT_EQ(history.count(c.filter), c.count) << c.name;

    const QString csv = dir.filePath(QStringLiteral("runs.csv"));
    QString error;
    // The export is given the path, not the history object, so the runs had to be in the file
    // first; hence the wait before the filters.
    ASSERT_TRUE(JobHistory::exportCsv(path, cases[0].filter, csv, &error)) << qPrintable(error);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6);   // header, four runs, the empty tail
    // Lines end in CR LF, so splitting at the line feed leaves the carriage return on each.
    EXPECT_EQ(lines.at(0), QByteArray("id,program,checksum,controller,started,ended,outcome,reason,rows_reached\r"));
    // The newest run comes first: the fourth seed, started 30 minutes after 08:00, has id 4. In
    // the next line the name is quoted for its comma and its inner quotes are doubled.
    EXPECT_TRUE(lines.at(1).startsWith("4,100%_done,c,TRX7150-1,2026-03-02T08:30:00.000Z,")) << lines.at(1).constData();
    EXPECT_TRUE(lines.at(2).startsWith("3,\"lid, round \"\"v2\"\"\",c,")) << lines.at(2).constData();

    // A cancelled export leaves no file behind.
    std::atomic<bool> cancel{true};
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.csv"));
    // The flag is set before the call, so the export is cancelled from its beginning.
    EXPECT_FALSE(JobHistory::exportCsv(path, {}, cancelled, &error, &cancel));
    EXPECT_FALSE(QFile::exists(cancelled));
}

// The CSV says the row reached as the page does: counted from 1, blank when
// none; a run still open has a blank end.
TEST_F(JobHistoryTest, ExportsRowsAndBlanksAsThePageShowsThem)
{
    const struct
    {
        // Counted from 0, with -1 for no row reached; the CSV adds one, so 13 becomes "14" and -1
        // becomes blank.
        int rowsReached;
        bool ended;
        const char *row;
        const char *end;
    } cases[] = {
        {-1, true, "", "2026-03-02T08:00:05.000Z"},
        {0, true, "1", "2026-03-02T08:00:05.000Z"},
        {13, true, "14", "2026-03-02T08:00:05.000Z"},
        {13, false, "14", ""},
    };
    for (const auto &c : cases) {
        const qint64 key = history.startRun(QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("TRX7150-0"), kT0);
        // Only endRun() gives a run its end. The last case just notes its row and so stays open
        // with a blank end.
        if (c.ended)
            history.endRun(key, JobHistory::Outcome::Stopped, QString(), c.rowsReached, kT0.addSecs(5));
        else
            history.noteRow(key, c.rowsReached);
        ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
        // Each case overwrites the same CSV, while its run is added to those of the cases before.
        const QString csv = dir.filePath(QStringLiteral("runs.csv"));
        QString error;
        ASSERT_TRUE(JobHistory::exportCsv(path, {}, csv, &error)) << qPrintable(error);
        const QList<QByteArray> lines = fileBytes(csv).split('\n');
        ASSERT_GE(lines.size(), 2);
        // Newest first: the same start, the highest id.
        const QList<QByteArray> fields = lines.at(1).trimmed().split(',');
        // Splitting at commas is enough here because no value contains one. Trimming takes off the
        // carriage return, and a blank last field still counts, as split() keeps empty parts.
        ASSERT_EQ(fields.size(), int(JobHistory::ColumnCount)) << lines.at(1).constData();
        EXPECT_EQ(fields.at(JobHistory::Id).toLongLong(), history.storedId(key));
        EXPECT_EQ(fields.at(JobHistory::RowsReached), QByteArray(c.row)) << c.rowsReached;
        EXPECT_EQ(fields.at(JobHistory::Ended), QByteArray(c.end)) << c.rowsReached;
    }
}

// A file that is not a history is refused with the reason, and nothing in
// it changes: not even its journal (a history is switched to write-ahead
// logging only once it passed).
TEST_F(JobHistoryTest, RefusesAFileThatIsNotAHistoryAndLeavesItAsItWas)
{
    const struct
    {
        const char *name;
        const char *sql;      // makes the file; null: bytes that are no database
        const char *reason;
    } cases[] = {
        {"no database", nullptr, "file is not a database"},
        {"runs is a view", "CREATE TABLE t (a); CREATE VIEW runs AS SELECT a FROM t", "its \"runs\" is a view, not a table"},
        {"runs lacks a column",
         "CREATE TABLE runs (id INTEGER PRIMARY KEY, program TEXT, checksum TEXT, controller TEXT, started TEXT, "
         "ended TEXT, outcome TEXT, reason TEXT)",
         "its table \"runs\" has no column \"rows_reached\""},
        {"another program's database", "CREATE TABLE parts (name TEXT)", "it holds other tables and no job history"},
    };
    for (const auto &c : cases) {
        const QString bad = dir.filePath(QStringLiteral("%1.sqlite").arg(QLatin1String(c.name)));
        // SQLite takes an empty file for a new database, so this case needs real bytes that are no
        // database header. The file object closes at the end of the block, which puts them on disk
        // before they are read back.
        if (c.sql == nullptr) {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            // The connection name is used again by each case, so it is removed every time. The
            // inner braces end the QSqlDatabase handle first, as Qt requires before
            // removeDatabase().
            const QString name = QStringLiteral("make");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(bad);
                ASSERT_TRUE(db.open());
                // Qt's SQLite driver runs one statement per exec(), so the view case is cut at ";
                // " into its table and its view.
                for (const QString &sql : QString::fromLatin1(c.sql).split(QStringLiteral("; ")))
                    ASSERT_TRUE(historytest::execOn(name, sql)) << c.name;
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        // Taken after the making connection is closed and before the history touches the file, so
        // any difference later comes from open().
        const QByteArray before = fileBytes(bad);
        JobHistory other;
        QString error;
        EXPECT_FALSE(other.open(bad, &error)) << c.name;
        EXPECT_EQ(error, QStringLiteral("The job history %1 cannot be opened: %2").arg(bad, QLatin1String(c.reason)))
            << c.name;
        EXPECT_FALSE(other.isOpen()) << c.name;
        // A history that refused its file hands out no keys: -1 instead of a positive one.
        EXPECT_EQ(other.startRun(QStringLiteral("p"), QString(), QString()), -1) << c.name;
        EXPECT_TRUE(fileBytes(bad) == before) << c.name << ": the refused file was changed";
        EXPECT_FALSE(QFile::exists(bad + QStringLiteral("-wal"))) << c.name;
    }
}

// A file the history cannot write: the records wait in memory with the
// reason said, and are written once the file takes them.
class JobHistoryTroubleTest : public ::testing::TestWithParam<Trouble>
{
};

// Runs once per kind of trouble. The file is made first and the trouble set up after it, except
// for NewerSchema, where the file itself is the trouble. Then one run is started and ended, and
// must stay readable by its key while the file has nothing of it.
TEST_P(JobHistoryTroubleTest, KeepsTheRunsUntilTheFileTakesThem)
{
    const Trouble trouble = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    ASSERT_TRUE(trouble == Trouble::NewerSchema ? historytest::makeNewerHistory(path) : historytest::makeHistory(path));
    std::unique_ptr<historytest::FileLock> lock;
    if (trouble == Trouble::Locked) {
        lock = std::make_unique<historytest::FileLock>(path);
        ASSERT_TRUE(lock->isHeld()) << qPrintable(lock->error());
    } else if (trouble == Trouble::ReadOnly) {
        ASSERT_TRUE(historytest::setReadOnly(path, true));
        // Marks do not stop every user on every file system, so writing is tried. Where it works,
        // the marks are taken off again before the skip, which leaves the test at once; an
        // immutable file could not be deleted with its directory.
        if (historytest::canWrite(path)) {
            historytest::setReadOnly(path, false);
            GTEST_SKIP() << "this system lets the file be written whatever its marks";
        }
    }
    JobHistory history;
    QString error;
    // Opening succeeds under all three troubles; they show only when a record is to be written.
    ASSERT_TRUE(history.open(path, &error)) << qPrintable(error);
    const qint64 key = history.startRun(QStringLiteral("bracket"), QStringLiteral("c"), QStringLiteral("TRX7150-0"), kT0);
    ASSERT_GT(key, 0);
    ASSERT_TRUE(history.endRun(key, JobHistory::Outcome::Finished, QString(), 5, kT0.addSecs(9)));
    // Both calls above succeeded with nothing written. The reason may come later than they return,
    // so it is waited for.
    ASSERT_TRUE(waitForFailure(history));
    EXPECT_EQ(history.recordingFailure(), historytest::troubleText(trouble));
    EXPECT_FALSE(history.isRecorded(key));
    EXPECT_EQ(history.storedId(key), -1);
    // Kept: the history still knows the run.
    EXPECT_EQ(history.run(key).outcome, JobHistory::Outcome::Finished);
    EXPECT_EQ(history.run(key).rowsReached, 5);

    if (trouble == Trouble::NewerSchema) {
        // Nothing the test could undo makes this file take the record, so the case ends here
        // without waiting. The count of 0 shows that count() leaves out runs that are still only
        // in memory.
        EXPECT_FALSE(history.waitForWritten(0));
        EXPECT_EQ(history.count(), 0);
        return;
    }
    // Only the Locked case has a lock, so the other branch is the ReadOnly one.
    if (lock)
        lock->release();
    else
        ASSERT_TRUE(historytest::setReadOnly(path, false));
    // No further call hands the run over again: what was kept must reach the file by itself, with
    // its start and its end.
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    EXPECT_TRUE(history.recordingFailure().isEmpty());
    EXPECT_TRUE(history.isRecorded(key));
    const JobHistory::Run run = history.storedRun(history.storedId(key));
    EXPECT_EQ(run.program, QStringLiteral("bracket"));
    EXPECT_EQ(run.outcome, JobHistory::Outcome::Finished);
    EXPECT_EQ(run.rowsReached, 5);
    EXPECT_EQ(run.ended, kT0.addSecs(9));
}

INSTANTIATE_TEST_SUITE_P(Files, JobHistoryTroubleTest,
                         ::testing::Values(Trouble::Locked, Trouble::ReadOnly, Trouble::NewerSchema),
                         [](const ::testing::TestParamInfo<Trouble> &info) {
                             // The names become part of the test names, which allow no spaces or
                             // dashes, as in
                             // Files/JobHistoryTroubleTest.KeepsTheRunsUntilTheFileTakesThem/Locked.
                             switch (info.param) {
                             case Trouble::Locked: return "Locked";
                             case Trouble::ReadOnly: return "ReadOnly";
                             case Trouble::NewerSchema: return "NewerSchema";
                             }
                             return "";
                         });

// A file another program holds locked when the history opens: the opening
// does not wait for it; the file is checked and made a history once free.
TEST(JobHistoryLockedAtOpen, OpensAtOnceAndPreparesTheFileOnceFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    // The file does not exist yet. SQLite creates it empty for the lock's connection, which is why
    // its size can be checked against 0 further down.
    historytest::FileLock lock(path);
    ASSERT_TRUE(lock.isHeld()) << qPrintable(lock.error());
    JobHistory history;
    QString error;
    ASSERT_TRUE(history.open(path, &error)) << qPrintable(error);
    EXPECT_EQ(history.recordingFailure(), historytest::troubleText(Trouble::Locked));
    const qint64 key = history.startRun(QStringLiteral("bracket"), QStringLiteral("c"), QStringLiteral("TRX7150-0"), kT0);
    ASSERT_TRUE(history.noteDownload(QStringLiteral("TRX7150-0"), QStringLiteral("bracket.elo"), QStringLiteral("s1")));
    // With the file still empty, this answer can only come from the records waiting in memory.
    EXPECT_EQ(history.downloadedChecksum(QStringLiteral("TRX7150-0"), QStringLiteral("bracket.elo")),
              QStringLiteral("s1"));
    EXPECT_EQ(QFileInfo(path).size(), 0) << "the locked file was written";
    lock.release();
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    EXPECT_EQ(history.storedRun(history.storedId(key)).program, QStringLiteral("bracket"));
    EXPECT_EQ(history.count(), 1);
    QSqlQuery mode(history.database());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
}

// The checksum is kept per pair of controller and program: "s3" replaces "s1" for the first
// controller and leaves "s2" of the second alone. The last answer must also outlive a close and
// reopen with no waitForWritten() in between.
TEST_F(JobHistoryTest, RemembersTheLastDownloadPerControllerAndProgram)
{
    const QString a = QStringLiteral("TRX7150-0 127.0.0.1:8088"), b = QStringLiteral("TRX7150-1 127.0.0.1:8089");
    EXPECT_TRUE(history.downloadedChecksum(a, QStringLiteral("bracket.elo")).isEmpty());
    ASSERT_TRUE(history.noteDownload(a, QStringLiteral("bracket.elo"), QStringLiteral("s1")));
    ASSERT_TRUE(history.noteDownload(b, QStringLiteral("bracket.elo"), QStringLiteral("s2")));
    ASSERT_TRUE(history.noteDownload(a, QStringLiteral("bracket.elo"), QStringLiteral("s3")));
    EXPECT_EQ(history.downloadedChecksum(a, QStringLiteral("bracket.elo")), QStringLiteral("s3"));
    EXPECT_EQ(history.downloadedChecksum(b, QStringLiteral("bracket.elo")), QStringLiteral("s2"));
    EXPECT_TRUE(history.downloadedChecksum(a, QStringLiteral("lid.elo")).isEmpty());
    history.close();
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(history.downloadedChecksum(a, QStringLiteral("bracket.elo")), QStringLiteral("s3"));
}

TEST(JobHistoryOwner, OnlyAGoneOwnerLeavesItsRunsToBeMarked)
{
    const JobHistory::Owner self = JobHistory::thisProcess();
    // An empty start key could not tell this process from a later one with the same id, and the
    // cases below rest on that difference.
    ASSERT_FALSE(self.startKey.isEmpty());
    const struct
    {
        const char *name;
        JobHistory::Owner owner;
        bool gone;
    } cases[] = {
        {"this process", self, false},
        {"no owner (an older history)", {}, true},
        {"another host", {QStringLiteral("elsewhere.invalid"), self.pid, QStringLiteral("x")}, false},
        {"same id, later process", {self.host, self.pid, self.startKey + QLatin1Char('0')}, true},
        {"no such process", {self.host, 0x3ffffff0, self.startKey}, true},
    };
    // A process on another host cannot be looked up from here, so its runs are left alone even
    // though the start key is made up. The id 0x3ffffff0 is above the highest that Linux gives out
    // (4194304), so no process can have it.
    for (const auto &c : cases)
        EXPECT_EQ(JobHistory::ownerIsGone(c.owner), c.gone) << c.name;
}

// A history written before runs had owners: it opens, its open run (whose
// owner is not known) is marked, and new runs are written with their owner.
TEST(JobHistoryOwner, AHistoryWithoutOwnersIsCarriedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    {
        // The handle and the query end with this block, before the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, program TEXT NOT NULL, checksum TEXT NOT NULL, "
            "controller TEXT NOT NULL, started TEXT NOT NULL, ended TEXT, outcome TEXT NOT NULL, "
            "reason TEXT NOT NULL DEFAULT '', rows_reached INTEGER NOT NULL DEFAULT -1)")));
        // Left with outcome "running" and no end, as a run that was open when its workstation went
        // away.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO runs (program, checksum, controller, started, outcome) "
                                          "VALUES ('old', 'c', 'TRX7150-0', '2026-03-02T08:00:00.000Z', 'running')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    JobHistory history;
    QString error;
    ASSERT_TRUE(history.open(path, &error)) << qPrintable(error);
    EXPECT_EQ(history.interruptedAtOpen(), 1);
    const qint64 key = history.startRun(QStringLiteral("new"), QStringLiteral("c"), QStringLiteral("TRX7150-0"));
    ASSERT_GT(key, 0);
    ASSERT_TRUE(history.waitForWritten(kWaitMs)) << qPrintable(history.recordingFailure());
    history.close();
    ASSERT_TRUE(history.open(path));
    // The old run was marked at the first opening and is not counted again.
    EXPECT_EQ(history.interruptedAtOpen(), 0) << "the new run's owner (this process) lives";
}

// The child: opens the history at path, starts a run and says its id.
qint64 startChildRun(QProcess &child, const QString &path)
{
    // The child is this same program; main() sends it to childOpenRun() instead of the tests.
    child.start(gSelf, {QStringLiteral("--child-open-run"), path});
    if (!child.waitForStarted(10000))
        return -1;
    // The line may arrive in pieces, so reading goes on until its line feed, or until 10 s pass
    // with nothing new.
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(10000))
        said += child.readAllStandardOutput();
    if (!said.startsWith("started "))
        return -1;
    // Skips the 8 characters of "started ": "started 1" gives 1. Text that is no number gives 0,
    // which the callers refuse along with -1.
    return said.mid(8).trimmed().toLongLong();
}

// Two workstations on one history: the one opening it leaves the other's
// open run alone while that one lives, and marks it once it was killed.
TEST(JobHistoryCrash, RunOpenInAnotherLiveProcessStaysOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    // Declared after the directory, so it is destroyed first; QProcess kills a child that still
    // runs, also when an assertion ends the test early.
    QProcess child;
    const qint64 id = startChildRun(child, path);
    ASSERT_GT(id, 0);
    {
        JobHistory history;
        ASSERT_TRUE(history.open(path));
        EXPECT_EQ(history.interruptedAtOpen(), 0);
        EXPECT_EQ(history.storedRun(id).outcome, JobHistory::Outcome::Running);
    }
    child.kill();
    // The child must be gone, not just signalled, before the next opening asks whether the run's
    // owner still lives.
    ASSERT_TRUE(child.waitForFinished(10000));
    JobHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(history.interruptedAtOpen(), 1);
    EXPECT_EQ(history.storedRun(id).outcome, JobHistory::Outcome::Interrupted);
}

// A workstation killed while its run is open: the run is there on the next
// start, marked interrupted.
TEST(JobHistoryCrash, RunOpenInAKilledProcessReadsInterrupted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    QProcess child;
    const qint64 id = startChildRun(child, path);
    ASSERT_GT(id, 0);
    child.kill();   // SIGKILL: nothing of the child runs any more
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    JobHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(history.interruptedAtOpen(), 1);
    const JobHistory::Run run = history.storedRun(id);
    EXPECT_EQ(run.program, QStringLiteral("bracket"));
    // The child noted row 17 and waited for the write before it reported, so the row survives the
    // kill.
    EXPECT_EQ(run.rowsReached, 17);
    EXPECT_EQ(run.outcome, JobHistory::Outcome::Interrupted);
    EXPECT_EQ(run.reason, QStringLiteral("The workstation ended while the run was open"));
    // Nobody saw when the run ended, so no time is made up for it.
    EXPECT_FALSE(run.ended.isValid());
}

// Leaves a run open in a living process until the parent kills it. The exit codes 2 and 3 tell a
// failed opening from a failed write; in both cases no "started" line is printed and
// startChildRun() returns -1.
int childOpenRun(const QString &path)
{
    JobHistory history;
    if (!history.open(path))
        return 2;
    const qint64 key = history.startRun(QStringLiteral("bracket"), QStringLiteral("c"), QStringLiteral("TRX7150-0"));
    history.noteRow(key, 17);
    if (!history.waitForWritten(kWaitMs))
        return 3;
    std::printf("started %lld\n", static_cast<long long>(history.storedId(key)));
    // Standard output is a pipe here and is buffered, so without the flush the parent would wait
    // for a line that stays in this process.
    std::fflush(stdout);
    // Returning would destroy the history in good order, and the run would not be left by a crash.
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gSelf = QCoreApplication::applicationFilePath();
    // Checked before GoogleTest sees the arguments, so the child runs no tests and starts no
    // children of its own.
    if (argc == 3 && QByteArray(argv[1]) == "--child-open-run")
        return childOpenRun(QString::fromLocal8Bit(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
