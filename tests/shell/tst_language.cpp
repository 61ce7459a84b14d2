// Language: "English" and "中文" switch every window at run time, the
// choice is remembered, the English catalogue corrects the spelling of the
// source texts, and every text of the code and forms is in both catalogues.
#include "connectdevice.h"
#include "shelltesthelpers.h"
#include "shelltestmain.h"
#include "trx7150.h"
#include "trx7150dll.h"

#include <trxsim/simulatorserver.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <memory>

using namespace ShellTest;

// A simulated controller is started once for the whole class, while m_chinese is a separately
// loaded Chinese catalogue that supplies the expected texts. It is used for lookups and not
// installed, so it has no influence on what the windows show. cleanup() drops connections and
// settings after each test, because both outlive a window and would otherwise reach the next one.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void switchesEveryWindowAtRunTime();
    void choiceIsRemembered();
    void englishCorrectsSpelling_data();
    void englishCorrectsSpelling();
    void everyTextIsInBothCatalogues();

private:
    std::unique_ptr<trxsim::SimulatorServer> m_sim;
    QTranslator m_chinese;
};

// Asks the given catalogue directly instead of calling tr(), so the expected text does not depend
// on the language the application happens to be in. A text the catalogue lacks comes back empty,
// which callers that need a translation have to check.
static QString chinese(const QTranslator &catalogue, const char *context, const char *source)
{
    return catalogue.translate(context, source);
}

void TestLanguage::initTestCase()
{
    m_sim = std::make_unique<trxsim::SimulatorServer>();
    std::string error;
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the tests read
    // the chosen one back through m_sim->port().
    QVERIFY2(m_sim->start("127.0.0.1", 0, &error), error.c_str());
    MainWindow window; // links the embedded catalogues in
    QVERIFY(m_chinese.load(QStringLiteral(":/lan/TRX7150_Chinese.qm")));
}

void TestLanguage::cleanupTestCase()
{
    m_sim->stop();
}

void TestLanguage::cleanup()
{
    // The result is ignored because an id may well be unused. Closing by id works without a
    // window, and by now the test's window is gone.
    for (int id = 0; id < 4; ++id)
        TRX7150_Close_Device(id);
    // The language choice is kept in the settings. Without this, a test that ends in Chinese could
    // hand that choice to a later restoreLanguage().
    QSettings().clear();
}

// Puts a main window, a device view and a half-filled connect dialog on screen, switches to
// Chinese, compares a sample of texts from each of them with the catalogue, and switches back. The
// windows are open before the switch, so the test covers retranslation of existing widgets, not
// just the texts they are built with.
void TestLanguage::switchesEveryWindowAtRunTime()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *welcome = window.findChild<QLabel *>(QStringLiteral("lbWelcome"));
    QVERIFY(welcome->isVisible());
    // text() returns the label's markup and not the rendered characters, hence the entity in place
    // of the > sign.
    QVERIFY(welcome->text().contains(QStringLiteral("Controller &gt; Connect")));

    // A device view open, the connect dialog on screen with typed fields.
    ConnectDevice *dialog = window.connectDialog();
    action(window, "actionOpenDevice")->trigger();
    dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QLineEdit *>(QStringLiteral("lePort"))->setText(QString::number(m_sim->port()));
    dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->click();
    // The click merely starts the attempt. The macro keeps the event loop running until the
    // registry has its answer, and the tree has no device item to use before that.
    QTRY_VERIFY_WITH_TIMEOUT(!window.registry()->isOpening(), 5000);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("Controller"));
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 0);
    // The device view holds a tab widget of its own, "tw", so the search must stop at direct
    // children to be sure of getting the outer one.
    auto *tabs = window.centralWidget()->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QWidget *view = tabs->widget(0);
    QVERIFY(view && !welcome->isVisible());
    action(window, "actionOpenDevice")->trigger();
    // This address is typed but not confirmed. It differs from the connected one, so finding it
    // again after the switch shows that retranslating left the field alone.
    dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->setText(QStringLiteral("127.0.0.9"));

    action(window, "actionChinese")->trigger();
    QCOMPARE(window.language(), MainWindow::Language::Chinese);
    QVERIFY(action(window, "actionChinese")->isChecked());
    QVERIFY(!action(window, "actionChangeLanguage")->isChecked());

    // One text on screen with its lookup key. "now" is a copy taken when the list is built, so the
    // list has to be built after the switch to Chinese. The context is part of the key: "Connect"
    // appears below under both MainWindow and ConnectDevice.
    struct Shown {
        QString now;
        const char *context;
        const char *source;
    };
    auto *status = window.findChild<QDockWidget *>(QStringLiteral("statusViewDock"))->findChild<QTableView *>();
    auto *pages = view->findChild<QTabWidget *>(QStringLiteral("tw"));
    const QList<Shown> shown = {
        {window.findChild<QMenu *>(QStringLiteral("menuDevice"))->title(), "MainWindow", "Controller"},
        {action(window, "actionOpenDevice")->text(), "MainWindow", "Connect"},
        {window.findChild<QDockWidget *>(QStringLiteral("debugMessageDock"))->windowTitle(), "MainWindow", "Print"},
        {status->model()->headerData(1, Qt::Horizontal).toString(), "QObject", "LinkStatus"},
        {tree->topLevelItem(0)->text(0), "MainWindow", "3Axis-Controller"},
        {pages->tabText(3), "QObject", "Para"},
        {view->findChild<QLabel *>(QStringLiteral("lbXPos"))->text(), "TRX7150View", "X Pos:"},
        {view->findChild<QPushButton *>(QStringLiteral("pbAllStop"))->text(), "TRX7150View", "All Stop"},
        // The pages and each axis's panel follow too.
        {view->findChild<QLabel *>(QStringLiteral("lbZTargetPos"))->text(), "AxisPanel", "Z Tar Pos:"},
        {view->findChild<QPushButton *>(QStringLiteral("pbYHomeStart"))->text(), "AxisPanel", "YHomeStart"},
        {view->findChild<QLabel *>(QStringLiteral("lb232Bound"))->text(), "ParameterPage", "232 Boud"},
        {view->findChild<QPushButton *>(QStringLiteral("pb2LineStart_2"))->text(), "InterpolationPage", "Start"},
        {dialog->windowTitle(), "ConnectDevice", "Connect"},
        {dialog->findChild<QPushButton *>(QStringLiteral("pbConfirm"))->text(), "ConnectDevice", "Confirm"},
    };
    for (const Shown &text : shown) {
        const QString expected = chinese(m_chinese, text.context, text.source);
        // Without this check a text that did not switch could pass: if the catalogue merely
        // repeated the source, the unchanged label would compare equal. The source text is the
        // failure message, to show which entry is at fault.
        QVERIFY2(!expected.isEmpty() && expected != QLatin1String(text.source), text.source);
        QCOMPARE(text.now, expected);
    }
    // What was typed stays.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("leAddr"))->text(), QStringLiteral("127.0.0.9"));

    // Messages from then on are in Chinese.
    view->findChild<QPushButton *>(QStringLiteral("pb2LineStart_2"))->click();
    // The placeholder belongs to the lookup key, so the controller id 0 is filled in after the
    // translation. Looking up a text that already contained the id would find nothing.
    QCOMPARE(lastLogLine(window),
             chinese(m_chinese, "QObject", "Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z").arg(0));

    // And back: the English catalogue, with its corrected spelling.
    action(window, "actionChangeLanguage")->trigger();
    // English is a catalogue too and not the absence of one: the source "232 Boud" has to come out
    // as "232 Baud", while "Para" stays as it is.
    QCOMPARE(window.language(), MainWindow::Language::English);
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("menuDevice"))->title(), QStringLiteral("Controller"));
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("lb232Bound"))->text(), QStringLiteral("232 Baud"));
    QCOMPARE(pages->tabText(3), QStringLiteral("Para"));
    // The view is already open, so this double click produces the "opened" message, whose source
    // text is spelled "Operater".
    emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 0);
    QCOMPARE(lastLogLine(window), QStringLiteral("Device Operator Opened"));
}

void TestLanguage::choiceIsRemembered()
{
    {
        MainWindow window;
        // The enclosing block destroys this window before the next is built, so the choice has to
        // travel through the stored settings.
        window.setLanguage(MainWindow::Language::Chinese);
    }
    MainWindow window;
    // The window alone keeps the source texts; the program restores the choice.
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("menuDevice"))->title(), QStringLiteral("Controller"));
    window.restoreLanguage();
    QCOMPARE(window.language(), MainWindow::Language::Chinese);
    QVERIFY(action(window, "actionChinese")->isChecked());
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("menuDevice"))->title(),
             chinese(m_chinese, "MainWindow", "Controller"));
}

// The context must be the one the text is looked up under, since the same source in another
// context is a different entry. The %1 row also checks a missing space: for id 0 the source gives
// "TRX7150-0Device", the English text "TRX7150-0 Device". The last row covers a text that needs no
// correction.
void TestLanguage::englishCorrectsSpelling_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");

    QTest::newRow("Comfirm") << "NewFile" << "Comfirm" << "Confirm";
    QTest::newRow("232 Boud") << "ParameterPage" << "232 Boud" << "232 Baud";
    QTest::newRow("485 Boud") << "ParameterPage" << "485 Boud" << "485 Baud";
    QTest::newRow("Unkown") << "QObject" << "Unkown" << "Unknown";
    QTest::newRow("Operater opened") << "QObject" << "Device Operater Opened" << "Device Operator Opened";
    QTest::newRow("0Device Operater") << "QObject" << "Open TRX7150-%1Device Operater"
                                      << "Open TRX7150-%1 Device Operator";
    QTest::newRow("Interply") << "QObject" << "Interply" << "Interpolation";
    QTest::newRow("Firm") << "QObject" << "Open Device Firm" << "Open Device Firmware";
    QTest::newRow("unchanged") << "QObject" << "Close Success" << "Close Success";
}

void TestLanguage::englishCorrectsSpelling()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral(":/lan/TRX7150_English.qm")));
    // The temporary byte arrays live until the end of the full expression, so the pointers stay
    // valid during the call.
    QCOMPARE(catalogue.translate(context.toLatin1().constData(), source.toUtf8().constData()), english);
}

// lupdate run over the code and forms into copies of the catalogues: a text
// the catalogues lack comes back unfinished.
void TestLanguage::everyTextIsInBothCatalogues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString resources = QStringLiteral(TRX_SOURCE_DIR "/workstation/resources/");
    for (const char *name : {"TRX7150_Chinese.ts", "TRX7150_English.ts"})
        QVERIFY(QFile::copy(resources + QLatin1String(name), dir.filePath(QLatin1String(name))));

    QProcess update;
    // Starting from the system environment keeps PATH and the rest for bash and the script; the
    // one addition tells the script which lupdate to run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUPDATE"), QStringLiteral(TRX_LUPDATE));
    update.setProcessEnvironment(environment);
    update.start(QStringLiteral("bash"), {QStringLiteral(TRX_SOURCE_DIR "/tools/update-translations.sh"), dir.path()});
    // False here means the process could not be started or needed more than two minutes. The exit
    // code is worth reading only once this has passed.
    QVERIFY(update.waitForFinished(120000));
    QVERIFY2(update.exitCode() == 0, update.readAllStandardError().constData());

    for (const char *name : {"TRX7150_Chinese.ts", "TRX7150_English.ts"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString context, source;
        QStringList missing;
        int messages = 0;
        // The reader goes through the file once. In a catalogue the context name comes before its
        // messages and each source before its translation, so both variables hold the right values
        // when a translation is reached.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                ++messages;
                // The attribute has to be read first, because readElementText() moves the reader
                // on to the end tag.
                const bool unfinished = xml.attributes().value(QStringLiteral("type")) == QLatin1String("unfinished");
                if (unfinished || xml.readElementText().isEmpty())
                    missing << context + QStringLiteral(": ") + source;
            }
        }
        // atEnd() is also true after a parse error, so a damaged file would otherwise look like
        // one that was read to its end.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Guards against an empty pass: a file with no messages would also have none missing.
        QVERIFY(messages > 250);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 lacks %2 text(s):\n").arg(name).arg(missing.size())
                                               + missing.join(QLatin1Char('\n'))));
    }
}

SHELL_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
