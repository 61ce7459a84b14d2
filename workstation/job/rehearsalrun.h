#ifndef REHEARSALRUN_H
#define REHEARSALRUN_H

#include "jobpath.h"
#include "programrow.h"
#include "rowcheck.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// What a rehearsal runs and how.
struct RehearsalSetup
{
    QVector<ProgramRow> rows;
    JobPath::Point start{};              // where the simulated axes stand
    // Soft limits as the controller's parameters hold them; off unless set
    // (an axis whose maximum is not above its minimum has none).
    std::array<int32_t, 3> softLimitMax{};
    std::array<int32_t, 3> softLimitMin{};
    std::array<int32_t, 3> homeTime{60, 60, 60};
    double speedFactor = 1;              // 1-50 × real time; 0: as fast as the host can
    double tolerance = 0.05;             // off the preview's path beyond this
    double timeLimit = 0;                // simulated seconds; 0: 4 × the model's time + 60
    double reportSeconds = 0.05;         // wall time between progress reports

    void setSoftLimits(const int32_t max[3], const int32_t min[3]);
};

struct RehearsalReport
{
    enum class End { Completed, Cancelled, TimeLimit, NotRun };

    struct LimitHit
    {
        int row = -1;
        int axis = 0;
        bool positive = true;
        double position = 0;
    };
    // A stretch where the run leaves the preview's path.
    struct Departure
    {
        int row = -1;             // the last row matched before it
        JobPath::Point at{};      // where it left
        double distance = 0;      // the largest distance from the path
    };

    End end = End::NotRun;
    QString error;
    double runSeconds = 0;        // simulated time until the program ended and the axes stood
    double modelSeconds = 0;      // the preview's estimate
    double wallSeconds = 0;
    QVector<LimitHit> limitHits;
    QVector<RowCheck::Problem> refusedRows;
    QVector<Departure> departures;
    QVector<JobPath::Point> path; // the positions run through

    bool clean() const { return end == End::Completed && limitHits.isEmpty() && refusedRows.isEmpty() && departures.isEmpty(); }
    // One line per finding, for the operator.
    QStringList findings() const;
};

// Runs a program on the simulator's core library in the calling thread,
// without any connection: the simulated controller executes the compiled
// records from the start position, its status is read every 10 ms of
// simulated time and matched against the preview's path (JobTracker), and
// every 1 ms step is checked for soft limits met. Nothing reaches a machine.
class RehearsalRun
{
public:
    struct Progress
    {
        double simulatedSeconds = 0;
        double modelSeconds = 0;
        int row = -1;
        QVector<JobPath::Point> newPoints;   // the path since the last report
    };
    using Sink = std::function<void(const Progress &)>;

    // cancel: checked every step; sink: called every reportSeconds of wall
    // time (may be empty).
    static RehearsalReport run(const RehearsalSetup &setup, const std::atomic<bool> *cancel = nullptr,
                               const Sink &sink = Sink());
};

#endif
