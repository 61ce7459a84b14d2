/*
 * Runs path calculations on a pool thread and hands the outcome back to the owner's thread. A
 * start method fills a job, and run() cancels the previous job, remembers the new one and queues
 * it. The pool thread works on the job's path and posts a queued call. That call compares the job
 * with the remembered one before it emits a result. Both threads share the job's control block,
 * while the remembered job itself is touched on the owner's side.
 */
#include "pathworker.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcPathWorker, "trx.pathworker", QtWarningMsg)
#define TRACE qCDebug(lcPathWorker).noquote() << QStringLiteral("[pathworker:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)
} // namespace

// Held by the worker object and by the queued task together, so that a cancelled job stays alive
// until its task has seen the flag and returned.
struct PathWorker::Job
{
    ProgramPath::Control control;
    std::shared_ptr<const ProgramRowSource> rows;
    ProgramPath path;   // the base of an update; the result
    ProgramPath::Point start{};
    bool whole = true;
    quint64 update = 0;   // the update's number
    int first = 0;
    int oldCount = 0;
    int newCount = 0;
};

PathWorker::PathWorker(QObject *parent) : QObject(parent)
{
    // With a single thread, queued tasks run one after another: a new job starts once the
    // cancelled one before it has returned.
    m_pool.setMaxThreadCount(1);
    // The thread stays for the next edit a while, then goes.
    m_pool.setExpiryTimeout(10000);
}

PathWorker::~PathWorker()
{
    // The order matters: the flag stops the running task, clear() drops those not yet started, and
    // the wait keeps this object alive while a task may still use it.
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

void PathWorker::cancel()
{
    if (m_job)
        m_job->control.cancelled.store(true);
    // Forgetting the job makes isBusy() false at once and lets the comparison in run() reject a
    // result that is already on its way.
    m_job.reset();
}

double PathWorker::progress() const
{
    if (!m_job)
        return 0.0;
    const int todo = m_job->control.rowsToDo.load(std::memory_order_relaxed);
    const int done = m_job->control.rowsDone.load(std::memory_order_relaxed);
    // A build of no rows has nothing to divide by and reports 0. With 50 of 200 rows done the
    // share is 0.25.
    return todo > 0 ? std::min(1.0, double(done) / todo) : 0.0;
}

void PathWorker::startBuild(std::shared_ptr<const ProgramRowSource> rows, const ProgramPath::Point &start)
{
    auto job = std::make_shared<Job>();
    job->rows = std::move(rows);
    job->start = start;
    job->control.rowsToDo.store(job->rows->rowCount());
    run(std::move(job));
}

quint64 PathWorker::startUpdate(std::shared_ptr<const ProgramRowSource> rows, ProgramPath base, int first,
                                int oldCount, int newCount)
{
    auto job = std::make_shared<Job>();
    job->rows = std::move(rows);
    job->path = std::move(base);
    job->whole = false;
    job->update = ++m_updates;
    job->first = first;
    job->oldCount = oldCount;
    job->newCount = newCount;
    // At least 1, so that an edit at the very end, with no rows after it, doesn't leave progress()
    // with a zero divisor.
    job->control.rowsToDo.store(std::max(1, job->rows->rowCount() - first));
    const quint64 update = job->update;
    run(std::move(job));
    return update;
}

void PathWorker::run(std::shared_ptr<Job> job)
{
    cancel();
    m_job = job;
    TRACE << (job->whole ? "build" : "update") << "rows" << job->rows->rowCount() << "from" << job->first;
    m_pool.start([this, job]() {
        QElapsedTimer took;
        took.start();
        bool done;
        bool intact = false;   // a cancelled update's base as it was
        if (job->whole) {
            done = job->path.build(*job->rows, job->start, &job->control);
        } else {
            const int baseRows = job->path.rowCount();
            done = job->path.rowsReplaced(*job->rows, job->first, job->oldCount, job->newCount, &job->control,
                                          nullptr) == ProgramPath::Outcome::Done;
            // A base that had no rows counts as lost, since there is nothing worth returning.
            intact = !done && baseRows > 0 && job->path.rowCount() == baseRows;
        }
        job->rows.reset();
        TRACE << (done ? "done in" : "cancelled after") << took.elapsed() << "ms";
        if (!done) {
            if (job->whole)
                return;
            // The base goes back to whoever handed it over.
            ProgramPath base = intact ? std::move(job->path) : ProgramPath();
            job->path = ProgramPath();
            const quint64 update = job->update;
            QMetaObject::invokeMethod(
                this,
                [this, update, intact, base = std::move(base)]() mutable {
                    if (!intact) {
                        emit baseLost(update);
                        return;
                    }
                    const ProgramPath returned = std::move(base);
                    emit baseReturned(update, returned);
                },
                Qt::QueuedConnection);
            return;
        }
        // Only the result crosses back: nothing here keeps a share of it, so
        // that the window's thread changes it without copying.
        ProgramPath result = std::move(job->path);
        job->path = ProgramPath();
        QMetaObject::invokeMethod(
            this,
            [this, job, path = std::move(result)]() mutable {
                if (m_job != job)
                    return;   // cancelled meanwhile
                // Cleared before the signal, so that a slot finds the worker idle and may start
                // new work.
                m_job.reset();
                const ProgramPath delivered = std::move(path);
                emit finished(delivered);
            },
            Qt::QueuedConnection);
    });
}

void PathWorker::discard(ProgramPath &&path)
{
    // Queued behind the work under way, so the path is freed once the thread gets to it.
    m_pool.start([dropped = std::move(path)]() mutable { dropped = ProgramPath(); });
}
