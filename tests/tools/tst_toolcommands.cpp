// trx7150-tool's controller commands against the simulator: what they print
// (text and --json), their exit codes, what the controller did, and bad
// arguments refused with one line before anything is sent.
#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using trxsim::Controller;

namespace {

// What the controller must show after the command.
enum class After {
    Nothing,          // no check beyond the output
    NothingSent,      // no request reached the controller
    XMovingUp,
    YMovingDown,
    XStoppedAfterMoving,
    AllStill,
    ZAt2_5,
    XAtMinus3,
    Output2On,
    ProgramStored,
    ProgramRunning,
    ProgramNotRunning,
    ProgramGone,
    NoParametersWritten, // no set-parameters request reached the controller
};

// State arranged after the setup lines and before the command under test. command() applies it in
// a fixed order, with Paused last.
enum class Before {
    Nothing,
    Paused,
    XMoving,
    ZeroPort,        // the controller's parameters hold port 0
    GarbageIp,       // ... an ip field that is no address text
    ReadBackDiffers, // the second parameter read answers another id
};

// Offsets in the 92-byte parameter record.
constexpr int kParaIp = 12;
// Record offsets do not include the two head bytes of a frame, so the port is at byte 2 + 28 = 30
// of a request.
constexpr int kParaPort = 28;

// Polls the condition while handling events and returns as soon as it holds, or false after 10 s.
// Motion and programs in the simulator go on after the tool has exited, so a single look could
// come too early.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Where a number went: the first request with command code `code`, its
// field at `offset` (-1: only that the request was sent).
struct Sent {
    // Byte reads one byte at the offset; Int32 and Float read four, least significant first.
    enum Type { Byte, Int32, Float };
    // The defaults describe a refused number: no command code and nothing to look up.
    int code = -1;
    int offset = -1;
    Type type = Byte;
    double value = 0;
};

} // namespace
// Lets QTest carry these types as data columns. The macro has to stand at global scope, which is
// why the anonymous namespace is closed before it.
Q_DECLARE_METATYPE(Sent)
Q_DECLARE_METATYPE(After)
Q_DECLARE_METATYPE(Before)

class TstToolCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs a slot with the one named like it plus _data and calls it once per row, so the
    // two names must change together.
    void command_data();
    void command();
    void numbers_data();
    void numbers();

private:
    struct Run {
        // Stays -1 when the tool does not finish in time or does not start, and becomes -2 after a
        // crash. No row expects either, so both fail the exit code check.
        int code = -1;
        QString out;
        QString err;
        // For failure messages.
        QString report() const
        {
            return QStringLiteral("exit %1\n--- stdout:\n%2--- stderr:\n%3").arg(code).arg(out, err);
        }
    };
    Run runTool(const QStringList &args);
    QStringList expand(const QString &line) const;
    bool check(After after);

    QTemporaryDir m_dir;
    // Created anew for each row. expand() and check() use it without a null test, so they may be
    // called only between the reset that creates it and the one that ends it.
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
    // A loopback port bound and not listening: connections are refused.
    int m_refusedSocket = -1;
    quint16 m_refusedPort = 0;
};

void TstToolCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Bound but not put into the listening state, and kept open for the whole run: the port cannot
    // be given to someone else, and connecting to it is refused at once. SOCK_CLOEXEC keeps the
    // descriptor out of the tool processes started later.
    m_refusedSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(m_refusedSocket >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still 0 here, so the kernel chooses the port, and getsockname() is needed to
    // learn which one. ntohs() turns it into the number written on the command line.
    QVERIFY(bind(m_refusedSocket, reinterpret_cast<sockaddr *>(&address), size) == 0);
    QVERIFY(getsockname(m_refusedSocket, reinterpret_cast<sockaddr *>(&address), &size) == 0);
    m_refusedPort = ntohs(address.sin_port);
    // slow.elo: sleep 60 s, then exit (rows of 20 bytes: code, row, four values).
    QFile program(m_dir.filePath(QStringLiteral("slow.elo")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    // The first value of row 0 is 60 EA 00 00, least significant byte first: 0xEA60 = 60000, the
    // 60 s in milliseconds. A program that sleeps this long is still running when a later tool
    // call or check looks at it. Two rows make the 40 bytes that the download rows expect to see
    // reported.
    const unsigned char rows[40] = {0x01, 0x03, 0, 0, 0x60, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0x07, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    program.write(reinterpret_cast<const char *>(rows), sizeof rows);
    // Closing writes the buffered rows to disk; the tool opens the file from another process.
    program.close();
    // The name is 30 bytes long, one more than the 29 allowed. The file does exist, so the refusal
    // has to come from the name and not from a missing file.
    QFile named(m_dir.filePath(QStringLiteral("a-program-name-of-thirty-bytes")));
    QVERIFY(named.open(QIODevice::WriteOnly));
}

void TstToolCommands::cleanupTestCase()
{
    // Still -1 if initTestCase() failed before the socket was made.
    if (m_refusedSocket >= 0)
        close(m_refusedSocket);
}

TstToolCommands::Run TstToolCommands::runTool(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A reply timeout inherited from the caller's environment would change how long the tool
    // waits, and with it the rows about silence and timeouts.
    env.remove(QStringLiteral("TRX7150_REPLY_TIMEOUT_MS"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TRX_TOOL_PATH), args);
    Run run;
    // Blocks this thread until the tool ends, so the simulator has to answer from threads of its
    // own. The wait also reports false if the program could not be started; the Run then keeps its
    // code of -1 and empty output.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is given a value of its own.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// "@" is the simulator's HOST:PORT, "{dir}" the test's folder.
QStringList TstToolCommands::expand(const QString &line) const
{
    // Split before the placeholders are filled in, so a folder path with spaces stays one
    // argument. Because empty parts are skipped, an empty argument is written as '' and cleared
    // below.
    QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &a : args) {
        if (a == QLatin1String("@"))
            a = QStringLiteral("127.0.0.1:%1").arg(m_sim->port());
        a.replace(QLatin1String("{dir}"), m_dir.path());
        a.replace(QLatin1String("{refused}"), QString::number(m_refusedPort));
        if (a == QLatin1String("''"))
            a.clear();
    }
    return args;
}

bool TstToolCommands::check(After after)
{
    // Wraps a test of the controller in the polling wait. The controller is entered anew for each
    // look and left in between, so the simulator can move on from one look to the next.
    auto on = [this](const std::function<bool(Controller &)> &test) {
        return waitFor([&] {
            bool result = false;
            m_sim->withController([&](Controller &c) { result = test(c); });
            return result;
        });
    };
    switch (after) {
    case After::Nothing:
        return true;
    case After::NothingSent:
        // Looked at once, without waiting: the tool has already exited. It counts only requests
        // since clearRequests() in command(), so those of the setup lines do not matter.
        return m_sim->requests().empty();
    case After::XMovingUp:
        // Asks for real movement in the right direction, since an axis can be busy before it has
        // gone anywhere.
        return on([](Controller &c) { return !c.motion().isIdle(0) && c.motion().position(0) > 0.1; });
    case After::YMovingDown:
        return on([](Controller &c) { return !c.motion().isIdle(1) && c.motion().position(1) < -0.1; });
    case After::XStoppedAfterMoving:
        // The position test tells a stopped axis from one that never moved, which is idle as well.
        return on([](Controller &c) { return c.motion().isIdle(0) && c.motion().position(0) > 0.1; });
    case After::AllStill:
        return on([](Controller &c) {
            return c.motion().isIdle(0) && c.motion().isIdle(1) && c.motion().isIdle(2);
        });
    case After::ZAt2_5:
        return on([](Controller &c) { return c.motion().isIdle(2) && qAbs(c.motion().position(2) - 2.5) < 1e-3; });
    case After::XAtMinus3:
        return on([](Controller &c) { return c.motion().isIdle(0) && qAbs(c.motion().position(0) + 3) < 1e-3; });
    case After::Output2On:
        // Output 1 must be off too, which catches a number that is off by one.
        return on([](Controller &c) { return c.output(2) && !c.output(1); });
    case After::ProgramStored:
        // A first download into a fresh simulator takes slot 0.
        return on([](Controller &c) { return c.programs().at(0).name == "slow.elo"; });
    case After::ProgramRunning:
        return on([](Controller &c) { return c.programRunning() && c.runningProgram() == "slow.elo"; });
    case After::ProgramNotRunning:
        return on([](Controller &c) { return !c.programRunning(); });
    case After::NoParametersWritten: {
        // Reads of the parameters (0x12) are allowed, since the tool needs one before it can
        // decide; only 0x13 counts as a write.
        for (const auto &request : m_sim->requests()) {
            if (request.size() > 1 && request[1] == 0x13)
                return false;
        }
        return true;
    }
    case After::ProgramGone:
        return on([](Controller &c) {
            // programs() can hold slots without a name, so an empty table is recognised by its
            // names and not by its size.
            for (const auto &p : c.programs()) {
                if (!p.name.empty())
                    return false;
            }
            return true;
        });
    }
    // Every enumerator returns above; this covers a value outside the enumeration and makes the
    // row fail.
    return false;
}

void TstToolCommands::command_data()
{
    // The values of a row are streamed in the order of these columns and must match their types,
    // so a new column has to be added at the same place in every row.
    QTest::addColumn<QStringList>("setup");   // tool command lines run first
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");         // regular expression on standard output
    QTest::addColumn<QString>("err");         // regular expression on standard error
    QTest::addColumn<After>("after");

    const QStringList none;
    // Each setup line is a separate run of the tool and has to exit with 0 before the row goes on.
    const QStringList stored{QStringLiteral("download @ {dir}/slow.elo")};
    const QStringList running{QStringLiteral("download @ {dir}/slow.elo"), QStringLiteral("start @ slow.elo")};
    const QStringList jogging{QStringLiteral("jog @ X 30"), QStringLiteral("jog @ Y 30"), QStringLiteral("jog @ Z 30")};
    const Before B = Before::Nothing;
    // Left empty, this skips the pattern on standard error. For exit code 0 command() still
    // demands that standard error is empty.
    const QString any;

    // Output, --json and what the controller did.
    QTest::newRow("status") << none << B << "status @" << 0
                            << "^X position 0 speed 0 state stopped\\S*\nY .*\nZ .*\ninputs IN0=off IN1=off IN2=off "
                               "IN3=off\nmode manual\nprograms -\n$" << any << After::Nothing;
    // The pattern names the keys in alphabetical order, from axis_states through limits, positions
    // and programs to speeds, and .* skips what lies between. A change in key order would break
    // it.
    QTest::newRow("status --json") << stored << B << "status @ --json" << 0
                                   << "\"axis_states\":\\{\"X\":\\[\"stopped\".*\"limits\":\\{\"X\":\\{\"negative\":"
                                      "false,\"positive\":false\\}.*\"positions\":\\{\"X\":0,\"Y\":0,\"Z\":0\\},"
                                      "\"programs\":\\[\"slow.elo\"\\],\"speeds\":" << any << After::Nothing;
    QTest::newRow("version") << none << B << "version @" << 0
                             << "^firmware 20230615\nlibrary 20220329\nserial 71500001\n$" << any << After::Nothing;
    QTest::newRow("version --json") << none << B << "version @ --json" << 0
                                    << "\"firmware_version\":20230615,\"library_version\":20220329,"
                                       "\"ok\":true,\"serial_number\":71500001" << any << After::Nothing;
    QTest::newRow("jog") << none << B << "jog @ X 20" << 0
                         << "^X jogging at 20 until stopped: trx7150-tool stop 127\\.0\\.0\\.1:\\d+ X\n$" << any
                         << After::XMovingUp;
    // The axis is given in lower case and must come back as Y in the stop command. The sign of the
    // speed sets the direction, hence the check for a position below -0.1.
    QTest::newRow("jog negative --json") << none << B << "jog @ y -15 --json" << 0
                                         << "\"continuous\":true.*\"speed\":-15,\"stop_command\":\"trx7150-tool stop "
                                            "127\\.0\\.0\\.1:\\d+ Y\"" << any << After::YMovingDown;
    // 0.2 s at 40 units/s is about 8 units, well above the 0.1 that counts as having moved.
    QTest::newRow("jog --for") << none << B << "jog @ X 40 --for 0.2" << 0 << "^X jogged at 40 and stopped\n$" << any
                               << After::XStoppedAfterMoving;
    // Waits for X to be moving before the stop. Otherwise a quick stop could leave the axis short
    // of 0.1, and the final check would fail.
    QTest::newRow("stop") << QStringList{QStringLiteral("jog @ X 30")} << Before::XMoving << "stop @ X" << 0 << "^stopped X\n$"
                          << any << After::XStoppedAfterMoving;
    QTest::newRow("stop all --json") << jogging << B << "stop @ all --now --json" << 0
                                     << "\"mode\":\"now\",\"ok\":true,\"stopped\":\\[\"X\",\"Y\",\"Z\"\\]" << any
                                     << After::AllStill;
    QTest::newRow("move --wait") << none << B << "move @ Z 2.5 40 --wait" << 0 << "^Z stopped at 2.5\n$" << any
                                 << After::ZAt2_5;
    QTest::newRow("move --absolute --json") << none << B << "move @ X -3 40 --absolute --wait --json" << 0
                                            << "\"position\":-3,.*\"stopped_at\":-3" << any << After::XAtMinus3;
    QTest::newRow("home") << none << B << "home @ X --wait" << 0 << "^X homed\n$" << any << After::AllStill;
    QTest::newRow("output") << none << B << "output @ 2 on" << 0 << "^output 2 on\n$" << any << After::Output2On;
    QTest::newRow("params get --json") << none << B << "params get @ --json" << 0
                                       << "\"command\":\"params get\".*\"div\":\\{\"X\":3200,\"Y\":3200,\"Z\":3200\\}"
                                       << any << After::Nothing;
    // div.y changes one value of three and keeps the 3200 of the others, while soft_limit_min
    // replaces all three. Output is the record as it stands after the write.
    QTest::newRow("params set") << none << B << "params set @ div.y=1234 soft_limit_min=-1,-2,-3 ip=10.0.0.7" << 0
                                << "\nip 10\\.0\\.0\\.7\n.*\ndiv 3200 1234 3200\n.*\nsoft_limit_min -1 -2 -3\n" << any
                                << After::Nothing;
    // Progress goes to standard error and the result to standard output, so this successful row
    // has text on both; command() makes an exception for --progress.
    QTest::newRow("download") << none << B << "download @ {dir}/slow.elo --progress" << 0
                              << "^slow.elo: 40 bytes sent\n$" << "download: 0 of 40 bytes\ndownload: 40 of 40 bytes\n"
                              << After::ProgramStored;
    QTest::newRow("list") << stored << B << "list @" << 0 << "^slow.elo\n$" << any << After::Nothing;
    QTest::newRow("list --json") << none << B << "list @ --json" << 0 << "\"programs\":\\[\\]" << any << After::Nothing;
    QTest::newRow("start") << stored << B << "start @ slow.elo" << 0 << "^slow.elo started\n$" << any
                           << After::ProgramRunning;
    QTest::newRow("stop-program") << running << B << "stop-program @ --json" << 0 << "\"ok\":true" << any
                                  << After::ProgramNotRunning;
    QTest::newRow("delete") << stored << B << "delete @ slow.elo" << 0 << "^slow.elo deleted\n$" << any
                            << After::ProgramGone;

    // Parameters are written only when the whole record passes its checks,
    // and are read back and compared.
    QTest::newRow("params set: port 0 read") << none << Before::ZeroPort << "params set @ div.x=1600 --json" << 1
                                             << "\"error\":\\{\"words\":\"nothing written: [^\"]*port: 0 is outside 1 "
                                                "to 65535"
                                             << "nothing written: .*port: 0 is outside 1 to 65535"
                                             << After::NoParametersWritten;
    // Four backslashes in the source are two in the pattern and match one in the output: the tool
    // is expected to print the unreadable bytes as \x01 and \x02 and not send them raw.
    QTest::newRow("params set: no address read") << none << Before::GarbageIp << "params set @ lead.z=4" << 1 << "^$"
                                                 << "nothing written: .*ip: \"\\\\x01\\\\x02abc\" is not a dotted IPv4 "
                                                    "address"
                                                 << After::NoParametersWritten;
    // The checks apply to the record after the given fields are put in: port=8088 replaces the bad
    // 0, so the same controller state that stops div.x=1600 lets this command through.
    QTest::newRow("params set: the fields given mend the record") << none << Before::ZeroPort
                                                                  << "params set @ port=8088" << 0 << "\nport 8088\n"
                                                                  << any << After::Nothing;
    // The first parameter read is answered correctly and the second, after the write, has byte 2
    // raised by one. That is the lowest byte of the id, so 1 reads back as 2 and only id is
    // reported as differing.
    QTest::newRow("params set: read back differs") << none << Before::ReadBackDiffers
                                                   << "params set @ div.x=1600 --json" << 4
                                                   << "\"differing\":\\[\"id\"\\].*\"id\":2," 
                                                   << "written, but read back different in id$" << After::Nothing;

    // Failures: exit codes that follow the result.
    QTest::newRow("start unknown program") << stored << B << "start @ other.elo --json" << 1
                                           << "\"error\":\\{\"words\":\"no program \\\\\"other.elo\\\\\" is stored"
                                           << "no program \"other.elo\" is stored \\(slow.elo\\)"
                                           << After::ProgramNotRunning;
    // The file is looked at before the connection is made, so no request reaches the simulator;
    // the exit code is 1, not the 2 of a bad argument.
    QTest::newRow("download missing file") << none << B << "download @ {dir}/none.elo" << 1 << "^$"
                                           << "none.elo: no such file" << After::NothingSent;
    // A refused connection: exit 3, and standard output holds the report
    // alone (the library's connection diagnostics stay off it).
    QTest::newRow("refused connection --json") << none << B << "status 127.0.0.1:{refused} --json" << 3
                                               << "\"call\":\"TRX7150_Open_Device\",\"code\":-5,"
                                                  "\"name\":\"TRX7150_ERR_SEND\""
                                               << "TRX7150_Open_Device: no connection" << After::NothingSent;
    QTest::newRow("refused connection of a stop") << none << B << "stop 127.0.0.1:{refused} all" << 3 << "^$"
                                                  << "TRX7150_Open_Device: no connection" << After::NothingSent;
    QTest::newRow("bad argument --json") << none << B << "output @ 0x10 on --json" << 2
                                         << "\"error\":\\{\"words\":\"OUTPUT: \\\\\"0x10\\\\\" is hexadecimal"
                                         << "^trx7150-tool output: OUTPUT: \"0x10\" is hexadecimal[^\n]*\n$"
                                         << After::NothingSent;
    // The paused simulator keeps the connection but does not answer, so the 200 ms timeout
    // decides. The request may still arrive and be logged, hence no check of what was sent.
    QTest::newRow("silent controller --timeout") << none << Before::Paused << "status @ --timeout 200 --json" << 16
                                                 << "\"error\":\\{\"call\":\"TRX7150_Get_Machine_Status\",\"code\":-6,"
                                                    "\"name\":\"TRX7150_ERR_REPLY\"" << "TRX7150_ERR_REPLY"
                                                 << After::Nothing;

    // Bad arguments: exit 2, one line, nothing sent.
    const struct {
        const char *name;
        const char *command;
        // Becomes part of a regular expression, so parentheses have to be escaped as in the "stop
        // nothing" row, and a dot matches any character. The text needs to cover only the start of
        // the message.
        const char *err;
    } bad[] = {
        {"unreadable speed", "jog @ X abc", "jog: SPEED: \"abc\" is not a number"},
        {"empty speed", "jog @ X ''", "jog: SPEED: empty"},
        {"zero speed", "jog @ X 0", "jog: SPEED must not be 0"},
        {"unknown axis", "jog @ W 20", "jog: the axis must be X, Y or Z, not \"W\""},
        {"missing speed", "jog @ X", "jog: usage: trx7150-tool jog HOST:PORT AXIS SPEED"},
        {"bad --acc", "jog @ X 20 --acc fast", "jog: --acc: \"fast\" is not a number"},
        {"bad --for", "jog @ X 20 --for -1", "jog: --for: must be above 0"},
        {"negative move speed", "move @ X 5 -3", "move: SPEED: must be above 0"},
        {"nan distance", "move @ X nan 5", "move: DISTANCE: \"nan\" is not a number"},
        {"huge distance", "move @ X 20000000 5", "move: DISTANCE: 20000000 is outside -10000000 to 10000000"},
        {"no port", "status 127.0.0.1", "status: expected HOST:PORT"},
        {"host name", "status localhost:8088", "status: expected HOST:PORT"},
        {"port out of range", "status 127.0.0.1:70000", "status: expected HOST:PORT"},
        {"bad level", "output @ 1 maybe", "output: the level must be on or off"},
        {"output out of range", "output @ 300 on", "output: OUTPUT must be 0 to 127, not 300"},
        {"unknown field", "params set @ speed=3", "params set: unknown field \"speed\""},
        {"unreadable field", "params set @ div.x=abc", "params set: div.x: \"abc\" is not a whole number"},
        {"two of three", "params set @ lead=1,2", "params set: lead needs three values"},
        {"bad ip", "params set @ ip=10.0.0.300", "params set: ip must be a dotted IPv4 address"},
        {"params verb", "params frob @", "params: expected get or set, not \"frob\""},
        {"bad timeout", "status @ --timeout 0", "status: --timeout must be 1 to"},
        {"unreadable timeout", "status @ --timeout soon", "status: --timeout: \"soon\" is not a whole number"},
        {"unknown option", "stop @ X --fast", "stop: unknown option --fast"},
        {"stop nothing", "stop @ Q", "stop: the axis must be X, Y or Z, not \"Q\" \\(or all\\)"},
        {"long program name", "start @ a-program-name-of-thirty-bytes", "start: a program name has 1 to 29 bytes"},
        {"long file name", "download @ {dir}/a-program-name-of-thirty-bytes", "download: a program name has"},
        {"home direction", "home @ X --direction 3", "home: --direction must be 1 to 2"},
    };
    // The pattern allows one line break, at the very end, so a second line on standard error fails
    // the row. Standard output must be empty.
    for (const auto &b : bad) {
        QTest::newRow(b.name) << none << B << QString::fromLatin1(b.command) << 2 << "^$"
                              << QStringLiteral("^trx7150-tool %1[^\n]*\n$").arg(QLatin1String(b.err))
                              << After::NothingSent;
    }
}

void TstToolCommands::command()
{
    QFETCH(QStringList, setup);
    QFETCH(Before, before);
    QFETCH(QString, command);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(After, after);

    // A new simulator for each row, so programs, parameters and positions of one row do not reach
    // the next.
    m_sim.reset(new trxsim::SimulatorServer);
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    // These runs need a controller that answers correctly, so faults and the pause come after
    // them.
    for (const QString &line : setup) {
        const Run run = runTool(expand(line));
        QVERIFY2(run.code == 0, qPrintable(line + QLatin1String(": ") + run.err));
    }
    if (before == Before::XMoving)
        QVERIFY(check(After::XMovingUp));
    if (before == Before::ZeroPort || before == Before::GarbageIp) {
        m_sim->withController([before](Controller &c) {
            // The record is copied, changed and put back through the controller, which gets a port
            // or ip past the checks that the tool makes on its own arguments.
            std::array<uint8_t, 92> record = c.paraRecord();
            // For the ip the literal is written in two parts because a, b and c are hexadecimal
            // digits and would otherwise be taken into the \x02 escape. Six bytes are copied: 01,
            // 02, a, b, c and the terminating zero.
            if (before == Before::ZeroPort)
                std::fill_n(record.begin() + kParaPort, 4, uint8_t(0));
            else
                std::copy_n("\x01\x02" "abc\0", 6, record.begin() + kParaIp);
            c.setParaRecord(record);
        });
    }
    // One spoiled reply after one good one. Armed before the tool runs, so its first read of the
    // parameters uses up the good one.
    if (before == Before::ReadBackDiffers)
        m_sim->injectFault(trxsim::SimulatorServer::Fault::WrongEcho, 0x12, 1, 1);
    // From here on the log holds only what the command under test sends; both NothingSent and
    // NoParametersWritten depend on this.
    m_sim->clearRequests();
    if (before == Before::Paused)
        m_sim->setPaused(true);

    const Run run = runTool(expand(command));
    // Done for every row and without effect where nothing was paused. It comes before the checks,
    // since a failing one returns from the function at once.
    m_sim->setPaused(false);
    const QString report = run.report();
    QVERIFY2(run.code == code, qPrintable(report));
    // With this option .* also crosses line breaks, which the multi-line patterns rely on. The
    // standard error match below does without it, so there a .* stays within one line.
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(run.out).hasMatch(),
             qPrintable(report));
    if (!err.isEmpty())
        QVERIFY2(QRegularExpression(err).match(run.err).hasMatch(), qPrintable(report));
    if (code == 0)
        QVERIFY2(run.err.isEmpty() || command.contains(QLatin1String("--progress")), qPrintable(report));
    if (command.contains(QLatin1String("--json"))) {
        // One object, one line, "ok" as the exit code says.
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &parseError);
        // A single line break rules out text before or after the object, such as diagnostics
        // printed to the same stream.
        QVERIFY2(document.isObject() && run.out.count(QLatin1Char('\n')) == 1, qPrintable(report));
        QCOMPARE(document.object().value(QStringLiteral("ok")).toBool(), code == 0);
        // The report names the command by its first word, "stop" for "stop @ all --now --json",
        // and by two for params: "params get @ --json" gives "params get".
        QCOMPARE(document.object().value(QStringLiteral("command")).toString(), command.section(QLatin1Char(' '), 0, 0)
                     + (command.startsWith(QLatin1String("params")) ? QLatin1Char(' ') + command.section(QLatin1Char(' '), 1, 1) : QString()));
    }
    // Checked last, so a wrong exit code or output is reported first. A row that fails earlier
    // leaves its simulator in place until the next row replaces it.
    QVERIFY2(check(after), qPrintable(report));
    m_sim.reset();
}

// Numbers on the command line are decimal: what each command that takes a
// number sends for a text it accepts, and the reason it gives (exit 2,
// nothing sent) for one it refuses.
void TstToolCommands::numbers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Sent>("sent");    // for an accepted number: where it went
    QTest::addColumn<QString>("err");  // for a refused one: the reason (regular expression)

    // The command doubles as the row name, so it must not appear twice. The empty err column is
    // what sends numbers() down the path for accepted values.
    const auto accepted = [](const char *command, Sent sent) {
        QTest::newRow(command) << QString::fromLatin1(command) << sent << QString();
    };
    // The reason is matched as a regular expression anywhere in the message line, so a part such
    // as "without a sign" is enough.
    const auto refused = [](const char *command, const char *reason) {
        QTest::newRow(command) << QString::fromLatin1(command) << Sent{} << QString::fromLatin1(reason);
    };
    const char *const hex = "is hexadecimal: write the number in decimal";
    const char *const exponent = "has an exponent: write the number out in full";

    // output: the number is the request's byte 2.
    accepted("output @ 010 on", {0x0B, 2, Sent::Byte, 10});
    // 127 and 128 stand on the two sides of the upper limit; 255 would still fit in the request's
    // byte and is refused all the same.
    accepted("output @ 127 off", {0x0B, 2, Sent::Byte, 127});
    refused("output @ 0x10 on", hex);
    refused("output @ 1e3 on", exponent);
    refused("output @ 128 on", "OUTPUT must be 0 to 127, not 128");
    refused("output @ 255 on", "OUTPUT must be 0 to 127, not 255");
    refused("output @ -0 on", "OUTPUT must be 0 to 127 without a sign, not \"-0\"");
    refused("output @ +1 on", "without a sign");
    refused("output @ 3abc on", "OUTPUT: \"3abc\" is not a whole number");
    refused("output @ 1.0 on", "OUTPUT: \"1.0\" is not a whole number");

    // jog and move: position, speed, acceleration as floats from byte 3.
    accepted("jog @ X 010", {0x04, 7, Sent::Float, 10});
    // Leading zeros must not switch to octal: 0050 has to arrive as 50, where octal would make it
    // 40.
    accepted("jog @ X 20 --acc 0050", {0x04, 11, Sent::Float, 50});
    accepted("move @ X 010.5 5", {0x04, 3, Sent::Float, 10.5});
    // A distance may be zero or negative, so -0 passes and compares equal to 0. The same text is
    // refused for --dec and for the speed, which must be above 0.
    accepted("move @ X -0 5", {0x04, 3, Sent::Float, 0});
    refused("jog @ X 0x10", hex);
    refused("jog @ X -0x10", hex);
    refused("jog @ X 1e3", exponent);
    refused("jog @ X 20mm", "SPEED: \"20mm\" is not a number");
    refused("jog @ X 20 --acc 1E2", exponent);
    refused("jog @ X 20 --dec -0", "--dec: must be above 0");
    refused("jog @ X 20 --for 0x1", hex);
    refused("move @ X 1.5.5 5", "DISTANCE: \"1.5.5\" is not a number");
    refused("move @ X 5 -0", "SPEED: must be above 0");
    refused("move @ X inf 5", "DISTANCE: \"inf\" is not a number");

    // home: speed from byte 3, direction byte 15.
    accepted("home @ X --direction 02", {0x06, 15, Sent::Byte, 2});
    accepted("home @ X --speed 007.5", {0x06, 3, Sent::Float, 7.5});
    refused("home @ X --direction 0x1", hex);
    refused("home @ X --direction -0", "without a sign");
    refused("home @ X --direction 1e0", exponent);
    refused("home @ X --direction 1.0", "is not a whole number");
    refused("home @ X --speed 5e1", exponent);
    refused("home @ X --fall -1", "--fall: -1 is outside 0 to");

    // params set: the record from byte 2 (div.x at 34, port at 30).
    accepted("params set @ div.x=010", {0x13, 34, Sent::Int32, 10});
    // The third value is the one for Z, two words after div.x: 34 + 2 * 4 = 42.
    accepted("params set @ div=010,020,030", {0x13, 42, Sent::Int32, 30});
    accepted("params set @ port=08088", {0x13, 30, Sent::Int32, 8088});
    // 2 head bytes, record offset 68 for the lower limits and one word further for Y make 74.
    accepted("params set @ soft_limit_min.y=-050", {0x13, 74, Sent::Int32, -50});
    refused("params set @ div.x=0x10", hex);
    refused("params set @ div.x=1e3", exponent);
    refused("params set @ div.x=10junk", "div.x: \"10junk\" is not a whole number");
    refused("params set @ lead=1,2,0x3", hex);
    refused("params set @ id=-0", "id must be 0 to 4294967295 without a sign");
    refused("params set @ rs232_baud=+9600", "without a sign");
    // 0 and 65536 are the nearest values outside the range on either side.
    refused("params set @ port=0", "port must be 1 to 65535, not 0");
    refused("params set @ port=65536", "port must be 1 to 65535, not 65536");
    refused("params set @ port=-0", "without a sign");

    // --timeout and the port of HOST:PORT.
    accepted("status @ --timeout 010", {0x03, -1, Sent::Byte, 0});
    refused("status @ --timeout 0x10", hex);
    refused("status @ --timeout 1e3", exponent);
    refused("status @ --timeout -0", "without a sign");
    // The port is part of HOST:PORT, so the message first names the expected form and then gives
    // the reason in brackets.
    refused("status 127.0.0.1:0x1F90", "expected HOST:PORT .*\\(port: \"0x1F90\" is hexadecimal");
    refused("status 127.0.0.1:8e3", "expected HOST:PORT .*has an exponent");
    refused("status 127.0.0.1:+8088", "expected HOST:PORT .*without a sign");
}

void TstToolCommands::numbers()
{
    QFETCH(QString, command);
    QFETCH(Sent, sent);
    QFETCH(QString, err);

    m_sim.reset(new trxsim::SimulatorServer);
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    const Run run = runTool(expand(command));
    const QString report = run.report();
    // Copied before the simulator goes away, because the checks below still read the requests.
    // Ending it here means no failed check can leave it running.
    const auto requests = m_sim->requests();
    m_sim.reset();
    if (!err.isEmpty()) {
        QVERIFY2(run.code == 2, qPrintable(report));
        // Without --json a refusal goes to standard error alone.
        QVERIFY2(run.out.isEmpty(), qPrintable(report));
        QVERIFY2(QRegularExpression(QStringLiteral("^trx7150-tool [^\n]*") + err + QStringLiteral("[^\n]*\n$"))
                     .match(run.err)
                     .hasMatch(),
                 qPrintable(report));
        QVERIFY2(requests.empty(), qPrintable(report));
        return;
    }
    QVERIFY2(run.code == 0, qPrintable(report));
    // The command may send other requests first, as params set reads the record before writing it,
    // so the match is by command code and takes the first with that code.
    const auto request = std::find_if(requests.begin(), requests.end(), [&sent](const std::vector<uint8_t> &r) {
        return r.size() > 1 && r[1] == sent.code;
    });
    QVERIFY2(request != requests.end(), qPrintable(report));
    // For values that do not travel in the request, such as --timeout: that the status request was
    // sent is all there is to check.
    if (sent.offset < 0)
        return;
    const std::vector<uint8_t> &bytes = *request;
    // Int32 and Float read four bytes from the offset. A single byte is left to at(), which checks
    // its own bounds.
    QVERIFY(bytes.size() >= size_t(sent.offset) + 4 || sent.type == Sent::Byte);
    double value = 0;
    if (sent.type == Sent::Byte) {
        value = bytes.at(size_t(sent.offset));
    } else {
        uint32_t word = 0;
        // Builds the word from the highest byte down, whatever the byte order of the machine.
        // Bytes 98 1F 00 00 give 0x1F98 = 8088.
        for (int i = 3; i >= 0; --i)
            word = (word << 8) | bytes.at(size_t(sent.offset + i));
        // The cast restores the sign: 0xFFFFFFCE becomes -50.
        if (sent.type == Sent::Int32) {
            value = int32_t(word);
        } else {
            float f = 0;
            // Copies the bit pattern; a plain conversion would turn the word's integer value into
            // a float. The expected floats, such as 10.5 and 7.5, are exact in binary, so widening
            // to double changes nothing.
            std::memcpy(&f, &word, sizeof f);
            value = f;
        }
    }
    QCOMPARE(value, sent.value);
}

// Runs the tests with a core application only, so no display is needed. The .moc include follows
// because the Q_OBJECT class is defined in this source file and its generated code has to be
// compiled along with it.
QTEST_GUILESS_MAIN(TstToolCommands)
#include "tst_toolcommands.moc"
