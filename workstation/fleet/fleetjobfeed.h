#ifndef FLEETJOBFEED_H
#define FLEETJOBFEED_H

#include "fleetmodel.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

class JobHistory;
class ProgramJobPanel;

// Hands the fleet the jobs the device views watch: each view's job panel
// says when its job cells change (ProgramJobPanel::jobStatus, what the
// status dock shows); the feed adds what the panel's watch knows at that
// moment (percent and seconds left as numbers, the program, the part of a
// program run in parts) and sets the controller's job cells. Nothing is
// asked of the controller. A closed view clears them.
class FleetJobFeed : public QObject
{
    Q_OBJECT
public:
    explicit FleetJobFeed(FleetModel *model, QObject *parent = nullptr);

    // Where the runs are recorded (may be null): a run's program is read
    // from its record once.
    void setHistory(JobHistory *history) { m_history = history; }
    // Follows the job panel of controller id's device view until the
    // panel is destroyed.
    void watch(int id, ProgramJobPanel *panel);

    // The job cells of a panel now, from its texts and its watch.
    FleetModel::Job jobOf(int id, const ProgramJobPanel *panel, const QString &progress, const QString &timeLeft);

private:
    FleetModel *m_model;
    JobHistory *m_history = nullptr;
    // Per controller: the run last read from the history and its program.
    QHash<int, QPair<qint64, QString>> m_runs;
};

#endif
