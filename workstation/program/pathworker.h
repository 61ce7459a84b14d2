#ifndef PATHWORKER_H
#define PATHWORKER_H

#include "programpath.h"
#include "programrowsource.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

// Works a program's path out on a thread of its own, one piece of work at a
// time: a whole path from rows, or a path brought up to date after an edit
// (from the edited rows on; what comes before them is kept). Starting new
// work cancels the work under way, whose result is never delivered. The
// result arrives through finished() on the thread the worker lives in.
class PathWorker : public QObject
{
    Q_OBJECT
public:
    explicit PathWorker(QObject *parent = nullptr);
    // Cancels the work under way and waits for it to stop (it checks every
    // few hundred rows).
    ~PathWorker() override;

    // The whole path of rows, starting at start.
    void startBuild(std::shared_ptr<const ProgramRowSource> rows, const ProgramPath::Point &start);
    // base (worked out from earlier rows) brought up to date with rows, in
    // which the oldCount rows of base's rows from first were replaced by
    // newCount rows. A base shared with the caller is copied when the worker
    // changes it; one handed over (moved) is changed where it lies. If the
    // update is cancelled before it changed anything, its base comes back
    // through baseReturned(), otherwise baseLost() says it is gone; both
    // name the update by the number returned here.
    quint64 startUpdate(std::shared_ptr<const ProgramRowSource> rows, ProgramPath base, int first, int oldCount,
                        int newCount);
    void cancel();

    bool isBusy() const { return m_job != nullptr; }
    // The share of the current work done, 0 to 1 (0 when there is none).
    double progress() const;
    // Lets go of a path on the worker's thread (freeing a large path takes
    // a while).
    void discard(ProgramPath &&path);

signals:
    void finished(const ProgramPath &path);
    void baseReturned(quint64 update, const ProgramPath &base);
    void baseLost(quint64 update);

private:
    struct Job;
    void run(std::shared_ptr<Job> job);

    QThreadPool m_pool;
    std::shared_ptr<Job> m_job;
    quint64 m_updates = 0;
};

#endif
