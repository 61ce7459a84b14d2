#ifndef JOBHISTORYDOCK_H
#define JOBHISTORYDOCK_H

#include "jobhistory.h"

#include <QObject>
#include <QString>

class JobHistoryPage;
class QDockWidget;
class QWidget;

// The workstation's job history: opens the database once (at the path of the
// environment variable TRX7150_JOB_HISTORY when set, else
// JobHistory::defaultPath()) and shows its page in a dock of the main window,
// created the first time it is shown. Runs left open by a previous session
// are marked interrupted by the opening.
class JobHistoryDock : public QObject
{
    Q_OBJECT
public:
    explicit JobHistoryDock(QWidget *window, QObject *parent = nullptr);
    ~JobHistoryDock() override;

    // The environment variable wins over defaultPath().
    static QString databasePath();

    // False with lastError() when the database cannot be opened; the history
    // is then not kept and the dock says why.
    bool open(const QString &path = databasePath());
    // Null while the database is not open.
    JobHistory *history();
    QString lastError() const { return m_error; }

    QDockWidget *dockWidget() const { return m_dock; }
    // Null until the dock was first shown.
    JobHistoryPage *page() const { return m_page; }
    void setVisible(bool visible);
    void retranslate();
    // Reads the runs again when the page is shown (a run started or ended).
    void refresh();

signals:
    void visibilityChanged(bool visible);

private:
    void ensurePage();

    JobHistory m_history;
    QDockWidget *m_dock;
    JobHistoryPage *m_page = nullptr;
    QString m_error;
};

#endif
