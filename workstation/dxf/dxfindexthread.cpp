/*
 * Passes copied batches to a single worker that alone touches the index between construction and
 * finish(), and circulates the emptied batch buffers through a locked spare list.
 */
#include "dxfindexthread.h"

#include <new>
#include <utility>

DxfIndexThread::DxfIndexThread(int expectedObjects)
    : m_index(std::make_unique<DxfEndIndex>()), m_worker("dxf index", 4)
{
    try {
        m_index->reserve(expectedObjects);
    } catch (const std::bad_alloc &) {
        // Only a guess: the index then grows as it goes.
    }
}

void DxfIndexThread::hand(const DxfPackedObj *objs, int count)
{
    if (count <= 0)
        return;
    std::vector<DxfPackedObj> batch;
    {
        // Held only to take a buffer, so the worker can return one while this thread copies;
        // clear() keeps a buffer's capacity, which saves allocations.
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    batch.assign(objs, objs + count);
    m_worker.post([this, batch = std::move(batch)]() mutable {
        for (const DxfPackedObj &o : batch)
            m_index->add(o.unpack());
        batch.clear();
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        m_spare.push_back(std::move(batch));
    });
}

std::unique_ptr<DxfEndIndex> DxfIndexThread::finish()
{
    if (!m_worker.finish())
        return nullptr;
    m_index->seal();
    // Gives the index away, so nothing may be handed in afterwards.
    return std::move(m_index);
}
