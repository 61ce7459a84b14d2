#ifndef DXFREADER_H
#define DXFREADER_H

#include "dxfblocks.h"
#include "dxfflattener.h"
#include "dxfindexthread.h"
#include "dxfobj.h"
#include "dxfplaingroups.h"
#include "dxfshape.h"

#include <dl_creationadapter.h>

#include <QMap>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Collects what model space shows, in world coordinates, while dxflib reads a
// drawing, then orders it into a cutting path. One reader serves one import.
//
// Model space is the ENTITIES section without its paper-space entities
// (group 67 = 1). Entities inside block definitions are kept with their
// block and appear only where references (INSERT) in model space place them,
// once finish() has expanded those. Plain lines, arcs, circles and points of
// model space are taken exactly as read; everything else goes through
// DxfFlattener (object coordinate systems, polylines, ellipses, splines).
class DxfReader : public DL_CreationAdapter
{
public:
    explicit DxfReader(double chordTolerance = DxfFlattener::kDefaultChordTolerance);

    // While reading: cancel is polled now and then (once set, the rest of the
    // drawing is passed over and finish() fails); progress, when given, is
    // called now and then with about how many bytes of the file were read.
    void setMonitor(const std::atomic<bool> *cancel, std::function<void(qint64)> progress);
    // Makes room for about this many objects at once, so that a large
    // drawing's list is not copied again and again as it grows.
    void reserve(int objects);

    void addPoint(const DL_PointData &data) override;
    void addLine(const DL_LineData &data) override;
    void addArc(const DL_ArcData &data) override;
    void addCircle(const DL_CircleData &data) override;
    void addEllipse(const DL_EllipseData &data) override;
    void addPolyline(const DL_PolylineData &data) override;
    void addVertex(const DL_VertexData &data) override;
    void addSpline(const DL_SplineData &data) override;
    void addControlPoint(const DL_ControlPointData &data) override;
    void addKnot(const DL_KnotData &data) override;
    void addFitPoint(const DL_FitPointData &data) override;
    void addInsert(const DL_InsertData &data) override;
    void addBlock(const DL_BlockData &data) override;
    void endBlock() override;
    void endEntity() override;
    void endSequence() override;

    // Watches the raw groups for what dxflib does not pass on: paper space,
    // extrusion directions, the elevation of 2D polylines, vertex flags, and
    // the kinds of entities that are not cut; and reads the coordinates of
    // lines, arcs, circles and points itself, so that a drawing may be read
    // without handing those groups to dxflib. The add* calls of these four
    // take the coordinates read here whenever any of them came through here.
    void processCodeValuePair(unsigned int groupCode, const std::string &groupValue) override;

    // After a successful read: places the blocks that model-space references
    // insert, in file order among the other objects. False, with error()
    // telling why, when the references cannot be expanded (a block that
    // refers to itself, too deep a nesting or too many objects) or when the
    // import was cancelled; the object list is then emptied.
    bool finish();
    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }

    // Called now and then, on the sorting thread, with the objects placed
    // since the last call (all of them by the time sortObj() returns), their
    // end points filled in. They are gone once the call returns. Returning
    // false stops the sorting (the queue then holds only what was placed).
    using PlacedSink = std::function<bool(const DxfObj *objs, int count)>;
    static constexpr int kPlacedBatch = 4096;

    // Moves every collected object into the cutting order (queue()):
    // the first object comes first; then, again and again, the earliest
    // remaining object (in file order) whose start meets the path's end, or
    // failing that whose end does, which is then placed reversed; at the
    // first end that nothing meets, everything left follows in file order.
    void sortObj(const PlacedSink &placed = PlacedSink());

    // Empties both lists.
    void clearLists();

    // The objects as read (before sortObj()), and in cutting order with
    // their end points filled in (after it), unpacked.
    DxfObjList objList() const { return dxfUnpacked(m_objList); }
    DxfObjList queue() const;
    // The same as they are held.
    const DxfPackedList &packedObjects() const { return m_objList; }
    const DxfPackedList &packedQueue() const { return m_queue; }

    // Drawing entities of model space, and of the blocks it places, that are
    // not cut, by DXF kind name (after finish()).
    const QMap<QString, int> &skippedKinds() const { return m_skipped; }

private:
    // Group values of the entity being read, and of the one whose callbacks
    // dxflib makes (it makes them when the next entity begins).
    struct Groups
    {
        std::string kind;
        // LINE, ARC, CIRCLE, POINT: their coordinates, read here from the
        // groups (dxflib may not have been given them; see
        // DxfCanonicalStream::PlainGeometry).
        DxfPlainGroups::Kind plain = DxfPlainGroups::Kind::None;
        bool geometryHeard = false;
        double geometry[DxfPlainGroups::kValues] = {0, 0, 0, 0, 0, 0};
        double nx = 0, ny = 0, nz = 1;
        double z30 = 0;
        int flags70 = 0;
        // POLYLINE: the curve its frame stands for (5 quadratic, 6 cubic).
        int smooth75 = 0;
        bool paperSpace = false;
        // SPLINE: start (12, 22, 32) and end tangent (13, 23, 33).
        double tangents[6] = {0, 0, 0, 0, 0, 0};
    };
    // A polyline or spline whose vertices, knots or control points are still
    // coming.
    struct Pending
    {
        bool open = false;
        DxfShape shape;
        DxfBlockTable::Block *block = nullptr;
        bool paperSpace = false;
        std::vector<double> knots;
        std::vector<double> controls;
        std::vector<double> fits;
        double tangents[6] = {0, 0, 0, 0, 0, 0};
        // Polyline: the frame vertices of a spline-fit one (x, y, z each).
        std::vector<double> frame;
    };
    // A spline-fit polyline that came with its frame but without the
    // vertices fitted to it: the spline the frame stands for.
    static DxfShape frameSpline(const DxfShape &polyline, const std::vector<double> &frame);

    // Hands the objects collected since the last call to the index thread,
    // once there are enough of them (all of them when `all`).
    void feedIndex(bool all);

    bool skipEntity() const { return m_cancelled || (!m_block && m_done.paperSpace); }
    // The entity whose calls dxflib makes is of this kind, and its
    // coordinates were heard.
    bool heard(DxfPlainGroups::Kind kind) const { return m_done.plain == kind && m_done.geometryHeard; }
    bool plainExtrusion() const { return m_done.nx == 0 && m_done.ny == 0 && m_done.nz == 1; }
    // Keeps a shape with its block, or places it in model space.
    void take(DxfShape &&shape, DxfBlockTable::Block *block);
    void flushPending();
    DxfShape *openPending(DxfShape::Kind kind);
    void countSkipped(const Groups &g);

    DxfPackedList m_objList;
    DxfPackedList m_queue;
    // What the flattener gives for one shape, before it is packed.
    DxfObjList m_scratch;
    // The end-point index, built while the drawing is read (dropped once a
    // reference is met: placing its block changes the list's numbering).
    std::unique_ptr<DxfIndexThread> m_indexer;
    int m_indexed = 0;

    DxfFlattener m_flattener;
    DxfBlockTable m_blocks;
    DxfBlockTable::Block *m_block = nullptr;  // the definition being read
    int m_blocksRead = 0;
    Pending m_pending;
    // Model-space references, with the size of m_objList when they came.
    std::vector<std::pair<int, DxfShape>> m_inserts;

    QMap<QString, int> m_skipped;
    std::vector<QMap<QString, int>> m_blockSkipped;  // per definition, in file order
    std::string m_section;
    bool m_expectSectionName = false;
    bool m_inBlockGroups = false;
    Groups m_reading;
    Groups m_done;

    const std::atomic<bool> *m_cancel = nullptr;
    std::function<void(qint64)> m_progress;
    qint64 m_bytes = 0;
    unsigned m_pairs = 0;
    bool m_cancelled = false;
    QString m_error;
};

#endif
