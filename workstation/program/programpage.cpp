#include "programpage.h"

#include "mytablewidget.h"
#include "mytablewidgetitem.h"
#include "programfile.h"
#include "programmodel.h"

#include <trx7150dll.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QTabWidget>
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
    const int at = ProgramModel::insertPosition(table->currentRow(), table->rowCount());
    table->insertEmptyRow(at);
    TRACE << "new row" << at;
}

void ProgramPage::delLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    if (row >= 0)
        table->removeRow(row);
}

void ProgramPage::upLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    if (row < 1 || row >= table->rowCount())
        return;
    const int column = table->currentColumn();
    table->swapRows(row, row - 1);
    table->setCurrentCell(row - 1, column < 0 ? 0 : column);
}

void ProgramPage::downLine()
{
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    const int row = table->currentRow();
    if (row < 0 || row + 1 >= table->rowCount())
        return;
    const int column = table->currentColumn();
    table->swapRows(row, row + 1);
    table->setCurrentCell(row + 1, column < 0 ? 0 : column);
}

void ProgramPage::tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos)
{
    MyTableWidget *table = currentTable();
    if (table == nullptr || item == nullptr)
        return;
    const QRect rect(pos, QSize(table->columnWidth(0), table->rowHeight(0)));
    auto *cell = dynamic_cast<MyTableWidgetItem *>(item);
    if (cell != nullptr && cell->column() == 0)
        cell->showCombbox(rect);
}

void ProgramPage::showRefusedText(QTableWidgetItem *item, const QString &hint)
{
    warn(hint);
    QTableWidget *table = item->tableWidget();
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
    auto *table = new MyTableWidget(name);
    QObject::connect(table, &MyTableWidget::itemInfo, this, &ProgramPage::tableWidgetItemDoubleClick);
    QObject::connect(table, &MyTableWidget::textRefused, this, &ProgramPage::showRefusedText);
    layout->addWidget(table);
    m_programTab->addTab(page, name);
    m_programTab->setTabsClosable(true);
    return table;
}

void ProgramPage::createNewFile(const QString &name)
{
    if (m_programTab == nullptr || name.isEmpty())
        return;
    const QString problem = ProgramModel::nameProblem(name);
    if (!problem.isEmpty()) {
        warn(problem);
        return;
    }
    buildPage(name);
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
    if (table != nullptr && table->program().hasUnsavedChanges()) {
        switch (askUnsavedChanges(table->objectName())) {
        case QMessageBox::Save: {
            QString dir = table->fileDir();
            if (dir.isEmpty())
                dir = askSaveDir();
            if (dir.isEmpty() || !saveTable(table, dir))
                return;
            break;
        }
        case QMessageBox::Discard:
            break;
        default:
            return;
        }
    }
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
    QString error;
    if (!program.compile(&error)) {
        warn(uiText("Compile Fail, File Path：%1").arg(program.compiledPath()));
        warn(error);
        return;
    }
    tell(uiText("Compile Success, Please Download"));
}

// ---- Controller ------------------------------------------------------------

void ProgramPage::download(TRX7150 *registry, int deviceId)
{
    if (m_programTab == nullptr || m_programTab->currentIndex() < 0) {
        tell(uiText("No File Choose, Can't Download"));
        return;
    }
    MyTableWidget *table = currentTable();
    if (table == nullptr)
        return;
    if (!table->program().isCompiled()) {
        tell(uiText("File Didn't Compile, Can't Download"));
        return;
    }
    const QString path = table->program().compiledPath();
    if (registry == nullptr)
        return;
    const QByteArray localPath = QFile::encodeName(path);
    const int result = TRX7150_Download_File(deviceId, localPath.constData(), 2);
    TRACE << "download" << path << result;
    if (result != 0)
        tell(uiText("Download Fail, Err Code：%1").arg(result));
    else
        tell(uiText("Download Success"));
}

void ProgramPage::startAutoRun(TRX7150 *registry, int deviceId)
{
    storedProgramCommand(registry, deviceId, &TRX7150_Start_Auto_Run, "Start Fail, Err Code：%1");
}

void ProgramPage::stopAutoRun(TRX7150 *registry, int deviceId)
{
    if (registry == nullptr)
        return;
    const int result = TRX7150_Stop_Auto_Run(deviceId);
    TRACE << "stop" << result;
    if (result != 0)
        warn(uiText("Stop Fail, Err Code：%1").arg(result));
}

void ProgramPage::deleteStoredProgram(TRX7150 *registry, int deviceId)
{
    storedProgramCommand(registry, deviceId, &TRX7150_Delete_Script_File, "Delete Fail, Err Code：%1");
}

void ProgramPage::storedProgramCommand(TRX7150 *registry, int deviceId, StoredProgramCall call,
                                       const char *failText)
{
    const QString name = m_cbFileList == nullptr ? QString() : m_cbFileList->currentText();
    if (name.isEmpty() || registry == nullptr)
        return;
    const int result = call(deviceId, name.toLatin1().constData());
    TRACE << failText << name << result;
    if (result != 0)
        warn(uiText(failText).arg(result));
}
