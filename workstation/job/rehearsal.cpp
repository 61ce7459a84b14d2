/*
 * Runs one rehearsal at a time on a worker thread and hands its results back through queued calls,
 * so the signals are emitted, and m_running and m_report change, in the object's own thread. The
 * cancel flag is the state both threads share.
 */
#include "rehearsal.h"

#include <QMetaObject>
#include <QPointer>

Rehearsal::Rehearsal(QObject *parent) : QObject(parent) {}

Rehearsal::~Rehearsal()
{
    cancel();
    join();
}

void Rehearsal::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void Rehearsal::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

bool Rehearsal::start(const RehearsalSetup &setup)
{
    if (m_running)
        return false;
    join();
    m_running = true;
    // A new flag for each run, so a cancel() of an earlier one does not end this one.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancelFlag = m_cancel;
    m_thread = std::thread([this, setup, cancelFlag] {
        auto sink = [this](const RehearsalRun::Progress &p) {
            QMetaObject::invokeMethod(
                this,
                [this, p] {
                    if (!p.newPoints.isEmpty())
                        emit pathGrown(p.newPoints);
                    emit progress(p.simulatedSeconds, p.modelSeconds, p.row);
                },
                Qt::QueuedConnection);
        };
        const RehearsalReport report = RehearsalRun::run(setup, cancelFlag.get(), sink);
        QMetaObject::invokeMethod(
            this,
            [this, report] {
                // Posting this call was the worker's last step, so the join is short.
                join();
                m_running = false;
                m_report = report;
                emit finished(report);
            },
            Qt::QueuedConnection);
    });
    return true;
}
