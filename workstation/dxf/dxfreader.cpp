#include "dxfreader.h"

#include "dxfendindex.h"

#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcDxfReader, "trx.dxfreader", QtWarningMsg)

#define DXFREADER_TRACE() \
    qCDebug(lcDxfReader).noquote() << QStringLiteral("[dxfreader:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

DxfReader::DxfReader() = default;

void DxfReader::addPoint(const DL_PointData &data)
{
    DxfObj o;
    o.type = DxfObjType::Point;
    o.x1 = data.x;
    o.y1 = data.y;
    o.z1 = data.z;
    o.completeEnds();
    m_objList.append(o);
}

void DxfReader::addLine(const DL_LineData &data)
{
    DxfObj o;
    o.type = DxfObjType::Line;
    o.x1 = data.x1;
    o.y1 = data.y1;
    o.z1 = data.z1;
    o.x2 = data.x2;
    o.y2 = data.y2;
    o.z2 = data.z2;
    m_objList.append(o);
}

void DxfReader::addArc(const DL_ArcData &data)
{
    DxfObj o;
    o.type = DxfObjType::Arc;
    o.cx = data.cx;
    o.cy = data.cy;
    o.cz = data.cz;
    o.radius = data.radius;
    o.angle1 = data.angle1;
    o.angle2 = data.angle2;
    m_objList.append(o);
}

void DxfReader::addCircle(const DL_CircleData &data)
{
    DxfObj o;
    o.type = DxfObjType::Circle;
    o.cx = data.cx;
    o.cy = data.cy;
    o.cz = data.cz;
    o.radius = data.radius;
    m_objList.append(o);
}

void DxfReader::processCodeValuePair(unsigned int groupCode, const std::string &groupValue)
{
    if (groupCode == 2) {
        if (m_expectSectionName)
            m_section = groupValue;
        m_expectSectionName = false;
        return;
    }
    if (groupCode != 0)
        return;
    m_expectSectionName = false;
    if (groupValue == "SECTION") {
        m_expectSectionName = true;
        m_section.clear();
        return;
    }
    if (groupValue == "ENDSEC") {
        m_section.clear();
        return;
    }
    if (m_section != "ENTITIES" && m_section != "BLOCKS")
        return;
    // The imported kinds, block delimiters and the records that belong to a
    // polyline or block reference already counted.
    static const char *const notSkipped[] = {"POINT",  "LINE",   "ARC",    "CIRCLE", "VERTEX",
                                             "SEQEND", "ATTRIB", "BLOCK",  "ENDBLK", "EOF"};
    for (const char *kind : notSkipped) {
        if (groupValue == kind)
            return;
    }
    ++m_skipped[QString::fromStdString(groupValue)];
}

void DxfReader::sortObj()
{
    if (m_objList.isEmpty())
        return;
    for (DxfObj &o : m_objList)
        o.completeEnds();

    const int n = m_objList.size();
    m_queue.reserve(m_queue.size() + n);
    m_queue.append(m_objList.first());

    // Instead of walking the remaining list after every placement, ask an
    // index of the end points; it gives the same object the walk would.
    DxfEndIndex index(m_objList, 1);
    std::vector<uint8_t> placed(static_cast<size_t>(n), 0);
    placed[0] = 1;
    int remaining = n - 1;
    while (remaining > 0) {
        const DxfEndIndex::Match m = index.firstConnecting(m_queue.constLast());
        if (m.index < 0) {
            DXFREADER_TRACE() << "path breaks after" << m_queue.size() << "objects;"
                              << remaining << "follow in file order";
            for (int i = 0; i < n; ++i) {
                if (!placed[static_cast<size_t>(i)])
                    m_queue.append(m_objList[i]);
            }
            break;
        }
        const DxfObj &o = m_objList[m.index];
        if (m.reversed) {
            m_queue.append(o.reversed());
            DXFREADER_TRACE() << "OBJ 起始与终止 交换后 相等" << m.index;
        } else {
            m_queue.append(o);
            DXFREADER_TRACE() << "OBJ 起始与终止 相等" << m.index;
        }
        index.remove(m.index);
        placed[static_cast<size_t>(m.index)] = 1;
        --remaining;
    }
    m_objList.clear();
}

void DxfReader::clearLists()
{
    m_objList.clear();
    m_queue.clear();
}
