#ifndef DXFPROCESS_H
#define DXFPROCESS_H

#include "dxfcontours.h"
#include "dxfobj.h"
#include "machineprofile.h"
#include "programparts.h"

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class DxfReader;
class DxfToTrx;

// One line for the operator about an import.
struct DxfImportMessage
{
    QString text;
    bool error = false;
};

// How an import runs.
struct DxfImportOptions
{
    // Ellipses, splines and curves that do not stay round are cut as lines
    // that keep within this distance of the curve (drawing units).
    double chordTolerance = 0.01;
    // Polled while the import runs; once set, the import stops and writes
    // nothing. The import may run on another thread than the one that sets it.
    const std::atomic<bool> *cancel = nullptr;
    // Called now and then, on the importing thread, with 0..100.
    std::function<void(int)> progress;

    // Contours, holes first: inner contours before the contour that holds
    // them, deepest first, the parts in the ordering's order.
    bool parts = false;
    // Which way round contours run; with anything but Keep (or parts) arcs
    // and circles are cut the way the path runs them.
    DxfContours::Direction direction = DxfContours::Direction::Keep;
    // Kerf, leads and tabs (see DxfContours::Cutting).
    double kerf = 0;
    double leadIn = 0, leadOut = 0;
    bool leadArc = false;
    int tabs = 0;
    double tabWidth = 0;

    // Where the drawing lands on the machine: as drawn, or placed by the
    // box of the path the tool cuts (kerf, leads and tabs included, arcs by
    // the part of the circle they sweep): its lower-left corner at the
    // origin, or its centre there; then moved by the offset.
    enum class Placement
    {
        World,
        LowerLeft,
        Centre,
    };
    Placement placement = Placement::World;
    double offsetX = 0, offsetY = 0;

    // The heights the tool travels and cuts at, from the machine profile
    // (travel below work: +Z points down into the work).
    double travelHeight = MachineProfile::DefaultTravelHeight;
    double workHeight = MachineProfile::DefaultWorkHeight;

    // The machine's soft limits in X and Y (null: not known). A program
    // whose moves (every X/Y position its rows reach, leads, kerf, tabs and
    // placement included) would leave them is not written unless allowed
    // or confirmed; the import then tells so
    // (DxfProcess::lastOutsideLimits()).
    QRectF softLimits;
    bool allowOutsideLimits = false;

    // Asked on the importing thread once the program's rows are complete
    // and before anything is written, with what the operator should know
    // first: more rows than one compiled program holds, moves beyond the
    // soft limits. False: nothing is written. Without it a program that
    // leaves the soft limits is not written, and the rest is only told.
    std::function<bool(const QStringList &warnings)> confirmWrite;

    // True when the cuts are rearranged from the ordering's path.
    bool reordersPath() const
    {
        return parts || direction != DxfContours::Direction::Keep || kerf > 0 || leadIn > 0
            || leadOut > 0 || tabs > 0;
    }
};

// Drives one DXF import: read, order, convert, write.
class DxfProcess : public QObject
{
public:
    DxfProcess();
    ~DxfProcess() override;

    // The program file written for a drawing: ".dxf" (any case) replaced by
    // ".trx", any other name gets ".trx" appended.
    static QString outputPathFor(const QString &dxfPath);

    // Reads dxfPath, orders it, converts it with converter into trxPath
    // (overwriting it) and returns what the operator should be told. When the
    // drawing cannot be read nothing is written and the converter is not
    // touched.
    // A cancelled import writes nothing and tells so in its one message.
    QVector<DxfImportMessage> importDrawing(const QString &dxfPath, const QString &trxPath,
                                            DxfToTrx *converter,
                                            const DxfImportOptions &options = DxfImportOptions());

    // Rows of the program written by the last importDrawing(), or -1 when it
    // wrote none.
    int lastRowCount() const { return m_lastRowCount; }
    // True when the last importDrawing() was cancelled.
    bool lastCancelled() const { return m_lastCancelled; }
    // True when the last importDrawing() wrote nothing because the program
    // would leave the soft limits (and nobody agreed to it).
    bool lastOutsideLimits() const { return m_lastOutsideLimits; }
    // Hands over, one at a time, the objects in world coordinates and
    // cutting order that the last importDrawing() wrote (none when it wrote
    // nothing), without a list of them all.
    void forEachLastObject(const std::function<void(const DxfObj &)> &visit) const;

    // Reads a drawing with a new reader (releasing the previous one) and
    // orders what it collected. False when the file could not be read, its
    // block references could not be expanded (readError() tells why) or the
    // read was cancelled.
    bool openDxf(const QString &path, const DxfImportOptions &options = DxfImportOptions());
    // Why the last openDxf() failed, for the operator; empty when there is
    // nothing more to say than that the file could not be read.
    QString readError() const { return m_readError; }
    // A copy of the ordered objects of the last read; empty before any read.
    DxfObjList getQueue() const;
    // Entity kinds of the last read that were not imported, with their counts.
    QMap<QString, int> skippedKinds() const;
    // Empties the reader's lists.
    void clearLists();

    // The converter settings every import uses.
    static void applyImportSettings(DxfToTrx *converter,
                                    double travelHeight = MachineProfile::DefaultTravelHeight,
                                    double workHeight = MachineProfile::DefaultWorkHeight);

    // The controller stores a program under the file name "<name>.elo" in
    // a slot of this many bytes (UTF-8), and one compiled program holds at
    // most kMaxProgramRows rows (a longer one is compiled in parts).
    static constexpr int kNameSlotBytes = ProgramParts::SlotBytes;
    static constexpr int kMaxProgramRows = 65536;
    // Why the program written at trxPath could not be stored on the
    // controller under its name; empty when it can. *shorterPath, when
    // given, gets the same path with the name cut short to fit.
    static QString programNameProblem(const QString &trxPath, QString *shorterPath = nullptr);

    // The extent in XY of the objects (arcs by the part of the circle they
    // cover, objects beyond the float range left out); a null rectangle for
    // none.
    static QRectF extent(const DxfObj *objs, int count);
    static QRectF extent(const DxfPackedList &objs);
    // The shift the placement asks for, given the extent of the cut path.
    static QPointF placementShift(const QRectF &extent, const DxfImportOptions &options);
    // o moved by the shift in XY.
    static DxfObj shifted(const DxfObj &o, const QPointF &shift);

private:
    // openDxf() without the ordering.
    bool readDxf(const QString &path, const DxfImportOptions &options);

    DxfReader *m_reader = nullptr;
    int m_lastRowCount = -1;
    bool m_lastCancelled = false;
    bool m_lastOutsideLimits = false;
    QString m_readError;
    // What forEachLastObject() hands over: the ordering's objects as held, or
    // those the contours arranged; the placement's shift; whether objects
    // that could not be written are to be left out.
    DxfPackedList m_lastPacked;
    DxfObjList m_lastArranged;
    QPointF m_lastShift;
    bool m_lastUnusable = false;
};

#endif
