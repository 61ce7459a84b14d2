#ifndef TRX7150_BRIDGE_CONTROLLERPOLLER_H
#define TRX7150_BRIDGE_CONTROLLERPOLLER_H

#include "bridgesettings.h"
#include "topicnames.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>

class BrokerLink;

// One controller, on a thread of its own (library calls on one id block for
// up to the reply time-out, so a silent controller delays no other): opens
// it through the library, reads its status every interval and publishes the
// status when it changes and at least every heartbeat, the link when it
// goes up or down, and the job events. A controller that is away is opened
// again after 0.5 s, 1 s, 2 s, 4 s, then every 5 s. It only reads: no call
// that moves, switches or stores anything is ever made.
class ControllerPoller
{
public:
    ControllerPoller(int deviceId, const BridgeSettings::Controller &controller, const TopicNames &topics,
                     int intervalMs, int heartbeatS, BrokerLink *broker);
    ~ControllerPoller();
    ControllerPoller(const ControllerPoller &) = delete;
    ControllerPoller &operator=(const ControllerPoller &) = delete;

    void start();
    // Asks the thread to end and cuts short a library call it is waiting in.
    void requestStop();
    void join();

    QByteArray linkTopic() const { return m_linkTopic; }

private:
    void run();
    bool waitMs(int ms); // false when the stop was asked meanwhile
    void setLink(bool up, const QString &why);
    QString label() const;

    const int m_id;
    const BridgeSettings::Controller m_controller;
    const QByteArray m_statusTopic;
    const QByteArray m_linkTopic;
    const QByteArray m_jobTopic;
    const int m_intervalMs;
    const int m_heartbeatS;
    BrokerLink *const m_broker;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;

    int m_link = -1; // -1 not yet known, 0 down, 1 up
    QString m_lastFailure;
};

#endif
