#ifndef REHEARSAL_H
#define REHEARSAL_H

#include "rehearsalrun.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// "Rehearse": a RehearsalRun on a thread of its own, so the user interface
// goes on while it runs. Progress, the path as it grows and the report come
// back as signals in the thread that owns the object; cancel() ends the run
// at its next step. Nothing is sent to a controller.
class Rehearsal : public QObject
{
    Q_OBJECT
public:
    explicit Rehearsal(QObject *parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~Rehearsal() override;

    // False (and nothing starts) while a run is going.
    bool start(const RehearsalSetup &setup);
    void cancel();
    bool isRunning() const { return m_running; }
    const RehearsalReport &lastReport() const { return m_report; }

signals:
    void progress(double simulatedSeconds, double modelSeconds, int row);
    void pathGrown(const QVector<JobPath::Point> &points);
    void finished(const RehearsalReport &report);

private:
    void join();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_running = false;
    RehearsalReport m_report;
};

#endif
