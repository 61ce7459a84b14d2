#ifndef DXFIMPORTJOB_H
#define DXFIMPORTJOB_H

#include "dxfpreviewgeometry.h"
#include "dxfprocess.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

class QThread;

// Runs one DXF import at a time on a thread of its own, so that the thread
// that starts it stays free: read, order, convert and write as DxfProcess
// does for a fresh converter (the same bytes as dxf2trx), then the preview's
// geometry. Progress and the end come as signals in the job's own thread.
class DxfImportJob : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QVector<DxfImportMessage> messages;
        int rows = -1;  // rows written, -1 when nothing was written
        bool cancelled = false;
        // Nothing written: the program would leave the soft limits.
        bool outsideLimits = false;
        QString dxfPath;
        QString trxPath;
        // Only when the program was written.
        std::shared_ptr<const DxfPreviewGeometry> preview;
    };

    explicit DxfImportJob(QObject *parent = nullptr);
    // Cancels a running import and waits for its thread.
    ~DxfImportJob() override;

    // Starts importing dxfPath into trxPath; false (and nothing started) while
    // an import runs.
    bool start(const QString &dxfPath, const QString &trxPath,
               double chordTolerance = DxfImportOptions().chordTolerance);
    // The same with the cutting options (their cancel and progress are the
    // job's own).
    bool start(const QString &dxfPath, const QString &trxPath, const DxfImportOptions &options);
    // Asks the running import to stop; it then writes nothing. finished()
    // still follows.
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

    // The outcome of the last import, once finished() came.
    const Result &result() const { return m_result; }

signals:
    // 0..100; only when the value changes.
    void progress(int percent);
    void finished();

private:
    void threadDone();

    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<Result> m_running;
    Result m_result;
};

#endif
