#include "jobhistory.h"
#include "jobhistorydock.h"
#include "jobhistorypage.h"
#include "mainwindow.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace ShellTest;

// The job history as the main window offers it: the database it opens, the
// runs a crashed session left open, and its dock in the Windows menu.
class TestJobHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensTheConfiguredDatabase();
    void menuShowsTheHistoryDock();
    void runLeftOpenIsMarkedInterrupted();
    void unreadableDatabaseIsSaid();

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

    JobHistory *history = window.jobHistoryDock()->history();
    const qint64 id = history->startRun(QStringLiteral("square.elo"), QStringLiteral("ab"), QStringLiteral("TRX7150-0"));
    QVERIFY(history->endRun(id, JobHistory::Outcome::Finished, QString(), 4));

    entry->trigger();
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("jobHistoryDock"));
    QVERIFY(dock);
    QTRY_VERIFY(dock->isVisible());
    QVERIFY(entry->isChecked());
    QCOMPARE(dock->windowTitle(), QStringLiteral("Job History"));
    auto *page = dock->findChild<JobHistoryPage *>();
    QVERIFY(page);
    QCOMPARE(page->matchingRuns(), 1);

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
        id = history.startRun(QStringLiteral("square.elo"), QStringLiteral("ab"), QStringLiteral("TRX7150-0"));
        QVERIFY(id >= 0);
        QSqlQuery gone(history.database());
        gone.prepare(QStringLiteral("UPDATE runs SET owner_start = 'ended' WHERE id = ?"));
        gone.addBindValue(id);
        QVERIFY(gone.exec());
    }
    MainWindow window;
    JobHistory *history = window.jobHistoryDock()->history();
    QVERIFY(history);
    QCOMPARE(history->run(id).outcome, JobHistory::Outcome::Interrupted);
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

SHELL_TEST_MAIN(TestJobHistoryWindow)
#include "tst_jobhistorywindow.moc"
