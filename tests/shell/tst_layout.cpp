// The main window on an operator's screen: what fits at 1366 x 768, what is
// remembered between runs, and what the centre says with no controller.
#include "connectdevice.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"
#include "trx7150.h"
#include "trx7150dll.h"

#include <trxsim/simulatorserver.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using namespace ShellTest;

// The tests share one simulated controller and build their own windows. connectAndOpen() brings a
// window to the state with one controller and its view open, which is when the layout needs the
// most room here.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void minimumSizeWithDeviceViewFitsSmallScreen();
    void pagesScrollAndKeepFieldsReadable_data();
    void pagesScrollAndKeepFieldsReadable();
    void deviceNameReadableInDock();
    void geometryDocksAndControllerRemembered();

private:
    void connectAndOpen(MainWindow &window);
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
};

// The desktop the window must fit: 1366 x 768 less a title bar and panel.
static const QSize kSmallScreen(1366, 740);

// Restricted to direct children because each device view contains a further tab widget, "tw",
// which a recursive search could return instead.
static QTabWidget *deviceTabs(MainWindow &window)
{
    return window.centralWidget()->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void TestLayout::initTestCase()
{
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
}

void TestLayout::cleanupTestCase()
{
    m_sim->stop();
}

void TestLayout::cleanup()
{
    for (int id = 0; id < 4; ++id)
        TRX7150_Close_Device(id);
    // Window size, dock state and the last controller are carried over between windows, as the
    // last test checks. Left in place, they would change the starting layout of the following
    // test.
    QSettings().clear();
}

// Works on a window that is not yet shown, since it drives the widgets directly and emits the
// tree's signal itself. The window must have no controller yet: exactly one tree item and one tab
// are expected afterwards.
void TestLayout::connectAndOpen(MainWindow &window)
{
    ConnectDevice *dialog = window.connectDialog();
    action(window, "actionOpenDevice")->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->setText(QString::number(m_sim->port()));
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.registry()->isOpening(), 5000);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("Controller"));
    QVERIFY(tree && tree->topLevelItem(0)->childCount() == 1);
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 0);
    QCOMPARE(deviceTabs(window)->count(), 1);
}

void TestLayout::minimumSizeWithDeviceViewFitsSmallScreen()
{
    MainWindow window;
    connectAndOpen(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The hint is what the layout needs and minimumSize() what was set explicitly. expandedTo()
    // takes the larger of each dimension: 900x600 and 1000x500 give 1000x600.
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    qInfo("main window minimum with one device view: %dx%d", minimum.width(), minimum.height());
    QVERIFY2(minimum.width() <= kSmallScreen.width() && minimum.height() <= kSmallScreen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));

    // At that size every dock and the view lie inside the window.
    window.resize(kSmallScreen);
    // The window system may apply a resize later, so the size is waited for. A window that cannot
    // shrink this far would fail here.
    QTRY_COMPARE(window.size(), kSmallScreen);
    const QRect inside = window.rect();
    for (const char *name : {"deviceDock", "debugMessageDock", "statusViewDock"}) {
        auto *dock = window.findChild<QDockWidget *>(QLatin1String(name));
        QVERIFY2(dock->isVisible(), name);
        // A dock's own coordinates start at its corner, so its origin is mapped into the window
        // before the rectangles are compared.
        const QRect area(dock->mapTo(&window, QPoint(0, 0)), dock->size());
        QVERIFY2(inside.contains(area), name);
        // A dock squeezed to a sliver would still lie inside the window, hence a minimum height as
        // well.
        QVERIFY2(dock->height() >= 60, name);
    }
    QWidget *view = deviceTabs(window)->widget(0);
    QVERIFY(inside.contains(QRect(view->mapTo(&window, QPoint(0, 0)), view->size())));
}

// "page" and "field" are object names, while the row names are just labels. A row without a field
// limits its test to the page and its scroll area.
void TestLayout::pagesScrollAndKeepFieldsReadable_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::newRow("Single-JOG") << "jogTab" << "leZHomeFall";
    QTest::newRow("Interply") << "interplyTab" << "le2ArcTargetDec_2";
    QTest::newRow("IO&EXIO") << "expandTab" << "";
    QTest::newRow("Para") << "paraTab" << "leZSoftLimitMin";
    QTest::newRow("Auto") << "autoTab" << "";
    QTest::newRow("About") << "aboutTab" << "leControllerProductNum";
    QTest::newRow("Machine") << "machineTab" << "leTravelHeight";
}

// A page taller than the room left scrolls; its fields keep the height of
// one line of text.
void TestLayout::pagesScrollAndKeepFieldsReadable()
{
    QFETCH(QString, page);
    QFETCH(QString, field);

    MainWindow window;
    connectAndOpen(window);
    window.resize(kSmallScreen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *pages = deviceTabs(window)->widget(0)->findChild<QTabWidget *>(QStringLiteral("tw"));
    QWidget *pageWidget = pages->findChild<QWidget *>(page);
    QVERIFY(pageWidget);
    // A tab widget hides the pages that are not current, so the page is brought to the front
    // before its visibility is checked.
    pages->setCurrentWidget(pageWidget);
    QVERIFY(pageWidget->isVisible());
    QVERIFY(pageWidget->findChild<QScrollArea *>());
    if (field.isEmpty())
        return;
    auto *edit = pageWidget->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible() || edit->height() > 0);
    // With a font 16 pixels high the field must be at least 20 high, so that a line of text fits
    // along with the frame.
    QVERIFY2(edit->height() >= edit->fontMetrics().height() + 4, qPrintable(QString::number(edit->height())));
}

void TestLayout::deviceNameReadableInDock()
{
    MainWindow window;
    connectAndOpen(window);
    window.resize(kSmallScreen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("Controller"));
    QTreeWidgetItem *item = tree->topLevelItem(0)->child(0);
    // The item's rectangle starts after the tree's indentation, so the room for the name runs from
    // there to the edge of the viewport. With a viewport 200 wide and an item starting at 40, a
    // name may take 160 pixels.
    const QRect text = tree->visualItemRect(item);
    const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
    QVERIFY2(tree->viewport()->width() - text.left() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(tree->viewport()->width() - text.left()).arg(needed)));
}

void TestLayout::geometryDocksAndControllerRemembered()
{
    // Declared outside the block because it must outlive the first window, whose size the second
    // one is compared with.
    QRect geometry;
    {
        MainWindow window;
        connectAndOpen(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(1100, 700);
        QTRY_COMPARE(window.size(), QSize(1100, 700));
        action(window, "actionStatusView")->trigger(); // hide the status dock
        QVERIFY(window.findChild<QDockWidget *>(QStringLiteral("statusViewDock"))->isHidden());
        geometry = window.geometry();
        // The window is closed and then destroyed before its successor is built, as in two runs of
        // the program.
        window.close();
    }

    MainWindow window;
    QCOMPARE(window.size(), geometry.size());
    // This window is not shown, so isVisible() would be false for each dock whatever was restored.
    // isHidden() and the action's check mark do tell a dock that was hidden on purpose.
    QVERIFY(window.findChild<QDockWidget *>(QStringLiteral("statusViewDock"))->isHidden());
    QVERIFY(!action(window, "actionStatusView")->isChecked());
    // The Print dock was left open, so its action shows that one hidden dock did not take the
    // others with it.
    QVERIFY(action(window, "actionDebugPrint")->isChecked());
    ConnectDevice *dialog = window.connectDialog();
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->text(), QString::number(m_sim->port()));
}

SHELL_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
