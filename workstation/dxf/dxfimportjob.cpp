/*
 * Hands one import to a worker thread and brings its outcome back to the thread the job lives in,
 * which needs a running event loop for that. start() creates a shared Result that the worker alone
 * fills, while progress and the question before writing travel back as queued calls. The worker
 * then blocks until confirmWrite() or a cancel releases it. Once the thread ends, threadDone()
 * waits for it, moves the Result into m_result and only then emits finished(), so result() is
 * never read while the worker writes.
 */
#include "dxfimportjob.h"

#include "dxftotrx.h"
#include "programrowstore.h"

#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <chrono>

Q_LOGGING_CATEGORY(lcDxfImportJob, "trx.dxfimportjob", QtWarningMsg)

#define DXFIMPORTJOB_TRACE() \
    qCDebug(lcDxfImportJob).noquote() << QStringLiteral("[dxfimportjob:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

DxfImportJob::DxfImportJob(QObject *parent)
    : QObject(parent)
{
}

DxfImportJob::~DxfImportJob()
{
    // The worker's callbacks use this object, so it must outlive the thread. Setting the flag
    // first also ends a wait for an answer, which would otherwise block here.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool DxfImportJob::start(const QString &dxfPath, const QString &trxPath, double chordTolerance)
{
    DxfImportOptions options;
    options.chordTolerance = chordTolerance;
    return start(dxfPath, trxPath, options);
}

bool DxfImportJob::start(const QString &dxfPath, const QString &trxPath,
                         const DxfImportOptions &given)
{
    // m_thread stays set until threadDone() has run, so a start is refused even when the thread
    // has ended but its end is not yet delivered.
    if (m_thread)
        return false;
    m_cancel = false;
    auto result = std::make_shared<Result>();
    result->dxfPath = dxfPath;
    result->trxPath = trxPath;
    m_running = result;
    std::atomic<bool> *cancel = &m_cancel;
    auto lastPercent = std::make_shared<std::atomic<int>>(-1);
    DxfImportOptions chosen = given;
    // The caller's cancel and progress are dropped here, and its confirmWrite is replaced in the
    // worker.
    chosen.cancel = nullptr;
    chosen.progress = nullptr;
    {
        // Clears an answer given while no import was waiting, which would otherwise settle this
        // import's question unasked.
        std::lock_guard<std::mutex> lock(m_answerLock);
        m_answer = -1;
    }
    const int keepRows = m_keepRows;
    m_thread = QThread::create([this, result, cancel, chosen, lastPercent, keepRows]() {
        DxfImportOptions options = chosen;
        options.cancel = cancel;
        options.progress = [this, lastPercent](int percent) {
            // Starting from -1 lets a first 0 through: 0, 0, 1 is signalled as 0, 1.
            if (lastPercent->exchange(percent) == percent)
                return;
            // Delivered in the job's thread; dropped if the job is gone.
            QMetaObject::invokeMethod(this, [this, percent]() { emit progress(percent); },
                                      Qt::QueuedConnection);
        };
        options.confirmWrite = [this, cancel](const QStringList &warnings) {
            QMetaObject::invokeMethod(
                this, [this, warnings]() { emit writeConfirmationNeeded(warnings); },
                Qt::QueuedConnection);
            // An answer that arrives before this lock is taken is not lost, since the loop tests
            // m_answer before it waits. cancel() does not notify, so the 50 ms limit is what gets
            // it noticed.
            std::unique_lock<std::mutex> lock(m_answerLock);
            // Cancel (also the job going away) ends the wait with a no.
            while (m_answer < 0 && !cancel->load())
                m_answered.wait_for(lock, std::chrono::milliseconds(50));
            const bool write = m_answer == 1 && !cancel->load();
            m_answer = -1;
            return write;
        };
        DxfProcess process;
        DxfToTrx converter;
        converter.setKeepRows(keepRows);
        result->messages = process.importDrawing(result->dxfPath, result->trxPath, &converter, options);
        result->rows = process.lastRowCount();
        result->cancelled = process.lastCancelled();
        result->outsideLimits = process.lastOutsideLimits();
        if (result->rows >= 0 && converter.hasKeptRows())
            result->programRows = std::make_shared<ProgramRowStore>(converter.takeKeptRows());
        if (result->rows >= 0) {
            // The drawing and the program read back a piece at a time: a
            // large import is not held twice over for its preview.
            auto preview = std::make_shared<DxfPreviewGeometry>();
            process.forEachLastObject([&preview](const DxfObj &o) { preview->addDrawing(o); });
            QFile program(result->trxPath);
            if (program.open(QIODevice::ReadOnly))
                preview->readProgram(program);
            preview->finish();
            result->preview = std::move(preview);
        }
    });
    m_thread->setObjectName(QStringLiteral("DXF import"));
    // Connected before the thread starts, so that even a very short import reports its end.
    connect(m_thread, &QThread::finished, this, &DxfImportJob::threadDone, Qt::QueuedConnection);
    DXFIMPORTJOB_TRACE() << "import" << dxfPath << "into" << trxPath;
    m_thread->start(QThread::LowPriority);
    return true;
}

void DxfImportJob::cancel()
{
    if (m_thread)
        m_cancel = true;
}

void DxfImportJob::confirmWrite(bool write)
{
    std::lock_guard<std::mutex> lock(m_answerLock);
    m_answer = write ? 1 : 0;
    m_answered.notify_all();
}

void DxfImportJob::threadDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    // Cleared before finished() is emitted, so that a slot on that signal can start the next
    // import.
    m_thread = nullptr;
    m_result = std::move(*m_running);
    m_running.reset();
    DXFIMPORTJOB_TRACE() << "done, rows" << m_result.rows << "cancelled" << m_result.cancelled;
    emit finished();
}
