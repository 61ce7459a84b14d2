#include "historytrouble.h"
#include "jobhistory.h"
#include "jobhistorydock.h"
#include "jobhistorymodel.h"
#include "jobhistorypage.h"
#include "mainwindow.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {
constexpr int kWaitMs = 30000;
}

// The job history as the main window offers it: the database it opens, the
// runs a crashed session left open, its dock in the Windows menu, and a file
// another program holds locked.
class TestJobHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensTheConfiguredDatabase();
    void menuShowsTheHistoryDock();
    void runLeftOpenIsMarkedInterrupted();
    void unreadableDatabaseIsSaid();
    void lockedDatabaseDoesNotHoldTheWindow();

private:
    QString m_path;
};

void TestJobHistoryWindow::init()
{
    // The test main points the history into the test's temporary folder.
    m_path = qEnvironmentVariable("TRX7150_JOB_HISTORY");
    QVERIFY(!m_path.isEmpty());
    QVERIFY(m_path != JobHistory::defaultPath());
    QFile::remove(m_path);
}

void TestJobHistoryWindow::opensTheConfiguredDatabase()
{
    MainWindow window;
    JobHistory *history = window.jobHistoryDock()->history();
    QVERIFY(history);
    QCOMPARE(history->path(), m_path);
    QVERIFY(QFile::exists(m_path));
}

void TestJobHistoryWindow::menuShowsTheHistoryDock()
{
    MainWindow window;
    window.show();
    QAction *entry = action(window, "actionJobHistory");
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Job History"));
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("actionWindows"))->actions().value(3), entry);
    QVERIFY(entry->isCheckable());
    QVERIFY(!entry->isChecked()); // hidden until asked for

    entry->trigger();
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("jobHistoryDock"));
    QVERIFY(dock);
    QTRY_VERIFY(dock->isVisible());
    QVERIFY(entry->isChecked());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Job History"));
    auto *page = dock->findChild<JobHistoryPage *>();
    QVERIFY(page);
    QCOMPARE(page->matchingRuns(), 0);

    // The page reads again once the writer wrote the run.
    JobHistory *history = window.jobHistoryDock()->history();
    const qint64 key = history->startRun(QStringLiteral("square.elo"), QStringLiteral("ab"), QStringLiteral("TRX7150-0"));
    QVERIFY(history->endRun(key, JobHistory::Outcome::Finished, QString(), 4));
    QTRY_COMPARE_WITH_TIMEOUT(page->matchingRuns(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->index(0, JobHistory::OutcomeColumn).data().toString(),
                              QStringLiteral("Finished"), kWaitMs);

    entry->trigger();
    QTRY_VERIFY(!dock->isVisible());
    QVERIFY(!entry->isChecked());
}

void TestJobHistoryWindow::runLeftOpenIsMarkedInterrupted()
{
    qint64 id = -1;
    {
        // A session that ended without closing its run: its owner is a
        // process that no longer runs.
        JobHistory history;
        QVERIFY(history.open(m_path));
        const qint64 key = history.startRun(QStringLiteral("square.elo"), QStringLiteral("ab"), QStringLiteral("TRX7150-0"));
        QVERIFY(history.waitForWritten(kWaitMs));
        id = history.storedId(key);
        QVERIFY(id >= 0);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gone"));
        db.setDatabaseName(m_path);
        QVERIFY(db.open());
        QSqlQuery gone(db);
        gone.prepare(QStringLiteral("UPDATE runs SET owner_start = 'ended' WHERE id = ?"));
        gone.addBindValue(id);
        QVERIFY(gone.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gone"));
    MainWindow window;
    JobHistory *history = window.jobHistoryDock()->history();
    QVERIFY(history);
    QCOMPARE(history->storedRun(id).outcome, JobHistory::Outcome::Interrupted);
    QVERIFY2(lastLogLine(window).contains(QStringLiteral("interrupted")), qPrintable(lastLogLine(window)));
}

void TestJobHistoryWindow::unreadableDatabaseIsSaid()
{
    // A folder where the file should be cannot be opened as a database.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("TRX7150_JOB_HISTORY", folder.path().toLocal8Bit());
    MainWindow window;
    qputenv("TRX7150_JOB_HISTORY", m_path.toLocal8Bit());
    window.show();
    QVERIFY(!window.jobHistoryDock()->history());
    QVERIFY2(lastLogLine(window).startsWith(QStringLiteral("The job history cannot be opened")),
             qPrintable(lastLogLine(window)));
    action(window, "actionJobHistory")->trigger();
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("jobHistoryDock"));
    QTRY_VERIFY(dock->isVisible());
    auto *label = dock->findChild<QLabel *>(QStringLiteral("lbJobHistoryError"));
    QVERIFY(label);
    QVERIFY(label->text().startsWith(QStringLiteral("The job history cannot be opened")));
}

// Another program holds the history's file locked as the workstation
// starts: the window goes on at once (its thread never held for long), the
// history is kept, and the file is made a history once free.
void TestJobHistoryWindow::lockedDatabaseDoesNotHoldTheWindow()
{
    historytest::FileLock lock(m_path);
    QVERIFY2(lock.isHeld(), qPrintable(lock.error()));
    MainWindow window;
    window.show();
    JobHistoryDock *dock = window.jobHistoryDock();
    QVERIFY(dock->history());
    QCOMPARE(dock->history()->recordingFailure(), historytest::troubleText(historytest::Trouble::Locked));

    // Opening it again, with the window's events going on.
    historytest::Heartbeat heartbeat;
    heartbeat.start();
    bool opened = false;
    QTimer::singleShot(20, &window, [&] { opened = dock->open(m_path); });
    QTRY_VERIFY(opened);
    QVERIFY2(heartbeat.longestGapMs() < 50,
             qPrintable(QStringLiteral("the window was held %1 ms").arg(heartbeat.longestGapMs())));
    const qint64 key = dock->history()->startRun(QStringLiteral("square.elo"), QStringLiteral("ab"),
                                                 QStringLiteral("TRX7150-0"));
    QVERIFY(!dock->history()->isRecorded(key));

    // The page says it cannot read the file for now, and reads it once the
    // run is written.
    action(window, "actionJobHistory")->trigger();
    QTRY_VERIFY(window.findChild<QDockWidget *>(QStringLiteral("jobHistoryDock"))->isVisible());
    JobHistoryPage *page = dock->page();
    QVERIFY(page);
    QLabel *shown = nullptr;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->accessibleName() == QLatin1String("Runs shown"))
            shown = label;
    }
    QVERIFY(shown);
    QVERIFY2(shown->text().startsWith(QStringLiteral("The job history cannot be read now: ")), qPrintable(shown->text()));
    lock.release();
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), QStringLiteral("Runs: 1"), kWaitMs);
    QVERIFY(dock->history()->isRecorded(key));
}

SHELL_TEST_MAIN(TestJobHistoryWindow)
#include "tst_jobhistorywindow.moc"
