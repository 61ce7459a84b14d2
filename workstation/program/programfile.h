#ifndef PROGRAMFILE_H
#define PROGRAMFILE_H

#include "programcompiler.h"
#include "programrow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The ".trx" program file: UTF-8 text, header "row;N;device;TRX7150", then
// one line per row with six fields each followed by ";" (code in decimal,
// Para1-Para4, remark). Written with CR LF, read with CR LF or LF.
class ProgramFile
{
public:
    struct ReadResult
    {
        bool opened = false;        // false: the file could not be read at all
        QString error;              // why it could not be read
        QVector<ProgramRow> rows;
        QStringList problems;       // malformed lines, each naming file and line
    };

    // Texts of this length or with these characters cannot be stored.
    static bool isStorableText(const QString &text);

    // The whole file content for rows. Texts are written as they stand; call
    // firstUnstorable() first when they may hold ";" or line breaks.
    static QByteArray serialize(const QVector<ProgramRow> &rows);
    // Describes the first text that cannot be stored, or returns an empty text.
    static QString firstUnstorable(const QVector<ProgramRow> &rows);
    // Parses file content; fileName only labels the problem messages.
    static ReadResult parse(const QByteArray &content, const QString &fileName);

    // Writes the file as a whole (the old file stays if writing fails).
    static bool write(const QString &path, const QVector<ProgramRow> &rows, QString *error);
    static ReadResult read(const QString &path);

    // Rows a header may announce before the reader stops padding missing
    // lines with empty rows (protects against a corrupt count): no more than
    // the compiler can number, so a damaged header cannot fill the editor
    // with hundreds of thousands of empty rows.
    static constexpr int MaxPaddedRows = ProgramCompiler::MaxRows;
};

#endif
