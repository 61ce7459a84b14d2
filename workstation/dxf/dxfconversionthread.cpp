#include "dxfconversionthread.h"

#include "dxftotrx.h"

#include <QLoggingCategory>

#include <new>
#include <system_error>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcDxfConversionThread, "trx.dxfconversionthread", QtWarningMsg)

#define DXFCONVERSIONTHREAD_TRACE() \
    qCDebug(lcDxfConversionThread).noquote() << QStringLiteral("[dxfconversionthread:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

DxfConversionThread::DxfConversionThread(DxfToTrx *converter, int expectedObjects)
    : m_converter(converter)
{
    m_converter->beginRows(expectedObjects);
    try {
        m_thread = std::thread([this]() { run(); });
        m_threaded = true;
    } catch (const std::system_error &e) {
        // No thread to be had: the objects are written as they are handed in.
        DXFCONVERSIONTHREAD_TRACE() << "no thread, converting in line:" << e.what();
    }
}

DxfConversionThread::~DxfConversionThread()
{
    stop(true);
}

void DxfConversionThread::convert(const DxfObj *objs, int count)
{
    // Runs of objects that can be written go to the converter in one piece.
    int from = 0;
    for (int k = 0; k < count; ++k) {
        if (DxfToTrx::isConvertible(objs[k]))
            continue;
        m_converter->appendObjects(objs + from, k - from);
        ++m_unusable;
        from = k + 1;
    }
    m_converter->appendObjects(objs + from, count - from);
}

void DxfConversionThread::run()
{
    pthread_setname_np(pthread_self(), "dxf rows");
    for (;;) {
        std::pair<const DxfObj *, int> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this]() { return m_abandoned || m_closing || !m_waiting.empty(); });
            if (m_abandoned || m_waiting.empty())
                return;
            batch = m_waiting.front();
        }
        try {
            convert(batch.first, batch.second);
        } catch (const std::bad_alloc &) {
            DXFCONVERSIONTHREAD_TRACE() << "out of memory, nothing written";
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_abandoned = true;
            m_waiting.clear();
            m_changed.notify_all();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.pop_front();
        }
        m_changed.notify_all();
    }
}

void DxfConversionThread::hand(const DxfObj *objs, int count)
{
    if (count <= 0)
        return;
    if (!m_threaded) {
        convert(objs, count);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this]() { return m_abandoned || m_waiting.size() < kMaxWaiting; });
    if (m_abandoned)
        return;
    m_waiting.emplace_back(objs, count);
    lock.unlock();
    m_changed.notify_all();
}

void DxfConversionThread::stop(bool abandon)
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

int DxfConversionThread::finish()
{
    stop(false);
    return m_abandoned ? -1 : m_converter->finishRows();
}

void DxfConversionThread::abandon()
{
    stop(true);
}
