#ifndef TRX7150_H
#define TRX7150_H

#include <QHash>
#include <QList>
#include <QObject>

#include "controllersession.h"
#include "trx7150dll.h"

// The single point through which controller connections are opened and
// closed: one ControllerSession per open device id. Opening runs on the
// session's worker, so open() returns at once and opened() tells the result.
class TRX7150 : public QObject
{
    Q_OBJECT
public:
    explicit TRX7150(QObject *parent = nullptr);
    ~TRX7150() override;

    // Starts opening `id`; 0 when the attempt is under way (opened() follows),
    // -4 when a session with this id exists already, -8 for a null address.
    int open(int id, const char *addr, int port);
    // Closes the session's connection and deletes the session; the library's
    // result. On a failure (-1/-2 when the library no longer knew the id)
    // the session stays, reopens its link and the id stays open. -2 when no
    // session has this id.
    int close(int id);

    // The session of `id` once its connection is open, otherwise null.
    ControllerSession *session(int id) const;
    // True while some open attempt has not reported yet.
    bool isOpening() const { return !m_opening.isEmpty(); }

    // The ids opened through any registry, in opening order.
    static QList<int> openIds();

signals:
    void opened(int id, int code);
    void sessionAdded(int id, ControllerSession *session);
    // Sent before the session is deleted.
    void sessionRemoved(int id);
    // Every change of a session's link after its first connection.
    void linkStateChanged(int id, ControllerSession::LinkState state);
    // Offered for a background status reader; nothing emits it.
    void machinePara(int id, machine_status r);

public slots:
    void run();

private:
    void sessionOpened(ControllerSession *session, int code);

    QHash<int, ControllerSession *> m_opening;
    QHash<int, ControllerSession *> m_sessions;
};

#endif
