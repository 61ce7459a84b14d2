#ifndef PROGRAMHOSTPAGE_H
#define PROGRAMHOSTPAGE_H

#include <QStringList>

#include <memory>

#include "devicepage.h"

class JobHistory;
class NewFile;
class ProgramJobPanel;
class ProgramPage;
class ProgramRowStore;
class RehearsalPanel;
class StartFromRowAction;
class QPoint;
class QTableWidgetItem;

namespace Ui {
class ProgramHostPage;
}

// The "Auto" page: its form (program tabs, stored-program list, buttons)
// and the objects that do the work on it: the program editor's logic, the
// job line, the rehearsal and start-from-row.
class ProgramHostPage : public DevicePage
{
    Q_OBJECT
public:
    explicit ProgramHostPage(QWidget *parent = nullptr);
    ~ProgramHostPage() override;

    ProgramPage *programPage() const { return m_programPage; }
    ProgramJobPanel *jobPanel() const { return m_jobPanel; }
    RehearsalPanel *rehearsalPanel() const { return m_rehearsalPanel; }
    StartFromRowAction *startFromRow() const { return m_startFromRow; }
    void setJobHistory(JobHistory *history);

    // The names the controller's record lists as stored.
    void showStoredPrograms(const QStringList &names);
    // A program written by the drawing import opens as the current tab.
    // Opens a program a drawing's import wrote, as the current tab.
    void openWrittenProgram(const QString &path, const std::shared_ptr<ProgramRowStore> &rows);
    void downloadFinished(int code, bool cancelled);

    void createNewFile(const QString &name);
    void removeFileTab(int index);
    void tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos);
    void saveCurrentFile(const QString &dir);

    void setLinkUp(bool up, bool transferRunning) override;

signals:
    // A download went out; its progress comes through the session.
    void downloadStarted();

protected:
    void sessionChanged(ControllerSession *session) override;
    void changeEvent(QEvent *event) override;

private:
    void arrangeButtons();
    void connectButtons();
    void download();
    void stopProgram();
    void commandFinished(ControllerSession::Command command, int code);

    Ui::ProgramHostPage *ui;
    NewFile *m_newFileDialog = nullptr;
    ProgramPage *m_programPage = nullptr;
    ProgramJobPanel *m_jobPanel = nullptr;
    RehearsalPanel *m_rehearsalPanel = nullptr;
    StartFromRowAction *m_startFromRow = nullptr;
};

#endif
