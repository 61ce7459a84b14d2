#ifndef PROGRAMJOBPANEL_H
#define PROGRAMJOBPANEL_H

#include "controllersession.h"
#include "jobtracker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QVector>

class JobHistory;
class JobMonitor;
class ProgramPage;
class ProgramTable;
class PathPreview;


// The job line of a program page: when the operator starts the program of the
// current tab (the stored program chosen is that tab's ".elo"), a JobMonitor
// is armed with the tab's rows; the line then says the row, percent, time run
// and time left, and at the end the outcome. The matched row is selected in
// the table unless the operator scrolled it in the last few seconds. Every
// watched run goes to the job history.
class ProgramJobPanel : public QObject
{
    Q_OBJECT
public:
    // history may be null (runs are then shown but not recorded).
    ProgramJobPanel(ProgramPage *page, JobHistory *history, QObject *parent = nullptr);
    ~ProgramJobPanel() override;

    void setHistory(JobHistory *history);
    void setSession(ControllerSession *session);
    // What Start does: arms the watch when the program started is the
    // current tab's, then asks the page to start it.
    void start();

    QLabel *line() const { return m_line; }
    JobMonitor *monitor() const { return m_monitor; }

    static QString progressText(int row, int rows, double percent, double secondsRun, double secondsLeft);
    static QString timeText(double seconds);

signals:
    // One line for the Print dock when a run ends.
    void debugMessage(QString text, QColor color);
    void runEnded();

private:
    void rebuildMonitor();
    void showProgress();
    void showEnd(JobTracker::Outcome outcome, const QString &reason);

    ProgramPage *m_page;
    JobHistory *m_history;
    QPointer<ControllerSession> m_session;
    JobMonitor *m_monitor = nullptr;
    QPointer<QLabel> m_line;          // placed in the page's layout by the view
    QPointer<ProgramTable> m_table;   // the tab being watched
    QPointer<PathPreview> m_preview;  // its preview
    QVector<QPointF> m_travelled;     // XY of the tool since the start
    QString m_program;
    int m_rows = 0;
    QElapsedTimer m_scrolled;         // since the operator last scrolled the table
};

#endif
