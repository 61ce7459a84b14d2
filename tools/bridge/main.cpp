// trx7150-bridge: publishes the status of TRX7150 controllers to an MQTT
// broker. Read-only by design: it subscribes to nothing, and makes no
// library call that moves, switches or stores anything.
#include "bridgelog.h"
#include "bridgesettings.h"
#include "brokerlink.h"
#include "controllerpoller.h"
#include "passwordfile.h"
#include "topicnames.h"
#include "trx7150dll.h"
#include "trxversion.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <vector>

namespace {

// The values are part of the command's interface: the help text below lists the same three, so a
// change here needs one there.
enum Exit { ExitDone = 0, ExitUnusable = 1, ExitBadArguments = 2 };

void printHelp()
{
    // The seven %d in the text take the seven arguments after it strictly in order: the controller
    // limit, then minimum, maximum and default of the interval, then the same three of the
    // heartbeat. An option added with a number of its own needs its argument at the matching
    // place, and a literal percent sign must be written twice.
    std::printf(
        "usage: trx7150-bridge --broker HOST:PORT --site SITE --controller NAME=HOST:PORT\n"
        "                      [--controller NAME=HOST:PORT ...] [--user USER [--password-file FILE]]\n"
        "                      [--cafile FILE [--cert FILE --key FILE]] [--interval MS] [--heartbeat S]\n"
        "       trx7150-bridge --config FILE [any option above]\n"
        "       trx7150-bridge --help | --version\n\n"
        "Reads the status of TRX7150 controllers and publishes it to an MQTT broker, retained:\n"
        "  trx7150/SITE/NAME/status   JSON: positions, speeds, axis states, limits, inputs, mode,\n"
        "                             programs, time_ms; when it changes and every heartbeat\n"
        "  trx7150/SITE/NAME/link     up or down\n"
        "  trx7150/SITE/NAME/job      the last job event (JSON): started, running, finished,\n"
        "                             stopped (with its reason), lost\n"
        "  trx7150/SITE/bridge/link   up, or down (the broker's last will for the bridge)\n"
        "Read-only: it subscribes to nothing and never moves or changes a controller.\n\n"
        "options:\n"
        "  --broker HOST:PORT        the MQTT broker (IPv4 address, [IPv6] address or host name)\n"
        "  --site SITE               the site's topic level\n"
        "  --controller NAME=HOST:PORT\n"
        "                            a controller (dotted IPv4 address) and its topic level; repeat\n"
        "                            for more (at most %d)\n"
        "  --user USER               the broker's user name\n"
        "  --password-file FILE      the password: the file's first line; the file must be readable\n"
        "                            by its owner only (chmod 600)\n"
        "  --cafile FILE             TLS, trusting the certificate authorities in FILE\n"
        "  --cert FILE, --key FILE   a client certificate and its key (without a passphrase)\n"
        "  --interval MS             status read every MS milliseconds (%d-%d, default %d)\n"
        "  --heartbeat S             the status is published at least every S seconds (%d-%d,\n"
        "                            default %d)\n"
        "  --config FILE             the same settings as lines 'setting = value' ('#' comments;\n"
        "                            'controller' may repeat); options given as well win, and\n"
        "                            --controller options replace the file's controllers\n"
        "  -h, --help                print this help and exit\n"
        "  --version                 print the version and exit\n\n"
        "Controllers and the broker that are away are reached again after 0.5 s, 1 s, 2 s, 4 s,\n"
        "then every 5 s. TRX7150_REPLY_TIMEOUT_MS (default 3000) bounds each status read.\n"
        "SIGINT or SIGTERM: each controller's link and the bridge's own are published 'down'\n"
        "and the bridge ends.\n\n"
        "exit codes:\n"
        "  0  ended by SIGINT or SIGTERM\n"
        "  1  a file cannot be used (configuration, password, TLS) or MQTT cannot start\n"
        "  2  bad arguments or settings (one line on standard error)\n",
        BridgeSettings::maxControllers, BridgeSettings::minIntervalMs, BridgeSettings::maxIntervalMs,
        BridgeSettings::defaultIntervalMs, BridgeSettings::minHeartbeatS, BridgeSettings::maxHeartbeatS,
        BridgeSettings::defaultHeartbeatS);
}

// Hands back the code it was given, so that a caller can report the problem and leave in one
// statement. The text goes to standard error in the local encoding, as one line.
int failWith(int code, const QString &problem)
{
    QByteArray line = "trx7150-bridge: " + problem.toLocal8Bit();
    // The pointer to the help is of use only when the arguments or settings are wrong. A file that
    // cannot be opened is not mended by reading the usage.
    if (code == ExitBadArguments)
        line += " (see trx7150-bridge --help)";
    std::fprintf(stderr, "%s\n", line.constData());
    return code;
}

// The settings from the command line and the configuration file; the exit
// code when they cannot be used (after saying why), -1 to go on.
int loadSettings(int argc, char **argv, BridgeSettings *settings, BridgeSettings::Request *request)
{
    QStringList args;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QVector<BridgeSettings::Entry> fromArguments, fromFile;
    QString configPath, error;
    if (!BridgeSettings::parseArguments(args, &fromArguments, &configPath, request, &error))
        return failWith(ExitBadArguments, error);
    // Help and version leave before the configuration file is opened, so they work even when
    // --config names a file that is missing or broken. The -1 sends main() on to look at the
    // request.
    if (*request != BridgeSettings::Request::Run)
        return -1;
    if (!configPath.isEmpty()) {
        QFile file(configPath);
        if (!file.open(QIODevice::ReadOnly))
            return failWith(ExitUnusable, QStringLiteral("configuration file '%1': %2").arg(configPath, file.errorString()));
        // Reads at most 1048576 bytes, which keeps a wrong path, such as a huge log, from being
        // loaded whole. A file of exactly that size is at its end afterwards and passes; one byte
        // more leaves something unread and is refused below.
        const QByteArray bytes = file.read(1 << 20);
        if (!file.atEnd())
            return failWith(ExitUnusable, QStringLiteral("configuration file '%1' is larger than 1 MiB").arg(configPath));
        // A file that opens but does not parse counts as bad settings (exit code 2), while one
        // that cannot be opened or is too large is unusable (exit code 1).
        if (!BridgeSettings::parseConfig(QString::fromUtf8(bytes), configPath, &fromFile, &error))
            return failWith(ExitBadArguments, error);
    }
    // Runs without a configuration file too; fromFile is then empty and the arguments have to
    // supply the settings. The two lists stay apart up to here because an option on the command
    // line wins over the same setting in the file.
    if (!BridgeSettings::fromEntries(fromFile, fromArguments, settings, &error))
        return failWith(ExitBadArguments, error);
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // Standard output carries the bridge's own lines only.
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);
    BridgeSettings settings;
    BridgeSettings::Request request = BridgeSettings::Request::Run;
    // Exit codes start at 0, so -1 cannot be mistaken for one. It means that the settings are
    // ready or that help or the version was asked for, which is why the request is looked at next
    // and the settings only after that.
    const int settingsExit = loadSettings(argc, argv, &settings, &request);
    if (settingsExit >= 0)
        return settingsExit;
    if (request == BridgeSettings::Request::Help) {
        printHelp();
        return ExitDone;
    }
    if (request == BridgeSettings::Request::Version) {
        std::printf("trx7150-bridge %s\n", TRX_PROJECT_VERSION);
        return ExitDone;
    }

    BrokerLink::Options options;
    options.host = settings.brokerHost;
    options.port = settings.brokerPort;
    // The client ID depends on the site alone. An MQTT broker drops the older connection when a
    // second client arrives with the same ID, so two bridges on one broker need different sites.
    options.clientId = QStringLiteral("trx7150-bridge-") + settings.site;
    options.user = settings.user;
    // The password is read once, before anything is started. A changed password file takes effect
    // at the next start of the bridge.
    if (!settings.passwordFile.isEmpty()) {
        QString error;
        if (!PasswordFile::read(settings.passwordFile, &options.password, &error))
            return failWith(ExitUnusable, error);
    }
    // Checked here so that an unreadable file ends the program with its name in the message,
    // before any connection is tried. An empty path means the option was not given and is passed
    // over.
    for (const QString &file : {settings.caFile, settings.certFile, settings.keyFile}) {
        if (!file.isEmpty() && !QFileInfo(file).isReadable())
            return failWith(ExitUnusable, QStringLiteral("TLS file '%1' cannot be read").arg(file));
    }
    options.caFile = settings.caFile;
    options.certFile = settings.certFile;
    options.keyFile = settings.keyFile;
    const TopicNames topics(settings.site);
    // The will uses the same topic as the bridge's own "up" and "down" below. A subscriber
    // therefore watches one topic, whether the bridge ends in order or its connection breaks.
    options.willTopic = topics.bridgeLink();

    // SIGINT and SIGTERM are taken by sigwait() below, in no other thread;
    // a broken connection must not end the process.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // A new thread inherits the signal mask of the one that creates it. The signals must therefore
    // be blocked before the broker link and the pollers exist; a thread created earlier would keep
    // them unblocked, and SIGTERM could end the process there without the "down" messages.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    BrokerLink broker(options);
    const QByteArray bridgeLink = topics.bridgeLink().toUtf8();
    broker.publish(bridgeLink, QByteArrayLiteral("up"), 0);
    BridgeLog::line(QStringLiteral("trx7150-bridge %1: site %2, %3 controller(s), broker %4%5, status every %6 ms")
                        .arg(QLatin1String(TRX_PROJECT_VERSION), settings.site)
                        .arg(settings.controllers.size())
                        .arg(settings.brokerAddress(), settings.caFile.isEmpty() ? QString() : QStringLiteral(" (TLS)"))
                        .arg(settings.intervalMs));
    QString error;
    if (!broker.start(&error))
        return failWith(ExitUnusable, error);

    // The vector holds pointers, so its growth moves only those and a poller that already runs
    // keeps its address. The pollers are given a pointer to broker, which is declared before them
    // and so outlives them on each way out of main().
    std::vector<std::unique_ptr<ControllerPoller>> pollers;
    for (int i = 0; i < settings.controllers.size(); ++i) {
        // Controllers are numbered from 1 here: the first in the settings gets 1, the second 2.
        pollers.push_back(std::make_unique<ControllerPoller>(i + 1, settings.controllers.at(i), topics,
                                                             settings.intervalMs, settings.heartbeatS, &broker));
        pollers.back()->start();
    }

    int signal = 0;
    // sigwait() returns 0 once it has taken a signal and an error number otherwise, in which case
    // the wait is simply repeated. The main thread spends the bridge's whole working life here.
    while (sigwait(&endSignals, &signal) != 0) {
    }
    BridgeLog::line(QStringLiteral("stopping (%1)").arg(QLatin1String(signal == SIGINT ? "SIGINT" : "SIGTERM")));

    // All pollers are asked to stop before any is joined, so that they can wind down side by side
    // and not one after another.
    for (auto &poller : pollers)
        poller->requestStop();
    QVector<QPair<QByteArray, QByteArray>> goodbye;
    for (auto &poller : pollers) {
        // The "down" is put together only once the poller has been joined, so that nothing it
        // still publishes can follow and leave the link topic at "up".
        poller->join();
        goodbye.append({poller->linkTopic(), QByteArrayLiteral("down")});
    }
    // The broker discards the last will when a client disconnects in order, so the bridge has to
    // say "down" for itself. It comes last: with controllers A and B the list is A's link, B's
    // link, then the bridge's.
    goodbye.append({bridgeLink, QByteArrayLiteral("down")});
    broker.finish(goodbye, 2000);
    pollers.clear();
    return ExitDone;
}
