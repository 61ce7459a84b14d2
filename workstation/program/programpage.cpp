#include "programpage.h"

#include "mytablewidget.h"
#include "mytablewidgetitem.h"
#include "parameterhints.h"
#include "pathpreview.h"
#include "programfile.h"
#include "programmodel.h"

#include "controllersession.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcProgramPage, "trx.programpage", QtWarningMsg)
#define TRACE qCDebug(lcProgramPage).noquote() << QStringLiteral("[programpage:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

ProgramPage::ProgramPage(QTabWidget *programTab, QComboBox *cbFileList, QWidget *dialogParent,
                         QObject *parent)
    : QObject(parent), m_programTab(programTab), m_cbFileList(cbFileList), m_dialogParent(dialogParent)
{
    // cbFileList shows the current tab's program whenever the controller
    // holds it, so that it shows what "Start" runs.
    if (m_programTab != nullptr)
        QObject::connect(m_programTab, &QTabWidget::currentChanged, this, &ProgramPage::offerCurrentProgram);
}

PathPreview *ProgramPage::previewAt(int index) const
{
    if (m_programTab == nullptr || index < 0 || m_programTab->widget(index) == nullptr)
        return nullptr;
    return m_programTab->widget(index)->findChild<PathPreview *>();
}

void ProgramPage::schedulePreview(MyTableWidget *table)
{
    // Many edits at once (a paste, an undo of a large cut) redraw once.
    if (table->property("previewPending").toBool())
        return;
    table->setProperty("previewPending", true);
    QPointer<MyTableWidget> guarded(table);
    QTimer::singleShot(0, this, [this, guarded]() {
        if (guarded && guarded->property("previewPending").toBool())
            refreshPreview(guarded);
    });
}

void ProgramPage::refreshPreview(MyTableWidget *table)
{
    table->setProperty("previewPending", false);
    QWidget *page = table->parentWidget();
    while (page != nullptr && m_programTab->indexOf(page) < 0)
        page = page->parentWidget();
    PathPreview *preview = page ? page->findChild<PathPreview *>() : nullptr;
    if (preview == nullptr)
        return;
    preview->setRows(table->program().rows());
    preview->setCurrentRow(table->currentRow());
}

ProgramPage::~ProgramPage() = default;

void ProgramPage::tell(const QString &text)
{
    emit debugMessage(text, QColor(0, 0, 0, 255));
}

void ProgramPage::warn(const QString &text)
{
    emit debugMessage(text, QColor(255, 0, 0, 255));
}

MyTableWidget *ProgramPage::tableAt(int index) const
{
    if (m_programTab == nullptr || index < 0)
        return nullptr;
    QWidget *page = m_programTab->widget(index);
    if (page == nullptr)
        return nullptr;
    if (auto *table = qobject_cast<MyTableWidget *>(page))
        return table;
    return page->findChild<MyTableWidget *>();
}

MyTableWidget *ProgramPage::currentTable() const
{
    return m_programTab == nullptr ? nullptr : tableAt(m_programTab->currentIndex());
}

// ---- Rows ------------------------------------------------------------------

void ProgramPage::newLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    // As many rows as are selected, below the current one.
    table->insertRowsBelow();
    TRACE << "new row below" << table->currentRow();
}

void ProgramPage::delLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    if (table->currentRow() >= 0)
        table->removeRowsAt(table->selectedRowNumbers());
}

void ProgramPage::upLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    if (row < 1 || row >= table->rowCount())
        return;
    table->swapRows(row, row - 1);
}

void ProgramPage::downLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    if (row < 0 || row + 1 >= table->rowCount())
        return;
    table->swapRows(row, row + 1);
}

void ProgramPage::tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint)
{
    // The double-click has opened the cell's own editor already; this only
    // opens it when the click reached the table some other way.
    MyTableWidget *table = currentTable();
    if (table == nullptr || item == nullptr || item->tableWidget() != table
        || table->isEditing())
        return;
    table->editItem(item);
}

void ProgramPage::showRefusedText(QTableWidgetItem *item, const QString &hint)
{
    warn(hint);
    QTableWidget *table = item ? item->tableWidget() : nullptr;
    if (table == nullptr)
        return;
    const QRect cell = table->visualItemRect(item);
    QToolTip::showText(table->viewport()->mapToGlobal(cell.bottomLeft()), hint, table->viewport(), cell);
}

// ---- Files -----------------------------------------------------------------

MyTableWidget *ProgramPage::buildPage(const QString &name)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // The table with the path preview beside it.
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *table = new MyTableWidget(name);
    auto *preview = new PathPreview;
    splitter->addWidget(table);
    splitter->addWidget(preview);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    QObject::connect(table, &MyTableWidget::itemInfo, this, &ProgramPage::tableWidgetItemDoubleClick);
    QObject::connect(table, &MyTableWidget::textRefused, this, &ProgramPage::showRefusedText);
    QObject::connect(table, &MyTableWidget::contentChanged, this, [this, table]() { schedulePreview(table); });
    QObject::connect(table, &QTableWidget::currentCellChanged, preview,
                     [preview](int row) { preview->setCurrentRow(row); });
    QObject::connect(preview, &PathPreview::rowClicked, table, [table](int row) {
        table->setCurrentCell(row, std::max(table->currentColumn(), 0));
        table->scrollToItem(table->item(row, 0));
        table->setFocus(Qt::MouseFocusReason);
    });
    layout->addWidget(splitter);
    m_programTab->addTab(page, name);
    m_programTab->setTabsClosable(true);
    return table;
}

void ProgramPage::createNewFile(const QString &name)
{
    if (m_programTab == nullptr || name.isEmpty())
        return;
    QString problem = ProgramModel::nameProblem(name);
    if (problem.isEmpty())
        problem = controllerNameProblem(name);
    if (!problem.isEmpty()) {
        warn(problem);
        return;
    }
    MyTableWidget *table = buildPage(name);
    m_programTab->setCurrentIndex(m_programTab->count() - 1);
    table->setFocus(Qt::OtherFocusReason);
}

QString ProgramPage::askOpenPath()
{
    return QFileDialog::getOpenFileName(m_dialogParent, uiText("Open Program"), QString(), uiText("Program(*.trx)"));
}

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

void ProgramPage::openFile()
{
    const QString path = askOpenPath();
    if (!path.isEmpty())
        openFilePath(path);
}

void ProgramPage::openFilePath(const QString &path)
{
    if (m_programTab == nullptr || path.isEmpty())
        return;
    ProgramFile::ReadResult content = ProgramFile::read(path);
    if (!content.opened) {
        TRACE << "open file fail" << path;
        warn(uiText("Open File Fail, File Path：%1 (%2)").arg(path, content.error));
        return;
    }
    const QString name = ProgramModel::nameFromPath(path);
    MyTableWidget *table = buildPage(name);
    table->loadRows(content.rows);
    table->program().adoptOpened(ProgramModel::dirFromPath(path), content.rows);
    // The opened program is the one the operator works on next.
    m_programTab->setCurrentIndex(m_programTab->count() - 1);
    refreshPreview(table);
    for (const QString &problem : content.problems)
        warn(problem);
    tell(uiText("Open File Success"));
}

void ProgramPage::saveFile()
{
    const QString dir = askSaveDir();
    if (!dir.isEmpty())
        saveCurrentFile(dir);
}

void ProgramPage::saveCurrentFile(const QString &dir)
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    saveTable(table, dir);
}

bool ProgramPage::saveTable(MyTableWidget *table, const QString &dir)
{
    ProgramModel &program = table->program();
    program.setRows(table->rows(), false);
    QString path;
    QString error;
    if (!program.save(dir, &path, &error)) {
        warn(uiText("Save Fail, File Path：%1 (%2)").arg(path, error));
        return false;
    }
    tell(uiText("Save Success, File Path：%1").arg(path));
    return true;
}

void ProgramPage::removeFileTab(int index)
{
    if (m_programTab == nullptr)
        return;
    QWidget *page = m_programTab->widget(index);
    if (page == nullptr)
        return;
    MyTableWidget *table = tableAt(index);
    if (table != nullptr && table->program().hasUnsavedChanges() && !settleUnsaved(table))
        return;
    // The question may have let other tabs close meanwhile: find the page again.
    const int at = m_programTab->indexOf(page);
    if (at < 0)
        return;
    m_programTab->removeTab(at);
    delete page;
}

void ProgramPage::compile()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    ProgramModel &program = table->program();
    if (!program.hasDirectory()) {
        tell(uiText("File Not Save, Save And Compile"));
        return;
    }
    // Saving takes the rows over from the table, whether the file could be
    // written or not.
    saveTable(table, program.fileDir());
    // Values the functions cannot take compile as 0; each is named.
    const QVector<ParameterHints::Problem> problems = ParameterHints::problems(program.rows());
    constexpr int kShown = 100;
    for (int i = 0; i < problems.size() && i < kShown; ++i) {
        const ParameterHints::Problem &p = problems.at(i);
        warn(uiText("Row %1, Para%2: %3").arg(p.row + 1).arg(p.param + 1).arg(p.text));
    }
    if (problems.size() > kShown)
        warn(uiText("%1 more values the functions cannot take").arg(problems.size() - kShown));
    QString error;
    if (!program.compile(&error)) {
        warn(uiText("Compile Fail, File Path：%1").arg(program.compiledPath()));
        warn(error);
        return;
    }
    tell(uiText("Compile Success, Please Download"));
}

// ---- Controller ------------------------------------------------------------

bool ProgramPage::download(ControllerSession *session)
{
    if (m_programTab == nullptr || m_programTab->currentIndex() < 0) {
        tell(uiText("No File Choose, Can't Download"));
        return false;
    }
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return false;
    if (!table->program().isCompiled()) {
        tell(uiText("File Didn't Compile, Can't Download"));
        return false;
    }
    const QString path = table->program().compiledPath();
    const QString nameProblem = controllerNameProblem(table->objectName());
    if (!nameProblem.isEmpty()) {
        warn(nameProblem);
        return false;
    }
    if (session == nullptr)
        return false;
    TRACE << "download" << path;
    session->download(path, 2);
    return true;
}

void ProgramPage::downloadFinished(int code, bool cancelled)
{
    TRACE << "download finished" << code << cancelled;
    if (!cancelled)
        emit storedProgramsChanged();
    if (cancelled)
        warn(uiText("Download Cancelled, The Program Was Not Stored"));
    else if (code != 0)
        tell(uiText("Download Fail, Err Code：%1").arg(code));
    else
        tell(uiText("Download Success"));
}

void ProgramPage::startAutoRun(ControllerSession *session)
{
    if (session == nullptr)
        return;
    const QString name = programToStart();
    if (name.isEmpty()) {
        if (MyTableWidget *table = currentTable())
            tell(uiText("Program %1 Is Not On The Controller, Download It First")
                     .arg(table->objectName() + QLatin1String(".elo")));
        return;
    }
    session->startProgram(controllerName(name));
}

QString ProgramPage::programToStart() const
{
    if (MyTableWidget *table = currentTable()) {
        // Stored under the name the download sends: the program's ".elo".
        const QString stored = table->objectName() + QLatin1String(".elo");
        if (m_cbFileList != nullptr && m_cbFileList->findText(stored, Qt::MatchExactly) >= 0)
            return stored;
        return QString();
    }
    return m_cbFileList == nullptr ? QString() : m_cbFileList->currentText();
}

void ProgramPage::offerCurrentProgram()
{
    const QString name = programToStart();
    if (!name.isEmpty() && m_cbFileList != nullptr)
        m_cbFileList->setCurrentIndex(m_cbFileList->findText(name, Qt::MatchExactly));
}

void ProgramPage::stopAutoRun(ControllerSession *session)
{
    if (session == nullptr)
        return;
    session->stopProgram();
}

void ProgramPage::deleteStoredProgram(ControllerSession *session)
{
    const QByteArray name = chosenStoredName();
    if (session == nullptr)
        return;
    if (name.isEmpty()) {
        tell(uiText("No Stored Program Chosen, Nothing Deleted"));
        return;
    }
    session->deleteProgram(name);
}

QByteArray ProgramPage::chosenStoredName() const
{
    const QString name = m_cbFileList == nullptr ? QString() : m_cbFileList->currentText();
    return controllerName(name);
}

QByteArray ProgramPage::controllerName(const QString &storedName)
{
    return storedName.toUtf8();
}

QString ProgramPage::controllerNameProblem(const QString &name)
{
    // The controller's name slot holds 29 bytes of the file name "<name>.elo".
    constexpr int kSlotBytes = 29;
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
        MyTableWidget *table = tableAt(i);
        if (table != nullptr && table->program().hasUnsavedChanges())
            names << table->objectName();
    }
    return names;
}

bool ProgramPage::askToSaveAll()
{
    for (int i = 0; m_programTab != nullptr && i < m_programTab->count(); ++i) {
        MyTableWidget *table = tableAt(i);
        if (table == nullptr || !table->program().hasUnsavedChanges())
            continue;
        m_programTab->setCurrentIndex(i);
        if (!settleUnsaved(table))
            return false;
    }
    return true;
}

bool ProgramPage::settleUnsaved(MyTableWidget *table)
{
    switch (askUnsavedChanges(table->objectName())) {
    case QMessageBox::Save: {
        QString dir = table->fileDir();
        if (dir.isEmpty())
            dir = askSaveDir();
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
        default:
            break;
        }
        return;
    }
    switch (ControllerSession::Command(command)) {
    case ControllerSession::Command::StartProgram:
        warn(uiText("Start Fail, Err Code：%1").arg(code));
        break;
    case ControllerSession::Command::StopProgram:
        warn(uiText("Stop Fail, Err Code：%1").arg(code));
        break;
    case ControllerSession::Command::DeleteProgram:
        warn(uiText("Delete Fail, Err Code：%1").arg(code));
        break;
    default:
        break;
    }
}
