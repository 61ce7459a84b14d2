#ifndef PROGRAMPAGE_H
#define PROGRAMPAGE_H

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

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

signals:
    void debugMessage(QString text, QColor color);

private:
    QTabWidget *m_programTab;
    QComboBox *m_cbFileList;
    QWidget *m_dialogParent;
};

#endif
