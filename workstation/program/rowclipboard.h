#ifndef ROWCLIPBOARD_H
#define ROWCLIPBOARD_H

#include "programrow.h"

#include <QString>
#include <QVector>

class QMimeData;

// Whole program rows on the clipboard. They travel twice: as the program
// file's row lines under a MIME type of their own (exact, also between
// tabs and programs), and as plain text, one row a line with the function
// name and the five texts separated by tabs, for other programs. Plain text
// in that form pastes as rows too.
class RowClipboard
{
public:
    static const char *const MimeType;

    // New clipboard content for rows (the caller hands it to the clipboard).
    static QMimeData *toMime(const QVector<ProgramRow> &rows);
    // The rows in mime; false with a reason when it holds no program rows.
    static bool fromMime(const QMimeData *mime, QVector<ProgramRow> &rows, QString *error);

    static QString toPlainText(const QVector<ProgramRow> &rows);
    static bool fromPlainText(const QString &text, QVector<ProgramRow> &rows, QString *error);
};

#endif
