#ifndef JOBMONITOR_H
#define JOBMONITOR_H

#include "jobhistory.h"
#include "jobsample.h"
#include "jobtracker.h"
#include "programrow.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ControllerSession;
struct machine_status;
class PartChain;

// Watches the programs a controller session runs: watch() arms it with the
// rows that were downloaded; when the session reports the program started,
// the run's path is built off the window's thread (from the controller's
// position at that moment) while its status records are kept; once the path
// is ready a JobTracker follows the records kept and those that come, and
// the run is written to the job history; the run's end (finished, stopped,
// failed) updates the history and is signalled. A stop or all-stop sent
// through the session marks the operator's stop; a session whose link is
// closed fails the run.
//
// With an expected checksum (the records last downloaded under that name),
// the rows are followed only when they compile to it; otherwise, and after
// watchWithoutPath(), the run is recorded and its end told without a path
// (followsPath() false, notFollowedReason() says why).
//
// The history writes on a thread of its own; when it cannot write the run
// (the file locked, read-only, or not taking the record) the monitor says
// so once per run (recordingChanged(false, ...)), and again when the run is
// written after all.
class JobMonitor : public QObject
{
    Q_OBJECT
public:
    // history may be null (no record kept); both must outlive the monitor.
    JobMonitor(ControllerSession *session, JobHistory *history, QObject *parent = nullptr);
    ~JobMonitor() override;

    // The next successful program start on the session runs these rows.
    // program: the name shown in the history.
    void watch(const QString &program, const QVector<ProgramRow> &rows, const QString &expectedChecksum = QString(),
               bool checkChecksum = false);
    // The next start runs a program whose rows are not known here.
    void watchWithoutPath(const QString &program, const QString &checksum, const QString &reason);
    // Forgets a watch that has not started, and ends a run being watched as
    // failed with reason.
    void abandon(const QString &reason);
    // The next run is a program run in parts by chain (null: a whole
    // program): the end of a part is not the end of the run, which is
    // followed over the whole program's rows and ends with the chain, once
    // the controller stands idle: finished when the chain completed, else
    // stopped or failed with the chain's reason.
    void followChain(PartChain *chain);

    // For tests: runs on the building thread before each path is built.
    void setBuildHook(std::function<void()> hook) { m_buildHook = std::move(hook); }

    bool isArmed() const { return m_armed; }
    // From a start until the end, including while the path is being built.
    bool isActive() const { return m_preparing || (m_tracker != nullptr && !m_tracker->isOver()); }
    bool isPreparing() const { return m_preparing; }
    // Whether the run being watched (or the last) is matched to its rows.
    bool followsPath() const { return m_followsPath; }
    QString notFollowedReason() const { return m_notFollowed; }
    // The run being watched or the last one (null before the first).
    const JobTracker *tracker() const { return m_tracker.get(); }
    // The run's key in the history (JobHistory::run()); -1 when none.
    qint64 historyId() const { return m_historyId; }
    // The controller as the history names it: "TRX7150-<id> <address>:<port>".
    QString controllerName() const;

signals:
    void started();
    // After each status record of a run being watched.
    void progressed();
    void ended(JobTracker::Outcome outcome, const QString &reason);
    // The run is not being recorded in the history (text says why), or is
    // recorded after all.
    void recordingChanged(bool recorded, const QString &text);

private:
    struct Build;
    void begin();
    void ready(const std::shared_ptr<Build> &build, unsigned generation);
    void onStatus(const machine_status &status);
    void follow(const JobSample &sample);
    void finish();
    void chainStateChanged();
    // Ends the run with the chain once the chain is over and the controller
    // idle (sample: the latest record, or null when none is known).
    bool endWithChain(const JobSample *sample);
    void startRecord(const QString &checksum);
    void checkRecording();
    double now() const { return m_clock.nsecsElapsed() / 1e9; }

    ControllerSession *m_session;
    JobHistory *m_history;
    QElapsedTimer m_clock;
    QPointer<PartChain> m_chain;
    bool m_chainOver = false;   // the chain has ended; the run ends once the controller is idle
    bool m_armed = false;
    bool m_preparing = false;
    bool m_stopBeforeReady = false;
    unsigned m_generation = 0;
    QString m_program;
    QVector<ProgramRow> m_rows;
    QString m_expected;         // checksum the rows must compile to
    bool m_checkChecksum = false;
    bool m_withoutPath = false;
    bool m_followsPath = false;
    QString m_notFollowed;
    double m_startSeconds = 0;
    QDateTime m_startedUtc;
    std::function<void()> m_buildHook;
    QVector<JobSample> m_waiting;   // records that came while the path was built
    std::unique_ptr<JobTracker> m_tracker;
    qint64 m_historyId = -1;
    bool m_notRecordedSaid = false;
    int m_notedRow = -1;
    double m_notedAt = 0;
};

Q_DECLARE_METATYPE(JobTracker::Outcome)

#endif
