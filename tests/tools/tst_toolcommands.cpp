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

#include <functional>
#include <memory>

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
};

enum class Before { Nothing, Paused, XMoving };

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 10000);
}

} // namespace
Q_DECLARE_METATYPE(After)
Q_DECLARE_METATYPE(Before)

class TstToolCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void command_data();
    void command();

private:
    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    Run runTool(const QStringList &args);
    QStringList expand(const QString &line) const;
    bool check(After after);

    QTemporaryDir m_dir;
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
};

void TstToolCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // slow.elo: sleep 60 s, then exit (rows of 20 bytes: code, row, four values).
    QFile program(m_dir.filePath(QStringLiteral("slow.elo")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    const unsigned char rows[40] = {0x01, 0x03, 0, 0, 0x60, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0x07, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    program.write(reinterpret_cast<const char *>(rows), sizeof rows);
    program.close();
    QFile named(m_dir.filePath(QStringLiteral("a-program-name-of-thirty-bytes")));
    QVERIFY(named.open(QIODevice::WriteOnly));
}

TstToolCommands::Run TstToolCommands::runTool(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TRX7150_REPLY_TIMEOUT_MS"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TRX_TOOL_PATH), args);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// "@" is the simulator's HOST:PORT, "{dir}" the test's folder.
QStringList TstToolCommands::expand(const QString &line) const
{
    QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &a : args) {
        if (a == QLatin1String("@"))
            a = QStringLiteral("127.0.0.1:%1").arg(m_sim->port());
        a.replace(QLatin1String("{dir}"), m_dir.path());
        if (a == QLatin1String("''"))
            a.clear();
    }
    return args;
}

bool TstToolCommands::check(After after)
{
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
        return m_sim->requests().empty();
    case After::XMovingUp:
        return on([](Controller &c) { return !c.motion().isIdle(0) && c.motion().position(0) > 0.1; });
    case After::YMovingDown:
        return on([](Controller &c) { return !c.motion().isIdle(1) && c.motion().position(1) < -0.1; });
    case After::XStoppedAfterMoving:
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
        return on([](Controller &c) { return c.output(2) && !c.output(1); });
    case After::ProgramStored:
        return on([](Controller &c) { return c.programs().at(0).name == "slow.elo"; });
    case After::ProgramRunning:
        return on([](Controller &c) { return c.programRunning() && c.runningProgram() == "slow.elo"; });
    case After::ProgramNotRunning:
        return on([](Controller &c) { return !c.programRunning(); });
    case After::ProgramGone:
        return on([](Controller &c) {
            for (const auto &p : c.programs()) {
                if (!p.name.empty())
                    return false;
            }
            return true;
        });
    }
    return false;
}

void TstToolCommands::command_data()
{
    QTest::addColumn<QStringList>("setup");   // tool command lines run first
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");         // regular expression on standard output
    QTest::addColumn<QString>("err");         // regular expression on standard error
    QTest::addColumn<After>("after");

    const QStringList none;
    const QStringList stored{QStringLiteral("download @ {dir}/slow.elo")};
    const QStringList running{QStringLiteral("download @ {dir}/slow.elo"), QStringLiteral("start @ slow.elo")};
    const QStringList jogging{QStringLiteral("jog @ X 30"), QStringLiteral("jog @ Y 30"), QStringLiteral("jog @ Z 30")};
    const Before B = Before::Nothing;
    const QString any;

    // Output, --json and what the controller did.
    QTest::newRow("status") << none << B << "status @" << 0
                            << "^X position 0 speed 0 state stopped\\S*\nY .*\nZ .*\ninputs IN0=off IN1=off IN2=off "
                               "IN3=off\nmode manual\nprograms -\n$" << any << After::Nothing;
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
    QTest::newRow("jog negative --json") << none << B << "jog @ y -15 --json" << 0
                                         << "\"continuous\":true.*\"speed\":-15,\"stop_command\":\"trx7150-tool stop "
                                            "127\\.0\\.0\\.1:\\d+ Y\"" << any << After::YMovingDown;
    QTest::newRow("jog --for") << none << B << "jog @ X 40 --for 0.2" << 0 << "^X jogged at 40 and stopped\n$" << any
                               << After::XStoppedAfterMoving;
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
    QTest::newRow("params set") << none << B << "params set @ div.y=1234 soft_limit_min=-1,-2,-3 ip=10.0.0.7" << 0
                                << "\nip 10\\.0\\.0\\.7\n.*\ndiv 3200 1234 3200\n.*\nsoft_limit_min -1 -2 -3\n" << any
                                << After::Nothing;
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

    // Failures: exit codes that follow the result.
    QTest::newRow("start unknown program") << stored << B << "start @ other.elo --json" << 1
                                           << "\"error\":\\{\"words\":\"no program \\\\\"other.elo\\\\\" is stored"
                                           << "no program \"other.elo\" is stored \\(slow.elo\\)"
                                           << After::ProgramNotRunning;
    QTest::newRow("download missing file") << none << B << "download @ {dir}/none.elo" << 1 << "^$"
                                           << "none.elo: no such file" << After::NothingSent;
    QTest::newRow("silent controller --timeout") << none << Before::Paused << "status @ --timeout 200 --json" << 16
                                                 << "\"error\":\\{\"call\":\"TRX7150_Get_Machine_Status\",\"code\":-6,"
                                                    "\"name\":\"TRX7150_ERR_REPLY\"" << "TRX7150_ERR_REPLY"
                                                 << After::Nothing;

    // Bad arguments: exit 2, one line, nothing sent.
    const struct {
        const char *name;
        const char *command;
        const char *err;
    } bad[] = {
        {"unreadable speed", "jog @ X abc", "jog: SPEED must be a number, not \"abc\""},
        {"empty speed", "jog @ X ''", "jog: SPEED must be a number"},
        {"zero speed", "jog @ X 0", "jog: SPEED must not be 0"},
        {"unknown axis", "jog @ W 20", "jog: the axis must be X, Y or Z, not \"W\""},
        {"missing speed", "jog @ X", "jog: usage: trx7150-tool jog HOST:PORT AXIS SPEED"},
        {"bad --acc", "jog @ X 20 --acc fast", "jog: --acc must be a number"},
        {"bad --for", "jog @ X 20 --for -1", "jog: --for must be greater than 0"},
        {"negative move speed", "move @ X 5 -3", "move: SPEED must be greater than 0"},
        {"nan distance", "move @ X nan 5", "move: DISTANCE nan is out of range"},
        {"huge distance", "move @ X 1e40 5", "move: DISTANCE 1e40 is out of range"},
        {"no port", "status 127.0.0.1", "status: expected HOST:PORT"},
        {"host name", "status localhost:8088", "status: expected HOST:PORT"},
        {"port out of range", "status 127.0.0.1:70000", "status: expected HOST:PORT"},
        {"bad level", "output @ 1 maybe", "output: the level must be on or off"},
        {"output out of range", "output @ 300 on", "output: OUTPUT must be 0 to 255"},
        {"unknown field", "params set @ speed=3", "params set: unknown field \"speed\""},
        {"unreadable field", "params set @ div.x=abc", "params set: div.x must be a whole number"},
        {"two of three", "params set @ lead=1,2", "params set: lead needs three values"},
        {"bad ip", "params set @ ip=10.0.0.300", "params set: ip must be a dotted IPv4 address"},
        {"params verb", "params frob @", "params: expected get or set, not \"frob\""},
        {"bad timeout", "status @ --timeout 0", "status: --timeout must be 1 to"},
        {"unreadable timeout", "status @ --timeout soon", "status: --timeout must be a whole number"},
        {"unknown option", "stop @ X --fast", "stop: unknown option --fast"},
        {"stop nothing", "stop @ Q", "stop: the axis must be X, Y or Z, not \"Q\" \\(or all\\)"},
        {"long program name", "start @ a-program-name-of-thirty-bytes", "start: a program name has 1 to 29 bytes"},
        {"long file name", "download @ {dir}/a-program-name-of-thirty-bytes", "download: a program name has"},
        {"home direction", "home @ X --direction 3", "home: --direction must be 1 to 2"},
    };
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

    m_sim.reset(new trxsim::SimulatorServer);
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    for (const QString &line : setup) {
        const Run run = runTool(expand(line));
        QVERIFY2(run.code == 0, qPrintable(line + QLatin1String(": ") + run.err));
    }
    if (before == Before::XMoving)
        QVERIFY(check(After::XMovingUp));
    m_sim->clearRequests();
    if (before == Before::Paused)
        m_sim->setPaused(true);

    const Run run = runTool(expand(command));
    m_sim->setPaused(false);
    const QString report = QStringLiteral("exit %1\n--- stdout:\n%2--- stderr:\n%3").arg(run.code).arg(run.out, run.err);
    QVERIFY2(run.code == code, qPrintable(report));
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
        QVERIFY2(document.isObject() && run.out.count(QLatin1Char('\n')) == 1, qPrintable(report));
        QCOMPARE(document.object().value(QStringLiteral("ok")).toBool(), code == 0);
        QCOMPARE(document.object().value(QStringLiteral("command")).toString(), command.section(QLatin1Char(' '), 0, 0)
                     + (command.startsWith(QLatin1String("params")) ? QLatin1Char(' ') + command.section(QLatin1Char(' '), 1, 1) : QString()));
    }
    QVERIFY2(check(after), qPrintable(report));
    m_sim.reset();
}

QTEST_GUILESS_MAIN(TstToolCommands)
#include "tst_toolcommands.moc"
