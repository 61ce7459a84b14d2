#ifndef CONNECTSERVER_H
#define CONNECTSERVER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// The one TCP link to the remote server.
class ConnectServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int LoginRecordSize = 108;

    explicit ConnectServer(QObject *parent = nullptr);
    ~ConnectServer() override;

    // Starts connecting and returns at once: 0 when the attempt is under way
    // (loginFinished() follows), -2 while a link is connected or being made.
    int connectToServer(const QString &host, int port);
    // -1 when not connected, 0 otherwise.
    int disconnectFromServer();
    // -1 for null data or a link that is not connected; else the write result.
    qint64 sendData(const char *data, qint64 length);
    bool isConnected() const;

    // The 108-byte login record: two markers, user and password each in a
    // zero-padded 32-byte field (longer texts are cut), the value 1, zeros.
    static QByteArray loginRecord(const QByteArray &user, const QByteArray &password);

    // How long an attempt may take before it counts as failed.
    static constexpr int ConnectTimeoutMs = 1000;

signals:
    // The end of an attempt: 0 connected, -1 no connection within the time.
    void loginFinished(int result);

public slots:
    void readData();

private:
    void attemptEnded(int result);

    QTcpSocket *m_socket;
    QTimer *m_connectTimer;
};

#endif
