// The job history page: a long history opens without reading it all, the
// filters narrow it, the export writes what is shown.
#include "jobhistory.h"
#include "jobhistorymodel.h"
#include "jobhistorypage.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the first T among root's descendants whose accessible name equals name exactly, or null
// when none does, so the tests reach widgets through the name the page gives them.
template <typename T>
T *byName(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>()) {
        if (w->accessibleName() == name)
            return w;
    }
    return nullptr;
}

// Answers the export path question with the string in path. A click on the export button then runs
// to its end with no dialog waiting for a person, provided path is set before the click.
class ExportingPage : public JobHistoryPage
{
public:
    using JobHistoryPage::JobHistoryPage;
    QString path;

protected:
    QString askExportPath() override { return path; }
};

} // namespace

class TstJobHistoryPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensLazily();
    void filters_data();
    void filters();
    void exportsWhatIsShown();

private:
    // Declared before m_history, so the history is destroyed first and the folder with its file
    // goes afterwards.
    QTemporaryDir m_dir;
    JobHistory m_history;
    // The expected counts are fractions of this number. It must stay divisible by 3 and 10, or
    // kRuns / 3 and kRuns / 10 no longer match the runs made.
    static constexpr int kRuns = 600;
};

void TstJobHistoryPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_history.open(m_dir.filePath(QStringLiteral("jobhistory.sqlite"))));
    const QDateTime t0(QDate(2026, 1, 5), QTime(7, 0), Qt::UTC);
    // Run i is given program i % 3, controller i % 2 and an outcome by i % 5: 0 is left open, 1 is
    // stopped, the rest finish. That makes 120 open, 120 stopped and 360 finished runs, one minute
    // apart.
    for (int i = 0; i < kRuns; ++i) {
        const qint64 key = m_history.startRun(QStringLiteral("part%1").arg(i % 3), QStringLiteral("c"),
                                              QStringLiteral("TRX7150-%1").arg(i % 2), t0.addSecs(60 * i));
        if (i % 5 != 0)
            m_history.endRun(key, i % 5 == 1 ? JobHistory::Outcome::Stopped : JobHistory::Outcome::Finished,
                             QString(), i, t0.addSecs(60 * i + 30));
    }
    QVERIFY2(m_history.waitForWritten(30000), qPrintable(m_history.recordingFailure()));
}

void TstJobHistoryPage::opensLazily()
{
    JobHistoryPage page(&m_history);
    page.show();
    auto *table = byName<QTableView>(&page, QStringLiteral("Runs"));
    QVERIFY(table != nullptr);
    // The count covers the matching runs even though the model has loaded just some of them, which
    // the next two checks show.
    QCOMPARE(page.matchingRuns(), kRuns);
    QVERIFY(page.model()->rowCount() < kRuns);
    QVERIFY(page.model()->canFetchMore(QModelIndex()));
    QCOMPARE(byName<QLabel>(&page, QStringLiteral("Runs shown"))->text(), QStringLiteral("Runs: 600"));
    // Newest first, in the operator's words.
    QCOMPARE(page.model()->index(0, JobHistory::Program).data().toString(), QStringLiteral("part2"));
    QCOMPARE(page.model()->index(0, JobHistory::OutcomeColumn).data().toString(), QStringLiteral("Finished"));
    // The newest run is i = 599, so its program is part2 (599 % 3 = 2) and it finished (599 % 5 =
    // 4). It was stored with row 599 counted from 0, and the page shows 600.
    QCOMPARE(page.model()->index(0, JobHistory::RowsReached).data().toInt(), kRuns);
    QCOMPARE(page.model()->headerData(JobHistory::Reason, Qt::Horizontal).toString(), QStringLiteral("Stop Reason"));
    table->scrollToBottom();
    while (page.model()->canFetchMore(QModelIndex()))
        page.model()->fetchMore(QModelIndex());
    QCOMPARE(page.model()->rowCount(), kRuns);
}

void TstJobHistoryPage::filters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("count");
    QTest::newRow("all") << QString() << QStringLiteral("All") << kRuns;
    QTest::newRow("program") << QStringLiteral("part1") << QStringLiteral("All") << kRuns / 3;
    // Typed in lower case while the stored name is TRX7150-1, so this row also checks that case is
    // ignored.
    QTest::newRow("controller") << QStringLiteral("trx7150-1") << QStringLiteral("All") << kRuns / 2;
    QTest::newRow("open runs") << QString() << QStringLiteral("Running") << kRuns / 5;
    // Stopped means i % 5 == 1 and this controller means i is odd. Together that is i % 10 == 1,
    // which gives 60 runs.
    QTest::newRow("stopped on one controller") << QStringLiteral("7150-1") << QStringLiteral("Stopped") << kRuns / 10;
}

void TstJobHistoryPage::filters()
{
    QFETCH(QString, text);
    QFETCH(QString, outcome);
    QFETCH(int, count);
    JobHistoryPage page(&m_history);
    auto *find = byName<QLineEdit>(&page, QStringLiteral("Program or controller"));
    auto *outcomes = byName<QComboBox>(&page, QStringLiteral("Outcome"));
    QVERIFY(find != nullptr && outcomes != nullptr);
    outcomes->setCurrentIndex(outcomes->findText(outcome));
    QTest::keyClicks(find, text);
    QTRY_COMPARE(page.matchingRuns(), count);
    QCOMPARE(page.model()->index(0, 0).isValid(), count > 0);
}

void TstJobHistoryPage::exportsWhatIsShown()
{
    ExportingPage page(&m_history);
    page.path = m_dir.filePath(QStringLiteral("stopped.csv"));
    JobHistory::Filter filter;
    filter.anyOutcome = false;
    filter.outcome = JobHistory::Outcome::Stopped;
    page.setFilter(filter);
    QSignalSpy finished(&page, &JobHistoryPage::exportFinished);
    auto *button = byName<QPushButton>(&page, QStringLiteral("Export CSV"));
    QVERIFY(button != nullptr);
    button->click();
    QVERIFY(page.isExporting());
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().at(0).toBool());
    QFile file(page.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // 120 stopped runs, one heading line, and the empty piece split() leaves after the last
    // newline: 122.
    QCOMPARE(lines.size(), kRuns / 5 + 2);
    QVERIFY(lines.at(1).contains(",stopped,"));
    QVERIFY(byName<QPushButton>(&page, QStringLiteral("Export CSV")) != nullptr);
}

QTEST_MAIN(TstJobHistoryPage)
#include "tst_jobhistorypage.moc"
