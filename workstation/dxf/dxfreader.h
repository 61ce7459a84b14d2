#ifndef DXFREADER_H
#define DXFREADER_H

#include "dxfobj.h"

#include <dl_creationadapter.h>

#include <QMap>
#include <QString>

#include <string>

// Collects the points, lines, arcs and circles of one drawing while dxflib
// reads it, then orders them into a cutting path. One reader serves one
// import.
class DxfReader : public DL_CreationAdapter
{
public:
    DxfReader();

    void addPoint(const DL_PointData &data) override;
    void addLine(const DL_LineData &data) override;
    void addArc(const DL_ArcData &data) override;
    void addCircle(const DL_CircleData &data) override;

    // Watches the raw group codes only to count the entities of kinds that are
    // not imported (polylines, splines, texts, block references, ...).
    void processCodeValuePair(unsigned int groupCode, const std::string &groupValue) override;

    // Moves every collected object into the cutting order (queue()):
    // the first object comes first; then, again and again, the earliest
    // remaining object (in file order) whose start meets the path's end, or
    // failing that whose end does, which is then placed reversed; at the
    // first end that nothing meets, everything left follows in file order.
    void sortObj();

    // Empties both lists.
    void clearLists();

    const DxfObjList &objList() const { return m_objList; }
    const DxfObjList &queue() const { return m_queue; }

    // Entities seen in the drawing (also inside block definitions) that are
    // not imported, by DXF kind name.
    const QMap<QString, int> &skippedKinds() const { return m_skipped; }

private:
    DxfObjList m_objList;
    DxfObjList m_queue;

    QMap<QString, int> m_skipped;
    std::string m_section;
    bool m_expectSectionName = false;
};

#endif
