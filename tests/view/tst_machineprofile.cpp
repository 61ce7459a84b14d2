// The machine profile in the device view against the simulator over
// loopback: the soft limits are read when the controller connects and
// after every parameter write, and reach the Draw page; the operator's
// profile is checked before it is kept, kept per controller address, and
// handed to the program page.
#include "drawpage.h"
#include "machineprofile.h"
#include "programpage.h"
#include "trx7150.h"
#include "trx7150view.h"

#include <trxsim/simulatorserver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// The registry, the views and the direct TRX7150_ calls in this file must all use this number to
// reach the same controller.
constexpr int kDeviceId = 0;
constexpr int kWaitMs = 15000;

// Searches all descendants of root, at any depth, and returns the first T with that accessible
// name, or nullptr; callers check the pointer before they use it.
template <typename T>
T *named(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>()) {
        if (w->accessibleName() == name)
            return w;
    }
    return nullptr;
}

} // namespace

class TstMachineProfile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void softLimitsAreReadOnConnectAndAfterAWrite();
    void profileIsCheckedBeforeItIsKept_data();
    void profileIsCheckedBeforeItIsKept();

private:
    std::unique_ptr<TRX7150View> makeView();

    trxsim::SimulatorServer m_server;
    TRX7150 *m_registry = nullptr;
    // Texts from every view that makeView() built. A test clears the list just before the step
    // whose messages it checks.
    QStringList m_messages;
};

void TstMachineProfile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A default-constructed QSettings finds its store by these names, so they must be set before
    // the clear() below, which then empties this test's own store.
    QCoreApplication::setOrganizationName(QStringLiteral("trx7150-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_machineprofile"));
    QSettings().clear();
    std::string error;
    QVERIFY2(m_server.start("127.0.0.1", 0, &error), error.c_str());
    m_registry = new TRX7150;
    QSignalSpy opened(m_registry, &TRX7150::opened);
    QCOMPARE(m_registry->open(kDeviceId, "127.0.0.1", m_server.port()), 0);
    QVERIFY(opened.wait(kWaitMs));
    // The 0 returned by open() is not the end of it: the outcome of the connection arrives as the
    // signal's second argument.
    QCOMPARE(opened.first().at(1).toInt(), 0);
}

void TstMachineProfile::cleanupTestCase()
{
    m_registry->close(kDeviceId);
    delete m_registry;
    m_server.stop();
    QSettings().clear();
}

// Builds a view attached to the shared controller; the caller owns it. The message connection is
// made last, so m_messages holds what the view reports after setDeviceInfo() has returned.
std::unique_ptr<TRX7150View> TstMachineProfile::makeView()
{
    auto view = std::make_unique<TRX7150View>();
    view->initPages();
    view->setDeviceInfo(kDeviceId, m_registry);
    QObject::connect(view.get(), &TRX7150View::debugMessage, this,
                     [this](const QString &text, const QColor &) { m_messages << text; });
    return view;
}

void TstMachineProfile::softLimitsAreReadOnConnectAndAfterAWrite()
{
    device_para para;
    // The whole structure is read first, so that writing it back changes the soft limits and
    // leaves the other parameters as they were.
    QCOMPARE(TRX7150_Get_Device_Para(kDeviceId, &para), 0);
    for (int a = 0; a < 3; ++a) {
        // Different per axis, 400, 401, 402 and -300, -301, -302, so that mixed-up axes would
        // show.
        para.soft_limit_max[a] = 400 + a;
        para.soft_limit_min[a] = -300 - a;
    }
    QCOMPARE(TRX7150_Set_Device_Para(kDeviceId, &para), 0);

    // Read as soon as the view has its controller, without the operator.
    m_messages.clear();
    auto view = makeView();
    QLabel *limits = named<QLabel>(view.get(), QStringLiteral("Machine soft limits"));
    QVERIFY(limits);
    QTRY_COMPARE_WITH_TIMEOUT(view->machineProfile().softLimits().known, true, kWaitMs);
    QVERIFY2(limits->text().contains(QStringLiteral("X from -300 to 400")), qPrintable(limits->text()));
    DrawPage *draw = view->findChild<DrawPage *>();
    QVERIFY(draw);
    // The first point holds the X and Y minimums, the second the maximums; the Z limits have no
    // part in the rectangle.
    QCOMPARE(draw->softLimits(), QRectF(QPointF(-300, -301), QPointF(400, 401)));
    // The parameter page is not filled behind the operator's back.
    QVERIFY2(!m_messages.contains(QStringLiteral("Controller: 0 Para Read Success")), qPrintable(m_messages.join('\n')));

    // A write (from this view's session) is followed by a read.
    for (int a = 0; a < 3; ++a)
        para.soft_limit_max[a] = 250;
    view->session()->writeParameters(para);
    QTRY_COMPARE_WITH_TIMEOUT(view->machineProfile().softLimits().max[0], 250, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(draw->softLimits(), QRectF(QPointF(-300, -301), QPointF(250, 250)), kWaitMs);
    QVERIFY2(limits->text().contains(QStringLiteral("X from -300 to 250")), qPrintable(limits->text()));
}

void TstMachineProfile::profileIsCheckedBeforeItIsKept_data()
{
    QTest::addColumn<int>("up");        // 0: +Z up, 1: +Z down
    QTest::addColumn<QString>("travel");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("refusal");   // empty: kept
    QTest::newRow("+Z up, travel above work") << 0 << "25" << "0" << QString();
    // A decimal comma is accepted: "12,5" has to be kept as 12.5.
    QTest::newRow("+Z down, travel below work") << 1 << "3" << "12,5" << QString();
    // The second character is the letter O, not a zero.
    QTest::newRow("typo in the travel height") << 0 << "1O" << "0" << "travel height: \"1O\" is not a number";
    QTest::newRow("empty work height") << 1 << "6" << "" << "work height";
    QTest::newRow("travel below work with +Z up") << 0 << "2" << "5" << "must be above the work height";
    QTest::newRow("travel above work with +Z down") << 1 << "12" << "5" << "must be below the work height";
}

void TstMachineProfile::profileIsCheckedBeforeItIsKept()
{
    QFETCH(int, up);
    QFETCH(QString, travel);
    QFETCH(QString, work);
    QFETCH(QString, refusal);
    // Emptied before the view is made, since a view starts with the profile stored for its
    // controller; an earlier row's heights would otherwise be there.
    QSettings().clear();
    auto view = makeView();
    const MachineProfile before = view->machineProfile();
    auto *direction = named<QComboBox>(view.get(), QStringLiteral("Machine Z direction"));
    auto *travelEdit = named<QLineEdit>(view.get(), QStringLiteral("Machine travel height"));
    auto *workEdit = named<QLineEdit>(view.get(), QStringLiteral("Machine work height"));
    auto *save = named<QPushButton>(view.get(), QStringLiteral("Machine profile save"));
    QVERIFY(direction && travelEdit && workEdit && save);
    direction->setCurrentIndex(up);
    travelEdit->clear();
    QTest::keyClicks(travelEdit, travel);
    workEdit->clear();
    QTest::keyClicks(workEdit, work);
    m_messages.clear();
    save->click();

    // Must be built from the same host text and port as open() was given, or load() looks under
    // another address.
    const QString key = MachineProfile::key(QStringLiteral("127.0.0.1"), m_server.port());
    QSettings settings;
    ProgramPage *page = ProgramPage::pageWithin(view.get());
    QVERIFY(page);
    if (!refusal.isEmpty()) {
        // What was typed stays as typed.
        QCOMPARE(travelEdit->text(), travel);
        QCOMPARE(workEdit->text(), work);
        QVERIFY2(m_messages.join('\n').contains(refusal), qPrintable(m_messages.join('\n')));
        QCOMPARE(view->machineProfile(), before);
        QCOMPARE(page->machineProfile(), before);
        // Loading a key with nothing stored gives a default profile, so equality here means the
        // refused values were not written.
        QCOMPARE(MachineProfile::load(settings, key), MachineProfile());
        return;
    }
    const MachineProfile kept = view->machineProfile();
    QCOMPARE(kept.zUp(), up == 0);
    QCOMPARE(kept.travelHeight(), travel.toDouble());
    QCOMPARE(kept.workHeight(), QString(work).replace(',', '.').toDouble());
    QCOMPARE(page->machineProfile(), kept);
    DrawPage *draw = view->findChild<DrawPage *>();
    QVERIFY(draw);
    QCOMPARE(draw->travelHeight(), kept.travelHeight());
    QCOMPARE(draw->workHeight(), kept.workHeight());
    // Kept with the controller's address: a new view of it starts with it.
    MachineProfile stored = MachineProfile::load(settings, key);
    // Soft limits come from the controller, so they are filled in from the kept profile and the
    // comparison covers the rest.
    stored.setSoftLimits(kept.softLimits());
    QCOMPARE(stored, kept);
    view.reset();
    auto again = makeView();
    QCOMPARE(again->machineProfile().travelHeight(), kept.travelHeight());
    QCOMPARE(again->machineProfile().zUp(), kept.zUp());
}

// QTEST_MAIN supplies a main() with a QApplication, and the .moc include is needed because the
// Q_OBJECT class is in a .cpp file.
QTEST_MAIN(TstMachineProfile)
#include "tst_machineprofile.moc"
