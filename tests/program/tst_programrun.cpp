// End to end: a program written in the editor is compiled, downloaded to the
// in-process simulator, listed, started, stopped and deleted; the simulated
// axes end where the program sends them.
#include "controllersession.h"
#include "functiontable.h"
#include "programpage.h"
#include "programtable.h"

#include <trx7150dll.h>
#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

struct Status
{
    int result = -100;
    machine_status record{};
    QStringList names() const
    {
        QStringList out;
        for (const auto &slot : record.file_name) {
            const QString name = QString::fromUtf8(slot, int(strnlen(slot, sizeof slot)));
            if (!name.isEmpty())
                out << name;
        }
        return out;
    }
    bool automatic() const { return (record.device_status & 0x2u) != 0; }
};

Status readStatus(int id)
{
    Status s;
    s.result = TRX7150_Get_Machine_Status(id, &s.record);
    return s;
}

// Whether any request received holds bytes.
bool sentBytes(const trxsim::SimulatorServer &server, const QByteArray &bytes)
{
    for (const auto &request : server.requests()) {
        const QByteArray raw(reinterpret_cast<const char *>(request.data()), int(request.size()));
        if (raw.contains(bytes))
            return true;
    }
    return false;
}

// A session on the simulator whose results reach the page the way the
// device view passes them on.
std::unique_ptr<ControllerSession> openSession(int id, quint16 port, ProgramPage &page)
{
    auto session = std::make_unique<ControllerSession>(id, QStringLiteral("127.0.0.1"), port);
    QObject::connect(session.get(), &ControllerSession::transferFinished, &page,
                     [&page](int, int code, bool cancelled) { page.downloadFinished(code, cancelled); });
    QObject::connect(session.get(), &ControllerSession::commandFinished, &page,
                     [&page](ControllerSession::Command command, int code) {
                         page.programCommandFinished(int(command), code);
                     });
    QSignalSpy opened(session.get(), &ControllerSession::opened);
    session->start();
    if (!opened.wait(10000) || opened.first().first().toInt() != 0)
        return nullptr;
    return session;
}

// The page with the operator's answer to "Del" given beforehand.
class RunPage : public ProgramPage
{
public:
    using ProgramPage::ProgramPage;
    bool deleteAnswer = true;
    QStringList deleteAsked;

protected:
    bool askDeleteStored(const QString &name) override
    {
        deleteAsked << name;
        return deleteAnswer;
    }
};

bool sentCommand(const trxsim::SimulatorServer &server, uint8_t code)
{
    for (const auto &request : server.requests()) {
        if (request.size() >= 2 && request[1] == code)
            return true;
    }
    return false;
}

} // namespace

class TstProgramRun : public QObject
{
    Q_OBJECT

private slots:
    void writtenCompiledDownloadedAndRun();
    void pathInLocalEncodingNamesInUtf8();
};

void TstProgramRun::writtenCompiledDownloadedAndRun()
{
    trxsim::SimulatorServer server;
    std::string error;
    QVERIFY2(server.start("127.0.0.1", 0, &error), error.c_str());
    server.setClockRunning(false);   // the test moves the clock
    const int id = 3;

    QTabWidget tabs;
    QComboBox files;
    RunPage page(&tabs, &files, &tabs);
    QStringList messages;
    QObject::connect(&page, &ProgramPage::debugMessage, &page,
                     [&messages](const QString &text, const QColor &) { messages << text; });
    std::unique_ptr<ControllerSession> session = openSession(id, server.port(), page);
    QVERIFY(session);

    // Chooser position, then Para1-Para4 as the operator types them.
    struct Line
    {
        int position;
        QStringList paras;
    };
    const QVector<Line> program = {
        {1, {"0", "100", "1000", "1000"}},   // Set Single Para, X
        {1, {"1", "100", "1000", "1000"}},   // Set Single Para, Y
        {3, {"100", "1000", "1000", ""}},    // Set Line Para
        {6, {"3", "10", "5", "0"}},          // Start Single Abs: X 10, Y 5
        {15, {"0", "1", "2", ""}},           // Wait Axis Done
        {8, {"3", "20", "15", ""}},          // Start 2Line Inter to X 20, Y 15
        {15, {"0", "1", "2", ""}},           // Wait Axis Done
        {23, {"2", "1", "", ""}},            // Local Output Op: output 2 on
    };
    page.createNewFile("e2e");
    ProgramTable *table = page.currentTable();
    QVERIFY(table);
    for (int r = 0; r < program.size(); ++r) {
        page.newLine();
        table->setCurrentCell(r, 0);
        // What the function editor stores when an entry of its list is taken.
        uint16_t code = 0;
        QVERIFY(FunctionTable::codeOfPosition(program[r].position, code));
        table->model()->setData(table->model()->index(r, 0), FunctionTable::labelOfPosition(program[r].position));
        QCOMPARE(table->functionCode(r), code);
        for (int c = 0; c < 4; ++c)
            table->model()->setData(table->model()->index(r, c + 1), program[r].paras[c]);
        table->setCurrentCell(-1, -1);
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    page.saveCurrentFile(dir.path());
    page.compile();
    QVERIFY2(messages.contains("Compile Success, Please Download"), qPrintable(messages.join('\n')));
    messages.clear();
    QSignalSpy progress(session.get(), &ControllerSession::transferProgress);
    QVERIFY(page.download(session.get()));
    QVERIFY(session->waitForIdle());
    QCOMPARE(messages, QStringList{"Download Success"});
    QVERIFY(!progress.isEmpty());
    const qint64 size = QFileInfo(table->program().compiledPath()).size();
    QCOMPARE(progress.last(), (QList<QVariant>{size, size}));

    // Listed by the controller; the view fills cbFileList from this list.
    Status status = readStatus(id);
    QCOMPARE(status.result, 0);
    QVERIFY2(status.names().contains("e2e.elo"), qPrintable(status.names().join(',')));

    server.clearRequests();
    page.startAutoRun(session.get());   // not listed yet: said, nothing started
    QVERIFY(session->waitForIdle());
    QVERIFY(!sentCommand(server, 0x15));
    QCOMPARE(messages.last(), QString("Program e2e.elo Is Not On The Controller, Download It First"));

    // Two tabs open and another program chosen in the list: Start and Del
    // act on the program the list shows, not on the current tab's.
    page.createNewFile("second");
    tabs.setCurrentIndex(0);
    files.addItem("other.elo");
    files.addItems(status.names());
    QCoreApplication::processEvents();   // the list offers the tab's program
    QCOMPARE(files.currentText(), QString("e2e.elo"));
    files.setCurrentText("other.elo");   // the operator chooses another
    page.startAutoRun(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(sentBytes(server, "other.elo"));
    QVERIFY(!sentBytes(server, "e2e.elo"));
    server.clearRequests();
    page.deleteAnswer = false;   // asked, and the operator says no
    page.deleteStoredProgram(session.get());
    QVERIFY(session->waitForIdle());
    QCOMPARE(page.deleteAsked, QStringList{"other.elo"});
    QVERIFY(!sentBytes(server, "other.elo"));
    page.deleteAnswer = true;
    page.deleteStoredProgram(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(sentBytes(server, "other.elo"));
    QVERIFY(!sentBytes(server, "e2e.elo"));
    QVERIFY(readStatus(id).names().contains("e2e.elo"));

    // Chosen in the list, the downloaded program runs.
    files.setCurrentText("e2e.elo");
    server.clearRequests();
    messages.clear();
    page.startAutoRun(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(sentCommand(server, 0x15));
    QVERIFY(sentBytes(server, "e2e.elo"));
    QVERIFY(readStatus(id).automatic());

    bool running = true;
    for (int tick = 0; tick < 600 && running; ++tick) {
        server.advanceClock(0.1);
        server.withController([&running](trxsim::Controller &c) { running = c.programRunning(); });
    }
    QVERIFY2(!running, "the program ends within 60 s of simulated time");
    status = readStatus(id);
    QCOMPARE(status.result, 0);
    QVERIFY(!status.automatic());
    QVERIFY2(qAbs(status.record.real_pos[0] - 20.0f) < 1e-3f, qPrintable(QString::number(status.record.real_pos[0])));
    QVERIFY2(qAbs(status.record.real_pos[1] - 15.0f) < 1e-3f, qPrintable(QString::number(status.record.real_pos[1])));
    QVERIFY2(qAbs(status.record.real_pos[2]) < 1e-3f, qPrintable(QString::number(status.record.real_pos[2])));
    bool output2 = false;
    server.withController([&output2](trxsim::Controller &c) { output2 = c.output(2); });
    QVERIFY(output2);

    // "Stop" ends a running program.
    page.startAutoRun(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(readStatus(id).automatic());
    page.stopAutoRun(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(!readStatus(id).automatic());

    // "Del" removes it from the controller and asks for the list again.
    QSignalSpy changed(&page, &ProgramPage::storedProgramsChanged);
    files.setCurrentText("e2e.elo");
    page.deleteStoredProgram(session.get());
    QVERIFY(session->waitForIdle());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!readStatus(id).names().contains("e2e.elo"));
    // Start, Stop and Del each say that they succeeded.
    QCOMPARE(messages, QStringList({"Start Success", "Start Success", "Stop Success", "Delete Success"}));

    QCOMPARE(session->close(), 0);
    server.stop();
}

void TstProgramRun::pathInLocalEncodingNamesInUtf8()
{
    // The program sets the locale codec to UTF-8 at start-up.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    trxsim::SimulatorServer server;
    std::string error;
    QVERIFY2(server.start("127.0.0.1", 0, &error), error.c_str());
    const int id = 4;

    QTabWidget tabs;
    QComboBox files;
    RunPage page(&tabs, &files, &tabs);
    QStringList messages;
    QObject::connect(&page, &ProgramPage::debugMessage, &page,
                     [&messages](const QString &text, const QColor &) { messages << text; });
    std::unique_ptr<ControllerSession> session = openSession(id, server.port(), page);
    QVERIFY(session);

    // A folder whose name is not Latin-1 text: the library must get the
    // path's bytes as the file system knows them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Größe-进给"));
    QVERIFY(QDir().mkdir(folder));
    page.createNewFile("enc");
    page.newLine();
    page.saveCurrentFile(folder);
    page.compile();
    QVERIFY2(messages.contains("Compile Success, Please Download"), qPrintable(messages.join('\n')));
    messages.clear();
    QVERIFY(page.download(session.get()));
    QVERIFY(session->waitForIdle());
    QCOMPARE(messages, QStringList{"Download Success"});
    // With no program tab open, "Start" runs the one chosen in the list.
    page.removeFileTab(0);

    // Stored names go out as UTF-8, the encoding of the download's name.
    const QByteArray utf8("pr\xC3\xBC" "f.elo");
    files.addItem(QStringLiteral("prüf.elo"));
    files.setCurrentIndex(0);   // nothing is chosen until the operator chooses
    server.clearRequests();
    page.startAutoRun(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(sentBytes(server, utf8));
    server.clearRequests();
    page.deleteStoredProgram(session.get());
    QVERIFY(session->waitForIdle());
    QVERIFY(sentBytes(server, utf8));

    QCOMPARE(session->close(), 0);
    server.stop();
}

QTEST_MAIN(TstProgramRun)
#include "tst_programrun.moc"
