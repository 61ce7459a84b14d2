// A program of more rows than one stored program holds, compiled in parts
// (a small part size stands in for 65,536 rows), downloaded and run part
// after part on the in-process simulator; a stop or a failed download ends
// the chain and no later part is ever started.
#include "controllersession.h"
#include "machineprofile.h"
#include "partchain.h"
#include "programfunction.h"
#include "programmodel.h"
#include "programpage.h"
#include "programtable.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using F = ProgramFunction;

ProgramRow row(F function, const QStringList &params = {})
{
    ProgramRow r;
    r.code = functionCode(function);
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Settings, then three short contours (lift, travel, plunge, two cuts, each
// followed by a wait); the second contour sleeps 1.5 s with the tool down.
// With parts of at most 20 rows: rows 1-16, 17-27 and 28-35.
QVector<ProgramRow> program()
{
    QVector<ProgramRow> rows;
    for (int axis = 0; axis < 3; ++axis)
        rows << row(F::SetSinglePara, {QString::number(axis), "200", "4000", "4000"});
    rows << row(F::SetLinePara, {"100", "4000", "4000"});
    const ProgramRow wait = row(F::WaitAxisDone, {"0", "1", "2"});
    for (int c = 0; c < 3; ++c) {
        const QString x = QString::number(6 * c + 2);
        rows << row(F::StartSingleAbs, {"4", "0", "0", "2"}) << wait << row(F::StartSingleAbs, {"3", x, "0", "0"})
             << wait << row(F::StartSingleAbs, {"4", "0", "0", "0"}) << wait;
        if (c == 1)
            rows << row(F::Sleep, {"1500"});
        rows << row(F::Start2LineInter, {"3", QString::number(6 * c + 4), "0"}) << wait
             << row(F::Start2LineInter, {"3", QString::number(6 * c + 4), "2"}) << wait;
    }
    return rows;
}

const QStringList kParts{"chain.elo", "chain_p2.elo", "chain_p3.elo"};

QString nameAt(const std::vector<uint8_t> &request, size_t offset)
{
    QByteArray name;
    for (size_t i = offset; i < request.size() && request[i] != 0; ++i)
        name.append(char(request[i]));
    return QString::fromUtf8(name);
}

// The stored-program traffic of the request log, in order: "download X",
// "start X", "delete X", "stop".
QStringList programTraffic(const trxsim::SimulatorServer &server)
{
    QStringList out;
    for (const auto &r : server.requests()) {
        if (r.size() < 2)
            continue;
        if (r[1] == 0x14 && r.size() > 8 && r[2] == 1 && r[3] == 2)
            out << "download " + nameAt(r, 8);
        else if (r[1] == 0x15)
            out << "start " + nameAt(r, 2);
        else if (r[1] == 0x18)
            out << "delete " + nameAt(r, 2);
        else if (r[1] == 0x16)
            out << "stop";
    }
    return out;
}

// Download frames (code 0x14) in the log.
int downloadFrames(const trxsim::SimulatorServer &server)
{
    int n = 0;
    for (const auto &r : server.requests())
        n += r.size() >= 2 && r[1] == 0x14;
    return n;
}

bool controllerIdle(trxsim::SimulatorServer &server)
{
    bool idle = false;
    server.withController([&idle](trxsim::Controller &c) {
        idle = !c.programRunning();
        for (int a = 0; a < 3; ++a)
            idle = idle && c.motion().isIdle(a);
    });
    return idle;
}

QString runningProgram(trxsim::SimulatorServer &server)
{
    std::string name;
    server.withController([&name](trxsim::Controller &c) { name = c.runningProgram(); });
    return QString::fromStdString(name);
}

} // namespace

class TstPartRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runsEveryPartInOrder();
    void stopDuringAPartEndsTheChain();
    void failedDownloadEndsTheChain_data();
    void failedDownloadEndsTheChain();
    void startThatNeverRunsEndsTheChain();
    void longProgramCompilesOffTheWindowThread();

private:
    // Compiles program() in parts and downloads it; the chain, or null.
    PartChain *compileAndDownload();
    void start();
    // Lets the chain see a few more status records (a part would be started
    // on one), then every request queued run.
    void settle();

    std::unique_ptr<trxsim::SimulatorServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTabWidget> m_tabs;
    QComboBox *m_files = nullptr;
    std::unique_ptr<ProgramPage> m_page;
    std::unique_ptr<ControllerSession> m_session;
    QStringList m_messages;
};

void TstPartRun::init()
{
    m_server = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_server->start("127.0.0.1", 0, &error), error.c_str());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_tabs = std::make_unique<QTabWidget>();
    m_files = new QComboBox(m_tabs.get());
    m_page = std::make_unique<ProgramPage>(m_tabs.get(), m_files, m_tabs.get());
    // This machine travels at Z 2 and works at Z 0.
    m_page->setMachineProfile(MachineProfile::fromHeights(2, 0));
    m_messages.clear();
    QObject::connect(m_page.get(), &ProgramPage::debugMessage, m_page.get(),
                     [this](const QString &text, const QColor &) { m_messages << text; });
    m_session = std::make_unique<ControllerSession>(1, QStringLiteral("127.0.0.1"), m_server->port());
    m_session->setPollInterval(20);
    QSignalSpy opened(m_session.get(), &ControllerSession::opened);
    m_session->start();
    QVERIFY(opened.wait(10000));
    QCOMPARE(opened.first().first().toInt(), 0);
}

void TstPartRun::cleanup()
{
    m_page.reset();
    if (m_session)
        m_session->close();
    m_session.reset();
    m_tabs.reset();
    m_server.reset();
    m_dir.reset();
}

PartChain *TstPartRun::compileAndDownload()
{
    m_page->createNewFile("chain");
    ProgramTable *table = m_page->currentTable();
    if (table == nullptr)
        return nullptr;
    table->program().setRows(program());
    table->program().setPartRows(20);
    m_page->saveCurrentFile(m_dir->path());
    m_page->compile();
    if (table->program().compiledParts().size() != 3)
        return nullptr;
    if (!m_page->download(m_session.get()))
        return nullptr;
    return m_page->partChain();
}

void TstPartRun::start()
{
    // The view lists the controller's programs; the tab's first part is chosen.
    m_files->clear();
    m_files->addItems(kParts);
    m_files->setCurrentText(kParts.first());
    m_page->startAutoRun(m_session.get());
}

void TstPartRun::settle()
{
    QSignalSpy records(m_session.get(), &ControllerSession::statusUpdated);
    QTRY_VERIFY_WITH_TIMEOUT(records.size() >= 3, 20000);
    QVERIFY(m_session->waitForIdle());
}

void TstPartRun::runsEveryPartInOrder()
{
    PartChain *chain = compileAndDownload();
    QVERIFY2(chain, qPrintable(m_messages.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ready, 20000);
    // An older part 2 goes first: a refused transfer cannot leave it to run.
    QCOMPARE(programTraffic(*m_server),
             (QStringList{"download chain.elo", "delete chain_p2.elo", "download chain_p2.elo"}));

    m_server->clearRequests();
    start();
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Completed, 30000);
    QVERIFY(m_session->waitForIdle());
    // Each part started once, in order; the next downloaded while one runs;
    // finished parts deleted.
    QCOMPARE(programTraffic(*m_server),
             (QStringList{"start chain.elo", "start chain_p2.elo", "delete chain.elo", "delete chain_p3.elo",
                          "download chain_p3.elo", "start chain_p3.elo", "delete chain_p2.elo"}));
    for (int k = 1; k <= 3; ++k)
        QVERIFY2(m_messages.contains(QStringLiteral("Part %1 of 3 runs").arg(k)), qPrintable(m_messages.join('\n')));
    QVERIFY(m_messages.contains("Part 3 of 3 finished: the program ran to its end"));

    // The axes end where the whole program ends.
    QTRY_VERIFY(controllerIdle(*m_server));
    m_server->withController([](trxsim::Controller &c) {
        QVERIFY(qAbs(c.motion().position(0) - 16.0) < 1e-6);
        QVERIFY(qAbs(c.motion().position(1) - 2.0) < 1e-6);
        QVERIFY(qAbs(c.motion().position(2)) < 1e-6);
    });
}

void TstPartRun::stopDuringAPartEndsTheChain()
{
    PartChain *chain = compileAndDownload();
    QVERIFY2(chain, qPrintable(m_messages.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ready, 20000);
    start();
    // Part 2 sleeps with the tool down: stopped there.
    QTRY_COMPARE_WITH_TIMEOUT(runningProgram(*m_server), QString("chain_p2.elo"), 20000);
    m_page->stopAutoRun(m_session.get());
    QCOMPARE(chain->state(), PartChain::State::Ended);
    QVERIFY(m_messages.contains("Stopped during Part 2 of 3: no further part is started"));

    // Well past the end of part 2 had it run on: part 3 never starts, and
    // Start refuses to go on with a chain that ended.
    QTRY_VERIFY(controllerIdle(*m_server));
    QTest::qWait(2500);
    start();
    QVERIFY(m_session->waitForIdle());
    settle();
    const QStringList traffic = programTraffic(*m_server);
    QVERIFY2(!traffic.contains("start chain_p3.elo"), qPrintable(traffic.join('\n')));
    QCOMPARE(traffic.count("start chain_p2.elo"), 1);
    QVERIFY(traffic.contains("stop"));
    QVERIFY(controllerIdle(*m_server));
}

void TstPartRun::failedDownloadEndsTheChain_data()
{
    QTest::addColumn<int>("failingPart");   // 1-based
    QTest::addColumn<QStringList>("started");
    // Part 2 fails while Download stores the first two: nothing runs.
    QTest::newRow("part 2, at Download") << 2 << QStringList{};
    // Part 3 fails while part 2 runs: part 2 runs to its end, no further.
    QTest::newRow("part 3, while part 2 runs") << 3 << QStringList{"start chain.elo", "start chain_p2.elo"};
}

void TstPartRun::failedDownloadEndsTheChain()
{
    QFETCH(int, failingPart);
    QFETCH(QStringList, started);

    // The frames each part takes, counted on a first download.
    m_page->createNewFile("chain");
    ProgramTable *table = m_page->currentTable();
    QVERIFY(table);
    table->program().setRows(program());
    table->program().setPartRows(20);
    m_page->saveCurrentFile(m_dir->path());
    m_page->compile();
    QCOMPARE(table->program().compiledParts().size(), 3);
    int framesBefore = 0;
    for (int k = 0; k + 1 < failingPart; ++k) {
        m_server->clearRequests();
        m_session->download(QDir(m_dir->path()).filePath(kParts.at(k)), 2);
        QVERIFY(m_session->waitForIdle());
        framesBefore += downloadFrames(*m_server);
    }
    m_server->clearRequests();
    // The second frame of the failing part gets half a reply and the link
    // is closed under it.
    m_server->injectFault(trxsim::SimulatorServer::Fault::ShortReplyThenClose, 0x14, 1, framesBefore + 1);

    QVERIFY(m_page->download(m_session.get()));
    PartChain *chain = m_page->partChain();
    QVERIFY(chain);
    if (failingPart > 2) {
        QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ready, 20000);
        start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ended, 30000);
    const QString reason = QStringLiteral("Part %1 of 3 could not be downloaded").arg(failingPart);
    QVERIFY2(chain->endReason().startsWith(reason), qPrintable(chain->endReason()));
    QVERIFY(chain->endReason().endsWith("no further part is started"));

    // Whatever runs ends on its own; nothing after the failure starts.
    QTRY_VERIFY_WITH_TIMEOUT(controllerIdle(*m_server), 20000);
    start();   // refused: the chain ended
    QVERIFY(m_session->waitForIdle());
    settle();
    QStringList starts = programTraffic(*m_server).filter(QRegularExpression("^start "));
    QCOMPARE(starts, started);
}

// The controller ignores a start of a program it does not hold: the part
// is never seen running, and the idle machine is not taken for a part that
// ended (part 2 would start in its place).
void TstPartRun::startThatNeverRunsEndsTheChain()
{
    PartChain *chain = compileAndDownload();
    QVERIFY2(chain, qPrintable(m_messages.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ready, 20000);
    m_session->deleteProgram("chain.elo");
    QVERIFY(m_session->waitForIdle());
    m_server->clearRequests();
    start();
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ended, 20000);
    QCOMPARE(chain->endReason(), QString("Part 1 of 3 was never seen running: no further part is started"));
    QVERIFY(m_session->waitForIdle());
    QCOMPARE(programTraffic(*m_server).filter(QRegularExpression("^start ")), QStringList{"start chain.elo"});
}

// A long program's files are written off the window's thread: the program
// counts as compiled only once they are, and they are what a compile on
// the window's thread writes.
void TstPartRun::longProgramCompilesOffTheWindowThread()
{
    QTemporaryDir other;
    QVERIFY(other.isValid());
    for (const QString &dir : {other.path(), m_dir->path()}) {
        m_page->setBackgroundCompileRows(dir == m_dir->path() ? 10 : 1000000);
        m_page->createNewFile("chain");
        ProgramTable *table = m_page->currentTable();
        QVERIFY(table);
        table->program().setRows(program());
        table->program().setPartRows(20);
        m_page->saveCurrentFile(dir);
        m_messages.clear();
        m_page->compile();
        if (dir == m_dir->path()) {
            QVERIFY(!table->program().isCompiled());
            QVERIFY(!m_messages.contains("Compile Success, Please Download"));
            m_page->compile();   // refused while the first runs
            QVERIFY(m_messages.contains("Program chain is still being compiled; try again when it is done"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_messages.contains("Compile Success, Please Download"), 20000);
        QVERIFY(table->program().isCompiled());
        QCOMPARE(table->program().compiledParts().size(), 3);
        m_page->removeFileTab(m_tabs->currentIndex());
    }
    for (const QString &name : kParts) {
        QFile a(QDir(other.path()).filePath(name)), b(QDir(m_dir->path()).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
}

QTEST_MAIN(TstPartRun)
#include "tst_partrun.moc"
