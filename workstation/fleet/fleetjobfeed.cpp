/*
 * Turns a job panel's signals into the model's job cells. When both texts are empty the job is
 * cleared; otherwise jobOf adds what the panel's monitor, run record and part chain know, and the
 * result goes to setJob. m_runs remembers each controller's last run, so repeated signals of one
 * run don't read the history again.
 */
#include "fleetjobfeed.h"

#include "jobhistory.h"
#include "jobmonitor.h"
#include "partchain.h"
#include "programjobpanel.h"
#include "programpage.h"

FleetJobFeed::FleetJobFeed(FleetModel *model, QObject *parent) : QObject(parent), m_model(model) {}

void FleetJobFeed::watch(int id, ProgramJobPanel *panel)
{
    if (!panel)
        return;
    m_model->setViewOpen(id, true);
    connect(panel, &ProgramJobPanel::jobStatus, this, [this, id, panel](const QString &progress, const QString &timeLeft) {
        if (progress.isEmpty() && timeLeft.isEmpty())
            m_model->clearJob(id);
        else
            m_model->setJob(id, jobOf(id, panel, progress, timeLeft));
    });
    // destroyed is emitted from the QObject destructor, when the panel's own part is already gone,
    // so the handler works from the id alone.
    connect(panel, &QObject::destroyed, this, [this, id] {
        m_runs.remove(id);
        m_model->setViewOpen(id, false);
        m_model->clearJob(id);
    });
}

FleetModel::Job FleetJobFeed::jobOf(int id, const ProgramJobPanel *panel, const QString &progress, const QString &timeLeft)
{
    FleetModel::Job job;
    job.progress = progress;
    job.timeLeft = timeLeft;
    const JobMonitor *monitor = panel->monitor();
    const JobTracker *tracker = monitor ? monitor->tracker() : nullptr;
    if (tracker && monitor->followsPath()) {
        job.percent = tracker->percentDone();
        if (!tracker->isOver())
            job.secondsLeft = tracker->secondsLeft();
    }
    // The run's own record names its program; without a history the
    // program chosen for Start is the best knowledge.
    const qint64 run = monitor ? monitor->historyId() : -1;
    if (run >= 0 && m_history && m_history->isOpen()) {
        QPair<qint64, QString> &known = m_runs[id];
        if (known.first != run)
            known = qMakePair(run, m_history->run(run).program);
        job.program = known.second;
    } else {
        job.program = panel->page()->programToStart();
    }
    // A chain counts only if it runs on this panel's session and its first part bears the job's
    // program name. currentPart counts from 0: 2 in a chain of five gives part 3 of 5.
    const PartChain *chain = panel->page()->partChain();
    if (chain && chain->session() == panel->session() && chain->currentPart() >= 0 && !chain->parts().isEmpty()
        && QString::fromUtf8(chain->parts().first().name) == job.program) {
        job.part = chain->currentPart() + 1;
        job.parts = chain->parts().size();
    }
    return job;
}
