#ifndef DXFCOUNTCHECK_H
#define DXFCOUNTCHECK_H

#include <QByteArray>
#include <QString>

// dxflib sizes some of its arrays straight from a count the drawing declares
// before the data it counts (group 90 of LWPOLYLINE; 72, 73 and 74 of SPLINE;
// 76 of LEADER) and fills them at once. A small damaged file declaring a huge
// count would take gigabytes and minutes, or overflow the size and crash the
// program. An honest count never exceeds the number of group pairs in the
// whole file, since every counted item needs at least one pair of its own.
//
// True when every such count, read exactly as dxflib reads it, lies within
// that bound. Lines are split the way dxflib reads them (at most 1023
// characters at a time), so the pairs seen here are the pairs it sees.
bool dxfDeclaredCountsFit(const QByteArray &drawing);

// The same for a file; true when the file cannot be opened (the reader
// library then reports that itself).
bool dxfFileCountsFit(const QString &path);

#endif
