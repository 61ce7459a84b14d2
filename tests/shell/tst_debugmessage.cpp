/*
 * Tests the command console and the message log, first each alone and then joined in one dock.
 * Scripts of keys go through play into a Console, and signal spies record the lines it submits.
 * The log tests call dockWidget and then setupDock before adding text, since logNeedsDockContent
 * expects negative results when the dock or its content is missing.
 */
#include "console.h"
#include "debugmessage.h"
#include "shelltestmain.h"

#include <QDockWidget>
#include <QTextBlock>
#include <QTextEdit>

// Qt Test runs the private slots in the order declared here. consoleKeys_data is not a test of its
// own: it is tied to consoleKeys by its name and fills the table that test runs through.
class TestDebugMessage : public QObject
{
    Q_OBJECT
private slots:
    void consoleKeys_data();
    void consoleKeys();
    void logLineHasTimeTextAndColour();
    void selectionKeepsItsColour();
    void logNeedsDockContent();
    void consoleLineReachesDock();
};

// Plays a script of keys into the console: printable characters as key
// clicks, and a few control characters standing for special keys.
static void play(Console *console, const QString &script)
{
    for (const QChar c : script) {
        switch (c.unicode()) {
        case '\b': QTest::keyClick(console, Qt::Key_Backspace); break;
        case '\r': QTest::keyClick(console, Qt::Key_Return); break;
        case '\n': QTest::keyClick(console, Qt::Key_Enter, Qt::KeypadModifier); break;
        case 0x01: QTest::keyClick(console, Qt::Key_Left); break;
        case 0x02: QTest::keyClick(console, Qt::Key_Home); break;
        case 0x03: QTest::keyClick(console, Qt::Key_Delete); break;
        // toLatin1 gives 0 for a character outside Latin-1, so scripts must keep to that range.
        default: QTest::keyClick(console, c.toLatin1()); break;
        }
    }
}

void TestDebugMessage::consoleKeys_data()
{
    // Names and types must match the QFETCH calls in consoleKeys, where a mismatch shows only at
    // run time.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("submitted");
    QTest::addColumn<QString>("remaining");

    QTest::newRow("letters upper-cased, Return submits and clears")
        << "ab1\r" << QStringList{"AB1"} << "";
    // A list holding one empty string means one signal with empty text; the empty lists below mean
    // no signal at all.
    QTest::newRow("Return alone submits an empty line") << "\r" << QStringList{""} << "";
    QTest::newRow("Backspace on empty line") << "\b" << QStringList{} << "";
    QTest::newRow("Backspace removes the last character") << "abc\b" << QStringList{} << "AB";
    QTest::newRow("keypad Enter does not submit") << "ab\n" << QStringList{} << "AB";
    // The literal is split because a hex escape takes in all hex digits after it, so an unsplit
    // "\x01c" would be the single character 0x1c. Two Lefts after "ab" would put the cursor before
    // the A, where ordinary insertion gives "CAB".
    QTest::newRow("characters go to the end whatever the cursor")
        << "ab\x01\x01" "c" << QStringList{} << "ABC";
    QTest::newRow("Home and Delete have no effect") << "ab\x02\x03" << QStringList{} << "AB";
    QTest::newRow("symbols and blanks") << "g1 x5!\r" << QStringList{"G1 X5!"} << "";
    QTest::newRow("two lines") << "ab\rcd\r" << QStringList{"AB", "CD"} << "";
}

void TestDebugMessage::consoleKeys()
{
    QFETCH(QString, script);
    QFETCH(QStringList, submitted);
    QFETCH(QString, remaining);

    // Each row gets a new console, so text left by one row cannot reach the next.
    Console console;
    console.show();
    QSignalSpy spy(&console, &Console::cmdInput);
    play(&console, script);

    QStringList got;
    for (const QList<QVariant> &args : qAsConst(spy))
        got << args.at(0).toString();
    // Comparing whole lists checks the number and order of the submitted lines as well as their
    // text.
    QCOMPARE(got, submitted);
    QCOMPARE(console.text(), remaining);
}

void TestDebugMessage::logLineHasTimeTextAndColour()
{
    DebugMessage log;
    log.dockWidget();
    log.setupDock();
    auto *text = log.dockWidget()->findChild<QTextEdit *>();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());

    const QTime before = QTime::currentTime();
    QCOMPARE(log.addTextToStatusDock(QStringLiteral("Close Success"), Qt::black), 0);
    QCOMPARE(log.addTextToStatusDock(QStringLiteral("second line"), QColor(255, 0, 0)), 0);
    const QTime after = QTime::currentTime();

    // Two messages make exactly two blocks, so neither a leading nor a trailing blank line is
    // allowed.
    QCOMPARE(text->document()->blockCount(), 2);
    const QRegularExpression pattern(QStringLiteral("^\\[(\\d\\d:\\d\\d:\\d\\d)\\]: (.*)$"));
    const QStringList expectedTexts{QStringLiteral("Close Success"), QStringLiteral("second line")};
    const QColor expectedColours[] = {QColor(0, 0, 0), QColor(255, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        const QTextBlock block = text->document()->findBlockByNumber(i);
        const QRegularExpressionMatch match = pattern.match(block.text());
        QVERIFY2(match.hasMatch(), qPrintable(block.text()));
        const QTime stamp = QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss"));
        QVERIFY(stamp.isValid());
        if (after >= before) { // not across midnight
            // The stamp has no milliseconds, so the lower bound drops them too: a line added at
            // 10:00:00.700 is stamped 10:00:00, which is earlier than the full start time.
            QVERIFY(stamp >= QTime(before.hour(), before.minute(), before.second()));
            QVERIFY(stamp <= after);
        }
        QCOMPARE(match.captured(2), expectedTexts.at(i));
        QTextCursor cursor(block);
        // charFormat describes the character before the cursor, so the end of the block gives the
        // colour of the line's own last character.
        cursor.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(cursor.charFormat().foreground().color(), expectedColours[i]);
    }
    // The newest line is in view: the cursor stands at the end.
    QCOMPARE(text->textCursor().position(), text->document()->characterCount() - 1);
}

// The operator may select earlier lines (to copy them) when the next message
// arrives; the selected lines keep their colour.
void TestDebugMessage::selectionKeepsItsColour()
{
    DebugMessage log;
    log.dockWidget();
    log.setupDock();
    auto *text = log.dockWidget()->findChild<QTextEdit *>();
    log.addTextToStatusDock(QStringLiteral("first"), Qt::black);
    log.addTextToStatusDock(QStringLiteral("second"), Qt::black);

    QTextCursor selection(text->document());
    // A new cursor starts at position 0, so moving to the end with the anchor kept selects both
    // lines. The view takes up the selection only with setTextCursor.
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    text->setTextCursor(selection);
    // If the new colour were applied to the view's current selection, the first two lines would
    // turn red as well.
    log.addTextToStatusDock(QStringLiteral("third"), QColor(255, 0, 0));

    const QColor expected[] = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0)};
    QCOMPARE(text->document()->blockCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QTextCursor cursor(text->document()->findBlockByNumber(i));
        cursor.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(cursor.charFormat().foreground().color(), expected[i]);
    }
}

void TestDebugMessage::logNeedsDockContent()
{
    DebugMessage log;
    // -1 is expected both before the dock is asked for and while it has no content; -2 is expected
    // once it has a widget with no text view inside.
    QCOMPARE(log.addTextToStatusDock(QStringLiteral("x"), Qt::black), -1);
    log.dockWidget();
    QCOMPARE(log.addTextToStatusDock(QStringLiteral("x"), Qt::black), -1);
    log.dockWidget()->setWidget(new QWidget);
    QCOMPARE(log.addTextToStatusDock(QStringLiteral("x"), Qt::black), -2);
}

void TestDebugMessage::consoleLineReachesDock()
{
    DebugMessage log;
    log.dockWidget();
    log.setupDock();
    auto *console = log.dockWidget()->findChild<Console *>();
    QVERIFY(console);
    // The spy listens to the log object and not to the console, so the test passes only if the
    // submitted line is handed on, once and upper-cased.
    QSignalSpy spy(&log, &DebugMessage::cmdInput);
    play(console, QStringLiteral("m3\r"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("M3"));
}

SHELL_TEST_MAIN(TestDebugMessage)
#include "tst_debugmessage.moc"
