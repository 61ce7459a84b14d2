// The program page with real widgets (offscreen): rows, chooser, files,
// compile, download and the rule that no stale program is downloaded.
#include "mytablewidget.h"
#include "mytablewidgetitem.h"
#include "newfile.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programpage.h"

#include <QComboBox>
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
#include <QtTest>

namespace {

// Answers the page's questions without dialogs.
class TestPage : public ProgramPage
{
public:
    using ProgramPage::ProgramPage;
    QString openAnswer;
    QString dirAnswer;
    QMessageBox::StandardButton unsavedAnswer = QMessageBox::Cancel;
    int unsavedAsked = 0;

protected:
    QString askOpenPath() override { return openAnswer; }
    QString askSaveDir() override { return dirAnswer; }
    QMessageBox::StandardButton askUnsavedChanges(const QString &) override
    {
        ++unsavedAsked;
        return unsavedAnswer;
    }
};

struct Message
{
    QString text;
    QColor color;
};

const QColor black(0, 0, 0, 255);

MyTableWidgetItem *cell(MyTableWidget *t, int r, int c)
{
    return dynamic_cast<MyTableWidgetItem *>(t->item(r, c));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The operator's pick in an open chooser: what the combo box does when an
// entry of its list is clicked.
void pick(QComboBox *chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

// What the mouse sends for a double-click: press, release, double-click.
void doubleClick(QWidget *w, Qt::MouseButton button, QPoint pos)
{
    QTest::mousePress(w, button, {}, pos);
    QTest::mouseRelease(w, button, {}, pos);
    QTest::mouseDClick(w, button, {}, pos);
    QTest::mouseRelease(w, button, {}, pos);
}

QStringList remarks(MyTableWidget *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, 5) ? t->item(r, 5)->text() : QStringLiteral("<none>"));
    return out;
}

} // namespace

class TstProgramPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newLinePlacement_data();
    void newLinePlacement();
    void rowCommandsWithoutTabDoNothing();
    void delLine_data();
    void delLine();
    void moveLine_data();
    void moveLine();

    void chooserPick_data();
    void chooserPick();
    void chooserReopenAndDismiss();
    void rowWithOpenChooserRemoved_data();
    void rowWithOpenChooserRemoved();
    void chooserOpensOnlyOnLeftDoubleClickOfFunctionCell();
    void typedFunctionTextKeepsCode();
    void refusesUnstorableText_data();
    void refusesUnstorableText();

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
    void compileSavesThenWritesRecords();
    void compileFailure();

    void downloadStaleRule_data();
    void downloadStaleRule();
    void downloadWithoutConnectionReportsCode();

    void closeTab_data();
    void closeTab();

private:
    MyTableWidget *programWithRows(const QString &name, int rows);
    QStringList texts() const;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_files = nullptr;
    TestPage *m_page = nullptr;
    QTemporaryDir *m_dir = nullptr;
    QVector<Message> m_messages;
};

void TstProgramPage::init()
{
    m_tabs = new QTabWidget;
    m_tabs->resize(800, 500);
    m_files = new QComboBox;
    m_page = new TestPage(m_tabs, m_files, m_tabs);
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_messages.clear();
    QObject::connect(m_page, &ProgramPage::debugMessage, m_page,
                     [this](const QString &text, const QColor &color) { m_messages.append({text, color}); });
}

void TstProgramPage::cleanup()
{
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
MyTableWidget *TstProgramPage::programWithRows(const QString &name, int rows)
{
    m_page->createNewFile(name);
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    MyTableWidget *t = m_page->currentTable();
    if (t == nullptr)
        return nullptr;
    t->setCurrentCell(-1, -1);
    for (int r = 0; r < rows; ++r) {
        m_page->newLine();
        t->item(r, 5)->setText(QString::number(r));
    }
    t->setCurrentCell(-1, -1);
    return t;
}

// ---- Rows -------------------------------------------------------------------

void TstProgramPage::newLinePlacement_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("inserted");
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
    MyTableWidget *t = programWithRows("p", rows);
    QVERIFY(t);
    t->setCurrentCell(current, current < 0 ? -1 : 2);
    m_page->newLine();

    QCOMPARE(t->rowCount(), rows + 1);
    QStringList expected;
    for (int r = 0; r < rows; ++r)
        expected << QString::number(r);
    expected.insert(inserted, QString());
    QCOMPARE(remarks(t), expected);
    for (int c = 0; c < MyTableWidget::ColumnCount; ++c) {
        MyTableWidgetItem *item = cell(t, inserted, c);
        QVERIFY2(item, "every cell of a new row is a program cell");
        QCOMPARE(int(item->column()), c);
        QCOMPARE(item->text(), QString());
        QCOMPARE(int(item->funcCode()), 0);
    }
    QVERIFY(m_messages.isEmpty());
}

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
    MyTableWidget *t = programWithRows("p", 3);
    t->setCurrentCell(current, current < 0 ? -1 : 0);
    m_page->delLine();
    QCOMPARE(remarks(t), left);
}

void TstProgramPage::moveLine_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<QStringList>("order");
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
    MyTableWidget *t = programWithRows("p", 3);
    // Row 1 carries a function and a parameter that must travel with it.
    cell(t, 1, 0)->setFuncCode(0x301);
    cell(t, 1, 0)->showCodeName(0x301);
    t->item(1, 1)->setText("250");
    t->setCurrentCell(current, current < 0 ? -1 : 3);
    up ? m_page->upLine() : m_page->downLine();

    QCOMPARE(remarks(t), order);
    QCOMPARE(t->currentRow(), newCurrent);
    if (newCurrent >= 0)
        QCOMPARE(t->currentColumn(), 3);
    const int sleepRow = order.indexOf("1");
    QCOMPARE(int(cell(t, sleepRow, 0)->funcCode()), 0x301);
    QCOMPARE(t->item(sleepRow, 0)->text(), QString("Sleep"));
    QCOMPARE(t->item(sleepRow, 1)->text(), QString("250"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < MyTableWidget::ColumnCount; ++c)
            QCOMPARE(int(cell(t, r, c)->column()), c);
}

// ---- Chooser ----------------------------------------------------------------

void TstProgramPage::chooserPick_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("Set Line Para") << 3 << "Set Line Para" << 0x101;
    QTest::newRow("Start Single Home") << 7 << "Start Single Home" << 0x20A;
    QTest::newRow("Wait Axis Home Done") << 25 << "Wait Axis Home Done" << 0x20C;
}

void TstProgramPage::chooserPick()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, code);
    MyTableWidget *t = programWithRows("p", 2);
    t->item(1, 2)->setText("7.5");
    MyTableWidgetItem *f = cell(t, 1, 0);
    QVERIFY2(f->chooser() == nullptr, "the chooser is made when first needed");
    t->setCurrentCell(1, 0);
    m_page->tableWidgetItemDoubleClick(f, QPoint(40, 60));
    QComboBox *chooser = f->chooser();
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(chooser->count(), 26);
    QCOMPARE(chooser->geometry(), QRect(QPoint(40, 60), QSize(t->columnWidth(0), t->rowHeight(0))));

    pick(chooser, index);
    QCOMPARE(f->text(), text);
    QCOMPARE(int(f->funcCode()), code);
    QVERIFY(chooser->isHidden());
    // Parameters and remark keep their texts; the other row is untouched.
    QCOMPARE(t->item(1, 2)->text(), QString("7.5"));
    QCOMPARE(t->item(1, 5)->text(), QString("1"));
    QCOMPARE(int(cell(t, 0, 0)->funcCode()), 0);
    QVERIFY(cell(t, 0, 0)->chooser() == nullptr);
    QCOMPARE(t->rows().at(1).code, uint16_t(code));
}

void TstProgramPage::chooserReopenAndDismiss()
{
    MyTableWidget *t = programWithRows("p", 1);
    MyTableWidgetItem *f = cell(t, 0, 0);
    t->setCurrentCell(0, 0);
    m_page->tableWidgetItemDoubleClick(f, QPoint(10, 10));
    pick(f->chooser(), 3);
    QCOMPARE(int(f->funcCode()), 0x101);

    // Opening again shows "---" but the row keeps its function until a pick.
    m_page->tableWidgetItemDoubleClick(f, QPoint(10, 10));
    QComboBox *chooser = f->chooser();
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(int(f->funcCode()), 0x101);
    QCOMPARE(f->text(), QString("Set Line Para"));

    // Escape closes it and changes nothing.
    QTest::keyClick(chooser, Qt::Key_Escape);
    QVERIFY(chooser->isHidden());
    QCOMPARE(int(f->funcCode()), 0x101);

    // Its own list taking the focus keeps it open; any other focus loss closes it.
    m_page->tableWidgetItemDoubleClick(f, QPoint(10, 10));
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(chooser, &toPopup);
    QVERIFY(chooser->isVisible());
    QFocusEvent away(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(chooser, &away);
    QVERIFY(chooser->isHidden());
    QCOMPARE(int(f->funcCode()), 0x101);

    // Picking "---" takes the function away.
    m_page->tableWidgetItemDoubleClick(f, QPoint(10, 10));
    pick(chooser, 0);
    QCOMPARE(int(f->funcCode()), 0);
    QCOMPARE(f->text(), QString("---"));
    QVERIFY(chooser->isHidden());
}

void TstProgramPage::rowWithOpenChooserRemoved_data()
{
    QTest::addColumn<bool>("closeTab");
    QTest::newRow("DelLine") << false;
    QTest::newRow("tab closed") << true;
}

// The chooser is a window of its own and has the focus while open; its row
// may go away under it.
void TstProgramPage::rowWithOpenChooserRemoved()
{
    QFETCH(bool, closeTab);
    MyTableWidget *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    t->setCurrentCell(0, 0);
    MyTableWidgetItem *f = cell(t, 0, 0);
    m_page->tableWidgetItemDoubleClick(f, QPoint(10, 10));
    QPointer<QComboBox> chooser = f->chooser();
    QVERIFY(chooser && chooser->isVisible());
    QApplication::setActiveWindow(chooser);
    chooser->setFocus();
    QTRY_VERIFY(chooser->hasFocus());

    if (closeTab) {
        m_page->unsavedAnswer = QMessageBox::Discard;
        m_page->removeFileTab(0);
        QCOMPARE(m_tabs->count(), 0);
    } else {
        m_page->delLine();
        QCOMPARE(remarks(t), QStringList{"1"});
    }
    QVERIFY(chooser.isNull());
}

void TstProgramPage::chooserOpensOnlyOnLeftDoubleClickOfFunctionCell()
{
    MyTableWidget *t = programWithRows("p", 2);
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    QVector<QTableWidgetItem *> info;
    QObject::connect(t, &MyTableWidget::itemInfo, t, [&info](QTableWidgetItem *item, QPoint) { info.append(item); });

    const QPoint paraCell = t->visualItemRect(t->item(1, 2)).center();
    doubleClick(t->viewport(), Qt::LeftButton, paraCell);
    QCOMPARE(info.count(), 1);
    QVERIFY(cell(t, 1, 2)->chooser() == nullptr);
    auto *editor = t->viewport()->findChild<QLineEdit *>();
    QVERIFY2(editor && editor->isVisible(), "the in-place editor opens");
    QTest::keyClick(editor, Qt::Key_Escape);

    const QPoint funcCell = t->visualItemRect(t->item(1, 0)).center();
    doubleClick(t->viewport(), Qt::RightButton, funcCell);
    QVERIFY(cell(t, 1, 0)->chooser() == nullptr || cell(t, 1, 0)->chooser()->isHidden());

    doubleClick(t->viewport(), Qt::LeftButton, funcCell);
    QVERIFY(cell(t, 1, 0)->chooser());
    QVERIFY(cell(t, 1, 0)->chooser()->isVisible());
    QCOMPARE(info.last(), t->item(1, 0));
    QVERIFY(cell(t, 0, 0)->chooser() == nullptr);
}

void TstProgramPage::typedFunctionTextKeepsCode()
{
    MyTableWidget *t = programWithRows("p", 1);
    MyTableWidgetItem *f = cell(t, 0, 0);
    f->setFuncCode(0x101);
    t->model()->setData(t->model()->index(0, 0), QStringLiteral("Jump"));
    QCOMPARE(f->text(), QString("Jump"));
    QCOMPARE(int(f->funcCode()), 0x101);
}

void TstProgramPage::refusesUnstorableText_data()
{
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
    MyTableWidget *t = programWithRows("p", 1);
    t->item(0, column)->setText("old");
    m_messages.clear();
    // The way the in-place editor stores its text.
    t->model()->setData(t->model()->index(0, column), text);
    QCOMPARE(t->item(0, column)->text(), kept ? text : QString("old"));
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
    MyTableWidget *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->objectName(), QString("abc"));
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->columnCount(), 6);
    QCOMPARE(t->horizontalHeaderItem(5)->text(), QString("Remarks"));
    QCOMPARE(t->columnWidth(0), 180);

    m_page->dirAnswer.clear();
    m_page->saveFile();   // cancelled
    QVERIFY(m_messages.isEmpty());

    m_page->dirAnswer = m_dir->path();
    m_page->saveFile();
    const QString path = m_dir->filePath("abc.trx");
    QCOMPARE(readAll(path), QByteArray("row;0;device;TRX7150\r\n"));
    QCOMPARE(texts(), QStringList{QStringLiteral("Save Success, File Path：%1").arg(path)});
    QCOMPARE(m_messages.first().color, black);
    QCOMPARE(t->fileDir(), m_dir->path());
}

void TstProgramPage::tableSetup()
{
    m_page->createNewFile("first");
    m_page->createNewFile("second");
    QCOMPARE(m_tabs->currentIndex(), 0);   // the first tab became current and stays so
    MyTableWidget *t = m_page->tableAt(1);
    QVERIFY(t);
    QCOMPARE(t->objectName(), QString("second"));
    const QStringList labels = {"Func", "Para1", "Para2", "Para3", "Para4", "Remarks"};
    QCOMPARE(t->columnCount(), labels.size());
    for (int c = 0; c < labels.size(); ++c) {
        QCOMPARE(t->horizontalHeaderItem(c)->text(), labels.at(c));
        QCOMPARE(t->horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    }
    QCOMPARE(t->columnWidth(0), 180);
    QCOMPARE(t->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked));
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(t->horizontalHeader()->stretchLastSection());
}

void TstProgramPage::createNewFileRefusesBadNames()
{
    m_page->createNewFile(QString());
    QCOMPARE(m_tabs->count(), 0);
    QVERIFY(m_messages.isEmpty());
    m_page->createNewFile("../up");
    QCOMPARE(m_tabs->count(), 0);
    QCOMPARE(m_messages.size(), 1);
}

void TstProgramPage::openShowsRowsAndRoundTrips()
{
    const QString path = m_dir->filePath("prog1.trx");
    const QByteArray content = "row;3;device;TRX7150\r\n"
                               "257;80;200;200;;fast;\r\n"
                               "0;;;;;empty row;\r\n"
                               "65535;1;2;3;4;unknown;\r\n";
    writeRaw(path, content);
    m_page->createNewFile("first");
    m_page->openAnswer = path;
    m_page->openFile();

    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->currentIndex(), 0);   // the current tab stays
    MyTableWidget *t = m_page->tableAt(1);
    QVERIFY(t);
    QCOMPARE(m_tabs->tabText(1), QString("prog1"));
    QCOMPARE(t->objectName(), QString("prog1"));
    QCOMPARE(t->fileDir(), m_dir->path());
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->item(0, 0)->text(), QString("Set Line Para"));
    QCOMPARE(int(cell(t, 0, 0)->funcCode()), 0x101);
    QCOMPARE(t->item(0, 5)->text(), QString("fast"));
    QCOMPARE(t->item(1, 0)->text(), QString("---"));
    QCOMPARE(int(cell(t, 2, 0)->funcCode()), 0xFFFF);
    QCOMPARE(t->item(2, 0)->text(), QString());
    QCOMPARE(texts(), QStringList{"Open File Success"});
    QCOMPARE(m_messages.first().color, black);

    // Saving it again writes the same bytes.
    m_tabs->setCurrentIndex(1);
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(readAll(path), content);
}

void TstProgramPage::openMalformedFileNamesFileAndLine()
{
    const QString path = m_dir->filePath("bad.trx");
    writeRaw(path, "row;3;device;TRX7150\n515;3;10\n");
    m_page->openFilePath(path);
    MyTableWidget *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(int(cell(t, 0, 0)->funcCode()), 0x203);
    QCOMPARE(t->item(0, 2)->text(), QString("10"));
    QCOMPARE(t->item(0, 3)->text(), QString());
    QCOMPARE(t->item(2, 5)->text(), QString());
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
    MyTableWidget *t = m_page->currentTable();
    QVERIFY(t);
    QCOMPARE(t->item(0, 1)->text(), QString("5"));
    QCOMPARE(t->item(0, 5)->text(), QString("first\rsecond"));
    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages.first().text.startsWith(path + ", line 2:"), qPrintable(m_messages.first().text));
    QCOMPARE(m_messages.first().color, QColor(Qt::red));

    // Saving refuses it and leaves the file as it was, until the cell is mended.
    m_messages.clear();
    m_page->saveCurrentFile(m_dir->path());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().color, QColor(Qt::red));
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
    programWithRows("p", 2);
    m_page->compile();
    QCOMPARE(texts(), QStringList{"File Not Save, Save And Compile"});
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TstProgramPage::compileSavesThenWritesRecords()
{
    MyTableWidget *t = programWithRows("p", 3);
    cell(t, 0, 0)->setFuncCode(0x103);
    t->item(0, 1)->setText("1");
    t->item(0, 2)->setText("50.5");
    t->item(0, 3)->setText("200");
    t->item(0, 4)->setText("200");
    cell(t, 2, 0)->setFuncCode(0x302);
    m_page->saveCurrentFile(m_dir->path());
    t->item(1, 5)->setText("changed after the save");
    m_messages.clear();

    m_page->compile();
    const QString trx = m_dir->filePath("p.trx");
    QCOMPARE(texts(), (QStringList{QStringLiteral("Save Success, File Path：%1").arg(trx),
                                   "Compile Success, Please Download"}));
    QVERIFY(readAll(trx).contains("changed after the save"));
    const QByteArray elo = readAll(m_dir->filePath("p.elo"));
    QCOMPARE(elo.size(), 60);
    QCOMPARE(elo.left(20).toHex(' '), QByteArray("03 01 00 00 01 00 00 00 00 00 4a 42 00 00 48 43 00 00 48 43"));
    QCOMPARE(elo.mid(20, 4).toHex(' '), QByteArray("00 00 01 00"));
    QCOMPARE(elo.mid(40, 4).toHex(' '), QByteArray("02 03 02 00"));
}

void TstProgramPage::compileFailure()
{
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
    m_page->download(nullptr, 0);
    QCOMPARE(texts(), QStringList{"File Didn't Compile, Can't Download"});
}

void TstProgramPage::downloadStaleRule_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("refused");
    // Steps: n new program with a row, o open a file, s save, c compile,
    // e edit a parameter, f pick a function, a add a row, d delete a row,
    // m move a row, x open the chooser and dismiss it, b compile that fails.
    QTest::newRow("new") << "n" << true;
    QTest::newRow("opened") << "o" << true;
    QTest::newRow("saved only") << "ns" << true;
    QTest::newRow("opened and compiled") << "oc" << false;
    QTest::newRow("saved and compiled") << "nsc" << false;
    QTest::newRow("compiled then saved") << "nscs" << false;
    QTest::newRow("parameter edited after compile") << "nsce" << true;
    QTest::newRow("function picked after compile") << "nscf" << true;
    QTest::newRow("row added after compile") << "nsca" << true;
    QTest::newRow("row deleted after compile") << "nscd" << true;
    QTest::newRow("row moved after compile") << "nscm" << true;
    QTest::newRow("edited, saved, not compiled again") << "nsces" << true;
    QTest::newRow("edited and compiled again") << "nscec" << false;
    QTest::newRow("chooser dismissed after compile") << "nscx" << false;
    QTest::newRow("failed compile after a good one") << "nscb" << true;
}

void TstProgramPage::downloadStaleRule()
{
    QFETCH(QString, steps);
    QFETCH(bool, refused);
    const QString opened = m_dir->filePath("o.trx");
    writeRaw(opened, "row;2;device;TRX7150\r\n770;;;;;;\r\n769;5;;;;;\r\n");
    MyTableWidget *t = nullptr;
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
            t->item(0, 1)->setText("42");
            break;
        case 'f':
            t->setCurrentCell(0, 0);
            m_page->tableWidgetItemDoubleClick(t->item(0, 0), QPoint());
            pick(cell(t, 0, 0)->chooser(), 16);
            break;
        case 'a':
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
            m_page->tableWidgetItemDoubleClick(t->item(0, 0), QPoint());
            QTest::keyClick(cell(t, 0, 0)->chooser(), Qt::Key_Escape);
            break;
        case 'b': {
            const QString gone = m_dir->filePath("gone");
            QVERIFY(QDir().mkdir(gone));
            m_page->saveCurrentFile(gone);
            QVERIFY(QDir(gone).removeRecursively());
            m_page->compile();
            break;
        }
        }
        QVERIFY(t);
    }
    m_messages.clear();
    m_page->download(nullptr, 0);
    // Without a controller a compiled program is simply not sent.
    QCOMPARE(texts(), refused ? QStringList{"File Didn't Compile, Can't Download"} : QStringList{});
}

void TstProgramPage::downloadWithoutConnectionReportsCode()
{
    m_page->download(nullptr, 0);
    QCOMPARE(texts(), QStringList{"No File Choose, Can't Download"});
    programWithRows("p", 1);
    m_page->saveCurrentFile(m_dir->path());
    m_page->compile();
    m_messages.clear();
    // Any non-null registry stands for "a controller is chosen"; id 4711 is
    // not open, so the library refuses it.
    int standIn = 0;
    m_page->download(reinterpret_cast<TRX7150 *>(&standIn), 4711);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().text.startsWith(QStringLiteral("Download Fail, Err Code：-")),
             qPrintable(m_messages.first().text));
    // Start, stop and delete do nothing without a registry or a chosen name.
    m_messages.clear();
    m_page->startAutoRun(reinterpret_cast<TRX7150 *>(&standIn), 4711);
    m_page->deleteStoredProgram(reinterpret_cast<TRX7150 *>(&standIn), 4711);
    m_page->stopAutoRun(nullptr, 4711);
    QVERIFY(m_messages.isEmpty());
}

// ---- Closing tabs --------------------------------------------------------------

void TstProgramPage::closeTab_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("dirAnswer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    const int save = QMessageBox::Save, discard = QMessageBox::Discard, cancel = QMessageBox::Cancel;
    QTest::newRow("new and empty") << "empty" << cancel << "" << false << true << false;
    QTest::newRow("unsaved, cancel") << "rows" << cancel << "" << true << false << false;
    QTest::newRow("unsaved, discard") << "rows" << discard << "" << true << true << false;
    QTest::newRow("unsaved, save asks a folder") << "rows" << save << "D" << true << true << true;
    QTest::newRow("unsaved, save, folder cancelled") << "rows" << save << "" << true << false << false;
    QTest::newRow("saved") << "saved" << cancel << "" << false << true << true;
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
    m_page->createNewFile("other");
    MyTableWidget *t = programWithRows("p", state == "empty" ? 0 : 2);
    if (state == "saved" || state == "edited")
        m_page->saveCurrentFile(m_dir->path());
    if (state == "edited")
        t->item(1, 1)->setText("edited");
    m_page->unsavedAnswer = QMessageBox::StandardButton(answer);
    m_page->dirAnswer = dirAnswer == "D" ? m_dir->path() : dirAnswer;

    m_page->removeFileTab(1);
    QCOMPARE(m_page->unsavedAsked, asked ? 1 : 0);
    QCOMPARE(m_tabs->count(), closed ? 1 : 2);
    QCOMPARE(m_tabs->tabText(0), QString("other"));
    const QString path = m_dir->filePath("p.trx");
    QCOMPARE(QFile::exists(path), written);
    if (state == "edited")
        QVERIFY(readAll(path).contains("edited"));
    m_page->removeFileTab(5);   // no such tab
    QCOMPARE(m_tabs->count(), closed ? 1 : 2);
}

QTEST_MAIN(TstProgramPage)
#include "tst_programpage.moc"
