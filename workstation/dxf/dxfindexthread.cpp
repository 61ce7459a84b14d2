#include "dxfindexthread.h"

#include <QLoggingCategory>

#include <new>
#include <system_error>
#include <utility>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcDxfIndexThread, "trx.dxfindexthread", QtWarningMsg)

#define DXFINDEXTHREAD_TRACE() \
    qCDebug(lcDxfIndexThread).noquote() << QStringLiteral("[dxfindexthread:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

DxfIndexThread::DxfIndexThread(int expectedObjects)
    : m_index(std::make_unique<DxfEndIndex>())
{
    try {
        m_index->reserve(expectedObjects);
    } catch (const std::bad_alloc &) {
        // Only a guess: the index then grows as it goes.
    }
    try {
        m_thread = std::thread([this]() { run(); });
        m_threaded = true;
    } catch (const std::system_error &e) {
        // No thread to be had: the objects are indexed as they are handed in.
        DXFINDEXTHREAD_TRACE() << "no thread, indexing in line:" << e.what();
    }
}

DxfIndexThread::~DxfIndexThread()
{
    stop(true);
}

void DxfIndexThread::run()
{
    pthread_setname_np(pthread_self(), "dxf index");
    for (;;) {
        std::vector<DxfObj> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this]() { return m_abandoned || m_closing || !m_waiting.empty(); });
            if (m_abandoned || m_waiting.empty())
                return;
            batch = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        try {
            for (const DxfObj &o : batch)
                m_index->add(o);
        } catch (const std::bad_alloc &) {
            // The reader builds the index itself once the drawing is in.
            DXFINDEXTHREAD_TRACE() << "out of memory, index dropped";
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_abandoned = true;
            m_waiting.clear();
            m_index.reset();
            m_changed.notify_all();
            return;
        }
        batch.clear();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_spare.push_back(std::move(batch));
        }
        m_changed.notify_all();
    }
}

void DxfIndexThread::hand(const DxfObj *objs, int count)
{
    if (count <= 0)
        return;
    if (!m_threaded) {
        for (int k = 0; k < count; ++k)
            m_index->add(objs[k]);
        return;
    }
    std::vector<DxfObj> batch;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this]() { return m_abandoned || m_waiting.size() < kMaxWaiting; });
        if (m_abandoned)
            return;
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    batch.assign(objs, objs + count);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(std::move(batch));
    }
    m_changed.notify_all();
}

void DxfIndexThread::stop(bool abandon)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        if (abandon)
            m_abandoned = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::unique_ptr<DxfEndIndex> DxfIndexThread::finish()
{
    stop(false);
    if (m_abandoned || !m_index)
        return nullptr;
    m_index->seal();
    return std::move(m_index);
}
