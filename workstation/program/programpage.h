#ifndef PROGRAMPAGE_H
#define PROGRAMPAGE_H

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include "machineprofile.h"
#include "programrow.h"

#include <cstdint>

class PartChain;
class ProgramLoader;
class ProgramRowStore;
class ProgramTable;
class PathPreview;
class QAbstractButton;
class QComboBox;
class QLabel;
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
    // Kept for the view's former item signal; the table opens its editors
    // itself, so there is nothing left to do for an item.
    void tableWidgetItemDoubleClick(QTableWidgetItem *item, QPoint pos);

    // Program files.
    void createNewFile(const QString &name);
    void openFile();                          // asks for a file
    // Opens without asking. A large file is read off the window's thread:
    // its tab shows the first rows at once and the rest as they come, with
    // progress and Cancel above the table (which cannot be edited until the
    // whole file is read).
    void openFilePath(const QString &path);
    // Opens a program already in memory (a drawing's import, say) whose
    // file in dir holds exactly these rows: nothing is read again.
    void openRows(const QString &name, const QString &dir, const QVector<ProgramRow> &rows);
    void openRows(const QString &name, const QString &dir, ProgramRowStore &&rows);
    // Files of at least this size are read off the window's thread.
    void setBackgroundBytes(qint64 bytes) { m_backgroundBytes = bytes; }
    // Programs of at least this many rows compile off the window's thread.
    void setBackgroundCompileRows(int rows) { m_backgroundCompileRows = rows; }
    // Saves the current program into its folder; a program that has none
    // yet asks for one (once).
    void saveFile();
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
    // Deletes the program chosen in cbFileList after asking the operator.
    void deleteStoredProgram(ControllerSession *session);
    // After a failed or cancelled download the page asks for the stored
    // program list (storedProgramsChanged) and says whether the program is
    // on the controller once storedProgramsRead() brings the list.
    void downloadFinished(int code, bool cancelled);
    // The controller's stored programs as just read; the view calls it after
    // every read of the list. cbFileList then lists exactly these, a part of
    // a program in parts with its program ("big_p3.elo (part 3 of big)").
    // The program chosen stays chosen while it is listed; otherwise nothing
    // is chosen until the operator chooses (nothing is ever chosen for him
    // from the list alone, after a restart say).
    void storedProgramsRead(const QStringList &names);
    // Buttons and a line that name the program Start and Del act on; the
    // page keeps their texts up to date (each may be null).
    void setProgramControls(QAbstractButton *start, QAbstractButton *del, QLabel *chosen);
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

    // The page whose program tabs lie within widget (a device view), or null.
    static ProgramPage *pageWithin(QWidget *widget);
    // Brings the program tabs to the front of the pages and tabs that hold them.
    void reveal();

    // The program run in parts that Download stored last (null when none):
    // Start runs it when its first part is the program chosen.
    PartChain *partChain() const { return m_chain; }
    // The chain of parts Start runs for the stored program `name` on
    // session, or null when Start runs a whole program.
    PartChain *chainFor(const ControllerSession *session, const QString &name) const;
    // Whether the chain's parts were downloaded from table's rows as they
    // are now (compiled, unchanged since).
    bool chainMatches(const ProgramTable *table) const;

    // The machine the programs run on: where the parts of a long program
    // end and where each part must leave the axes.
    void setMachineProfile(const MachineProfile &profile) { m_profile = profile; }
    const MachineProfile &machineProfile() const { return m_profile; }

    // The table of the current tab, or null.
    ProgramTable *currentTable() const;
    // The table of tab index, or null.
    ProgramTable *tableAt(int index) const;
    // The path preview beside the table of tab index, or null.
    PathPreview *previewAt(int index) const;

    // The stored program "Start" and "Del" act on: the one chosen in
    // cbFileList (empty when none is).
    QString programToStart() const;
    // Chooses in cbFileList the current tab's program when it is listed (a
    // part never); the operator may choose another afterwards.
    void offerCurrentProgram();
    // How cbFileList shows a stored program: its name, and for a part of a
    // program in parts, which part of which program.
    static QString storedProgramText(const QString &storedName);
    // The page's own texts in cbFileList and the program controls again,
    // in the language now in force.
    void retranslate();

signals:
    void debugMessage(QString text, QColor color);
    // The controller's stored programs may have changed (a download or a
    // delete finished): time to read its list again.
    void storedProgramsChanged();
    // A download of the compiled program at compiledPath was queued to be
    // stored as storedName.
    void downloadRequested(const QString &storedName, const QString &compiledPath);
    // The controller's stored programs, each time its list is read.
    void storedProgramsListed(const QStringList &names);
    // The operator asked a controller to stop its program.
    void programStopRequested();

protected:
    // The questions the page asks; tests answer them without dialogs.
    virtual QString askOpenPath();
    virtual QString askSaveDir();
    // Save, Discard or Cancel.
    virtual QMessageBox::StandardButton askUnsavedChanges(const QString &programName);
    // Whether to delete the stored program name from the controller.
    virtual bool askDeleteStored(const QString &name);

private:
    ProgramTable *buildPage(const QString &name);
    bool saveTable(ProgramTable *table, const QString &dir);
    // Asks about a table's unsaved changes (Save, Discard, Cancel) and saves
    // when told to; true when the table may go.
    bool settleUnsaved(ProgramTable *table);
    void tell(const QString &text);   // black
    void warn(const QString &text);   // red
    void showRefusedText(ProgramTable *table, int row, int column, const QString &hint);
    // Redraws the preview of table's page once the current edits are done.
    void schedulePreview(ProgramTable *table);
    void refreshPreview(ProgramTable *table);
    // The tab's text: the program's name, with "*" while it has edits that
    // are not saved.
    void updateTabText(ProgramTable *table);
    QWidget *pageOf(ProgramTable *table) const;
    // Reading or writing a file off the window's thread, shown above the table.
    void readInBackground(ProgramTable *table, const QString &path);
    bool saveInBackground(ProgramTable *table, const QString &dir);
    void showProgress(ProgramTable *table, const QString &text, qint64 done, qint64 total);
    void hideProgress(ProgramTable *table);
    void updateProgramControls();
    // Writes the compiled files of a long program off the window's thread.
    void compileInBackground(ProgramTable *table);
    // The messages of a compile that succeeded.
    void reportCompiled(ProgramTable *table);
    // Download of a program compiled in parts: its chain stores the first
    // parts now and the others while it runs.
    bool downloadParts(ControllerSession *session, ProgramTable *table);
    // Why Download, Start, Del or Compile must wait for the chain, or empty.
    QString chainBusyText() const;
    // The name chosen in cbFileList, as the controller stores it (UTF-8);
    // empty when nothing is chosen.
    QByteArray chosenStoredName() const;
    // The stored name of entry index of cbFileList (empty when there is
    // none), and the entry of a stored name (-1 when it is not listed).
    QString storedNameAt(int index) const;
    int indexOfStored(const QString &storedName) const;
    // Makes cbFileList list names, keeping the choice while it is listed.
    void listStoredPrograms(const QStringList &names);

    QTabWidget *m_programTab;
    QComboBox *m_cbFileList;
    QWidget *m_dialogParent;
    QAbstractButton *m_startButton = nullptr;
    QAbstractButton *m_delButton = nullptr;
    QLabel *m_chosenLine = nullptr;
    qint64 m_backgroundBytes = 4 * 1024 * 1024;
    int m_backgroundCompileRows = 200000;
    // A failed or cancelled download whose outcome the next list read tells.
    QString m_downloadToCheck;
    // A download stored the program: the list, once read, offers it.
    bool m_offerAfterDownload = false;
    // The last program downloaded in parts, its table and the revision of
    // its rows then.
    PartChain *m_chain = nullptr;
    MachineProfile m_profile;
    QPointer<ProgramTable> m_chainTable;
    uint64_t m_chainRevision = 0;
};

#endif
