#include "programpage.h"

// Temporary bodies; replaced by the program page implementation.
ProgramPage::ProgramPage(QTabWidget *programTab, QComboBox *cbFileList, QWidget *dialogParent,
                         QObject *parent)
    : QObject(parent), m_programTab(programTab), m_cbFileList(cbFileList), m_dialogParent(dialogParent)
{
}
ProgramPage::~ProgramPage() = default;
void ProgramPage::newLine() {}
void ProgramPage::delLine() {}
void ProgramPage::upLine() {}
void ProgramPage::downLine() {}
void ProgramPage::tableWidgetItemDoubleClick(QTableWidgetItem *, QPoint) {}
void ProgramPage::createNewFile(const QString &) {}
void ProgramPage::openFile() {}
void ProgramPage::openFilePath(const QString &) {}
void ProgramPage::saveFile() {}
void ProgramPage::saveCurrentFile(const QString &) {}
void ProgramPage::removeFileTab(int) {}
void ProgramPage::compile() {}
void ProgramPage::download(TRX7150 *, int) {}
void ProgramPage::startAutoRun(TRX7150 *, int) {}
void ProgramPage::stopAutoRun(TRX7150 *, int) {}
void ProgramPage::deleteStoredProgram(TRX7150 *, int) {}
