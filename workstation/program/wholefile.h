#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

// Writes a file in one piece: the content goes to a temporary file beside
// it, which then takes the file's place, so a failed write leaves the old
// file as it was.
class WholeFile
{
public:
    static bool write(const QString &path, const QByteArray &content, QString *error);
};

#endif
