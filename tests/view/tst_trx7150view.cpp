/*
 * Drives the TRX7150View widget against a controller simulator that runs in the same process and
 * checks both ends: the request frames the simulator received and the texts, colours and enabled
 * states the view shows. One simulator, one registry and one open connection serve the whole run,
 * while nearly all tests build their own view through makeView(). A typical test fills fields with
 * apply(), presses buttons with perform(), which lets the session go idle after each action, and
 * compares commands() with frames built by hand. init() restores the link and empties the logs
 * before a test, but axis positions and pauses carry over, so tests that move axes call
 * waitAxesIdle().
 */
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <cstring>
#include <memory>

#include "heldtime.h"
#include "newfile.h"
#include "speedcurve.h"
#include "trx7150.h"
#include "trx7150dll.h"
#include "drawpage.h"
#include "trx7150view.h"
#include "trxsim/controller.h"
#include "trxsim/simulatorserver.h"

namespace {

// The id opened once in initTestCase() and shared by the tests. It also shows up in what they
// compare: the texts start with "Controller: 0", and makeView() names the view "TRX7150-0".
constexpr int kDeviceId = 0;
constexpr int kClosedId = 77; // never opened
// Upper bound for waits that end as soon as their condition holds, so a passing run does not spend
// it. It has to stay well above the reply wait of 300 ms, since a test may sit through several
// timeouts and a reconnect: 15000 ms leaves room for 50 such waits.
constexpr int kWaitMs = 15000;
// The library's reply wait in this test: a silent controller is noticed quickly.
constexpr int kReplyWaitMs = 300;
using Fault = trxsim::SimulatorServer::Fault;

// Request frames of the controller protocol, built by hand from the layout
// (head 0x01, code, little-endian fields).
class Frame
{
public:
    // Appends the two leading bytes that all requests share. Frame(0x07).byte(0).byte(1) therefore
    // gives 01 07 00 01, and byte 1 of a recorded request is the code that the filters in this
    // test look at.
    explicit Frame(quint8 code) { m_bytes.append(char(0x01)).append(char(code)); }
    // Narrows the value to eight bits, so only 0 to 255 goes out as given; axis numbers, masks,
    // modes and levels used here all fit. Returning the frame itself allows the fields to be
    // chained in wire order.
    Frame &byte(int value)
    {
        m_bytes.append(char(quint8(value)));
        return *this;
    }
    // Emits the bits of the IEEE float from the lowest byte up by shifting, so the result does not
    // depend on the byte order of the host. 12.5 has the bits 0x41480000 and is appended as 00 00
    // 48 41. The copy through memcpy avoids reading a float through an integer pointer.
    Frame &real(float value)
    {
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // Appends a block exactly as it lies in memory. It suits records that travel as their C
    // struct, such as device_para after code 0x13; padding and unused bytes are part of the
    // comparison then, so the caller must have zeroed the record first.
    Frame &raw(const void *data, int size)
    {
        m_bytes.append(static_cast<const char *>(data), size);
        return *this;
    }
    // Lets the builder functions below return a chain of calls directly as a QByteArray. Inside a
    // braced Frames list the tests write QByteArray(Frame(...)) to make the conversion explicit.
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The last byte tells the kinds of move apart: the tests expect 2 for an absolute move and 1 for a
// relative one. A held jog is also mode 1, with a target of 99999 or -99999, so it runs until a
// stop frame follows. The frame is 2 + 1 + 16 + 1 = 20 bytes long.
QByteArray jogFrame(int axis, float pos, float speed, float acc, float dec, int mode)
{
    return Frame(0x04).byte(axis).real(pos).real(speed).real(acc).real(dec).byte(mode);
}
// The closing byte is 1, the same value waitAxesIdle() hands to TRX7150_Stop_Single_Axis(). A
// group stop is a run of these frames, one per axis, in ascending axis order.
QByteArray stopFrame(int axis) { return Frame(0x07).byte(axis).byte(1); }
QByteArray homeFrame(int axis, float speed, float acc, float fall, int dir)
{
    return Frame(0x06).byte(axis).real(speed).real(acc).real(fall).byte(dir);
}
// The mask has one bit per axis: X is 1, Y is 2, Z is 4. X+Z is therefore 5 and Y+Z is 6. The
// targets a and b belong to the first and second selected axis, not to X and Y as such: with mask
// 6, a is the Y target.
QByteArray line2Frame(int mask, float a, float b, float speed, float acc, float dec)
{
    return Frame(0x0F).byte(mask).real(a).real(b).real(speed).real(acc).real(dec);
}
// All three axes take part, so nothing has to be selected and the mask byte is 0 here, not 7.
QByteArray line3Frame(float x, float y, float z, float speed, float acc, float dec)
{
    return Frame(0x11).byte(0).real(x).real(y).real(z).real(speed).real(acc).real(dec);
}
// Mask and target order follow line2Frame(); ca and cb are the centre on the same two axes and r
// is the radius. The tests expect direction 1 with cb2ArcDir clear and 2 with it ticked.
QByteArray arcFrame(int mask, float a, float b, float ca, float cb, float r, float speed, float acc,
                    float dec, int dir)
{
    return Frame(0x10).byte(mask).real(a).real(b).real(ca).real(cb).real(r).real(speed).real(acc).real(dec).byte(dir);
}
QByteArray pauseFrame(int axis) { return Frame(0x19).byte(axis); }
QByteArray resumeFrame(int axis) { return Frame(0x1A).byte(axis); }
QByteArray outputFrame(int output, int level) { return Frame(0x0B).byte(output).byte(level); }

using Frames = QList<QByteArray>;

// One emitted debugMessage.
struct Message
{
    QString text;
    QColor color;
};

} // namespace

// Makes the frame list usable as a test data column, which stores its cells as QVariant. The macro
// has to stand at global scope, hence its place after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Frames)

class TestTrx7150View : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order of declaration. initTestCase() and cleanupTestCase()
    // frame the whole run, init() comes before each test function and again before each of its
    // data rows, and a slot ending in _data supplies the rows for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void constructionSettings();
    void pageTitlesAndIndicators();
    void withoutRegistryNothingIsSent();
    void statusRecordIsShown_data();
    void statusRecordIsShown();
    void programListFollowsStatus();
    void storedProgramChoice_data();
    void storedProgramChoice();
    void startAfterRestartActsOnNothing();
    void statusRowAndFailedRefresh();
    void registryIsKeptOnceGiven();
    void refreshShowsSimulatorState();
    void aboutShowsVersions();
    void buttonsSendTheirCommand_data();
    void buttonsSendTheirCommand();
    void pauseTogglesAlternate_data();
    void pauseTogglesAlternate();
    void pauseTogglesArePerView();
    void jogStopsWhenPressIsInterrupted_data();
    void jogStopsWhenPressIsInterrupted();
    void failedCommandsAreReported_data();
    void failedCommandsAreReported();
    void parameterRoundTrip();
    void parameterDownloadRefusesBadIp_data();
    void parameterDownloadRefusesBadIp();
    void firmwareUpdate_data();
    void firmwareUpdate();
    void curvesAreFedByRefresh();
    void programPageIsWired();
    void drawingImportAsksBeforeOverwriting_data();
    void drawingImportAsksBeforeOverwriting();
    void absoluteMoveEndsAtTarget();
    void twoAxisLineEndsAtTargets();
    void hiddenViewShowsNewestRecordWhenShown();
    void controlsFollowTheLink();
    void allStopFromEveryPage_data();
    void allStopFromEveryPage();
    void escapeInCellEditorIsNotAllStop();
    void stopWhileLinkIsDownIsSentWhenItReturns();
    void runawayJogIsStoppedWhenLinkReturns();
    void unreadableFieldsSendNothing_data();
    void unreadableFieldsSendNothing();
    void groupStopStopsEveryAxisOfItsGroup_data();
    void groupStopStopsEveryAxisOfItsGroup();
    void programStopWhileLinkIsDownGoesFirst();
    void interpolationTargetsAreLabelledByAxes();
    void escapeInEveryEditor_data();
    void escapeInEveryEditor();
    void controlsHaveAccessibleNames();
    void readoutsGoStaleWhileLinkIsDown();
    void disabledControlsLookDisabled_data();
    void disabledControlsLookDisabled();
    void everyAxisPanelDrivesItsOwnAxis_data();
    void everyAxisPanelDrivesItsOwnAxis();
    void pagesFollowAReopenedConnection();
    void readoutsLineUp();

private:
    // The caller owns the view. A view destroyed at the end of its test also leaves the shared
    // session, which lives on in the registry for the next one.
    std::unique_ptr<TRX7150View> makeView(bool withRegistry = true, int id = kDeviceId);
    Frames commands() const; // requests other than status reads
    void waitAxesIdle();
    // Lets the session finish what the view asked of it and deliver the results.
    void settle();
    // Runs the event loop until the shared session reports the given state, so queued link changes
    // can be delivered while it waits.
    void waitForLink(ControllerSession::LinkState state);
    static void apply(TRX7150View *view, const QString &setup);
    void perform(TRX7150View *view, const QString &actions);

    // Shared by the tests, except that pagesFollowAReopenedConnection() starts a second one. What
    // a test changes in it, such as positions, stored programs or parameters, is still there for
    // the next test, so tests that change these put them back.
    trxsim::SimulatorServer m_server;
    // Null until initTestCase() creates it and deleted by hand in cleanupTestCase(). Sessions are
    // looked up through it by id each time rather than kept, because closing an id takes its
    // session away.
    TRX7150 *m_registry = nullptr;
    // Collects what views made by makeView() emit through debugMessage, in order of arrival. Two
    // views in one test write into the same list; init() empties it.
    QList<Message> m_messages;
};

void TestTrx7150View::initTestCase()
{
    // Set before the registry opens anything, so the connection starts with the short wait. Tests
    // that silence the controller then see the failure after about 300 ms.
    qputenv("TRX7150_REPLY_TIMEOUT_MS", QByteArray::number(kReplyWaitMs));
    qRegisterMetaType<Frames>();
    std::string error;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The port actually
    // taken is read back from the server when the connection is opened below.
    QVERIFY2(m_server.start("127.0.0.1", 0, &error), error.c_str());
    m_registry = new TRX7150;
    // The spy is attached before open() is called. A return value of 0 only says that opening was
    // started; the outcome comes later in the second argument of the signal, where 0 means
    // connected. wait() looks for an emission that arrives through the event loop after it was
    // called.
    QSignalSpy opened(m_registry, &TRX7150::opened);
    QCOMPARE(m_registry->open(kDeviceId, "127.0.0.1", m_server.port()), 0);
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(opened.first().at(1).toInt(), 0);
}

// Takes things down in the reverse order of their creation: the connection first, then the
// registry that holds it, and the simulator last, so the session does not lose its peer while it
// still exists. The null check covers a run whose initTestCase() ended before the registry was
// made.
void TestTrx7150View::cleanupTestCase()
{
    if (m_registry)
        m_registry->close(kDeviceId);
    delete m_registry;
    m_server.stop();
}

// The order matters. Faults left over from the last test go first, as they could keep the link
// from coming back; then the link is awaited and the session drained; the logs are emptied last,
// so the traffic of this recovery is not taken for the new test's. It does not stop axes, lift
// pauses or reset positions.
void TestTrx7150View::init()
{
    m_server.clearFaults();
    if (ControllerSession *session = m_registry->session(kDeviceId)) {
        QTRY_COMPARE_WITH_TIMEOUT(session->linkState(), ControllerSession::LinkState::Connected, kWaitMs);
        session->waitForIdle();
    }
    m_messages.clear();
    m_server.clearRequests();
}

// Two steps are needed: waitForIdle() lets the requests finish, then processEvents() delivers
// queued results to the view, so that its texts and messages are up to date when the test looks. A
// failed check in a helper like this marks the test as failed but returns only from the helper.
void TestTrx7150View::settle()
{
    if (ControllerSession *session = m_registry->session(kDeviceId))
        QVERIFY(session->waitForIdle(kWaitMs));
    QCoreApplication::processEvents();
}

void TestTrx7150View::waitForLink(ControllerSession::LinkState state)
{
    ControllerSession *session = m_registry->session(kDeviceId);
    QVERIFY(session);
    QTRY_COMPARE_WITH_TIMEOUT(session->linkState(), state, kWaitMs);
}

// Builds the view step by step: pages first, then the registry, then the two curves. The registry
// is left out for tests of a view without a controller. The object name is set because the status
// signal carries it as its first column, for example "TRX7150-77".
std::unique_ptr<TRX7150View> TestTrx7150View::makeView(bool withRegistry, int id)
{
    auto view = std::make_unique<TRX7150View>();
    view->initPages();
    if (withRegistry)
        view->setDeviceInfo(id, m_registry);
    view->createSpeedCurve();
    view->createPosCurve();
    view->setObjectName(QStringLiteral("TRX7150-%1").arg(id));
    // Connected last, so messages emitted while the view is being set up would not be recorded.
    // The test object is the context of the connection and outlives the views.
    QObject::connect(view.get(), &TRX7150View::debugMessage, this,
                     [this](const QString &text, const QColor &color) { m_messages.append({text, color}); });
    return view;
}

// Turns the simulator's request log into frames to compare, leaving out the reads the view makes
// on its own. A request 01 03 is dropped, 01 07 00 01 is kept. Since 0x12 is dropped as well, a
// parameter upload asked for by a button does not appear here either; tests recognise it by its
// message.
Frames TestTrx7150View::commands() const
{
    Frames frames;
    for (const auto &request : m_server.requests()) {
        if (request.size() >= 2 && request[1] == 0x03)
            continue; // periodic status read
        if (request.size() >= 2 && request[1] == 0x12)
            continue; // parameter read: the view reads the soft limits by itself
        frames.append(QByteArray(reinterpret_cast<const char *>(request.data()), int(request.size())));
    }
    return frames;
}

// Brings the shared simulator to rest through the library itself, not through a view. Resuming
// comes before stopping so that a pause left behind by a test does not last into the next one. The
// calls add frames to the request log, so a test uses this before clearing the log or after
// comparing it.
void TestTrx7150View::waitAxesIdle()
{
    for (int axis : {0, 1, 2, 7})
        TRX7150_Resume_Run(kDeviceId, axis);
    for (int axis = 0; axis < 3; ++axis) {
        TRX7150_Stop_Single_Axis(kDeviceId, axis, 1);
        // The stop call returns before the axis has necessarily slowed down, so its state is
        // polled until the library reports 1 for stopped.
        QTRY_VERIFY_WITH_TIMEOUT(TRX7150_Check_Axis_Is_Stop(kDeviceId, axis) == 1, kWaitMs);
    }
}

// "leXTargetPos=12.5;cbX2Line_2=1": line edit texts and check box states.
void TestTrx7150View::apply(TRX7150View *view, const QString &setup)
{
    // Splits at ";" and then at the first "=", so "leXTargetPos=12.5" sets a line edit,
    // "cbX2Line_2=1" ticks a box and any other box value clears it. An empty setup does nothing.
    // setText() leaves the field marked as unmodified, unlike typing; tests that need an edited
    // field call setModified() themselves.
    for (const QString &assignment : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (auto *edit = view->findChild<QLineEdit *>(name))
            edit->setText(value);
        else if (auto *box = view->findChild<QCheckBox *>(name))
            box->setChecked(value == QLatin1String("1"));
        else
            QFAIL(qPrintable(QStringLiteral("no field %1").arg(name)));
    }
}

// "click:pbXAbsRun press:pbXF release:pbXF"
void TestTrx7150View::perform(TRX7150View *view, const QString &actions)
{
    // Runs the actions one after another; the part before ":" is the verb, the rest the button's
    // object name. click() has no effect on a disabled button, which the tests without a
    // controller rely on. Press and release are separate verbs so that a jog button can be held in
    // between.
    for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString verb = action.section(QLatin1Char(':'), 0, 0);
        auto *button = view->findChild<QAbstractButton *>(action.section(QLatin1Char(':'), 1));
        QVERIFY2(button, qPrintable(action));
        if (verb == QLatin1String("click"))
            button->click();
        else if (verb == QLatin1String("press"))
            QTest::mousePress(button, Qt::LeftButton);
        else if (verb == QLatin1String("release"))
            QTest::mouseRelease(button, Qt::LeftButton);
        else
            QFAIL(qPrintable(action));
        // Waiting after each action keeps the frames in the order of the actions and makes sure a
        // held jog has gone out before the next step.
        settle();
    }
}

// Looks at a view as its constructor leaves it, without makeView() and so before initPages(), a
// registry or the curves come in.
void TestTrx7150View::constructionSettings()
{
    TRX7150View view;
    QCOMPARE(view.objectName(), QStringLiteral("TRX7150View"));
    QCOMPARE(view.size(), QSize(816, 561));
    // Status records can travel through queued connections under their C name.
    const int type = QMetaType::type("struct machine_status");
    // Looking a type up by name gives 0 when the name is not registered, so equality with the real
    // id proves that the spelling with "struct" is known too. The size check that follows pins the
    // record at 660 bytes: a field added or padded differently fails here.
    QCOMPARE(type, qMetaTypeId<machine_status>());
    QCOMPARE(QMetaType::sizeOf(type), 660);
    QCOMPARE(view.findChild<QPushButton *>("pbXF")->font().pixelSize(), 10);
    const QFont pages = view.findChild<QTabWidget *>("tw")->font();
    QCOMPARE(pages.family(), QStringLiteral("Arial"));
    QCOMPARE(pages.pointSize(), 9);
    QCOMPARE(view.findChild<QTabWidget *>("tw")->currentIndex(), 0);
}

void TestTrx7150View::pageTitlesAndIndicators()
{
    auto view = makeView(false);
    auto *tw = view->findChild<QTabWidget *>(QStringLiteral("tw"));
    QVERIFY(tw);
    // Tab texts escape "&" as "&&" so that it is shown rather than taken as a shortcut.
    const QStringList titles = {"Single-JOG", "Interply", "IO&&EXIO", "Para", "Auto", "RealtimeCurve", "About", "Draw", "Machine"};
    // The position in this list is the page number used elsewhere in the test: 4 is the program
    // page and 5 the curve page. Moving a page therefore also affects the tests that select pages
    // by number.
    const QStringList pages = {"jogTab", "interplyTab", "expandTab", "paraTab", "autoTab", "realtimecurveTab", "aboutTab", "graphTab", "machineTab"};
    QCOMPARE(tw->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(tw->tabText(i), titles.at(i));
        QCOMPARE(tw->widget(i)->objectName(), pages.at(i));
    }
    // A language change re-applies the form's texts; the page titles stay.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the titles can be compared at once.
    QCoreApplication::sendEvent(view.get(), &change);
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(tw->tabText(i), titles.at(i));
    auto *curves = view->findChild<QTabWidget *>(QStringLiteral("tbCurve"));
    QCOMPARE(curves->tabText(0), QStringLiteral("SpeedCurve"));
    QCOMPARE(curves->tabText(1), QStringLiteral("PosCurve"));
    QCOMPARE(view->speedCurve()->chartView()->title(), QStringLiteral("X Y ZSpeed Curve"));
    QCOMPARE(view->posCurve()->chartView()->title(), QStringLiteral("X Y ZPos Curve"));

    // These boxes show inputs and limit switches of the machine. They are disabled so that they
    // change with the status record and not by a click.
    for (const char *name : {"cbIn0", "cbIn1", "cbIn2", "cbIn3", "cbXLimitP", "cbXLimitN", "cbYLimitP",
                             "cbYLimitN", "cbZLimitP", "cbZLimitN"})
        QVERIFY2(!view->findChild<QCheckBox *>(name)->isEnabled(), name);
    // Nothing to switch without a connected controller.
    for (const char *name : {"cbOut0", "cbOut1", "cbOut2", "cbOut3"})
        QVERIFY2(!view->findChild<QCheckBox *>(name)->isEnabled(), name);
    for (const char *name : {"leXRealPos", "leYRealPos", "leZRealPos", "leXRealSpeed", "leYRealSpeed",
                             "leZRealSpeed", "leSoftVersion", "leControllerVersion", "leLibVersion",
                             "leControllerProductNum"})
        QVERIFY2(view->findChild<QLineEdit *>(name)->isReadOnly(), name);
    QCOMPARE(view->findChild<QLineEdit *>("leSoftVersion")->text(), QStringLiteral("20210902"));
}

void TestTrx7150View::withoutRegistryNothingIsSent()
{
    auto view = makeView(false);
    QSignalSpy statusSpy(view.get(), &TRX7150View::status);
    // Two axes are ticked for the line and the arc, so that a group start is not held back merely
    // because nothing is selected. What stops it has to be the lack of a controller.
    apply(view.get(), QStringLiteral("cbX2Line_2=1;cbY2Line_2=1;cbX2Arc_2=1;cbY2Arc_2=1;leIp=127.0.0.11"));
    const QStringList buttons = {
        "pbXF", "pbXR", "pbYF", "pbZR", "pbXStop", "pbYPause", "pbXAbsRun", "pbYRelRun",
        "pbZAbsRelStop", "pbXHomeStart", "pbZHomeStop", "pb2LineStart_2", "pb3LineStart_2",
        "pb2ArcStart_2", "pb2LineStop_2", "pb2LinePause", "pb3LinePause", "pb2ArcPause", "cbOut0",
        "cbOut3", "pbUploadPara", "pbDownloadPara", "pbGetVersionText", "pbStartAutoRun",
        "pbStopAutoRun", "pbCloseFile"};
    for (const QString &name : buttons)
        perform(view.get(), QStringLiteral("click:") + name);
    // Called directly because the disabled buttons would not lead here. Both must do nothing
    // without a registry: no request, no status row, no message. settle() drains the shared
    // session, so a command that did slip through would be in the log by then.
    view->refreshVersionInfo();
    view->refreshData();
    settle();
    QVERIFY(commands().isEmpty());
    QCOMPARE(statusSpy.count(), 0);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(view->findChild<QLineEdit *>("leControllerVersion")->text().isEmpty());
}

void TestTrx7150View::statusRecordIsShown_data()
{
    QTest::addColumn<float>("pos");
    QTest::addColumn<QString>("posText");
    QTest::addColumn<quint32>("inputs");
    QTest::addColumn<QString>("inputChecks");
    QTest::addColumn<quint32>("axisStatus");
    QTest::addColumn<QString>("pauseText");

    // Readouts keep three decimals, like a machine's display.
    QTest::newRow("fraction, inputs active") << 12.5f << "12.500" << 0u << "1111" << 0x1u << "Pause";
    QTest::newRow("large, inputs idle") << 1234567.0f << "1234567.000" << 0xFu << "0000" << 0x2u << "Resume";
    QTest::newRow("half, mixed") << 0.5f << "0.500" << 0x5u << "0101" << 0x3u << "Resume";
    QTest::newRow("negative") << -40.25f << "-40.250" << 0x8u << "1110" << 0x8u << "Pause";
}

void TestTrx7150View::statusRecordIsShown()
{
    QFETCH(float, pos);
    QFETCH(QString, posText);
    QFETCH(quint32, inputs);
    QFETCH(QString, inputChecks);
    QFETCH(quint32, axisStatus);
    QFETCH(QString, pauseText);

    auto view = makeView(false);
    machine_status record;
    // With everything zeroed, fields the test leaves alone have known values too: the Y position
    // reads 0.000 and the Y pause button "Pause".
    std::memset(&record, 0, sizeof record);
    record.real_pos[0] = pos;
    record.real_speed[2] = pos;
    record.input_status = inputs;
    // Limits are shown as they come, a set bit ticks the box, unlike the inputs above. 0x5 ticks X
    // and Z in the positive row, 0x2 ticks Y in the negative one.
    record.limit_pos = 0x5; // X and Z
    record.limit_neg = 0x2; // Y
    record.axis_status[0] = axisStatus;
    view->refreshMachineData(record);

    QCOMPARE(view->findChild<QLineEdit *>("leXRealPos")->text(), posText);
    QCOMPARE(view->findChild<QLineEdit *>("leZRealSpeed")->text(), posText);
    QCOMPARE(view->findChild<QLineEdit *>("leYRealPos")->text(), QStringLiteral("0.000"));
    for (int i = 0; i < 4; ++i) {
        auto *box = view->findChild<QCheckBox *>(QStringLiteral("cbIn%1").arg(i));
        QCOMPARE(box->isChecked(), inputChecks.at(i) == QLatin1Char('1'));
    }
    QVERIFY(view->findChild<QCheckBox *>("cbXLimitP")->isChecked());
    QVERIFY(!view->findChild<QCheckBox *>("cbYLimitP")->isChecked());
    QVERIFY(view->findChild<QCheckBox *>("cbZLimitP")->isChecked());
    QVERIFY(view->findChild<QCheckBox *>("cbYLimitN")->isChecked());
    QVERIFY(!view->findChild<QCheckBox *>("cbXLimitN")->isChecked());
    QCOMPARE(view->findChild<QPushButton *>("pbXPause")->text(), pauseText);
    QCOMPARE(view->findChild<QPushButton *>("pbYPause")->text(), QStringLiteral("Pause"));
}

void TestTrx7150View::programListFollowsStatus()
{
    auto view = makeView(false);
    auto *list = view->findChild<QComboBox *>("cbFileList");
    machine_status record;
    std::memset(&record, 0, sizeof record);

    // Slots 0, 2 and 3 filled, slot 1 empty; slot 3 fills all 30 bytes
    // without a terminator and must not run into slot 4.
    std::strcpy(record.file_name[0], "first.elo");
    std::strcpy(record.file_name[2], "second.elo");
    std::memset(record.file_name[3], 'a', sizeof record.file_name[3]);
    std::strcpy(record.file_name[4], "fourth.elo");
    view->refreshMachineData(record);
    // Empty slots are skipped, so an item's index is not its slot number: slot 3 appears as item 2
    // here.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(0), QStringLiteral("first.elo"));
    QCOMPARE(list->itemText(1), QStringLiteral("second.elo"));
    QCOMPARE(list->itemText(2), QString(30, QLatin1Char('a')));
    QCOMPARE(list->itemText(3), QStringLiteral("fourth.elo"));

    // Three names with the third current, then two: two items, and nothing
    // chosen in place of the one gone.
    std::memset(record.file_name, 0, sizeof record.file_name);
    std::strcpy(record.file_name[0], "a.elo");
    std::strcpy(record.file_name[1], "b.elo");
    std::strcpy(record.file_name[2], "c.elo");
    view->refreshMachineData(record);
    QCOMPARE(list->count(), 3);
    // The third program is chosen and then vanishes from the record. The list must drop to -1,
    // because any other index would make Start and Del act on a program the operator did not pick.
    list->setCurrentIndex(2);
    std::memset(record.file_name[2], 0, sizeof record.file_name[2]);
    view->refreshMachineData(record);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->itemText(1), QStringLiteral("b.elo"));

    // Repeated identical records keep the list as it is.
    list->setCurrentIndex(1);
    view->refreshMachineData(record);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("b.elo"));

    // A record without names empties the list, even though an item was chosen.
    std::memset(record.file_name, 0, sizeof record.file_name);
    view->refreshMachineData(record);
    QCOMPARE(list->count(), 0);
}

// What the stored-program list offers Start and Del as the controller's
// list changes: only what is listed, the operator's choice by its name,
// parts shown with their program and never chosen for him.
void TestTrx7150View::storedProgramChoice_data()
{
    QTest::addColumn<QString>("tab");            // a program tab open, gone back to after the read
    QTest::addColumn<QStringList>("before");     // listed first (empty: a workstation just started)
    QTest::addColumn<QString>("chosen");         // chosen by the operator from it
    QTest::addColumn<QStringList>("after");      // listed next
    QTest::addColumn<QString>("start");          // what Start and Del act on then
    QTest::addColumn<QStringList>("shown");      // the list's texts then

    // The pair shows the naming rule: "big_p3.elo" is listed with "(part 3 of big)" added, while a
    // plain name stays as it is. A part is a piece of a longer program, so the rows below expect
    // it to be chosen only by the operator.
    const QStringList parts{"big_p3.elo", "big_p4.elo", "other.elo"};
    const QStringList partsShown{"big_p3.elo (part 3 of big)", "big_p4.elo (part 4 of big)", "other.elo"};
    QTest::newRow("restart, a stopped job's parts listed") << "" << QStringList{} << "" << parts << "" << partsShown;
    QTest::newRow("restart, whole programs listed") << "" << QStringList{} << "" << QStringList{"a.elo", "b.elo"}
                                                   << "" << QStringList{"a.elo", "b.elo"};
    QTest::newRow("after a run in parts, the chosen program gone")
        << "" << QStringList{"big.elo", "big_p2.elo"} << "big.elo" << parts << "" << partsShown;
    QTest::newRow("the chosen program stays when one before it goes")
        << "" << QStringList{"a.elo", "b.elo", "c.elo"} << "c.elo" << QStringList{"b.elo", "c.elo"} << "c.elo"
        << QStringList{"b.elo", "c.elo"};
    QTest::newRow("the chosen program stays when one comes before it")
        << "" << QStringList{"b.elo"} << "b.elo" << QStringList{"a.elo", "b.elo"} << "b.elo"
        << QStringList{"a.elo", "b.elo"};
    QTest::newRow("a part the operator chose stays chosen")
        << "" << QStringList{"big_p3.elo", "x.elo"} << "big_p3.elo" << parts << "big_p3.elo" << partsShown;
    // Near misses that must be listed unchanged: part number 1, no number, a leading zero, and
    // another file ending. Only the last of them, "x_p2.trx", has a valid number.
    QTest::newRow("names only like parts") << "" << QStringList{} << ""
                                           << QStringList{"x_p1.elo", "x_p.elo", "x_p02.elo", "x_p2.trx"} << ""
                                           << QStringList{"x_p1.elo", "x_p.elo", "x_p02.elo", "x_p2.trx"};
    // An open tab "big" makes "big.elo" the choice once it is listed, as the operator is working
    // on that program. The two rows after it set the limits: with only parts of "big" listed
    // nothing is chosen, and a tab called "big_p3" does not choose the part of that name.
    QTest::newRow("the tab's program is offered") << "big" << QStringList{} << ""
                                                 << QStringList{"big.elo", "big_p2.elo"} << "big.elo"
                                                 << QStringList{"big.elo", "big_p2.elo (part 2 of big)"};
    QTest::newRow("the tab's program not listed, its parts are") << "big" << QStringList{} << "" << parts << ""
                                                               << partsShown;
    QTest::newRow("a tab named like a part") << "big_p3" << QStringList{} << "" << parts << "" << partsShown;
}

void TestTrx7150View::storedProgramChoice()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, before);
    QFETCH(QString, chosen);
    QFETCH(QStringList, after);
    QFETCH(QString, start);
    QFETCH(QStringList, shown);

    auto view = makeView(false);
    auto *list = view->findChild<QComboBox *>("cbFileList");
    auto *line = view->findChild<QLabel *>("lbChosenProgram");
    auto *programs = view->findChild<QTabWidget *>("programTab");
    QVERIFY(list && line && programs);
    // The second tab gives a time in which the tab under test is not the current one. Going back
    // to it after the record was read is what offers its program.
    if (!tab.isEmpty()) {
        view->createNewFile(tab);
        view->createNewFile(QStringLiteral("elsewhere"));
    }
    // Puts name i into slot i and feeds the record straight to the view, no controller needed. A
    // slot holds 30 bytes, so strcpy() allows names of up to 29 characters. With no gaps between
    // the slots, the index in the list equals the index in the names given.
    const auto listed = [&view](const QStringList &names) {
        machine_status record;
        std::memset(&record, 0, sizeof record);
        for (int i = 0; i < names.size(); ++i)
            std::strcpy(record.file_name[i], names.at(i).toUtf8().constData());
        view->refreshMachineData(record);
    };
    if (!before.isEmpty()) {
        listed(before);
        QCOMPARE(list->currentIndex(), -1);   // nothing chosen for the operator
        list->setCurrentIndex(before.indexOf(chosen));
    }
    listed(after);
    listed(after);   // read again and again: nothing changes
    if (!tab.isEmpty())
        programs->setCurrentIndex(0);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    QCOMPARE(texts, shown);
    // The list shows the label while the line below it shows the bare file name, so the expected
    // list text is looked up through the position of the name. For "big_p3.elo" the list reads
    // "big_p3.elo (part 3 of big)" and the line "Start and Del act on big_p3.elo".
    QCOMPARE(list->currentIndex() >= 0 ? list->currentText() : QString(),
             start.isEmpty() ? QString() : shown.at(after.indexOf(start)));
    QCOMPARE(line->text(), start.isEmpty() ? QStringLiteral("No stored program chosen")
                                           : QStringLiteral("Start and Del act on %1").arg(start));
}

// Programs left on the controller (a job in parts stopped in its third
// part): a workstation started afresh lists them, Start sends nothing until
// the operator chooses one, then sends that one.
void TestTrx7150View::startAfterRestartActsOnNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Sleep 1 ms, exit.
    const unsigned char records[40] = {0x01, 0x03, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0x07, 0x03, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const QStringList stored{"big_p3.elo", "big_p4.elo", "other.elo"};
    // The programs go to the controller through the library before the view exists, so the view
    // finds them there just as a freshly started workstation would.
    for (const QString &name : stored) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(records), sizeof records);
        file.close();
        QCOMPARE(TRX7150_Download_File(kDeviceId, QFile::encodeName(file.fileName()).constData(), 2), 0);
    }

    auto view = makeView();
    // The view has to be on screen, because a hidden one keeps the record without filling its
    // widgets.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *list = view->findChild<QComboBox *>("cbFileList");
    QVERIFY(list);
    view->refreshData();
    QTRY_VERIFY_WITH_TIMEOUT(list->findText(QStringLiteral("other.elo")) >= 0, kWaitMs);
    QCOMPARE(list->currentIndex(), -1);
    QVERIFY(list->findText(QStringLiteral("big_p3.elo (part 3 of big)")) >= 0);
    m_messages.clear();
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbStartAutoRun"));
    // 0x15 is the code of a program start. Other frames would be tolerated here; what must not go
    // out is a start without a choice.
    for (const QByteArray &frame : commands())
        QVERIFY2(frame.size() >= 2 && frame.at(1) != 0x15, frame.toHex().constData());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, QStringLiteral("No Stored Program Chosen, Nothing Started"));

    // Chosen by the operator, it is the one started.
    list->setCurrentIndex(list->findText(QStringLiteral("other.elo")));
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbStartAutoRun"));
    Frames starts;
    for (const QByteArray &frame : commands()) {
        if (frame.size() >= 2 && frame.at(1) == 0x15)
            starts << frame;
    }
    QCOMPARE(starts.size(), 1);
    // The frame carries the stored file name, and no trace of the parts listed beside it.
    QVERIFY(starts.at(0).contains("other.elo"));
    QVERIFY(!starts.at(0).contains("big_p"));
    // The programs sit on the shared simulator, where later views would list them, so the run is
    // ended and they are deleted.
    TRX7150_Stop_Auto_Run(kDeviceId);
    for (const QString &name : stored)
        TRX7150_Delete_Script_File(kDeviceId, name.toUtf8().constData());
}

void TestTrx7150View::statusRowAndFailedRefresh()
{
    // The view gets the registry but an id without a session. Feeding a record by hand still works
    // and emits one row: object name, link 1, the device status and the three axis states.
    auto view = makeView(true, kClosedId);
    QSignalSpy spy(view.get(), &TRX7150View::status);
    machine_status record;
    std::memset(&record, 0, sizeof record);
    record.real_pos[1] = 7.5f;
    record.device_status = 0x1;
    record.axis_status[0] = 0x208;
    record.axis_status[1] = 0x41;
    record.axis_status[2] = 0x802;
    view->refreshMachineData(record);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QVariantList{QStringLiteral("TRX7150-77"), 1, 1, 0x208, 0x41, 0x802}));

    // The id has no session: a refresh reports link 0 and the display stays.
    spy.clear();
    // With no session the row is emitted during the call itself, hence the count without any
    // waiting. It holds zeros, while the Y readout keeps 7.500 from the last record.
    view->refreshData();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QVariantList{QStringLiteral("TRX7150-77"), 0, 0, 0, 0, 0}));
    QCOMPARE(view->findChild<QLineEdit *>("leYRealPos")->text(), QStringLiteral("7.500"));
    QVERIFY(m_messages.isEmpty());
}

void TestTrx7150View::registryIsKeptOnceGiven()
{
    auto view = makeView(false);
    QSignalSpy spy(view.get(), &TRX7150View::status);
    // Without a registry from an earlier call the null pointer leaves the view unconnected, and a
    // refresh emits no row at all, not even one with link 0.
    view->setDeviceInfo(kDeviceId, nullptr);
    view->refreshData();
    QCOMPARE(spy.count(), 0);

    view->setDeviceInfo(kClosedId, m_registry);
    view->refreshData();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 0); // id 77 is not open

    // A later call changes the id but keeps the registry.
    view->setDeviceInfo(kDeviceId, nullptr);
    QCOMPARE(view->session(), m_registry->session(kDeviceId));
    view->refreshData();
    // With an open session the refresh is only requested, and its row comes when the controller
    // has answered. That is why this one is awaited, in contrast to the closed id above.
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(spy.last().at(1).toInt(), 1);
}

void TestTrx7150View::refreshShowsSimulatorState()
{
    // The axes must stand still, since the view's readouts are compared with a record read
    // separately through the library; a moving axis would give two different positions.
    waitAxesIdle();
    auto view = makeView();
    view->show(); // a view off screen shows its newest record when it appears
    QSignalSpy spy(view.get(), &TRX7150View::status);
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(spy.last().at(1).toInt(), 1);

    machine_status direct;
    QCOMPARE(TRX7150_Get_Machine_Status(kDeviceId, &direct), 0);
    const char *names[] = {"leXRealPos", "leYRealPos", "leZRealPos"};
    // Waiting for several rows makes sure that the view has taken in records of its own before its
    // texts are compared with the direct read.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, kWaitMs);
    for (int axis = 0; axis < 3; ++axis) {
        const QString expected = QString::number(double(direct.real_pos[axis]), 'f', 3);
        QCOMPARE(view->findChild<QLineEdit *>(names[axis])->text(), expected);
    }
    QCOMPARE(spy.last().at(2).toInt(), int(direct.device_status));
    QCOMPARE(spy.last().at(3).toInt(), int(direct.axis_status[0]));
}

void TestTrx7150View::aboutShowsVersions()
{
    auto view = makeView();
    version_info direct;
    QCOMPARE(TRX7150_Get_Version_Info(kDeviceId, &direct), 0);
    view->refreshVersionInfo();
    settle();
    QCOMPARE(view->findChild<QLineEdit *>("leLibVersion")->text(), QStringLiteral("20220329"));
    QCOMPARE(view->findChild<QLineEdit *>("leControllerVersion")->text(),
             QString::number(direct.firmware_version));
    QCOMPARE(view->findChild<QLineEdit *>("leControllerProductNum")->text(),
             QString::number(direct.serial_number));
    QCOMPARE(view->findChild<QLineEdit *>("leSoftVersion")->text(), QStringLiteral("20210902"));

    // Emptied first, so that the text found afterwards must have been written by the click. The
    // single frame expected has code 0x17 and no fields.
    view->findChild<QLineEdit *>("leLibVersion")->clear();
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbGetVersionText"));
    QCOMPARE(view->findChild<QLineEdit *>("leLibVersion")->text(), QStringLiteral("20220329"));
    QCOMPARE(commands(), Frames{QByteArray(Frame(0x17))});
}

void TestTrx7150View::buttonsSendTheirCommand_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<Frames>("expected");

    // The setup is empty in this row, so the frame shows the form's defaults: speed 20,
    // acceleration and deceleration 200. The held jog is a relative move to a far target, and the
    // release adds the stop.
    QTest::newRow("X+ held then released") << "" << "press:pbXF release:pbXF"
        << Frames{jogFrame(0, 99999.0f, 20, 200, 200, 1), stopFrame(0)};
    QTest::newRow("Y- held then released") << "leYTargetSpeed=35;leYTargetAcc=150;leYTargetDec=120" << "press:pbYR release:pbYR"
        << Frames{jogFrame(1, -99999.0f, 35, 150, 120, 1), stopFrame(1)};
    // "7,5" is read as 7.5: the comma counts as a decimal sign.
    QTest::newRow("Z+ uses Z fields, decimal comma") << "leZTargetSpeed=7,5" << "press:pbZF release:pbZF"
        << Frames{jogFrame(2, 99999.0f, 7.5f, 200, 200, 1), stopFrame(2)};
    QTest::newRow("Abs") << "leXTargetPos=12.5" << "click:pbXAbsRun"
        << Frames{jogFrame(0, 12.5f, 20, 200, 200, 2)};
    QTest::newRow("Rel") << "leXTargetPos=12.5" << "click:pbXRelRun"
        << Frames{jogFrame(0, 12.5f, 20, 200, 200, 1)};
    QTest::newRow("positioning stop") << "" << "click:pbYAbsRelStop" << Frames{stopFrame(1)};
    QTest::newRow("homing stop") << "" << "click:pbZHomeStop" << Frames{stopFrame(2)};
    QTest::newRow("live row stops") << "" << "click:pbXStop click:pbYStop click:pbZStop"
        << Frames{stopFrame(0), stopFrame(1), stopFrame(2)};
    QTest::newRow("home dir 2 stays 2") << "leXHomeDir=2" << "click:pbXHomeStart"
        << Frames{homeFrame(0, 50, 200, 5, 2)};
    QTest::newRow("home dir 1") << "leYHomeDir=1;leYHomeSpeed=12.5;leYHomeFall=3" << "click:pbYHomeStart"
        << Frames{homeFrame(1, 12.5f, 200, 3, 1)};

    const QString line2 = QStringLiteral("leX2LineTargetPos_2=30;leY2LineTargetPos_2=-40;");
    // The X and Y target fields hold the first and second target of whichever pair is ticked. The
    // same 30 and -40 therefore go out with masks 3, 5 and 6, meaning X+Y, X+Z and Y+Z.
    QTest::newRow("2Line X+Y mask 3") << line2 + "cbX2Line_2=1;cbY2Line_2=1" << "click:pb2LineStart_2"
        << Frames{line2Frame(3, 30, -40, 10, 10, 10)};
    QTest::newRow("2Line X+Z mask 5") << line2 + "cbX2Line_2=1;cbZ2Line_2=1" << "click:pb2LineStart_2"
        << Frames{line2Frame(5, 30, -40, 10, 10, 10)};
    QTest::newRow("2Line Y+Z mask 6") << line2 + "cbY2Line_2=1;cbZ2Line_2=1" << "click:pb2LineStart_2"
        << Frames{line2Frame(6, 30, -40, 10, 10, 10)};
    // With three boxes ticked the first two axes win: the mask is 3, and Z is left out.
    QTest::newRow("2Line all three mask 3") << line2 + "cbX2Line_2=1;cbY2Line_2=1;cbZ2Line_2=1" << "click:pb2LineStart_2"
        << Frames{line2Frame(3, 30, -40, 10, 10, 10)};
    QTest::newRow("3Line mask 0") << "leX3LineTargetPos_2=1;leY3LineTargetPos_2=2;leZ3LineTargetPos_2=3;le3LineTargetSpeed_2=4"
        << "click:pb3LineStart_2" << Frames{line3Frame(1, 2, 3, 4, 10, 10)};
    const QString arc = QStringLiteral("leX2ArcTargetPos_2=10;leY2ArcTargetPos_2=0;le2ArcTargetCenterX_2=5;"
                                       "le2ArcTargetCenterY_2=0;le2ArcTargetRadius_2=5;");
    // The end point (10, 0) lies 5 away from the centre (5, 0), which matches the radius of 5. The
    // ticked direction box turns the last byte from 1 into 2.
    QTest::newRow("2Arc Y+Z with Dir") << arc + "cbY2Arc_2=1;cbZ2Arc_2=1;cb2ArcDir=1" << "click:pb2ArcStart_2"
        << Frames{arcFrame(6, 10, 0, 5, 0, 5, 10, 10, 10, 2)};
    QTest::newRow("2Arc X+Y without Dir") << arc + "cbX2Arc_2=1;cbY2Arc_2=1" << "click:pb2ArcStart_2"
        << Frames{arcFrame(3, 10, 0, 5, 0, 5, 10, 10, 10, 1)};
    QTest::newRow("2Arc X+Z") << arc + "cbX2Arc_2=1;cbZ2Arc_2=1" << "click:pb2ArcStart_2"
        << Frames{arcFrame(5, 10, 0, 5, 0, 5, 10, 10, 10, 1)};
    // Each group's Stop stops the axes of its group.
    QTest::newRow("2Line stop, Y+Z ticked") << "cbY2Line_2=1;cbZ2Line_2=1" << "click:pb2LineStop_2"
        << Frames{stopFrame(1), stopFrame(2)};
    QTest::newRow("3Line stop") << "" << "click:pb3LineStop_2" << Frames{stopFrame(0), stopFrame(1), stopFrame(2)};
    QTest::newRow("2Arc stop, X+Z ticked") << "cbX2Arc_2=1;cbZ2Arc_2=1" << "click:pb2ArcStop_2"
        << Frames{stopFrame(0), stopFrame(2)};
    // A stop without a selection must not be lost, so it goes to all three axes rather than to
    // none.
    QTest::newRow("2Line stop, nothing ticked or started: every axis") << "" << "click:pb2LineStop_2"
        << Frames{stopFrame(0), stopFrame(1), stopFrame(2)};
    // The level sent is the state of the box after the click: 1 when it becomes ticked, 0 when it
    // is cleared again.
    QTest::newRow("OUT2 on then off") << "" << "click:cbOut2 click:cbOut2"
        << Frames{outputFrame(2, 1), outputFrame(2, 0)};
    QTest::newRow("OUT0 and OUT3") << "" << "click:cbOut0 click:cbOut3"
        << Frames{outputFrame(0, 1), outputFrame(3, 1)};
    QTest::newRow("New ExIO and Reset send nothing") << "" << "click:pbNewExIo click:pbResetPara" << Frames{};
}

void TestTrx7150View::buttonsSendTheirCommand()
{
    QFETCH(QString, setup);
    QFETCH(QString, actions);
    QFETCH(Frames, expected);

    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    apply(view.get(), setup);
    // Cleared after the fields are filled, so that the comparison covers the actions alone.
    // waitAxesIdle() comes after it at the end, because its own resume and stop frames would spoil
    // the list.
    m_server.clearRequests();
    perform(view.get(), actions);
    QCOMPARE(commands(), expected);
    QVERIFY(m_messages.isEmpty()); // successes stay silent
    waitAxesIdle();
}

void TestTrx7150View::pauseTogglesAlternate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("axes");
    QTest::addColumn<bool>("textFollowsClicks");

    // The last column is false for the single axes: their button text is set from the status
    // record, not by the click, so it depends on what the controller reports and is not checked
    // here.
    QTest::newRow("X") << "pbXPause" << "" << QList<int>{0} << false;
    QTest::newRow("Y") << "pbYPause" << "" << QList<int>{1} << false;
    QTest::newRow("Z") << "pbZPause" << "" << QList<int>{2} << false;
    // A group pauses and resumes the axes of its group.
    QTest::newRow("2Line X+Z") << "pb2LinePause" << "cbX2Line_2=1;cbZ2Line_2=1" << QList<int>{0, 2} << true;
    QTest::newRow("3Line") << "pb3LinePause" << "" << QList<int>{0, 1, 2} << true;
    QTest::newRow("2Arc Y+Z") << "pb2ArcPause" << "cbY2Arc_2=1;cbZ2Arc_2=1" << QList<int>{1, 2} << true;
}

void TestTrx7150View::pauseTogglesAlternate()
{
    QFETCH(QString, button);
    QFETCH(QString, setup);
    QFETCH(QList<int>, axes);
    QFETCH(bool, textFollowsClicks);

    auto view = makeView();
    apply(view.get(), setup);
    auto *pb = view->findChild<QPushButton *>(button);
    perform(view.get(), "click:" + button);
    if (textFollowsClicks)
        QCOMPARE(pb->text(), QStringLiteral("Resume"));
    perform(view.get(), "click:" + button);
    if (textFollowsClicks)
        QCOMPARE(pb->text(), QStringLiteral("Pause"));
    perform(view.get(), "click:" + button);
    Frames expected;
    // Builds the frames for three clicks: pause, resume, pause, each sent to the axes in ascending
    // order. For X+Z that is 0x19 to axes 0 and 2, 0x1A to 0 and 2, then 0x19 to 0 and 2 again. A
    // toggle that had lost its state would send the same code twice in a row.
    for (auto frame : {pauseFrame, resumeFrame, pauseFrame}) {
        for (int axis : axes)
            expected << frame(axis);
    }
    QCOMPARE(commands(), expected);
    // The third click has left the axes paused, and the simulator would carry that into the next
    // test.
    for (int axis : axes)
        TRX7150_Resume_Run(kDeviceId, axis);
}

void TestTrx7150View::pauseTogglesArePerView()
{
    auto first = makeView();
    auto second = makeView();
    perform(first.get(), QStringLiteral("click:pbXPause click:pb2ArcPause"));
    perform(second.get(), QStringLiteral("click:pbXPause click:pb2ArcPause"));
    // The three interpolation groups keep separate toggles too.
    perform(second.get(), QStringLiteral("click:pb2LinePause"));
    // Nothing ticked: a two-axis group acts on every axis.
    const Frames all{pauseFrame(0), pauseFrame(1), pauseFrame(2)};
    // Eleven frames, all with the pause code: 1 + 3 from the first view, 1 + 3 and another 3 from
    // the second. If the views shared a toggle, or the line group shared one with the arc group, a
    // click would find it already set and send a resume instead.
    QCOMPARE(commands(), Frames{pauseFrame(0)} + all + Frames{pauseFrame(0)} + all + all);
    waitAxesIdle();
}

void TestTrx7150View::jogStopsWhenPressIsInterrupted_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("focus moves to another field") << "focus";
    QTest::newRow("window deactivated") << "window";
    QTest::newRow("device tab switched") << "tabswitch";
    QTest::newRow("device tab closed") << "tabclose";
    QTest::newRow("view destroyed") << "destroy";
}

void TestTrx7150View::jogStopsWhenPressIsInterrupted()
{
    QFETCH(QString, interruption);

    QTabWidget tabs;
    auto view = makeView();
    TRX7150View *raw = view.get();
    // The tab widget becomes the parent and owner, so the unique_ptr gives the view up and the raw
    // pointer is used from here on. It must not be touched after the cases that delete the view,
    // which viewAlive keeps track of.
    tabs.addTab(view.release(), QStringLiteral("TRX7150-0"));
    tabs.addTab(new QWidget, QStringLiteral("other"));
    tabs.show();
    tabs.activateWindow();
    // Without an active window no widget has the focus, and the focus and deactivation cases would
    // have nothing to lose.
    QVERIFY(QTest::qWaitForWindowActive(&tabs));

    auto *forward = raw->findChild<QPushButton *>("pbXF");
    m_server.clearRequests();
    QTest::mousePress(forward, Qt::LeftButton);
    QVERIFY(forward->isDown());
    // The jog must be on its way before the press is interrupted; the expected list starts with
    // it.
    settle();

    std::unique_ptr<QWidget> otherWindow;
    bool viewAlive = true;
    if (interruption == QLatin1String("focus")) {
        QVERIFY(forward->hasFocus());
        raw->findChild<QLineEdit *>("leXTargetPos")->setFocus(Qt::OtherFocusReason);
    } else if (interruption == QLatin1String("window")) {
        otherWindow = std::make_unique<QWidget>();
        otherWindow->show();
        otherWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(otherWindow.get()));
    } else if (interruption == QLatin1String("tabswitch")) {
        tabs.setCurrentIndex(1);
    } else if (interruption == QLatin1String("tabclose")) {
        // removeTab() does not delete the page, so closing a device tab takes the explicit delete
        // as well.
        tabs.removeTab(0);
        delete raw;
        viewAlive = false;
    } else {
        delete raw;
        viewAlive = false;
    }

    // The session belongs to the registry, not to the view, so the stop can still go out and be
    // awaited when the view is already gone.
    settle();
    const Frames expected{jogFrame(0, 99999.0f, 20, 200, 200, 1), stopFrame(0)};
    // One jog and exactly one stop, whatever ended the press.
    QCOMPARE(commands(), expected);
    if (viewAlive) {
        // The late release must not send a second stop.
        QTest::mouseRelease(forward, Qt::LeftButton);
        settle();
        QCOMPARE(commands(), expected);
        // The next press jogs again and its release stops it.
        if (interruption == QLatin1String("tabswitch"))
            tabs.setCurrentIndex(0);
        m_server.clearRequests();
        perform(raw, QStringLiteral("press:pbXF release:pbXF"));
        QCOMPARE(commands(), expected);
    }
    waitAxesIdle();
}

void TestTrx7150View::failedCommandsAreReported_data()
{
    QTest::addColumn<int>("fault"); // a SimulatorServer::Fault
    QTest::addColumn<int>("code");  // on this command
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");

    // A wrong echo is -7; a reply that never comes is -6 (and the link is
    // reopened behind it).
    const int echo = int(Fault::WrongEcho), silence = int(Fault::Silence);
    // A row names the fault, the command code it hits and the message expected. The message holds
    // the id, what failed, the reason in words and the error number, for example "Controller: 0
    // Jog Fail: no complete reply from the controller (-6)".
    QTest::newRow("jog") << silence << 0x04 << "" << "press:pbXF" << "Controller: 0 Jog Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    QTest::newRow("abs") << silence << 0x04 << "" << "click:pbYAbsRun" << "Controller: 0 Jog Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    QTest::newRow("stop") << echo << 0x07 << "" << "click:pbZStop" << "Controller: 0 Stop Fail: the controller answered another command (-7)" << QColor(Qt::red);
    QTest::newRow("home") << silence << 0x06 << "" << "click:pbXHomeStart" << "Controller: 0 Home Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    QTest::newRow("pause") << silence << 0x19 << "" << "click:pbXPause" << "Controller: 0 Pause Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    QTest::newRow("2Line") << echo << 0x0F << "cbX2Line_2=1;cbY2Line_2=1" << "click:pb2LineStart_2" << "Controller: 0 2Line Inter Fail: the controller answered another command (-7)" << QColor(Qt::red);
    QTest::newRow("3Line") << echo << 0x11 << "" << "click:pb3LineStart_2" << "Controller: 0 3Line Inter Fail: the controller answered another command (-7)" << QColor(Qt::red);
    QTest::newRow("2Arc") << echo << 0x10 << "cbX2Arc_2=1;cbY2Arc_2=1" << "click:pb2ArcStart_2" << "Controller: 0 2Arc Inter Fail: the controller answered another command (-7)" << QColor(Qt::red);
    QTest::newRow("interpolation pause") << silence << 0x19 << "" << "click:pb3LinePause" << "Controller: 0 Pause Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    QTest::newRow("output") << echo << 0x0B << "" << "click:cbOut1" << "Controller: 0 Output Fail: the controller answered another command (-7)" << QColor(Qt::red);
    QTest::newRow("para read") << silence << 0x12 << "" << "click:pbUploadPara" << "Controller: 0 Para Read Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
    // The write row needs all parameter fields filled with readable values. An empty one would be
    // refused in the form, and the request that the fault is meant for would not go out.
    QString parameters = QStringLiteral("leIp=127.0.0.12;leId=1;le232Bound=9600;le485Bound=9600;lePort=8088");
    for (const char *axis : {"X", "Y", "Z"})
        parameters += QStringLiteral(";le%1Lead=5;le%1Div=1600;le%1Hometime=30;le%1SoftLimitMax=1000;le%1SoftLimitMin=-1000")
                          .arg(QLatin1String(axis));
    QTest::newRow("para write") << silence << 0x13 << parameters << "click:pbDownloadPara" << "Controller: 0 Para Set Fail: no complete reply from the controller (-6)" << QColor(Qt::red);
}

void TestTrx7150View::failedCommandsAreReported()
{
    QFETCH(int, fault);
    QFETCH(int, code);
    QFETCH(QString, setup);
    QFETCH(QString, actions);
    QFETCH(QString, message);
    QFETCH(QColor, color);

    device_para original;
    // Read before anything else and written back at the end, so the parameters that later tests
    // meet do not depend on the write row.
    QCOMPARE(TRX7150_Get_Device_Para(kDeviceId, &original), 0);
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // The view's own parameter read (the soft limits) is over before a
    // fault meant for the operator's command is set up.
    QTRY_VERIFY_WITH_TIMEOUT(view->machineProfile().softLimits().known, kWaitMs);
    settle();
    apply(view.get(), setup);
    // Armed for one request with this code, after the setup and right before the action. Later
    // requests are answered normally, which lets the link recover and the clean-up at the end
    // work.
    m_server.injectFault(Fault(fault), code, 1);
    perform(view.get(), actions);
    QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), kWaitMs);
    QCOMPARE(m_messages.at(0).text, message);
    QCOMPARE(m_messages.at(0).color, color);
    // The link comes back by itself; nothing else was reported.
    waitForLink(ControllerSession::LinkState::Connected);
    settle();
    QCOMPARE(m_messages.size(), 1);
    // Ends the press that the jog row leaves held. In the other rows the button is not down, and
    // the event changes nothing.
    QTest::mouseRelease(view->findChild<QPushButton *>("pbXF"), Qt::LeftButton);
    waitAxesIdle();
    QCOMPARE(TRX7150_Set_Device_Para(kDeviceId, &original), 0);
}

void TestTrx7150View::parameterRoundTrip()
{
    device_para original;
    QCOMPARE(TRX7150_Get_Device_Para(kDeviceId, &original), 0);

    device_para seeded;
    // Zeroed as a whole because the record is compared byte for byte further down, including the
    // rest of the address field after its terminator.
    std::memset(&seeded, 0, sizeof seeded);
    // The id is the largest unsigned 32-bit value, and the RS-485 rate of 3000000000 is above
    // 2147483647 as well. Either would come out wrong if it passed through a signed int on its way
    // to the field or back.
    seeded.id = 4294967295u;
    seeded.rs232_baud = 115200;
    seeded.rs485_baud = 3000000000u;
    std::strcpy(seeded.ip, "127.0.0.30");
    seeded.port = 8088;
    // Each axis gets values of its own, so swapped axes show up: Y has division 1601 and home time
    // 31, Z has lead 7 and lower limit -1002.
    for (int axis = 0; axis < 3; ++axis) {
        seeded.div[axis] = 1600 + axis;
        seeded.lead[axis] = 5 + axis;
        seeded.soft_limit_max[axis] = 1000 + axis;
        seeded.soft_limit_min[axis] = -1000 - axis;
        seeded.home_time[axis] = 30 + axis;
    }
    QCOMPARE(TRX7150_Set_Device_Para(kDeviceId, &seeded), 0);

    auto view = makeView();
    m_server.clearRequests();
    // Upload means from the controller into the form, and the download button sends the form to
    // the controller.
    perform(view.get(), QStringLiteral("click:pbUploadPara"));
    QCOMPARE(view->findChild<QLineEdit *>("leId")->text(), QStringLiteral("4294967295"));
    QCOMPARE(view->findChild<QLineEdit *>("le232Bound")->text(), QStringLiteral("115200"));
    QCOMPARE(view->findChild<QLineEdit *>("le485Bound")->text(), QStringLiteral("3000000000"));
    QCOMPARE(view->findChild<QLineEdit *>("leIp")->text(), QStringLiteral("127.0.0.30"));
    QCOMPARE(view->findChild<QLineEdit *>("lePort")->text(), QStringLiteral("8088"));
    QCOMPARE(view->findChild<QLineEdit *>("leYDiv")->text(), QStringLiteral("1601"));
    QCOMPARE(view->findChild<QLineEdit *>("leZLead")->text(), QStringLiteral("7"));
    QCOMPARE(view->findChild<QLineEdit *>("leXSoftLimitMax")->text(), QStringLiteral("1000"));
    QCOMPARE(view->findChild<QLineEdit *>("leZSoftLimitMin")->text(), QStringLiteral("-1002"));
    QCOMPARE(view->findChild<QLineEdit *>("leYHometime")->text(), QStringLiteral("31"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, QStringLiteral("Controller: 0 Para Read Success"));
    QCOMPARE(m_messages.at(0).color, QColor(0, 0, 0, 255));

    // Back unchanged: the record goes back byte for byte, values above the
    // signed range included.
    m_messages.clear();
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbDownloadPara"));
    device_para expected = seeded;
    QCOMPARE(commands(), Frames{QByteArray(Frame(0x13).raw(&expected, sizeof expected))});
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, QStringLiteral("Controller: 0 Para Set Success"));

    // An edited field is converted from its text within its own range: the
    // ID is unsigned, so its largest value goes out as typed.
    auto *id = view->findChild<QLineEdit *>("leId");
    id->clear();
    // Typed through key events, so the field counts as edited by the operator and its text is
    // converted anew. 4294967294 is one below the value read, so the frame must differ from the
    // last one in the id alone.
    QTest::keyClicks(id, QStringLiteral("4294967294"));
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbDownloadPara"));
    expected.id = 4294967294u;
    QCOMPARE(commands(), Frames{QByteArray(Frame(0x13).raw(&expected, sizeof expected))});

    // An emptied field is never sent as 0: nothing is written, the field is named.
    auto *lead = view->findChild<QLineEdit *>("leXLead");
    lead->clear();
    // Marks the field as edited, as it would be after the operator had emptied it.
    lead->setModified(true);
    m_messages.clear();
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbDownloadPara"));
    QVERIFY(commands().isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).text.contains(QStringLiteral("X lead: empty")), qPrintable(m_messages.at(0).text));
    QVERIFY(!m_messages.at(0).text.contains(QStringLiteral("Success")));

    QCOMPARE(TRX7150_Set_Device_Para(kDeviceId, &original), 0);
}

void TestTrx7150View::parameterDownloadRefusesBadIp_data()
{
    QTest::addColumn<bool>("withRegistry");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("refused");

    QTest::newRow("empty, connected") << true << "" << true;
    QTest::newRow("no controller: the button is off") << false << "127.0.0.9" << true;
    QTest::newRow("16 characters") << true << "127.100.100.2001" << true;
    QTest::newRow("20 characters") << true << "1234567890.234567890" << true;
    QTest::newRow("15 characters fit") << true << "127.100.100.200" << false;
}

void TestTrx7150View::parameterDownloadRefusesBadIp()
{
    QFETCH(bool, withRegistry);
    QFETCH(QString, ip);
    QFETCH(bool, refused);

    device_para original;
    QCOMPARE(TRX7150_Get_Device_Para(kDeviceId, &original), 0);
    auto view = makeView(withRegistry);
    if (withRegistry) {
        // Fills the whole form from the controller, so that the address is the only field that can
        // cause a refusal. Its success message is dropped, since one message is expected later.
        perform(view.get(), QStringLiteral("click:pbUploadPara"));
        m_messages.clear();
    }
    apply(view.get(), QStringLiteral("leIp=") + ip);
    // apply() sets the text without marking the field as edited, so the mark is added by hand.
    view->findChild<QLineEdit *>("leIp")->setModified(true);
    m_server.clearRequests();
    perform(view.get(), QStringLiteral("click:pbDownloadPara"));
    if (!withRegistry) {
        QVERIFY(!view->findChild<QPushButton *>("pbDownloadPara")->isEnabled());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(commands().isEmpty());
        return;
    }
    QCOMPARE(m_messages.size(), 1);
    if (refused) {
        QVERIFY2(m_messages.at(0).text.startsWith(QStringLiteral("Controller: 0 Para Error, Can't Download: Parameter IP address")),
                 qPrintable(m_messages.at(0).text));
        QVERIFY(commands().isEmpty());
        return;
    }
    const Frames sent = commands();
    QCOMPARE(sent.size(), 1);
    // Two bytes of head and code, then 12 bytes of the fields in front of the address, so the
    // address starts at offset 14. For 15 characters one zero byte must follow to fill the 16.
    QCOMPARE(sent.at(0).mid(2 + 12, 16), ip.toLatin1() + QByteArray(16 - ip.size(), '\0'));
    QCOMPARE(TRX7150_Set_Device_Para(kDeviceId, &original), 0);
}

void TestTrx7150View::firmwareUpdate_data()
{
    QTest::addColumn<QString>("how"); // accepted, fails, cancelled, or no file chosen
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("accepted") << "accepted"
        << QStringList{"Controller: 0 Start Download File", "Controller: 0 Update Success"};
    QTest::newRow("transfer fails") << "fails"
        << QStringList{"Controller: 0 Start Download File", "Controller: 0 Update Fail: no complete reply from the controller (-6)"};
    QTest::newRow("operator cancels") << "cancelled"
        << QStringList{"Controller: 0 Start Download File", "Controller: 0 Update Cancelled, Firmware Not Changed"};
    QTest::newRow("dialog cancelled") << "no file" << QStringList{};
}

void TestTrx7150View::firmwareUpdate()
{
    QFETCH(QString, how);
    QFETCH(QStringList, texts);
    const bool choose = how != QLatin1String("no file");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("firm.bin"));
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The cancelled case needs a transfer long enough to be caught in the middle, hence 200000
        // bytes instead of 2500.
        file.write(QByteArray(how == QLatin1String("cancelled") ? 200000 : 2500, '\x5A'));
    }

    auto view = makeView();
    m_server.clearRequests();
    if (how == QLatin1String("fails"))
        m_server.injectFault(Fault::ShortReplyThenClose, 0x14, 1, 1);
    if (how == QLatin1String("cancelled")) {
        // Slow frames, so the operator can cancel in the middle.
        m_server.setSplitPauseMs(20);
        m_server.injectFault(Fault::SplitReply, 0x14, -1);
    }
    auto *bar = view->findChild<QProgressBar *>("pgTransfer");
    auto *cancel = view->findChild<QPushButton *>("pbCancelTransfer");
    QSignalSpy progress(view->session(), &ControllerSession::transferProgress);
    // Stands in for the operator's hand on the cancel button: it looks every 5 ms and clicks once
    // at least 2000 has been reached and the button is showing. In the other cases the condition
    // is false and the timer does nothing.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (how == QLatin1String("cancelled") && bar->value() >= 2000 && cancel->isVisibleTo(view.get()))
            cancel->click();
    });
    watch.start();
    // Answer the file dialog once it is up; keep trying until it has gone,
    // since the dialog may still be loading its directory on the first tick.
    QTimer answer;
    // The click on Update does not return while the file dialog is open, so the answer must come
    // from a timer that fires in the dialog's own event loop and was started beforehand. It finds
    // the dialog as the active modal widget; accept() is invoked by name because QFileDialog keeps
    // it protected.
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!choose) {
            dialog->reject();
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(image);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start();
    view->findChild<QPushButton *>("pbUpdate")->click();
    answer.stop();
    // The bar is up as soon as the transfer is asked for, and one transfer
    // at a time.
    QCOMPARE(bar->isVisibleTo(view.get()), choose);
    QCOMPARE(view->findChild<QPushButton *>("pbUpdate")->isEnabled(), !choose);
    // Each case ends when its number of messages has arrived. With no file chosen zero are
    // expected, so this passes at once, and the checks below make sure that nothing was sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), texts.size(), kWaitMs);
    waitForLink(ControllerSession::LinkState::Connected);
    settle();
    watch.stop();
    // The slowed or broken replies must not reach the requests that follow this test.
    m_server.clearFaults();
    QStringList seen;
    for (const Message &message : m_messages)
        seen << message.text;
    QCOMPARE(seen, texts);
    if (texts.size() == 2)
        QCOMPARE(m_messages.at(1).color, how == QLatin1String("accepted") ? QColor(0, 0, 0) : QColor(Qt::red));
    // The progress bar went up while the transfer ran and is gone after it.
    QVERIFY(!bar->isVisibleTo(view.get()));
    QVERIFY(!cancel->isVisibleTo(view.get()));
    QVERIFY(view->findChild<QPushButton *>("pbUpdate")->isEnabled());
    const Frames sent = commands();
    if (choose) {
        QVERIFY(!sent.isEmpty());
        // With the view's own reads filtered out, the first frame left must belong to the
        // transfer, whose code is 0x14.
        QCOMPARE(quint8(sent.at(0).at(1)), quint8(0x14));
        QVERIFY(!progress.isEmpty());
    } else {
        QVERIFY(sent.isEmpty());
    }
    std::vector<uint8_t> stored;
    // The simulator's state is reached only inside the callback, so the image is copied out and
    // compared afterwards. The accepted file must have arrived with all its 2500 bytes.
    m_server.withController([&](trxsim::Controller &c) { stored = c.firmwareImage(); });
    if (how == QLatin1String("accepted"))
        QCOMPARE(stored.size(), size_t(2500));
}

void TestTrx7150View::curvesAreFedByRefresh()
{
    auto view = makeView(false);
    // Opens the curve page with the speed chart in front, leaving the position chart hidden. The
    // test depends on that difference: the speed chart is filled at once, the position chart when
    // it is opened.
    view->findChild<QTabWidget *>("tw")->setCurrentIndex(5);
    auto *curvePages = view->findChild<QTabWidget *>("tbCurve");
    curvePages->setCurrentIndex(0);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    machine_status record;
    std::memset(&record, 0, sizeof record);
    // More records than the position trail keeps, so the 50 oldest points have to be dropped,
    // while the speed curve keeps all of them.
    const int cycles = SpeedCurve::kPosTrail + 50;
    for (int i = 1; i <= cycles; ++i) {
        // The three axes get different shapes, a rise, a fall and a constant, so that a swapped
        // series would be noticed. The X position is half the record number: record 3 gives 1.5.
        record.real_speed[0] = float(i);
        record.real_speed[1] = float(-i);
        record.real_speed[2] = 2.0f;
        record.real_pos[0] = float(i) / 2;
        record.real_pos[1] = 3.0f;
        view->refreshMachineData(record);
    }
    QCOMPARE(view->refreshCount(), cycles);
    // Time in seconds since the first record: all of this fits the window.
    auto *speedX = view->speedCurve()->series(0);
    QCOMPARE(speedX->count(), cycles);
    QCOMPARE(speedX->at(speedX->count() - 1).y(), double(cycles));
    QCOMPARE(view->speedCurve()->series(1)->at(speedX->count() - 1).y(), double(-cycles));
    QVERIFY(speedX->at(speedX->count() - 1).x() < SpeedCurve::kTimeWindow);
    // The vertical range holds the fastest X and the slowest Y, fed before
    // Z, from the chart's next redraw.
    QTRY_VERIFY(view->speedCurve()->axisY()->max() >= cycles);
    QVERIFY(view->speedCurve()->axisY()->min() <= -cycles);

    // The position chart was off screen; it shows the trail once opened.
    auto *trail = view->posCurve()->series(0);
    QCOMPARE(trail->count(), 0);
    curvePages->setCurrentIndex(1);
    QCOMPARE(trail->count(), SpeedCurve::kPosTrail);
    // A point of the trail is the X position against the Y position, without time: the last one is
    // half the number of cycles and 3.
    QCOMPARE(trail->at(trail->count() - 1), QPointF(cycles / 2.0, 3.0));
}

void TestTrx7150View::programPageIsWired()
{
    auto view = makeView();
    auto *programs = view->findChild<QTabWidget *>("programTab");

    // The program page's messages leave through the view.
    perform(view.get(), QStringLiteral("click:pbDownloadFile"));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).text, QStringLiteral("No File Choose, Can't Download"));

    // "New" shows the dialog, whose answer opens a program tab.
    perform(view.get(), QStringLiteral("click:pbNewFile"));
    NewFile *dialog = nullptr;
    // The dialog is a window of its own and does not block the click, so it is looked up among the
    // top-level widgets. The visibility check passes over dialogs of this class that are not open.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<NewFile *>(top); candidate && candidate->isVisible())
            dialog = candidate;
    }
    QVERIFY(dialog);
    // Emitting the signal takes the place of typing a name and confirming it.
    emit dialog->fileName(QStringLiteral("demo"));
    dialog->close();
    QCOMPARE(programs->count(), 1);

    perform(view.get(), QStringLiteral("click:pbNewLine click:pbNewLine"));
    auto *table = programs->widget(0)->findChild<QTableView *>();
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);
    // The row to delete is the current one, so a cell in it is selected first.
    table->setCurrentIndex(table->model()->index(0, 0));
    perform(view.get(), QStringLiteral("click:pbDelLine"));
    QCOMPARE(table->model()->rowCount(), 1);
}

void TestTrx7150View::drawingImportAsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("answer"); // to the overwrite question
    QTest::addColumn<bool>("written");

    QTest::newRow("new file, no question") << false << "" << true;
    QTest::newRow("existing, operator agrees") << true << "yes" << true;
    QTest::newRow("existing, operator declines") << true << "no" << false;
}

void TestTrx7150View::drawingImportAsksBeforeOverwriting()
{
    QFETCH(bool, existing);
    QFETCH(QString, answer);
    QFETCH(bool, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The capital ending must be accepted as a drawing. The program takes the same base name with
    // the ending trx, so this is the file whose overwriting the question is about.
    const QString drawing = dir.filePath(QStringLiteral("part.DXF"));
    const QString program = dir.filePath(QStringLiteral("part.trx"));
    {
        QFile file(drawing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // About the smallest drawing that yields a program: an ENTITIES section with one LINE from
        // (0, 0) to (10, 5).
        file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
                   "11\n10.0\n21\n5.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n");
    }
    const QByteArray previous("kept as it was\n");
    if (existing) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }

    auto view = makeView(false); // the import needs no controller
    int questions = 0;
    QTimer operatorAnswers;
    operatorAnswers.setInterval(20);
    // Answers both dialogs from inside their event loops, telling them apart by type. The count
    // goes up when a question box is seen, and the click that follows closes it, so it equals the
    // number of questions asked.
    QObject::connect(&operatorAnswers, &QTimer::timeout, &operatorAnswers, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(drawing);
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++questions;
            box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    operatorAnswers.start();
    // Returns when the dialogs have been dealt with. The timer is stopped right after, before the
    // import is awaited, so the overwrite question has to be asked within this click.
    perform(view.get(), QStringLiteral("click:pb_OpenDxf"));
    operatorAnswers.stop();
    // The import runs off the window's thread.
    auto *drawPage = view->findChild<DrawPage *>();
    QVERIFY(drawPage);
    // The file and the messages are only final once the page is no longer busy.
    QTRY_VERIFY_WITH_TIMEOUT(!drawPage->isBusy(), kWaitMs);

    QCOMPARE(questions, existing ? 1 : 0);
    QFile file(program);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (written) {
        QVERIFY(content.startsWith("row;"));
        // The importer's report reaches the debug dock, in black when it worked.
        QVERIFY(!m_messages.isEmpty());
        QVERIFY(m_messages.at(0).text.contains(program));
        QCOMPARE(m_messages.at(0).color, QColor(0, 0, 0));
        // The program opens in the editor as the current tab.
        auto *programs = view->findChild<QTabWidget *>(QStringLiteral("programTab"));
        QVERIFY(programs->count() > 0);
        QCOMPARE(programs->currentIndex(), programs->count() - 1);
        QCOMPARE(programs->tabText(programs->currentIndex()), QStringLiteral("part"));
    } else {
        QCOMPARE(content, previous);
        QVERIFY(m_messages.isEmpty());
    }
}

void TestTrx7150View::absoluteMoveEndsAtTarget()
{
    waitAxesIdle();
    auto view = makeView();
    // Readouts are filled only in a view on screen, so without this the text would stay as it was
    // and the wait below would run out.
    view->show();
    apply(view.get(), QStringLiteral("leXTargetPos=12.5;leXTargetSpeed=100;leXTargetAcc=1000;leXTargetDec=1000"));
    perform(view.get(), QStringLiteral("click:pbXAbsRun"));
    // Follows the whole loop: the command moves the simulated axis, the periodic status read
    // brings the position back, and the readout shows it with three decimals.
    QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QLineEdit *>("leXRealPos")->text(), QStringLiteral("12.500"), kWaitMs);
    QVERIFY(m_messages.isEmpty());
}

void TestTrx7150View::twoAxisLineEndsAtTargets()
{
    waitAxesIdle();
    auto view = makeView();
    view->show();
    // Speed and acceleration are raised above the defaults to keep the move short. Started at (0,
    // 0), the path to (30, -40) is 50 long.
    apply(view.get(), QStringLiteral("leX2LineTargetPos_2=30;leY2LineTargetPos_2=-40;le2LineTargetSpeed_2=100;"
                                     "le2LineTargetAcc_2=1000;le2LineTargetDec_2=1000;cbX2Line_2=1;cbY2Line_2=1"));
    perform(view.get(), QStringLiteral("click:pb2LineStart_2"));
    QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QLineEdit *>("leXRealPos")->text(), QStringLiteral("30.000"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QLineEdit *>("leYRealPos")->text(), QStringLiteral("-40.000"), kWaitMs);
    QVERIFY(m_messages.isEmpty());
}

// A view off screen (another device tab is current) keeps the newest record
// and shows it when it appears; the status row follows every record.
void TestTrx7150View::hiddenViewShowsNewestRecordWhenShown()
{
    waitAxesIdle();
    // Places the axis directly in the simulator, so the value can only reach the view through a
    // status record.
    m_server.withController([](trxsim::Controller &c) { c.motion().setPosition(1, 42.5); });
    auto view = makeView();
    auto *y = view->findChild<QLineEdit *>("leYRealPos");
    QSignalSpy rows(view.get(), &TRX7150View::status);
    QVERIFY(rows.wait(kWaitMs));
    QCOMPARE(rows.last().at(1).toInt(), 1);
    // The row has arrived but the hidden readout has not followed. Showing the view must fill it
    // at once: the next comparison does not wait.
    QCOMPARE(y->text(), QStringLiteral("0.000"));
    view->show();
    QCOMPARE(y->text(), QStringLiteral("42.500"));
    // Put back to 0, as the position would otherwise carry over to later tests.
    m_server.withController([](trxsim::Controller &c) { c.motion().setPosition(1, 0); });
}

// While the link is down the controls that start something are disabled,
// the stops stay usable and the link bar says why; all of it comes back.
void TestTrx7150View::controlsFollowTheLink()
{
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QStringList starts = {"pbXF", "pbZR", "pbXAbsRun", "pbYHomeStart", "pb2LineStart_2",
                                "pb2ArcPause", "cbOut0", "pbUploadPara", "pbUpdate", "pbDownloadFile",
                                "pbStartAutoRun"};
    // These must stay enabled without a link, since a stop pressed then is kept and sent when the
    // controller answers again.
    const QStringList stops = {"pbXStop", "pbYAbsRelStop", "pbZHomeStop", "pb2LineStop_2", "pbAllStop"};
    auto enabled = [&](const QString &name) {
        return view->findChild<QAbstractButton *>(name)->isEnabled();
    };
    auto *state = view->findChild<QLabel *>("lbLinkState");
    for (const QString &name : starts)
        QVERIFY2(enabled(name), qPrintable(name));
    QCOMPARE(state->text(), QStringLiteral("Controller: 0 Connect"));
    QVERIFY(!view->findChild<QPushButton *>("pbReconnect")->isVisibleTo(view.get()));

    QSignalSpy rows(view.get(), &TRX7150View::status);
    // Pausing the simulator leaves its requests unanswered, which the session reports as
    // NotAnswering after its reply wait. The recovery further down needs no action from the view
    // or the test beyond lifting the pause.
    m_server.setPaused(true);
    waitForLink(ControllerSession::LinkState::NotAnswering);
    for (const QString &name : starts)
        QVERIFY2(!enabled(name), qPrintable(name));
    for (const QString &name : stops)
        QVERIFY2(enabled(name), qPrintable(name));
    QVERIFY(state->text().startsWith(QStringLiteral("Controller: 0 ")));
    QVERIFY(state->text() != QStringLiteral("Controller: 0 Connect"));
    QVERIFY(view->findChild<QPushButton *>("pbReconnect")->isVisibleTo(view.get()));
    // The status row's link column follows (2: not answering).
    QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty() && rows.last().at(1).toInt() != 1, kWaitMs);

    m_server.setPaused(false);
    waitForLink(ControllerSession::LinkState::Connected);
    // Lets the widgets take in the link change, which the session already shows.
    QCoreApplication::processEvents();
    for (const QString &name : starts)
        QVERIFY2(enabled(name), qPrintable(name));
    QCOMPARE(state->text(), QStringLiteral("Controller: 0 Connect"));
    QTRY_VERIFY_WITH_TIMEOUT(rows.last().at(1).toInt() == 1, kWaitMs);
}

void TestTrx7150View::allStopFromEveryPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("key"); // Escape, or the button
    const char *pages[] = {"Single-JOG", "Interply", "IO&EXIO", "Para", "Auto", "RealtimeCurve", "About", "Draw"};
    // One row per page for the key, in the page order of the tab widget. The button has one row,
    // on a page other than the jog page, to show that it can be reached from there.
    for (int i = 0; i < 8; ++i)
        QTest::newRow(qPrintable(QStringLiteral("Esc on %1").arg(pages[i]))) << i << true;
    QTest::newRow("button") << 1 << false;
}

void TestTrx7150View::allStopFromEveryPage()
{
    QFETCH(int, page);
    QFETCH(bool, key);

    auto view = makeView();
    view->show();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    auto *pages = view->findChild<QTabWidget *>("tw");
    pages->setCurrentIndex(page);
    pages->currentWidget()->setFocus();
    // The jog buttons sit in the live row outside the pages, so X can be held whichever page is
    // open. Its jog frame is cleared from the log, leaving what All Stop sends.
    perform(view.get(), QStringLiteral("press:pbXF"));
    m_server.clearRequests();
    if (key)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Escape);
    else
        view->findChild<QPushButton *>("pbAllStop")->click();
    settle();
    // Program stop, then every axis: the held jog is stopped once, by All Stop.
    QCOMPARE(commands(), (Frames{QByteArray(Frame(0x16)), stopFrame(0), stopFrame(1), stopFrame(2)}));
    // The release comes after All Stop has already ended the jog. The count must stay at four, as
    // a second stop for X would make it five.
    QTest::mouseRelease(view->findChild<QPushButton *>("pbXF"), Qt::LeftButton);
    settle();
    QCOMPARE(commands().size(), 4);
    QVERIFY(m_messages.isEmpty());
    waitAxesIdle();
}

// Escape in an open cell editor closes the editor; it is not All Stop.
void TestTrx7150View::escapeInCellEditorIsNotAllStop()
{
    auto view = makeView();
    view->show();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    // Page 4 holds the program editor; it must be visible for a cell to be edited.
    view->findChild<QTabWidget *>("tw")->setCurrentIndex(4);
    view->createNewFile(QStringLiteral("cell"));
    perform(view.get(), QStringLiteral("click:pbNewLine"));
    auto *table = view->findChild<QTabWidget *>("programTab")->widget(0)->findChild<QTableView *>();
    QVERIFY(table);
    const QModelIndex cell = table->model()->index(0, 2);
    table->setCurrentIndex(cell);
    table->edit(cell);
    // The focus moves from the table to the editor it opens, which is how the test gets hold of
    // that editor.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != table);
    QWidget *editor = QApplication::focusWidget();
    m_server.clearRequests();
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    QVERIFY(commands().isEmpty());
    // The editor is closed; now Escape is All Stop.
    QTRY_VERIFY(QApplication::focusWidget() != editor);
    // The same key with the focus back outside an editor: program stop plus three axis stops make
    // four frames.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    QCOMPARE(commands().size(), 4);
}

// X+ held, the controller silent for longer than the reply wait, X+
// released during the silence, the controller back: X stops within a second.
void TestTrx7150View::runawayJogIsStoppedWhenLinkReturns()
{
    waitAxesIdle();
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *forward = view->findChild<QPushButton *>("pbXF");
    QTest::mousePress(forward, Qt::LeftButton);
    settle();
    // Asks the simulated motion itself, so the answer does not depend on the link or on what the
    // view believes.
    auto xIdle = [this] {
        bool idle = false;
        m_server.withController([&](trxsim::Controller &c) { idle = c.motion().isIdle(0); });
        return idle;
    };
    QVERIFY(!xIdle());
    m_server.setPaused(true);
    waitForLink(ControllerSession::LinkState::NotAnswering);
    // The release falls well into the silence and another wait follows it, so the session has time
    // to give up on replies. X must still be running then, which proves that the stop is held on
    // this side and not delivered.
    QTest::qWait(kReplyWaitMs);
    QTest::mouseRelease(forward, Qt::LeftButton);
    QTest::qWait(2 * kReplyWaitMs);
    QVERIFY(!xIdle()); // nothing reached the controller yet
    heldtime::Stopwatch back;   // the time the machine ran at all
    back.start();
    m_server.setPaused(false);
    // Measured from the moment the simulator answers again. The generous wait is just the limit
    // for the polling; the real demand is the check for less than 1000 ms after it.
    QTRY_VERIFY_WITH_TIMEOUT(xIdle(), kWaitMs);
    const qint64 stoppedAfter = back.elapsedMs();
    QVERIFY2(stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
    waitForLink(ControllerSession::LinkState::Connected);
    QTRY_VERIFY_WITH_TIMEOUT(forward->isEnabled(), kWaitMs);
}

// A stop pressed while the controller does not answer goes out when it does.
void TestTrx7150View::stopWhileLinkIsDownIsSentWhenItReturns()
{
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    m_server.setPaused(true);
    waitForLink(ControllerSession::LinkState::NotAnswering);
    // Clicked directly and not through perform(), which would wait for the session to go idle
    // although the controller is silent. The label must tell the operator at once that the stop is
    // pending.
    view->findChild<QPushButton *>("pbYStop")->click();
    QVERIFY(view->findChild<QLabel *>("lbLinkState")->text().contains(QStringLiteral("stop pending")));
    // Cleared while the simulator is still paused, so the stop found later was received after the
    // link came back.
    m_server.clearRequests();
    m_server.setPaused(false);
    waitForLink(ControllerSession::LinkState::Connected);
    settle();
    QVERIFY(commands().contains(stopFrame(1)));
    QVERIFY(!view->findChild<QLabel *>("lbLinkState")->text().contains(QStringLiteral("stop pending")));
    QVERIFY(m_messages.isEmpty());
}

// A field that cannot be read sends nothing: the field turns red, its
// tooltip gives the reason and one Print line names it.
// Every kind of numeric field, typed into as the operator types (select
// all, then the keys): the field shows exactly the text typed, the command
// is refused with the field named, and nothing goes to the controller.
void TestTrx7150View::unreadableFieldsSendNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prepare"); // actions before the typing
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("name"); // accessible name in the message

    // One entry per kind of field: the field, the preparation, the button that reads it and the
    // name the message must contain. The parameter entries upload first, so that all other fields
    // are readable and the refusal must come from the one typed into.
    const struct
    {
        const char *kind, *field, *prepare, *setup, *actions, *name;
    } fields[] = {
        {"position", "leXTargetPos", "", "", "click:pbXAbsRun", "X target position"},
        {"speed", "leYTargetSpeed", "", "", "click:pbYRelRun", "Y target speed"},
        {"acceleration", "leZTargetAcc", "", "", "press:pbZF release:pbZF", "Z acceleration"},
        {"home speed", "leXHomeSpeed", "", "", "click:pbXHomeStart", "X home speed"},
        {"home direction", "leYHomeDir", "", "", "click:pbYHomeStart", "Y home direction"},
        {"home fall", "leZHomeFall", "", "", "click:pbZHomeStart", "Z home fall"},
        {"line target", "leX2LineTargetPos_2", "", "cbX2Line_2=1;cbY2Line_2=1", "click:pb2LineStart_2",
         "Two-axis line first target"},
        {"line deceleration", "le3LineTargetDec_2", "", "", "click:pb3LineStart_2", "Three-axis line deceleration"},
        {"arc centre", "le2ArcTargetCenterY_2", "", "cbX2Arc_2=1;cbY2Arc_2=1", "click:pb2ArcStart_2",
         "Arc second centre"},
        {"arc radius", "le2ArcTargetRadius_2", "", "cbX2Arc_2=1;cbY2Arc_2=1", "click:pb2ArcStart_2", "Arc radius"},
        {"parameter signed", "leYLead", "click:pbUploadPara", "", "click:pbDownloadPara", "Y lead"},
        {"parameter unsigned", "le232Bound", "click:pbUploadPara", "", "click:pbDownloadPara",
         "Parameter RS-232 baud rate"},
        {"parameter port", "lePort", "click:pbUploadPara", "", "click:pbDownloadPara", "Parameter port"},
    };
    // Texts no kind can read; letters and blanks inside were once turned
    // away key by key, leaving "1" of "1O" or the old value of "abc".
    const char *texts[] = {"1O", "abc", "1,2.3", "12 5", "", "-", "1e99", "12,5,0"};
    // Crosses 13 kinds of field with 8 texts, which makes 104 rows. "1,2.3" and "12,5,0" have two
    // separators, "12 5" has a blank inside, and "1e99" is beyond the range of a float.
    for (const auto &f : fields) {
        for (const char *text : texts)
            QTest::newRow(qPrintable(QStringLiteral("%1 \"%2\"").arg(f.kind, text)))
                << f.field << text << f.prepare << f.setup << f.actions << f.name;
    }
    // Kind-specific ranges.
    QTest::newRow("position 99999999") << "leXTargetPos" << "99999999" << "" << "" << "click:pbXAbsRun"
                                       << "X target position";
    // Numbers that read well but are out of range for their field. A speed must not be 0, and a
    // home direction is a whole number with 3 already too large. The lead is signed, so 3000000000
    // exceeds 2147483647; the id is unsigned, so -1 fails; a port ends at 65535.
    QTest::newRow("speed 0") << "leXTargetSpeed" << "0" << "" << "" << "click:pbXAbsRun" << "X target speed";
    QTest::newRow("home direction 3") << "leZHomeDir" << "3" << "" << "" << "click:pbZHomeStart" << "Z home direction";
    QTest::newRow("home direction 1.5") << "leXHomeDir" << "1.5" << "" << "" << "click:pbXHomeStart"
                                        << "X home direction";
    QTest::newRow("arc radius -1") << "le2ArcTargetRadius_2" << "-1" << "" << "cbX2Arc_2=1;cbY2Arc_2=1"
                                   << "click:pb2ArcStart_2" << "Arc radius";
    QTest::newRow("parameter lead 3000000000") << "leYLead" << "3000000000" << "click:pbUploadPara" << ""
                                               << "click:pbDownloadPara" << "Y lead";
    QTest::newRow("parameter id -1") << "leId" << "-1" << "click:pbUploadPara" << "" << "click:pbDownloadPara"
                                     << "Parameter id";
    QTest::newRow("parameter port 65536") << "lePort" << "65536" << "click:pbUploadPara" << ""
                                          << "click:pbDownloadPara" << "Parameter port";
}

void TestTrx7150View::unreadableFieldsSendNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, prepare);
    QFETCH(QString, setup);
    QFETCH(QString, actions);
    QFETCH(QString, name);

    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    perform(view.get(), prepare);
    apply(view.get(), setup);
    auto *edit = view->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Typed over the whole field, as the operator does.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    // No key may be swallowed on the way: a field that dropped the letter of "1O" would hold a
    // readable 1 and send a value the operator did not type.
    QCOMPARE(edit->text(), text);
    m_messages.clear();
    m_server.clearRequests();
    perform(view.get(), actions);
    // A held jog refused is still released with a stop; nothing else goes out.
    for (const QByteArray &frame : commands())
        QVERIFY2(frame.size() >= 2 && frame.at(1) == 0x07, frame.toHex().constData());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).text.contains(name + QStringLiteral(": ")), qPrintable(m_messages.at(0).text));
    QVERIFY(!m_messages.at(0).text.contains(QStringLiteral("Success")));
    QCOMPARE(m_messages.at(0).color, QColor(Qt::red));
    // Refused, the field still shows what was typed, marked with the reason.
    QCOMPARE(edit->text(), text);
    QVERIFY(!edit->toolTip().isEmpty());
    QVERIFY(edit->styleSheet().contains(QStringLiteral("background-color")));
    // Corrected, the mark goes.
    edit->setText(QStringLiteral("1"));
    // Looks for the one colour of the mark, since the field may have other styling of its own.
    QVERIFY(!edit->styleSheet().contains(QStringLiteral("rgb(255, 205, 205)")));
    waitAxesIdle();
}

// A move of each interpolation group, stopped by the group's own Stop: every
// axis of the group is idle within half a second.
void TestTrx7150View::groupStopStopsEveryAxisOfItsGroup_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("mask");

    // Far targets at a moderate speed keep the move going when Stop is pressed 200 ms after the
    // start. The high deceleration lets the axes come to rest well inside the half second allowed.
    const QString line = QStringLiteral("leX2LineTargetPos_2=900;leY2LineTargetPos_2=900;le2LineTargetSpeed_2=50;"
                                        "le2LineTargetAcc_2=1000;le2LineTargetDec_2=1000;");
    QTest::newRow("2Line X+Y") << line + "cbX2Line_2=1;cbY2Line_2=1" << "pb2LineStart_2" << "pb2LineStop_2" << 3;
    QTest::newRow("2Line X+Z") << line + "cbX2Line_2=1;cbZ2Line_2=1" << "pb2LineStart_2" << "pb2LineStop_2" << 5;
    QTest::newRow("2Line Y+Z") << line + "cbY2Line_2=1;cbZ2Line_2=1" << "pb2LineStart_2" << "pb2LineStop_2" << 6;
    QTest::newRow("3Line") << "leX3LineTargetPos_2=900;leY3LineTargetPos_2=900;leZ3LineTargetPos_2=900;"
                              "le3LineTargetSpeed_2=50;le3LineTargetAcc_2=1000;le3LineTargetDec_2=1000"
                           << "pb3LineStart_2" << "pb3LineStop_2" << 7;
    // Runs from (0, 0) to (800, 0) about the centre (400, 0) with radius 400. Both ends are 400
    // from the centre only if the axes start at 0, which the test ensures beforehand. Mask 6 means
    // Y and Z.
    QTest::newRow("2Arc Y+Z") << "leX2ArcTargetPos_2=800;leY2ArcTargetPos_2=0;le2ArcTargetCenterX_2=400;"
                                 "le2ArcTargetCenterY_2=0;le2ArcTargetRadius_2=400;le2ArcTargetSpeed_2=50;"
                                 "le2ArcTargetAcc_2=1000;le2ArcTargetDec_2=1000;cbY2Arc_2=1;cbZ2Arc_2=1"
                              << "pb2ArcStart_2" << "pb2ArcStop_2" << 6;
}

void TestTrx7150View::groupStopStopsEveryAxisOfItsGroup()
{
    QFETCH(QString, setup);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(int, mask);

    waitAxesIdle();
    m_server.withController([](trxsim::Controller &c) {
        for (int axis = 0; axis < 3; ++axis)
            c.motion().setPosition(axis, 0);
    });
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    apply(view.get(), setup);
    perform(view.get(), QStringLiteral("click:") + start);
    // Checks the axes whose bit is set in the mask. For 6 these are axes 1 and 2, and axis 0 does
    // not count. The state is read from the simulator, not from the view.
    const auto groupIdle = [this, mask] {
        bool idle = true;
        m_server.withController([&](trxsim::Controller &c) {
            for (int axis = 0; axis < 3; ++axis) {
                if (mask & (1 << axis))
                    idle = idle && c.motion().isIdle(axis);
            }
        });
        return idle;
    };
    // The group has to be moving before the stop is timed; otherwise it would count as idle from
    // the start and the test would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!groupIdle(), kWaitMs);
    QTest::qWait(200);
    heldtime::Stopwatch clock;   // the time the machine ran at all
    clock.start();
    view->findChild<QPushButton *>(stop)->click();
    QTRY_VERIFY_WITH_TIMEOUT(groupIdle(), kWaitMs);
    const qint64 stoppedAfter = clock.elapsedMs();
    QVERIFY2(stoppedAfter < 500, qPrintable(QString::number(stoppedAfter)));
    settle();
    QVERIFY(m_messages.isEmpty());
    waitAxesIdle();
}

// The program Stop pressed while the link is down is kept, goes out first
// when the link returns, and the status is read after it.
void TestTrx7150View::programStopWhileLinkIsDownGoesFirst()
{
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    m_server.setPaused(true);
    waitForLink(ControllerSession::LinkState::NotAnswering);
    view->findChild<QPushButton *>("pbStopAutoRun")->click();
    ControllerSession *session = m_registry->session(kDeviceId);
    // The pending stop is kept by the session, not by the view, and the label merely reflects it.
    QVERIFY(session->programStopPending());
    QVERIFY(view->findChild<QLabel *>("lbLinkState")->text().contains(QStringLiteral("stop pending")));
    m_server.clearRequests();
    m_server.setPaused(false);
    waitForLink(ControllerSession::LinkState::Connected);
    settle();
    // A status read that was on the wire when the link went quiet may come
    // first; after it the program stop, then a status read.
    QList<int> codes;
    // Takes the raw log instead of commands(), because the status reads with code 0x03 are part of
    // the order being checked.
    for (const auto &request : m_server.requests())
        codes << int(request.at(1));
    const int stopAt = codes.indexOf(0x16);
    QVERIFY2(stopAt >= 0, qPrintable(QStringLiteral("%1 requests").arg(codes.size())));
    for (int i = 0; i < stopAt; ++i)
        QCOMPARE(codes.at(i), 0x03);
    // The search starts at the stop, so a read found here came after it. It shows the operator the
    // state that the stop has led to.
    QVERIFY(codes.indexOf(0x03, stopAt) > stopAt);
    QVERIFY(!session->programStopPending());
    QVERIFY(!view->findChild<QLabel *>("lbLinkState")->text().contains(QStringLiteral("stop pending")));
    for (const Message &message : m_messages)
        QVERIFY2(!message.text.contains(QStringLiteral("Fail")), qPrintable(message.text));
}

void TestTrx7150View::interpolationTargetsAreLabelledByAxes()
{
    auto view = makeView(false);
    auto *first = view->findChild<QLabel *>("lbX2LineTargetPos");
    auto *second = view->findChild<QLabel *>("lbY2LineTargetPos");
    // The two target fields follow the ticked axes in the order X, Y, Z. With Y and Z ticked, the
    // field named for X holds the Y target and its label has to say so; that is the order in which
    // the targets go into the frame.
    apply(view.get(), QStringLiteral("cbY2Line_2=1;cbZ2Line_2=1"));
    QCOMPARE(first->text(), QStringLiteral("Y Tar Pos:"));
    QCOMPARE(second->text(), QStringLiteral("Z Tar Pos:"));
    apply(view.get(), QStringLiteral("cbY2Line_2=0;cbX2Line_2=1"));
    QCOMPARE(first->text(), QStringLiteral("X Tar Pos:"));
    QCOMPARE(second->text(), QStringLiteral("Z Tar Pos:"));
    apply(view.get(), QStringLiteral("cbX2Arc_2=1;cbZ2Arc_2=1"));
    QCOMPARE(view->findChild<QLabel *>("lbY2ArcTargetPos")->text(), QStringLiteral("Z Tar Pos:"));
}

// Escape in every kind of editor, with X moving: the workstation survives;
// Escape closes an open editor (a pop-up, a list, a dialog) and is All Stop
// anywhere else; All Stop's button always stops.
void TestTrx7150View::escapeInEveryEditor_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("button"); // All Stop's button instead of Escape
    QTest::addColumn<bool>("allStop"); // Escape reaches All Stop

    // Seven kinds with two rows each. With Escape only the plain line edit leads to All Stop,
    // since it has nothing to close; the other kinds use the key up. With the button all seven
    // must stop.
    const struct
    {
        const char *editor;
        bool allStop;
    } kinds[] = {
        {"cell editor", false},      {"function chooser", false}, {"function chooser list", false},
        {"function type-ahead", false}, {"line edit", true},      {"combo pop-up", false},
        {"dialog", false},
    };
    for (const auto &kind : kinds) {
        QTest::newRow(qPrintable(QStringLiteral("Esc in %1").arg(kind.editor))) << kind.editor << false << kind.allStop;
        QTest::newRow(qPrintable(QStringLiteral("button with %1").arg(kind.editor))) << kind.editor << true << true;
    }
}

void TestTrx7150View::escapeInEveryEditor()
{
    QFETCH(QString, editor);
    QFETCH(bool, button);
    QFETCH(bool, allStop);

    waitAxesIdle();
    auto view = makeView();
    view->show();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    // A target far away at low speed keeps X moving for the whole test, so that a stop, or its
    // absence, can be seen on the axis itself.
    apply(view.get(), QStringLiteral("leXTargetPos=100000;leXTargetSpeed=20"));
    perform(view.get(), QStringLiteral("click:pbXAbsRun"));
    const auto xIdle = [this] {
        bool idle = false;
        m_server.withController([&](trxsim::Controller &c) { idle = c.motion().isIdle(0); });
        return idle;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!xIdle(), kWaitMs);

    auto *pages = view->findChild<QTabWidget *>("tw");
    // Closing an editor may delete it. The QPointer turns null in that case, which lets the later
    // check accept either a deleted or a hidden widget.
    QPointer<QWidget> target;
    std::unique_ptr<QDialog> dialog;
    if (editor == QLatin1String("line edit")) {
        pages->setCurrentIndex(0);
        target = view->findChild<QLineEdit *>("leYTargetPos");
        target->setFocus();
    } else if (editor == QLatin1String("combo pop-up")) {
        pages->setCurrentIndex(0);
        // A list made for this test; the page it is put on owns it.
        auto *list = new QComboBox(pages->currentWidget());
        list->addItems({QStringLiteral("one"), QStringLiteral("two")});
        list->show();
        list->setFocus();
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        target = list->view();
    } else if (editor == QLatin1String("dialog")) {
        dialog = std::make_unique<QDialog>(view.get());
        dialog->setObjectName(QStringLiteral("escapeDialog"));
        dialog->setModal(true);
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        target = dialog.get();
    } else {
        pages->setCurrentIndex(4);
        view->createNewFile(QStringLiteral("escape"));
        perform(view.get(), QStringLiteral("click:pbNewLine"));
        auto *table = view->findChild<QTabWidget *>("programTab")->currentWidget()->findChild<QTableView *>();
        QVERIFY(table);
        const int column = editor == QLatin1String("cell editor") ? 2 : 0; // functions in column 0
        const QModelIndex cell = table->model()->index(0, column);
        table->setCurrentIndex(cell);
        table->edit(cell);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != table);
        target = QApplication::focusWidget();
        // The focus may be in the chooser's inner line edit or on the chooser itself. The parent
        // is tried first, then the widget; for the plain cell editor neither is a combo box and
        // the pointer stays null.
        auto *chooser = qobject_cast<QComboBox *>(target->parentWidget()) ? qobject_cast<QComboBox *>(target->parentWidget())
                                                                         : qobject_cast<QComboBox *>(target.data());
        if (editor == QLatin1String("function chooser list")) {
            QVERIFY(chooser);
            chooser->showPopup();
            QTRY_VERIFY(chooser->view()->isVisible());
            target = chooser->view();
        } else if (editor == QLatin1String("function type-ahead")) {
            QVERIFY(chooser && chooser->lineEdit());
            QTest::keyClicks(chooser->lineEdit(), QStringLiteral("L"));
            // Whether suggestions pop up depends on the text typed. If they do, they receive the
            // key; if not, the editor keeps it, and the result expected is the same.
            if (chooser->completer() && chooser->completer()->popup()->isVisible())
                target = chooser->completer()->popup();
        }
    }
    QVERIFY(target);
    // Matches "combo pop-up" and "function chooser list". Without an open pop-up, the key would
    // test nothing but an ordinary widget.
    if (editor.endsWith(QLatin1String("pop-up")) || editor.endsWith(QLatin1String("list")))
        QVERIFY(QApplication::activePopupWidget());
    m_server.clearRequests();
    if (button)
        view->findChild<QPushButton *>("pbAllStop")->click();
    else
        QTest::keyClick(target.data(), Qt::Key_Escape);
    settle();
    const Frames allStopFrames{QByteArray(Frame(0x16)), stopFrame(0), stopFrame(1), stopFrame(2)};
    if (allStop) {
        QCOMPARE(commands(), allStopFrames);
        QTRY_VERIFY_WITH_TIMEOUT(xIdle(), kWaitMs);
    } else {
        QVERIFY(commands().isEmpty());
        // An empty log alone could mean that a stop was still waiting; the moving axis confirms
        // that none took effect.
        QVERIFY(!xIdle());
        // The editor or pop-up is gone (or the dialog closed); All Stop's button still stops.
        QTRY_VERIFY(!target || !target->isVisible());
        view->findChild<QPushButton *>("pbAllStop")->click();
        settle();
        QCOMPARE(commands(), allStopFrames);
        QTRY_VERIFY_WITH_TIMEOUT(xIdle(), kWaitMs);
    }
    if (dialog)
        dialog->close();
    waitAxesIdle();
}

// Every control the operator uses is named for a screen reader, in English,
// beginning with its axis or group.
void TestTrx7150View::controlsHaveAccessibleNames()
{
    auto view = makeView(false);
    for (QWidget *control : view->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control)
            && !qobject_cast<QComboBox *>(control))
            continue;
        if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_")))
            continue; // parts Qt builds inside its own widgets
        // A table view has a corner button as a direct child, which is part of Qt and not a
        // control to be named.
        if (qobject_cast<QTableView *>(control->parentWidget()))
            continue;
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // The loop above only asks for some name; these samples fix the wording, with the axis or
    // group in front.
    const QStringList names = {"X target position", "X absolute move", "Two-axis line Y",
                               "Two-axis line first target", "Two-axis line stop", "Program stop"};
    for (const QString &name : names) {
        bool found = false;
        for (QWidget *control : view->findChildren<QWidget *>())
            found = found || control->accessibleName() == name;
        QVERIFY2(found, qPrintable(name));
    }
}

// While the link is down the readouts are marked stale with the time of the
// last record; they read as current again once it is back.
void TestTrx7150View::readoutsGoStaleWhileLinkIsDown()
{
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy rows(view.get(), &TRX7150View::status);
    // A record must have arrived first, so that the readouts count as current and there is a time
    // to show later.
    QVERIFY(rows.wait(kWaitMs));
    auto *age = view->findChild<QLabel *>("lbRecordAge");
    QVERIFY(age);
    QVERIFY(!age->isVisible());
    auto *x = view->findChild<QLineEdit *>("leXRealPos");
    QVERIFY(x->isReadOnly());
    // Kept as the reference: the style must differ while the link is down and be exactly this one
    // again afterwards.
    const QString current = x->styleSheet();
    m_server.setPaused(true);
    waitForLink(ControllerSession::LinkState::NotAnswering);
    QCoreApplication::processEvents();
    QVERIFY(age->isVisible());
    // Looks for a clock time such as 12:34:56 without fixing the words around it.
    QVERIFY2(age->text().contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"))), qPrintable(age->text()));
    QVERIFY(x->styleSheet() != current);
    m_server.setPaused(false);
    waitForLink(ControllerSession::LinkState::Connected);
    QTRY_VERIFY_WITH_TIMEOUT(!age->isVisible(), kWaitMs);
    QCOMPARE(x->styleSheet(), current);
}

// Provides main() with a QApplication, which the widgets need, and runs the slots of the class. It
// needs only the class declaration, so slots defined further down belong to the run as well.
QTEST_MAIN(TestTrx7150View)

// A control that cannot be used must look so: coloured buttons go grey,
// whatever colours their style gives them when enabled.
void TestTrx7150View::disabledControlsLookDisabled_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"pbXF", "pbYR", "pbZPause", "pbXAbsRun", "pbYRelRun", "pbZHomeStart",
                             "pb2LineStart_2", "pb3LinePause", "pb2ArcStart_2", "pbUploadPara", "pbDownloadFile"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestTrx7150View::disabledControlsLookDisabled()
{
    QFETCH(QString, name);
    auto view = makeView(false); // no controller: the start controls are disabled
    auto *button = view->findChild<QAbstractButton *>(name);
    QVERIFY(button);
    auto *pages = view->findChild<QTabWidget *>(QStringLiteral("tw"));
    // Brings up the page that contains the button, so that it has been laid out at its real size
    // before it is grabbed. isAncestorOf() also finds buttons nested deeper in the page; one in
    // the live row is on no page and leaves the choice as it is.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(button))
            pages->setCurrentIndex(i);
    }
    view->resize(1200, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(!button->isEnabled());
    const QImage disabled = button->grab().toImage();
    // Enabled by hand for a second picture. If both were the same, the style would ignore the
    // state.
    button->setEnabled(true);
    const QImage enabled = button->grab().toImage();
    QVERIFY(disabled != enabled);
    // Grey: no pixel of the disabled button keeps a colour.
    int saturation = 0;
    // Takes the strongest colour of all pixels. Pure grey has saturation 0 and a full colour 255,
    // so the limit of 40 leaves room for a slight tint but not for a coloured edge.
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x)
            saturation = qMax(saturation, QColor(disabled.pixel(x, y)).hsvSaturation());
    }
    // The brightness of a pixel runs from 0 for black to 255. The darkest one usually belongs to
    // the text, so demanding at least 120 rules out black lettering.
    int darkest = 255;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x)
            darkest = qMin(darkest, QColor(disabled.pixel(x, y)).value());
    }
    QVERIFY2(saturation < 40, qPrintable(QString::number(saturation)));
    // Its text greyed too (black text on grey reads as usable).
    QVERIFY2(darkest >= 120, qPrintable(QString::number(darkest)));
}

// One panel class serves the three axes: each instance reads its own fields
// and commands its own axis, from its page and from its live row.
void TestTrx7150View::everyAxisPanelDrivesItsOwnAxis_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<Frames>("expected");

    for (int axis = 0; axis < 3; ++axis) {
        const QString a = QString(QLatin1Char("XYZ"[axis]));
        // One placeholder serves all names, since arg() replaces each occurrence of it. The
        // numbers differ from the form's defaults, so a panel that read the fields of another axis
        // would send 20 or 200 where 30, 150 or 120 is expected.
        const QString fields = QStringLiteral("le%1TargetPos=7.5;le%1TargetSpeed=30;le%1TargetAcc=150;"
                                              "le%1TargetDec=120;le%1HomeSpeed=12;le%1HomeFall=3;le%1HomeDir=2")
                                   .arg(a);
        // Puts the axis in front of the row name, giving "X absolute" or "Z stops". With five rows
        // for each of three axes this makes 15.
        const auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(a + QLatin1Char(' ') + what)); };
        row("absolute") << fields << QStringLiteral("click:pb%1AbsRun").arg(a)
                        << Frames{jogFrame(axis, 7.5f, 30, 150, 120, 2)};
        row("relative") << fields << QStringLiteral("click:pb%1RelRun").arg(a)
                        << Frames{jogFrame(axis, 7.5f, 30, 150, 120, 1)};
        row("live row jog") << fields << QStringLiteral("press:pb%1R release:pb%1R").arg(a)
                            << Frames{jogFrame(axis, -99999.0f, 30, 150, 120, 1), stopFrame(axis)};
        // The setup names no home acceleration, so the frame carries the default of 200.
        row("home") << fields << QStringLiteral("click:pb%1HomeStart").arg(a)
                    << Frames{homeFrame(axis, 12, 200, 3, 2)};
        // The stop of the positioning page, that of the homing page and that of the live row are
        // three buttons with one effect: the same frame three times.
        row("stops") << fields << QStringLiteral("click:pb%1AbsRelStop click:pb%1HomeStop click:pb%1Stop").arg(a)
                     << Frames{stopFrame(axis), stopFrame(axis), stopFrame(axis)};
    }
}

void TestTrx7150View::everyAxisPanelDrivesItsOwnAxis()
{
    QFETCH(QString, setup);
    QFETCH(QString, actions);
    QFETCH(Frames, expected);

    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    apply(view.get(), setup);
    m_server.clearRequests();
    perform(view.get(), actions);
    QCOMPARE(commands(), expected);
    QVERIFY(m_messages.isEmpty());
    waitAxesIdle();
}

// Every page, the axis panels within the manual page included, works
// through the session the view holds now: closed, nothing goes out; opened
// again under the same id, each sends through the new session and hears
// its answer once.
void TestTrx7150View::pagesFollowAReopenedConnection()
{
    constexpr int id = 5;
    // A controller of its own: the library keeps one connection per address.
    trxsim::SimulatorServer server;
    std::string error;
    QVERIFY2(server.start("127.0.0.1", 0, &error), error.c_str());
    // The counterpart of commands() for this test's own server.
    const auto sent = [&server] {
        Frames frames;
        for (const auto &request : server.requests()) {
            // Not a status read, nor a parameter read (the view reads the soft
            // limits by itself when the controller connects; Upload is seen
            // by its message).
            if (request.size() >= 2 && request[1] != 0x03 && request[1] != 0x12)
                frames.append(QByteArray(reinterpret_cast<const char *>(request.data()), int(request.size())));
        }
        return frames;
    };
    // Used twice with the same id. The condition is polled instead of calling wait() on the spy,
    // so it also holds when the signal came before the polling began.
    const auto open = [&] {
        QSignalSpy opened(m_registry, &TRX7150::opened);
        QCOMPARE(m_registry->open(id, "127.0.0.1", server.port()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), kWaitMs);
        QCOMPARE(opened.first().at(1).toInt(), 0);
    };
    const QStringList buttons = {"pbUploadPara", "pbYRelRun", "pb3LineStop_2"};
    open();
    auto view = makeView(true, id);
    QVERIFY(view->session());
    // After the close the view must return no session, rather than hold on to the old one; the
    // pages are expected to follow what it returns.
    QCOMPARE(m_registry->close(id), 0);
    QVERIFY(!view->session());
    server.clearRequests();
    // Clicked directly because perform() waits for the session of id 0, while this view belongs to
    // id 5.
    for (const QString &name : buttons)
        view->findChild<QAbstractButton *>(name)->click();
    QCoreApplication::processEvents();
    QVERIFY(sent().isEmpty());

    open();
    QTRY_VERIFY_WITH_TIMEOUT(view->session() && view->session()->isLinkUp(), kWaitMs);
    QVERIFY(view->session()->waitForIdle(kWaitMs));
    m_messages.clear();
    server.clearRequests();
    for (const QString &name : buttons) {
        view->findChild<QAbstractButton *>(name)->click();
        QVERIFY(view->session()->waitForIdle(kWaitMs));
        QCoreApplication::processEvents();
    }
    // The upload is the only one of the three that reports success. A second message would mean
    // that the page was still connected to its results from the first opening as well.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("Controller: 5 Para Read Success"));
    // The relative move uses the default target of 0 with mode 1, and the group stop adds one
    // frame per axis. The upload request is filtered out by the lambda above.
    QCOMPARE(sent(), (Frames{jogFrame(1, 0, 20, 200, 200, 1), stopFrame(0),
                             stopFrame(1), stopFrame(2)}));
    QCOMPARE(m_registry->close(id), 0);
    server.stop();
}

// The live rows read as one display: X, Y and Z digits in the same columns.
void TestTrx7150View::readoutsLineUp()
{
    auto view = makeView(false);
    view->resize(1200, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    for (const char *kind : {"RealPos", "RealSpeed"}) {
        // Maps the position into the view's coordinates, as positions inside different parents
        // could not be compared. Equal left and right edges also mean equal widths, and so the
        // digits stand in the same columns.
        const auto geometry = [&](const char *axis) {
            auto *readout = view->findChild<QLineEdit *>(QStringLiteral("le%1%2").arg(QLatin1String(axis), QLatin1String(kind)));
            return QRect(readout->mapTo(view.get(), QPoint(0, 0)), readout->size());
        };
        const QRect x = geometry("X");
        for (const char *axis : {"Y", "Z"}) {
            QCOMPARE(geometry(axis).left(), x.left());
            QCOMPARE(geometry(axis).right(), x.right());
        }
    }
}

#include "tst_trx7150view.moc"
