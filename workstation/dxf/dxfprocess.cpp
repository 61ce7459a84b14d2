#include "dxfprocess.h"

#include "dxfcanonicalstream.h"
#include "dxfconversionthread.h"
#include "dxfreader.h"
#include "dxftotrx.h"

#include <dl_dxf.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcDxfProcess, "trx.dxfprocess", QtWarningMsg)

#define DXFPROCESS_TRACE() \
    qCDebug(lcDxfProcess).noquote() << QStringLiteral("[dxfprocess:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
// Share of the progress that reading the drawing takes, and where the
// ordering (with the writing beside it) ends.
constexpr int kReadShare = 80;
constexpr int kSortEnd = 95;
// Objects reserved ahead at most (the block expansion refuses more anyway).
constexpr qint64 kMaxObjectsReserved = 5000000;

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

bool isCancelled(const DxfImportOptions &options)
{
    return options.cancel && options.cancel->load();
}
}  // namespace

DxfProcess::DxfProcess() = default;

DxfProcess::~DxfProcess()
{
    delete m_reader;
}

QString DxfProcess::outputPathFor(const QString &dxfPath)
{
    static const QLatin1String dxf(".dxf");
    if (dxfPath.endsWith(dxf, Qt::CaseInsensitive))
        return dxfPath.left(dxfPath.size() - dxf.size()) + QLatin1String(".trx");
    return dxfPath + QLatin1String(".trx");
}

bool DxfProcess::readDxf(const QString &path, const DxfImportOptions &options)
{
    delete m_reader;
    m_reader = new DxfReader(options.chordTolerance);
    m_readError.clear();
    const qint64 size = std::max<qint64>(1, QFileInfo(path).size());
    // The smallest line of a drawing takes some 50 bytes; the room is only
    // taken up as far as objects come, so a generous guess costs nothing.
    m_reader->reserve(static_cast<int>(std::min<qint64>(size / 48, kMaxObjectsReserved)));
    if (options.progress) {
        // Reading takes most of an import's time.
        const auto progress = options.progress;
        m_reader->setMonitor(options.cancel, [progress, size](qint64 bytes) {
            progress(static_cast<int>(std::min<qint64>(bytes, size) * kReadShare / size));
        });
    } else {
        m_reader->setMonitor(options.cancel, nullptr);
    }
    bool ok = false;
    {
        // dxflib switches the process's locale while it reads; one read at a
        // time, so that no two reads restore each other's locale.
        static QMutex readLock;
        QMutexLocker locker(&readLock);
        // dxflib is given the drawing's groups as checked by our own reader
        // (ASCII or binary), never the file itself.
        ok = DxfCanonicalStream::read(path, m_reader, &m_readError, options.cancel);
    }
    if (!ok) {
        DXFPROCESS_TRACE() << "cannot read" << path << m_readError;
        m_reader->clearLists();
        return false;
    }
    if (!m_reader->finish()) {
        m_readError = m_reader->error();
        return false;
    }
    if (options.progress)
        options.progress(kReadShare);
    return !isCancelled(options);
}

bool DxfProcess::openDxf(const QString &path, const DxfImportOptions &options)
{
    if (!readDxf(path, options))
        return false;
    m_reader->sortObj();
    return true;
}

DxfObjList DxfProcess::getQueue() const
{
    return m_reader ? m_reader->queue() : DxfObjList();
}

QMap<QString, int> DxfProcess::skippedKinds() const
{
    return m_reader ? m_reader->skippedKinds() : QMap<QString, int>();
}

void DxfProcess::clearLists()
{
    if (m_reader)
        m_reader->clearLists();
}

void DxfProcess::applyImportSettings(DxfToTrx *converter)
{
    for (int axis = 0; axis < 3; ++axis)
        converter->setAxisPara(axis, 50, 200, 200);
    converter->setLinePara(80, 200, 200);
    converter->setArcPara(3, 30, 200, 200);
    converter->setZPara(6, 10);
}

QVector<DxfImportMessage> DxfProcess::importDrawing(const QString &dxfPath, const QString &trxPath,
                                                    DxfToTrx *converter,
                                                    const DxfImportOptions &options)
{
    QVector<DxfImportMessage> messages;
    m_lastRowCount = -1;
    m_lastCancelled = false;
    m_lastObjects.clear();
    DXFPROCESS_TRACE() << "import" << dxfPath << "into" << trxPath;
    if (!converter)
        return messages;
    const auto cancelled = [&]() {
        if (!isCancelled(options))
            return false;
        clearLists();
        m_lastCancelled = true;
        messages = {{tr("DXF import cancelled, nothing written: %1").arg(dxfPath), true}};
        return true;
    };

    // A folder or a file that cannot be read is no drawing; the reader
    // library would report it as an empty one.
    const QFileInfo info(dxfPath);
    if (!info.isFile() || !info.isReadable() || !readDxf(dxfPath, options)) {
        if (cancelled())
            return messages;
        if (m_readError.isEmpty())
            messages.append({tr("Open DXF Fail: %1").arg(dxfPath), true});
        else
            messages.append({tr("Open DXF Fail: %1 (%2)").arg(dxfPath, m_readError), true});
        return messages;
    }
    const QMap<QString, int> skipped = skippedKinds();

    // The rows are written on a thread of their own while the ordering
    // places the objects.
    converter->setFilePath(trxPath);
    applyImportSettings(converter);
    int rows = -1;
    int unusable = 0;
    bool stopped = false;
    {
        DxfConversionThread conversion(converter, m_reader->objList().size());
        const int total = std::max(1, m_reader->objList().size());
        int placed = 0;
        m_reader->sortObj([&](const DxfObj *objs, int count) {
            conversion.hand(objs, count);
            placed += count;
            if (options.progress) {
                const qint64 share = static_cast<qint64>(placed) * (kSortEnd - kReadShare) / total;
                options.progress(kReadShare + static_cast<int>(share));
            }
            return !isCancelled(options);
        });
        // Once the file is written the import counts as done, whatever
        // arrives later.
        stopped = isCancelled(options);
        if (stopped) {
            conversion.abandon();
        } else {
            rows = conversion.finish();
            unusable = conversion.unusable();
        }
    }
    if (stopped && cancelled())
        return messages;

    // Objects whose numbers cannot be written as program values were left
    // out of the program; the others keep their cutting order.
    DxfObjList queue = getQueue();
    clearLists();
    if (unusable > 0) {
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [](const DxfObj &o) { return !DxfToTrx::isConvertible(o); }),
                    queue.end());
    }

    if (unusable > 0) {
        messages.append(
            {tr("DXF objects with coordinates out of range not imported: %1").arg(unusable), true});
    }
    if (queue.isEmpty())
        messages.append({tr("No point, line, arc or circle in DXF: %1").arg(dxfPath), true});
    if (!skipped.isEmpty()) {
        QStringList parts;
        for (auto it = skipped.constBegin(); it != skipped.constEnd(); ++it)
            parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
        messages.append({tr("DXF entities not imported: %1").arg(parts.join(QLatin1String(", "))),
                         true});
    }
    if (rows < 0) {
        messages.append({tr("Write Program Fail: %1").arg(trxPath), true});
        return messages;
    }
    m_lastRowCount = rows;
    m_lastObjects = queue;
    if (options.progress)
        options.progress(100);
    messages.append(
        {tr("DXF Convert Success, File Path：%1  Rows：%2").arg(trxPath).arg(rows), false});
    return messages;
}
