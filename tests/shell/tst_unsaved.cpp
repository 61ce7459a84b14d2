// Nothing lost: closing a device tab, closing its connection or quitting
// asks about every program with unsaved edits; Cancel keeps all open.
#include "connectdevice.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"
#include "trx7150.h"
#include "trx7150dll.h"
#include "trx7150view.h"

#include <trxsim/simulatorserver.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace ShellTest;

// Runs a real main window against a simulator server on the loopback address. Each case connects
// one device, opens its view, prepares programs and then closes something while an Answerer deals
// with the message boxes. The server is shared by all cases; windows, views and temporary
// directories are made anew for each.
class TestUnsaved : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void closingAsksAboutUnsavedPrograms_data();
    void closingAsksAboutUnsavedPrograms();
    void nothingAskedWithoutEdits();

private:
    TRX7150View *connectAndOpen(MainWindow &window);
    // Started in initTestCase() before any case runs, since connectAndOpen() reads the port from
    // it.
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
};

// Looks at direct children only, so a tab widget nested deeper, inside a device page, cannot be
// returned by mistake.
static QTabWidget *deviceTabs(MainWindow &window)
{
    return window.centralWidget()->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

static QTreeWidget *deviceTree(MainWindow &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("Controller"));
}

// Answers the questions that come up with `answer`, noting their texts.
class Answerer : public QObject
{
public:
    // A modal box blocks the code that opened it, but its event loop still delivers timer events,
    // so a timer can answer from there. The object must therefore exist before the closing action
    // starts.
    explicit Answerer(const QString &answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is noted before the click, because the click ends the box.
            questions << box->text();
            for (QAbstractButton *button : box->buttons()) {
                // Button labels may hold a mnemonic mark, so "&Save" is compared as "Save". text()
                // returns a copy, which leaves the label on the button as it was.
                if (button->text().remove(QLatin1Char('&')) == m_answer) {
                    button->click();
                    return;
                }
            }
            // With no matching button the box is rejected, so an unexpected question ends in a
            // failed check instead of a test that hangs.
            box->reject();
        });
        m_timer.start(10);
    }
    QStringList questions;

private:
    QString m_answer;
    QTimer m_timer;
};

void TestUnsaved::initTestCase()
{
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the number in use
    // is read back with port().
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
}

void TestUnsaved::cleanupTestCase()
{
    m_sim->stop();
}

// Runs after every data row. Closing ids 0 to 3 keeps a device that one row left open from being
// counted by openIds() in the next.
void TestUnsaved::cleanup()
{
    for (int id = 0; id < 4; ++id)
        TRX7150_Close_Device(id);
}

// Connects through the dialog as a user would and opens the device's tab. Returns null when
// opening takes over five seconds, when the tree does not show exactly one device, or when the
// first tab is no TRX7150View, so callers must check the result.
TRX7150View *TestUnsaved::connectAndOpen(MainWindow &window)
{
    ConnectDevice *dialog = window.connectDialog();
    action(window, "actionOpenDevice")->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->setText(QString::number(m_sim->port()));
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();
    // Opening goes on after the click returns; qWaitFor() keeps the event loop running until the
    // registry is done.
    if (!QTest::qWaitFor([&window]() { return !window.registry()->isOpening(); }, 5000))
        return nullptr;
    QTreeWidgetItem *top = deviceTree(window)->topLevelItem(0);
    if (top->childCount() != 1)
        return nullptr;
    // Emitting the signal stands in for a real double click and needs no screen coordinates.
    emit deviceTree(window)->itemDoubleClicked(top->child(0), 0);
    return qobject_cast<TRX7150View *>(deviceTabs(window)->widget(0));
}

void TestUnsaved::closingAsksAboutUnsavedPrograms_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");

    // Three ways to close times three answers give nine rows; only Cancel is expected to keep
    // things open.
    for (const char *how : {"tab", "connection", "quit"}) {
        QTest::addRow("%s, Cancel", how) << how << "Cancel" << false;
        QTest::addRow("%s, Discard", how) << how << "Discard" << true;
        QTest::addRow("%s, Save", how) << how << "Save" << true;
    }
}

void TestUnsaved::closingAsksAboutUnsavedPrograms()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TRX7150View *view = connectAndOpen(window);
    QVERIFY(view);
    QTemporaryDir dir;
    // Each program is saved once, which gives it a file in dir, and then gets a new line, which
    // makes it unsaved again. Two programs are needed to tell asking about each one from asking
    // once.
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
        view->createNewFile(name);
        view->saveCurrentFile(dir.path());
        view->findChild<QPushButton *>(QStringLiteral("pbNewLine"))->click();
    }
    QCOMPARE(view->unsavedPrograms(), QStringList({"first", "second"}));

    Answerer answerer(answer);
    bool windowClosed = false;
    if (how == QLatin1String("tab")) {
        emit deviceTabs(window)->tabCloseRequested(0);
    } else if (how == QLatin1String("connection")) {
        // The device's item is made current first, so that the close action has a device to work
        // on.
        deviceTree(window)->setCurrentItem(deviceTree(window)->topLevelItem(0)->child(0));
        action(window, "actionCloseDevice")->trigger();
    } else {
        // close() returns false when the window refuses the close event, which is what Cancel has
        // to cause.
        windowClosed = window.close();
    }

    // Cancel stops at the first question; the others ask about both.
    QCOMPARE(answerer.questions.size(), closed ? 2 : 1);
    QVERIFY(answerer.questions.first().contains(QStringLiteral("first")));
    if (closed)
        QVERIFY(answerer.questions.last().contains(QStringLiteral("second")));

    if (how == QLatin1String("tab"))
        QCOMPARE(deviceTabs(window)->count(), closed ? 0 : 1);
    if (how == QLatin1String("connection"))
        QCOMPARE(TRX7150::openIds().size(), closed ? 0 : 1);
    if (how == QLatin1String("quit"))
        QCOMPARE(windowClosed, closed);
    // A view still open keeps its edits unless they were saved.
    if (deviceTabs(window)->count() == 1)
        QCOMPARE(view->unsavedPrograms().isEmpty(), answer == QLatin1String("Save"));
    // The second file is read because it belongs to the last question; its first row must hold the
    // line added after the first save.
    if (answer == QLatin1String("Save")) {
        QFile saved(dir.filePath(QStringLiteral("second.trx")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("row;1;device;TRX7150"));
    }
}

void TestUnsaved::nothingAskedWithoutEdits()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TRX7150View *view = connectAndOpen(window);
    QVERIFY(view);
    QTemporaryDir dir;
    view->createNewFile(QStringLiteral("clean"));
    view->saveCurrentFile(dir.path());
    QVERIFY(view->unsavedPrograms().isEmpty());

    // Cancel is the strictest answer here: an unwanted question would be noted and would also keep
    // the tab open.
    Answerer answerer(QStringLiteral("Cancel"));
    emit deviceTabs(window)->tabCloseRequested(0);
    QCOMPARE(deviceTabs(window)->count(), 0);
    QVERIFY(window.close());
    QVERIFY(answerer.questions.isEmpty());
}

SHELL_TEST_MAIN(TestUnsaved)
#include "tst_unsaved.moc"
