/*
 * Runs a small square program from the device view against a simulated controller and compares the
 * job line, the table, the preview and the history with what was run. A run test opens the rows,
 * compiles them, downloads them and clicks Start, in that order; the job panel's monitor then
 * follows the controller. The tests share one simulator and one registry connection, so a run must
 * be over, and the controller idle, before the test returns. The rehearsal and start-from-row
 * tests use a view without a controller and work on the opened rows and a temporary directory.
 */
#include "jobhistory.h"
#include "jobmonitor.h"
#include "pathpreview.h"
#include "programjobpanel.h"
#include "programpage.h"
#include "programtable.h"
#include "rehearsalpanel.h"
#include "startfromrowaction.h"
#include "trx7150.h"
#include "trx7150view.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kDeviceId = 0;
constexpr int kWaitMs = 20000;

// Fills up to four texts: further parameters are dropped, and texts without one keep their
// default.
ProgramRow row(uint16_t code, const QStringList &params)
{
    ProgramRow r;
    r.code = code;
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Four lines of 40 units at 40 units/s: about four seconds.
QVector<ProgramRow> square()
{
    // The 0x203 rows name the corners (40, 0), (40, 40), (0, 40) and (0, 0), so the path closes at
    // the origin. Six rows in all: the tests rely on " of 6", on index 5 as the last row and on
    // index 2 as the third.
    return {row(0x101, {"40", "400", "400"}), row(0x203, {"3", "40", "0"}), row(0x203, {"3", "40", "40"}),
            row(0x203, {"3", "0", "40"}), row(0x203, {"3", "0", "0"}), row(0x209, {"0", "1", "2"})};
}

// Searches at any depth and through the common base class, so push and tool buttons are both
// found; nullptr when no button has the name.
QAbstractButton *button(QWidget *view, const char *accessibleName)
{
    for (QAbstractButton *b : view->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == QLatin1String(accessibleName))
            return b;
    }
    return nullptr;
}

QLabel *jobLine(QWidget *view)
{
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->accessibleName() == QLatin1String("Program job progress"))
            return label;
    }
    return nullptr;
}

} // namespace

// A program started from the device view while its tab is open: the job line,
// the table and the preview follow the run, and the run goes to the history.
class TestProgramJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runOfTheOpenProgramIsWatched_data();
    void runOfTheOpenProgramIsWatched();
    void runOfAnotherProgramIsRecordedWithoutThePath();
    void progressTextNamesRowPercentAndTimes();
    void rehearsalDrawsAndReports_data();
    void rehearsalDrawsAndReports();
    void startFromRowWritesADerivedProgram_data();
    void startFromRowWritesADerivedProgram();

private:
    trxsim::SimulatorServer m_server;
    TRX7150 *m_registry = nullptr;
};

void TestProgramJob::initTestCase()
{
    std::string error;
    // Port 0 lets the system pick a free port, so open() below asks the server which one it got.
    QVERIFY2(m_server.start("127.0.0.1", 0, &error), error.c_str());
    m_registry = new TRX7150;
    // The spy stands before open(), so the signal cannot be missed however soon it comes.
    QSignalSpy opened(m_registry, &TRX7150::opened);
    QCOMPARE(m_registry->open(kDeviceId, "127.0.0.1", m_server.port()), 0);
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().at(1).toInt(), 0);
}

void TestProgramJob::cleanupTestCase()
{
    // Also runs when initTestCase() failed, and a server that did not start leaves the pointer
    // null.
    if (m_registry)
        m_registry->close(kDeviceId);
    delete m_registry;
    m_server.stop();
}

void TestProgramJob::runOfTheOpenProgramIsWatched_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("outcome");
    // Counted from 0, while the texts shown count from 1: stopping at index 2 reads "row 3".
    QTest::addColumn<int>("lastRow");
    QTest::newRow("finished") << false << QStringLiteral("square.elo finished") << 5;
    QTest::newRow("stopped") << true << QStringLiteral("square.elo stopped at row 3") << 2;
}

void TestProgramJob::runOfTheOpenProgramIsWatched()
{
    QFETCH(bool, stop);
    QFETCH(QString, outcome);
    QFETCH(int, lastRow);

    // The axes stand away from the origin: the run starts where they are.
    m_server.withController([](trxsim::Controller &c) {
        // The first point of the drawn path is later compared with this X of 5; the tolerance of 1
        // leaves room for movement before the first sample.
        c.motion().setPosition(0, 5);
        c.motion().setPosition(1, -3);
    });
    QTemporaryDir dir;
    // Declared before the view, which is handed a pointer to it: locals are destroyed in reverse
    // order, so the history outlives the view.
    JobHistory history;
    QVERIFY(history.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))));

    TRX7150View view;
    view.initPages();
    view.setJobHistory(&history);
    view.setDeviceInfo(kDeviceId, m_registry);
    view.show();
    ControllerSession *session = view.session();
    QVERIFY(session);
    QTRY_VERIFY_WITH_TIMEOUT(session->hasStatus(), kWaitMs);

    ProgramPage *page = ProgramPage::pageWithin(&view);
    QVERIFY(page);
    page->openRows(QStringLiteral("square"), dir.path(), square());
    page->compile();
    QVERIFY(page->currentTable()->program().isCompiled());
    QSignalSpy transferred(session, &ControllerSession::transferFinished);
    button(&view, "Program download")->click();
    QVERIFY(transferred.wait(kWaitMs));
    // The signal says that the transfer ended; whether it went well is in its second argument, 0
    // here.
    QCOMPARE(transferred.first().at(1).toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(page->programToStart(), QStringLiteral("square.elo"), kWaitMs);

    ProgramJobPanel *panel = view.jobPanel();
    QSignalSpy ended(panel, &ProgramJobPanel::runEnded);
    QSignalSpy messages(&view, &TRX7150View::debugMessage);
    QAbstractButton *start = button(&view, "Program start");
    QVERIFY(start);
    start->click();
    QLabel *line = jobLine(&view);
    QVERIFY(line);
    QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(QStringLiteral("Row ")), kWaitMs);
    QVERIFY2(line->text().contains(QStringLiteral(" of 6 · ")), qPrintable(line->text()));
    if (stop) {
        // Index 2 is the third row. A line of 40 units at 40 units/s lasts about a second, long
        // enough for the polling to meet it while it is current.
        QTRY_VERIFY_WITH_TIMEOUT(panel->monitor()->tracker()->row() == 2, kWaitMs);
        session->stopProgram();
    }
    QVERIFY(ended.wait(kWaitMs));
    QVERIFY2(line->text().startsWith(outcome), qPrintable(line->text()));
    QVERIFY(!messages.isEmpty());
    QVERIFY(messages.last().at(0).toString().startsWith(outcome));

    // The table and the preview show where the run got to.
    QCOMPARE(page->currentTable()->currentIndex().row(), panel->monitor()->tracker()->row());
    PathPreview *preview = page->previewAt(0);
    QVERIFY(preview);
    QVERIFY(preview->hasToolPosition());
    QVERIFY(preview->travelled().size() > 1);
    // From where the axes stood, not from the origin.
    QVERIFY(qAbs(preview->travelled().first().x() - 5) < 1);

    const JobHistory::Run run = history.run(panel->monitor()->historyId());
    QCOMPARE(run.program, QStringLiteral("square.elo"));
    QCOMPARE(run.outcome, stop ? JobHistory::Outcome::Stopped : JobHistory::Outcome::Finished);
    QCOMPARE(run.rowsReached, lastRow);
    // The simulator is shared: the next test must not find axes still moving from this run.
    QVERIFY(session->waitForIdle(kWaitMs));
}

// Opening and compiling another tab does not change which program would start: that stays the one
// downloaded. The run is then stored, but neither the monitor nor the preview follows it.
void TestProgramJob::runOfAnotherProgramIsRecordedWithoutThePath()
{
    QTemporaryDir dir;
    JobHistory history;
    QVERIFY(history.open(dir.filePath(QStringLiteral("jobhistory.sqlite"))));
    TRX7150View view;
    view.initPages();
    view.setJobHistory(&history);
    view.setDeviceInfo(kDeviceId, m_registry);
    view.show();
    ControllerSession *session = view.session();
    QVERIFY(session);
    QTRY_VERIFY_WITH_TIMEOUT(session->hasStatus(), kWaitMs);
    ProgramPage *page = ProgramPage::pageWithin(&view);
    page->openRows(QStringLiteral("square"), dir.path(), square());
    page->compile();
    QSignalSpy transferred(session, &ControllerSession::transferFinished);
    button(&view, "Program download")->click();
    QVERIFY(transferred.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(page->programToStart(), QStringLiteral("square.elo"), kWaitMs);

    // Another program's tab is current: its rows say nothing of this run,
    // which is recorded without drawing the position over them.
    page->openRows(QStringLiteral("other"), dir.path(), square().mid(0, 2));
    page->compile();
    QCOMPARE(page->currentTable()->objectName(), QStringLiteral("other"));
    QCOMPARE(page->programToStart(), QStringLiteral("square.elo"));
    ProgramJobPanel *panel = view.jobPanel();
    QSignalSpy ended(panel, &ProgramJobPanel::runEnded);
    button(&view, "Program start")->click();
    // The database is new, so a count of 1 is this run, and it is recorded at the start rather
    // than at the end.
    QTRY_VERIFY_WITH_TIMEOUT(history.count() == 1, kWaitMs);
    QVERIFY(!panel->monitor()->followsPath());
    QCOMPARE(jobLine(&view)->text(), QStringLiteral("square.elo runs; its position is not drawn over the program: "
                                                    "it is not the program of the current tab"));
    session->stopProgram();
    QVERIFY(ended.wait(kWaitMs));
    // Preview 1 belongs to the second tab, "other"; nothing may be drawn on it.
    QVERIFY(page->previewAt(1)->travelled().isEmpty());
    const JobHistory::Run run = history.run(panel->monitor()->historyId());
    QCOMPARE(run.program, QStringLiteral("square.elo"));
    QCOMPARE(run.outcome, JobHistory::Outcome::Stopped);
    QVERIFY(session->waitForIdle(kWaitMs));
}

void TestProgramJob::progressTextNamesRowPercentAndTimes()
{
    // Row index 0 reads as 1, 12.7 percent is cut to 12 rather than rounded to 13, 3.2 s becomes
    // 0:03 and 65 s becomes 1:05.
    QCOMPARE(ProgramJobPanel::progressText(0, 6, 12.7, 3.2, 65), QStringLiteral("Row 1 of 6 · 12% · run 0:03 · left 1:05"));
    // 3725 = 3600 + 2 * 60 + 5. The hours field shows up here but not in the short times above.
    QCOMPARE(ProgramJobPanel::timeText(3725), QStringLiteral("1:02:05"));
}

void TestProgramJob::rehearsalDrawsAndReports_data()
{
    QTest::addColumn<bool>("compile");
    QTest::addColumn<int>("limitX"); // positive soft limit of X; 0 none
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("finding");
    QTest::newRow("clean") << true << 0 << true << QString();
    // The square reaches X 40, so a limit of 30 is met on the way. That is a finding, not a
    // refusal: the rehearsal still runs to its end.
    QTest::newRow("soft limit") << true << 30 << true << QStringLiteral("meets its positive soft limit");
    QTest::newRow("not compiled") << false << 0 << false << QStringLiteral("Compile the program before rehearsing it");
}

void TestProgramJob::rehearsalDrawsAndReports()
{
    QFETCH(bool, compile);
    QFETCH(int, limitX);
    QFETCH(bool, runs);
    QFETCH(QString, finding);

    QTemporaryDir dir;
    TRX7150View view; // no controller: a rehearsal needs none
    view.initPages();
    view.show();
    ProgramPage *page = ProgramPage::pageWithin(&view);
    page->openRows(QStringLiteral("square"), dir.path(), square());
    if (compile)
        page->compile();
    RehearsalPanel *panel = view.rehearsalPanel();
    if (limitX > 0) {
        // Y and Z get limits far outside the 40-unit square, so X is the one axis that can meet
        // one.
        const int32_t max[3] = {limitX, 1000, 1000};
        const int32_t min[3] = {-1000, -1000, -1000};
        panel->setSoftLimits(max, min);
    }
    QSpinBox *speed = nullptr;
    for (QSpinBox *box : view.findChildren<QSpinBox *>()) {
        if (box->accessibleName() == QLatin1String("Program rehearse speed"))
            speed = box;
    }
    QVERIFY(speed);
    QCOMPARE(speed->value(), 10);
    QCOMPARE(speed->maximum(), 50);
    speed->setValue(50);

    // Both spies are set before the click, because without a compiled program the refusal has to
    // come during click() itself.
    QSignalSpy messages(&view, &TRX7150View::debugMessage);
    QSignalSpy finished(panel, &RehearsalPanel::finished);
    QAbstractButton *rehearse = button(&view, "Program rehearse");
    QVERIFY(rehearse);
    rehearse->click();
    QStringList texts;
    if (runs) {
        // The button is off for as long as the rehearsal runs, so a second one cannot be started
        // from it meanwhile.
        QVERIFY(!rehearse->isEnabled());
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(rehearse->isEnabled());
        PathPreview *preview = page->previewAt(0);
        QVERIFY(preview->travelled().size() > 1);
        // The rehearsed path ends where the preview's path does.
        QVERIFY(qAbs(preview->travelled().last().x()) < 0.5 && qAbs(preview->travelled().last().y()) < 0.5);
    } else {
        QVERIFY(finished.isEmpty());
    }
    for (const QList<QVariant> &m : messages)
        texts << m.at(0).toString();
    if (runs)
        QVERIFY2(texts.filter(QStringLiteral("Rehearsal of square ended")).size() == 1, qPrintable(texts.join('\n')));
    if (finding.isEmpty())
        QVERIFY2(panel->lastReport().clean(), qPrintable(texts.join('\n')));
    else
        QVERIFY2(!texts.filter(finding).isEmpty(), qPrintable(texts.join('\n')));
}

void TestProgramJob::startFromRowWritesADerivedProgram_data()
{
    QTest::addColumn<int>("row");      // -1: none chosen
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message");
    // Index 2 is the third row, and the new name counts from 1: square_r3.
    QTest::newRow("confirmed") << 2 << true << true << QStringLiteral("square_r3 written and compiled");
    QTest::newRow("declined") << 2 << false << false << QString();
    QTest::newRow("no row chosen") << -1 << true << false << QStringLiteral("Choose the row to start from in the table");
}

void TestProgramJob::startFromRowWritesADerivedProgram()
{
    QFETCH(int, row);
    QFETCH(bool, confirm);
    QFETCH(bool, written);
    QFETCH(QString, message);

    QTemporaryDir dir;
    TRX7150View view;
    view.initPages();
    view.show();
    ProgramPage *page = ProgramPage::pageWithin(&view);
    page->openRows(QStringLiteral("square"), dir.path(), square());
    page->saveCurrentFile(dir.path());   // Compile leaves the file to Save
    page->compile();
    ProgramTable *table = page->currentTable();
    QFile original(dir.filePath(QStringLiteral("square.trx")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // Closed so that the open() near the end succeeds and reads the file again from its beginning.
    original.close();
    if (row >= 0)
        table->setCurrentIndex(table->model()->index(row, 0));
    else
        table->setCurrentIndex(QModelIndex());

    int asked = 0;
    // Takes the place of the question to the operator. It agrees only if the plan starts at the
    // chosen row and the path is that of square_r3.trx, so a wrong plan shows up below as a
    // program not written. The captured locals are used during click().
    view.startFromRow()->setConfirm([&](const RestartFromRow::Plan &plan, const QString &path) {
        ++asked;
        return confirm && plan.fromRow == row && path == dir.filePath(QStringLiteral("square_r3.trx"));
    });
    QSignalSpy messages(&view, &TRX7150View::debugMessage);
    QAbstractButton *start = button(&view, "Program start from row");
    QVERIFY(start);
    start->click();

    // Without a chosen row the request is refused before the question is asked.
    QCOMPARE(asked, row >= 0 ? 1 : 0);
    auto *tabs = view.findChild<QTabWidget *>(QStringLiteral("programTab"));
    // A program written opens in a tab of its own next to the original; a declined one leaves the
    // single tab.
    QCOMPARE(tabs->count(), written ? 2 : 1);
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("square_r3.trx"))), written);
    if (written) {
        ProgramTable *derived = page->currentTable();
        QCOMPARE(derived->objectName(), QStringLiteral("square_r3"));
        QVERIFY(derived->program().isCompiled());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("square_r3.elo"))));
        const RestartFromRow::Plan &plan = view.startFromRow()->lastPlan();
        QCOMPARE(derived->rows().size(), plan.rows.size());
        // The rest of the rows follow the way back unchanged.
        QCOMPARE(derived->rows().last().code, square().last().code);
    }
    // Checked in all three cases: the original on disk stays byte for byte the same.
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    if (!message.isEmpty()) {
        QStringList texts;
        for (const QList<QVariant> &m : messages)
            texts << m.at(0).toString();
        QVERIFY2(!texts.filter(message).isEmpty(), qPrintable(texts.join('\n')));
    }
}

QTEST_MAIN(TestProgramJob)
#include "tst_programjob.moc"
