#ifndef DXFCONVERSIONTHREAD_H
#define DXFCONVERSIONTHREAD_H

#include "dxfbatchworker.h"
#include "dxfobj.h"

#include <QMutex>
#include <QVector>

class DxfToTrx;

// Writes program rows for objects handed to it while they are still being
// ordered, on a thread of its own, so that the ordering and the writing of
// a large drawing run side by side.
//
// Objects whose numbers cannot be written as program values are passed over
// and counted. The objects handed in are copied (a few batches at most wait
// for the thread).
class DxfConversionThread
{
public:
    // Starts the converter's rows (DxfToTrx::beginRows()); its file path and
    // settings must be set already. expectedObjects, when known, lets the
    // rows be sized at once.
    explicit DxfConversionThread(DxfToTrx *converter, int expectedObjects = 0);

    // Queues objects in cutting order; waits while the thread is well behind.
    void hand(const DxfObj *objs, int count);
    // Converts the rest and ends the rows (DxfToTrx::endRows()): rows of
    // the program, or -1 when they could not be written aside (or memory
    // ran out on the way). The file itself is written by
    // DxfToTrx::commitRows().
    int finish();
    // Stops and drops the rows.
    void abandon();

    // Objects passed over so far (all of them once finish() returned).
    int unusable() const { return m_unusable; }

private:
    void convert(const DxfObj *objs, int count);

    DxfToTrx *m_converter;
    int m_unusable = 0;
    QMutex m_spareMutex;
    QVector<DxfObjList> m_spare;  // emptied batches, for reuse
    // Last, so that it stops before the rest goes.
    DxfBatchWorker m_worker;
};

#endif
