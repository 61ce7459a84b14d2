#ifndef DXFBATCHWORKER_H
#define DXFBATCHWORKER_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs jobs one after another, in the order they are posted, on a thread of
// its own, so that a large import can index and write while it reads and
// orders. At most a few jobs wait: post() waits while the thread is that
// far behind, which keeps the memory they hold bounded.
//
// A job that runs out of memory stops the worker: the jobs still waiting
// are dropped and finish() says so. Where no thread can be started, jobs
// run in line, inside post().
class DxfBatchWorker
{
public:
    // name: the thread's name as debuggers show it (15 characters at most).
    DxfBatchWorker(const char *name, size_t maxWaiting);
    // Drops the waiting jobs and waits for the one that runs.
    ~DxfBatchWorker();

    DxfBatchWorker(const DxfBatchWorker &) = delete;
    DxfBatchWorker &operator=(const DxfBatchWorker &) = delete;

    // False, without running the job, once the worker stopped.
    bool post(std::function<void()> job);
    // Waits until every posted job ran. False when the worker was abandoned
    // or a job ran out of memory.
    bool finish();
    // Drops the waiting jobs and waits for the one that runs.
    void abandon();

private:
    void run(const char *name);
    void stop(bool abandon);
    // Runs a job; false when it ran out of memory.
    static bool runJob(const std::function<void()> &job);

    const size_t m_maxWaiting;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_waiting;
    bool m_closing = false;
    bool m_stopped = false;  // abandoned, or a job ran out of memory
};

#endif
