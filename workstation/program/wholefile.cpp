/*
 * Saves the bytes through QSaveFile, passing its error text back when error is not null.
 */
#include "wholefile.h"

#include <QSaveFile>

bool WholeFile::write(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write fails too, and commit() is then skipped.
    if (file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
