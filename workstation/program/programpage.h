#ifndef PROGRAMPAGE_H
#define PROGRAMPAGE_H

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

class MyTableWidget;
class PathPreview;
class QComboBox;
class QTabWidget;
class QTableWidgetItem;
class QWidget;
class ControllerSession;

// The logic behind the device view's "Auto" page: the program tabs, their
// tables, files, compilation and the stored-program commands. The view owns
// one and forwards its button slots here; messages for the operator leave
// through debugMessage, which the view passes on as its own.
class ProgramPage : public QObject
{
    Q_OBJECT
public:
    // programTab and cbFileList are the view's widgets; dialogParent parents
    // the file dialogs and questions.
    ProgramPage(QTabWidget *programTab, QComboBox *cbFileList, QWidget *dialogParent,
                QObject *parent = nullptr);
    ~ProgramPage() override;

    // Row commands (current table of programTab).
    void newLine();
    void delLine();
    void upLine();
    void downLine();
    void tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos);

    // Program files.
    void createNewFile(const QString &name);
    void openFile();                          // asks for a file
    void openFilePath(const QString &path);   // opens without asking
    void saveFile();                          // asks for a directory
    void saveCurrentFile(const QString &dir);
    void removeFileTab(int index);            // asks when there are unsaved changes
    void compile();

    // Controller commands, queued to the controller's session (null means
    // "no controller": do nothing). The results come back through
    // downloadFinished() and programCommandFinished().
    // download() returns true when a transfer was started.
    bool download(ControllerSession *session);
    void startAutoRun(ControllerSession *session);
    void stopAutoRun(ControllerSession *session);
    void deleteStoredProgram(ControllerSession *session);
    void downloadFinished(int code, bool cancelled);
    // command is a ControllerSession::Command of a stored-program request.
    void programCommandFinished(int command, int code);

    // Programs with edits that are not saved, by name, in tab order.
    QStringList unsavedPrograms() const;
    // Asks about every program with unsaved edits (Save, Discard, Cancel);
    // false when the operator cancelled or a save failed: keep everything open.
    bool askToSaveAll();

    // Program names cross to the controller as UTF-8, in Download (the file
    // name of the path), the stored-program list, Start and Del.
    static QByteArray controllerName(const QString &storedName);
    // Why name cannot be stored on the controller once encoded (its ".elo"
    // file name does not fit the name slot); empty when it can.
    static QString controllerNameProblem(const QString &name);

    // The table of the current tab, or null.
    MyTableWidget *currentTable() const;
    // The table of tab index, or null.
    MyTableWidget *tableAt(int index) const;
    // The path preview beside the table of tab index, or null.
    PathPreview *previewAt(int index) const;

    // The stored program "Start" runs: with a program tab open, that
    // program's ".elo" when cbFileList lists it, otherwise nothing (empty);
    // with no tab open, the program chosen in cbFileList.
    QString programToStart() const;
    // Chooses in cbFileList the current tab's program when it is listed.
    void offerCurrentProgram();

signals:
    void debugMessage(QString text, QColor color);
    // The controller's stored programs may have changed (a download or a
    // delete finished): time to read its list again.
    void storedProgramsChanged();

protected:
    // The questions the page asks; tests answer them without dialogs.
    virtual QString askOpenPath();
    virtual QString askSaveDir();
    // Save, Discard or Cancel.
    virtual QMessageBox::StandardButton askUnsavedChanges(const QString &programName);

private:
    MyTableWidget *buildPage(const QString &name);
    bool saveTable(MyTableWidget *table, const QString &dir);
    // Asks about a table's unsaved changes (Save, Discard, Cancel) and saves
    // when told to; true when the table may go.
    bool settleUnsaved(MyTableWidget *table);
    void tell(const QString &text);   // black
    void warn(const QString &text);   // red
    void showRefusedText(QTableWidgetItem *item, const QString &hint);
    // Redraws the preview of table's page once the current edits are done.
    void schedulePreview(MyTableWidget *table);
    void refreshPreview(MyTableWidget *table);
    // The name chosen in cbFileList, as the controller stores it (UTF-8);
    // empty when nothing is chosen.
    QByteArray chosenStoredName() const;

    QTabWidget *m_programTab;
    QComboBox *m_cbFileList;
    QWidget *m_dialogParent;
};

#endif
