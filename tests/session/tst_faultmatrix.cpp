// A controller session against a controller that misbehaves, one row per
// fault. Each row names what the operator sees (the link states in order and
// the result the command under the fault gets) and checks the same three
// things: no axis the session set moving is left moving, nothing hangs (every
// wait is bounded and close() returns), and no file is lost (a failed
// download leaves the local file whole and the controller without a part of
// it).
#include <QtTest>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

#include "controllersession.h"
#include "heldtime.h"
#include "trx7150dll.h"
#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

namespace {

using LinkState = ControllerSession::LinkState;
using Command = ControllerSession::Command;
using Fault = trxsim::SimulatorServer::Fault;

constexpr int kWaitMs = 10000;
// The library's reply wait in this test: short, so silence is noticed fast.
constexpr int kReplyWaitMs = 300;
// close() waits for the worker, then cuts a waiting call short: with room
// for a loaded machine, far below anything that looks like a hang.
constexpr int kCloseBoundMs = 5 * kReplyWaitMs + 1500;

constexpr int kStatusCode = 0x03;
constexpr int kJogCode = 0x04;
constexpr int kStopCode = 0x07;
constexpr int kLine2Code = 0x0F;
constexpr int kDownloadCode = 0x14;
constexpr int kAnyCode = -1;

// How the fault is brought about.
enum class Cause {
    Injected,  // the simulator's fault injection
    Paused,    // the controller stops answering anything for a while
    Restarted, // the controller goes away and comes back on the same port
};

// What runs on the controller before the fault.
enum class Before { Nothing, HeldJog, Line, StoredProgram };

// The request that meets the fault.
enum class Act {
    Poll,      // the next status read
    HeldJog,   // X+ pressed and held
    Release,   // X+ released (a stop of X)
    Line,      // a two-axis line
    Download,  // a compiled program sent
    Close,     // the operator closes the connection while the controller is silent
};

// The stop the operator makes after the fault (the session's own stop of a
// held jog needs none).
enum class StopAfter { None, Release, AllStop };

constexpr int kNoResult = 1;

const QByteArray kProgramName("part.elo");

bool allIdle(trxsim::SimulatorServer &sim)
{
    bool idle = false;
    sim.withController([&](trxsim::Controller &c) {
        idle = c.motion().isIdle(0) && c.motion().isIdle(1) && c.motion().isIdle(2);
    });
    return idle;
}

bool axisIdle(trxsim::SimulatorServer &sim, int axis)
{
    bool idle = false;
    sim.withController([&](trxsim::Controller &c) { idle = c.motion().isIdle(axis); });
    return idle;
}

// The stored program of that name, or null when the controller has none.
std::unique_ptr<QByteArray> storedProgram(trxsim::SimulatorServer &sim, const QByteArray &name)
{
    std::unique_ptr<QByteArray> found;
    sim.withController([&](trxsim::Controller &c) {
        for (const auto &program : c.programs()) {
            if (program.name == name.toStdString()) {
                found = std::make_unique<QByteArray>(reinterpret_cast<const char *>(program.data.data()),
                                                     int(program.data.size()));
            }
        }
    });
    return found;
}

bool listed(const machine_status &status, const QByteArray &name)
{
    for (const auto &slot : status.file_name) {
        if (qstrncmp(slot, name.constData(), sizeof slot) == 0)
            return true;
    }
    return false;
}

int countStopsOfX(const trxsim::SimulatorServer &sim)
{
    int count = 0;
    for (const auto &request : sim.requests()) {
        if (request.size() >= 3 && request[1] == kStopCode && request[2] == 0)
            ++count;
    }
    return count;
}

QList<LinkState> statesSeen(const QSignalSpy &spy)
{
    QList<LinkState> seen;
    for (const auto &call : spy)
        seen << call.first().value<LinkState>();
    return seen;
}

QString statesText(const QList<LinkState> &states)
{
    QStringList texts;
    for (LinkState state : states)
        texts << ControllerSession::linkStateText(state);
    return texts.join(QStringLiteral(" > "));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compiled-program bytes: whole 20-byte records, different per fill.
QByteArray programBytes(int records, char fill)
{
    QByteArray bytes(records * 20, fill);
    for (int i = 0; i < bytes.size(); i += 20)
        bytes[i + 2] = char(i / 20);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Cause)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(StopAfter)

class TestFaultMatrix : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faultRow_data();
    void faultRow();

private:
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
    quint16 m_port = 0;
};

void TestFaultMatrix::initTestCase()
{
    qputenv("TRX7150_REPLY_TIMEOUT_MS", QByteArray::number(kReplyWaitMs));
}

void TestFaultMatrix::init()
{
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    m_sim->setLogSink([](const std::string &) {});
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    m_port = m_sim->port();
}

void TestFaultMatrix::cleanup()
{
    m_sim->stop();
    TRX7150_Close_Device(0);
}

void TestFaultMatrix::faultRow_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code");       // command code the fault hits (-1 any)
    QTest::addColumn<int>("times");      // faulty replies (-1 for ever)
    QTest::addColumn<int>("after");      // unharmed replies of that code first
    QTest::addColumn<int>("splitPauseMs");
    QTest::addColumn<Before>("before");
    QTest::addColumn<Act>("act");
    QTest::addColumn<StopAfter>("stopAfter");
    // What the operator sees: the link states from the fault on, in order
    // (a prefix when the link keeps failing), whether the link ends up
    // connected, and the result of the request that met the fault.
    QTest::addColumn<QList<LinkState>>("states");
    QTest::addColumn<bool>("comesBack");
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("result");
    // Stops of X the controller receives after the fault (-1: not counted).
    QTest::addColumn<int>("stopsOfX");

    const LinkState na = LinkState::NotAnswering;
    const LinkState rec = LinkState::Reconnecting;
    const LinkState up = LinkState::Connected;
    const LinkState lost = LinkState::Lost;
    const QList<LinkState> dropped{na, rec, up};
    const QList<LinkState> unchanged;

    QTest::newRow("silent on the held jog's reply: Jog -6; Not answering > Reconnecting > Connect; "
                  "X stopped by the session")
        << Cause::Injected << Fault::Silence << kJogCode << 1 << 0 << 0 << Before::Nothing
        << Act::HeldJog << StopAfter::None << dropped << true << Command::Jog << -6 << 1;
    QTest::newRow("paused past the reply wait while X jogs, closed meanwhile: close() returns; "
                  "X stopped once the controller runs again")
        << Cause::Paused << Fault::None << kAnyCode << 0 << 0 << 0 << Before::HeldJog << Act::Close
        << StopAfter::None << QList<LinkState>{na, rec, na} << false << Command::Stop << kNoResult
        << -1;
    QTest::newRow("closing mid-reply of the status: Not answering > Reconnecting > Connect; "
                  "X stopped by the session")
        << Cause::Injected << Fault::ShortReplyThenClose << kStatusCode << 1 << 0 << 0
        << Before::HeldJog << Act::Poll << StopAfter::None << dropped << true << Command::Stop << 0
        << 1;
    QTest::newRow("closing mid-reply of the stop of a line: Not answering > Reconnecting > "
                  "Connect; Stop 0 (sent again first)")
        << Cause::Injected << Fault::ShortReplyThenClose << kStopCode << 1 << 0 << 0
        << Before::Line << Act::Release << StopAfter::None << dropped << true << Command::Stop
        << 0 << 2;
    QTest::newRow("reset under the held jog's reply: Jog -6; Not answering > Reconnecting > "
                  "Connect; X stopped by the session")
        << Cause::Injected << Fault::ResetConnection << kJogCode << 1 << 0 << 0 << Before::Nothing
        << Act::HeldJog << StopAfter::None << dropped << true << Command::Jog << -6 << 1;
    QTest::newRow("reset under the status while a line runs: Not answering > Reconnecting > "
                  "Connect; All Stop 0 ends the line")
        << Cause::Injected << Fault::ResetConnection << kStatusCode << 1 << 0 << 0 << Before::Line
        << Act::Poll << StopAfter::AllStop << dropped << true << Command::AllStop << 0 << 1;
    QTest::newRow("wrong status head once: Not answering > Reconnecting > Connect; X stopped by "
                  "the session")
        << Cause::Injected << Fault::WrongStatusHead << kStatusCode << 1 << 0 << 0
        << Before::HeldJog << Act::Poll << StopAfter::None << dropped << true << Command::Stop << 0
        << 1;
    QTest::newRow("wrong status head always: Not answering > Reconnecting over and over, never "
                  "Connect; the release still reaches X (Stop 0)")
        << Cause::Injected << Fault::WrongStatusHead << kStatusCode << -1 << 0 << 0
        << Before::HeldJog << Act::Poll << StopAfter::Release << QList<LinkState>{na, rec, na, rec}
        << false << Command::Stop << 0 << 2;
    QTest::newRow("wrong echo of the stop: Stop -7; link stays Connect; X stopped, not resent")
        << Cause::Injected << Fault::WrongEcho << kStopCode << 1 << 0 << 0 << Before::HeldJog
        << Act::Release << StopAfter::None << unchanged << true << Command::Stop << -7 << 1;
    QTest::newRow("wrong echo of a line: Line2 -7; link stays Connect; All Stop 0 ends the line")
        << Cause::Injected << Fault::WrongEcho << kLine2Code << 1 << 0 << 0 << Before::Nothing
        << Act::Line << StopAfter::AllStop << unchanged << true << Command::Line2 << -7 << 1;
    QTest::newRow("every reply split within the reply wait: link stays Connect; Jog 0, Stop 0")
        << Cause::Injected << Fault::SplitReply << kAnyCode << -1 << 0 << 40 << Before::Nothing
        << Act::HeldJog << StopAfter::Release << unchanged << true << Command::Jog << 0 << 1;
    QTest::newRow("status split beyond the reply wait: Not answering > Reconnecting > Connect; "
                  "late bytes not taken for the next reply")
        << Cause::Injected << Fault::SplitReply << kStatusCode << 1 << 0 << kReplyWaitMs + 100
        << Before::HeldJog << Act::Poll << StopAfter::None << dropped << true << Command::Stop << 0
        << 1;
    QTest::newRow("closed mid-download: Download -6; Not answering > Reconnecting > Connect; "
                  ".elo whole, nothing stored or listed")
        << Cause::Injected << Fault::ShortReplyThenClose << kDownloadCode << 1 << 10 << 0
        << Before::Nothing << Act::Download << StopAfter::None << dropped << true << Command::Download
        << -6 << 0;
    QTest::newRow("reset mid-download: Download -6; Not answering > Reconnecting > Connect; "
                  ".elo whole, nothing stored or listed")
        << Cause::Injected << Fault::ResetConnection << kDownloadCode << 1 << 10 << 0
        << Before::Nothing << Act::Download << StopAfter::None << dropped << true << Command::Download
        << -6 << 0;
    QTest::newRow("silent mid-download: Download -6; Not answering > Reconnecting > Connect; "
                  ".elo whole, nothing stored or listed")
        << Cause::Injected << Fault::Silence << kDownloadCode << 1 << 10 << 0 << Before::Nothing
        << Act::Download << StopAfter::None << dropped << true << Command::Download << -6 << 0;
    QTest::newRow("closed mid-download of a newer version: Download -6; the stored program kept "
                  "whole")
        << Cause::Injected << Fault::ShortReplyThenClose << kDownloadCode << 1 << 10 << 0
        << Before::StoredProgram << Act::Download << StopAfter::None << dropped << true
        << Command::Download << -6 << 0;
    QTest::newRow("restarted on the same port while X jogs: Jog meanwhile -5; Not answering > Link "
                  "lost > Reconnecting > Connect; X stopped by the session")
        << Cause::Restarted << Fault::None << kAnyCode << 0 << 0 << 0 << Before::HeldJog
        << Act::HeldJog << StopAfter::None << QList<LinkState>{na, lost, rec, up} << true
        << Command::Jog << ControllerSession::kNotSent << 1;
}

void TestFaultMatrix::faultRow()
{
    QFETCH(Cause, cause);
    QFETCH(Fault, fault);
    QFETCH(int, code);
    QFETCH(int, times);
    QFETCH(int, after);
    QFETCH(int, splitPauseMs);
    QFETCH(Before, before);
    QFETCH(Act, act);
    QFETCH(StopAfter, stopAfter);
    QFETCH(QList<LinkState>, states);
    QFETCH(bool, comesBack);
    QFETCH(Command, command);
    QFETCH(int, result);
    QFETCH(int, stopsOfX);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString programPath = dir.filePath(QString::fromLatin1(kProgramName));
    const QByteArray oldProgram = programBytes(40, 'o');
    const QByteArray newProgram = programBytes(3000, 'n'); // 60 frames

    ControllerSession session(0, QStringLiteral("127.0.0.1"), m_port);
    {
        QSignalSpy opened(&session, &ControllerSession::opened);
        session.start();
        QVERIFY(opened.wait(kWaitMs));
        QCOMPARE(opened.first().first().toInt(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(session.hasStatus(), kWaitMs);

    switch (before) {
    case Before::Nothing:
        break;
    case Before::HeldJog:
        session.jog(0, 99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
        QVERIFY(session.waitForIdle());
        QVERIFY(!axisIdle(*m_sim, 0));
        break;
    case Before::Line:
        session.line2(3, 500.0f, 500.0f, 20.0f, 1000.0f, 100000.0f);
        QVERIFY(session.waitForIdle());
        QVERIFY(!axisIdle(*m_sim, 0) && !axisIdle(*m_sim, 1));
        break;
    case Before::StoredProgram: {
        QVERIFY(writeFile(programPath, oldProgram));
        QSignalSpy stored(&session, &ControllerSession::transferFinished);
        session.download(programPath, 2);
        QVERIFY(stored.wait(kWaitMs));
        QCOMPARE(stored.first().at(1).toInt(), 0);
        QVERIFY(session.waitForIdle());
        break;
    }
    }
    if (act == Act::Download)
        QVERIFY(writeFile(programPath, newProgram));

    QSignalSpy linkStates(&session, &ControllerSession::linkStateChanged);
    QSignalSpy finished(&session, &ControllerSession::commandFinished);
    QSignalSpy transfers(&session, &ControllerSession::transferFinished);
    m_sim->clearRequests();

    // The fault, and the request that meets it.
    auto doAct = [&] {
        switch (act) {
        case Act::Poll:
            session.requestStatus();
            break;
        case Act::HeldJog:
            session.jog(0, 99999.0f, 20.0f, 1000.0f, 100000.0f, 1, true);
            break;
        case Act::Release:
            session.stopAxis(0);
            break;
        case Act::Line:
            session.line2(3, 500.0f, 500.0f, 20.0f, 1000.0f, 100000.0f);
            break;
        case Act::Download:
            session.download(programPath, 2);
            break;
        case Act::Close:
            break;
        }
    };
    switch (cause) {
    case Cause::Injected:
        if (splitPauseMs > 0)
            m_sim->setSplitPauseMs(splitPauseMs);
        m_sim->injectFault(fault, code, times, after);
        doAct();
        break;
    case Cause::Paused: {
        m_sim->setPaused(true);
        // The session tries its stop of the held X on a reopened link, and
        // gives up on it when no reply comes: the request has gone out.
        QTRY_VERIFY_WITH_TIMEOUT(statesSeen(linkStates).size() >= states.size(), kWaitMs);
        QCOMPARE(statesSeen(linkStates).mid(0, states.size()), states);
        heldtime::Stopwatch closing;   // the time the machine ran at all
        closing.start();
        session.close();
        const qint64 took = closing.elapsedMs();
        QVERIFY2(took < kCloseBoundMs, qPrintable(QString::number(took)));
        QCOMPARE(session.linkState(), LinkState::Closed);
        QVERIFY(!axisIdle(*m_sim, 0)); // the controller has taken nothing yet
        m_sim->setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(allIdle(*m_sim), kWaitMs);
        return;
    }
    case Cause::Restarted:
        m_sim->stop();
        QTRY_COMPARE_WITH_TIMEOUT(session.linkState(), LinkState::Lost, kWaitMs);
        doAct();
        QVERIFY(session.waitForIdle()); // nothing to send while the link is down
        QVERIFY(!axisIdle(*m_sim, 0));  // the controller keeps its motion through the restart
        {
            std::string error;
            QVERIFY2(m_sim->start("127.0.0.1", m_port, &error), error.c_str());
        }
        break;
    }

    if (comesBack) {
        QTRY_COMPARE_WITH_TIMEOUT(session.linkState(), LinkState::Connected, kWaitMs);
        QVERIFY(session.waitForIdle());
    } else {
        // The link keeps failing; it must keep trying.
        QTRY_VERIFY_WITH_TIMEOUT(statesSeen(linkStates).size() >= states.size(), kWaitMs);
    }
    switch (stopAfter) {
    case StopAfter::None:
        break;
    case StopAfter::Release:
        session.stopAxis(0);
        break;
    case StopAfter::AllStop:
        session.allStop();
        break;
    }
    if (comesBack)
        QVERIFY(session.waitForIdle());

    // No axis left moving.
    QTRY_VERIFY_WITH_TIMEOUT(allIdle(*m_sim), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(session.pendingStops(), 0, kWaitMs);
    if (stopsOfX >= 0) {
        if (comesBack)
            QCOMPARE(countStopsOfX(*m_sim), stopsOfX);
        else
            QTRY_VERIFY_WITH_TIMEOUT(countStopsOfX(*m_sim) >= stopsOfX, kWaitMs);
    }

    // What the operator saw.
    QCoreApplication::sendPostedEvents(&session, QEvent::MetaCall);
    const QList<LinkState> seen = statesSeen(linkStates);
    if (comesBack)
        QCOMPARE(seen, states);
    else {
        QCOMPARE(seen.mid(0, states.size()), states);
        QVERIFY2(!seen.contains(LinkState::Connected), qPrintable(statesText(seen)));
    }
    if (result != kNoResult) {
        if (command == Command::Download) {
            QCOMPARE(transfers.count(), 1);
            QCOMPARE(transfers.first().at(1).toInt(), result);
            QCOMPARE(transfers.first().at(2).toBool(), false); // not a cancel
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(finished.begin(), finished.end(),
                                             [command](const QList<QVariant> &call) {
                                                 return call.at(0).value<Command>() == command;
                                             }),
                                 kWaitMs);
        const auto first = std::find_if(finished.begin(), finished.end(), [command](const QList<QVariant> &call) {
            return call.at(0).value<Command>() == command;
        });
        QCOMPARE(first->at(1).toInt(), result);
    }

    if (comesBack) {
        // The status shown is the controller's own: no late byte of a
        // faulty reply was read as part of a later one.
        session.requestStatus();
        QVERIFY(session.waitForIdle());
        m_sim->withController([&](trxsim::Controller &c) {
            for (int axis = 0; axis < 3; ++axis)
                QCOMPARE(session.lastStatus().real_pos[axis], float(c.motion().position(axis)));
        });
        QCOMPARE(listed(session.lastStatus(), kProgramName), before == Before::StoredProgram);
    }

    // No file lost.
    if (act == Act::Download) {
        QCOMPARE(readFile(programPath), newProgram);
        const auto stored = storedProgram(*m_sim, kProgramName);
        if (before == Before::StoredProgram) {
            QVERIFY(stored);
            QCOMPARE(*stored, oldProgram);
        } else {
            QVERIFY(!stored);
        }
    }

    // Nothing hangs.
    m_sim->clearFaults();
    heldtime::Stopwatch closing;   // the time the machine ran at all
    closing.start();
    const int closed = session.close();
    const qint64 took = closing.elapsedMs();
    QVERIFY2(took < kCloseBoundMs, qPrintable(QString::number(took)));
    if (comesBack)
        QCOMPARE(closed, 0);
    QCOMPARE(session.linkState(), LinkState::Closed);
    QVERIFY(allIdle(*m_sim));
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
