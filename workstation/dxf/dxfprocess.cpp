#include "dxfprocess.h"

#include "dxfcanonicalstream.h"
#include "dxfconversionthread.h"
#include "dxfextent.h"
#include "dxfreader.h"
#include "dxftotrx.h"

#include <dl_dxf.h>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <cmath>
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
        ok = DxfCanonicalStream::read(path, m_reader, &m_readError, options.cancel,
                                      DxfCanonicalStream::PlainGeometry::Observer);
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

void DxfProcess::applyImportSettings(DxfToTrx *converter, double travelHeight, double workHeight)
{
    for (int axis = 0; axis < 3; ++axis)
        converter->setAxisPara(axis, 50, 200, 200);
    converter->setLinePara(80, 200, 200);
    converter->setArcPara(3, 30, 200, 200);
    converter->setZPara(float(travelHeight), float(workHeight));
}

QString DxfProcess::programNameProblem(const QString &trxPath, QString *shorterPath)
{
    const QFileInfo info(trxPath);
    const QString name = info.completeBaseName();
    const QLatin1String suffix(".elo");
    const int bytes = (name + suffix).toUtf8().size();
    if (bytes <= kNameSlotBytes)
        return QString();
    if (shorterPath) {
        // Whole characters (a surrogate pair stays together) until the
        // slot is full.
        QString shorter;
        for (int i = 0; i < name.size(); ++i) {
            const int width = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
            const QString next = shorter + name.mid(i, width);
            if ((next + suffix).toUtf8().size() > kNameSlotBytes)
                break;
            shorter = next;
            i += width - 1;
        }
        shorter = shorter.trimmed();
        *shorterPath = info.dir().filePath(shorter + QLatin1Char('.') + info.suffix());
    }
    return tr("Program name %1 is too long for the controller: %2 bytes in UTF-8 with \".elo\", at most %3")
        .arg(name)
        .arg(bytes)
        .arg(kNameSlotBytes);
}

QRectF DxfProcess::extent(const DxfObj *objs, int count)
{
    DxfExtent e;
    for (int i = 0; i < count; ++i)
        e.add(objs[i]);
    return e.rect();
}

QRectF DxfProcess::extent(const DxfPackedList &objs)
{
    DxfExtent e;
    for (const DxfPackedObj &o : objs)
        e.add(o.unpack());
    return e.rect();
}

void DxfProcess::forEachLastObject(const std::function<void(const DxfObj &)> &visit) const
{
    const auto give = [&](DxfObj o) {
        if (m_lastUnusable && !DxfToTrx::isConvertible(o))
            return;
        if (!m_lastShift.isNull())
            o = shifted(o, m_lastShift);
        visit(o);
    };
    if (!m_lastArranged.isEmpty()) {
        for (const DxfObj &o : m_lastArranged)
            give(o);
        return;
    }
    for (const DxfPackedObj &packed : m_lastPacked) {
        DxfObj o = packed.unpack();
        o.completeEnds();
        give(o);
    }
}

QPointF DxfProcess::placementShift(const QRectF &extent, const DxfImportOptions &options)
{
    // A drawing with no extent (QRectF()) has its corner and centre at the
    // origin: only the offset moves it.
    QPointF shift(options.offsetX, options.offsetY);
    switch (options.placement) {
    case DxfImportOptions::Placement::LowerLeft:
        shift -= extent.topLeft();  // y grows upwards: top() is the lowest y
        break;
    case DxfImportOptions::Placement::Centre:
        shift -= extent.center();
        break;
    case DxfImportOptions::Placement::World:
        break;
    }
    return shift;
}

DxfObj DxfProcess::shifted(const DxfObj &o, const QPointF &shift)
{
    DxfObj r = o;
    const double dx = shift.x(), dy = shift.y();
    r.x1 += dx;
    r.y1 += dy;
    r.x2 += dx;
    r.y2 += dy;
    if (o.type == DxfObjType::Arc || o.type == DxfObjType::Circle) {
        r.cx += dx;
        r.cy += dy;
    }
    return r;
}

QVector<DxfImportMessage> DxfProcess::importDrawing(const QString &dxfPath, const QString &trxPath,
                                                    DxfToTrx *converter,
                                                    const DxfImportOptions &options)
{
    QVector<DxfImportMessage> messages;
    m_lastRowCount = -1;
    m_lastCancelled = false;
    m_lastOutsideLimits = false;
    m_lastPacked = DxfPackedList();
    m_lastArranged = DxfObjList();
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

    converter->setFilePath(trxPath);
    applyImportSettings(converter, options.travelHeight, options.workHeight);
    const bool reorders = options.reordersPath();
    DxfObjList arranged;
    int leadsLeftOut = 0;
    int vanished = 0;
    const bool placing = options.placement != DxfImportOptions::Placement::World
        || options.offsetX != 0 || options.offsetY != 0;
    // The box of the path the tool cuts: the drawing's objects whatever
    // order they are cut in, or the contours as arranged (kerf, leads and
    // tabs included). The placement moves that box, and its size tells
    // which coordinates are no more than rounding left over from a zero (as
    // drawn, a box that holds the drawing serves for that).
    QRectF cutBox;
    double size = 0;
    if (reorders) {
        // The contours need the whole path before the first row.
        m_reader->sortObj();
        DxfContours contours(m_reader->queue());
        clearLists();
        DxfContours::Cutting cutting;
        cutting.parts = options.parts;
        cutting.direction = options.direction;
        cutting.kerf = options.kerf;
        cutting.leadIn = options.leadIn;
        cutting.leadOut = options.leadOut;
        cutting.leadArc = options.leadArc;
        cutting.tabs = options.tabs;
        cutting.tabWidth = options.tabWidth;
        arranged = contours.arranged(cutting);
        leadsLeftOut = contours.leadsLeftOut();
        vanished = contours.vanished();
        cutBox = extent(arranged.constData(), arranged.size());
        size = std::max(cutBox.width(), cutBox.height());
    } else if (placing) {
        cutBox = extent(m_reader->packedObjects());
        size = std::max(cutBox.width(), cutBox.height());
    } else {
        DxfExtent covering;
        for (const DxfPackedObj &o : m_reader->packedObjects())
            covering.addCovering(o.unpack());
        size = covering.size();
    }
    const QPointF shift = placing ? placementShift(cutBox, options) : QPointF();
    converter->setShift(shift.x(), shift.y());
    converter->setDrawingSize(size);
    converter->setFollowPath(reorders);
    int rows = -1;
    int unusable = 0;
    bool stopped = false;
    {
        // The rows are written on a thread of their own: without cutting
        // options while the ordering still places the objects.
        const int total = reorders ? arranged.size() : m_reader->packedObjects().size();
        DxfConversionThread conversion(converter, total);
        int placed = 0;
        const auto hand = [&](const DxfObj *objs, int count) {
            conversion.hand(objs, count);
            placed += count;
            if (options.progress) {
                const qint64 share = static_cast<qint64>(placed) * (kSortEnd - kReadShare) / std::max(1, total);
                options.progress(kReadShare + static_cast<int>(share));
            }
            return !isCancelled(options);
        };
        if (!reorders) {
            m_reader->sortObj(hand);
        } else {
            for (int from = 0; from < arranged.size(); from += DxfReader::kPlacedBatch) {
                if (!hand(arranged.constData() + from,
                          std::min(DxfReader::kPlacedBatch, arranged.size() - from)))
                    break;
            }
        }
        // Once the rows are complete the import counts as done, whatever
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

    // What the operator should know before the program replaces anything.
    QStringList warnings;
    bool leavesLimits = false;
    if (rows > kMaxProgramRows) {
        warnings.append(tr("%1 rows: more than one compiled program holds (65,536); it will be compiled in parts")
                            .arg(rows));
    }
    if (rows >= 0 && !options.softLimits.isNull() && !options.allowOutsideLimits) {
        const QRectF limits = options.softLimits.normalized();
        const QRectF moves = converter->movesExtent();
        // Closed at the edges: a move right onto a limit stays inside.
        leavesLimits = !moves.isNull()
            && (moves.left() < limits.left() || moves.right() > limits.right()
                || moves.top() < limits.top() || moves.bottom() > limits.bottom());
        if (leavesLimits) {
            warnings.append(tr("The program would leave the machine's soft limits "
                               "(X %1 to %2, Y %3 to %4; its moves reach X %5 to %6, Y %7 to %8)")
                                .arg(limits.left())
                                .arg(limits.right())
                                .arg(limits.top())
                                .arg(limits.bottom())
                                .arg(moves.left())
                                .arg(moves.right())
                                .arg(moves.top())
                                .arg(moves.bottom()));
        }
    }
    bool write = rows >= 0;
    if (write && !warnings.isEmpty()) {
        if (options.confirmWrite)
            write = options.confirmWrite(warnings);
        else
            write = !leavesLimits;  // nobody to ask: the limits hold
    }
    if (rows >= 0 && !write) {
        converter->discardRows();
        clearLists();
        if (cancelled())
            return messages;
        m_lastOutsideLimits = leavesLimits;
        for (const QString &warning : warnings)
            messages.append({warning, true});
        messages.append({tr("Nothing written: %1").arg(trxPath), true});
        return messages;
    }
    if (rows >= 0 && !converter->commitRows())
        rows = -1;

    // Objects whose numbers cannot be written as program values were left
    // out of the program; the others keep their cutting order.
    // They are kept as they are held and unpacked only when asked for
    // (forEachLastObject()).
    DxfPackedList packed;
    if (!options.reordersPath() && m_reader)
        packed = m_reader->packedQueue();
    const int placedObjects = options.reordersPath() ? arranged.size() : packed.size();
    clearLists();

    if (unusable > 0) {
        messages.append(
            {tr("DXF objects with coordinates out of range not imported: %1").arg(unusable), true});
    }
    if (placedObjects - unusable <= 0)
        messages.append({tr("No point, line, arc or circle in DXF: %1").arg(dxfPath), true});
    if (vanished > 0)
        messages.append({tr("Contours that vanish under the kerf offset, not cut: %1").arg(vanished), true});
    if (leadsLeftOut > 0)
        messages.append({tr("Leads with no room on the scrap side left out: %1").arg(leadsLeftOut), true});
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
    // Told once more with the outcome, unless they were asked already.
    if (!options.confirmWrite) {
        for (const QString &warning : warnings)
            messages.append({warning, true});
    }
    const QString nameProblem = programNameProblem(trxPath);
    if (!nameProblem.isEmpty())
        messages.append({nameProblem, true});
    m_lastRowCount = rows;
    m_lastPacked = std::move(packed);
    m_lastArranged = std::move(arranged);
    m_lastShift = shift;
    m_lastUnusable = unusable > 0;
    if (options.progress)
        options.progress(100);
    messages.append(
        {tr("DXF Convert Success, File Path：%1  Rows：%2").arg(trxPath).arg(rows), false});
    return messages;
}
