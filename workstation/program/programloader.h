#ifndef PROGRAMLOADER_H
#define PROGRAMLOADER_H

#include "programrowstore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// Reads or writes one program file on a thread of its own, so that the
// window stays responsive with millions of rows. Reading hands the rows over
// in batches as they are read (the first one small: the table shows its
// first screen at once); both report progress and can be cancelled. Every
// signal arrives on the thread that owns the loader.
class ProgramLoader : public QObject
{
    Q_OBJECT
public:
    explicit ProgramLoader(QObject *parent = nullptr);
    // Cancels what is running and waits for it.
    ~ProgramLoader() override;

    // One job at a time; false while one runs.
    bool startReading(const QString &path);
    // Writes rows (a frozen copy: the rows may be edited meanwhile) to path.
    bool startWriting(const QString &path, ProgramRowStore rows);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void rowsRead(std::shared_ptr<ProgramRowStore> rows);
    // Reading: bytes of the file; writing: rows.
    void progress(qint64 done, qint64 total);
    // ok false: the file could not be read or written, or the job was
    // cancelled (cancelled true); error says why.
    void finished(bool ok, bool cancelled, const QString &error, const QStringList &problems);

private:
    void run(QThread *thread);

    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

#endif
