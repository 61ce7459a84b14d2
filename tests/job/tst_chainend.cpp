// A program in parts on the simulator over loopback, ended by something the
// workstation did not do itself: a program stop or an All Stop from a
// second connection, a soft limit met in the middle of a part, a lost link.
// Whatever ends a part short of its modelled end ends the chain: nothing is
// downloaded or started afterwards, and the job history says "stopped".
#include "controllersession.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "machineprofile.h"
#include "partchain.h"
#include "programfunction.h"
#include "programjobpanel.h"
#include "programmodel.h"
#include "programpage.h"
#include "programtable.h"

#include <trxsim/controller.h>
#include <trxsim/motionmodel.h>
#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using F = ProgramFunction;
constexpr int kWaitMs = 30000;

ProgramRow row(F function, const QStringList &params = {})
{
    ProgramRow r;
    r.code = functionCode(function);
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Three contours (lift to Z 2, travel, plunge to Z 0, two cuts); the second
// sleeps 4 s with the tool down. Parts of at most 20 rows: rows 1-16,
// 17-27 and 28-35.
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
            rows << row(F::Sleep, {"4000"});
        rows << row(F::Start2LineInter, {"3", QString::number(6 * c + 4), "0"}) << wait
             << row(F::Start2LineInter, {"3", QString::number(6 * c + 4), "2"}) << wait;
    }
    return rows;
}

const QStringList kParts{"chain.elo", "chain_p2.elo", "chain_p3.elo"};

// Download start frames and program starts in the request log.
QStringList downloadsAndStarts(const trxsim::SimulatorServer &server)
{
    QStringList out;
    for (const auto &r : server.requests()) {
        if (r.size() >= 4 && r[1] == 0x14 && r[2] == 1)
            out << QStringLiteral("download");
        else if (r.size() >= 2 && r[1] == 0x15)
            out << QStringLiteral("start");
    }
    return out;
}

struct Frame
{
    QByteArray request;
    int replyBytes;
};

// One request on a raw connection, and its whole reply.
bool exchange(QTcpSocket &socket, const Frame &frame)
{
    socket.write(frame.request);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    QByteArray reply;
    while (reply.size() < frame.replyBytes && socket.waitForReadyRead(kWaitMs))
        reply += socket.readAll();
    return reply.size() == frame.replyBytes;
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

class TstChainEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runsToTheEndWhenNothingInterferes();
    void endsOnWhatTheWorkstationDidNotDo_data();
    void endsOnWhatTheWorkstationDidNotDo();

private:
    PartChain *downloadAndStart();

    std::unique_ptr<trxsim::SimulatorServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTabWidget> m_tabs;
    QComboBox *m_files = nullptr;
    std::unique_ptr<ProgramPage> m_page;
    std::unique_ptr<JobHistory> m_history;
    std::unique_ptr<ProgramJobPanel> m_panel;
    std::unique_ptr<ControllerSession> m_session;
    QStringList m_messages;
};

void TstChainEnd::init()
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
    m_history = std::make_unique<JobHistory>();
    QVERIFY(m_history->open(m_dir->filePath(QStringLiteral("jobhistory.sqlite"))));
    m_session = std::make_unique<ControllerSession>(1, QStringLiteral("127.0.0.1"), m_server->port());
    m_session->setPollInterval(20);
    QSignalSpy opened(m_session.get(), &ControllerSession::opened);
    m_session->start();
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().first().toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->hasStatus(), kWaitMs);
    m_panel = std::make_unique<ProgramJobPanel>(m_page.get(), m_history.get());
    m_panel->setSession(m_session.get());
}

void TstChainEnd::cleanup()
{
    m_panel.reset();
    m_page.reset();
    if (m_session)
        m_session->close();
    m_session.reset();
    m_tabs.reset();
    m_history.reset();
    m_server.reset();
    m_dir.reset();
}

PartChain *TstChainEnd::downloadAndStart()
{
    m_page->createNewFile(QStringLiteral("chain"));
    ProgramTable *table = m_page->currentTable();
    if (table == nullptr)
        return nullptr;
    table->program().setRows(program());
    table->program().setPartRows(20);
    m_page->saveCurrentFile(m_dir->path());
    m_page->compile();
    if (table->program().compiledParts().size() != 3 || !m_page->download(m_session.get()))
        return nullptr;
    PartChain *chain = m_page->partChain();
    QElapsedTimer waited;
    waited.start();
    while (chain->state() != PartChain::State::Ready && waited.elapsed() < kWaitMs)
        QTest::qWait(20);
    if (chain->state() != PartChain::State::Ready)
        return nullptr;
    m_files->clear();
    m_files->addItems(kParts);
    m_files->setCurrentText(kParts.first());
    m_panel->start();
    return chain;
}

void TstChainEnd::runsToTheEndWhenNothingInterferes()
{
    QSignalSpy ended(m_panel->monitor(), &JobMonitor::ended);
    PartChain *chain = downloadAndStart();
    QVERIFY2(chain, qPrintable(m_messages.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Completed, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QCOMPARE(m_history->run(m_panel->monitor()->historyId()).outcome, JobHistory::Outcome::Finished);
    // Followed over the whole program, part after part.
    QCOMPARE(m_panel->monitor()->tracker()->row(), program().size() - 1);
}

void TstChainEnd::endsOnWhatTheWorkstationDidNotDo_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");   // the start of the chain's reason
    QTest::newRow("program stop from a second connection") << "stop" << "Part 3 of 3 not started: the program ended at row";
    QTest::newRow("All Stop from a second connection") << "all stop" << "Part 3 of 3 not started: the program ended at row";
    QTest::newRow("soft limit met mid-part") << "limit" << "Part 2 of 3 ended with a limit switch triggered";
    QTest::newRow("lost link") << "link" << "The link to the controller is down during Part 2 of 3";
}

void TstChainEnd::endsOnWhatTheWorkstationDidNotDo()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    if (cause == QLatin1String("limit")) {
        // Part 2 cuts from X 8 to X 10: X stops at 9.
        m_server->withController([](trxsim::Controller &c) { c.motion().setSoftLimits(0, -1000, 9); });
    }
    // A second client (another process: the library keeps one connection
    // per controller) is there before the job starts.
    QTcpSocket other;
    if (cause == QLatin1String("stop") || cause == QLatin1String("all stop")) {
        other.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(other.waitForConnected(kWaitMs));
    }
    QSignalSpy ended(m_panel->monitor(), &JobMonitor::ended);
    PartChain *chain = downloadAndStart();
    QVERIFY2(chain, qPrintable(m_messages.join('\n')));
    // Part 2 sleeps with the tool down at X 8.
    QTRY_COMPARE_WITH_TIMEOUT(runningProgram(*m_server), kParts.at(1), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->transferRunning(), kWaitMs);   // part 3 is stored meanwhile
    m_server->clearRequests();
    if (cause == QLatin1String("stop") || cause == QLatin1String("all stop")) {
        // As another workstation sends them: the program stop, and for All
        // Stop each axis braked as well.
        QVector<Frame> frames{{QByteArray("\x01\x16", 2), 2}};
        if (cause == QLatin1String("all stop")) {
            for (char axis = 0; axis < 3; ++axis)
                frames.append({QByteArray("\x01\x07", 2) + axis + char(1), 4});
        }
        for (const Frame &f : frames)
            QVERIFY(exchange(other, f));
    } else if (cause == QLatin1String("link")) {
        m_server->injectFault(trxsim::SimulatorServer::Fault::ResetConnection, 0x03);
    }

    QTRY_COMPARE_WITH_TIMEOUT(chain->state(), PartChain::State::Ended, kWaitMs);
    QVERIFY2(chain->endReason().startsWith(reason), qPrintable(chain->endReason()));
    QCOMPARE(chain->endKind(), PartChain::EndKind::Stopped);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    const JobHistory::Run run = m_history->run(m_panel->monitor()->historyId());
    QCOMPARE(run.outcome, JobHistory::Outcome::Stopped);
    QCOMPARE(run.reason, chain->endReason());
    // A row of part 2, or the first of part 3 where the tool stands when
    // part 2 ran to its end after the link dropped.
    QVERIFY2(run.rowsReached >= 16 && run.rowsReached <= 27, qPrintable(QString::number(run.rowsReached)));

    // Past where part 3 would have started: nothing downloaded, nothing started.
    QTRY_VERIFY_WITH_TIMEOUT(controllerIdle(*m_server), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isLinkUp(), kWaitMs);
    QVERIFY(m_session->waitForIdle());
    QTest::qWait(2000);
    QCOMPARE(downloadsAndStarts(*m_server), QStringList());
    QVERIFY(runningProgram(*m_server).isEmpty());
}

QTEST_MAIN(TstChainEnd)
#include "tst_chainend.moc"
