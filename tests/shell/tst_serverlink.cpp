/*
 * Drives the main window through its menu actions, settings dialog and console, and checks what
 * reaches a real TCP server on the local host. Before each test the stored settings are emptied
 * and a new server starts listening. Most tests then fill in the settings, log in, wait for the
 * log line and type into the console, which makes the window send its login record. The bytes are
 * read from the server's end of the link and compared with a record built here by hand.
 */
#include "connectserver.h"
#include "console.h"
#include "serversettingsdialog.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

using namespace ShellTest;

class TestServerLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginRecordBytes_data();
    void loginRecordBytes();
    void consoleLinesSendTheLoginRecord();
    void twoLoginsInARow();
    void failedLoginThenLogin();
    void loginAgainAfterServerDroppedLink();
    void consoleLineWithoutLinkSendsNothing();
    void loginWithoutAddressOpensSettings();
    void settingsRefuseOverlongFields_data();
    void settingsRefuseOverlongFields();
    void passwordIsNeverWritten();

private:
    void configure(MainWindow &window, const QString &address, int port, const QString &user,
                   const QString &password);
    QByteArray receive(int size);

    // Created in init() and deleted in cleanup(), so each test and each data row has its own
    // server and port.
    QTcpServer *m_server = nullptr;
    // Stays null until receive() accepts a connection. From then on the test object owns the
    // socket, and cleanup() deletes it.
    QTcpSocket *m_peer = nullptr;
};

// Cuts or zero-pads the text to exactly 32 bytes: "op" becomes 2 bytes followed by 30 zeros, while
// 40 bytes lose their last 8.
static QByteArray field(const QByteArray &text)
{
    QByteArray bytes = text.left(32);
    bytes.append(QByteArray(32 - bytes.size(), '\0'));
    return bytes;
}

// Layout: 8 fixed bytes, user at offset 8, password at offset 40, 4 fixed bytes at offset 72 and
// 32 zeros from offset 76, which makes 108 bytes.
static QByteArray expectedRecord(const QByteArray &user, const QByteArray &password)
{
    return QByteArray::fromHex("daef452378563412") + field(user) + field(password)
           + QByteArray::fromHex("01000000") + QByteArray(32, '\0');
}

void TestServerLink::init()
{
    // Confirmed settings outlive the window that stored them, so without this an address from an
    // earlier test would be loaded into the next one.
    QSettings().clear();
    m_server = new QTcpServer;
    // Port 0 lets the system pick a free port; the tests read it back with serverPort().
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_peer = nullptr;
}

void TestServerLink::cleanup()
{
    delete m_peer;
    m_peer = nullptr;
    delete m_server;
    m_server = nullptr;
}

// Fills the settings dialog the way the operator does and confirms it.
void TestServerLink::configure(MainWindow &window, const QString &address, int port, const QString &user,
                               const QString &password)
{
    action(window, "actionServerSettings")->trigger();
    ServerSettingsDialog *dialog = window.serverSettingsDialog();
    QVERIFY(dialog->isVisible());
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerAddress"))->setText(address);
    dialog->findChild<QSpinBox *>(QStringLiteral("sbServerPort"))->setValue(port);
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerUser"))->setText(user);
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerPassword"))->setText(password);
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();
    // The dialog closes only when it accepts the input, so this helper suits valid settings only.
    QVERIFY(!dialog->isVisible());
}

// Waits until the server's accepted peer has delivered exactly `size` bytes.
QByteArray TestServerLink::receive(int size)
{
    // Only the first call accepts a connection. Later calls go on reading from the same socket, so
    // a test can fetch several records in a row from one link.
    if (!m_peer) {
        if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(5000))
            return QByteArray();
        m_peer = m_server->nextPendingConnection();
        // Detaches the socket from the server, which would otherwise delete it as its child.
        m_peer->setParent(nullptr);
    }
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (data.size() < size && timer.elapsed() < 5000) {
        // The window runs in this same thread, so its pending events must be handled here while
        // the test waits for data.
        QCoreApplication::processEvents();
        if (m_peer->bytesAvailable() == 0)
            m_peer->waitForReadyRead(50);
        // Reading no more than is still missing leaves surplus bytes in the socket, where a caller
        // can detect them. After five seconds the result may be shorter than asked for.
        data += m_peer->read(size - data.size());
    }
    return data;
}

// Return ends the line, so an empty string sends the Return key alone.
static void typeLine(MainWindow &window, const char *keys)
{
    auto *console = window.findChild<Console *>();
    QVERIFY(console);
    QTest::keyClicks(console, QLatin1String(keys));
    QTest::keyClick(console, Qt::Key_Return);
}

void TestServerLink::loginRecordBytes_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << QByteArray("op") << QByteArray("pw") << expectedRecord("op", "pw");
    QTest::newRow("empty") << QByteArray() << QByteArray() << expectedRecord("", "");
    const QByteArray full(32, 'u');
    // The expected bytes are put together without field() for the user, to show that the password
    // starts directly after the 32nd user byte.
    QTest::newRow("32-byte user fills its field without a zero")
        << full << QByteArray("p") << QByteArray::fromHex("daef452378563412") + full + field("p")
               + QByteArray::fromHex("01000000") + QByteArray(32, '\0');
    QTest::newRow("longer texts do not overrun")
        << QByteArray(40, 'a') << QByteArray(40, 'b') << expectedRecord(QByteArray(32, 'a'), QByteArray(32, 'b'));
}

void TestServerLink::loginRecordBytes()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, expected);
    // Guards the test's own expectation: 8 + 32 + 32 + 4 + 32 = 108.
    QCOMPARE(expected.size(), 108);
    QCOMPARE(ConnectServer::loginRecord(user, password).toHex(), expected.toHex());
}

void TestServerLink::consoleLinesSendTheLoginRecord()
{
    MainWindow window;
    configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("operator"),
              QStringLiteral("secret"));
    action(window, "actionLogin")->trigger();
    // The login finishes later through the event loop, so the comparison is retried until the line
    // appears.
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));

    // Whatever the line says, the same record goes out; an empty line too.
    typeLine(window, "hello");
    QCOMPARE(receive(108).toHex(), expectedRecord("operator", "secret").toHex());
    typeLine(window, "");
    QCOMPARE(receive(108).toHex(), expectedRecord("operator", "secret").toHex());
    // Both records, 216 bytes, have been read by now; anything left would mean that a line sent
    // more than one record.
    QCOMPARE(m_peer->bytesAvailable(), 0);
}

void TestServerLink::twoLoginsInARow()
{
    MainWindow window;
    configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("a"), QString());
    action(window, "actionLogin")->trigger();
    // The attempt does not hold the window: a second login while it runs is
    // refused at once, and the first one still succeeds.
    action(window, "actionLogin")->trigger();
    // Compared without a retry, since no events may run in between: the refusal has to be logged
    // before trigger() returns.
    QCOMPARE(lastLogLine(window), QStringLiteral("Log in Server Failed"));
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));
    action(window, "actionLogin")->trigger();
    const QStringList lines = logLines(window);
    // In order: the second login refused while the first was running, the first one succeeding,
    // and the third refused because the link is already up.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({"Log in Server Failed", "Log in Server Success", "Log in Server Failed"}));
    // The first link is still the one in use.
    typeLine(window, "x");
    QCOMPARE(receive(108).toHex(), expectedRecord("a", "").toHex());
    // receive() has taken the one expected connection, so another one waiting here would come from
    // a refused login.
    QVERIFY(!m_server->hasPendingConnections());
}

void TestServerLink::failedLoginThenLogin()
{
    // Listening briefly and closing again yields a port number on which nothing answers.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    MainWindow window;
    configure(window, QStringLiteral("127.0.0.1"), closedPort, QStringLiteral("a"), QString());
    action(window, "actionLogin")->trigger();
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Failed"));

    // The same window is used again, so this also shows that a failed attempt does not block the
    // next one.
    configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("a"), QString());
    action(window, "actionLogin")->trigger();
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));
}

void TestServerLink::loginAgainAfterServerDroppedLink()
{
    MainWindow window;
    configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("a"), QString());
    action(window, "actionLogin")->trigger();
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));
    QVERIFY(m_server->hasPendingConnections() || m_server->waitForNewConnection(5000));
    // Taken directly rather than through receive(), so m_peer stays null and the later receive()
    // accepts the new link instead of this dropped one.
    QTcpSocket *first = m_server->nextPendingConnection();
    first->close();

    // Once the workstation has noticed the drop, logging in again opens a new link.
    // Until then the link still counts as connected and the login fails.
    bool loggedIn = false;
    QElapsedTimer timer;
    timer.start();
    while (!loggedIn && timer.elapsed() < 5000) {
        action(window, "actionLogin")->trigger();
        // Runs the event loop so that the window can notice the drop and a started attempt can
        // finish before the log is read.
        QTest::qWait(50);
        loggedIn = lastLogLine(window) == QStringLiteral("Log in Server Success");
    }
    QVERIFY(loggedIn);
    typeLine(window, "x");
    QCOMPARE(receive(108).size(), 108);
}

void TestServerLink::consoleLineWithoutLinkSendsNothing()
{
    MainWindow window;
    configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("a"), QString());
    // Counted after the settings are confirmed, so the comparison covers only the console line and
    // the logout, neither of which may log anything without a link.
    const int linesBefore = logLines(window).size();
    typeLine(window, "x");
    action(window, "actionLogout")->trigger();
    QCOMPARE(logLines(window).size(), linesBefore);

    action(window, "actionLogin")->trigger();
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));
    action(window, "actionLogout")->trigger();
    QVERIFY(m_server->hasPendingConnections() || m_server->waitForNewConnection(5000));
    QTcpSocket *peer = m_server->nextPendingConnection();
    typeLine(window, "x");
    // Nothing signals that data will not come, so a fixed wait gives stray bytes time to arrive.
    QTest::qWait(100);
    QCOMPARE(peer->bytesAvailable(), 0);
}

void TestServerLink::loginWithoutAddressOpensSettings()
{
    MainWindow window;
    QVERIFY(!window.serverSettingsDialog()->isVisible());
    // init() emptied the settings, so there is no address to connect to and the login brings up
    // the dialog instead.
    action(window, "actionLogin")->trigger();
    QVERIFY(window.serverSettingsDialog()->isVisible());
    QCOMPARE(window.serverSettingsDialog()->findChild<QSpinBox *>(QStringLiteral("sbServerPort"))->value(),
             8088);
    QVERIFY(!logLines(window).contains(QStringLiteral("Log in Server Success")));
    QVERIFY(!m_server->hasPendingConnections());
}

void TestServerLink::settingsRefuseOverlongFields_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("32-byte user and password") << QString(32, 'u') << QString(32, 'p') << true;
    QTest::newRow("33-byte user") << QString(33, 'u') << QString() << false;
    QTest::newRow("33-byte password") << QString() << QString(33, 'p') << false;
    // Two bytes per character once encoded.
    QTest::newRow("16 two-byte characters") << QString(16, QChar(0xe9)) << QString() << true;
    // These 17 characters take 34 bytes, so the row fails if the limit of 32 is applied to
    // characters instead of encoded bytes.
    QTest::newRow("17 two-byte characters") << QString(17, QChar(0xe9)) << QString() << false;
}

void TestServerLink::settingsRefuseOverlongFields()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    // The dialog is filled in by hand because configure() demands that it closes, which the
    // refused rows must not do.
    MainWindow window;
    action(window, "actionServerSettings")->trigger();
    ServerSettingsDialog *dialog = window.serverSettingsDialog();
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerAddress"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerUser"))->setText(user);
    dialog->findChild<QLineEdit *>(QStringLiteral("leServerPassword"))->setText(password);
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();

    // Accepted input closes the dialog, shows no message and is stored. Refused input leaves it
    // open with a message and stores nothing.
    QCOMPARE(!dialog->isVisible(), accepted);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lbMessage"))->text().isEmpty(), accepted);
    QCOMPARE(QSettings().contains(QStringLiteral("server/serverAddress")), accepted);
}

void TestServerLink::passwordIsNeverWritten()
{
    const QString password = QStringLiteral("pw-9f31c");
    {
        // The inner scope destroys this window before the file is read, so anything saved on
        // closing is covered too.
        MainWindow window;
        configure(window, QStringLiteral("127.0.0.1"), m_server->serverPort(), QStringLiteral("kept"),
                  password);
    }
    QSettings settings;
    // Writes pending changes to disk, since the test reads the file itself and not the values held
    // in memory.
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Finding the user name proves that the right file was read and had been written; otherwise
    // the missing password would prove nothing.
    QVERIFY(stored.contains("kept"));
    QVERIFY(!stored.contains(password.toLatin1()));

    // A new run has address, port and user back, but no password.
    MainWindow window;
    action(window, "actionLogin")->trigger();
    QTRY_COMPARE(lastLogLine(window), QStringLiteral("Log in Server Success"));
    typeLine(window, "x");
    // The password field must be 32 zeros, as the new window was never given one.
    QCOMPARE(receive(108).toHex(), expectedRecord("kept", "").toHex());
}

SHELL_TEST_MAIN(TestServerLink)
#include "tst_serverlink.moc"
