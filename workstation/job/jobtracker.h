#ifndef JOBTRACKER_H
#define JOBTRACKER_H

#include "jobpath.h"
#include "jobsample.h"

#include <QString>
#include <QVector>

#include <array>
#include <memory>

// Follows a running program from the controller's status records: where the
// tool is on the program's path and in which row, the path it travelled,
// how far the job has got, how long it has run and how long it still needs,
// and how it ended.
//
// The path must be built from the controller's position when the program
// was started. A record's position is matched to the nearest place on the
// path at or after the last match (JobPath::follow), within the distance
// the tool can have covered since then, so the matched row never goes back
// except by a loop of the run order. A record off the path keeps the last
// match and says how far off it is.
//
// Time left is the model's time from the matched place to the end, scaled
// by the rate observed so far (time run over model time done) once the
// model time done passes a second.
//
// Outcome. Starting until a record shows the program running (automatic
// mode); Running or Paused while it runs. When the program has left
// automatic mode and every axis stands still, the job is over:
//  - Failed when an axis stood at a soft limit while the program ran;
//  - Finished when the tool is at the end of the path;
//  - Stopped otherwise (by the operator after stopRequested(), or from
//    elsewhere);
// also Failed when the program is not seen running within the start time,
// and by fail().
class JobTracker
{
public:
    enum class Outcome { Starting, Running, Paused, Finished, Stopped, Failed };

    struct Settings
    {
        double tolerance = 0.5;      // controller units
        double startTimeout = 5;     // seconds for the program to show as running
        // False: the rows run are not known (the path is empty); the tool is
        // not matched and a run that ends without a stop or a limit counts
        // as finished.
        bool followPath = true;
        // A program run in parts: the program leaving automatic mode ends a
        // part, not the job, which goes on (matched over the whole program)
        // until endAs() ends it.
        bool endedByCaller = false;
    };

    explicit JobTracker(std::shared_ptr<const JobPath> path);
    JobTracker(std::shared_ptr<const JobPath> path, const Settings &settings);

    // The program was started at `seconds` (the clock of the samples).
    void start(double seconds);
    void update(const JobSample &sample);
    // The operator asked for a stop: an end short of the path is "stopped".
    void stopRequested();
    // Ends the job as failed (the link was closed, the session ended).
    void fail(const QString &reason, double seconds);
    // Ends the run as outcome, even one already over: a program run in parts
    // ends with its chain, which may stop or fail after a part finished.
    void endAs(Outcome outcome, const QString &reason, double seconds) { finish(outcome, reason, seconds); }

    const JobPath &path() const { return *m_path; }
    Outcome outcome() const { return m_outcome; }
    bool isOver() const;
    // Why it ended, for the operator (empty while it runs or when finished).
    QString reason() const { return m_reason; }
    static QString outcomeText(Outcome outcome);

    // The program row the tool is in (-1 before the first match); the
    // furthest row reached; the row count when finished.
    int row() const { return m_row; }
    JobPath::Place place() const { return m_place; }
    bool hasMatch() const { return m_matched; }
    JobPath::Point position() const { return m_position; }
    bool onPath() const { return m_onPath; }
    double offPathDistance() const { return m_offPath; }
    // Positions since the start, one kept each time the tool has moved a
    // quarter of the tolerance.
    const QVector<JobPath::Point> &travelled() const { return m_travelled; }

    // 0-100; -1 for an endless program.
    double percentDone() const;
    double secondsRun() const;
    // -1 when not known (endless program, not started).
    double secondsLeft() const;
    double modelSecondsDone() const;
    // The axis (0-2) and side of the first soft limit met, or -1.
    int limitAxis() const { return m_limitAxis; }
    bool limitPositive() const { return m_limitPositive; }

private:
    void finish(Outcome outcome, const QString &reason, double seconds);
    void match(const JobSample &sample);

    std::shared_ptr<const JobPath> m_path;
    Settings m_settings;
    Outcome m_outcome = Outcome::Starting;
    QString m_reason;
    bool m_started = false;
    bool m_stopRequested = false;
    bool m_seenRunning = false;
    double m_startSeconds = 0;
    double m_lastSeconds = 0;
    double m_endSeconds = -1;
    double m_lastMatchSeconds = 0;
    double m_lastSpeed = 0;
    double m_topSpeed = 0;
    JobPath::Place m_place;
    bool m_matched = false;
    int m_row = -1;
    JobPath::Point m_position{};
    bool m_onPath = true;
    double m_offPath = 0;
    QVector<JobPath::Point> m_travelled;
    int m_limitAxis = -1;
    bool m_limitsSeen = false;
    std::array<uint32_t, 3> m_limitsAtStart{};
    bool m_limitPositive = false;
};

#endif
