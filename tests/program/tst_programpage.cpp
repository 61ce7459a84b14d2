// The program page with real widgets (offscreen): rows, the function editor,
// parameter hints, undo, the clipboard, files, compile, download, the rule
// that no stale program is downloaded, and the path preview.
#include "programtable.h"
#include "functiontable.h"
#include "newfile.h"
#include "parameterdelegate.h"
#include "pathpreview.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programopener.h"
#include "programpage.h"
#include "programrowstore.h"
#include "rowclipboard.h"

#include "controllersession.h"

#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QMimeData>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QUndoStack>
#include <QtTest>

namespace {

// Answers the page's questions without dialogs.
class TestPage : public ProgramPage
{
public:
    using ProgramPage::ProgramPage;
    // An answer a test sets before it calls the page; the overrides below hand it back in place of
    // a dialog, so no test stops to wait for a person.
    QString openAnswer;
    QString dirAnswer;
    // Cancel by default, so a tab with unsaved edits stays open unless a test chooses Save or
    // Discard. A close that asks unexpectedly therefore shows up as a tab that is still there.
    QMessageBox::StandardButton unsavedAnswer = QMessageBox::Cancel;
    // Counts how often the question came up. The page is made anew in init(), so closeTab can
    // compare with plain 0 or 1 for its data row.
    int unsavedAsked = 0;
    int dirAsked = 0;
    bool deleteAnswer = true;
    QStringList deleteAsked;

protected:
    QString askOpenPath() override { return openAnswer; }
    QString askSaveDir() override
    {
        // Counted before the answer is looked at, so a folder question that ends up cancelled
        // counts as asked too. saveAsksForTheFolderOnce relies on this number staying at 1 after a
        // second save.
        ++dirAsked;
        return dirAnswer;
    }
    QMessageBox::StandardButton askUnsavedChanges(const QString &) override
    {
        ++unsavedAsked;
        return unsavedAnswer;
    }
    bool askDeleteStored(const QString &name) override
    {
        deleteAsked << name;
        return deleteAnswer;
    }
};

// One debugMessage signal as it was received. The colour is kept because the tests tell a refusal
// (red) from a finished open or save (black) by it, not by the wording alone.
struct Message
{
    QString text;
    QColor color;
};

const QColor black(0, 0, 0, 255);

// The full text of a column header (the header may show it shortened).
QString header(ProgramTable *t, int column)
{
    return t->model()->headerData(column, Qt::Horizontal, ProgramModel::FullHeaderRole).toString();
}

// Gives "<missing>" when the file cannot be opened, so a comparison fails with a readable text and
// a file that is absent is not mistaken for one that is empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the bytes as given, without the text mode that would translate line ends on some
// platforms; the tests depend on which of "\r\n", "\n" or a lone "\r" is in the file. The file is
// closed when f goes out of scope, before the caller opens it through the page.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY in a helper returns from the helper alone. The failure is recorded, but the calling
    // test goes on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The function editor open over a cell, or null.
QComboBox *functionEditor(ProgramTable *t)
{
    // The search is by object name, which keeps other combo boxes out. A closed editor can remain
    // a child of the viewport until the event loop deletes it, so the loop passes over hidden
    // ones.
    const QList<QComboBox *> editors = t->viewport()->findChildren<QComboBox *>("functionChooser");
    for (QComboBox *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// The text editor open over a cell, or null.
QLineEdit *openLineEditor(ProgramTable *t)
{
    const QList<QLineEdit *> editors = t->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors) {
        // findChildren also descends into the function editor, whose combo box has a line edit of
        // its own. A line edit with a combo box as its parent is skipped, so this finds just the
        // plain editors of the parameter and remark cells.
        if (editor->isVisible() && qobject_cast<QComboBox *>(editor->parentWidget()) == nullptr)
            return editor;
    }
    return nullptr;
}

// Chooses a function as the operator does with the keyboard: F2 on the
// function cell, the text typed, Enter.
void chooseByKeys(ProgramTable *t, int row, const QString &typed)
{
    // F2 acts on the current cell, so the cell is made current first. Callers must have shown the
    // tab widget, because functionEditor() accepts visible editors only.
    t->setCurrentCell(row, 0);
    t->setFocus();
    QTest::keyClick(t, Qt::Key_F2);
    QComboBox *editor = functionEditor(t);
    QVERIFY(editor);
    // The editor opens with the row's present function in it; selecting that text makes the typed
    // keys replace it instead of adding to it.
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), typed);
    if (editor->completer()->popup()->isVisible())
        editor->completer()->popup()->hide();
    // With the completion list closed, Return is decided by the typed text. Return on a
    // highlighted entry of the list is a different path, tested in
    // returnTakesTheHighlightedFunction.
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
}

// What the mouse sends for a double-click: press, release, double-click.
void doubleClick(QWidget *w, Qt::MouseButton button, QPoint pos)
{
    // In Qt the double-click event takes the place of the second press, so one more release has to
    // follow it to leave the view with no button held down.
    QTest::mousePress(w, button, {}, pos);
    QTest::mouseRelease(w, button, {}, pos);
    QTest::mouseDClick(w, button, {}, pos);
    QTest::mouseRelease(w, button, {}, pos);
}

// Column 5 holds the remarks. programWithRows() numbers them by row, so this list shows at a
// glance which rows are left and in what order: "0", "2", "1" means the last two changed places.
QStringList remarks(ProgramTable *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->cellText(r, 5);
    return out;
}

} // namespace

// Each test gets its own page, tab widget, file list and temporary folder from init(), drives them
// through page calls or simulated keys and mouse, and then checks three things: the table's rows,
// the files in the folder, and the messages gathered in m_messages. A slot whose name ends in
// _data supplies rows for the test of the same name, which runs once for each row.
class TstProgramPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so
    // nothing carries over from one row to the next.
    void init();
    void cleanup();

    void newLinePlacement_data();
    void newLinePlacement();
    void rowCommandsWithoutTabDoNothing();
    void delLine_data();
    void delLine();
    void moveLine_data();
    void moveLine();

    void editorChoice_data();
    void editorChoice();
    void editorTypeAhead();
    void editorClosesWithoutChange_data();
    void editorClosesWithoutChange();
    void rowWithOpenEditorRemoved_data();
    void rowWithOpenEditorRemoved();
    void editorOpensOnDoubleClickF2AndTyping();
    void keyboardOnlyProgram();
    void typedFunctionTextNamesFunction();
    void refusesUnstorableText_data();
    void refusesUnstorableText();

    void parameterHints_data();
    void parameterHints();
    void invalidCellsMarkedAndRefusedByCompile();
    void undoRedo_data();
    void undoRedo();
    void copyPasteBetweenTabs();

    void newFileDialog_data();
    void newFileDialog();
    void newProgramSavedHoldsOnlyHeader();
    void tableSetup();
    void createNewFileRefusesBadNames();
    void openShowsRowsAndRoundTrips();
    void openMalformedFileNamesFileAndLine();
    void openMissingFileAddsNoTab();
    void openKeepsLineBreakAndSaveRefusesIt();

    void compileNeedsDirectory();
    void compileWritesTheRowsShownAndLeavesTheFileAlone();
    void compileFailure();

    void downloadStaleRule_data();
    void downloadStaleRule();
    void controllerCommandsWithoutController();
    void programToStart_data();
    void programToStart();
    void compileRefusalLeavesNothingToDownload_data();
    void compileRefusalLeavesNothingToDownload();
    void storedProgramsChangedAfterDownloadAndDelete();
    void failedDownloadToldFromTheListReadAfter_data();
    void failedDownloadToldFromTheListReadAfter();
    void previewFollowsRowsAndSelectsOnClick();

    void closeTab_data();
    void closeTab();

    void modifiedTabShowsStar();
    void saveAsksForTheFolderOnce();
    void returnTakesTheHighlightedFunction();
    void headerHintsShortenedWithFullTooltip();
    void largeFileOpensInTheBackground();
    void largeFileOpenCancelled();
    void largeProgramPreviewWorkedOutOffTheThread();
    void programOpenedFromMemory();
    void largeProgramSavedInTheBackground();
    void undoRedoOnALargeProgram();
    void filesWaitForAView();

private:
    // Opens a new tab, makes it current and fills it. It gives null when there is no current table
    // afterwards. The rows come back unsaved and uncompiled, with no current cell, and building
    // them leaves steps on the undo stack; a test that counts undo steps has to take its starting
    // count afterwards.
    ProgramTable *programWithRows(const QString &name, int rows);
    QStringList texts() const;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_files = nullptr;
    TestPage *m_page = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // The messages of the page in the order they came. Tests clear this right before the step they
    // look at, so that messages from setting up do not count.
    QVector<Message> m_messages;
};

void TstProgramPage::init()
{
    // The tab widget is not shown here. Tests that open editors, click or need keyboard focus show
    // it themselves and wait until it is exposed; the others work on the hidden widgets.
    m_tabs = new QTabWidget;
    m_tabs->resize(800, 500);
    m_files = new QComboBox;
    m_page = new TestPage(m_tabs, m_files, m_tabs);
    m_dir = new QTemporaryDir;
    // A failure inside init() makes Qt Test skip the test function, so no test runs against a
    // folder that could not be made.
    QVERIFY(m_dir->isValid());
    m_messages.clear();
    // The page is also the context object of the connection, so the lambda, which writes to a
    // member of this test object, goes when the page is deleted.
    QObject::connect(m_page, &ProgramPage::debugMessage, m_page,
                     [this](const QString &text, const QColor &color) { m_messages.append({text, color}); });
}

void TstProgramPage::cleanup()
{
    // The page goes first, while the tab widget and the file list it was built with still exist.
    delete m_page;
    delete m_tabs;
    delete m_files;
    delete m_dir;
}

QStringList TstProgramPage::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out << m.text;
    return out;
}

// A new program with rows whose remarks are "0", "1", ...
ProgramTable *TstProgramPage::programWithRows(const QString &name, int rows)
{
    m_page->createNewFile(name);
    // A new program's tab is the last one, so this makes the current table the one just created
    // even when other tabs are open.
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    ProgramTable *t = m_page->currentTable();
    if (t == nullptr)
        return nullptr;
    t->setCurrentCell(-1, -1);
    for (int r = 0; r < rows; ++r) {
        // newLine() puts a row below the current one and appends when there is none. Clearing the
        // current cell and the selection in each round makes the new row land at index r, where
        // the next statement writes its remark.
        t->setCurrentCell(-1, -1);
        t->clearSelection();
        m_page->newLine();
        t->setCellText(r, 5, QString::number(r));
    }
    // Hands the table over without a current row, so a test that does not choose one gets the
    // behaviour for "no current row".
    t->setCurrentCell(-1, -1);
    return t;
}

// ---- Rows -------------------------------------------------------------------

void TstProgramPage::newLinePlacement_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("inserted");
    // The columns are the number of rows, the current row (-1 for none) and the index the new row
    // should get. With 5 rows and index 3 current, which is row number 4 as the operator counts,
    // the new row gets index 4.
    QTest::newRow("empty table") << 0 << -1 << 0;
    QTest::newRow("no current row appends") << 3 << -1 << 3;
    QTest::newRow("below row number 4") << 5 << 3 << 4;
    QTest::newRow("below the first") << 5 << 0 << 1;
    QTest::newRow("below the last") << 5 << 4 << 5;
}

void TstProgramPage::newLinePlacement()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, inserted);
    ProgramTable *t = programWithRows("p", rows);
    QVERIFY(t);
    t->setCurrentCell(current, current < 0 ? -1 : 2);
    m_page->newLine();

    QCOMPARE(t->rowCount(), rows + 1);
    QStringList expected;
    for (int r = 0; r < rows; ++r)
        expected << QString::number(r);
    // The new row has an empty remark, so it shows as a gap in the numbers. For 5 rows with index
    // 3 current the list is "0", "1", "2", "3", "", "4".
    expected.insert(inserted, QString());
    QCOMPARE(remarks(t), expected);
    // A row made by newLine() shows nothing in its function cell although its code is 0. A row
    // read with code 0 shows "---" instead; programOpenedFromMemory checks that the two stay
    // apart.
    for (int c = 0; c < ProgramTable::ColumnCount; ++c)
        QCOMPARE(t->cellText(inserted, c), QString());
    QCOMPARE(int(t->functionCode(inserted)), 0);
    QVERIFY(m_messages.isEmpty());
}

// With no tab there is no current table, and each of these commands has to cope with that by
// itself. saveCurrentFile() is even given a folder that exists, so the last check proves that
// nothing was written into it.
void TstProgramPage::rowCommandsWithoutTabDoNothing()
{
    m_page->newLine();
    m_page->delLine();
    m_page->upLine();
    m_page->downLine();
    m_page->compile();
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(m_tabs->count(), 0);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TstProgramPage::delLine_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("current row removed") << 1 << QStringList{"0", "2"};
    QTest::newRow("first row removed") << 0 << QStringList{"1", "2"};
    QTest::newRow("no current row") << -1 << QStringList{"0", "1", "2"};
}

void TstProgramPage::delLine()
{
    QFETCH(int, current);
    QFETCH(QStringList, left);
    ProgramTable *t = programWithRows("p", 3);
    t->setCurrentCell(current, current < 0 ? -1 : 0);
    // Here one cell is current, so one row goes. With two rows selected the same command removes
    // both, as the "delete" case of undoRedo shows.
    m_page->delLine();
    QCOMPARE(remarks(t), left);
}

void TstProgramPage::moveLine_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<QStringList>("order");
    // The columns are the direction, the row that is current, the row that should be current
    // afterwards, and the remarks in their new order. Moving row 2 up swaps it with row 1, which
    // gives "0", "2", "1" with row 1 current. At the top or the bottom neither the order nor the
    // current row changes.
    QTest::newRow("up") << true << 2 << 1 << QStringList{"0", "2", "1"};
    QTest::newRow("down") << false << 0 << 1 << QStringList{"1", "0", "2"};
    QTest::newRow("up from the top") << true << 0 << 0 << QStringList{"0", "1", "2"};
    QTest::newRow("down from the bottom") << false << 2 << 2 << QStringList{"0", "1", "2"};
    QTest::newRow("no current row") << true << -1 << -1 << QStringList{"0", "1", "2"};
}

void TstProgramPage::moveLine()
{
    QFETCH(bool, up);
    QFETCH(int, current);
    QFETCH(int, newCurrent);
    QFETCH(QStringList, order);
    ProgramTable *t = programWithRows("p", 3);
    // Row 1 carries a function and a parameter that must travel with it.
    t->program().setFunction(1, 0x301);
    t->setCellText(1, 1, "250");
    // Column 3 is chosen so that the check below can tell a kept column from one that was reset to
    // the first.
    t->setCurrentCell(current, current < 0 ? -1 : 3);
    up ? m_page->upLine() : m_page->downLine();

    QCOMPARE(remarks(t), order);
    QCOMPARE(t->currentRow(), newCurrent);
    if (newCurrent >= 0)
        QCOMPARE(t->currentColumn(), 3);
    // Finds where the row with remark "1" should be now. In the "up" case that is index 2, since
    // row 2 was moved above it; the function and the parameter must be found at that same index.
    const int sleepRow = order.indexOf("1");
    QCOMPARE(int(t->functionCode(sleepRow)), 0x301);
    QCOMPARE(t->cellText(sleepRow, 0), QString("Sleep"));
    QCOMPARE(t->cellText(sleepRow, 1), QString("250"));
}

// ---- Chooser ----------------------------------------------------------------

void TstProgramPage::editorChoice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("whole name") << "Set Line Para" << "Set Line Para" << 0x101;
    // The typed text is part of a name and in lower case, so the match must ignore case and
    // position. It works as a choice because it leads to one function.
    QTest::newRow("part of one name, any case") << "single home" << "Start Single Home" << 0x20A;
    QTest::newRow("hex code") << "0x20c" << "Wait Axis Home Done" << 0x20C;
    // A code may be typed in decimal as well: 0x301 is 3 * 256 + 1 = 769.
    QTest::newRow("decimal code") << "769" << "Sleep" << 0x301;
    QTest::newRow("list entry") << "Exit (0x307, 775)" << "Exit" << 0x307;
    QTest::newRow("empty function") << "---" << "---" << 0;
}

// The editor opens over the function cell itself and takes what is typed.
void TstProgramPage::editorChoice()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, code);
    ProgramTable *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->program().setFunction(1, 0x302);
    t->setCellText(1, 2, "7.5");

    t->setCurrentCell(1, 0);
    t->editCell(1, 0);
    QComboBox *editor = functionEditor(t);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // The rectangles compare directly because the editor is a child of the viewport and
    // visualRect() is in viewport coordinates as well.
    QCOMPARE(editor->geometry(), t->visualRect(t->program().index(1, 0)));
    // A fixed count, so this check has to follow when the chooser's list gets longer or shorter.
    QCOMPARE(editor->count(), 26);
    QCOMPARE(editor->currentText(), QString("Wait"));   // it starts at the row's function
    // Escape closes this first editor, and the wait makes sure it is gone before chooseByKeys()
    // opens the cell again with F2.
    QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!t->isEditing());
    chooseByKeys(t, 1, typed);

    QCOMPARE(t->cellText(1, 0), text);
    QCOMPARE(int(t->functionCode(1)), code);
    QTRY_VERIFY(functionEditor(t) == nullptr || !functionEditor(t)->isVisible());
    // Parameters and remark keep their texts; the other row is untouched.
    QCOMPARE(t->cellText(1, 2), QString("7.5"));
    QCOMPARE(t->cellText(1, 5), QString("1"));
    QCOMPARE(int(t->functionCode(0)), 0);
    // The code is read back through rows() too, which copyPasteBetweenTabs and undoRedo rely on,
    // so the cell text, functionCode() and the row contents must all agree.
    QCOMPARE(t->rows().at(1).code, uint16_t(code));
    QVERIFY(m_messages.isEmpty());
}

// Type-ahead: the editor's list narrows to the entries holding the typed
// text, names and codes alike.
void TstProgramPage::editorTypeAhead()
{
    ProgramTable *t = programWithRows("p", 1);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setCurrentCell(0, 0);
    t->editCell(0, 0);
    QComboBox *editor = functionEditor(t);
    QVERIFY(editor);
    editor->lineEdit()->clear();
    QTest::keyClicks(editor->lineEdit(), "2arc");
    QCompleter *completer = editor->completer();
    QStringList offered;
    // setCurrentRow() returns false once i is past the last match, which ends the loop. It walks
    // the completer's matches directly, so the test does not depend on the popup being shown.
    for (int i = 0; completer->setCurrentRow(i); ++i)
        offered << completer->currentCompletion();
    QCOMPARE(offered, (QStringList{"Start 2Arc CW (0x205, 517)", "Start 2Arc CCW (0x20b, 523)"}));
    editor->lineEdit()->clear();
    QTest::keyClicks(editor->lineEdit(), "0x30");
    offered.clear();
    for (int i = 0; completer->setCurrentRow(i); ++i)
        offered << completer->currentCompletion();
    // The typed "0x30" is found in the code part of the entries, which are written like "Jump
    // (0x303, 771)".
    QCOMPARE(offered.size(), 7);   // the program-flow functions 0x301-0x307
    QVERIFY(offered.contains("Jump (0x303, 771)"));
}

void TstProgramPage::editorClosesWithoutChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("focus elsewhere") << "focus";
    QTest::newRow("a name that is none") << "unknown";
}

void TstProgramPage::editorClosesWithoutChange()
{
    QFETCH(QString, how);
    ProgramTable *t = programWithRows("p", 1);
    QLineEdit elsewhere(m_tabs);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    // A widget reports hasFocus() only inside the active window, and the "focus" case waits for
    // exactly that.
    QApplication::setActiveWindow(m_tabs);
    chooseByKeys(t, 0, "Set Line Para");
    QCOMPARE(int(t->functionCode(0)), 0x101);
    // The number of undo steps before the editor opens. An unchanged count at the end shows that
    // closing recorded no edit, not merely that the cell looks the same.
    const int undoable = t->undoStack()->count();
    m_messages.clear();

    t->setCurrentCell(0, 0);
    t->editCell(0, 0);
    // A closed editor may be hidden first and deleted later. The guarded pointer turns null on
    // deletion, so the wait at the end can accept either state without touching a dead object.
    QPointer<QComboBox> editor = functionEditor(t);
    QVERIFY(editor);
    // In the Escape and focus cases the text is a real function, "Sleep", so an editor that
    // wrongly took its text on closing would change the row from 0x101 to 0x301. setText() also
    // brings up no completion list, which could otherwise catch the next key.
    editor->lineEdit()->setText(how == "unknown" ? "Fly Away" : "Sleep");
    if (how == "escape") {
        QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
    } else if (how == "focus") {
        // The editor must really hold the focus first; otherwise setting it elsewhere would send
        // the editor no focus-out event and the case would test nothing.
        editor->lineEdit()->setFocus();
        QTRY_VERIFY(editor->lineEdit()->hasFocus());
        elsewhere.setFocus();
        QTRY_VERIFY(elsewhere.hasFocus());
    } else {
        QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
        // A name that is none is refused with a single red message, while the row keeps the
        // function it had.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first().color, QColor(Qt::red));
    }
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    QCOMPARE(int(t->functionCode(0)), 0x101);
    QCOMPARE(t->cellText(0, 0), QString("Set Line Para"));
    QCOMPARE(t->undoStack()->count(), undoable);
}

// The editor lives in the table; its row may go away under it.
void TstProgramPage::rowWithOpenEditorRemoved_data()
{
    QTest::addColumn<bool>("closeTab");
    QTest::newRow("DelLine") << false;
    QTest::newRow("tab closed") << true;
}

void TstProgramPage::rowWithOpenEditorRemoved()
{
    QFETCH(bool, closeTab);
    ProgramTable *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setCurrentCell(0, 0);
    t->editCell(0, 0);
    // The guarded pointer lets the last check work after the tab, and with it the table and the
    // editor, has been deleted.
    QPointer<QComboBox> editor = functionEditor(t);
    QVERIFY(editor && editor->isVisible());

    if (closeTab) {
        // The two rows were never saved, so closing the tab asks. With the default answer Cancel
        // the tab would stay.
        m_page->unsavedAnswer = QMessageBox::Discard;
        m_page->removeFileTab(0);
        QCOMPARE(m_tabs->count(), 0);
    } else {
        m_page->delLine();
        QCOMPARE(remarks(t), QStringList{"1"});
    }
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
}

void TstProgramPage::editorOpensOnDoubleClickF2AndTyping()
{
    ProgramTable *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    QApplication::setActiveWindow(m_tabs);

    // The centre of a parameter cell in viewport coordinates, which is what the mouse events sent
    // to the viewport need.
    const QPoint paraCell = t->visualRect(t->program().index(1, 2)).center();
    doubleClick(t->viewport(), Qt::LeftButton, paraCell);
    auto *editor = t->viewport()->findChild<QLineEdit *>();
    QVERIFY2(editor && editor->isVisible(), "the text editor opens on a parameter");
    // A parameter cell gets the plain text editor. The function chooser must not be the one that
    // opened.
    QVERIFY(functionEditor(t) == nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!t->isEditing());

    const QPoint funcCell = t->visualRect(t->program().index(1, 0)).center();
    // The right button goes through the same sequence of events first, to show that the left
    // button alone opens an editor.
    doubleClick(t->viewport(), Qt::RightButton, funcCell);
    QVERIFY(!t->isEditing());
    doubleClick(t->viewport(), Qt::LeftButton, funcCell);
    QVERIFY(functionEditor(t) && functionEditor(t)->isVisible());
    QTest::keyClick(functionEditor(t)->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!t->isEditing());

    // Typing on the function cell opens the editor with what was typed.
    t->setCurrentCell(0, 0);
    t->setFocus();
    QTest::keyClick(t, Qt::Key_J);
    QVERIFY(functionEditor(t) && functionEditor(t)->isVisible());
    // Key_J without Shift types a lower-case "j". The text is "j" and nothing else, so the key
    // that opened the editor was both kept and put in place of the old content.
    QCOMPARE(functionEditor(t)->lineEdit()->text(), QString("j"));
}

// A whole program from the keyboard: Insert adds a row, F2 or typing opens
// a cell, Enter takes the function, Tab takes a value and moves on.
void TstProgramPage::keyboardOnlyProgram()
{
    m_page->createNewFile("keys");
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    QApplication::setActiveWindow(m_tabs);
    t->setFocus();
    QTRY_VERIFY(t->hasFocus());

    // One line per row, the function text first and then its parameters. The functions are given
    // in different ways on purpose: part of a name, a hex code, a name in lower case and a decimal
    // code (769 is 0x301).
    const QVector<QStringList> program = {
        {"set line", "100", "1000", "1000"},
        {"0x203", "3", "10", "5"},
        {"wait axis done", "0", "1", "2"},
        {"769", "250"},
        {"exit"},
    };
    for (int r = 0; r < program.size(); ++r) {
        QTest::keyClick(t, Qt::Key_Insert);
        // Insert adds the row below the current one and makes its function cell current, which is
        // why F2 can follow at once without moving the cursor.
        QCOMPARE(t->rowCount(), r + 1);
        QCOMPARE(t->currentRow(), r);
        QCOMPARE(t->currentColumn(), 0);
        QTest::keyClick(t, Qt::Key_F2);
        QComboBox *editor = functionEditor(t);
        QVERIFY(editor);
        editor->lineEdit()->selectAll();
        QTest::keyClicks(editor->lineEdit(), program[r].first());
        // Closes the completion list so that Return takes the typed text and not an entry of the
        // list.
        if (editor->completer()->popup()->isVisible())
            editor->completer()->popup()->hide();
        QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!t->isEditing());
        for (int c = 1; c < program[r].size(); ++c) {
            QTest::keyClick(t, Qt::Key_Right);
            QCOMPARE(t->currentColumn(), c);
            // The first character goes to the table, which opens the editor with it; the others go
            // to the editor itself. For "100" the table gets "1" and the editor gets "00"; for "3"
            // the rest is empty and Return follows directly.
            QTest::keyClicks(t, program[r][c].left(1));   // typing opens the cell
            QLineEdit *cellEditor = openLineEditor(t);
            QVERIFY(cellEditor);
            QTest::keyClicks(cellEditor, program[r][c].mid(1));
            QTest::keyClick(cellEditor, Qt::Key_Return);
            QTRY_VERIFY(!t->isEditing());
        }
        // Back to the function cell of this row, so that the next Insert puts its row below it.
        t->setCurrentCell(r, 0);
    }
    const QVector<ProgramRow> rows = t->rows();
    QCOMPARE(rows.size(), 5);
    const uint16_t codes[] = {0x101, 0x203, 0x209, 0x301, 0x307};
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(rows[r].code, codes[r]);
        // Column 0 is the function, so the parameter in column c is stored at texts[c - 1]. For
        // row 0, column 1 holds "100" and is found at texts[0].
        for (int c = 1; c < program[r].size(); ++c)
            QCOMPARE(rows[r].texts[c - 1], program[r][c]);
    }
    QVERIFY(m_messages.isEmpty());

    // Tab moves on to the next cell from an editor.
    t->setCurrentCell(3, 1);
    QTest::keyClick(t, Qt::Key_F2);
    QLineEdit *cellEditor = openLineEditor(t);
    QVERIFY(cellEditor);
    QTest::keyClick(cellEditor, Qt::Key_Tab);
    // The editor may close and the cursor may move a little after the key, hence the wait. Only
    // the column moves on, from 1 to 2; the row stays.
    QTRY_COMPARE(t->currentColumn(), 2);
    QCOMPARE(t->currentRow(), 3);
}

// A text set on a function cell names the function; one that names none is
// refused and said.
void TstProgramPage::typedFunctionTextNamesFunction()
{
    ProgramTable *t = programWithRows("p", 1);
    // setData() is the way an in-place editor hands its text over, so this tests the model's own
    // handling of function names without the chooser.
    t->model()->setData(t->model()->index(0, 0), QStringLiteral("Jump"));
    QCOMPARE(t->cellText(0, 0), QString("Jump"));
    QCOMPARE(int(t->functionCode(0)), 0x303);
    t->model()->setData(t->model()->index(0, 0), QStringLiteral("Leap"));
    // After a refusal both the text and the code are those of "Jump": the model must not take the
    // new text and keep the old code.
    QCOMPARE(t->cellText(0, 0), QString("Jump"));
    QCOMPARE(int(t->functionCode(0)), 0x303);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().color, QColor(Qt::red));
}

// ---- What the parameters mean ------------------------------------------------

void TstProgramPage::parameterHints_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("headers");
    // One flag for each parameter, in the same order as the headers: true where the function
    // ignores the cell.
    QTest::addColumn<QVector<bool>>("unused");
    QTest::newRow("Start Single Abs") << 0x202
        << QStringList{"axis mask (1 X, 2 Y, 4 Z, added)", "X target (units)", "Y target (units)", "Z target (units)"}
        << QVector<bool>{false, false, false, false};
    QTest::newRow("Set Line Para") << 0x101
        << QStringList{"line speed (units/s)", "line acceleration (units/s²)", "line deceleration (units/s²)", "unused"}
        << QVector<bool>{false, false, false, true};
    QTest::newRow("Sleep") << 0x301 << QStringList{"time (ms)", "unused", "unused", "unused"}
                           << QVector<bool>{false, true, true, true};
    QTest::newRow("Start 2Arc CW") << 0x205
        << QStringList{"end on the first axis of the arc plane (units)", "end on the second axis of the arc plane (units)",
                       "centre on the first axis (units)", "centre on the second axis (units)"}
        << QVector<bool>{false, false, false, false};
}

// The headers name what the current row's parameters mean; unused cells
// say so; the editor's placeholder names the meaning.
void TstProgramPage::parameterHints()
{
    QFETCH(int, code);
    QFETCH(QStringList, headers);
    QFETCH(QVector<bool>, unused);
    ProgramTable *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setFunction(1, uint16_t(code));
    t->setCurrentCell(0, 1);
    QCOMPARE(header(t, 1), QString("Para1\nunused"));   // row 0 has no function
    t->setCurrentCell(1, 1);
    // p counts parameters from 0, while their columns start at 1 because column 0 is the function.
    // Parameter 0 is therefore headed "Para1" and read from column 1.
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(header(t, p + 1), QString("Para%1\n%2").arg(p + 1).arg(headers[p]));
        const ParameterDelegate::CellState state = ParameterDelegate::stateOf(t->model()->index(1, p + 1));
        QCOMPARE(state.unused, unused[p]);
        // For a parameter in use the tooltip has to begin with its meaning. More text may follow
        // it, such as the problem with a value.
        if (!unused[p])
            QVERIFY2(state.tooltip.startsWith(headers[p]), qPrintable(state.tooltip));
    }
    // Without a current row there is no function to explain, so the header falls back to the bare
    // label.
    t->setCurrentCell(-1, -1);
    QCOMPARE(header(t, 2), QString("Para2"));

    t->setCurrentCell(1, 2);
    t->editCell(1, 2);
    auto *editor = t->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Column 2 is the second parameter, hence headers[1].
    QCOMPARE(editor->placeholderText(), headers[1]);
}

void TstProgramPage::invalidCellsMarkedAndRefusedByCompile()
{
    ProgramTable *t = programWithRows("p", 3);
    t->setFunction(0, 0x202);
    // The mask is a sum of 1, 2 and 4 for the three axes, so 1 to 7 are the sums that name at
    // least one axis, and 9 lies outside.
    t->setCellText(0, 1, "9");      // axis mask outside 1..7
    t->setCellText(0, 2, "ten");    // text in a number cell
    t->setCellText(0, 3, "5");
    t->setFunction(2, 0x301);
    t->setCellText(2, 1, "2.5");    // a fraction in an integer cell
    t->setCellText(2, 2, "abc");    // unused by Sleep: not a problem
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(0, 1)).problem.contains("outside 1..7"));
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(0, 2)).problem.contains("not a number"));
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(0, 2)).tooltip.contains("not a number"));
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(0, 3)).problem.isEmpty());
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(2, 1)).problem.contains("whole number"));
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(2, 2)).unused);
    QVERIFY(ParameterDelegate::stateOf(t->model()->index(2, 2)).problem.isEmpty());

    // Compile needs a folder. Without this save it would stop at "File Not Save, Save And Compile"
    // before it looked at any value.
    m_page->saveCurrentFile(m_dir->path());
    m_messages.clear();
    m_page->compile();
    const QStringList said = texts();
    // One summary and then one message for each bad value. The messages count rows from 1, so
    // index 0 is "Row 1" and index 2 is "Row 3". The text "abc" in a cell that Sleep does not use
    // is not among them.
    QCOMPARE(said.size(), 4);
    QCOMPARE(said.at(0), QString("Compile Refused: program p has 3 values the functions cannot take; nothing compiled"));
    QVERIFY2(said.at(1).startsWith("Row 1, Para1: axis mask 9"), qPrintable(said.at(1)));
    QVERIFY2(said.at(2).startsWith("Row 1, Para2: \"ten\""), qPrintable(said.at(2)));
    QVERIFY2(said.at(3).startsWith("Row 3, Para1: \"2.5\""), qPrintable(said.at(3)));
    for (const Message &m : m_messages)
        QCOMPARE(m.color, QColor(Qt::red));
    QVERIFY(!QFile::exists(m_dir->filePath("p.elo")));
}

// ---- Undo, redo, the clipboard ---------------------------------------------------

void TstProgramPage::undoRedo_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("cell text") << "text";
    QTest::newRow("function") << "function";
    QTest::newRow("rows inserted") << "insert";
    QTest::newRow("several rows inserted") << "insert3";
    QTest::newRow("rows deleted") << "delete";
    QTest::newRow("row moved up") << "up";
    QTest::newRow("row moved down") << "down";
    QTest::newRow("rows cut") << "cut";
    QTest::newRow("rows pasted") << "paste";
}

// Each kind of edit undoes back to the rows before it and redoes to the
// rows after it, with the keys.
void TstProgramPage::undoRedo()
{
    QFETCH(QString, edit);
    ProgramTable *t = programWithRows("p", 4);
    t->setFunction(1, 0x301);
    t->setCellText(1, 1, "250");
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    // A copy of the rows by value, not a view of them, so the edits below do not change it.
    const QVector<ProgramRow> before = t->rows();
    QApplication::setActiveWindow(m_tabs);
    t->setFocus();
    QTRY_VERIFY(t->hasFocus());
    // Rows 1 and 2 selected, row 1 current.
    t->setCurrentCell(1, 1);
    t->selectCells(1, 0, 2, 5);

    if (edit == "text") {
        t->setCellText(2, 3, "x");
    } else if (edit == "function") {
        chooseByKeys(t, 2, "Exit");
    } else if (edit == "insert") {
        // Making one cell current drops the two-row selection, so newLine() adds a single row
        // here. The "insert3" case shows the other side: three selected rows make Insert add
        // three, 4 + 3 = 7.
        t->setCurrentCell(1, 1);
        m_page->newLine();
    } else if (edit == "insert3") {
        t->selectCells(0, 0, 2, 0);
        QTest::keyClick(t, Qt::Key_Insert);
        QCOMPARE(t->rowCount(), 7);
    } else if (edit == "delete") {
        // Rows 1 and 2 are still selected here, so one call removes both and leaves 2 of 4.
        m_page->delLine();
        QCOMPARE(t->rowCount(), 2);
    } else if (edit == "up") {
        m_page->upLine();
    } else if (edit == "down") {
        QTest::keyClick(t, Qt::Key_Down, Qt::AltModifier);
    } else if (edit == "cut") {
        QTest::keyClick(t, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(remarks(t), (QStringList{"0", "3"}));
    } else if (edit == "paste") {
        // Copies the two selected rows and then pastes with the last row current, so they land at
        // indexes 4 and 5. The comparison of a whole row shows that the function and the parameter
        // came along, not just the remark.
        t->copyRows();
        t->setCurrentCell(3, 0);
        QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(remarks(t), (QStringList{"0", "1", "2", "3", "1", "2"}));
        QCOMPARE(t->rows().at(4), before.at(1));
    }
    const QVector<ProgramRow> after = t->rows();
    // Without this check an edit that did nothing would pass, since undoing nothing also gives the
    // rows from before.
    QVERIFY(after != before);
    QCOMPARE(t->program().rows(), after);

    // The table must have the focus for its shortcuts; the function chooser may have taken it.
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    // A single Ctrl+Z brings back everything, so each edit above has to be one step on the undo
    // stack, also where it inserts, removes or pastes several rows.
    QCOMPARE(t->rows(), before);
    QCOMPARE(t->program().rows(), before);
    QTest::keyClick(t, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t->rows(), after);
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t->rows(), before);
    // Redo answers to Ctrl+Shift+Z as well as to Ctrl+Y.
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t->rows(), after);
    QCOMPARE(t->program().rows(), after);
}

void TstProgramPage::copyPasteBetweenTabs()
{
    ProgramTable *from = programWithRows("from", 3);
    from->setFunction(0, 0x202);
    from->setCellText(0, 1, "3");
    from->setCellText(0, 2, "12.5");
    from->setFunction(2, 0x20D);   // a code the chooser does not offer travels too
    ProgramTable *to = programWithRows("to", 1);
    QCOMPARE(m_tabs->currentIndex(), 1);

    m_tabs->setCurrentIndex(0);
    from->setCurrentCell(0, 0);
    // The two selections add up, and one cell is enough to take its whole row: rows 0 and 2 are
    // copied, row 1 between them is not.
    from->selectCells(0, 0, 0, 0);
    from->selectCells(2, 3, 2, 3);
    from->copyRows();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // The copy carries two forms: the program's own format and tab-separated text for other
    // applications.
    QVERIFY(mime->hasFormat(RowClipboard::MimeType));
    QVERIFY(mime->text().startsWith("Start Single Abs\t3\t12.5\t"));

    m_tabs->setCurrentIndex(1);
    to->setCurrentCell(0, 0);
    // Pasted below the current row 0, so the two copied rows become rows 1 and 2.
    QVERIFY(to->pasteRows());
    QCOMPARE(to->rowCount(), 3);
    QCOMPARE(to->rows().at(1), from->rows().at(0));
    QCOMPARE(to->rows().at(2), from->rows().at(2));
    QCOMPARE(to->cellText(1, 0), QString("Start Single Abs"));

    // Plain text from elsewhere pastes as rows; other text is refused.
    QApplication::clipboard()->setText("Sleep\t100\t\t\t\tpasted\n");
    // With no current row the paste goes to the end, index 3. The line has six fields split by
    // tabs: the function, four parameters of which three are empty, and the remark in column 5.
    to->setCurrentCell(-1, -1);
    QVERIFY(to->pasteRows());
    QCOMPARE(to->rows().last().code, uint16_t(0x301));
    QCOMPARE(to->cellText(3, 5), QString("pasted"));
    m_messages.clear();
    QApplication::clipboard()->setText("hello");
    // Text that does not read as rows is refused as a whole: pasteRows() returns false, the row
    // count stays at 4 and one red message is given.
    QVERIFY(!to->pasteRows());
    QCOMPARE(to->rowCount(), 4);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().color, QColor(Qt::red));
}

void TstProgramPage::refusesUnstorableText_data()
{
    // In the program file a semicolon ends a field and a line break ends a row, so a cell holding
    // one would be read back as something else. A comma has no such meaning and is kept.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");
    QTest::newRow("number") << 1 << "12.5" << true;
    QTest::newRow("remark with comma") << 5 << "left, then up" << true;
    QTest::newRow("semicolon") << 2 << "1;2" << false;
    QTest::newRow("line break") << 5 << "two\nlines" << false;
    QTest::newRow("carriage return") << 3 << "x\r" << false;
}

void TstProgramPage::refusesUnstorableText()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, kept);
    ProgramTable *t = programWithRows("p", 1);
    // Puts a known text in the cell first, so that a refusal can be seen as "old" still standing
    // there.
    t->setCellText(0, column, "old");
    m_messages.clear();
    // The way the in-place editor stores its text.
    t->model()->setData(t->model()->index(0, column), text);
    QCOMPARE(t->cellText(0, column), kept ? text : QString("old"));
    QCOMPARE(m_messages.isEmpty(), kept);
    if (!kept)
        QCOMPARE(m_messages.first().color, QColor(Qt::red));
}

// ---- New, open, save ------------------------------------------------------------

void TstProgramPage::newFileDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "abc" << true;
    QTest::newRow("with space and digits") << "part 12" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "c:x" << false;
    QTest::newRow("question mark") << "what?" << false;
}

void TstProgramPage::newFileDialog()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    NewFile dialog;
    QCOMPARE(dialog.windowTitle(), QString("New File"));
    // Records the names the dialog hands out. A refused name must not be sent at all, so the count
    // is 0 then.
    QSignalSpy names(&dialog, &NewFile::fileName);
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>("leFileName");
    auto *confirm = dialog.findChild<QPushButton *>("pbConfirm");
    auto *hint = dialog.findChild<QLabel *>("lbHint");
    QVERIFY(edit && confirm && hint);
    QCOMPARE(confirm->text(), QString("Comfirm"));
    edit->setText(name);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(names.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(names.first().first().toString(), name);
    // An accepted name closes the dialog. A refused one leaves it open with the hint showing, so
    // that the name can be mended.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(hint->isVisible(), !accepted);
    // The text stays for the next use.
    QCOMPARE(edit->text(), name);
}

void TstProgramPage::newProgramSavedHoldsOnlyHeader()
{
    m_page->createNewFile("abc");
    QCOMPARE(m_tabs->count(), 1);
    QCOMPARE(m_tabs->tabText(0), QString("abc"));
    QVERIFY(m_tabs->tabsClosable());
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->objectName(), QString("abc"));
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->model()->columnCount(), 6);
    QCOMPARE(header(t, 5), QString("Remarks"));
    QCOMPARE(t->columnWidth(0), 180);

    // An empty folder stands for a cancelled question here; the save then ends without a file and
    // without a message.
    m_page->dirAnswer.clear();
    m_page->saveFile();   // cancelled
    QVERIFY(m_messages.isEmpty());

    m_page->dirAnswer = m_dir->path();
    m_page->saveFile();
    const QString path = m_dir->filePath("abc.trx");
    // The second field of the header line is the number of rows, 0 here, and the line ends in CR
    // LF.
    QCOMPARE(readAll(path), QByteArray("row;0;device;TRX7150\r\n"));
    // The colon in the message is the full-width character, not the ASCII one; an expected text
    // with a plain ":" would not match.
    QCOMPARE(texts(), QStringList{QStringLiteral("Save Success, File Path：%1").arg(path)});
    QCOMPARE(m_messages.first().color, black);
    // The folder is remembered with the table, so a later save or compile does not have to ask for
    // it.
    QCOMPARE(t->fileDir(), m_dir->path());
}

void TstProgramPage::tableSetup()
{
    m_page->createNewFile("first");
    m_page->createNewFile("second");
    QCOMPARE(m_tabs->currentIndex(), 1);   // a new program is the one worked on next
    ProgramTable *t = m_page->tableAt(1);
    QVERIFY(t);
    QCOMPARE(t->objectName(), QString("second"));
    const QStringList labels = {"Func", "Para1", "Para2", "Para3", "Para4", "Remarks"};
    QCOMPARE(t->model()->columnCount(), labels.size());
    for (int c = 0; c < labels.size(); ++c) {
        // Without a current row the headers are the plain labels.
        QCOMPARE(header(t, c), labels.at(c));
        QCOMPARE(t->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    }
    QCOMPARE(t->columnWidth(0), 180);
    QCOMPARE(t->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    // Single cells can be selected, not just whole rows; the commands on rows work out the rows
    // from the selected cells.
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(t->horizontalHeader()->stretchLastSection());
}

void TstProgramPage::createNewFileRefusesBadNames()
{
    m_page->createNewFile(QString());
    QCOMPARE(m_tabs->count(), 0);
    // An empty name is passed over in silence, while a name that could not be a file name in the
    // chosen folder is refused with a message. No tab is opened in either case.
    QVERIFY(m_messages.isEmpty());
    m_page->createNewFile("../up");
    QCOMPARE(m_tabs->count(), 0);
    QCOMPARE(m_messages.size(), 1);
}

void TstProgramPage::openShowsRowsAndRoundTrips()
{
    const QString path = m_dir->filePath("prog1.trx");
    // Functions are stored as decimal codes: 257 is 0x101, "Set Line Para". The other rows cover
    // code 0 and 65535 (0xFFFF), a code without a name, whose parameters still have to be kept.
    const QByteArray content = "row;3;device;TRX7150\r\n"
                               "257;80;200;200;;fast;\r\n"
                               "0;;;;;empty row;\r\n"
                               "65535;1;2;3;4;unknown;\r\n";
    writeRaw(path, content);
    m_page->createNewFile("first");
    m_page->openAnswer = path;
    m_page->openFile();

    QCOMPARE(m_tabs->count(), 2);
    m_tabs->setCurrentIndex(0);
    m_page->openFile();   // the same file again: a third tab, made current
    QCOMPARE(m_tabs->count(), 3);
    QCOMPARE(m_tabs->currentIndex(), 2);
    QCOMPARE(m_tabs->tabText(2), QString("prog1"));
    QCOMPARE(m_page->currentTable()->rowCount(), 3);
    // The third tab has no changes, so it closes without a question. With the default answer
    // Cancel it would otherwise stay open.
    m_page->removeFileTab(2);
    ProgramTable *t = m_page->tableAt(1);
    QVERIFY(t);
    QCOMPARE(m_tabs->tabText(1), QString("prog1"));
    QCOMPARE(t->objectName(), QString("prog1"));
    QCOMPARE(t->fileDir(), m_dir->path());
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->cellText(0, 0), QString("Set Line Para"));
    QCOMPARE(int(t->functionCode(0)), 0x101);
    QCOMPARE(t->cellText(0, 5), QString("fast"));
    // A code of 0 read from a file shows "---", while the unknown code shows an empty text but is
    // still there as 0xFFFF. The distinction lets the file be written back as it was.
    QCOMPARE(t->cellText(1, 0), QString("---"));
    QCOMPARE(int(t->functionCode(2)), 0xFFFF);
    QCOMPARE(t->cellText(2, 0), QString());
    QCOMPARE(texts(), (QStringList{"Open File Success", "Open File Success"}));
    QCOMPARE(m_messages.first().color, black);

    // Saving it again writes the same bytes.
    m_tabs->setCurrentIndex(1);
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(readAll(path), content);
}

void TstProgramPage::openMalformedFileNamesFileAndLine()
{
    const QString path = m_dir->filePath("bad.trx");
    // The header promises three rows, but there is one, it lacks its last fields, and the lines
    // end in a bare LF. 515 is 0x203.
    writeRaw(path, "row;3;device;TRX7150\n515;3;10\n");
    m_page->openFilePath(path);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    // The row count of the header is kept and the rows the file lacks are added empty, so the
    // table has 3 rows.
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(int(t->functionCode(0)), 0x203);
    QCOMPARE(t->cellText(0, 2), QString("10"));
    QCOMPARE(t->cellText(0, 3), QString());
    QCOMPARE(t->cellText(2, 5), QString());
    QCOMPARE(texts().last(), QString("Open File Success"));
    QCOMPARE(m_messages.size(), 3);
    QVERIFY2(m_messages.at(0).text.startsWith(path + ", line 2:"), qPrintable(m_messages.at(0).text));
    QVERIFY2(m_messages.at(1).text.startsWith(path + ", line 3:"), qPrintable(m_messages.at(1).text));
}

void TstProgramPage::openMissingFileAddsNoTab()
{
    m_page->openFilePath(m_dir->filePath("none.trx"));
    QCOMPARE(m_tabs->count(), 0);
    QCOMPARE(m_messages.size(), 1);
    // The message carries the full path, so the operator can see which file was meant.
    QVERIFY(m_messages.first().text.contains(m_dir->filePath("none.trx")));
    m_page->openAnswer.clear();
    m_page->openFile();   // cancelled
    QCOMPARE(m_messages.size(), 1);
}

void TstProgramPage::openKeepsLineBreakAndSaveRefusesIt()
{
    // A lone CR inside a field: the reader keeps it and names the line.
    const QString path = m_dir->filePath("cr.trx");
    const QByteArray content = "row;1;device;TRX7150\r\n769;5;;;;first\rsecond;\r\n";
    writeRaw(path, content);
    m_page->openFilePath(path);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->cellText(0, 1), QString("5"));
    QCOMPARE(t->cellText(0, 5), QString("first\rsecond"));
    // One red message about the line and one for the open itself: the file is still opened, so
    // that the cell can be mended in the table.
    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages.first().text.startsWith(path + ", line 2:"), qPrintable(m_messages.first().text));
    QCOMPARE(m_messages.first().color, QColor(Qt::red));

    // Saving refuses it and leaves the file as it was, until the cell is mended.
    m_messages.clear();
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().color, QColor(Qt::red));
    // The old file is intact, so the refusal comes before the file is opened for writing or
    // replaced.
    QCOMPARE(readAll(path), content);
    t->model()->setData(t->model()->index(0, 5), QStringLiteral("first second"));
    m_messages.clear();
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(texts(), QStringList{QStringLiteral("Save Success, File Path：%1").arg(path)});
    QCOMPARE(readAll(path), QByteArray("row;1;device;TRX7150\r\n769;5;;;;first second;\r\n"));
}

// ---- Compile and download ----------------------------------------------------

void TstProgramPage::compileNeedsDirectory()
{
    // A program made here has no folder until it is first saved, and compile writes its output
    // into that folder.
    programWithRows("p", 2);
    m_page->compile();
    QCOMPARE(texts(), QStringList{"File Not Save, Save And Compile"});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// Compile compiles the rows shown; the program file changes only when the
// operator saves.
void TstProgramPage::compileWritesTheRowsShownAndLeavesTheFileAlone()
{
    ProgramTable *t = programWithRows("p", 3);
    t->program().setFunction(0, 0x103);
    t->setCellText(0, 1, "1");
    t->setCellText(0, 2, "50.5");
    t->setCellText(0, 3, "200");
    t->setCellText(0, 4, "200");
    t->program().setFunction(2, 0x302);
    m_page->saveCurrentFile(m_dir->path());
    const QString trx = m_dir->filePath("p.trx");
    const QByteArray saved = readAll(trx);
    // Edited after the save and before the compile, so the rows shown and the rows in the file
    // differ. The checks below then tell which of them each step used.
    t->setCellText(1, 5, "changed after the save");
    m_messages.clear();

    m_page->compile();
    QCOMPARE(texts(), (QStringList{"Program p has changes that are not saved: compiled as shown, its file p.trx is "
                                   "as it was saved",
                                   "Compile Success, Please Download"}));
    QCOMPARE(readAll(trx), saved);
    // Being compiled and being saved are tracked apart: after this compile the program counts as
    // compiled and still has unsaved changes.
    QVERIFY(t->program().hasUnsavedChanges());
    QCOMPARE(m_tabs->tabText(0), QString("p*"));
    QVERIFY(t->program().isCompiled());
    const QByteArray elo = readAll(m_dir->filePath("p.elo"));
    // Three rows of 20 bytes each, which is why the next checks read at offsets 0, 20 and 40. The
    // empty row in the middle takes up its record like the others.
    QCOMPARE(elo.size(), 60);
    QCOMPARE(elo.left(20).toHex(' '), QByteArray("03 01 00 00 01 00 00 00 00 00 4a 42 00 00 48 43 00 00 48 43"));
    QCOMPARE(elo.mid(20, 4).toHex(' '), QByteArray("00 00 01 00"));
    QCOMPARE(elo.mid(40, 4).toHex(' '), QByteArray("02 03 02 00"));

    // Saved when the operator says so; compiled again, nothing more is said.
    m_page->saveCurrentFile(m_dir->path());
    QVERIFY(readAll(trx).contains("changed after the save"));
    m_messages.clear();
    m_page->compile();
    QCOMPARE(texts(), QStringList{"Compile Success, Please Download"});
}

void TstProgramPage::compileFailure()
{
    // The program is saved into a folder that is then removed. The table still remembers that
    // folder, so compile has somewhere to write but cannot create the file.
    const QString sub = m_dir->filePath("sub");
    QVERIFY(QDir().mkdir(sub));
    programWithRows("p", 1);
    m_page->saveCurrentFile(sub);
    QVERIFY(QDir(sub).removeRecursively());
    m_messages.clear();
    m_page->compile();
    QVERIFY(texts().contains(QStringLiteral("Compile Fail, File Path：%1/p.elo").arg(sub)));
    QVERIFY(!texts().contains("Compile Success, Please Download"));
    m_messages.clear();
    // A failed compile leaves the program uncompiled, so the download is refused for that reason
    // before the absent controller matters.
    m_page->download(nullptr);
    QCOMPARE(texts(), QStringList{"File Didn't Compile, Can't Download"});
}

void TstProgramPage::downloadStaleRule_data()
{
    // A word of one-letter steps, carried out from left to right by the switch in
    // downloadStaleRule(). "nsce" is: new program, save, compile, edit.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("refused");
    // Steps: n new program with a row, o open a file, s save, c compile,
    // e edit a parameter, f pick a function, a add a row, d delete a row,
    // m move a row, x open the function editor and dismiss it, b compile
    // that fails, u undo the last edit, r redo it.
    QTest::newRow("new") << "n" << true;
    QTest::newRow("opened") << "o" << true;
    QTest::newRow("saved only") << "ns" << true;
    QTest::newRow("opened and compiled") << "oc" << false;
    QTest::newRow("saved and compiled") << "nsc" << false;
    // Saving changes no rows, so it does not make the compiled program stale.
    QTest::newRow("compiled then saved") << "nscs" << false;
    QTest::newRow("parameter edited after compile") << "nsce" << true;
    QTest::newRow("function picked after compile") << "nscf" << true;
    QTest::newRow("row added after compile") << "nsca" << true;
    QTest::newRow("row deleted after compile") << "nscd" << true;
    QTest::newRow("row moved after compile") << "nscm" << true;
    QTest::newRow("edited, saved, not compiled again") << "nsces" << true;
    QTest::newRow("edited and compiled again") << "nscec" << false;
    QTest::newRow("editor dismissed after compile") << "nscx" << false;
    // Undoing back to the compiled rows counts as compiled; redoing does not.
    QTest::newRow("edit undone") << "nsceu" << false;
    QTest::newRow("edit undone and redone") << "nsceur" << true;
    QTest::newRow("row deletion undone") << "nscdu" << false;
    // The undo steps go back past the rows that were compiled. Being at an earlier state is just
    // as stale as being at a later one.
    QTest::newRow("undone to before the compile") << "nesceuu" << true;
    // After the undo the unedited rows are compiled, and redoing the edit then moves away from
    // them. The compiled state has to follow the latest compile, not the first.
    QTest::newRow("undone, then compiled, then redone") << "nsceucr" << true;
    QTest::newRow("failed compile after a good one") << "nscb" << true;
}

void TstProgramPage::downloadStaleRule()
{
    QFETCH(QString, steps);
    QFETCH(bool, refused);
    // The steps f and x open the function editor, which has to be visible to be found.
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    const QString opened = m_dir->filePath("o.trx");
    // Two rows, 770 (0x302) and 769 (0x301), so that a step working on row 0 has a row below it.
    writeRaw(opened, "row;2;device;TRX7150\r\n770;;;;;;\r\n769;5;;;;;\r\n");
    ProgramTable *t = nullptr;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'n':
            t = programWithRows("p", 2);
            break;
        case 'o':
            m_page->openFilePath(opened);
            t = m_page->currentTable();
            break;
        case 's':
            m_page->saveCurrentFile(m_dir->path());
            break;
        case 'c':
            m_page->compile();
            break;
        case 'e':
            t->setCellText(0, 1, "42");
            break;
        case 'f':
            chooseByKeys(t, 0, "Sleep");
            QCOMPARE(int(t->functionCode(0)), 0x301);
            break;
        case 'a':
            // With row 0 current the new row goes in as row 1. The rows compiled earlier are all
            // still there, but their positions have changed, which is enough to make the compile
            // stale.
            t->setCurrentCell(0, 1);
            m_page->newLine();
            break;
        case 'd':
            t->setCurrentCell(0, 1);
            m_page->delLine();
            break;
        case 'm':
            t->setCurrentCell(0, 1);
            m_page->downLine();
            break;
        case 'x':
            t->setCurrentCell(0, 0);
            t->editCell(0, 0);
            QVERIFY(functionEditor(t));
            // Dismissing the chooser must leave no edit behind; otherwise merely looking at the
            // list would force a new compile.
            QTest::keyClick(functionEditor(t)->lineEdit(), Qt::Key_Escape);
            break;
        case 'u':
            t->undoStack()->undo();
            break;
        case 'r':
            t->undoStack()->redo();
            break;
        case 'b': {
            // Makes the compile fail the way compileFailure() does: save into a folder, remove the
            // folder, then compile. Saving there also makes it the folder of the program.
            const QString gone = m_dir->filePath("gone");
            QVERIFY(QDir().mkdir(gone));
            m_page->saveCurrentFile(gone);
            QVERIFY(QDir(gone).removeRecursively());
            m_page->compile();
            break;
        }
        }
        // Stops a step word that does not begin with n or o, since the other steps need a table.
        QVERIFY(t);
    }
    m_messages.clear();
    // Without a controller download() returns false in both cases, so the message is what tells a
    // refused program from one that could have been sent.
    QVERIFY(!m_page->download(nullptr));
    // Without a controller a compiled program is simply not sent.
    QCOMPARE(texts(), refused ? QStringList{"File Didn't Compile, Can't Download"} : QStringList{});
}

void TstProgramPage::controllerCommandsWithoutController()
{
    QVERIFY(!m_page->download(nullptr));
    // With no tab open the message is about there being no file, not about compiling; that check
    // comes first.
    QCOMPARE(texts(), QStringList{"No File Choose, Can't Download"});
    programWithRows("p", 1);
    // Gives the file list an entry, so that Start and Del have something to act on and it is the
    // absent controller that holds them back.
    m_files->addItem("p.elo");
    m_messages.clear();
    // Start, stop and delete do nothing without a controller.
    m_page->startAutoRun(nullptr);
    m_page->deleteStoredProgram(nullptr);
    m_page->stopAutoRun(nullptr);
    QVERIFY(m_messages.isEmpty());
}

void TstProgramPage::programToStart_data()
{
    QTest::addColumn<QString>("tab");   // empty: no tab open
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("offered");   // shown after coming back to the tab
    QTest::newRow("tab's program stored, another chosen") << "cut" << QStringList{"a.elo", "cut.elo"} << "a.elo"
                                                         << "cut.elo";
    // The names are compared whole: "cutter.elo" begins with "cut" but is not the program of the
    // tab "cut", so the choice stays on "a.elo".
    QTest::newRow("tab's program not stored") << "cut" << QStringList{"a.elo", "cutter.elo"} << "a.elo" << "a.elo";
    QTest::newRow("nothing stored") << "cut" << QStringList{} << "" << "";
    QTest::newRow("no tab: the chosen one") << "" << QStringList{"a.elo", "b.elo"} << "b.elo" << "b.elo";
    QTest::newRow("no tab, nothing stored") << "" << QStringList{} << "" << "";
}

void TstProgramPage::programToStart()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, stored);
    QFETCH(QString, chosen);
    QFETCH(QString, offered);
    if (!tab.isEmpty()) {
        // A second tab is needed to switch away to and back from. It comes first, so the tab under
        // test has index 1.
        m_page->createNewFile("other");
        m_page->createNewFile(tab);
    }
    QLabel line;
    QPushButton start("Start");
    QPushButton del("Del");
    // The controls are handed over while the list is still empty, so the texts checked below have
    // to follow the changes made to the list afterwards.
    m_page->setProgramControls(&start, &del, &line);
    m_files->addItems(stored);
    m_files->setCurrentText(chosen);
    // Start and Del act on what the list shows, and say so.
    QCOMPARE(m_page->programToStart(), chosen);
    if (!chosen.isEmpty()) {
        QCOMPARE(line.text(), QString("Start and Del act on %1").arg(chosen));
        QCOMPARE(start.toolTip(), QString("Start %1").arg(chosen));
        QCOMPARE(del.toolTip(), QString("Delete %1 from the controller").arg(chosen));
    }
    if (!tab.isEmpty()) {
        // Coming back to the tab shows its program in the list when stored.
        m_tabs->setCurrentIndex(0);
        m_tabs->setCurrentIndex(1);
        QCOMPARE(m_files->currentText(), offered);
        QCOMPARE(m_page->programToStart(), offered);
        QCOMPARE(line.text(), offered.isEmpty() ? QString("No stored program chosen")
                                                : QString("Start and Del act on %1").arg(offered));
    }
}

// A program compiled, then given values its functions cannot take: Compile
// writes nothing, removes what the earlier compile left (every part of it),
// leaves the program file as it was, and Download has nothing to send, even
// once the edits are undone, until the program is compiled again.
void TstProgramPage::compileRefusalLeavesNothingToDownload_data()
{
    // The most rows for one compiled file; 0 leaves the program's own setting alone. With 3 rows
    // to a part the 8 rows split into 3 + 3 + 2, which makes three files, the later ones marked
    // _p2 and _p3.
    QTest::addColumn<int>("partRows");
    QTest::addColumn<QStringList>("compiled");
    QTest::newRow("one file") << 0 << QStringList{"p.elo"};
    QTest::newRow("in parts") << 3 << QStringList{"p.elo", "p_p2.elo", "p_p3.elo"};
}

void TstProgramPage::compileRefusalLeavesNothingToDownload()
{
    QFETCH(int, partRows);
    QFETCH(QStringList, compiled);
    ProgramTable *t = programWithRows("p", 8);
    if (partRows > 0)
        t->program().setPartRows(partRows);
    // Fills the rows with valid Sleep calls, so that the first compile succeeds and leaves files
    // for the second one to remove.
    for (int r = 0; r < 8; ++r) {
        t->setFunction(r, 0x301);
        t->setCellText(r, 1, "1");
    }
    m_page->saveCurrentFile(m_dir->path());
    m_page->compile();
    const QDir dir(m_dir->path());
    QCOMPARE(dir.entryList({"*.elo"}, QDir::Files, QDir::Name), compiled);
    const QByteArray saved = readAll(dir.filePath("p.trx"));

    // Starts at row 1, so row 0 stays valid. Seven rows are wrong, and the messages number them 2
    // to 8 because they count from 1.
    for (int r = 1; r < 8; ++r) {
        t->setFunction(r, 0x202);
        t->setCellText(r, 1, "9");   // axis mask outside 1..7
    }
    m_messages.clear();
    m_page->compile();
    QStringList expected{"Compile Refused: program p has 7 values the functions cannot take; nothing compiled"};
    for (int r = 2; r <= 8; ++r)
        expected << QString("Row %1, Para1: axis mask 9 is outside 1..7").arg(r);
    // The list of removed files has the same order as the list of compiled ones, with every part
    // named.
    expected << QString("Removed what an earlier compile of p left, so that Download cannot send it: %1")
                    .arg(compiled.join(", "));
    QCOMPARE(texts(), expected);
    QVERIFY(dir.entryList({"*.elo"}, QDir::Files).isEmpty());
    QCOMPARE(readAll(dir.filePath("p.trx")), saved);
    QVERIFY(!t->program().isCompiled());
    m_messages.clear();
    QVERIFY(!m_page->download(nullptr));
    QCOMPARE(texts(), QStringList{"File Didn't Compile, Can't Download"});

    // Undone back to the rows compiled before: their files are gone, so
    // they do not count as compiled.
    while (t->undoStack()->canUndo() && t->program().hasUnsavedChanges())
        t->undoStack()->undo();
    // The undo loop ends at the saved rows, which are also the rows compiled first. That makes the
    // refusal that follows depend on the missing files alone.
    QVERIFY(!t->program().hasUnsavedChanges());
    m_messages.clear();
    QVERIFY(!m_page->download(nullptr));
    QCOMPARE(texts(), QStringList{"File Didn't Compile, Can't Download"});

    // Compiled again, it goes (here: nowhere, without a controller).
    m_page->compile();
    QCOMPARE(dir.entryList({"*.elo"}, QDir::Files, QDir::Name), compiled);
    m_messages.clear();
    QVERIFY(!m_page->download(nullptr));
    // No message this time: the program counts as compiled again and is merely not sent, since
    // there is no controller.
    QVERIFY(m_messages.isEmpty());
}

void TstProgramPage::storedProgramsChangedAfterDownloadAndDelete()
{
    QSignalSpy changed(m_page, &ProgramPage::storedProgramsChanged);
    m_page->downloadFinished(0, false);
    QCOMPARE(changed.count(), 1);
    // A failed download also asks for the list to be read again, because the result alone does not
    // tell what the controller now holds.
    m_page->downloadFinished(-9, false);
    QCOMPARE(changed.count(), 2);
    // Cancelled: the transfer may have ended after its last frame; the
    // list is read before anything is said about what was stored.
    m_page->downloadFinished(0, true);
    QCOMPARE(changed.count(), 3);
    m_page->programCommandFinished(int(ControllerSession::Command::DeleteProgram), 0);
    QCOMPARE(changed.count(), 4);
    m_page->programCommandFinished(int(ControllerSession::Command::StartProgram), 0);
    // Starting a program does not change which programs are stored, so the count stays at 4.
    QCOMPARE(changed.count(), 4);
}

void TstProgramPage::failedDownloadToldFromTheListReadAfter_data()
{
    // Whether the transfer failed or was cancelled does not decide the message; the list read
    // afterwards does. Both kinds therefore come once with p.elo in the list and once without it.
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<QString>("told");
    QTest::newRow("failed, stored all the same") << false << QStringList{"a.elo", "p.elo"}
                                                 << "Program p.elo is on the controller (its program list read after the download holds it)";
    QTest::newRow("failed, not stored") << false << QStringList{"a.elo"}
                                        << "Program p.elo is not on the controller (its program list read after the download)";
    QTest::newRow("cancelled, not stored") << true << QStringList{}
                                           << "Program p.elo is not on the controller (its program list read after the download)";
    QTest::newRow("cancelled after the last frame") << true << QStringList{"p.elo"}
                                                    << "Program p.elo is on the controller (its program list read after the download holds it)";
}

void TstProgramPage::failedDownloadToldFromTheListReadAfter()
{
    QFETCH(bool, cancelled);
    QFETCH(QStringList, listAfter);
    QFETCH(QString, told);
    programWithRows("p", 1);
    QSignalSpy changed(m_page, &ProgramPage::storedProgramsChanged);
    m_messages.clear();
    // A cancelled transfer is reported with result 0 and the flag set, a failed one with a
    // negative result.
    m_page->downloadFinished(cancelled ? 0 : -6, cancelled);
    QCOMPARE(changed.count(), 1);
    // Nothing is said about what is stored before the list is read.
    QCOMPARE(texts().size(), 1);
    m_page->storedProgramsRead(listAfter);
    QCOMPARE(texts().size(), 2);
    QCOMPARE(texts().last(), told);
    // Said once: later reads of the list say nothing.
    m_page->storedProgramsRead(listAfter);
    // The question about the last download is settled by the first list that arrives. Otherwise
    // each later reading of the list would repeat the message.
    QCOMPARE(texts().size(), 2);
}

// ---- Path preview ------------------------------------------------------------------

void TstProgramPage::previewFollowsRowsAndSelectsOnClick()
{
    ProgramTable *t = programWithRows("p", 3);
    PathPreview *preview = m_page->previewAt(0);
    QVERIFY(preview);
    // A fixed size gives the drawing room, so that the click below lands clearly on the line or
    // clearly away from it.
    preview->resize(300, 300);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setFunction(0, 0x203);
    t->setCellText(0, 1, "3");
    t->setCellText(0, 2, "100");
    t->setCellText(0, 3, "0");
    // The preview follows edits with a delay, hence the wait. Row 0 is now a line from the origin
    // to (100, 0).
    QTRY_COMPARE(preview->path().segments().size(), 1);
    t->setFunction(2, 0x20B);
    t->setCellText(2, 1, "100");
    t->setCellText(2, 2, "0");
    t->setCellText(2, 3, "100");
    // The arc starts where the line ended, at (100, 0), and ends there too. With its centre at
    // (100, 50) that makes a full circle of radius 50, a second segment.
    t->setCellText(2, 4, "50");
    QTRY_COMPARE(preview->path().segments().size(), 2);
    QCOMPARE(preview->path().segments().at(1).kind, ProgramPath::Kind::Arc);

    // Undo takes the centre's Y back out: the centre falls on the start,
    // which is also the end, and the row moves nothing.
    t->undoStack()->undo();
    QTRY_COMPARE(preview->path().segments().size(), 1);

    // A click on the line selects its row.
    t->setCurrentCell(2, 3);
    // (50, 0) is the middle of the line drawn by row 0; toWidget() turns it into a place in the
    // preview.
    const QPoint onLine = preview->toWidget(QPointF(50, 0)).toPoint();
    QTest::mouseClick(preview, Qt::LeftButton, {}, onLine);
    QCOMPARE(t->currentRow(), 0);
    // The click changes the row and keeps the column, so the cursor goes from (2, 3) to (0, 3).
    QCOMPARE(t->currentColumn(), 3);
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(2, 2));   // nowhere near
    // A click that hits no line leaves the current row as it was.
    QCOMPARE(t->currentRow(), 0);
}

// ---- Closing tabs --------------------------------------------------------------

void TstProgramPage::closeTab_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("answer");
    // "D" stands for the temporary folder. The folder cannot be named here, because Qt Test runs
    // the data function before init() makes it.
    QTest::addColumn<QString>("dirAnswer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    const int save = QMessageBox::Save, discard = QMessageBox::Discard, cancel = QMessageBox::Cancel;
    QTest::newRow("new and empty") << "empty" << cancel << "" << false << true << false;
    QTest::newRow("unsaved, cancel") << "rows" << cancel << "" << true << false << false;
    QTest::newRow("unsaved, discard") << "rows" << discard << "" << true << true << false;
    QTest::newRow("unsaved, save asks a folder") << "rows" << save << "D" << true << true << true;
    // Save was chosen but the folder question was cancelled, so nothing could be written. The tab
    // must stay open, or the rows would be lost.
    QTest::newRow("unsaved, save, folder cancelled") << "rows" << save << "" << true << false << false;
    QTest::newRow("saved") << "saved" << cancel << "" << false << true << true;
    // The program already has a folder from its first save, so the empty folder answer does not
    // matter and the file is written.
    QTest::newRow("edited after save, save") << "edited" << save << "" << true << true << true;
}

void TstProgramPage::closeTab()
{
    QFETCH(QString, state);
    QFETCH(int, answer);
    QFETCH(QString, dirAnswer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    // A second tab in front shows that the tab asked for is closed and not simply the first one.
    m_page->createNewFile("other");
    ProgramTable *t = programWithRows("p", state == "empty" ? 0 : 2);
    if (state == "saved" || state == "edited")
        m_page->saveCurrentFile(m_dir->path());
    if (state == "edited")
        t->setCellText(1, 1, "edited");
    m_page->unsavedAnswer = QMessageBox::StandardButton(answer);
    m_page->dirAnswer = dirAnswer == "D" ? m_dir->path() : dirAnswer;

    m_page->removeFileTab(1);
    QCOMPARE(m_page->unsavedAsked, asked ? 1 : 0);
    QCOMPARE(m_tabs->count(), closed ? 1 : 2);
    QCOMPARE(m_tabs->tabText(0), QString("other"));
    const QString path = m_dir->filePath("p.trx");
    // For "saved" the file comes from the save made above, not from closing the tab.
    QCOMPARE(QFile::exists(path), written);
    if (state == "edited")
        QVERIFY(readAll(path).contains("edited"));
    // An index beyond the last tab is ignored, and no tab is lost to it.
    m_page->removeFileTab(5);   // no such tab
    QCOMPARE(m_tabs->count(), closed ? 1 : 2);
}

// ---- Editor details --------------------------------------------------------------

void TstProgramPage::modifiedTabShowsStar()
{
    ProgramTable *t = programWithRows("p", 1);
    QCOMPARE(m_tabs->tabText(0), QString("p*"));   // rows made, never saved
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(m_tabs->tabText(0), QString("p"));
    t->setCellText(0, 1, "5");
    QCOMPARE(m_tabs->tabText(0), QString("p*"));
    t->undoStack()->undo();   // back to what was saved
    // The star follows the saved state, not the number of edits: undoing back to the saved rows
    // takes it away again.
    QCOMPARE(m_tabs->tabText(0), QString("p"));
    t->undoStack()->redo();
    m_page->saveFile();   // saved into its folder
    QCOMPARE(m_tabs->tabText(0), QString("p"));
}

void TstProgramPage::saveAsksForTheFolderOnce()
{
    ProgramTable *t = programWithRows("p", 1);
    m_page->dirAnswer = m_dir->path();
    m_page->saveFile();
    QCOMPARE(m_page->dirAsked, 1);
    t->setCellText(0, 5, "again");
    // A second folder is offered for the next save. The count of questions staying at 1 and the
    // absence of a file there show that the remembered folder was used.
    QTemporaryDir other;
    m_page->dirAnswer = other.path();
    m_page->saveFile();
    QCOMPARE(m_page->dirAsked, 1);
    QVERIFY(readAll(m_dir->filePath("p.trx")).contains("again"));
    QVERIFY(!QFile::exists(other.filePath("p.trx")));
}

void TstProgramPage::returnTakesTheHighlightedFunction()
{
    ProgramTable *t = programWithRows("p", 1);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setCurrentCell(0, 0);
    t->setFocus();
    QTest::keyClick(t, Qt::Key_F2);
    QComboBox *editor = functionEditor(t);
    QVERIFY(editor);
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), "wait");   // "Wait", "Wait Axis Done", ...
    QAbstractItemView *popup = editor->completer()->popup();
    // Some platforms do not show the list without a real window system; the rest of the test is
    // about that list, so it is skipped there and not failed.
    if (!popup->isVisible())
        QSKIP("the completion list does not show on this platform");
    // The first entry highlighted, Return: that function, the editor closed.
    popup->setCurrentIndex(popup->model()->index(0, 0));
    const QString highlighted = popup->currentIndex().data().toString();
    // The key goes to the list itself, as it does for an operator who has moved into it with the
    // arrow keys.
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(functionEditor(t) == nullptr);
    uint16_t code = 0;
    // The entry holds a name and its codes. codeOfText() turns it into the function code, so the
    // test need not know which entry comes first.
    QVERIFY(FunctionTable::codeOfText(highlighted, code));
    QCOMPARE(int(t->functionCode(0)), int(code));
    QVERIFY(code != 0x302);   // not what was typed, "Wait" itself
}

void TstProgramPage::headerHintsShortenedWithFullTooltip()
{
    ProgramTable *t = programWithRows("p", 1);
    t->setFunction(0, 0x201);   // Para1: "axis mask (1 X, 2 Y, 4 Z, added)"
    t->setCurrentCell(0, 1);
    QAbstractItemModel *m = t->model();
    const QString full = m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString();
    QCOMPARE(full, QString("axis mask (1 X, 2 Y, 4 Z, added)"));
    // The column shows the part before the bracket followed by an ellipsis character (U+2026),
    // while the tooltip keeps the whole text.
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Para1\naxis mask") + QChar(0x2026));
    // A short meaning is shown whole.
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("Para2\nX distance (units)"));
}

// A program file of n rows: Sleep rows with their index as remark.
QString writeProgramFile(const QString &path, int n)
{
    // texts[0] is the sleep time, kept below 1000 by the remainder, and texts[4] is the remark.
    // The index in the remark lets a test check that a given row came through in its place.
    QVector<ProgramRow> rows(n);
    for (int i = 0; i < n; ++i) {
        rows[i].code = 0x301;
        rows[i].texts[0] = QString::number(i % 1000);
        rows[i].texts[4] = QString::number(i);
    }
    ProgramFile::write(path, rows, nullptr);
    return path;
}

void TstProgramPage::largeFileOpensInTheBackground()
{
    const QString path = writeProgramFile(m_dir->filePath("large.trx"), 100000);
    // With the limit at 0 the file is read in the background whatever its size, so the test does
    // not depend on the default limit.
    m_page->setBackgroundBytes(0);
    m_page->openFilePath(path);
    QCOMPARE(m_tabs->count(), 1);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    // Being read: shown as it comes, not editable, progress with Cancel.
    QVERIFY(t->property("busy").toBool());
    // While the rows are still arriving the table must not be edited, since an edit would mix with
    // the rows being read.
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(m_tabs->widget(0)->findChild<QPushButton *>("programProgressCancel"));
    QTRY_VERIFY(!t->property("busy").toBool());
    QCOMPARE(t->rowCount(), 100000);
    QCOMPARE(t->cellText(99999, 5), QString("99999"));
    QVERIFY(!t->program().hasUnsavedChanges());
    QCOMPARE(m_tabs->tabText(0), QString("large"));
    QVERIFY(t->editTriggers() != QAbstractItemView::NoEditTriggers);
    // The tab widget is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the progress bar would show if its tab did.
    QVERIFY(!m_tabs->widget(0)->findChild<QWidget *>("programProgress")->isVisibleTo(m_tabs->widget(0)));
    QCOMPARE(texts(), QStringList{"Open File Success"});
    // Saved back, the same bytes.
    const QByteArray before = readAll(path);
    m_page->saveFile();
    QCOMPARE(readAll(path), before);
}

// A program far beyond what the window's thread can work out at once gets
// its preview (worked out beside it), follows edits, also those made while
// its file is written, and its tab can be closed while the path is being
// worked out.
void TstProgramPage::largeProgramPreviewWorkedOutOffTheThread()
{
    QVector<ProgramRow> rows(210000);
    // The lines zigzag between x = 0 and x = 100 with y counting up to 999, so each row moves the
    // path and gives it a segment.
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].code = 0x203;
        rows[i].texts[0] = "3";
        rows[i].texts[1] = QString::number(i % 2 ? 100 : 0);
        rows[i].texts[2] = QString::number(i % 1000);
    }
    const QString path = m_dir->filePath("lines.trx");
    ProgramFile::write(path, rows, nullptr);
    m_page->setBackgroundBytes(0);
    m_page->openFilePath(path);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    PathPreview *preview = m_page->previewAt(0);
    QVERIFY(preview);
    // Read, then worked out beside the window (it may be done already).
    QTRY_VERIFY(!t->property("busy").toBool());
    // Not working is also true before the work begins, so the path must have segments as well. The
    // longer time limit allows for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isWorking() && !preview->path().segments().isEmpty(), 20000);
    ProgramPath expected;
    expected.build(t->program());
    QCOMPARE(preview->path().segments().size(), expected.segments().size());
    // Compared exactly, without a tolerance: both paths are worked out from the same rows, so the
    // sums should agree to the last bit.
    QCOMPARE(preview->path().totalSeconds(), expected.totalSeconds());

    // An edit through the table: the path follows (in place or beside it).
    t->setCellText(60001, 2, "150");
    QTRY_VERIFY(!preview->isWorking());
    // segmentOfRow() gives the segment a row produced, and a negative number when there is none,
    // so it is checked before it is used as an index. end[0] is the X of the segment's end.
    const int segment = preview->path().segmentOfRow(60001);
    QVERIFY(segment >= 0);
    QCOMPARE(preview->path().segments().at(segment).end[0], 150.0);
    expected.build(t->program());
    QCOMPARE(preview->path().totalSeconds(), expected.totalSeconds());

    // Edited while the file is written (off the window's thread).
    m_page->saveFile();
    // The save returns while the file is still being written. The edit on the next line is made in
    // that time and has to reach the preview all the same.
    QVERIFY(t->property("busy").toBool());
    t->setCellText(70001, 2, "175");
    QTRY_VERIFY(!t->property("busy").toBool());
    QTRY_VERIFY(!preview->isWorking());
    const int edited = preview->path().segmentOfRow(70001);
    QVERIFY(edited >= 0);
    QCOMPARE(preview->path().segments().at(edited).end[0], 175.0);

    // Closed while the path is being worked out again: nothing is left over.
    t->insertEmptyRow(10);
    // A row inserted near the top moves the row numbers of nearly the whole program, so the path
    // is worked out again and is still under way when the tab is closed.
    QVERIFY(preview->isWorking());
    QPointer<PathPreview> gone(preview);
    m_page->unsavedAnswer = QMessageBox::Discard;
    m_page->removeFileTab(0);
    QTRY_VERIFY(gone.isNull());
    QCOMPARE(m_tabs->count(), 0);
}

void TstProgramPage::largeFileOpenCancelled()
{
    // Large enough that reading cannot be over before Cancel is clicked, which happens before the
    // event loop runs again.
    const QString path = writeProgramFile(m_dir->filePath("large.trx"), 300000);
    m_page->setBackgroundBytes(0);
    m_page->openFilePath(path);
    auto *cancel = m_tabs->widget(0)->findChild<QPushButton *>("programProgressCancel");
    QVERIFY(cancel);
    cancel->click();
    // The tab was there to show the progress, so it goes when the open is cancelled. One message
    // tells of it and no success is reported.
    QTRY_COMPARE(m_tabs->count(), 0);
    QCOMPARE(texts(), QStringList{QString("Open Cancelled, File Path：%1").arg(path)});
}

void TstProgramPage::largeProgramSavedInTheBackground()
{
    // The background limit is left at its default here, unlike in the tests above, so the size of
    // the file is what sends the work to the background.
    const QString path = writeProgramFile(m_dir->filePath("large.trx"), 250000);
    m_page->openFilePath(path);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    QTRY_VERIFY(!t->property("busy").toBool());   // read in the background too
    t->setCellText(0, 5, "saved edit");
    m_messages.clear();
    m_page->saveFile();
    QVERIFY(t->property("busy").toBool());
    // An edit made while the file is written is not in it: still modified.
    t->setCellText(1, 5, "later edit");
    m_page->saveCurrentFile(m_dir->path());   // refused meanwhile
    QTRY_VERIFY(!t->property("busy").toBool());
    // The refusal of the second save comes first, because the first save reports only once its
    // file is complete.
    QCOMPARE(texts(), (QStringList{"Program large is still being read or written; try again when it is done",
                                   QString("Save Success, File Path：%1").arg(path)}));
    const QByteArray written = readAll(path);
    QVERIFY(written.contains(";saved edit;\r\n"));
    QVERIFY(!written.contains("later edit"));
    // The file holds the rows as they were when the save began, so the later edit still counts as
    // unsaved and the tab keeps its star.
    QCOMPARE(m_tabs->tabText(0), QString("large*"));
    QVERIFY(t->program().hasUnsavedChanges());
    t->undoStack()->undo();   // back to what was written
    QVERIFY(!t->program().hasUnsavedChanges());
}

void TstProgramPage::programOpenedFromMemory()
{
    // Rows 0 and 2 keep code 0, row 1 is a Sleep. Coming from given rows, those zeros count as
    // read and show "---", unlike in a row added by hand.
    QVector<ProgramRow> rows(3);
    rows[1].code = 0x301;
    rows[1].texts[0] = "20";
    // No file is read: the folder holds none.
    m_page->openRows("drawn", m_dir->path(), rows);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->objectName(), QString("drawn"));
    QCOMPARE(t->program().rows(), rows);
    QCOMPARE(t->fileDir(), m_dir->path());
    QVERIFY(!t->program().hasUnsavedChanges());
    QVERIFY(!t->program().isCompiled());
    QCOMPARE(m_tabs->tabText(0), QString("drawn"));
    QCOMPARE(t->cellText(0, 0), QString("---"));
    // Deleted and restored, a row read with code 0 shows "---" again and a
    // new row still shows nothing.
    t->insertEmptyRow(3);
    // The rows are not next to each other, so undo has to put each back at its own index. Row 3 is
    // the empty one added just before.
    t->removeRowsAt({0, 1, 3});
    t->undoStack()->undo();
    QCOMPARE(t->program().rows().mid(0, 3), rows);
    QCOMPARE(t->cellText(0, 0), QString("---"));
    QCOMPARE(t->cellText(1, 0), QString("Sleep"));
    // The restored row 3 shows nothing although its code is 0 like that of row 0: the store keeps
    // more than the code, and undo has to bring that back too.
    QCOMPARE(t->cellText(3, 0), QString());
}

void TstProgramPage::undoRedoOnALargeProgram()
{
    const QString path = writeProgramFile(m_dir->filePath("large.trx"), 200000);
    m_page->openFilePath(path);
    ProgramTable *t = m_page->currentTable();
    QVERIFY(t);
    // Checked without waiting, so this file has to be small enough to be read at once under the
    // default limit; the 250000 rows of largeProgramSavedInTheBackground are read in the
    // background.
    QCOMPARE(t->rowCount(), 200000);
    QVector<ProgramRowStore::Records> states;
    // Keeps the rows after each edit. Seven edits follow the first snapshot, which makes eight
    // states; states[i] is what i edits lead to.
    auto remember = [&]() { states.append(t->program().takeSnapshot()); };
    remember();
    t->insertEmptyRows(100000, 3);
    remember();
    // The indexes are not in order and lie in different parts of the program, including its first
    // and last original rows. All of them refer to the rows as they are before this call.
    t->removeRowsAt({0, 5, 199999, 150000});
    remember();
    t->swapRows(42, 43);
    remember();
    t->setCellText(100001, 5, "inserted");
    remember();
    t->swapRows(100001, 100000);
    remember();
    QVector<ProgramRow> pasted(2);
    pasted[0].code = 0x302;
    t->insertRowsWithContent(7, pasted, "paste");
    remember();
    t->removeRowsAt({t->rowCount() - 1});
    remember();
    const ProgramRow last = t->program().rowAt(t->rowCount() - 1);
    // Starts at the second to last state, since the last one is where the program stands now. One
    // undo must lead exactly one state back, so each edit above has to be a single step.
    for (int i = states.size() - 2; i >= 0; --i) {
        t->undoStack()->undo();
        QVERIFY2(t->program().store().sameAs(states.at(i)), qPrintable(QString("after undo to state %1").arg(i)));
    }
    QVERIFY(!t->program().hasUnsavedChanges());
    // Row 0 was among the rows removed, so its remark "0" shows that it came back to its place.
    QCOMPARE(t->program().store().row(0).texts[4], QString("0"));
    for (int i = 1; i < states.size(); ++i) {
        t->undoStack()->redo();
        QVERIFY2(t->program().store().sameAs(states.at(i)), qPrintable(QString("after redo to state %1").arg(i)));
    }
    QCOMPARE(t->program().rowAt(t->rowCount() - 1), last);
    QCOMPARE(t->cellText(100002, 5), QString("inserted"));   // moved up, then two rows pasted above
}

void TstProgramPage::filesWaitForAView()
{
    const QString first = writeProgramFile(m_dir->filePath("first.trx"), 2);
    const QString second = writeProgramFile(m_dir->filePath("second.trx"), 3);
    QTabWidget views;
    ProgramOpener opener(&views);
    QStringList said;
    QObject::connect(&opener, &ProgramOpener::debugMessage, &opener,
                     [&said](const QString &text) { said << text; });
    opener.open({first, second});
    // With no view to show them the files wait and are not lost. There is one message for both,
    // and it names the first.
    QCOMPARE(opener.waiting().size(), 2);
    QCOMPARE(said.size(), 1);
    QVERIFY(said.first().contains("first.trx"));

    // A view that is not a device view, then a device view: they open there.
    views.addTab(new QLabel("welcome"), "other");
    // A tab that holds no program page does not count as a place to open files, so they go on
    // waiting.
    QCOMPARE(opener.waiting().size(), 2);
    // Builds by hand what a device view looks like to the opener: pages for manual and automatic
    // work, with the program tabs inside the second.
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *pages = new QTabWidget;
    pages->addTab(new QLabel("manual"), "Manual");
    auto *programTabs = new QTabWidget;
    pages->addTab(programTabs, "Auto");
    layout->addWidget(pages);
    QComboBox files;
    // Declared after views, so at the end of the test the page is destroyed first, while the
    // widgets it works on still exist.
    TestPage page(programTabs, &files, view);
    views.addTab(view, "TRX7150-1");
    views.setCurrentIndex(1);
    QVERIFY(opener.waiting().isEmpty());
    // Opened in the order they were given, so second.trx is at index 1 and has its 3 rows.
    QCOMPARE(programTabs->count(), 2);
    QCOMPARE(page.tableAt(1)->objectName(), QString("second"));
    QCOMPARE(page.tableAt(1)->rowCount(), 3);
    // The manual page was in front, being the first one added; the opener has to bring the
    // programs forward or the operator would not see them.
    QCOMPARE(pages->currentWidget(), programTabs);   // brought to the front
    QCOMPARE(ProgramPage::pageWithin(view), &page);

    // With a view open, files open at once.
    views.setCurrentIndex(0);
    opener.open({first});
    QCOMPARE(programTabs->count(), 3);
    // The view with the programs is brought to the front again, although another one was current
    // when the file was opened.
    QCOMPARE(views.currentIndex(), 1);
}

// Makes main() with a QApplication and runs the tests. The include of the .moc file has to follow
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstProgramPage)
#include "tst_programpage.moc"
