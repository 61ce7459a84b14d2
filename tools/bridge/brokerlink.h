#ifndef TRX7150_BRIDGE_BROKERLINK_H
#define TRX7150_BRIDGE_BROKERLINK_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct mosquitto;

// The bridge's one connection to the MQTT broker, on a thread of its own.
// Every message is retained and the latest of each topic is kept: it is sent
// at once while the broker is connected, and the whole kept state is sent
// again each time the connection is made (after a broker restart the
// retained topics are back at once). The connection is made again after
// 0.5 s, 1 s, 2 s, 4 s, then every 5 s while the broker is away. The link
// subscribes to nothing: no message from the broker ever reaches the bridge.
class BrokerLink
{
public:
    struct Options {
        QString host;
        int port = 0;
        QString clientId;
        QString user;          // none when empty
        QByteArray password;   // sent with the user; never written anywhere
        QString caFile;        // TLS when set
        QString certFile;      // client certificate and its key, optional
        QString keyFile;
        QString willTopic;     // the broker publishes "down" there (retained)
                               // when the bridge is lost without a goodbye
        int keepAliveS = 30;
    };

    explicit BrokerLink(const Options &options);
    ~BrokerLink();
    BrokerLink(const BrokerLink &) = delete;
    BrokerLink &operator=(const BrokerLink &) = delete;

    // Sets the connection up and starts its thread; false with the reason
    // (a TLS file that cannot be used, for example).
    bool start(QString *error);
    // Keeps payload as topic's retained message and sends it when connected.
    // Any thread. qos 0 or 1.
    void publish(const QByteArray &topic, const QByteArray &payload, int qos);
    // Publishes the last messages (qos 1, retained), waits up to timeoutMs
    // for the broker to acknowledge them, disconnects cleanly (the will is
    // not published) and ends the thread.
    void finish(const QVector<QPair<QByteArray, QByteArray>> &lastMessages, int timeoutMs);

    bool connected() const;

private:
    struct Kept {
        QByteArray payload;
        int qos = 0;
    };
    struct Outgoing {
        QByteArray topic;
        QByteArray payload;
        int qos = 0;
    };

    void run();
    void send(const QByteArray &topic, const QByteArray &payload, int qos);
    // Sends what waits in the outbox; whether there was anything.
    bool sendOutbox();
    bool waitMs(int ms); // false when finishing was asked meanwhile
    void connectionMade();
    void connectionFailed(const QString &reason);
    void sayGoodbye();

    static void onConnect(mosquitto *, void *self, int code);
    static void onPublish(mosquitto *, void *self, int mid);
    static void onLog(mosquitto *, void *self, int level, const char *text);
    // The last error libmosquitto logged, taken (TLS failures are only told
    // there); words with it in brackets.
    QString takeLibraryError();
    QString withDetail(const QString &words);

    const Options m_options;
    const QString m_address;
    mosquitto *m_mosq = nullptr;
    std::thread m_thread;

    mutable std::mutex m_mutex; // m_kept, m_outbox, m_parked, m_connected, m_finishing, m_last
    std::condition_variable m_wake;
    std::map<QByteArray, Kept> m_kept;
    // Messages of the controllers' threads for the network thread's next
    // turn, which comes within 5 ms while messages come; while it is parked
    // (waiting with nothing to send) the next message goes out at once.
    std::vector<Outgoing> m_outbox;
    bool m_parked = false;
    bool m_connected = false;
    bool m_finishing = false;
    QVector<QPair<QByteArray, QByteArray>> m_last;
    int m_finishTimeoutMs = 0;

    // Failure words of the connection attempt, set by onConnect on a refusal.
    QString m_refusal;
    QString m_lastLoggedFailure;

    std::mutex m_logMutex;
    QString m_lastLibraryError;

    std::mutex m_ackMutex;
    std::set<int> m_unacknowledged;
};

#endif
