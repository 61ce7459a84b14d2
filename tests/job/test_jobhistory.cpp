// The job history in SQLite: runs written at their start and updated at
// their end, found by filter, exported as CSV, and kept through a killed
// workstation (the run then reads "interrupted").
#include "jobhistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString gSelf;   // this test program, started again as the child

const QDateTime kT0 = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);

class JobHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("data/jobhistory.sqlite"));
        QString error;
        ASSERT_TRUE(history.open(path, &error)) << qPrintable(error);
    }

    QTemporaryDir dir;
    QString path;
    JobHistory history;
};

TEST_F(JobHistoryTest, WritesARunAtItsStartAndUpdatesItAtItsEnd)
{
    const QString sum = JobHistory::checksum(QByteArray("records"));
    const qint64 id = history.startRun(QStringLiteral("bracket"), sum, QStringLiteral("TRX7150-0 127.0.0.1:8088"), kT0);
    ASSERT_GT(id, 0) << qPrintable(history.lastError());

    // Another connection (another process) sees the open run at once.
    {
        JobHistory other;
        ASSERT_TRUE(other.open(path));
        EXPECT_EQ(other.interruptedAtOpen(), 1) << "a second opening takes the open run for a crash";
    }
    history.close();
    ASSERT_TRUE(history.open(path));
    const qint64 id2 = history.startRun(QStringLiteral("bracket"), sum, QStringLiteral("TRX7150-0"), kT0.addSecs(60));
    ASSERT_TRUE(history.noteRow(id2, 41));
    ASSERT_TRUE(history.noteRow(id2, 12)) << "a smaller row does not lower it";
    ASSERT_TRUE(history.endRun(id2, JobHistory::Outcome::Stopped, QStringLiteral("Stopped by the operator"), 57,
                               kT0.addSecs(95)));
    const JobHistory::Run run = history.run(id2);
    EXPECT_EQ(run.program, QStringLiteral("bracket"));
    EXPECT_EQ(run.checksum, sum);
    EXPECT_EQ(run.started, kT0.addSecs(60));
    EXPECT_EQ(run.ended, kT0.addSecs(95));
    EXPECT_EQ(run.outcome, JobHistory::Outcome::Stopped);
    EXPECT_EQ(run.reason, QStringLiteral("Stopped by the operator"));
    EXPECT_EQ(run.rowsReached, 57);
    EXPECT_FALSE(history.endRun(9999, JobHistory::Outcome::Finished, QString(), 0));
}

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
        const qint64 id = history.startRun(QString::fromUtf8(s.program), QStringLiteral("c"),
                                           QString::fromUtf8(s.controller), kT0.addSecs(60 * s.minutes));
        ASSERT_TRUE(history.endRun(id, s.outcome, QString(), 3, kT0.addSecs(60 * s.minutes + 5)))
            << id << qPrintable(history.lastError());
    }
    const struct
    {
        const char *name;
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
    for (const auto &c : cases)
        EXPECT_EQ(history.count(c.filter), c.count) << c.name;

    const QString csv = dir.filePath(QStringLiteral("runs.csv"));
    QString error;
    ASSERT_TRUE(JobHistory::exportCsv(path, cases[0].filter, csv, &error)) << qPrintable(error);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6);   // header, four runs, the empty tail
    EXPECT_EQ(lines.at(0), QByteArray("id,program,checksum,controller,started,ended,outcome,reason,rows_reached\r"));
    EXPECT_TRUE(lines.at(1).startsWith("4,100%_done,c,TRX7150-1,2026-03-02T08:30:00.000Z,")) << lines.at(1).constData();
    EXPECT_TRUE(lines.at(2).startsWith("3,\"lid, round \"\"v2\"\"\",c,")) << lines.at(2).constData();

    // A cancelled export leaves no file behind.
    std::atomic<bool> cancel{true};
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.csv"));
    EXPECT_FALSE(JobHistory::exportCsv(path, {}, cancelled, &error, &cancel));
    EXPECT_FALSE(QFile::exists(cancelled));
}

TEST_F(JobHistoryTest, RefusesAFileThatIsNotAHistory)
{
    const QString bad = dir.filePath(QStringLiteral("bad.sqlite"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    JobHistory other;
    QString error;
    EXPECT_FALSE(other.open(bad, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The job history "))) << qPrintable(error);
    EXPECT_FALSE(other.isOpen());
}

// A workstation killed while its run is open: the run is there on the next
// start, marked interrupted.
TEST(JobHistoryCrash, RunOpenInAKilledProcessReadsInterrupted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jobhistory.sqlite"));
    QProcess child;
    child.start(gSelf, {QStringLiteral("--child-open-run"), path});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(10000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.startsWith("started ")) << said.constData();
    const qint64 id = said.mid(8).trimmed().toLongLong();
    child.kill();   // SIGKILL: nothing of the child runs any more
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    JobHistory history;
    ASSERT_TRUE(history.open(path));
    EXPECT_EQ(history.interruptedAtOpen(), 1);
    const JobHistory::Run run = history.run(id);
    EXPECT_EQ(run.program, QStringLiteral("bracket"));
    EXPECT_EQ(run.rowsReached, 17);
    EXPECT_EQ(run.outcome, JobHistory::Outcome::Interrupted);
    EXPECT_EQ(run.reason, QStringLiteral("The workstation ended while the run was open"));
    EXPECT_FALSE(run.ended.isValid());
}

int childOpenRun(const QString &path)
{
    JobHistory history;
    if (!history.open(path))
        return 2;
    const qint64 id = history.startRun(QStringLiteral("bracket"), QStringLiteral("c"), QStringLiteral("TRX7150-0"));
    history.noteRow(id, 17);
    std::printf("started %lld\n", static_cast<long long>(id));
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gSelf = QCoreApplication::applicationFilePath();
    if (argc == 3 && QByteArray(argv[1]) == "--child-open-run")
        return childOpenRun(QString::fromLocal8Bit(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
