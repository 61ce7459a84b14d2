#ifndef TRX7150_BRIDGE_BRIDGESETTINGS_H
#define TRX7150_BRIDGE_BRIDGESETTINGS_H

#include <QString>
#include <QStringList>
#include <QVector>

// Everything trx7150-bridge is told, from its command line and its
// configuration file, checked before anything is opened: each problem is
// one line of words naming the option (or the file's line) it came from.
class BridgeSettings
{
public:
    struct Controller {
        QString name;    // its topic level
        QString host;    // dotted IPv4, as the library takes it
        int port = 0;
    };

    // One setting as written: its key (the long option without "--"), its
    // value and where it was written ("--site", "bridge.conf line 4").
    struct Entry {
        QString key;
        QString value;
        QString origin;
    };

    enum class Request { Run, Help, Version };

    static constexpr int minIntervalMs = 20;
    static constexpr int maxIntervalMs = 60000;
    static constexpr int defaultIntervalMs = 500;
    static constexpr int minHeartbeatS = 1;
    static constexpr int maxHeartbeatS = 3600;
    static constexpr int defaultHeartbeatS = 30;
    static constexpr int maxControllers = 1000;

    QString brokerHost;  // IPv4, IPv6 (without brackets) or a host name
    int brokerPort = 0;
    QString site;
    QVector<Controller> controllers;
    QString user;
    QString passwordFile;
    QString caFile;
    QString certFile;
    QString keyFile;
    int intervalMs = defaultIntervalMs;
    int heartbeatS = defaultHeartbeatS;

    // Splits the command line (without the program's name) into entries;
    // --config FILE goes to *configPath. False with the problem in *error.
    static bool parseArguments(const QStringList &args, QVector<Entry> *entries, QString *configPath,
                               Request *request, QString *error);
    // Reads a configuration file's text ("key = value" lines, '#' comments;
    // the keys are the long options' names) into entries; fileName only
    // names the lines in errors.
    static bool parseConfig(const QString &text, const QString &fileName, QVector<Entry> *entries,
                            QString *error);
    // Checks the entries and fills settings. The command line's values win
    // over the file's; controllers given on the command line replace the
    // file's list.
    static bool fromEntries(const QVector<Entry> &fileEntries, const QVector<Entry> &argumentEntries,
                            BridgeSettings *settings, QString *error);

    // HOST:PORT of a controller: dotted IPv4 and a port from 1 to 65535.
    static bool readControllerAddress(const QString &text, QString *host, int *port);
    // HOST:PORT of the broker: IPv4, [IPv6] or a host name.
    static bool readBrokerAddress(const QString &text, QString *host, int *port);

    // "HOST:PORT" as written for the broker (IPv6 in brackets).
    QString brokerAddress() const;
};

#endif
