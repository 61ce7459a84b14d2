/*
 * Runs the program editor of one device view: files open into tabs, are saved, compiled and sent
 * to a controller session, and a combo box follows the programs stored there. Each tab made by
 * buildPage() holds a table, its loader, a path preview and a progress line, which the handlers
 * find again by type or object name. Long jobs leave the window's thread and mark the table "busy"
 * or "compiling"; other actions test these marks. The path is compile(), download(),
 * startAutoRun(); a program compiled into several parts goes through a PartChain. Start and Del
 * act on the combo box choice, not on the current tab.
 */
#include "programpage.h"

#include "controllerresult.h"

#include "parameterhints.h"
#include "pathpreview.h"
#include "programfile.h"
#include "programloader.h"
#include "programmodel.h"
#include "programparts.h"
#include "programstorefile.h"
#include "programtable.h"
#include "storerowsource.h"

#include "controllersession.h"
#include "partchain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QLoggingCategory>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

// The threshold is QtWarningMsg, so the TRACE lines, which are debug messages, stay silent until a
// logging rule such as trx.programpage.debug=true turns them on.
Q_LOGGING_CATEGORY(lcProgramPage, "trx.programpage", QtWarningMsg)
#define TRACE qCDebug(lcProgramPage).noquote() << QStringLiteral("[programpage:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

// Texts are looked up in the translation context "QObject", not under this class's name; a text
// without a translation there comes back unchanged.
QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Programs of more rows are saved off the window's thread (with progress
// and Cancel) when the operator saves them.
constexpr int kBackgroundSaveRows = 200000;
// The property of the program tabs that names their page.
const char kPageProperty[] = "trxProgramPage";
// Rows with values the functions cannot take that a refused download lists.
constexpr int kRefusedRowsShown = 5;
// The stored name of an entry of the stored-program list (its text may say more).
constexpr int kStoredNameRole = Qt::UserRole;

} // namespace

// Both widgets may be null, and the matching connections are then left out. The tab widget carries
// a pointer back to this object in a property, which is how pageWithin() gets from a device view
// to its page.
ProgramPage::ProgramPage(QTabWidget *programTab, QComboBox *cbFileList, QWidget *dialogParent,
                         QObject *parent)
    : QObject(parent), m_programTab(programTab), m_cbFileList(cbFileList), m_dialogParent(dialogParent)
{
    // cbFileList shows the current tab's program whenever the controller
    // holds it, so that it shows what "Start" runs.
    if (m_programTab != nullptr) {
        QObject::connect(m_programTab, &QTabWidget::currentChanged, this, &ProgramPage::offerCurrentProgram);
        // Found from the window by pageWithin().
        m_programTab->setProperty(kPageProperty, QVariant::fromValue<QObject *>(this));
    }
    if (m_cbFileList != nullptr) {
        // Shown while nothing is chosen: Start and Del then act on nothing.
        retranslate();
        QObject::connect(m_cbFileList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                         &ProgramPage::updateProgramControls);
        // The list growing after a download (the program was stored)
        // offers the current tab's program once its texts are in place.
        QObject::connect(m_cbFileList->model(), &QAbstractItemModel::rowsInserted, this, [this]() {
            // The handler sits on the model, which the signal blocker in listStoredPrograms() does
            // not silence, so it also runs while the list is refilled. Without a finished download
            // waiting there is nothing to offer.
            if (!m_offerAfterDownload)
                return;
            // Several added rows can queue several timers, and storedProgramsRead() may make the
            // offer before one of them runs. The flag is therefore tested again inside, and
            // whoever finds it set clears it for the rest.
            QTimer::singleShot(0, this, [this]() {
                if (!m_offerAfterDownload)
                    return;
                m_offerAfterDownload = false;
                offerCurrentProgram();
            });
        });
    }
}

// Returns the page registered on a tab widget somewhere below the given widget, or null.
// findChildren() covers descendants only, so passing the program tab widget itself does not find
// its own page.
ProgramPage *ProgramPage::pageWithin(QWidget *widget)
{
    if (widget == nullptr)
        return nullptr;
    const QList<QTabWidget *> tabs = widget->findChildren<QTabWidget *>();
    for (QTabWidget *tab : tabs) {
        // A tab widget without the property yields an invalid QVariant, hence a null pointer, and
        // qobject_cast of null is null; such tab widgets are simply passed over.
        if (auto *page = qobject_cast<ProgramPage *>(tab->property(kPageProperty).value<QObject *>()))
            return page;
    }
    return nullptr;
}

void ProgramPage::reveal()
{
    if (m_programTab == nullptr)
        return;
    // Every tab or stack on the way up shows the part that holds the tabs.
    QWidget *child = m_programTab;
    // child trails parent by one level, so at every stack it is the widget through which the climb
    // arrived. A stack that does not hold it as a page answers -1 and is skipped.
    for (QWidget *parent = child->parentWidget(); parent != nullptr; child = parent, parent = parent->parentWidget()) {
        // A QTabWidget keeps its pages in an inner QStackedWidget, so the climb meets that stack
        // first and has to look one level further up for the tab widget.
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (stack == nullptr || stack->indexOf(child) < 0)
            continue;
        // A tab widget's own stack follows its tab bar.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// Null covers a missing tab widget, a negative index, an index past the last tab (widget() returns
// null for it) and a page without a preview.
PathPreview *ProgramPage::previewAt(int index) const
{
    if (m_programTab == nullptr || index < 0 || m_programTab->widget(index) == nullptr)
        return nullptr;
    return m_programTab->widget(index)->findChild<PathPreview *>();
}

void ProgramPage::schedulePreview(ProgramTable *table)
{
    // Many edits at once (a paste, an undo of a large cut) redraw once; a
    // file being read redraws when it is in.
    if (table->property("previewPending").toBool() || table->property("busy").toBool())
        return;
    // refreshPreview() clears this mark. When it is called directly before the timer fires, the
    // queued call finds the mark gone and does nothing.
    table->setProperty("previewPending", true);
    // The tab may be closed before the timer fires; the guarded pointer is then null. With this as
    // the timer's context, the call is also dropped when the page object goes.
    QPointer<ProgramTable> guarded(table);
    QTimer::singleShot(0, this, [this, guarded]() {
        if (guarded && guarded->property("previewPending").toBool())
            refreshPreview(guarded);
    });
}

// The table sits in a splitter inside the tab's page, so the search climbs until it meets a widget
// the tab widget knows. Null means that the table is in no tab, as after removeTab(). m_programTab
// must not be null here.
QWidget *ProgramPage::pageOf(ProgramTable *table) const
{
    QWidget *page = table->parentWidget();
    while (page != nullptr && m_programTab->indexOf(page) < 0)
        page = page->parentWidget();
    return page;
}

void ProgramPage::refreshPreview(ProgramTable *table)
{
    table->setProperty("previewPending", false);
    QWidget *page = pageOf(table);
    PathPreview *preview = page ? page->findChild<PathPreview *>() : nullptr;
    if (preview == nullptr)
        return;
    // The preview reads the rows where the model keeps them and follows its
    // changes row by row (see buildPage); a large program's path is worked
    // out off the window's thread, from frozen rows. Rows still being read
    // are followed once they are all in (a file being written goes on being
    // followed).
    if (!preview->property("followsModel").toBool()) {
        if (table->property("busy").toBool())
            return;
        // From here on the model connections made in buildPage() pass their row changes to the
        // preview, because they test this property. A model reset sets it back to false, and the
        // next call attaches the source anew.
        preview->setProperty("followsModel", true);
        preview->setSource(&table->program());
    }
    preview->setCurrentRow(table->currentRow());
}

// The table's object name is the plain program name, from which the stored name and messages are
// made, so the star goes into the tab's text only: "cut" is shown as "cut*". The star follows the
// undo stack's clean state, whereas closing a tab asks the model's hasUnsavedChanges().
void ProgramPage::updateTabText(ProgramTable *table)
{
    QWidget *page = pageOf(table);
    const int index = page ? m_programTab->indexOf(page) : -1;
    if (index < 0)
        return;
    const bool modified = !table->undoStack()->isClean();
    m_programTab->setTabText(index, modified ? table->objectName() + QLatin1Char('*') : table->objectName());
}

ProgramPage::~ProgramPage() = default;

// Messages leave as a signal with a colour, black for information here and red in warn(); whoever
// is connected shows them.
void ProgramPage::tell(const QString &text)
{
    emit debugMessage(text, QColor(0, 0, 0, 255));
}

void ProgramPage::warn(const QString &text)
{
    emit debugMessage(text, QColor(255, 0, 0, 255));
}

// A tab may be the table itself or a page around it, and both are answered. Callers must expect
// null: no tab widget, no such tab, or a page without a table.
ProgramTable *ProgramPage::tableAt(int index) const
{
    if (m_programTab == nullptr || index < 0)
        return nullptr;
    QWidget *page = m_programTab->widget(index);
    if (page == nullptr)
        return nullptr;
    if (auto *table = qobject_cast<ProgramTable *>(page))
        return table;
    return page->findChild<ProgramTable *>();
}

ProgramTable *ProgramPage::currentTable() const
{
    return m_programTab == nullptr ? nullptr : tableAt(m_programTab->currentIndex());
}

// ---- Rows ------------------------------------------------------------------

void ProgramPage::newLine()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    // As many rows as are selected, below the current one.
    table->insertRowsBelow();
    TRACE << "new row below" << table->currentRow();
}

void ProgramPage::delLine()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    // The current row only decides whether anything is removed; what goes is the selection.
    // Without a current row (-1) nothing happens.
    if (table->currentRow() >= 0)
        table->removeRowsAt(table->selectedRowNumbers());
}

void ProgramPage::upLine()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    // Row 0 has no row above it, and -1 means no current row; both fail the first test.
    if (row < 1 || row >= table->rowCount())
        return;
    table->swapRows(row, row - 1);
}

void ProgramPage::downLine()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    // The last row has none below it: with 5 rows, row 4 gives 4 + 1 >= 5 and stays where it is.
    if (row < 0 || row + 1 >= table->rowCount())
        return;
    table->swapRows(row, row + 1);
}

void ProgramPage::tableWidgetItemDoubleClick(QTableWidgetItem *, QPoint) {}

// Tells the reason twice, as a red message and as a tooltip at the cell. With a negative row or
// column there is no cell to point at, and only the message is sent.
void ProgramPage::showRefusedText(ProgramTable *table, int row, int column, const QString &hint)
{
    warn(hint);
    if (table == nullptr || row < 0 || column < 0)
        return;
    // visualRect() answers in viewport coordinates, hence the mapping through the viewport rather
    // than the table, whose headers would shift the spot. Passing the cell as the last argument
    // lets the tooltip vanish once the mouse leaves it.
    const QRect cell = table->visualRect(table->program().index(row, column));
    QToolTip::showText(table->viewport()->mapToGlobal(cell.bottomLeft()), hint, table->viewport(), cell);
}

// ---- Files -----------------------------------------------------------------

ProgramTable *ProgramPage::buildPage(const QString &name)
{
    // The widgets are created without a parent; the layouts, the splitter and addTab() adopt them.
    // Deleting the page therefore deletes everything on it.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Reading or writing a large file: what is being done, how far, Cancel.
    auto *progressLine = new QWidget;
    // showProgress() and hideProgress() find the line, its label and its bar by these object
    // names, so a name changed here has to change there too.
    progressLine->setObjectName(QStringLiteral("programProgress"));
    auto *progressLayout = new QHBoxLayout(progressLine);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    auto *progressText = new QLabel;
    progressText->setObjectName(QStringLiteral("programProgressText"));
    auto *progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("programProgressBar"));
    progressBar->setAccessibleName(QStringLiteral("Program file progress"));
    auto *cancel = new QPushButton(uiText("Cancel"));
    cancel->setObjectName(QStringLiteral("programProgressCancel"));
    cancel->setAccessibleName(QStringLiteral("Program file cancel"));
    progressLayout->addWidget(progressText);
    progressLayout->addWidget(progressBar, 1);
    progressLayout->addWidget(cancel);
    progressLine->hide();
    layout->addWidget(progressLine);
    // The table with the path preview beside it.
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *table = new ProgramTable(name);
    table->setAccessibleName(QStringLiteral("Program table %1").arg(name));
    auto *preview = new PathPreview;
    splitter->addWidget(table);
    splitter->addWidget(preview);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *loader = new ProgramLoader(table);
    // The background read and write look the loader up below the table by this name, and use the
    // one loader for job after job.
    loader->setObjectName(QStringLiteral("programLoader"));
    QObject::connect(cancel, &QPushButton::clicked, loader, &ProgramLoader::cancel);
    QObject::connect(table, &ProgramTable::textRefused, this,
                     [this, table](int row, int column, const QString &hint) {
                         showRefusedText(table, row, column, hint);
                     });
    QObject::connect(table, &ProgramTable::contentChanged, this, [this, table]() { schedulePreview(table); });
    // The path follows the model's own changes, only over the rows they name;
    // while a file is read the preview follows nothing (a new content resets
    // the model) and waits for refreshPreview(). Edits made while the file
    // is written are followed.
    ProgramModel *model = &table->program();
    // The flag lives on the preview, so the three handlers below share it with refreshPreview().
    // It is false until a source is attached; row changes before that are dropped, as the preview
    // reads all rows when it gets its source.
    const auto following = [preview]() { return preview->property("followsModel").toBool(); };
    QObject::connect(model, &QAbstractItemModel::dataChanged, preview,
                     [preview, following](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                         if (following())
                             preview->rowsChanged(topLeft.row(), bottomRight.row());
                     });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, preview,
                     [preview, following](const QModelIndex &, int first, int last) {
                         // Qt names the first and last row, both included, while the preview takes
                         // a count: rows 3 to 5 become first 3 and count 5 - 3 + 1 = 3.
                         if (following())
                             preview->rowsInserted(first, last - first + 1);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, preview,
                     [preview, following](const QModelIndex &, int first, int last) {
                         if (following())
                             preview->rowsRemoved(first, last - first + 1);
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, preview, [this, preview, table]() {
        // A new content (a file opened, rows handed over) is followed anew
        // once refreshPreview() finds it complete.
        preview->setProperty("followsModel", false);
        // The source is taken away at the reset itself. For a table being read the schedule below
        // does nothing, so the preview stays empty until the finished handler in
        // readInBackground() calls refreshPreview().
        preview->setSource(nullptr);
        schedulePreview(table);
    });
    // The model goes with the table, before the preview beside it.
    QObject::connect(table, &QObject::destroyed, preview, [preview]() { preview->setSource(nullptr); });
    QObject::connect(table->undoStack(), &QUndoStack::cleanChanged, this, [this, table]() { updateTabText(table); });
    QObject::connect(table, &ProgramTable::currentRowChanged, preview,
                     [preview](int row) { preview->setCurrentRow(row); });
    QObject::connect(preview, &PathPreview::rowClicked, table, [table](int row) {
        // A click on the path keeps the operator's column; without a current column (-1) column 0
        // is taken.
        table->setCurrentCell(row, std::max(table->currentColumn(), 0));
        table->scrollTo(table->program().index(row, 0));
        table->setFocus(Qt::MouseFocusReason);
    });
    layout->addWidget(splitter, 1);
    // addTab() appends, which is why callers reach the new tab with count() - 1. It is not made
    // current here.
    m_programTab->addTab(page, name);
    m_programTab->setTabsClosable(true);
    return table;
}

void ProgramPage::createNewFile(const QString &name)
{
    if (m_programTab == nullptr || name.isEmpty())
        return;
    // The name is tested before a tab exists, so a refused name leaves nothing behind. Only the
    // first problem is told. Names taken from opened files do not pass this test, and download()
    // checks the length once more.
    QString problem = ProgramModel::nameProblem(name);
    if (problem.isEmpty())
        problem = controllerNameProblem(name);
    if (!problem.isEmpty()) {
        warn(problem);
        return;
    }
    ProgramTable *table = buildPage(name);
    m_programTab->setCurrentIndex(m_programTab->count() - 1);
    table->setFocus(Qt::OtherFocusReason);
}

// Empty when the operator cancels the dialog, which openFile() takes as nothing to do.
QString ProgramPage::askOpenPath()
{
    return QFileDialog::getOpenFileName(m_dialogParent, uiText("Open Program"), QString(), uiText("Program(*.trx)"));
}

// Empty when the operator cancels, and both saving paths then give up without a message.
QString ProgramPage::askSaveDir()
{
    return QFileDialog::getExistingDirectory(m_dialogParent, uiText("Choose Save Dir"), QStringLiteral("./"),
                                             QFileDialog::ShowDirsOnly);
}

QMessageBox::StandardButton ProgramPage::askUnsavedChanges(const QString &programName)
{
    return QMessageBox::question(m_dialogParent, uiText("Close Program"),
                                 uiText("Program %1 has changes that are not saved. Save them?").arg(programName),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                 QMessageBox::Save);
}

// No is the default button, so pressing Enter deletes nothing.
bool ProgramPage::askDeleteStored(const QString &name)
{
    return QMessageBox::question(m_dialogParent, uiText("Delete Program"),
                                 uiText("Delete program %1 from the controller?").arg(name),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void ProgramPage::openFile()
{
    const QString path = askOpenPath();
    if (!path.isEmpty())
        openFilePath(path);
}

// The size decides the way. A file of at least m_backgroundBytes gets its tab at once and is
// filled while the window goes on; a smaller one is read completely first, so that a failure
// leaves no empty tab.
void ProgramPage::openFilePath(const QString &path)
{
    if (m_programTab == nullptr || path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isFile() && info.size() >= m_backgroundBytes) {
        // Opening the file once as a test reports an unreadable path before a tab is built for it.
        // The loader gets only the path, so a failure that comes later is still dealt with in its
        // finished handler.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            warn(uiText("Open File Fail, File Path：%1 (%2)").arg(path, probe.errorString()));
            return;
        }
        ProgramTable *table = buildPage(ProgramModel::nameFromPath(path));
        m_programTab->setCurrentIndex(m_programTab->count() - 1);
        readInBackground(table, path);
        return;
    }
    ProgramStoreFile::ReadResult content = ProgramStoreFile::read(path);
    if (!content.opened) {
        TRACE << "open file fail" << path;
        warn(uiText("Open File Fail, File Path：%1 (%2)").arg(path, content.error));
        return;
    }
    ProgramTable *table = buildPage(ProgramModel::nameFromPath(path));
    // The rows are moved out of the result and must not be read from content afterwards; its
    // problems are a separate member and are still told below.
    table->program().adoptOpened(ProgramModel::dirFromPath(path), std::move(content.rows));
    // The ways of opening keep one order: the content goes in, then the history is reset, then the
    // preview is refreshed.
    table->resetHistory();
    // The opened program is the one the operator works on next.
    m_programTab->setCurrentIndex(m_programTab->count() - 1);
    refreshPreview(table);
    for (const QString &problem : content.problems)
        warn(problem);
    tell(uiText("Open File Success"));
}

// Fills the table piece by piece while the window stays usable. Until finished arrives the table
// is marked busy, which keeps saving, compiling and the preview away from incomplete rows, and its
// cells take no typed edits.
void ProgramPage::readInBackground(ProgramTable *table, const QString &path)
{
    auto *loader = table->findChild<ProgramLoader *>(QStringLiteral("programLoader"));
    table->program().beginOpening(ProgramModel::dirFromPath(path));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setProperty("busy", true);
    const QString reading = uiText("Reading %1").arg(table->objectName());
    showProgress(table, reading, 0, 0);
    QPointer<ProgramTable> guarded(table);
    // The loader serves later jobs as well, so the connections of this job hang on an object of
    // their own, and deleting that object removes them together. Without it, a later save through
    // the same loader would run these read handlers again.
    auto *context = new QObject(loader);
    QObject::connect(loader, &ProgramLoader::rowsRead, context, [guarded](std::shared_ptr<ProgramRowStore> rows) {
        if (!guarded)
            return;
        // Asked before the piece is added, so only the piece that brings the first rows sets the
        // current cell; later ones leave the operator's place alone. An empty first piece leaves
        // the count at 0 and the next one still counts as first.
        const bool first = guarded->rowCount() == 0;
        // The piece is moved into the model, so no other receiver of this signal can count on
        // finding its rows.
        guarded->program().appendOpened(std::move(*rows));
        if (first && guarded->rowCount() > 0)
            guarded->setCurrentCell(0, 0);
    });
    QObject::connect(loader, &ProgramLoader::progress, context, [this, guarded, reading](qint64 done, qint64 total) {
        if (guarded)
            showProgress(guarded, reading, done, total);
    });
    QObject::connect(loader, &ProgramLoader::finished, context,
                     [this, guarded, path, context](bool ok, bool cancelled, const QString &error,
                                                    const QStringList &problems) {
                         // Deleted later rather than here, because this handler is running through
                         // a connection of that very object.
                         context->deleteLater();
                         if (!guarded)
                             return;
                         ProgramTable *table = guarded;
                         hideProgress(table);
                         // Has to come before refreshPreview() below, which does not attach a busy
                         // table to its preview.
                         table->setProperty("busy", false);
                         // Gives back the editing that was switched off before the reading began.
                         table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                | QAbstractItemView::AnyKeyPressed);
                         if (!ok) {
                             // Nothing half-read stays open.
                             QWidget *page = pageOf(table);
                             if (page != nullptr) {
                                 // removeTab() only takes the page out of the tabs; the page still
                                 // exists. It holds the loader whose signal is being handled right
                                 // now, so it is deleted only when control is back in the event
                                 // loop.
                                 m_programTab->removeTab(m_programTab->indexOf(page));
                                 page->deleteLater();
                             }
                             if (cancelled)
                                 warn(uiText("Open Cancelled, File Path：%1").arg(path));
                             else
                                 warn(uiText("Open File Fail, File Path：%1 (%2)").arg(path, error));
                             return;
                         }
                         // Ends what beginOpening() started, and only for a file read to its end;
                         // a failed or cancelled one has left above.
                         table->program().finishOpening();
                         table->resetHistory();
                         refreshPreview(table);
                         for (const QString &problem : problems)
                             warn(problem);
                         tell(uiText("Open File Success"));
                     });
    loader->startReading(path);
}

void ProgramPage::showProgress(ProgramTable *table, const QString &text, qint64 done, qint64 total)
{
    QWidget *page = pageOf(table);
    if (page == nullptr)
        return;
    auto *line = page->findChild<QWidget *>(QStringLiteral("programProgress"));
    auto *label = page->findChild<QLabel *>(QStringLiteral("programProgressText"));
    auto *bar = page->findChild<QProgressBar *>(QStringLiteral("programProgressBar"));
    if (line == nullptr || label == nullptr || bar == nullptr)
        return;
    label->setText(text);
    // The bar counts in thousandths: a file of gigabytes does not fit an int.
    bar->setRange(0, total > 0 ? 1000 : 0);
    // The product is formed in 64 bits before dividing: 1500000000 of 6000000000 bytes gives 250
    // of 1000. An unknown total of 0 avoids the division, and the range 0 to 0 makes Qt show a bar
    // that is busy without a percentage.
    bar->setValue(total > 0 ? int(done * 1000 / total) : 0);
    line->show();
}

void ProgramPage::hideProgress(ProgramTable *table)
{
    QWidget *page = pageOf(table);
    if (auto *line = page ? page->findChild<QWidget *>(QStringLiteral("programProgress")) : nullptr)
        line->hide();
}

void ProgramPage::openRows(const QString &name, const QString &dir, const QVector<ProgramRow> &rows)
{
    // Copies the caller's rows into a store and hands that to the overload below, which takes it
    // over without another copy here.
    ProgramRowStore store;
    store.reserve(rows.size());
    for (const ProgramRow &row : rows)
        store.append(row);
    openRows(name, dir, std::move(store));
}

// Opens rows that are already in memory as if they had been read from dir. The store is moved
// from, so the caller's is not to be used afterwards.
void ProgramPage::openRows(const QString &name, const QString &dir, ProgramRowStore &&rows)
{
    if (m_programTab == nullptr || name.isEmpty())
        return;
    ProgramTable *table = buildPage(name);
    table->program().adoptOpened(dir, std::move(rows));
    table->resetHistory();
    m_programTab->setCurrentIndex(m_programTab->count() - 1);
    refreshPreview(table);
    tell(uiText("Open File Success"));
}

void ProgramPage::saveFile()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    // A program saved once stays in its folder; only a new one asks.
    QString dir = table->fileDir();
    if (dir.isEmpty())
        dir = askSaveDir();
    if (dir.isEmpty())
        return;
    // Exactly 200000 rows are still saved at once; from 200001 on the write runs in the background
    // and its result is told later.
    if (table->rowCount() > kBackgroundSaveRows)
        saveInBackground(table, dir);
    else
        saveTable(table, dir);
}

// Saves into the given folder without asking, whatever folder the program had, and at any size
// before returning.
void ProgramPage::saveCurrentFile(const QString &dir)
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    saveTable(table, dir);
}

bool ProgramPage::saveTable(ProgramTable *table, const QString &dir)
{
    // A table still being read would be saved with rows missing, and one being written would be
    // written twice at a time, so both are refused.
    if (table->property("busy").toBool()) {
        warn(uiText("Program %1 is still being read or written; try again when it is done").arg(table->objectName()));
        return false;
    }
    ProgramModel &program = table->program();
    QString path;
    QString error;
    if (!program.save(dir, &path, &error)) {
        warn(uiText("Save Fail, File Path：%1 (%2)").arg(path, error));
        return false;
    }
    // When this changes the clean state, the stack emits cleanChanged, and updateTabText() takes
    // the star off the tab.
    table->undoStack()->setClean();
    tell(uiText("Save Success, File Path：%1").arg(path));
    return true;
}

// True means only that the writing has begun. Whether it succeeded is known in the finished
// handler below, so a caller that needs the outcome has to use saveTable().
bool ProgramPage::saveInBackground(ProgramTable *table, const QString &dir)
{
    if (table->property("busy").toBool()) {
        warn(uiText("Program %1 is still being read or written; try again when it is done").arg(table->objectName()));
        return false;
    }
    auto *loader = table->findChild<ProgramLoader *>(QStringLiteral("programLoader"));
    ProgramModel &program = table->program();
    const QString path = dir + QLatin1Char('/') + program.name() + QLatin1String(".trx");
    // A non-empty answer is the reason why the rows cannot be stored. It ends the save before the
    // table is marked busy and before the loader starts.
    const QString bad = ProgramStoreFile::firstUnstorable(program.store());
    if (!bad.isEmpty()) {
        warn(uiText("Save Fail, File Path：%1 (%2)").arg(path, bad));
        return false;
    }
    // The operator may go on editing during the write. Snapshot, revision and undo index are all
    // taken now, so that the finished handler tells the model what was written and not what the
    // table shows by then.
    const ProgramRowStore::Records written = program.takeSnapshot();
    const uint64_t revision = program.revision();
    // If the index is 7 now and 9 at the end, two edits are missing from the file and the stack is
    // not marked clean. Back at 7, it is.
    const int undoIndex = table->undoStack()->index();
    // Unlike reading, writing leaves the cells editable; the mark keeps a second save and a
    // compile away until the loader has finished.
    table->setProperty("busy", true);
    const QString writing = uiText("Writing %1").arg(table->objectName());
    showProgress(table, writing, 0, 0);
    QPointer<ProgramTable> guarded(table);
    auto *context = new QObject(loader);
    QObject::connect(loader, &ProgramLoader::progress, context, [this, guarded, writing](qint64 done, qint64 total) {
        if (guarded)
            showProgress(guarded, writing, done, total);
    });
    QObject::connect(loader, &ProgramLoader::finished, context,
                     [this, guarded, path, dir, written, revision, undoIndex, context](
                         bool ok, bool cancelled, const QString &error, const QStringList &) {
                         context->deleteLater();
                         if (!guarded)
                             return;
                         hideProgress(guarded);
                         guarded->setProperty("busy", false);
                         if (!ok) {
                             warn(cancelled ? uiText("Save Cancelled, File Path：%1").arg(path)
                                            : uiText("Save Fail, File Path：%1 (%2)").arg(path, error));
                             return;
                         }
                         guarded->program().noteSaved(dir, written, revision);
                         // Edits made while writing are not in the file.
                         if (guarded->undoStack()->index() == undoIndex)
                             guarded->undoStack()->setClean();
                         tell(uiText("Save Success, File Path：%1").arg(path));
                     });
    // The loader gets a frozen copy, so edits made meanwhile do not reach the file. No event runs
    // between takeSnapshot() and this line, so both hold the same rows.
    loader->startWriting(path, program.store().frozenCopy());
    return true;
}

void ProgramPage::removeFileTab(int index)
{
    if (m_programTab == nullptr)
        return;
    // The page, not the index, is remembered across the question below, since indexes shift when a
    // tab before it closes: the page at 3 moves to 2. Until indexOf() finds it again the pointer
    // is only compared, not followed.
    QWidget *page = m_programTab->widget(index);
    if (page == nullptr)
        return;
    ProgramTable *table = tableAt(index);
    if (table != nullptr && !table->property("busy").toBool() && table->program().hasUnsavedChanges()
        && !settleUnsaved(table))
        return;
    // The question may have let other tabs close meanwhile: find the page again.
    const int at = m_programTab->indexOf(page);
    if (at < 0)
        return;
    m_programTab->removeTab(at);
    // removeTab() leaves the page alive, and this delete takes the table, loader and preview with
    // it. Handlers of work still running hold guarded pointers to the table and find them null.
    delete page;
}

// Refuses first (no folder, a compile or chain at work on this table, rows still loading, unusable
// values), then compiles at once or in the background by row count. Both ways end in
// reportCompiled() on success. A busy chain of another program does not stand in the way.
void ProgramPage::compile()
{
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return;
    ProgramModel &program = table->program();
    // The compiled files are written into the program's own folder, so a program without one has
    // to be saved first.
    if (!program.hasDirectory()) {
        tell(uiText("File Not Save, Save And Compile"));
        return;
    }
    if (table->property("compiling").toBool()) {
        warn(uiText("Program %1 is still being compiled; try again when it is done").arg(table->objectName()));
        return;
    }
    // The chain reads the part files while it runs.
    if (m_chain && m_chain->isBusy() && m_chainTable == table) {
        warn(chainBusyText());
        return;
    }
    // The rows shown are compiled, all of them: not while a file is still
    // being read into the table. The program file stays as it was until the
    // operator saves it.
    if (table->property("busy").toBool()) {
        warn(uiText("Program %1 is still being read or written; try again when it is done").arg(table->objectName()));
        return;
    }
    // A value a function cannot take would run as 0: nothing is compiled,
    // each value is named, and what an earlier compile left goes (Download
    // must not send it as this program).
    constexpr int kShown = 100;
    int total = 0;
    // The list is cut at kShown while total counts every bad value: of 130, the first 100 are
    // named and the closing message tells of 30 more.
    const QVector<ParameterHints::Problem> problems = ParameterHints::problems(program, kShown, &total);
    if (total > 0) {
        warn(uiText("Compile Refused: program %1 has %2 values the functions cannot take; nothing compiled")
                 .arg(table->objectName())
                 .arg(total));
        // Rows and parameters count from 0 in the code and from 1 in the messages, so row 0, param
        // 2 reads as Row 1, Para3.
        for (const ParameterHints::Problem &p : problems)
            warn(uiText("Row %1, Para%2: %3").arg(p.row + 1).arg(p.param + 1).arg(p.text));
        if (total > kShown)
            warn(uiText("%1 more values the functions cannot take").arg(total - kShown));
        // Gives the paths of the files it removed; the message below shows their bare names and is
        // left out when there were none.
        QStringList removed = program.discardCompiled();
        for (QString &path : removed)
            path = QFileInfo(path).fileName();
        if (!removed.isEmpty())
            warn(uiText("Removed what an earlier compile of %1 left, so that Download cannot send it: %2")
                     .arg(table->objectName(), removed.join(QStringLiteral(", "))));
        return;
    }
    if (program.rowCount() >= m_backgroundCompileRows) {
        compileInBackground(table);
        return;
    }
    QString error;
    if (!program.compile(&error, m_profile)) {
        warn(uiText("Compile Fail, File Path：%1").arg(program.compiledPath()));
        warn(error);
        return;
    }
    reportCompiled(table);
}

void ProgramPage::compileInBackground(ProgramTable *table)
{
    ProgramModel &program = table->program();
    // Holds all that the thread reads and writes. The thread's function captures nothing else, so
    // it does not touch the table, which may be edited or closed meanwhile. The shared pointer
    // keeps the job alive until both the thread's function and the finished handler have let go of
    // it.
    struct Job
    {
        ProgramRowStore rows;
        QString dir, name;
        int partRows = 0;
        MachineProfile profile;
        bool ok = false;
        ProgramParts::Plan plan;
        QString error;
    };
    auto job = std::make_shared<Job>();
    job->rows = program.store().frozenCopy();
    job->dir = program.fileDir();
    job->name = program.name();
    job->partRows = program.partRows();
    job->profile = m_profile;
    // noteCompiled() receives the snapshot and revision of the rows that were really compiled,
    // taken together with the frozen copy, even when the table has been edited by the time the
    // thread ends.
    const ProgramRowStore::Records snapshot = program.takeSnapshot();
    const uint64_t revision = program.revision();
    const QString path = program.compiledPath();
    program.noteCompiling();
    // A mark apart from "busy": the program can be saved during a compile, while a second compile
    // of it is refused.
    table->setProperty("compiling", true);
    showProgress(table, uiText("Compiling %1").arg(table->objectName()), 0, 0);
    TRACE << "compile off the window's thread" << program.rowCount();
    QThread *thread = QThread::create([job] {
        job->ok = ProgramParts::compileToFiles(StoreRowSource(job->rows), job->dir, job->name, job->partRows,
                                               &job->plan, &job->error, job->profile);
    });
    QPointer<ProgramTable> guarded(table);
    // The receiver lives in the window's thread, so this handler runs there and only after the
    // thread's function has returned. That is why the job's results need no lock.
    connect(thread, &QThread::finished, this, [this, thread, job, guarded, snapshot, revision, path] {
        thread->deleteLater();
        if (!guarded)
            return;
        // Cleared on failure as well as on success; otherwise this table could not be compiled
        // again.
        guarded->setProperty("compiling", false);
        hideProgress(guarded);
        if (!job->ok) {
            warn(uiText("Compile Fail, File Path：%1").arg(path));
            warn(job->error);
            return;
        }
        guarded->program().noteCompiled(path, snapshot, revision, job->plan.parts);
        reportCompiled(guarded);
    });
    thread->start();
}

void ProgramPage::reportCompiled(ProgramTable *table)
{
    const ProgramModel &program = table->program();
    const QVector<ProgramParts::Part> &parts = program.compiledParts();
    if (parts.size() > 1) {
        tell(uiText("Program %1 has %2 rows, more than one stored program holds: it is compiled into %3 parts "
                    "that run one after the other (%4 to %5)")
                 .arg(table->objectName())
                 .arg(program.rowCount())
                 .arg(parts.size())
                 .arg(parts.first().name, parts.last().name));
        // The first part follows no other, so the loop begins with the second. Both numbers are
        // told from 1: k = 1 with firstRow 5000 reads as part 2 at row 5001.
        for (int k = 1; k < parts.size(); ++k) {
            if (!parts.at(k).startsAtTravelHeight)
                warn(uiText("Part %1 begins at row %2 with no lift before it: the machine stands still there, "
                            "the tool where it works, until the part starts")
                         .arg(k + 1)
                         .arg(parts.at(k).firstRow + 1));
        }
    }
    if (program.hasUnsavedChanges())
        tell(uiText("Program %1 has changes that are not saved: compiled as shown, its file %2 is as it was saved")
                 .arg(table->objectName(), QFileInfo(program.programPath()).fileName()));
    tell(uiText("Compile Success, Please Download"));
}

// ---- Controller ------------------------------------------------------------

bool ProgramPage::download(ControllerSession *session)
{
    // True means that a transfer was begun, not that it succeeded. The outcome arrives in
    // downloadFinished(), or in the messages of the chain for a program in parts.
    if (m_programTab == nullptr || m_programTab->currentIndex() < 0) {
        tell(uiText("No File Choose, Can't Download"));
        return false;
    }
    ProgramTable *table = currentTable();
    if (table == nullptr)
        return false;
    if (m_chain && m_chain->isBusy()) {
        warn(chainBusyText());
        return false;
    }
    if (!table->program().isCompiled()) {
        tell(uiText("File Didn't Compile, Can't Download"));
        return false;
    }
    // Cells the functions cannot take would run as 0: such a program stays
    // here until they are mended.
    int invalid = 0;
    // compile() refuses such values too, but this check looks at the rows as they are now. With 12
    // bad values the first message says 12 and five of them are listed.
    const QVector<ParameterHints::Problem> problems =
        ParameterHints::problems(table->program(), kRefusedRowsShown, &invalid);
    if (!problems.isEmpty()) {
        warn(uiText("Download Refused: program %1 has %2 values the functions cannot take")
                 .arg(table->objectName())
                 .arg(invalid));
        for (const ParameterHints::Problem &p : problems)
            warn(uiText("Row %1, Para%2: %3").arg(p.row + 1).arg(p.param + 1).arg(p.text));
        return false;
    }
    const QString path = table->program().compiledPath();
    const QString nameProblem = controllerNameProblem(table->objectName());
    if (!nameProblem.isEmpty()) {
        warn(nameProblem);
        return false;
    }
    // Tested after the program itself, so the refusals above are told even when there is no
    // session.
    if (session == nullptr)
        return false;
    if (table->program().compiledParts().size() > 1)
        return downloadParts(session, table);
    TRACE << "download" << path;
    // Carries the name under which the program will be stored, "cut.elo" for a program "cut",
    // beside the local path, and goes out before the session is asked to send.
    emit downloadRequested(table->objectName() + QLatin1String(".elo"), path);
    session->download(path, 2);
    return true;
}

// Turns the compiled parts into a PartChain and leaves the transfer to it. The table and its
// revision are noted beside the chain, so that startAutoRun() can later tell whether the parts
// still belong to the program shown.
bool ProgramPage::downloadParts(ControllerSession *session, ProgramTable *table)
{
    const ProgramModel &program = table->program();
    const QDir dir(program.fileDir());
    QVector<PartChain::Part> parts;
    for (const ProgramParts::Part &p : program.compiledParts()) {
        PartChain::Part part{controllerName(p.name), dir.filePath(p.name), p.firstRow, p.rowCount, {}};
        part.end.known = p.end.known;
        // The two types lay out the end position differently: a flag and a value per axis on one
        // side, two arrays on the other, so axes[1].value becomes value[1].
        for (size_t a = 0; a < 3; ++a) {
            part.end.absolute[a] = p.end.axes[a].absolute;
            part.end.value[a] = p.end.axes[a].value;
        }
        parts.append(part);
    }
    // download() lets no busy chain come this far, so the one deleted here is at rest. Only one
    // chain exists at a time; a new download in parts replaces the earlier one.
    delete m_chain;
    m_chain = new PartChain(session, parts, this);
    m_chainTable = table;
    m_chainRevision = program.revision();
    connect(m_chain, &PartChain::message, this,
            [this](const QString &text, bool warning) { warning ? warn(text) : tell(text); });
    connect(m_chain, &PartChain::storedProgramsChanged, this, &ProgramPage::storedProgramsChanged);
    tell(uiText("Program %1 runs in %2 parts: Download stores the first two, the others follow while it runs")
             .arg(table->objectName())
             .arg(parts.size()));
    TRACE << "download in parts" << parts.size();
    m_chain->download();
    return true;
}

// Empty while no chain is at work; callers test isBusy() first. Without a table, the name of the
// first part serves instead.
QString ProgramPage::chainBusyText() const
{
    if (m_chain == nullptr || !m_chain->isBusy())
        return QString();
    const QString program = m_chainTable ? m_chainTable->objectName() : QString::fromUtf8(m_chain->parts().first().name);
    if (m_chain->state() == PartChain::State::Downloading)
        return uiText("Program %1 is being downloaded in %2 parts: wait for it, or Stop").arg(program).arg(m_chain->parts().size());
    // currentPart() counts from 0, so the second of three parts reads "Part 2 of 3".
    return uiText("Part %1 of %2 of program %3 is running: Stop ends it")
        .arg(m_chain->currentPart() + 1)
        .arg(m_chain->parts().size())
        .arg(program);
}

void ProgramPage::downloadFinished(int code, bool cancelled)
{
    TRACE << "download finished" << code << cancelled;
    // A cancelled transfer counts as failed even with code 0.
    if (!cancelled && code == 0) {
        m_downloadToCheck.clear();
        // Set before the signal below, since a listener may bring in the new list at once, and
        // storedProgramsRead() looks at this flag to offer the program.
        m_offerAfterDownload = true;
        emit storedProgramsChanged();
        tell(uiText("Download Success"));
        return;
    }
    // A transfer that failed late may still have been stored: what the
    // controller holds is said only from its list read afterwards.
    ProgramTable *table = currentTable();
    // Kept until the next list arrives in storedProgramsRead(), which then tells whether the name
    // is there. An empty name means that there is nothing to check. It is set before the signal
    // for the same reason as the flag above.
    m_downloadToCheck = table ? table->objectName() + QLatin1String(".elo") : QString();
    if (cancelled)
        warn(uiText("Download Cancelled"));
    else
        warn(uiText("Download Fail: %1").arg(ControllerResult::wordsWithCode(code)));
    emit storedProgramsChanged();
}

void ProgramPage::listStoredPrograms(const QStringList &names)
{
    if (m_cbFileList == nullptr)
        return;
    // Stored names are compared, not the shown texts, which differ from them for parts and change
    // with the language.
    QStringList listed;
    for (int i = 0; i < m_cbFileList->count(); ++i)
        listed << storedNameAt(i);
    if (listed == names)
        return;   // the list is read again and again: an open list stays as it is
    // Has to be read before clear(), which drops the choice.
    const QString chosen = programToStart();
    {
        // Clearing and filling would announce passing choices one after the other. The box is kept
        // quiet for the length of this block, and updateProgramControls() below brings the buttons
        // up to date once.
        const QSignalBlocker quiet(m_cbFileList);
        m_cbFileList->clear();
        for (const QString &name : names)
            m_cbFileList->addItem(storedProgramText(name), name);
        // The choice follows its program, not its place in the list; gone,
        // nothing is chosen rather than whatever took its place.
        m_cbFileList->setCurrentIndex(chosen.isEmpty() ? -1 : indexOfStored(chosen));
    }
    updateProgramControls();
}

// Only the shown text is made here; the stored name stays in the item's data. Parts count from 0,
// so part 1 of a program "cut" has "(part 2 of cut)" added to its name.
QString ProgramPage::storedProgramText(const QString &storedName)
{
    QString program;
    int part = 0;
    if (!ProgramParts::partOf(storedName, &program, &part))
        return storedName;
    return uiText("%1 (part %2 of %3)").arg(storedName).arg(part + 1).arg(program);
}

void ProgramPage::retranslate()
{
    if (m_cbFileList != nullptr) {
        m_cbFileList->setPlaceholderText(uiText("Choose a stored program"));
        // Changes the texts in place, so the choice stays. An item without a stored name in its
        // data has nothing to be rebuilt from and keeps its text.
        for (int i = 0; i < m_cbFileList->count(); ++i) {
            const QVariant stored = m_cbFileList->itemData(i, kStoredNameRole);
            if (stored.isValid())
                m_cbFileList->setItemText(i, storedProgramText(stored.toString()));
        }
    }
    updateProgramControls();
}

// An item without a stored name in its data goes by its text. An index of -1, the combo box's way
// of saying that nothing is chosen, gives an empty string.
QString ProgramPage::storedNameAt(int index) const
{
    if (m_cbFileList == nullptr || index < 0 || index >= m_cbFileList->count())
        return QString();
    const QVariant stored = m_cbFileList->itemData(index, kStoredNameRole);
    return stored.isValid() ? stored.toString() : m_cbFileList->itemText(index);
}

int ProgramPage::indexOfStored(const QString &storedName) const
{
    for (int i = 0; m_cbFileList != nullptr && i < m_cbFileList->count(); ++i) {
        if (storedNameAt(i) == storedName)
            return i;
    }
    return -1;
}

// The list is filled first, so that the offer can find a program that has just been stored. A
// failed or cancelled download is checked after that, against the same names.
void ProgramPage::storedProgramsRead(const QStringList &names)
{
    listStoredPrograms(names);
    emit storedProgramsListed(names);
    if (m_offerAfterDownload) {
        m_offerAfterDownload = false;
        offerCurrentProgram();
    }
    if (m_downloadToCheck.isEmpty())
        return;
    const QString name = m_downloadToCheck;
    // Cleared so that the answer is given once and not with every later list.
    m_downloadToCheck.clear();
    // Finding the name is the case for a warning: the transfer did not end well, yet a program of
    // this name is there. The list holds names only, so it says nothing about the content.
    if (names.contains(name))
        warn(uiText("Program %1 is on the controller (its program list read after the download holds it)").arg(name));
    else
        tell(uiText("Program %1 is not on the controller (its program list read after the download)").arg(name));
}

// A chain is known by its first part on its own session. A later part chosen in the list gives
// null, and startAutoRun() then starts that part alone like an ordinary program.
PartChain *ProgramPage::chainFor(const ControllerSession *session, const QString &name) const
{
    if (m_chain == nullptr || m_chain->session() != session || m_chain->parts().isEmpty())
        return nullptr;
    return controllerName(name) == m_chain->parts().first().name ? m_chain : nullptr;
}

// True while the table is the one the parts came from, is still compiled and has the revision
// noted in downloadParts(). Once the revision differs, the parts on the controller are no longer
// those of the rows shown.
bool ProgramPage::chainMatches(const ProgramTable *table) const
{
    return m_chain != nullptr && table != nullptr && m_chainTable == table && table->program().isCompiled()
           && table->program().revision() == m_chainRevision;
}

// Goes from the special to the plain case: a busy chain, the chosen name as the first part of a
// chain, a program in parts without a chain, nothing chosen, and last a single stored program
// started by name. Each case before the last returns.
void ProgramPage::startAutoRun(ControllerSession *session)
{
    if (session == nullptr)
        return;
    if (m_chain && m_chain->isBusy()) {
        warn(chainBusyText());
        return;
    }
    const QString name = programToStart();
    if (!name.isEmpty() && chainFor(session, name) != nullptr) {
        if (!chainMatches(m_chainTable))
            warn(uiText("Program %1 changed after its parts were downloaded: Download it again before Start").arg(name));
        else if (m_chain->state() != PartChain::State::Ready)
            tell(uiText("Program %1 runs in %2 parts and they are not all on the controller: Download it again "
                        "before Start")
                     .arg(name)
                     .arg(m_chain->parts().size()));
        else
            m_chain->start();   // says why when it cannot start
        return;
    }
    // Here the chosen name belongs to no chain. If it is the first of several parts of the current
    // tab's program, starting it plainly would run that part and nothing after it, so a download
    // is asked for instead.
    if (ProgramTable *table = currentTable()) {
        const ProgramModel &program = table->program();
        if (program.isCompiled() && program.compiledParts().size() > 1
            && name == program.compiledParts().first().name) {
            tell(uiText("Program %1 runs in %2 parts: Download stores them, then Start runs them")
                     .arg(name)
                     .arg(program.compiledParts().size()));
            return;
        }
    }
    // Two messages are possible: the tab's program is not in the list and needs a download, or it
    // is there (or no tab is open) and merely nothing was chosen.
    if (name.isEmpty()) {
        ProgramTable *table = currentTable();
        const QString tabProgram = table ? table->objectName() + QLatin1String(".elo") : QString();
        if (table != nullptr && indexOfStored(tabProgram) < 0)
            tell(uiText("Program %1 Is Not On The Controller, Download It First").arg(tabProgram));
        else
            tell(uiText("No Stored Program Chosen, Nothing Started"));
        return;
    }
    session->startProgram(controllerName(name));
}

// The one answer to what Start and Del act on; the tooltips and the line beside the buttons are
// made from it too, so they cannot name another program.
QString ProgramPage::programToStart() const
{
    return m_cbFileList == nullptr ? QString() : storedNameAt(m_cbFileList->currentIndex());
}

// Chooses the current tab's program when the list holds it. Otherwise the earlier choice stays, so
// Start may still act on another tab's program, and the controls are updated to say which.
void ProgramPage::offerCurrentProgram()
{
    ProgramTable *table = currentTable();
    if (table != nullptr && m_cbFileList != nullptr) {
        // Stored under the name the download sends: the program's ".elo".
        // A name shaped like a part is left for the operator to choose.
        const QString stored = table->objectName() + QLatin1String(".elo");
        const int listed = ProgramParts::partOf(stored) ? -1 : indexOfStored(stored);
        if (listed >= 0)
            m_cbFileList->setCurrentIndex(listed);
    }
    updateProgramControls();
}

// Any of the three may be null; updateProgramControls() skips those that are.
void ProgramPage::setProgramControls(QAbstractButton *start, QAbstractButton *del, QLabel *chosen)
{
    m_startButton = start;
    m_delButton = del;
    m_chosenLine = chosen;
    updateProgramControls();
}

void ProgramPage::updateProgramControls()
{
    const QString name = programToStart();
    if (m_startButton != nullptr)
        m_startButton->setToolTip(name.isEmpty() ? uiText("No stored program chosen") : uiText("Start %1").arg(name));
    if (m_delButton != nullptr)
        m_delButton->setToolTip(name.isEmpty() ? uiText("No stored program chosen")
                                               : uiText("Delete %1 from the controller").arg(name));
    if (m_chosenLine != nullptr)
        m_chosenLine->setText(name.isEmpty() ? uiText("No stored program chosen")
                                             : uiText("Start and Del act on %1").arg(name));
}

// Unlike Start and Del, Stop is not refused while a chain is busy: it is the way to end one. The
// signal goes out before the session is asked.
void ProgramPage::stopAutoRun(ControllerSession *session)
{
    if (session == nullptr)
        return;
    emit programStopRequested();
    session->stopProgram();
}

void ProgramPage::deleteStoredProgram(ControllerSession *session)
{
    // Taken before the question is shown, so the program named in it is the one deleted, even if
    // the list is read anew while the box is open.
    const QByteArray name = chosenStoredName();
    if (session == nullptr)
        return;
    if (m_chain && m_chain->isBusy()) {
        warn(chainBusyText());
        return;
    }
    if (name.isEmpty()) {
        tell(uiText("No Stored Program Chosen, Nothing Deleted"));
        return;
    }
    if (!askDeleteStored(QString::fromUtf8(name)))
        return;
    session->deleteProgram(name);
}

QByteArray ProgramPage::chosenStoredName() const
{
    return controllerName(programToStart());
}

// Names go to the controller as UTF-8 bytes, so its limits are in bytes and not in characters.
QByteArray ProgramPage::controllerName(const QString &storedName)
{
    return storedName.toUtf8();
}

QString ProgramPage::controllerNameProblem(const QString &name)
{
    // The controller's name slot holds the file name "<name>.elo".
    constexpr int kSlotBytes = ProgramParts::SlotBytes;
    // ".elo" counts towards the slot. "Bär" takes 1 + 2 + 1 bytes and 4 for the ending, 8 in all,
    // although it has only 7 characters.
    const int bytes = controllerName(name + QLatin1String(".elo")).size();
    if (bytes <= kSlotBytes)
        return QString();
    return uiText("Program name %1 is too long for the controller: %2 bytes in UTF-8 with \".elo\", at most %3")
        .arg(name)
        .arg(bytes)
        .arg(kSlotBytes);
}

QStringList ProgramPage::unsavedPrograms() const
{
    QStringList names;
    for (int i = 0; m_programTab != nullptr && i < m_programTab->count(); ++i) {
        ProgramTable *table = tableAt(i);
        if (table != nullptr && table->program().hasUnsavedChanges())
            names << table->objectName();
    }
    return names;
}

// False at the first question that is cancelled or whose save fails; programs saved before it stay
// saved and the remaining ones are not asked about. Discard goes on to the next tab without
// altering the program, which still counts as unsaved.
bool ProgramPage::askToSaveAll()
{
    for (int i = 0; m_programTab != nullptr && i < m_programTab->count(); ++i) {
        ProgramTable *table = tableAt(i);
        if (table == nullptr || !table->program().hasUnsavedChanges())
            continue;
        m_programTab->setCurrentIndex(i);
        if (!settleUnsaved(table))
            return false;
    }
    return true;
}

// True lets the caller go on, after a save or a Discard. Cancel, no folder chosen and a failed
// save all give false, and the tab stays open.
bool ProgramPage::settleUnsaved(ProgramTable *table)
{
    switch (askUnsavedChanges(table->objectName())) {
    case QMessageBox::Save: {
        QString dir = table->fileDir();
        if (dir.isEmpty())
            dir = askSaveDir();
        // Saved directly whatever the number of rows, because the caller must know the outcome
        // before it closes the tab.
        return !dir.isEmpty() && saveTable(table, dir);
    }
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void ProgramPage::programCommandFinished(int command, int code)
{
    TRACE << "stored program command" << command << code;
    // Announced whatever the code: a delete that reported a failure may still have changed what is
    // stored.
    if (ControllerSession::Command(command) == ControllerSession::Command::DeleteProgram)
        emit storedProgramsChanged();
    if (code == 0) {
        switch (ControllerSession::Command(command)) {
        case ControllerSession::Command::StartProgram:
            tell(uiText("Start Success"));
            break;
        case ControllerSession::Command::StopProgram:
            tell(uiText("Stop Success"));
            break;
        case ControllerSession::Command::DeleteProgram:
            tell(uiText("Delete Success"));
            break;
        // Commands other than these three end without a message.
        default:
            break;
        }
        return;
    }
    switch (ControllerSession::Command(command)) {
    case ControllerSession::Command::StartProgram:
        warn(uiText("Start Fail: %1").arg(ControllerResult::wordsWithCode(code)));
        break;
    case ControllerSession::Command::StopProgram:
        warn(uiText("Stop Fail: %1").arg(ControllerResult::wordsWithCode(code)));
        break;
    case ControllerSession::Command::DeleteProgram:
        warn(uiText("Delete Fail: %1").arg(ControllerResult::wordsWithCode(code)));
        break;
    default:
        break;
    }
}
