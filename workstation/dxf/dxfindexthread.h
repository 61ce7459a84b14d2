#ifndef DXFINDEXTHREAD_H
#define DXFINDEXTHREAD_H

#include "dxfendindex.h"
#include "dxfobj.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Builds the end-point index of a drawing's objects on a thread of its own
// while the drawing is still being read, so that the ordering can begin as
// soon as the last object is in.
class DxfIndexThread
{
public:
    // expectedObjects, when known, lets the index make room at once.
    explicit DxfIndexThread(int expectedObjects = 0);
    // Stops and drops the index if finish() was not called.
    ~DxfIndexThread();

    DxfIndexThread(const DxfIndexThread &) = delete;
    DxfIndexThread &operator=(const DxfIndexThread &) = delete;

    // Copies the next objects, in list order, for the index; waits while the
    // thread is well behind.
    void hand(const DxfObj *objs, int count);
    // Waits until everything handed in is indexed and returns the sealed
    // index (numbered in the order the objects were handed in).
    std::unique_ptr<DxfEndIndex> finish();

private:
    void run();
    void stop(bool abandon);

    static constexpr size_t kMaxWaiting = 8;

    std::unique_ptr<DxfEndIndex> m_index;
    std::thread m_thread;
    bool m_threaded = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<DxfObj>> m_waiting;
    std::vector<std::vector<DxfObj>> m_spare;  // emptied batches, for reuse
    bool m_closing = false;
    bool m_abandoned = false;
};

#endif
