// The controller session against the in-process simulator: requests off the
// caller's thread, link loss survived, every stop delivered.
#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <memory>

#include "connectprobe.h"
#include "controllersession.h"
#include "heldtime.h"
#include "trx7150.h"
#include "trx7150dll.h"
#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

namespace {

// Waits end as soon as their condition holds, so this generous limit costs time only in a run that
// fails.
constexpr int kWaitMs = 15000;
// Reply wait of the library in this test: short, so a silent controller is
// noticed quickly.
constexpr int kReplyWaitMs = 300;

using LinkState = ControllerSession::LinkState;
using Command = ControllerSession::Command;

// Compared with byte 1 of a recorded request. The session polls status by itself, so commands()
// filters that code out to leave the requests a test asked for.
constexpr quint8 kStatusCode = 0x03;
constexpr quint8 kJogCode = 0x04;
constexpr quint8 kStopCode = 0x07;

// The lambda writes the local by reference, so the result relies on withController() having run it
// before returning. Motion is read inside that call, not through a kept reference.
bool axisIdle(trxsim::SimulatorServer &sim, int axis)
{
    bool idle = false;
    sim.withController([&](trxsim::Controller &c) { idle = c.motion().isIdle(axis); });
    return idle;
}

// Requests other than status reads, as (code, byte 2) pairs.
QList<QPair<int, int>> commands(const trxsim::SimulatorServer &sim)
{
    QList<QPair<int, int>> list;
    for (const auto &request : sim.requests()) {
        // How many status polls fall between two requests depends on timing, so leaving them out
        // is what lets tests compare whole lists. A stop of axis 2 becomes {0x07, 2}; a request
        // with just two bytes gets -1 as its second number.
        if (request.size() >= 2 && request[1] != kStatusCode)
            list.append({request[1], request.size() > 2 ? request[2] : -1});
    }
    return list;
}

// A file of `size` bytes in `dir`; its path, or empty when it cannot be written.
QString writeFile(const QTemporaryDir &dir, const char *name, int size)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    // Comparing the written count with `size` turns a short write into the empty path that callers
    // check for.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, '\x5A')) != size)
        return QString();
    return path;
}

// Binding to port 0 makes the system pick an unused port. The server closes when it goes out of
// scope, so by the time the caller has the number nothing is listening there and a connection is
// refused.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// Test fixture with a fresh simulator for each test function. init() starts it on a port chosen by
// the system, openSession() connects a session to it, and the tests then disturb the simulator
// (pause, stop, injected faults) and compare the session's signals with the simulator's request
// log. Tests that restart the controller replace m_sim and start the new one on m_port, so the
// session finds it at the old address.
class TestControllerSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAndReadsStatus();
    void connectProbeNamesTheReason_data();
    void connectProbeNamesTheReason();
    void failedOpenReportsTheCode();
    void requestsRunOffTheCallersThread();
    void stopDropsQueuedMovesOfItsAxis();
    void runawayJogStopsWhenLinkReturns();
    void heldJogIsStoppedAfterLossWithoutRelease();
    void stopWhileDownIsFirstRequestAfterRestart();
    void movesAreNotSentWhileDown();
    void linkStatesInOrder();
    void reconnectNowSkipsThePause();
    void allStopEndsProgramAndAxes();
    void downloadReportsProgress();
    void cancelledDownloadStoresNothing();
    void stopCutsATransferShort();
    void registryOpensAndClosesSessions();
    void failedCloseKeepsTheDevice();
    void programStopGoesAheadOfQueuedRequests();
    void programStopWhileDownIsFirstAfterReturn();
    void concurrentSessions();

private:
    // Returns null when the open times out or reports a non-zero code, so callers check the
    // pointer before using it.
    std::unique_ptr<ControllerSession> openSession(int id = 0);
    void waitForState(ControllerSession &session, LinkState state, int timeoutMs = kWaitMs);

    std::unique_ptr<trxsim::SimulatorServer> m_sim;
    quint16 m_port = 0;
};

void TestControllerSession::initTestCase()
{
    // Set before the first test opens a session, so that the library already finds the short wait
    // when it is first used. The timing checks below are derived from the same constant.
    qputenv("TRX7150_REPLY_TIMEOUT_MS", QByteArray::number(kReplyWaitMs));
}

void TestControllerSession::init()
{
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    // Port 0 lets the system choose, which avoids clashes with other programs. The chosen number
    // is kept because a restarted simulator has to come back on it.
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    m_port = m_sim->port();
}

void TestControllerSession::cleanup()
{
    m_sim->stop();
    // The ids used by tests through openSession() or the registry are 0, 3 and 4, so this range
    // frees them even after a test that ended early. Results are ignored because most of these ids
    // were not open. concurrentSessions() uses ids 10 to 13 and closes them itself.
    for (int id = 0; id < 8; ++id)
        TRX7150_Close_Device(id);
}

std::unique_ptr<ControllerSession> TestControllerSession::openSession(int id)
{
    auto session = std::make_unique<ControllerSession>(id, QStringLiteral("127.0.0.1"), m_port);
    // The spy exists before start(), so the result cannot arrive unseen.
    QSignalSpy opened(session.get(), &ControllerSession::opened);
    session->start();
    if (!opened.wait(kWaitMs) || opened.first().first().toInt() != 0)
        return nullptr;
    return session;
}

void TestControllerSession::waitForState(ControllerSession &session, LinkState state, int timeoutMs)
{
    // The macro runs the event loop between checks, so signals queued for the test's thread are
    // delivered while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(session.linkState(), state, timeoutMs);
}

void TestControllerSession::opensAndReadsStatus()
{
    // Set before the session opens, so that even its first status read carries the value. 12.5 is
    // exact in binary, so converting it to float loses nothing.
    m_sim->withController([](trxsim::Controller &c) { c.motion().setPosition(0, 12.5); });
    auto session = openSession();
    QVERIFY(session);
    QCOMPARE(session->linkState(), LinkState::Connected);
    QSignalSpy status(session.get(), &ControllerSession::statusUpdated);
    QVERIFY(status.wait(kWaitMs));
    QVERIFY(session->hasStatus());
    QCOMPARE(session->lastStatus().real_pos[0], 12.5f);
}

void TestControllerSession::failedOpenReportsTheCode()
{
    // Nothing listens on a port from freePort(), so this open has to fail.
    ControllerSession session(0, QStringLiteral("127.0.0.1"), freePort());
    QSignalSpy opened(&session, &ControllerSession::opened);
    session.start();
    QVERIFY(opened.wait(kWaitMs));
    const int code = opened.first().first().toInt();
    QVERIFY2(code > 0 || code == -5, qPrintable(QString::number(code)));
    QCOMPARE(session.linkState(), LinkState::Closed);
    // Nothing is queued for a session that never opened.
    QSignalSpy finished(&session, &ControllerSession::commandFinished);
    session.jog(0, 10.0f, 5.0f, 50.0f, 50.0f, 1);
    // A request that is refused still answers with commandFinished: argument 0 is the command,
    // argument 1 its result.
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().at(1).toInt(), ControllerSession::kNotSent);
}

// The caller is never held up by a silent controller: requests return at
// once and the results follow as signals.
void TestControllerSession::requestsRunOffTheCallersThread()
{
    auto session = openSession();
    QVERIFY(session);
    m_sim->setPaused(true);
    // The window's thread makes the requests while its heartbeat goes on.
    heldtime::Heartbeat heartbeat;
    heartbeat.start();
    bool asked = false;
    // The requests are made from within the event loop, between beats of the heartbeat, so a call
    // that blocked would show up as a gap.
    QTimer::singleShot(0, this, [&] {
        // With the parameter read this makes 41 requests. If each waited 300 ms for the silent
        // controller, the loop would take about 12 seconds.
        for (int i = 0; i < 20; ++i) {
            session->requestStatus();
            session->setOutput(1, i % 2);
        }
        session->readParameters();
        asked = true;
    });
    QTRY_VERIFY(asked);
    // Far below the reply wait: nothing waited on the controller.
    const qint64 held = heartbeat.longestGapMs();
    // The limit is 150 ms, half the reply wait, so even one request that waited out the silence on
    // this thread would exceed it.
    QVERIFY2(held < kReplyWaitMs / 2, qPrintable(QString::number(held)));
    waitForState(*session, LinkState::NotAnswering);
    m_sim->setPaused(false);
    waitForState(*session, LinkState::Connected);
}

void TestControllerSession::stopDropsQueuedMovesOfItsAxis()
{
    auto session = openSession();
    QVERIFY(session);
    // Earlier requests must be done first, otherwise the log cleared below could still receive one
    // of them.
    QVERIFY(session->waitForIdle());
    // The next status reply is slow, so the requests below queue behind it.
    m_sim->setSplitPauseMs(60);
    m_sim->injectFault(trxsim::SimulatorServer::Fault::SplitReply, kStatusCode, 1);
    // Opening the session has already filled the log. Without clearing it, the wait for a
    // non-empty log below would pass at once.
    m_sim->clearRequests();
    session->requestStatus();
    // The moves are queued only once a status request has reached the simulator. Before that the
    // worker could be free and send the X jog ahead of the stop, and there would be nothing left
    // to drop.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests().empty(), kWaitMs);
    session->jog(0, 100.0f, 10.0f, 100.0f, 100.0f, 1);
    session->jog(1, 100.0f, 10.0f, 100.0f, 100.0f, 1);
    session->stopAxis(0);
    QVERIFY(session->waitForIdle());
    // The X move never left; the stop went first, then the Y move.
    const QList<QPair<int, int>> sent = commands(*m_sim);
    QCOMPARE(sent, (QList<QPair<int, int>>{{kStopCode, 0}, {kJogCode, 1}}));
    QVERIFY(axisIdle(*m_sim, 0));
}

// Held X+, controller silent longer than the reply wait, release during the
// silence, controller back: X must be stopped within a second.
void TestControllerSession::runawayJogStopsWhenLinkReturns()
{
    auto session = openSession();
    QVERIFY(session);
    // The target is so far away that X cannot reach it during the test. An idle axis later
    // therefore means it was stopped, not that it arrived. The last argument marks the jog as
    // held.
    session->jog(0, 99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
    QVERIFY(session->waitForIdle());
    QVERIFY(!axisIdle(*m_sim, 0));

    m_sim->setPaused(true);
    waitForState(*session, LinkState::NotAnswering);
    session->stopAxis(0); // the release
    // pendingStops() is a bit mask with bit n for axis n: X is 1, axis 2 is 4. The second half of
    // the condition accepts a link that is down, whatever the mask says at that moment.
    QVERIFY(session->pendingStops() & 1 || !session->isLinkUp());
    QTest::qWait(2 * kReplyWaitMs);
    QVERIFY(!axisIdle(*m_sim, 0)); // still running: nothing reached it

    heldtime::Stopwatch back;   // the time the machine ran at all
    // Started before the pause is lifted, so the measured time covers the whole return. The wait
    // below allows far more than the one second demanded, so a late stop fails with its measured
    // time instead of a bare timeout.
    back.start();
    m_sim->setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(axisIdle(*m_sim, 0), kWaitMs);
    const qint64 stoppedAfter = back.elapsedMs();
    QVERIFY2(stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
    waitForState(*session, LinkState::Connected);
    QCOMPARE(session->pendingStops(), 0);
    // Fresh positions after the return.
    QSignalSpy status(session.get(), &ControllerSession::statusUpdated);
    QVERIFY(status.wait(kWaitMs));
}

// No stopAxis() is called here. The session has to stop the axis by itself after the loss, because
// the jog was marked as held and nobody can tell whether the key is still down.
void TestControllerSession::heldJogIsStoppedAfterLossWithoutRelease()
{
    auto session = openSession();
    QVERIFY(session);
    session->jog(1, -99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
    QVERIFY(session->waitForIdle());
    QVERIFY(!axisIdle(*m_sim, 1));
    m_sim->setPaused(true);
    waitForState(*session, LinkState::NotAnswering);
    m_sim->setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(axisIdle(*m_sim, 1), kWaitMs);
    waitForState(*session, LinkState::Connected);
}

// The controller restarts on the same port: a stop pressed while it was
// gone is the first request the new one sees.
void TestControllerSession::stopWhileDownIsFirstRequestAfterRestart()
{
    auto session = openSession();
    QVERIFY(session);
    m_sim->stop();
    // A stopped simulator no longer accepts connections, which leads to Lost. A paused one still
    // accepts them, and the session goes through NotAnswering and Reconnecting instead.
    QTRY_VERIFY_WITH_TIMEOUT(session->linkState() == LinkState::Lost, kWaitMs);
    session->stopAxis(2);
    QCOMPARE(session->pendingStops(), 4);

    // The new simulator starts with an empty log, so its front entry is the first request the
    // session sent after the restart.
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", m_port, &error), error.c_str());
    waitForState(*session, LinkState::Connected);
    const auto requests = m_sim->requests();
    QVERIFY(!requests.empty());
    QCOMPARE(int(requests.front().at(1)), int(kStopCode));
    QCOMPARE(int(requests.front().at(2)), 2);
    QCOMPARE(session->pendingStops(), 0);
}

void TestControllerSession::movesAreNotSentWhileDown()
{
    auto session = openSession();
    QVERIFY(session);
    m_sim->stop();
    QTRY_VERIFY_WITH_TIMEOUT(session->linkState() == LinkState::Lost, kWaitMs);
    QSignalSpy finished(session.get(), &ControllerSession::commandFinished);
    session->jog(0, 10.0f, 5.0f, 50.0f, 50.0f, 1);
    session->line2(3, 1.0f, 2.0f, 5.0f, 50.0f, 50.0f);
    // Both moves are answered although there is no link: a refused request gets its signal instead
    // of being kept for later, unlike a stop.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    for (const auto &call : finished)
        QCOMPARE(call.at(1).toInt(), ControllerSession::kNotSent);

    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", m_port, &error), error.c_str());
    waitForState(*session, LinkState::Connected);
    // Anything still queued would be sent before this returns, so the empty list below also covers
    // moves that were merely late.
    QVERIFY(session->waitForIdle());
    // A move asked for while the link was down never starts by itself.
    QVERIFY(commands(*m_sim).isEmpty());
}

void TestControllerSession::linkStatesInOrder()
{
    auto session = openSession();
    QVERIFY(session);
    QSignalSpy states(session.get(), &ControllerSession::linkStateChanged);
    m_sim->setPaused(true);
    waitForState(*session, LinkState::NotAnswering);
    // A reopen in the silence (the listener still takes connections).
    const auto reopened = [&states] {
        for (const auto &call : states) {
            if (call.first().value<LinkState>() == LinkState::Reconnecting)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reopened(), kWaitMs);
    m_sim->setPaused(false);
    waitForState(*session, LinkState::Connected);

    QList<LinkState> seen;
    for (const auto &call : states)
        seen << call.first().value<LinkState>();
    // The number of reopen attempts depends on timing, so NotAnswering, Reconnecting,
    // NotAnswering, Reconnecting, Connected passes as well. The first two states and the last are
    // fixed.
    QVERIFY(seen.size() >= 3);
    QCOMPARE(seen.first(), LinkState::NotAnswering);
    QCOMPARE(seen.at(1), LinkState::Reconnecting); // the listener still takes connections
    QCOMPARE(seen.last(), LinkState::Connected);
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY(seen.at(i) != seen.at(i - 1)); // one signal per change
}

void TestControllerSession::reconnectNowSkipsThePause()
{
    auto session = openSession();
    QVERIFY(session);
    m_sim->stop();
    QTRY_VERIFY_WITH_TIMEOUT(session->linkState() == LinkState::Lost, kWaitMs);
    // Let the pauses grow to several seconds.
    QTest::qWait(4000);
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", m_port, &error), error.c_str());
    // About 4 s have passed since the loss, so the automatic attempt is still some 3.5 s away. The
    // 2 s limit below can therefore be met only if this call starts an attempt at once.
    session->reconnectNow();
    // Well inside the grown pause (the next attempt is due 7.5 s after the loss).
    waitForState(*session, LinkState::Connected, 2000);
}

void TestControllerSession::allStopEndsProgramAndAxes()
{
    auto session = openSession();
    QVERIFY(session);
    session->jog(0, 99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
    // The first argument is a mask of axes: 6 is 2 + 4, axes 1 and 2. Together with the jog of
    // axis 0 this sets all three moving.
    session->line2(6, 500.0f, 500.0f, 20.0f, 1000.0f, 100000.0f);
    QVERIFY(session->waitForIdle());
    QVERIFY(!axisIdle(*m_sim, 0) && !axisIdle(*m_sim, 1) && !axisIdle(*m_sim, 2));
    m_sim->clearRequests();
    QSignalSpy finished(session.get(), &ControllerSession::commandFinished);
    session->allStop();
    QVERIFY(session->waitForIdle());
    QTRY_VERIFY_WITH_TIMEOUT(axisIdle(*m_sim, 0) && axisIdle(*m_sim, 1) && axisIdle(*m_sim, 2), kWaitMs);
    const QList<QPair<int, int>> sent = commands(*m_sim);
    // value() gives a pair of zeros for an empty list, so a missing request fails the comparison
    // instead of stopping the program on a bad index.
    QCOMPARE(sent.value(0).first, 0x16); // program stop first
    QCOMPARE(sent.mid(1), (QList<QPair<int, int>>{{kStopCode, 0}, {kStopCode, 1}, {kStopCode, 2}}));
    QVERIFY(std::any_of(finished.begin(), finished.end(), [](const QList<QVariant> &call) {
        return call.at(0).value<Command>() == Command::AllStop && call.at(1).toInt() == 0;
    }));
}

void TestControllerSession::downloadReportsProgress()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "part.elo", 2500);
    QVERIFY(!path.isEmpty());

    auto session = openSession();
    QVERIFY(session);
    QSignalSpy progress(session.get(), &ControllerSession::transferProgress);
    QSignalSpy finished(session.get(), &ControllerSession::transferFinished);
    session->download(path, 2);
    // Already true when download() returns, without waiting for a signal from the transfer.
    QVERIFY(session->transferRunning());
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().at(1).toInt(), 0);
    QCOMPARE(finished.first().at(2).toBool(), false);
    QVERIFY(!session->transferRunning());
    QList<qint64> sent;
    // Argument 0 counts the bytes sent so far and argument 1 is the file size. The count may not
    // fall, and it has to end at exactly 2500.
    for (const auto &call : progress) {
        QCOMPARE(call.at(1).toLongLong(), qint64(2500));
        sent << call.at(0).toLongLong();
    }
    QVERIFY(!sent.isEmpty());
    QVERIFY(std::is_sorted(sent.begin(), sent.end()));
    QCOMPARE(sent.last(), qint64(2500));
    bool stored = false;
    // The controller lists the program under the bare file name, without the directory it was read
    // from.
    m_sim->withController([&](trxsim::Controller &c) {
        for (const auto &program : c.programs())
            stored = stored || program.name == "part.elo";
    });
    QVERIFY(stored);
}

void TestControllerSession::cancelledDownloadStoresNothing()
{
    QTemporaryDir dir;
    // Large enough to still be running when the cancel comes: at about 1000 bytes a frame this is
    // some 400 frames, and with 20 ms added to each reply the transfer takes at least 8 s.
    const QString path = writeFile(dir, "big.elo", 400 * 1000);
    QVERIFY(!path.isEmpty());

    auto session = openSession();
    QVERIFY(session);
    // Slow frames, so the cancel lands in the middle.
    m_sim->setSplitPauseMs(20);
    // A count of -1 keeps the fault going until clearFaults().
    m_sim->injectFault(trxsim::SimulatorServer::Fault::SplitReply, 0x14, -1);
    QSignalSpy progress(session.get(), &ControllerSession::transferProgress);
    QSignalSpy finished(session.get(), &ControllerSession::transferFinished);
    QSignalSpy states(session.get(), &ControllerSession::linkStateChanged);
    session->download(path, 2);
    // Two progress signals show that data is really flowing. A cancel before that would test a
    // transfer that had hardly begun.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, kWaitMs);
    session->cancelTransfer();
    QVERIFY(finished.wait(kWaitMs));
    // Argument 2 tells a cancelled transfer from one that failed.
    QCOMPARE(finished.first().at(2).toBool(), true);
    // The link is reopened to bring the frames back in step.
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), kWaitMs);
    waitForState(*session, LinkState::Connected);
    QCOMPARE(states.first().first().value<LinkState>(), LinkState::Reconnecting);
    m_sim->clearFaults();
    // The program list is read after the session has settled, so a late end of the transfer could
    // not slip in behind the check.
    QVERIFY(session->waitForIdle());
    bool stored = false;
    m_sim->withController([&](trxsim::Controller &c) {
        for (const auto &program : c.programs())
            stored = stored || program.name == "big.elo";
    });
    QVERIFY(!stored);
}

// A stop pressed during a long transfer does not wait for its end.
void TestControllerSession::stopCutsATransferShort()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "firmware.bin", 400 * 1000);
    QVERIFY(!path.isEmpty());

    auto session = openSession();
    QVERIFY(session);
    // X has to be moving before the transfer starts, so that its coming to rest proves the stop
    // got through.
    session->jog(0, 99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
    QVERIFY(session->waitForIdle());
    m_sim->setSplitPauseMs(20);
    m_sim->injectFault(trxsim::SimulatorServer::Fault::SplitReply, 0x14, -1);
    QSignalSpy progress(session.get(), &ControllerSession::transferProgress);
    QSignalSpy finished(session.get(), &ControllerSession::transferFinished);
    session->download(path, 1);
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, kWaitMs);
    session->stopAxis(0);
    QVERIFY(finished.wait(kWaitMs));
    // The transfer that gave way to the stop must not be reported as a success.
    QVERIFY(finished.first().at(1).toInt() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(axisIdle(*m_sim, 0), kWaitMs);
    waitForState(*session, LinkState::Connected);
    m_sim->clearFaults();
}

void TestControllerSession::registryOpensAndClosesSessions()
{
    TRX7150 registry;
    QSignalSpy opened(&registry, &TRX7150::opened);
    QSignalSpy added(&registry, &TRX7150::sessionAdded);
    // 0 means that the open was accepted; its outcome follows in the `opened` signal as id and
    // code. Until then the id is taken, and a second open of it is refused with -4.
    QCOMPARE(registry.open(3, "127.0.0.1", m_port), 0);
    QVERIFY(registry.isOpening());
    QCOMPARE(registry.open(3, "127.0.0.1", m_port), -4);
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first(), (QList<QVariant>{3, 0}));
    QCOMPARE(added.count(), 1);
    QVERIFY(!registry.isOpening());
    QVERIFY(registry.session(3));
    QVERIFY(TRX7150::openIds().contains(3));

    QSignalSpy removed(&registry, &TRX7150::sessionRemoved);
    // close() finishes before it returns: the removal signal is counted straight after it, without
    // running the event loop. Closing the same id again gives -2.
    QCOMPARE(registry.close(3), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!registry.session(3));
    QVERIFY(!TRX7150::openIds().contains(3));
    QCOMPARE(registry.close(3), -2);
    machine_status status{};
    QVERIFY(TRX7150_Get_Machine_Status(3, &status) != 0); // the library forgot it
}

// A close the library refuses leaves the device with the registry: the id
// stays open, the session reopens its link and a second close works.
void TestControllerSession::failedCloseKeepsTheDevice()
{
    TRX7150 registry;
    QSignalSpy opened(&registry, &TRX7150::opened);
    QCOMPARE(registry.open(4, "127.0.0.1", m_port), 0);
    QVERIFY(opened.wait(kWaitMs));
    ControllerSession *session = registry.session(4);
    QVERIFY(session);
    // With a minute between polls the session does not discover the lost id by itself before
    // close() meets it.
    session->setPollInterval(60000);
    QVERIFY(session->waitForIdle());
    // The library forgets the id behind the session's back: its close fails.
    QCOMPARE(TRX7150_Close_Device(4), 0);
    QSignalSpy removed(&registry, &TRX7150::sessionRemoved);
    const int result = registry.close(4);
    QVERIFY(result < 0);
    QCOMPARE(removed.count(), 0);
    // The same object must remain, since callers may still hold the pointer they got before the
    // refused close.
    QCOMPARE(registry.session(4), session);
    QVERIFY(TRX7150::openIds().contains(4));
    // Still usable: the link comes back and requests go out.
    waitForState(*session, LinkState::Connected);
    machine_status status{};
    // Asks the library directly, which shows that id 4 is really open there again and not just
    // reported as connected by the session.
    QCOMPARE(TRX7150_Get_Machine_Status(4, &status), 0);
    QCOMPARE(registry.close(4), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!TRX7150::openIds().contains(4));
}

// The program Stop is a stop: ahead of queued requests, a queued start dropped.
void TestControllerSession::programStopGoesAheadOfQueuedRequests()
{
    auto session = openSession();
    QVERIFY(session);
    QVERIFY(session->waitForIdle());
    QSignalSpy finished(session.get(), &ControllerSession::commandFinished);
    m_sim->setPaused(true); // the first request waits; the rest queue behind it
    session->setOutput(0, 1);
    // Once the simulator holds a request the worker is stuck waiting for its reply, so the three
    // requests below are certain to meet in the queue.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->connectionsHeldByPause() >= 1, kWaitMs);
    session->setOutput(1, 1);
    session->startProgram(QByteArrayLiteral("a.elo"));
    session->stopProgram();
    QVERIFY(session->programStopPending());
    m_sim->clearRequests();
    m_sim->setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(!session->programStopPending(), kWaitMs);
    QVERIFY(session->waitForIdle());
    const auto sent = commands(*m_sim);
    QVERIFY(!sent.isEmpty());
    // Whatever was on the wire goes first; then the stop, before the queued output.
    int stopAt = -1, outputAt = -1;
    for (int i = 0; i < sent.size(); ++i) {
        // Keeps the first program stop, while the output index keeps the last match. The output
        // made before the queue formed is {0x0B, 0} and does not match {0x0B, 1}.
        if (sent.at(i).first == 0x16 && stopAt < 0)
            stopAt = i;
        if (sent.at(i) == qMakePair(0x0B, 1))
            outputAt = i;
        QVERIFY2(sent.at(i).first != 0x15, "the queued start was sent");
    }
    QVERIFY(stopAt >= 0);
    // Also fails when the queued output was never sent, because its index is then still -1. A stop
    // drops the queued start, not unrelated requests.
    QVERIFY(outputAt > stopAt);
    bool reported = false;
    // Other commands report through the same signal, in an order that is not fixed here, so the
    // whole record is searched.
    for (const auto &call : finished)
        reported = reported || (call.at(0).value<Command>() == Command::StopProgram && call.at(1).toInt() == 0);
    QVERIFY(reported);
}

void TestControllerSession::programStopWhileDownIsFirstAfterReturn()
{
    auto session = openSession();
    QVERIFY(session);
    m_sim->stop();
    QTRY_VERIFY_WITH_TIMEOUT(session->linkState() == LinkState::Lost, kWaitMs);
    QSignalSpy finished(session.get(), &ControllerSession::commandFinished);
    session->stopProgram();
    QVERIFY(session->programStopPending());
    // Long enough for an immediate refusal, such as a move gets while the link is down, to show up
    // before the count is checked.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0); // kept, not answered "not sent"

    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", m_port, &error), error.c_str());
    waitForState(*session, LinkState::Connected);
    // Uses the full log instead of commands(), because the status read that follows the stop is
    // part of what is checked.
    const auto requests = m_sim->requests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(int(requests.at(0).at(1)), 0x16);
    QCOMPARE(int(requests.at(1).at(1)), int(kStatusCode));
    QVERIFY(!session->programStopPending());
    // The stop can be done before its signal has been delivered to this thread, so the count is
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(finished.first().at(0).value<Command>(), Command::StopProgram);
    QCOMPARE(finished.first().at(1).toInt(), 0);
}

// Several sessions on several controllers at once, each with its own answers.
void TestControllerSession::concurrentSessions()
{
    std::vector<std::unique_ptr<trxsim::SimulatorServer>> sims;
    // Declared after the simulators and so destroyed before them: when a check fails and the
    // function returns early, the sessions end while their controllers still exist.
    std::vector<std::unique_ptr<ControllerSession>> sessions;
    for (int i = 0; i < 4; ++i) {
        sims.push_back(std::make_unique<trxsim::SimulatorServer>());
        QVERIFY(sims.back()->start("127.0.0.1", 0));
        // Different positions, 100 to 103, make an answer delivered to the wrong session visible.
        sims.back()->withController([i](trxsim::Controller &c) { c.motion().setPosition(0, 100.0 + i); });
        sessions.push_back(std::make_unique<ControllerSession>(10 + i, QStringLiteral("127.0.0.1"),
                                                               sims.back()->port()));
        // Polling every 5 ms keeps status reads mixed in with the outputs queued below.
        sessions.back()->setPollInterval(5);
        sessions.back()->start();
    }
    for (int i = 0; i < 4; ++i) {
        ControllerSession &s = *sessions[size_t(i)];
        QTRY_VERIFY_WITH_TIMEOUT(s.hasStatus(), kWaitMs);
        // 50 outputs for each of four sessions, 200 requests in all, are queued without waiting
        // for any reply.
        for (int k = 0; k < 50; ++k)
            s.setOutput(k % 4, k % 2);
    }
    // One of them goes silent; the others keep answering meanwhile.
    sims[0]->setPaused(true);
    for (int i = 1; i < 4; ++i) {
        ControllerSession &s = *sessions[size_t(i)];
        // A new spy for each session makes the check depend on an update delivered while
        // controller 0 is silent, not on a status left from before.
        QSignalSpy status(&s, &ControllerSession::statusUpdated);
        QVERIFY(status.wait(kWaitMs));
        QCOMPARE(s.lastStatus().real_pos[0], float(100 + i));
    }
    // Has to come before the loop below, which waits for session 0 to become idle and expects its
    // close to succeed.
    sims[0]->setPaused(false);
    for (auto &s : sessions) {
        QVERIFY(s->waitForIdle());
        QCOMPARE(s->close(), 0);
    }
    for (auto &sim : sims)
        sim->stop();
}

// The second attempt behind a quick "no connection" names what happened.
void TestControllerSession::connectProbeNamesTheReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("listening") << "listening" << 0;
    QTest::newRow("nothing listening") << "closed" << int(ECONNREFUSED);
    QTest::newRow("not an address") << "text" << int(EINVAL);
    // 70000 is above the largest port, 65535. It has to reach the check at full width: cut to 16
    // bits it would become 4464, a valid port.
    QTest::newRow("port out of range") << "port" << int(EINVAL);
}

void TestControllerSession::connectProbeNamesTheReason()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost, 0));
    quint16 closedPort = 0;
    {
        // The inner scope closes this server before the probe runs. That leaves a port number that
        // was valid a moment ago but has no listener.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    // -1 is not among the expected values, so a result that was never set cannot pass.
    int result = -1;
    if (kind == QLatin1String("listening"))
        result = ConnectProbe::failureReason("127.0.0.1", listening.serverPort(), 1000);
    else if (kind == QLatin1String("closed"))
        result = ConnectProbe::failureReason("127.0.0.1", closedPort, 1000);
    else if (kind == QLatin1String("text"))
        result = ConnectProbe::failureReason("no.such.host", 8088, 1000);
    else
        result = ConnectProbe::failureReason("127.0.0.1", 70000, 1000);
    QCOMPARE(result, expected);
}

// Runs without a display but still creates an application object, whose event loop the spies and
// timed waits need.
QTEST_GUILESS_MAIN(TestControllerSession)
#include "tst_controllersession.moc"
