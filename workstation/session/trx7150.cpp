#include "trx7150.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegistry, "trx.trx7150", QtWarningMsg)
#define TRACE qCDebug(lcRegistry).nospace().noquote() << "[trx7150:" << __func__ << ":" << __LINE__ << "] "

namespace {
// Touched only from the user-interface thread.
QList<int> &openIdList()
{
    static QList<int> ids;
    return ids;
}
} // namespace

TRX7150::TRX7150(QObject *parent) : QObject(parent)
{
    openIdList().clear();
}

TRX7150::~TRX7150()
{
    TRACE << "ids still open: " << openIdList().size();
    // The connections stay open until the process ends; the sessions'
    // workers end here (stops still pending are tried once more).
    qDeleteAll(m_opening);
    qDeleteAll(m_sessions);
}

int TRX7150::open(int id, const char *addr, int port)
{
    if (addr == nullptr)
        return -8;
    if (m_sessions.contains(id) || m_opening.contains(id))
        return -4;
    auto *session = new ControllerSession(id, QString::fromLatin1(addr), port);
    m_opening.insert(id, session);
    connect(session, &ControllerSession::opened, this,
            [this, session](int code) { sessionOpened(session, code); });
    session->start();
    return 0;
}

void TRX7150::sessionOpened(ControllerSession *session, int code)
{
    const int id = session->id();
    m_opening.remove(id);
    if (code != 0) {
        TRACE << "open " << id << " failed: " << code;
        session->deleteLater();
        emit opened(id, code);
        return;
    }
    m_sessions.insert(id, session);
    openIdList().append(id);
    TRACE << "open ids: " << openIdList().size();
    connect(session, &ControllerSession::linkStateChanged, this,
            [this, id](ControllerSession::LinkState state) { emit linkStateChanged(id, state); });
    emit sessionAdded(id, session);
    emit opened(id, 0);
}

int TRX7150::close(int id)
{
    ControllerSession *session = m_sessions.value(id);
    if (session == nullptr)
        return -2;
    const int result = session->close();
    if (result != 0) {
        // A failed close leaves the device connected as far as the
        // workstation is concerned: it stays usable and can be closed again.
        TRACE << "close " << id << " failed: " << result;
        session->restartAfterFailedClose();
        return result;
    }
    m_sessions.remove(id);
    openIdList().removeOne(id);
    emit sessionRemoved(id);
    delete session;
    return result;
}

ControllerSession *TRX7150::session(int id) const
{
    return m_sessions.value(id);
}

QList<int> TRX7150::openIds()
{
    return openIdList();
}

void TRX7150::run() {}
