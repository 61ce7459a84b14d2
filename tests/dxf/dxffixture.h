#ifndef DXFFIXTURE_H
#define DXFFIXTURE_H

// Small DXF drawings written by the tests themselves.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace dxffixture {

inline QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 17);
}

inline QByteArray pair(int code, const QByteArray &value)
{
    return QByteArray::number(code) + "\n" + value + "\n";
}

inline QByteArray line(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return pair(0, "LINE") + pair(8, "0") + pair(10, num(x1)) + pair(20, num(y1))
        + pair(30, num(z1)) + pair(11, num(x2)) + pair(21, num(y2)) + pair(31, num(z2));
}

inline QByteArray point(double x, double y, double z)
{
    return pair(0, "POINT") + pair(8, "0") + pair(10, num(x)) + pair(20, num(y))
        + pair(30, num(z));
}

inline QByteArray circle(double cx, double cy, double cz, double r)
{
    return pair(0, "CIRCLE") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
        + pair(30, num(cz)) + pair(40, num(r));
}

inline QByteArray arc(double cx, double cy, double cz, double r, double a1, double a2)
{
    return pair(0, "ARC") + pair(8, "0") + pair(10, num(cx)) + pair(20, num(cy))
        + pair(30, num(cz)) + pair(40, num(r)) + pair(50, num(a1)) + pair(51, num(a2));
}

inline QByteArray lwpolyline()
{
    return pair(0, "LWPOLYLINE") + pair(8, "0") + pair(90, "2") + pair(70, "0")
        + pair(10, "0") + pair(20, "0") + pair(10, "5") + pair(20, "5");
}

inline QByteArray polyline()
{
    return pair(0, "POLYLINE") + pair(8, "0") + pair(66, "1") + pair(10, "0") + pair(20, "0")
        + pair(30, "0") + pair(0, "VERTEX") + pair(8, "0") + pair(10, "1") + pair(20, "1")
        + pair(30, "0") + pair(0, "VERTEX") + pair(8, "0") + pair(10, "2") + pair(20, "1")
        + pair(30, "0") + pair(0, "SEQEND");
}

inline QByteArray text(const QByteArray &s)
{
    return pair(0, "TEXT") + pair(8, "0") + pair(10, "0") + pair(20, "0") + pair(30, "0")
        + pair(40, "2.5") + pair(1, s);
}

inline QByteArray insert(const QByteArray &block)
{
    return pair(0, "INSERT") + pair(8, "0") + pair(2, block) + pair(10, "100") + pair(20, "0")
        + pair(30, "0");
}

inline QByteArray block(const QByteArray &name, const QByteArray &entities)
{
    return pair(0, "BLOCK") + pair(8, "0") + pair(2, name) + pair(70, "0") + pair(10, "0")
        + pair(20, "0") + pair(30, "0") + pair(3, name) + entities + pair(0, "ENDBLK")
        + pair(8, "0");
}

// A drawing with the given ENTITIES section content and, optionally, BLOCKS.
inline QByteArray drawing(const QByteArray &entities, const QByteArray &blocks = QByteArray())
{
    QByteArray d = pair(0, "SECTION") + pair(2, "HEADER") + pair(9, "$ACADVER")
        + pair(1, "AC1009") + pair(0, "ENDSEC");
    if (!blocks.isEmpty())
        d += pair(0, "SECTION") + pair(2, "BLOCKS") + blocks + pair(0, "ENDSEC");
    d += pair(0, "SECTION") + pair(2, "ENTITIES") + entities + pair(0, "ENDSEC") + pair(0, "EOF");
    return d;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace dxffixture

#endif
