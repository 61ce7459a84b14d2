#include "brokerlink.h"

#include "backoff.h"
#include "bridgelog.h"

#include <mosquitto.h>

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection attempt may take until the broker has answered it.
constexpr auto kAnswerWait = std::chrono::seconds(10);
constexpr int kLoopWaitMs = 100;
// While messages come, the network thread sends them in turns this far
// apart rather than waking for each one.
constexpr int kTurnMs = 5;

// Words for a libmosquitto result, without its full stop.
QString resultWords(int code)
{
    if (code == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString words = QString::fromUtf8(mosquitto_strerror(code));
    if (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return words;
}

// Words for the broker's refusal of a connection (its CONNACK code).
QString refusalWords(int code)
{
    switch (code) {
    case 1: return QStringLiteral("refused the connection: it does not speak this protocol version (MQTT 3.1.1)");
    case 2: return QStringLiteral("refused the connection: the client id is not accepted");
    case 3: return QStringLiteral("refused the connection: the server is unavailable");
    case 4: return QStringLiteral("refused the connection: bad user name or password");
    case 5: return QStringLiteral("refused the connection: not authorised (wrong user name or password?)");
    default: return QStringLiteral("refused the connection: %1").arg(QString::fromUtf8(mosquitto_connack_string(code)));
    }
}

// The key of a client certificate is never asked for interactively.
int noPassphrase(char *, int, int, void *)
{
    return 0;
}

} // namespace

BrokerLink::BrokerLink(const Options &options)
    : m_options(options)
    , m_address(options.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(options.host).arg(options.port)
                                                         : QStringLiteral("%1:%2").arg(options.host).arg(options.port))
{
}

BrokerLink::~BrokerLink()
{
    if (m_thread.joinable())
        finish({}, 0);
    if (m_mosq)
        mosquitto_destroy(m_mosq);
}

bool BrokerLink::start(QString *error)
{
    static const int initialised = mosquitto_lib_init();
    if (initialised != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the MQTT client library did not start: %1").arg(resultWords(initialised));
        return false;
    }
    m_mosq = mosquitto_new(m_options.clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        *error = QStringLiteral("the MQTT client could not be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The network is ours; a controller's thread publishes only the first
    // message after a quiet spell, which wakes us (see publish()).
    mosquitto_threaded_set(m_mosq, true);
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Status messages are small and frequent: without this each would wait
    // for the broker's delayed acknowledgement of the one before (up to
    // 40 ms).
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &BrokerLink::onConnect);
    mosquitto_publish_callback_set(m_mosq, &BrokerLink::onPublish);
    mosquitto_log_callback_set(m_mosq, &BrokerLink::onLog);

    int rc = MOSQ_ERR_SUCCESS;
    if (!m_options.user.isEmpty()) {
        rc = mosquitto_username_pw_set(m_mosq, m_options.user.toUtf8().constData(),
                                       m_options.password.isEmpty() ? nullptr : m_options.password.constData());
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("the user name cannot be used: %1").arg(resultWords(rc));
            return false;
        }
    }
    if (!m_options.caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(m_options.caFile);
        const QByteArray cert = QFile::encodeName(m_options.certFile);
        const QByteArray key = QFile::encodeName(m_options.keyFile);
        rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                               key.isEmpty() ? nullptr : key.constData(), &noPassphrase);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("TLS cannot be set up with CA file '%1'%2: %3")
                         .arg(m_options.caFile,
                              cert.isEmpty() ? QString()
                                             : QStringLiteral(", certificate '%1' and key '%2'").arg(m_options.certFile, m_options.keyFile),
                              resultWords(rc));
            return false;
        }
    }
    const QByteArray will = m_options.willTopic.toUtf8();
    if (!will.isEmpty()) {
        rc = mosquitto_will_set(m_mosq, will.constData(), 4, "down", 1, true);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("the last will cannot be set: %1").arg(resultWords(rc));
            return false;
        }
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void BrokerLink::publish(const QByteArray &topic, const QByteArray &payload, int qos)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kept[topic] = Kept{payload, qos};
        if (!m_connected || m_finishing)
            return;
        if (!m_parked) {
            // The network thread takes it on its next turn, with the others.
            m_outbox.push_back(Outgoing{topic, payload, qos});
            return;
        }
        m_parked = false;
    }
    // The network thread waits with nothing to send: this message goes out
    // at once and wakes it. Sent outside the lock, so that the controllers'
    // threads do not queue behind each other; each topic has one writer,
    // whose messages leave in order, and a connection made meanwhile sends
    // what was kept (this payload or a newer one), never an older one after
    // it.
    send(topic, payload, qos);
}

void BrokerLink::send(const QByteArray &topic, const QByteArray &payload, int qos)
{
    const int rc = mosquitto_publish(m_mosq, nullptr, topic.constData(), payload.size(), payload.constData(), qos, true);
    qCDebug(lcBridge) << "publish" << topic << payload.size() << "bytes:" << mosquitto_strerror(rc);
}

bool BrokerLink::sendOutbox()
{
    std::vector<Outgoing> outgoing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        outgoing.swap(m_outbox);
    }
    for (const Outgoing &o : outgoing)
        send(o.topic, o.payload, o.qos);
    return !outgoing.empty();
}

bool BrokerLink::connected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

void BrokerLink::finish(const QVector<QPair<QByteArray, QByteArray>> &lastMessages, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
        m_last = lastMessages;
        m_finishTimeoutMs = timeoutMs;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool BrokerLink::waitMs(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finishing; });
}

void BrokerLink::onConnect(mosquitto *, void *self, int code)
{
    auto *link = static_cast<BrokerLink *>(self);
    if (code == 0)
        link->connectionMade();
    else
        link->m_refusal = refusalWords(code);
}

void BrokerLink::onLog(mosquitto *, void *self, int level, const char *text)
{
    // libmosquitto says what went wrong with TLS only here ("OpenSSL
    // Error[0]: ... certificate verify failed").
    if (!(level & MOSQ_LOG_ERR) || !text)
        return;
    auto *link = static_cast<BrokerLink *>(self);
    std::lock_guard<std::mutex> lock(link->m_logMutex);
    link->m_lastLibraryError = QString::fromUtf8(text);
}

QString BrokerLink::takeLibraryError()
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    QString text;
    text.swap(m_lastLibraryError);
    return text;
}

void BrokerLink::onPublish(mosquitto *, void *self, int mid)
{
    auto *link = static_cast<BrokerLink *>(self);
    std::lock_guard<std::mutex> lock(link->m_ackMutex);
    link->m_unacknowledged.erase(mid);
}

void BrokerLink::connectionMade()
{
    int sent = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = true;
        // What waited in the outbox is kept, in its latest form.
        m_outbox.clear();
        // The broker may have lost every retained message (a restart without
        // persistence): the whole latest state goes again.
        for (const auto &entry : m_kept) {
            if (mosquitto_publish(m_mosq, nullptr, entry.first.constData(), entry.second.payload.size(),
                                  entry.second.payload.constData(), entry.second.qos, true)
                == MOSQ_ERR_SUCCESS)
                ++sent;
        }
    }
    m_lastLoggedFailure.clear();
    BridgeLog::line(QStringLiteral("broker %1: connected%2, %3 retained topics published")
                        .arg(m_address, m_options.caFile.isEmpty() ? QString() : QStringLiteral(" (TLS)"))
                        .arg(sent));
}

void BrokerLink::connectionFailed(const QString &reason)
{
    // Said once until something changes, not at every attempt.
    if (reason == m_lastLoggedFailure)
        return;
    m_lastLoggedFailure = reason;
    BridgeLog::line(QStringLiteral("broker %1: %2; trying again (every 5 s at the most)").arg(m_address, reason));
}

void BrokerLink::sayGoodbye()
{
    QVector<QPair<QByteArray, QByteArray>> last;
    int timeoutMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        last = m_last;
        timeoutMs = m_finishTimeoutMs;
    }
    for (const auto &message : last) {
        int mid = 0;
        if (mosquitto_publish(m_mosq, &mid, message.first.constData(), message.second.size(), message.second.constData(),
                              1, true)
            == MOSQ_ERR_SUCCESS) {
            std::lock_guard<std::mutex> lock(m_ackMutex);
            m_unacknowledged.insert(mid);
        }
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_ackMutex);
            if (m_unacknowledged.empty())
                break;
        }
        if (Clock::now() >= deadline || mosquitto_loop(m_mosq, 20, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    bool acknowledged = false;
    {
        std::lock_guard<std::mutex> lock(m_ackMutex);
        acknowledged = m_unacknowledged.empty();
    }
    // A clean disconnect: the broker drops the will.
    mosquitto_disconnect(m_mosq);
    const auto flushDeadline = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < flushDeadline && mosquitto_loop(m_mosq, 20, 1) == MOSQ_ERR_SUCCESS) {
    }
    BridgeLog::line(QStringLiteral("broker %1: disconnected%2").arg(m_address,
        acknowledged ? QString() : QStringLiteral(" (the last link messages were not all acknowledged)")));
}

QString BrokerLink::withDetail(const QString &words)
{
    const QString detail = takeLibraryError();
    return detail.isEmpty() ? words : QStringLiteral("%1 (%2)").arg(words, detail);
}

void BrokerLink::run()
{
    Backoff backoff;
    const QByteArray host = m_options.host.toUtf8();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_finishing)
                return;
        }
        m_refusal.clear();
        takeLibraryError();
        int rc = mosquitto_connect_async(m_mosq, host.constData(), m_options.port, m_options.keepAliveS);
        if (rc != MOSQ_ERR_SUCCESS) {
            connectionFailed(QStringLiteral("cannot be reached: %1").arg(withDetail(resultWords(rc))));
            if (!waitMs(backoff.next()))
                return;
            continue;
        }
        const auto attempt = Clock::now();
        bool wasConnected = false;
        // When messages last went out: within a turn of it, the thread comes
        // back in turns instead of waiting to be woken.
        auto lastSent = Clock::now() - std::chrono::seconds(1);
        QString reason;
        for (;;) {
            int waitMs = kLoopWaitMs;
            bool parked = false;
            {
                // Nothing lately: wait for the socket, and let the next
                // message wake us (never with one left in the outbox, which
                // would then go out after a newer one). Otherwise come back
                // after a short turn for what the controllers' threads leave
                // meanwhile.
                std::lock_guard<std::mutex> lock(m_mutex);
                parked = m_connected && m_outbox.empty() && Clock::now() - lastSent >= std::chrono::milliseconds(kTurnMs);
                m_parked = parked;
                if (m_connected && !parked)
                    waitMs = kTurnMs;
            }
            rc = mosquitto_loop(m_mosq, waitMs, 1);
            const int savedErrno = errno;
            bool finishing = false, isConnected = false, woken = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                finishing = m_finishing;
                isConnected = m_connected;
                woken = parked && !m_parked; // a message went out at once
                m_parked = false;
            }
            if (rc == MOSQ_ERR_SUCCESS && isConnected && (sendOutbox() || woken))
                lastSent = Clock::now();
            if (isConnected && !wasConnected) {
                wasConnected = true;
                backoff.reset();
            }
            if (finishing) {
                if (isConnected && rc == MOSQ_ERR_SUCCESS) {
                    sendOutbox();
                    sayGoodbye();
                } else {
                    mosquitto_disconnect(m_mosq);
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                m_connected = false;
                return;
            }
            if (rc != MOSQ_ERR_SUCCESS) {
                errno = savedErrno;
                reason = !m_refusal.isEmpty() ? m_refusal
                         : rc == MOSQ_ERR_CONN_LOST && !wasConnected ? QStringLiteral("cannot be reached: the connection was closed")
                                                                     : QStringLiteral("cannot be reached: %1").arg(withDetail(resultWords(rc)));
                break;
            }
            if (!isConnected && Clock::now() - attempt > kAnswerWait) {
                reason = QStringLiteral("no answer within %1 s").arg(std::chrono::seconds(kAnswerWait).count());
                mosquitto_disconnect(m_mosq);
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connected = false;
            m_parked = false;
            m_outbox.clear(); // kept, and sent again on the next connection
        }
        if (wasConnected) {
            m_lastLoggedFailure.clear();
            BridgeLog::line(QStringLiteral("broker %1: connection lost (%2); connecting again")
                                .arg(m_address, QString(reason).remove(QStringLiteral("cannot be reached: "))));
        } else {
            connectionFailed(reason);
        }
        if (!waitMs(backoff.next()))
            return;
    }
}
