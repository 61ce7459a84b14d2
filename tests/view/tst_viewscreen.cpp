// The device view as the operator meets it: refused actions that say why,
// program names that survive the way to the controller and back, and the
// curve page's pause and export.
#include <QtTest>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include <memory>

#include "speedcurve.h"
#include "trx7150.h"
#include "trx7150view.h"
#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

namespace {

constexpr int kDeviceId = 0;
// Ceiling in milliseconds, not a fixed delay: the waits below end as soon as their condition
// holds, so only a failing run takes this long.
constexpr int kWaitMs = 15000;

// One debugMessage emission as makeView() records it. The colour is kept because the tests expect
// red for refusals and failures.
struct Message
{
    QString text;
    QColor color;
};

// A view whose export question is answered by the test.
class TestView : public TRX7150View
{
public:
    // Set this before clicking pbCurveExport; the click gets it back as the operator's answer.
    QString exportPath;
    QString suggested;

protected:
    // Returns at once, so an export click runs through to its message without a dialog to answer.
    QString askCurveExportPath(const QString &proposal) override
    {
        suggested = proposal;
        return exportPath;
    }
};

} // namespace

// One simulator and one registry serve all tests, while each test or data row builds its own view
// and destroys it on return. The slots ending in _data supply the rows for the slot of the same
// name, and init() runs before every row.
class TestViewScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void twoAxisMoveNeedsTwoAxes_data();
    void twoAxisMoveNeedsTwoAxes();
    void programNameTravelsEndToEnd_data();
    void programNameTravelsEndToEnd();
    void newRefusesNameThatDoesNotFitTheSlot_data();
    void newRefusesNameThatDoesNotFitTheSlot();
    void unsavedProgramsAreAskedAbout_data();
    void unsavedProgramsAreAskedAbout();
    void curvesPauseAndExport();

private:
    std::unique_ptr<TestView> makeView();
    bool waitFor(const QString &text);
    // Whether a request with this command code carried exactly these name bytes.
    bool sent(int code, const QByteArray &name) const
    {
        for (const auto &request : m_server.requests()) {
            const QByteArray raw(reinterpret_cast<const char *>(request.data()), int(request.size()));
            // Byte 1 is the command code and the name starts at byte 2; byte 0 is not compared.
            // Since the whole rest must match, padding or a terminator after the name would count
            // as a different name. The cast keeps codes above 0x7F from comparing as negative
            // numbers.
            if (raw.size() >= 2 && quint8(raw[1]) == code && raw.mid(2) == name)
                return true;
        }
        return false;
    }
    // Whether the simulated controller holds a program of that name (UTF-8).
    bool storedOnController(const QString &name)
    {
        bool found = false;
        const std::string wanted = name.toUtf8().toStdString();
        m_server.withController([&](trxsim::Controller &c) {
            for (const auto &program : c.programs())
                found = found || program.name == wanted;
        });
        return found;
    }
    QStringList texts() const;
    // The name is a Qt object name. findChild() returns null if no child has it, so renaming a
    // button in the view means renaming it here too.
    QPushButton *button(TRX7150View *view, const char *name) const
    {
        return view->findChild<QPushButton *>(QLatin1String(name));
    }

    trxsim::SimulatorServer m_server;
    // Owned by this class: created in initTestCase(), deleted in cleanupTestCase(). The views only
    // get the pointer, and they are gone by then.
    TRX7150 *m_registry = nullptr;
    QList<Message> m_messages;
};

void TestViewScreen::initTestCase()
{
    // The program runs with UTF-8 as the locale's codec (paths, names).
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    std::string error;
    // Port 0 lets the system choose a free port, so a port in use elsewhere does not matter;
    // m_server.port() tells open() which one it became.
    QVERIFY2(m_server.start("127.0.0.1", 0, &error), error.c_str());
    m_registry = new TRX7150;
    // The spy has to exist before open() is called, or an early signal would be missed. A return
    // value of 0 from open() does not settle the matter: the signal's second argument must be 0 as
    // well.
    QSignalSpy opened(m_registry, &TRX7150::opened);
    QCOMPARE(m_registry->open(kDeviceId, "127.0.0.1", m_server.port()), 0);
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().at(1).toInt(), 0);
}

// Undoes initTestCase() in reverse, so the device is closed while the simulator is still there to
// talk to.
void TestViewScreen::cleanupTestCase()
{
    m_registry->close(kDeviceId);
    delete m_registry;
    m_server.stop();
}

void TestViewScreen::init()
{
    ControllerSession *session = m_registry->session(kDeviceId);
    QVERIFY(session);
    QTRY_COMPARE_WITH_TIMEOUT(session->linkState(), ControllerSession::LinkState::Connected, kWaitMs);
    // Traffic left over from the previous row has to finish before the lists are cleared below;
    // otherwise its requests and messages would be counted for the next row.
    QVERIFY(session->waitForIdle(kWaitMs));
    m_messages.clear();
    m_server.clearRequests();
}

std::unique_ptr<TestView> TestViewScreen::makeView()
{
    auto view = std::make_unique<TestView>();
    view->initPages();
    view->setDeviceInfo(kDeviceId, m_registry);
    view->createSpeedCurve();
    view->createPosCurve();
    view->setObjectName(QStringLiteral("TRX7150-%1").arg(kDeviceId));
    // Connected last, so messages from the set-up calls above are not recorded and a test may
    // compare the complete list. The object name set before it is TRX7150-0, the prefix
    // curvesPauseAndExport() expects in the proposed file name.
    QObject::connect(view.get(), &TRX7150View::debugMessage, this,
                     [this](const QString &text, const QColor &color) { m_messages.append({text, color}); });
    return view;
}

QStringList TestViewScreen::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out << m.text;
    return out;
}

// Returns at once if the text has already been recorded since the last clear, so it cannot tell a
// new message from an older equal one. The text must match in full. qWait() keeps the event loop
// running between looks, without which the awaited signals would not be delivered.
bool TestViewScreen::waitFor(const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    while (!texts().contains(text) && clock.elapsed() < kWaitMs)
        QTest::qWait(20);
    return texts().contains(text);
}

// Covers no axis and one axis, for the line and for the arc. The 0 in the expected texts is
// kDeviceId.
void TestViewScreen::twoAxisMoveNeedsTwoAxes_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");

    const QString line = QStringLiteral("Controller: 0 2-Axis Line Not Started: tick two of X, Y and Z");
    const QString arc = QStringLiteral("Controller: 0 2-Axis Arc Not Started: tick two of X, Y and Z");
    QTest::newRow("line, none") << QStringList() << "pb2LineStart_2" << line;
    QTest::newRow("line, only Y") << QStringList{"cbY2Line_2"} << "pb2LineStart_2" << line;
    QTest::newRow("arc, only Z") << QStringList{"cbZ2Arc_2"} << "pb2ArcStart_2" << arc;
    QTest::newRow("arc, none") << QStringList() << "pb2ArcStart_2" << arc;
}

void TestViewScreen::twoAxisMoveNeedsTwoAxes()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, start);
    QFETCH(QString, message);

    auto view = makeView();
    for (const QString &name : ticked)
        view->findChild<QAbstractButton *>(name)->setChecked(true);
    // Drops what the view sent while it was being set up, so that the loop at the end judges the
    // time from the click on.
    m_server.clearRequests();
    button(view.get(), start.toLatin1().constData())->click();
    // A move command sent by mistake needs time to reach the simulator; looking at the requests
    // before the session is idle could miss it.
    QVERIFY(m_registry->session(kDeviceId)->waitForIdle(kWaitMs));
    // Comparing the whole list also proves that the refusal is reported once and nothing else is
    // said.
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_messages.first().color, QColor(Qt::red));
    // Reads only: status records, and the parameters the view reads by
    // itself for the soft limits when its controller connects.
    for (const auto &request : m_server.requests())
        QVERIFY2(request[1] == 0x03 || request[1] == 0x12, qPrintable(QString::number(request[1])));
}

void TestViewScreen::programNameTravelsEndToEnd_data()
{
    // The last row is the longest: eight Chinese characters at 3 bytes each make 24, the letter a
    // makes 25, and the extension brings the stored name to 29 bytes.
    QTest::addColumn<QString>("name");
    QTest::newRow("umlaut") << QStringLiteral("Prüfteil");
    QTest::newRow("Chinese and a dash") << QStringLiteral("进给-2");
    QTest::newRow("fills the slot") << QStringLiteral("进给进给进给进给a"); // 25 bytes + ".elo"
}

// Download, list, Start, Stop and Del with a name that is not ASCII: one
// encoding (UTF-8) all the way.
void TestViewScreen::programNameTravelsEndToEnd()
{
    QFETCH(QString, name);
    // The controller, its list and the requests use the name with the extension, while
    // createNewFile() takes it without.
    const QString stored = name + QStringLiteral(".elo");

    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->createNewFile(name);
    auto *programs = view->findChild<QTabWidget *>(QStringLiteral("programTab"));
    QCOMPARE(programs->count(), 1);
    // The program gets a line, is saved to a scratch folder, translated and then downloaded; each
    // step works on the result of the one before.
    button(view.get(), "pbNewLine")->click();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    view->saveCurrentFile(dir.path());
    button(view.get(), "pbTranslateFile")->click();
    // Checked without waiting: translation must have reported by the time click() returns, whereas
    // the download below goes over the link and needs waitFor().
    QVERIFY2(texts().contains(QStringLiteral("Compile Success, Please Download")), qPrintable(texts().join('\n')));

    button(view.get(), "pbDownloadFile")->click();
    QVERIFY2(waitFor(QStringLiteral("Download Success")), qPrintable(texts().join('\n')));
    QVERIFY(storedOnController(stored));

    // Listed under the same name, read back as UTF-8.
    auto *list = view->findChild<QComboBox *>(QStringLiteral("cbFileList"));
    QTRY_VERIFY_WITH_TIMEOUT(list->findText(stored) >= 0, kWaitMs);

    m_server.clearRequests();
    button(view.get(), "pbStartAutoRun")->click();
    QVERIFY2(waitFor(QStringLiteral("Start Success")), qPrintable(texts().join('\n')));
    // Prüfteil.elo must arrive as 13 bytes, because ü takes two in UTF-8; a Latin-1 name would
    // have 12 and not match.
    QVERIFY(sent(0x15, stored.toUtf8()));
    button(view.get(), "pbStopAutoRun")->click();
    QVERIFY2(waitFor(QStringLiteral("Stop Success")), qPrintable(texts().join('\n')));

    list->setCurrentIndex(list->findText(stored));
    m_server.clearRequests();
    // "Del" asks first, naming the program; the operator says yes.
    QString asked;
    // The timer is set before the click because the question blocks inside click(). Its own event
    // loop then fires the timer, which reads the text and presses Yes. If no message box is open,
    // asked stays empty and the check after the click fails.
    QTimer::singleShot(0, view.get(), [&asked]() {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    button(view.get(), "pbCloseFile")->click();
    QVERIFY2(asked.contains(stored), qPrintable(asked));
    QVERIFY2(waitFor(QStringLiteral("Delete Success")), qPrintable(texts().join('\n')));
    QVERIFY(sent(0x18, stored.toUtf8()));
    // The list is refreshed some time after the success message, so its entry is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(list->findText(stored) < 0, kWaitMs);
    QVERIFY(!storedOnController(stored));
}

// The limit is 25 bytes of UTF-8, not characters. The two umlaut rows show it: both names have 13
// characters, but 13 umlauts take 26 bytes and are refused, while 12 umlauts and an a take 25 and
// pass.
void TestViewScreen::newRefusesNameThatDoesNotFitTheSlot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("25 ASCII bytes") << QString(25, QLatin1Char('a')) << true;
    QTest::newRow("26 ASCII bytes") << QString(26, QLatin1Char('a')) << false;
    QTest::newRow("9 Chinese characters, 27 bytes") << QString(9, QChar(0x8FDB)) << false;
    QTest::newRow("13 umlauts, 26 bytes") << QString(13, QChar(0xFC)) << false;
    QTest::newRow("12 umlauts and a, 25 bytes") << QString(12, QChar(0xFC)) + QLatin1Char('a') << true;
}

void TestViewScreen::newRefusesNameThatDoesNotFitTheSlot()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    auto view = makeView();
    view->createNewFile(name);
    auto *programs = view->findChild<QTabWidget *>(QStringLiteral("programTab"));
    QCOMPARE(programs->count(), accepted ? 1 : 0);
    // An accepted name opens a tab without a word; a refused one opens none and gives exactly one
    // message. The return ends this row only.
    if (accepted) {
        QVERIFY(m_messages.isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.startsWith(QStringLiteral("Program name %1 is too long for the controller").arg(name)),
             qPrintable(m_messages.first().text));
}

void TestViewScreen::unsavedProgramsAreAskedAbout_data()
{
    // The answer is the caption of the button to press, goOn the expected result of
    // askToSaveAll(), and savedAfter whether no unsaved program is left. Discard lets the caller
    // go on but leaves the program marked as unsaved.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<bool>("savedAfter");
    QTest::newRow("Cancel keeps everything") << "Cancel" << false << false;
    QTest::newRow("Discard goes on") << "Discard" << true << false;
    QTest::newRow("Save writes the program") << "Save" << true << true;
}

void TestViewScreen::unsavedProgramsAreAskedAbout()
{
    QFETCH(QString, answer);
    QFETCH(bool, goOn);
    QFETCH(bool, savedAfter);

    auto view = makeView();
    QTemporaryDir dir;
    view->createNewFile(QStringLiteral("kept"));
    view->saveCurrentFile(dir.path());
    view->createNewFile(QStringLiteral("edited"));
    view->saveCurrentFile(dir.path());
    // The new line lands in the program created last, so "kept" stays saved and the question has
    // to name "edited" alone.
    button(view.get(), "pbNewLine")->click();
    QCOMPARE(view->unsavedPrograms(), QStringList{"edited"});

    QStringList asked;
    QTimer::singleShot(0, this, [&asked, answer]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked << box->text();
        for (QAbstractButton *b : box->buttons()) {
            // A caption may carry a keyboard mnemonic such as &Save, so the ampersand is removed
            // before comparing.
            if (b->text().remove(QLatin1Char('&')) == answer)
                b->click();
        }
    });
    QCOMPARE(view->askToSaveAll(), goOn);
    // Zero here means that no message box was open when the timer fired.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("edited")), qPrintable(asked.first()));
    QCOMPARE(view->unsavedPrograms().isEmpty(), savedAfter);
    // Whatever the answer, asking closes no tab.
    QCOMPARE(view->findChild<QTabWidget *>(QStringLiteral("programTab"))->count(), 2);
}

void TestViewScreen::curvesPauseAndExport()
{
    auto view = makeView();
    // All fields start at zero and only the X speed is set. 20.5 has an exact float
    // representation, so the exported text can be compared literally.
    machine_status record{};
    record.real_speed[0] = 20.5f;
    view->refreshMachineData(record);
    // Reference for the steps below: the count must stay the same while paused and grow by one
    // with the first record after resuming.
    const int before = view->speedCurve()->samples(0).size();

    QPushButton *pause = button(view.get(), "pbCurvePause");
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Resume Curves"));
    view->refreshMachineData(record);
    QCOMPARE(view->speedCurve()->samples(0).size(), before);
    // Still the one sample from before the pause, so the single button holds both curves.
    QCOMPARE(view->posCurve()->samples(0).size(), 1);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause Curves"));
    view->refreshMachineData(record);
    QCOMPARE(view->speedCurve()->samples(0).size(), before + 1);

    QTemporaryDir dir;
    view->exportPath = dir.filePath(QStringLiteral("speed.csv"));
    button(view.get(), "pbCurveExport")->click();
    QCOMPARE(view->suggested, QStringLiteral("TRX7150-0-speed.csv"));
    QFile file(view->exportPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting at the line feed leaves the carriage return of a CRLF line end on each line.
    QCOMPARE(lines.first(), QByteArray("time_s,X,Y,Z\r"));
    // The time in the first column is left open; the leading comma ties 20.5 to the X column.
    QVERIFY(lines.at(1).contains(",20.5,0,0"));
    QCOMPARE(texts().last(), QStringLiteral("Curve Exported, File Path：") + view->exportPath);

    // A folder that does not exist: said, in red.
    view->exportPath = dir.filePath(QStringLiteral("no/such.csv"));
    button(view.get(), "pbCurveExport")->click();
    QVERIFY(texts().last().startsWith(QStringLiteral("Curve Export Fail, File Path：") + view->exportPath));
    QCOMPARE(m_messages.last().color, QColor(Qt::red));
}

// Supplies main() with the QApplication that widgets need. The moc file has to be included after
// it because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestViewScreen)
#include "tst_viewscreen.moc"
