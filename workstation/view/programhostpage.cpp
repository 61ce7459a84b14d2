/*
 * Builds the program form and joins it to the objects that work on it. ProgramPage is the centre:
 * the job panel, the rehearsal panel and start-from-row are all created with it, and most buttons
 * and public methods forward to it. This page adds the current session to calls that need one,
 * passes command results back and relays the objects' messages. The order of creation and deletion
 * matters, because these objects use each other and the form's widgets.
 */
#include "programhostpage.h"
#include "ui_programhostpage.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPair>

#include "newfile.h"
#include "programjobpanel.h"
#include "programmodel.h"
#include "programpage.h"
#include "programrowstore.h"
#include "rehearsalpanel.h"
#include "startfromrowaction.h"

ProgramHostPage::ProgramHostPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::ProgramHostPage)
{
    ui->setupUi(this);

    // Created without a parent, so the destructor has to delete it.
    m_newFileDialog = new NewFile;
    QObject::connect(m_newFileDialog, &NewFile::fileName, this, &ProgramHostPage::createNewFile);
    QObject::connect(ui->programTab, &QTabWidget::tabCloseRequested, this, &ProgramHostPage::removeFileTab);

    // Must come first: the three objects below take it in their constructors.
    m_programPage = new ProgramPage(ui->programTab, ui->cbFileList, this);
    QObject::connect(m_programPage, &ProgramPage::debugMessage, this, &DevicePage::debugMessage);
    m_jobPanel = new ProgramJobPanel(m_programPage, nullptr, this);
    QObject::connect(m_jobPanel, &ProgramJobPanel::debugMessage, this, &DevicePage::debugMessage);
    m_rehearsalPanel = new RehearsalPanel(m_programPage, this);
    QObject::connect(m_rehearsalPanel, &RehearsalPanel::debugMessage, this, &DevicePage::debugMessage);
    m_startFromRow = new StartFromRowAction(m_programPage, this);
    m_startFromRow->setJobPanel(m_jobPanel);   // the derived program's run is watched like any other
    QObject::connect(m_startFromRow, &StartFromRowAction::debugMessage, this, &DevicePage::debugMessage);
    // After a download or a delete the stored-program list is read at once.
    QObject::connect(m_programPage, &ProgramPage::storedProgramsChanged, this, [this] {
        if (session())
            session()->requestStatus();
    });

    const struct
    {
        QWidget *widget;
        const char *name;
    } names[] = {
        {ui->programTab, "Program tabs"},         {ui->cbFileList, "Program stored list"},
        {ui->pbStartAutoRun, "Program start"},    {ui->pbStopAutoRun, "Program stop"},
        {ui->pbOpenFile, "Program open"},         {ui->pbNewFile, "Program new"},
        {ui->pbSaveFile, "Program save"},         {ui->pbCloseFile, "Program delete stored"},
        {ui->pbNewLine, "Program new line"},      {ui->pbDelLine, "Program delete line"},
        {ui->pbUpLine, "Program line up"},        {ui->pbDownLine, "Program line down"},
        {ui->pbTranslateFile, "Program compile"}, {ui->pbDownloadFile, "Program download"},
    };
    for (const auto &n : names)
        n.widget->setAccessibleName(QLatin1String(n.name));

    // Needs all the objects made above, since it places their line, controls and button in the
    // grid.
    arrangeButtons();
    connectButtons();
}

ProgramHostPage::~ProgramHostPage()
{
    delete m_newFileDialog;
    // The program logic holds the form's widgets: it goes before them.
    delete m_startFromRow;
    // The reverse of the order of creation: start-from-row was given the job panel, and all three
    // were given the program page, so the program page goes last. Left to Qt's parent ownership,
    // they would be deleted only after this destructor has run.
    delete m_rehearsalPanel;
    delete m_jobPanel;
    delete m_programPage;
    delete ui;
}

void ProgramHostPage::setJobHistory(JobHistory *history)
{
    m_jobPanel->setHistory(history);
}

// The job panel is told of a null session too, so that it lets go of the old one; only a real
// session can be connected.
void ProgramHostPage::sessionChanged(ControllerSession *session)
{
    m_jobPanel->setSession(session);
    if (session)
        QObject::connect(session, &ControllerSession::commandFinished, this, &ProgramHostPage::commandFinished);
}

void ProgramHostPage::setLinkUp(bool up, bool transferRunning)
{
    // Stop is deliberately absent here: it stays usable with the link down, as stopProgram()
    // accepts a stop at such a time.
    ui->pbStartAutoRun->setEnabled(up);
    // One transfer at a time per controller.
    ui->pbDownloadFile->setEnabled(up && !transferRunning);
}

void ProgramHostPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // Texts that the program page sets by code are not covered by retranslateUi, so it renews
        // them itself, after the form.
        m_programPage->retranslate();
    }
}

void ProgramHostPage::showStoredPrograms(const QStringList &names)
{
    // The page keeps the list (ui->cbFileList) and what is chosen in it.
    m_programPage->storedProgramsRead(names);
}

// With rows, the shared store is handed over by std::move, so other holders of the same pointer
// must not count on its contents afterwards. Without rows, the path alone is used.
void ProgramHostPage::openWrittenProgram(const QString &path, const std::shared_ptr<ProgramRowStore> &rows)
{
    // Counted before opening, to tell below whether a tab was added.
    const int tabs = ui->programTab->count();
    // Rows the import kept are taken as they are; a program too large to
    // keep is read from its file in the background.
    if (rows)
        m_programPage->openRows(ProgramModel::nameFromPath(path), ProgramModel::dirFromPath(path), std::move(*rows));
    else
        m_programPage->openFilePath(path);
    // A new tab is taken to be the last one: with 2 tabs before and 3 after, index 2 becomes
    // current. If the count did not grow, the current tab is left as the program page set it.
    if (ui->programTab->count() > tabs)
        ui->programTab->setCurrentIndex(ui->programTab->count() - 1);
}

void ProgramHostPage::downloadFinished(int code, bool cancelled)
{
    m_programPage->downloadFinished(code, cancelled);
}

void ProgramHostPage::createNewFile(const QString &name) { m_programPage->createNewFile(name); }
void ProgramHostPage::removeFileTab(int index) { m_programPage->removeFileTab(index); }
void ProgramHostPage::tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos)
{
    m_programPage->tableWidgetItemDoubleClick(item, pos);
}
void ProgramHostPage::saveCurrentFile(const QString &dir) { m_programPage->saveCurrentFile(dir); }

void ProgramHostPage::download()
{
    // The signal follows only when the program page reports that the download began, so listeners
    // do not wait for one that was refused.
    if (m_programPage->download(session()))
        emit downloadStarted();
}

// A priority stop: sent ahead of queued requests, or kept until the link is back.
void ProgramHostPage::stopProgram()
{
    m_programPage->stopAutoRun(session());
    stopSent();
}

void ProgramHostPage::commandFinished(ControllerSession::Command command, int code)
{
    using C = ControllerSession::Command;
    // Only the results of these three commands go to the program page from here; the end of a
    // download arrives through downloadFinished().
    if (command == C::StartProgram || command == C::StopProgram || command == C::DeleteProgram)
        m_programPage->programCommandFinished(int(command), code);
}

// The buttons in two columns: at 1366 x 768 every one of them, Compile and
// Download included, stays on screen beside a program table of useful
// height, so the page never has to scroll.
void ProgramHostPage::arrangeButtons()
{
    QLayout *column = ui->verticalLayoutAutoColumn;
    // The place is noted before the column is taken out, so that the grid can go in at the same
    // position.
    const int at = ui->horizontalLayoutAuto->indexOf(column);
    // Only detaches the column from the outer layout, which must no longer refer to it when it is
    // deleted. Deleting a layout does not delete the widgets it arranged.
    ui->horizontalLayoutAuto->removeItem(column);
    delete column; // its spacers and inner layouts; the buttons stay
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayoutAutoButtons"));
    grid->addWidget(ui->cbFileList, 0, 0, 1, 2);
    // Which stored program Start and Del act on, in words.
    auto *chosen = new QLabel(ui->cbFileList->parentWidget());
    chosen->setObjectName(QStringLiteral("lbChosenProgram"));
    chosen->setAccessibleName(QStringLiteral("Program chosen for start and delete"));
    chosen->setWordWrap(true);
    grid->addWidget(chosen, 1, 0, 1, 2);
    m_programPage->setProgramControls(ui->pbStartAutoRun, ui->pbCloseFile, chosen);
    const QPair<QWidget *, QWidget *> rows[] = {
        {ui->pbStartAutoRun, ui->pbStopAutoRun}, {ui->pbOpenFile, ui->pbNewFile},
        {ui->pbSaveFile, ui->pbCloseFile},       {ui->pbNewLine, ui->pbDelLine},
        {ui->pbUpLine, ui->pbDownLine},          {ui->pbTranslateFile, ui->pbDownloadFile}};
    // Rows 0 and 1 hold the list and the label. The six pairs fill rows 2 to 7, the job line takes
    // 8, the rehearsal 9 and start-from-row 10.
    int row = 2;
    for (const auto &pair : rows) {
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row, 1);
        ++row;
    }
    grid->addWidget(m_jobPanel->line(), row++, 0, 1, 2);
    grid->addWidget(m_rehearsalPanel->controls(), row++, 0, 1, 2);
    grid->addWidget(m_startFromRow->button(), row++, 0, 1, 2);
    // Row 11 is empty and takes all the spare height, which keeps the buttons together at the top.
    grid->setRowStretch(row, 1);
    // indexOf gives -1 for a layout it does not find; the grid then goes in at position 1.
    ui->horizontalLayoutAuto->insertLayout(at < 0 ? 1 : at, grid);
}

// Pure editing actions go straight to the program page. Actions that need the controller go
// through this page or the job panel, so that the session is the one current at the click, not the
// one at the time of connecting.
void ProgramHostPage::connectButtons()
{
    using B = QAbstractButton;
    ProgramPage *page = m_programPage;
    // With page as the context object, these connections end when it is deleted, which happens
    // before the buttons go.
    QObject::connect(ui->pbNewLine, &B::clicked, page, [page] { page->newLine(); });
    QObject::connect(ui->pbDelLine, &B::clicked, page, [page] { page->delLine(); });
    QObject::connect(ui->pbUpLine, &B::clicked, page, [page] { page->upLine(); });
    QObject::connect(ui->pbDownLine, &B::clicked, page, [page] { page->downLine(); });
    QObject::connect(ui->pbOpenFile, &B::clicked, page, [page] { page->openFile(); });
    QObject::connect(ui->pbNewFile, &B::clicked, this, [this] { m_newFileDialog->show(); });
    QObject::connect(ui->pbSaveFile, &B::clicked, page, [page] { page->saveFile(); });
    QObject::connect(ui->pbCloseFile, &B::clicked, this, [this] { m_programPage->deleteStoredProgram(session()); });
    QObject::connect(ui->pbTranslateFile, &B::clicked, page, [page] { page->compile(); });
    QObject::connect(ui->pbDownloadFile, &B::clicked, this, &ProgramHostPage::download);
    // Start goes through the job panel, not directly to the program page, whereas Stop goes
    // through stopProgram() and does not depend on the panel.
    QObject::connect(ui->pbStartAutoRun, &B::clicked, m_jobPanel, &ProgramJobPanel::start);
    QObject::connect(ui->pbStopAutoRun, &B::clicked, this, &ProgramHostPage::stopProgram);
}
