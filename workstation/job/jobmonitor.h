#ifndef JOBMONITOR_H
#define JOBMONITOR_H

#include "jobhistory.h"
#include "jobtracker.h"
#include "programrow.h"

#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class ControllerSession;
struct machine_status;

// Watches the programs a controller session runs: watch() arms it with the
// rows that were downloaded; when the session reports the program started,
// a JobTracker follows its status records (from the controller's position
// at that moment) and the run is written to the job history; the run's end
// (finished, stopped, failed) updates the history and is signalled. A stop
// or all-stop sent through the session marks the operator's stop; a session
// whose link is closed fails the run.
class JobMonitor : public QObject
{
    Q_OBJECT
public:
    // history may be null (no record kept); both must outlive the monitor.
    JobMonitor(ControllerSession *session, JobHistory *history, QObject *parent = nullptr);
    ~JobMonitor() override;

    // The next successful program start on the session runs these rows.
    // program: the name shown in the history.
    void watch(const QString &program, const QVector<ProgramRow> &rows);
    // Forgets a watch that has not started, and ends a run being watched as
    // failed with reason.
    void abandon(const QString &reason);

    bool isArmed() const { return m_armed; }
    bool isActive() const { return m_tracker != nullptr && !m_tracker->isOver(); }
    // The run being watched or the last one (null before the first).
    const JobTracker *tracker() const { return m_tracker.get(); }
    qint64 historyId() const { return m_historyId; }
    // The controller as the history names it: "TRX7150-<id> <address>:<port>".
    QString controllerName() const;

signals:
    void started();
    // After each status record of a run being watched.
    void progressed();
    void ended(JobTracker::Outcome outcome, const QString &reason);

private:
    void begin();
    void onStatus(const machine_status &status);
    void finish();
    double now() const { return m_clock.nsecsElapsed() / 1e9; }

    ControllerSession *m_session;
    JobHistory *m_history;
    QElapsedTimer m_clock;
    bool m_armed = false;
    QString m_program;
    QVector<ProgramRow> m_rows;
    std::unique_ptr<JobTracker> m_tracker;
    qint64 m_historyId = -1;
    int m_notedRow = -1;
    double m_notedAt = 0;
};

Q_DECLARE_METATYPE(JobTracker::Outcome)

#endif
