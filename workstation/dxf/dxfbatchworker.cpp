/*
 * Feeds a bounded queue to one thread. One condition variable serves both sides: the thread waits
 * on it for work, and post() for room. m_closing lets the queue drain before the thread ends,
 * while m_stopped ends it with the remaining jobs dropped.
 */
#include "dxfbatchworker.h"

#include <QLoggingCategory>

#include <new>
#include <system_error>
#include <utility>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcDxfBatchWorker, "trx.dxfbatchworker", QtWarningMsg)

#define DXFBATCHWORKER_TRACE() \
    qCDebug(lcDxfBatchWorker).noquote() << QStringLiteral("[dxfbatchworker:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

DxfBatchWorker::DxfBatchWorker(const char *name, size_t maxWaiting)
    : m_maxWaiting(maxWaiting)
{
    try {
        m_thread = std::thread([this, name]() { run(name); });
    } catch (const std::system_error &e) {
        DXFBATCHWORKER_TRACE() << name << "has no thread, jobs run in line:" << e.what();
    }
}

DxfBatchWorker::~DxfBatchWorker()
{
    stop(true);
}

// Only bad_alloc is turned into a result. Another exception leaves run() and terminates the
// program, so jobs must handle their own.
bool DxfBatchWorker::runJob(const std::function<void()> &job)
{
    try {
        job();
        return true;
    } catch (const std::bad_alloc &) {
        DXFBATCHWORKER_TRACE() << "out of memory, the worker stops";
        return false;
    }
}

void DxfBatchWorker::run(const char *name)
{
    pthread_setname_np(pthread_self(), name);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this]() { return m_stopped || m_closing || !m_waiting.empty(); });
            // When closing, the thread leaves only once the queue is empty, so finish() loses no
            // job.
            if (m_stopped || m_waiting.empty())
                return;
            // The job runs outside the lock, so post() can add more meanwhile. With maxWaiting 2,
            // three jobs can exist: one running, two waiting.
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        m_changed.notify_all();  // room for one more
        const bool ok = runJob(job);
        if (!ok) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
            m_waiting.clear();
        }
        // After a failure this wakes a post() still waiting for room, which then returns false.
        m_changed.notify_all();
        if (!ok)
            return;
    }
}

bool DxfBatchWorker::post(std::function<void()> job)
{
    // Without a thread nothing else touches the flags, so no lock is needed.
    if (!m_thread.joinable()) {
        if (m_stopped)
            return false;
        m_stopped = !runJob(job);
        return !m_stopped;
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this]() { return m_stopped || m_waiting.size() < m_maxWaiting; });
        if (m_stopped)
            return false;
        m_waiting.push_back(std::move(job));
    }
    m_changed.notify_all();
    return true;
}

void DxfBatchWorker::stop(bool abandon)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        if (abandon) {
            m_stopped = true;
            m_waiting.clear();
        }
    }
    m_changed.notify_all();
    // The test allows repeated calls, such as the destructor's after finish().
    if (m_thread.joinable())
        m_thread.join();
}

bool DxfBatchWorker::finish()
{
    stop(false);
    return !m_stopped;
}

void DxfBatchWorker::abandon()
{
    stop(true);
}
