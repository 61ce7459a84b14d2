#ifndef PROGRAMJOBPANEL_H
#define PROGRAMJOBPANEL_H

#include "controllersession.h"
#include "jobtracker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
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
// current tab (the stored program chosen is that tab's ".elo") and its
// compiled rows are the ones last downloaded to this controller under that
// name, a JobMonitor is armed with the tab's rows; the line then says the
// row, percent, time run and time left, and at the end the outcome. The
// matched row is selected in the table unless the operator scrolled it in
// the last few seconds. Any other start (another program, rows changed or
// downloaded from elsewhere) is watched without the path: the line says why
// the position is not drawn, and the run's end is still told. Every run goes
// to the job history; a run the history cannot write is said on the line
// and in the Print dock.
//
// The checksum of each program downloaded through the page is remembered per
// controller and name (in the job history, so that it outlives the
// workstation; a failed or cancelled download forgets it).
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
    ControllerSession *session() const { return m_session; }
    ProgramPage *page() const { return m_page; }
    // The checksum of the records last downloaded as storedName to this
    // controller; empty when not known.
    QString downloadedChecksum(const QString &storedName) const;

    static QString progressText(int row, int rows, double percent, double secondsRun, double secondsLeft);
    static QString timeText(double seconds);
    // The status dock's job cells: progress ("42% · Running", "Finished",
    // "Stopped at row 7", ...) and time left.
    static QString statusProgressText(JobTracker::Outcome outcome, double percent, int row);

signals:
    // One line for the Print dock when a run ends.
    void debugMessage(QString text, QColor color);
    void runEnded();
    // The job cells of this controller's status row changed (both empty:
    // nothing to show).
    void jobStatus(const QString &progress, const QString &timeLeft);

private:
    void rebuildMonitor();
    void showProgress();
    void showEnd(JobTracker::Outcome outcome, const QString &reason);
    void showStart();
    void showRecording(bool recorded, const QString &text);
    void setLine(const QString &text);
    void downloadRequested(const QString &storedName, const QString &compiledPath);
    void transferFinished(int type, int code, bool cancelled);
    void noteDownload(const QString &storedName, const QString &checksum);
    void tellStatus(const QString &progress, const QString &timeLeft);

    ProgramPage *m_page;
    JobHistory *m_history;
    QPointer<ControllerSession> m_session;
    JobMonitor *m_monitor = nullptr;
    QPointer<QLabel> m_line;          // placed in the page's layout by the view
    QString m_lineText;               // without the note below it
    QString m_recordingNote;          // the run is not being recorded: why
    QPointer<ProgramTable> m_table;   // the tab being watched
    QPointer<PathPreview> m_preview;  // its preview
    QVector<QPointF> m_travelled;     // XY of the tool since the start
    QString m_program;
    int m_rows = 0;
    QElapsedTimer m_scrolled;
    int m_recordsSinceFollow = 0;     // since the table last followed the run
    int m_recordsSinceText = 0;       // since the job line was last written
    QString m_downloading;            // name and checksum of the transfer under way
    QString m_downloadingChecksum;
    QHash<QString, QString> m_downloaded;   // by controller + name, when there is no history
    QString m_statusProgress, m_statusLeft;         // since the operator last scrolled the table
};

#endif
