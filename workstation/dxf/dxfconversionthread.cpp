/*
 * Passes objects from the ordering to the converter in batches on a worker thread. hand() fills a
 * used batch or a new one; the worker converts it and puts it back under the mutex.
 */
#include "dxfconversionthread.h"

#include "dxftotrx.h"

#include <algorithm>

DxfConversionThread::DxfConversionThread(DxfToTrx *converter, int expectedObjects)
    : m_converter(converter), m_worker("dxf rows", 2)
{
    m_converter->beginRows(expectedObjects);
}

void DxfConversionThread::convert(const DxfObj *objs, int count)
{
    // Runs of objects that can be written go to the converter in one piece.
    int from = 0;
    // With object 2 of 0 to 3 unusable, 0 and 1 go out together, then 3 after the loop; a run may
    // be empty.
    for (int k = 0; k < count; ++k) {
        if (DxfToTrx::isConvertible(objs[k]))
            continue;
        m_converter->appendObjects(objs + from, k - from);
        ++m_unusable;
        from = k + 1;
    }
    m_converter->appendObjects(objs + from, count - from);
}

void DxfConversionThread::hand(const DxfObj *objs, int count)
{
    if (count <= 0)
        return;
    DxfObjList batch;
    {
        QMutexLocker lock(&m_spareMutex);
        if (!m_spare.isEmpty())
            batch = m_spare.takeLast();
    }
    batch.resize(count);
    std::copy(objs, objs + count, batch.begin());
    m_worker.post([this, batch = std::move(batch)]() mutable {
        convert(batch.constData(), batch.size());
        QMutexLocker lock(&m_spareMutex);
        m_spare.append(std::move(batch));
    });
}

int DxfConversionThread::finish()
{
    // The worker finishes first, so that endRows() does not run beside a convert().
    return m_worker.finish() ? m_converter->endRows() : -1;
}

void DxfConversionThread::abandon()
{
    m_worker.abandon();
    m_converter->discardRows();
}
