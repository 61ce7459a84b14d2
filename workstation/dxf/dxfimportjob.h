#ifndef DXFIMPORTJOB_H
#define DXFIMPORTJOB_H

#include "dxfpreviewgeometry.h"
#include "dxfprocess.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class ProgramRowStore;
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
        // The program's rows as written, when it was small enough to keep
        // them (see setKeepRows()); null otherwise.
        std::shared_ptr<ProgramRowStore> programRows;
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

    // Imports started from now on keep the rows of a program of at most
    // this many rows in Result::programRows (0: none kept).
    void setKeepRows(int maxRows) { m_keepRows = maxRows; }
    // The last result's rows, handed over once (null when none were kept).
    std::shared_ptr<ProgramRowStore> takeProgramRows() { return std::move(m_result.programRows); }
    // The answer to writeConfirmationNeeded(): write the program or not.
    void confirmWrite(bool write);

    // The outcome of the last import, once finished() came.
    const Result &result() const { return m_result; }

signals:
    // 0..100; only when the value changes.
    void progress(int percent);
    // The import's program is complete but would hold more rows than one
    // compiled program or leave the soft limits: nothing is written until
    // confirmWrite() answers (the import waits for it, or for cancel()).
    void writeConfirmationNeeded(const QStringList &warnings);
    void finished();

private:
    void threadDone();

    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<Result> m_running;
    Result m_result;
    int m_keepRows = 0;
    // The answer the import waits for.
    std::mutex m_answerLock;
    std::condition_variable m_answered;
    int m_answer = -1;  // -1: none yet, 0: no, 1: write
};

#endif
