// The Draw page: an import started from the button runs off the window's
// thread, shows its picture and hands the program on; Cancel writes nothing;
// the preview zooms, pans and fits.

#include "drawpage.h"
#include "dxffixture.h"
#include "dxfoptionsdialog.h"
#include "dxfpreview.h"
#include "programrowstore.h"
#include "programstorefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QBoxLayout>
#include <QGraphicsView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace dxffixture;

namespace {

// A Draw page laid out as the device view's form lays it out.
struct GraphTab
{
    // The page under test is handed nothing but the tab, so it has to reach the view, the button
    // column and the button as children of it, and the object names set here are what they can be
    // looked up by.
    GraphTab()
    {
        // Passing the tab installs the layout on it, which makes the tab the Qt parent of the
        // widgets added below; they are deleted with it.
        auto *layout = new QHBoxLayout(&tab);
        auto *graph = new QGraphicsView;
        graph->setObjectName(QStringLiteral("graph"));
        layout->addWidget(graph);
        auto *column = new QVBoxLayout;
        column->setObjectName(QStringLiteral("verticalLayoutDrawButtons"));
        layout->addLayout(column);
        open = new QPushButton(QStringLiteral("OpenDXF"));
        open->setObjectName(QStringLiteral("pb_OpenDxf"));
        column->addWidget(open);
        column->addStretch();
        tab.resize(640, 480);
    }
    QWidget tab;
    // Owned by the tab through its layout, so it is valid just as long as the tab lives.
    QPushButton *open;
};

// Answers the page's questions from fields, so that no dialog waits for a user, and records what
// was asked. A test sets the answers before it starts an import and reads the records afterwards.
class TestPage : public DrawPage
{
public:
    using DrawPage::DrawPage;
    QString path;
    bool overwrite = true;
    // Counts the questions, so that a test can tell "not asked" from "asked and agreed".
    int overwriteAsked = 0;
    QMessageBox::StandardButton shorterAnswer = QMessageBox::Yes;
    // Stays empty until a shorter name has been offered.
    QString shorterAsked;
    // Refuses unless a test says otherwise, unlike the overwrite and shorter name answers, which
    // agree by default.
    bool outsideAnswer = false;
    QString outsideAsked;

protected:
    QString askOpenPath() override { return path; }
    bool askOverwrite(const QString &) override
    {
        ++overwriteAsked;
        return overwrite;
    }
    QMessageBox::StandardButton askShorterName(const QString &, const QString &shorterPath) override
    {
        shorterAsked = shorterPath;
        return shorterAnswer;
    }
    bool askWriteAnyway(const QStringList &warnings) override
    {
        // Joined into one text, so a test can search all the warnings with a single contains().
        outsideAsked = warnings.join(QLatin1Char('\n'));
        return outsideAnswer;
    }
};

}  // namespace

// Each test gets its own directory, tab and page, while the settings are shared by the whole run.
// Imports finish through the event loop, so a test sets up its signal spies, starts the import and
// then waits on a spy before it looks at files or results.
class TestDrawPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Remembered options go to a settings file of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        // A default constructed QSettings finds its storage by these two names, so they must be
        // set before the first one is made.
        QCoreApplication::setOrganizationName(QStringLiteral("trx7150-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_drawpage"));
        // Removing a key also removes what is stored below it, so nothing an earlier run left in
        // this group can reach the tests.
        QSettings().remove(QStringLiteral("DxfImport"));
    }

    // Runs before each test, and before each data row of a test. The tab is made before the page
    // because the page takes pointers to it, and it is shown because isVisible() is false for a
    // child of a hidden window.
    void init()
    {
        // Replacing the pointer deletes the previous test's directory with its files, which
        // cleanup() leaves in place.
        m_dir.reset(new QTemporaryDir);
        m_tab.reset(new GraphTab);
        m_page.reset(new TestPage(&m_tab->tab, &m_tab->tab));
        m_tab->tab.show();
    }
    // Runs after a failed test too. The page goes first, while the widgets it was built on still
    // exist.
    void cleanup()
    {
        m_page.reset();
        m_tab.reset();
    }

    void pageTakesThePlaceOfTheGraphicsView()
    {
        QVERIFY(m_page->preview());
        QVERIFY(m_page->preview()->isVisible());
        // The old view is still found in the tab by its name: it is hidden, not deleted.
        QVERIFY(!m_tab->tab.findChild<QGraphicsView *>(QStringLiteral("graph"))->isVisible());
        QVERIFY(m_page->fitButton()->isVisible());
        // The bar and Cancel belong to a running import; an idle page shows neither.
        QVERIFY(!m_page->progressBar()->isVisible());
        QVERIFY(!m_page->cancelButton()->isVisible());
    }

    // The first import takes openDxf(), which gets its file from askOpenPath(); the second calls
    // importFile() with the path directly.
    void importFromTheButtonShowsThePictureAndHandsTheProgramOn()
    {
        const QString dxf = m_dir->filePath(QStringLiteral("part.dxf"));
        QVERIFY(writeFile(dxf, drawing(line(0, 0, 0, 10, 0, 0) + circle(30, 0, 0, 5))));
        m_page->path = dxf;
        // Both spies are connected before the import starts, so no signal can be missed.
        QSignalSpy written(m_page.get(), &DrawPage::programWritten);
        QSignalSpy messages(m_page.get(), &DrawPage::debugMessage);
        m_page->openDxf();
        // Running: the window goes on, the button waits, Cancel is offered.
        QVERIFY(m_page->isBusy());
        QVERIFY(!m_tab->open->isEnabled());
        QVERIFY(m_page->progressBar()->isVisible());
        QVERIFY(m_page->cancelButton()->isEnabled());

        QVERIFY(written.wait(20000));
        const QString trx = m_dir->filePath(QStringLiteral("part.trx"));
        // The program lies beside the drawing under the same base name: part.dxf gives part.trx.
        QCOMPARE(written.first().first().toString(), trx);
        QVERIFY(QFile::exists(trx));
        QVERIFY(!m_page->isBusy());
        QVERIFY(m_tab->open->isEnabled());
        QVERIFY(!m_page->progressBar()->isVisible());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().startsWith(QLatin1String("DXF Convert Success")));

        const auto picture = m_page->preview()->picture();
        QVERIFY(picture);
        // One cut for the line from (0,0) to (10,0) and one for the circle about (30,0), which
        // does not touch it.
        QCOMPARE(picture->cuts().count(), 2);
        QCOMPARE(picture->drawing().count(), 2);
        QVERIFY(picture->hasStart());
        QCOMPARE(picture->start(), QPointF(0, 0));

        // A second import of the same drawing asks before replacing the program.
        m_page->overwrite = false;
        const QByteArray before = readFile(trx);
        // A refused overwrite makes importFile() return false at once, with no import started. The
        // count of 1 also shows that the first import did not ask, as there was no program to
        // replace yet.
        QVERIFY(!m_page->importFile(dxf));
        QCOMPARE(m_page->overwriteAsked, 1);
        QVERIFY(!m_page->isBusy());
        QCOMPARE(readFile(trx), before);
    }

    void optionsAreRemembered();
    void optionsDialogHandsBackWhatWasChosen();
    void optionsDialogRefusesHalfATab_data();
    void optionsDialogRefusesHalfATab();
    void writtenProgramIsHandedOnWithItsRows();
    void programLeavingTheSoftLimitsIsWrittenOnlyWhenAgreed();
    void otherOptionsArePreviewedWithoutWriting();
    void nameTooLongForTheControllerOffersAShorterOne();

    // A cancelled import still ends with importFinished, but without programWritten, program file
    // or picture.
    void cancelledImportWritesNothing()
    {
        QByteArray entities;
        // Line i runs from (i,0) to (i+1,1) and the next one starts at (i+1,0), so no two share an
        // end. The number makes the import long enough for the click below to come before its end.
        for (int i = 0; i < 60000; ++i)
            entities += line(i, 0, 0, i + 1, 1, 0);
        const QString dxf = m_dir->filePath(QStringLiteral("big.dxf"));
        QVERIFY(writeFile(dxf, drawing(entities)));
        QSignalSpy finished(m_page.get(), &DrawPage::importFinished);
        QSignalSpy written(m_page.get(), &DrawPage::programWritten);
        QVERIFY(m_page->importFile(dxf));
        QTest::mouseClick(m_page->cancelButton(), Qt::LeftButton);
        // One press is enough: the button is disabled at once, although the import is still
        // winding down until importFinished arrives.
        QVERIFY(!m_page->cancelButton()->isEnabled());
        QVERIFY(finished.wait(20000));
        QVERIFY(m_page->lastResult().cancelled);
        QCOMPARE(written.size(), 0);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("big.trx"))));
        // The page is new in this test, so any picture here would have come from the cancelled
        // import.
        QVERIFY(!m_page->preview()->picture());
        QVERIFY(m_tab->open->isEnabled());
    }

    void refusedDrawingIsReportedWithoutProgram()
    {
        const QString dxf = m_dir->filePath(QStringLiteral("self.dxf"));
        // Block S holds an insert of S, so expanding it would go on without end; the import has to
        // notice this and give up.
        QVERIFY(writeFile(dxf, drawing(insertAt("S", InsertArgs()),
                                       blockAt("S", 0, 0, insertAt("S", InsertArgs())))));
        QSignalSpy finished(m_page.get(), &DrawPage::importFinished);
        QSignalSpy messages(m_page.get(), &DrawPage::debugMessage);
        QVERIFY(m_page->importFile(dxf));
        QVERIFY(finished.wait(20000));
        QCOMPARE(messages.size(), 1);
        // The second argument of debugMessage is the colour of the text, and red marks the
        // failure.
        QCOMPARE(messages.first().at(1).value<QColor>(), QColor(Qt::red));
        QVERIFY(messages.first().first().toString().contains(QLatin1String("refers to itself")));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("self.trx"))));
    }

    // Compares positions through toPixel() and toDrawing(), which map between drawing units and
    // widget pixels, so no rendered image has to be inspected.
    void previewZoomsPansAndFits()
    {
        DxfPreview *preview = m_page->preview();
        // The picture is built straight from program text, so this test needs no drawing file and
        // no import.
        auto picture = std::make_shared<DxfPreviewGeometry>(DxfPreviewGeometry::build(
            {}, "row;0;device;TRX7150\r\n514;3;-50;-20;0;;\r\n514;4;0;0;10;;\r\n515;3;150;80;0;;\r\n"));
        preview->setPicture(picture);
        QSignalSpy rendered(preview, &DxfPreview::rendered);
        // Rendering goes on after setPicture() has returned, so the test lets the event loop run
        // until it is done.
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRendering(), 10000);

        // Fitted: the picture's corners are inside the widget, one side full.
        const QRectF b = picture->bounds();
        // QRectF calls the greater Y its bottom, so bottomLeft() is the upper edge of a drawing
        // with Y up and must get the smaller pixel Y. That is why low.y() is expected below
        // high.y().
        const QPointF low = preview->toPixel(b.bottomLeft()), high = preview->toPixel(b.topRight());
        // Turning Y over puts the mapped corners in the wrong order, which gives a negative
        // height; normalized() puts that right before the sizes are compared.
        const QRectF shown = QRectF(preview->toPixel(b.topLeft()), preview->toPixel(b.bottomRight())).normalized();
        QVERIFY(QRectF(preview->rect()).contains(shown));
        // Fitting keeps the proportions, so just one side needs to fill the widget; the 30 pixels
        // leave room for a margin.
        QVERIFY(shown.width() > preview->width() - 30 || shown.height() > preview->height() - 30);
        QVERIFY(low.y() < high.y());  // drawing Y up is screen Y down

        // The wheel zooms about the cursor: the drawing point there stays.
        const QPointF cursor(100, 120);
        // Taken before the zoom, so that the same drawing point can be looked up again afterwards.
        const QPointF under = preview->toDrawing(cursor);
        const double scale = preview->pixelsPerUnit();
        // An angle of 240 is two wheel notches of 120, and the expected factor 1.5625 is 1.25
        // times 1.25.
        QWheelEvent wheel(cursor, preview->mapToGlobal(cursor.toPoint()), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &wheel);
        QVERIFY(qAbs(preview->pixelsPerUnit() - scale * 1.5625) < 1e-9 * scale);
        QVERIFY((preview->toPixel(under) - cursor).manhattanLength() < 1e-6);

        // Dragging pans by the mouse's way.
        const QPointF before = preview->toPixel(QPointF(0, 0));
        QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        // Built by hand to say that the left button is held during the move: a move event has no
        // button of its own, so that argument is NoButton and the held one goes in the next.
        QMouseEvent move(QEvent::MouseMove, QPointF(230, 190), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, QPoint(230, 190));
        // From (200,200) to (230,190) is 30 right and 10 up, and the drawing's origin must move by
        // just that. The release at the same place adds nothing.
        QCOMPARE(preview->toPixel(QPointF(0, 0)), before + QPointF(30, -10));

        // Fit brings it back.
        QTest::mouseClick(m_page->fitButton(), Qt::LeftButton);
        // The widget and the picture have not changed since the first fit, so the scale must be
        // the same again.
        QCOMPARE(preview->pixelsPerUnit(), scale);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRendering(), 10000);
        QVERIFY(rendered.size() >= 1);
    }

private:
    // Members are destroyed in reverse order, so the page goes before the tab and the tab before
    // the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GraphTab> m_tab;
    std::unique_ptr<TestPage> m_page;
};

// The options are set on one page and read from a second one that was never given them, so they
// can only have come through what the first page stored.
void TestDrawPage::optionsAreRemembered()
{
    DxfImportOptions o;
    o.parts = true;
    o.direction = DxfContours::Direction::CwOutside;
    o.leadIn = 2.5;
    o.kerf = 0.8;
    o.tabs = 3;
    o.tabWidth = 1.5;
    o.placement = DxfImportOptions::Placement::Centre;
    o.offsetX = -4;
    m_page->setCuttingOptions(o);
    // The second page gets a tab of its own, because the first page is still alive on the other.
    GraphTab other;
    TestPage again(&other.tab, &other.tab);
    const DxfImportOptions back = again.cuttingOptions();
    QVERIFY(back.parts);
    QCOMPARE(back.direction, DxfContours::Direction::CwOutside);
    QCOMPARE(back.leadIn, 2.5);
    QCOMPARE(back.kerf, 0.8);
    QCOMPARE(back.tabs, 3);
    QCOMPARE(back.tabWidth, 1.5);
    QCOMPARE(back.placement, DxfImportOptions::Placement::Centre);
    QCOMPARE(back.offsetX, -4.0);
    // The settings outlive this test, so the defaults are put back for the pages of the tests that
    // follow.
    m_page->setCuttingOptions(DxfImportOptions());
}

void TestDrawPage::optionsDialogHandsBackWhatWasChosen()
{
    DxfOptionsDialog dialog;
    DxfImportOptions o;
    // Set through setOptions() and not touched in the dialog afterwards, to show that a value the
    // user leaves alone comes back unchanged.
    o.leadOut = 3;
    dialog.setOptions(o);
    // Finds a control by its accessible name, so the test does not depend on the dialog's members;
    // renaming a control for screen readers means changing the name here too.
    const auto find = [&](const char *name) {
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            if (w->accessibleName() == QLatin1String(name))
                return w;
        }
        return static_cast<QWidget *>(nullptr);
    };
    // Connected after setOptions(), so only changes made through the controls are counted.
    QSignalSpy changed(&dialog, &DxfOptionsDialog::optionsChanged);
    qobject_cast<QCheckBox *>(find("Holes first"))->setChecked(true);
    // Index 1 has to be CcwOutside here and LowerLeft in the placement box below; a new order of
    // the entries would break the checks at the end.
    qobject_cast<QComboBox *>(find("Direction"))->setCurrentIndex(1);
    qobject_cast<QSpinBox *>(find("Tabs"))->setValue(4);
    qobject_cast<QDoubleSpinBox *>(find("Tab width"))->setValue(2);
    qobject_cast<QComboBox *>(find("Placement"))->setCurrentIndex(1);
    qobject_cast<QDoubleSpinBox *>(find("Offset Y"))->setValue(7);
    qobject_cast<QDoubleSpinBox *>(find("Kerf width"))->setValue(0.4);
    // A lower bound, since seven controls are set and the exact number of signals is left open.
    QVERIFY(changed.size() >= 6);
    const DxfImportOptions back = dialog.options();
    QVERIFY(back.parts);
    QCOMPARE(back.direction, DxfContours::Direction::CcwOutside);
    QCOMPARE(back.leadOut, 3.0);
    QCOMPARE(back.tabs, 4);
    QCOMPARE(back.tabWidth, 2.0);
    QCOMPARE(back.placement, DxfImportOptions::Placement::LowerLeft);
    QCOMPARE(back.offsetY, 7.0);
    QCOMPARE(back.kerf, 0.4);
}

// An empty reason means that the dialog accepts the pair; otherwise it is the start of the message
// expected.
void TestDrawPage::optionsDialogRefusesHalfATab_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("reason");
    QTest::newRow("neither") << 0 << 0.0 << QString();
    QTest::newRow("both") << 3 << 1.5 << QString();
    QTest::newRow("count without width") << 3 << 0.0 << QStringLiteral("Tabs need a width");
    QTest::newRow("width without count") << 0 << 1.5 << QStringLiteral("A tab width needs a number of tabs");
}

void TestDrawPage::optionsDialogRefusesHalfATab()
{
    QFETCH(int, tabs);
    QFETCH(double, width);
    QFETCH(QString, reason);
    DxfOptionsDialog dialog;
    // The label's isVisible() can be true only once the dialog itself is shown.
    dialog.show();
    const auto find = [&](const QString &name) {
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            if (w->accessibleName() == name)
                return w;
        }
        return static_cast<QWidget *>(nullptr);
    };
    // Typed in either order, so that the width box cannot hide behind a
    // count of zero.
    qobject_cast<QSpinBox *>(find(QStringLiteral("Tabs")))->setValue(5);
    qobject_cast<QDoubleSpinBox *>(find(QStringLiteral("Tab width")))->setValue(width);
    // For "width without count" the boxes go from 5 tabs to a width of 1.5 and then to 0 tabs, so
    // the width is left over from a count that was valid.
    qobject_cast<QSpinBox *>(find(QStringLiteral("Tabs")))->setValue(tabs);
    auto *problem = qobject_cast<QLabel *>(find(QStringLiteral("Options problem")));
    QVERIFY(problem);
    auto *buttons = qobject_cast<QDialogButtonBox *>(find(QStringLiteral("Confirm")));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->isEnabled(), reason.isEmpty());
    QCOMPARE(problem->isVisible(), !reason.isEmpty());
    // Only the start is compared, so the message may go on with further advice.
    QVERIFY(problem->text().startsWith(reason));
    QCOMPARE(dialog.problem(), problem->text());
    // A refused pair has no options to expect, so they are read back for accepted ones alone.
    if (reason.isEmpty()) {
        QCOMPARE(dialog.options().tabs, tabs);
        QCOMPARE(dialog.options().tabWidth, width);
    }
}

void TestDrawPage::writtenProgramIsHandedOnWithItsRows()
{
    const QString dxf = m_dir->filePath(QStringLiteral("part.dxf"));
    // The arc about (10,5) with radius 5 starts at 270 degrees, which is (10,0), where the line
    // ends; the circle stands apart.
    QVERIFY(writeFile(dxf, drawing(line(0, 0, 0, 10, 0, 0) + arc(10, 5, 0, 5, 270, 90) + circle(30, 0, 0, 5))));
    QString readyPath;
    std::shared_ptr<ProgramRowStore> handed;
    int readyCount = 0;
    connect(m_page.get(), &DrawPage::programReady, this,
            [&](const QString &path, const std::shared_ptr<ProgramRowStore> &rows) {
                ++readyCount;
                readyPath = path;
                handed = rows;
            });
    QSignalSpy written(m_page.get(), &DrawPage::programWritten);
    QVERIFY(m_page->importFile(dxf));
    QVERIFY(written.wait(20000));
    const QString trx = m_dir->filePath(QStringLiteral("part.trx"));
    QCOMPARE(readyCount, 1);
    QCOMPARE(readyPath, trx);
    QVERIFY(handed);
    // Read back from disk, so the rows handed over are compared with what was really written, not
    // with another copy in memory.
    const ProgramStoreFile::ReadResult file = ProgramStoreFile::read(trx);
    QVERIFY(file.opened);
    QCOMPARE(handed->size(), file.rows.size());
    QCOMPARE(handed->size(), m_page->lastResult().rows);
    for (int r = 0; r < handed->size(); ++r)
        QVERIFY2(handed->row(r) == file.rows.row(r), qPrintable(QString::number(r)));
    // Handed over once: the job keeps no copy.
    QVERIFY(!m_page->lastResult().programRows);

    // A preview of other options hands nothing on.
    m_page->previewOptions(DxfImportOptions());
    // Connected after the call, which works because the update arrives through the event loop and
    // not from within previewOptions().
    QSignalSpy previewed(m_page.get(), &DrawPage::previewUpdated);
    QVERIFY(previewed.wait(20000));
    QCOMPARE(readyCount, 1);
}

// previewOptions() runs again on the drawing imported last and changes the picture, but must leave
// the program file as it is.
void TestDrawPage::otherOptionsArePreviewedWithoutWriting()
{
    const QString dxf = m_dir->filePath(QStringLiteral("plate.dxf"));
    QVERIFY(writeFile(dxf, drawing(line(10, 20, 0, 50, 20, 0) + line(50, 20, 0, 50, 40, 0))));
    QSignalSpy written(m_page.get(), &DrawPage::programWritten);
    QVERIFY(m_page->importFile(dxf));
    QVERIFY(written.wait(20000));
    const QString trx = m_dir->filePath(QStringLiteral("plate.trx"));
    const QByteArray program = readFile(trx);
    QCOMPARE(m_page->preview()->picture()->start(), QPointF(10, 20));

    DxfImportOptions centred;
    centred.placement = DxfImportOptions::Placement::LowerLeft;
    QSignalSpy previewed(m_page.get(), &DrawPage::previewUpdated);
    m_page->previewOptions(centred);
    QVERIFY(previewed.wait(20000));
    // The drawing's lower left corner is (10,20), which is also where its first line starts;
    // placing that corner at the origin moves the start to (0,0).
    QCOMPARE(m_page->preview()->picture()->start(), QPointF(0, 0));
    QCOMPARE(readFile(trx), program);
    // The one signal is that of the import itself.
    QCOMPARE(written.size(), 1);
}

void TestDrawPage::programLeavingTheSoftLimitsIsWrittenOnlyWhenAgreed()
{
    const QString dxf = m_dir->filePath(QStringLiteral("wide.dxf"));
    QVERIFY(writeFile(dxf, drawing(line(0, 0, 0, 100, 0, 0))));
    const QString trx = m_dir->filePath(QStringLiteral("wide.trx"));
    // The limits end at X 50 and the line runs to X 100, so half of it lies outside.
    m_page->setSoftLimits(QRectF(QPointF(-10, -10), QPointF(50, 50)));
    QCOMPARE(m_page->preview()->softLimits(), QRectF(QPointF(-10, -10), QPointF(50, 50)));

    QSignalSpy finished(m_page.get(), &DrawPage::importFinished);
    m_page->outsideAnswer = false;
    QVERIFY(m_page->importFile(dxf));
    QVERIFY(finished.wait(20000));
    QVERIFY(m_page->outsideAsked.contains(QStringLiteral("soft limits")));
    // Because the refusal leaves no file, the second import below has no overwrite to ask about.
    QVERIFY(!QFile::exists(trx));

    m_page->outsideAnswer = true;
    QSignalSpy written(m_page.get(), &DrawPage::programWritten);
    QVERIFY(m_page->importFile(dxf));
    QVERIFY(written.wait(20000));
    QVERIFY(QFile::exists(trx));
}

// The drawing keeps its 40 character name and only the program gets the shorter one, which
// TestPage accepts by default.
void TestDrawPage::nameTooLongForTheControllerOffersAShorterOne()
{
    const QString name = QString(40, QLatin1Char('n'));
    const QString dxf = m_dir->filePath(name + QStringLiteral(".dxf"));
    QVERIFY(writeFile(dxf, drawing(line(0, 0, 0, 10, 0, 0))));
    QSignalSpy written(m_page.get(), &DrawPage::programWritten);
    QVERIFY(m_page->importFile(dxf));
    QVERIFY(written.wait(20000));
    // The name offered keeps the first 25 characters of the base name, 29 with the extension.
    const QString shorter = m_dir->filePath(QString(25, QLatin1Char('n')) + QStringLiteral(".trx"));
    QCOMPARE(m_page->shorterAsked, shorter);
    QCOMPARE(written.first().first().toString(), shorter);
    QVERIFY(QFile::exists(shorter));
}

QTEST_MAIN(TestDrawPage)
#include "tst_drawpage.moc"
