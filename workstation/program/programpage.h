#ifndef PROGRAMPAGE_H
#define PROGRAMPAGE_H

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

class MyTableWidget;
class QComboBox;
class QTabWidget;
class QTableWidgetItem;
class QWidget;
class TRX7150;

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

    // Controller commands; registry null means "no controller": do nothing.
    void download(TRX7150 *registry, int deviceId);
    void startAutoRun(TRX7150 *registry, int deviceId);
    void stopAutoRun(TRX7150 *registry, int deviceId);
    void deleteStoredProgram(TRX7150 *registry, int deviceId);

    // The table of the current tab, or null.
    MyTableWidget *currentTable() const;
    // The table of tab index, or null.
    MyTableWidget *tableAt(int index) const;

signals:
    void debugMessage(QString text, QColor color);

protected:
    // The questions the page asks; tests answer them without dialogs.
    virtual QString askOpenPath();
    virtual QString askSaveDir();
    // Save, Discard or Cancel.
    virtual QMessageBox::StandardButton askUnsavedChanges(const QString &programName);

private:
    MyTableWidget *buildPage(const QString &name);
    bool saveTable(MyTableWidget *table, const QString &dir);
    void tell(const QString &text);   // black
    void warn(const QString &text);   // red
    void showRefusedText(QTableWidgetItem *item, const QString &hint);
    // Start or delete of the program chosen in cbFileList, named in Latin-1;
    // failText (with %1 for the result) is shown when the call fails.
    using StoredProgramCall = int32_t (*)(int32_t id, const char *name);
    void storedProgramCommand(TRX7150 *registry, int deviceId, StoredProgramCall call, const char *failText);

    QTabWidget *m_programTab;
    QComboBox *m_cbFileList;
    QWidget *m_dialogParent;
};

#endif
