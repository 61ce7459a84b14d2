/*
 * Keeps one TCP socket to the remote server, reports the outcome of a connection attempt and
 * builds the login record. connectToServer() starts a timer along with the socket, and the running
 * timer marks an attempt that has not reported yet; attemptEnded() stops it and emits
 * loginFinished(). Nothing here sends the record: the caller passes it to sendData() once
 * connected. Data that arrives goes only to the trace.
 */
#include "connectserver.h"

#include "serversettings.h"
#include "shelltrace.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cstring>

Q_LOGGING_CATEGORY(lcConnectServer, "trx.connectserver", QtWarningMsg)
#define TRACE SHELL_TRACE(lcConnectServer, "connectserver")

namespace {
constexpr quint32 MarkerA = 0x2345efda;
constexpr quint32 MarkerB = 0x12345678;
// With 32-byte fields the user starts at byte 8, the password at 40 and the value at 72; bytes 76
// to 107 stay zero.
constexpr int UserOffset = 8;
constexpr int PasswordOffset = UserOffset + ServerSettings::FieldSize;
constexpr int ValueOffset = PasswordOffset + ServerSettings::FieldSize;
constexpr qint32 LoginValue = 1;
} // namespace

ConnectServer::ConnectServer(QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket), m_connectTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(ConnectTimeoutMs);
    QObject::connect(m_connectTimer, &QTimer::timeout, this, [this] { attemptEnded(-1); });
    QObject::connect(m_socket, &QTcpSocket::connected, this, [this] { attemptEnded(0); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // An error after the attempt has ended, such as the server dropping the link, is no login
        // result.
        if (m_connectTimer->isActive())
            attemptEnded(-1);
    });
}

ConnectServer::~ConnectServer()
{
    if (m_socket->isOpen())
        m_socket->close();
    delete m_socket;
}

bool ConnectServer::isConnected() const
{
    // The state is asked, not isOpen(), because a dropped link can still be open for reading.
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

int ConnectServer::connectToServer(const QString &host, int port)
{
    // A link the server has dropped stays open for reading; let it go so
    // that logging in again works.
    if (m_socket->isOpen() && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->close();
    // Still open here means connected or connecting, as connectToHost() opens the socket at once.
    if (m_socket->isOpen())
        return -2;
    // A failed attempt leaves this connection in place; without the unique type the next one would
    // make readData() run twice per signal.
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &ConnectServer::readData,
                     Qt::UniqueConnection);
    // Started before connecting, because attemptEnded() drops a result that comes while the timer
    // is not running.
    m_connectTimer->start();
    m_socket->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
    return 0;
}

void ConnectServer::attemptEnded(int result)
{
    if (!m_connectTimer->isActive())
        return; // reported already
    // Stopped before the abort, so signals the abort may raise are not taken for another result.
    m_connectTimer->stop();
    if (result != 0) {
        // Leave the socket closed so that the next attempt starts afresh.
        m_socket->abort();
    }
    TRACE << "login attempt: " << result;
    emit loginFinished(result);
}

int ConnectServer::disconnectFromServer()
{
    if (!m_socket->isOpen())
        return -1;
    m_socket->close();
    QObject::disconnect(m_socket, &QTcpSocket::readyRead, this, &ConnectServer::readData);
    return 0;
}

qint64 ConnectServer::sendData(const char *data, qint64 length)
{
    if (!data || !isConnected())
        return -1;
    return m_socket->write(data, length);
}

QByteArray ConnectServer::loginRecord(const QByteArray &user, const QByteArray &password)
{
    // Zeroed first: this supplies the padding of short texts and the tail of the record.
    char bytes[LoginRecordSize] = {};
    qToLittleEndian<quint32>(MarkerA, bytes);
    qToLittleEndian<quint32>(MarkerB, bytes + 4);
    // A text of 32 bytes or more fills its field with no terminating zero.
    std::memcpy(bytes + UserOffset, user.constData(),
                static_cast<size_t>(qMin(user.size(), ServerSettings::FieldSize)));
    std::memcpy(bytes + PasswordOffset, password.constData(),
                static_cast<size_t>(qMin(password.size(), ServerSettings::FieldSize)));
    qToLittleEndian<qint32>(LoginValue, bytes + ValueOffset);
    return QByteArray(bytes, LoginRecordSize);
}

void ConnectServer::readData()
{
    const QByteArray data = m_socket->readAll();
    TRACE << "hex: " << data.toHex();
    // The text is traced up to the first zero byte, or whole if there is none.
    const int zero = data.indexOf('\0');
    TRACE << "text: " << QString::fromUtf8(zero < 0 ? data : data.left(zero));
}
