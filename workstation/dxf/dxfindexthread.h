#ifndef DXFINDEXTHREAD_H
#define DXFINDEXTHREAD_H

#include "dxfbatchworker.h"
#include "dxfendindex.h"
#include "dxfobj.h"

#include <memory>
#include <mutex>
#include <vector>

// Builds the end-point index of a drawing's objects on a thread of its own
// while the drawing is still being read, so that the ordering can begin as
// soon as the last object is in.
class DxfIndexThread
{
public:
    // expectedObjects, when known, lets the index make room at once.
    explicit DxfIndexThread(int expectedObjects = 0);

    // Copies the next objects, in list order, for the index; waits while the
    // thread is well behind.
    void hand(const DxfPackedObj *objs, int count);
    // Waits until everything handed in is indexed and returns the sealed
    // index (numbered in the order the objects were handed in); null when
    // memory ran out on the way.
    std::unique_ptr<DxfEndIndex> finish();

private:
    std::unique_ptr<DxfEndIndex> m_index;
    std::mutex m_spareMutex;
    std::vector<std::vector<DxfPackedObj>> m_spare;  // emptied batches, for reuse
    // Last, so that it stops before the rest goes.
    DxfBatchWorker m_worker;
};

#endif
