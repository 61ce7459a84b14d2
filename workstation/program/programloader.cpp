/*
 * Reads and writes program files on a thread made for each run, and reports back through queued
 * calls on the loader's own thread. Both start methods refuse while a thread is set, create a
 * fresh cancel flag and pass the work to run(). Rows, progress and the closing finished() are
 * posted in that order of occurrence, so finished() comes after the batches. A run is over for the
 * loader when the thread's own end has been handled, not when finished() is emitted.
 */
#include "programloader.h"

#include "programstorefile.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

ProgramLoader::ProgramLoader(QObject *parent) : QObject(parent)
{
    // Lets the pointer type of the row signal travel through queued connections.
    qRegisterMetaType<std::shared_ptr<ProgramRowStore>>("std::shared_ptr<ProgramRowStore>");
}

ProgramLoader::~ProgramLoader()
{
    // The thread's function uses this object, so it has to end before the object goes. Later
    // deletion by run()'s handler can't be relied on here, as that handler goes with the loader.
    if (m_thread != nullptr) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

// Sets the flag and returns without waiting; the loader stays busy until the thread has ended.
// Before the first run there is no flag to set.
void ProgramLoader::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void ProgramLoader::run(QThread *thread)
{
    m_thread = thread;
    // Connected before the start, so that even a very short run is noticed. A slot on finished()
    // still finds m_thread set, because this handler is queued after it.
    QObject::connect(thread, &QThread::finished, this, [this, thread]() {
        if (m_thread == thread)
            m_thread = nullptr;
        thread->deleteLater();
    });
    thread->start();
}

bool ProgramLoader::startReading(const QString &path)
{
    if (m_thread != nullptr)
        return false;
    // A new flag for each run: batches of an earlier run keep looking at their own.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    run(QThread::create([this, path, cancel]() {
        // Progress at most every 50 ms: the window has better things to do.
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        ProgramStoreFile::ReadResult result = ProgramStoreFile::read(
            path,
            [this, cancel](ProgramRowStore &&rows) {
                // Moved into shared storage, so the queued call passes a pointer along instead of
                // copying rows.
                auto batch = std::make_shared<ProgramRowStore>(std::move(rows));
                QMetaObject::invokeMethod(this, [this, batch, cancel]() {
                    // Looked at again on delivery, so that batches still queued when cancel() is
                    // called are dropped.
                    if (!cancel->load())
                        emit rowsRead(batch);
                }, Qt::QueuedConnection);
            },
            [this, &sinceProgress](qint64 done, qint64 total) {
                // The last report, with done equal to total, passes whatever the time, so the
                // display can reach its end.
                if (sinceProgress.elapsed() < 50 && done < total)
                    return;
                sinceProgress.restart();
                QMetaObject::invokeMethod(this, [this, done, total]() { emit progress(done, total); },
                                          Qt::QueuedConnection);
            },
            cancel.get());
        // Rows left in the result go out as one last batch, just before finished().
        auto rest = std::make_shared<ProgramRowStore>(std::move(result.rows));
        const bool cancelled = cancel->load();
        const bool opened = result.opened;
        const QString error = result.error;
        const QStringList problems = result.problems;
        QMetaObject::invokeMethod(this, [this, rest, opened, error, problems, cancelled]() {
            if (!cancelled && !rest->isEmpty())
                emit rowsRead(rest);
            emit finished(opened && !cancelled, cancelled, error, problems);
        }, Qt::QueuedConnection);
    }));
    return true;
}

bool ProgramLoader::startWriting(const QString &path, ProgramRowStore rows)
{
    if (m_thread != nullptr)
        return false;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    // Owned by the thread's function from here on, so the rows outlive this call.
    auto store = std::make_shared<ProgramRowStore>(std::move(rows));
    run(QThread::create([this, path, store, cancel]() {
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        QString error;
        const bool ok = ProgramStoreFile::write(
            path, *store, &error,
            [this, &sinceProgress](qint64 done, qint64 total) {
                if (sinceProgress.elapsed() < 50 && done < total)
                    return;
                sinceProgress.restart();
                QMetaObject::invokeMethod(this, [this, done, total]() { emit progress(done, total); },
                                          Qt::QueuedConnection);
            },
            cancel.get());
        const bool cancelled = cancel->load();
        QMetaObject::invokeMethod(this, [this, ok, cancelled, error]() {
            emit finished(ok && !cancelled, cancelled, error, QStringList());
        }, Qt::QueuedConnection);
    }));
    return true;
}
