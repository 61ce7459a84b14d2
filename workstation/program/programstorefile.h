#ifndef PROGRAMSTOREFILE_H
#define PROGRAMSTOREFILE_H

#include "programrowstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// A ".trx" program file read into, and written from, a ProgramRowStore
// without turning every cell into a QString: the reader takes the file in
// pieces (bytes as they come, lines split on LF with an optional CR), so a
// program of millions of rows is read in little more memory than its rows
// take, and its first rows are there before the rest is read. It reads and
// names problems exactly as ProgramFile::parse does; the texts keep the
// file's bytes, so a file read and written back comes out byte for byte.
class ProgramStoreReader
{
public:
    // wholeBytes: the size of the whole file when every row is to end up in
    // this reader's store (room for the rows the header announces is then
    // made at once); 0 when the rows are taken in batches.
    explicit ProgramStoreReader(const QString &fileName, qint64 wholeBytes = 0);

    // The next bytes of the file; every complete line is read.
    void feed(const char *data, qint64 size);
    // The end of the file: the last line without a line end, missing rows.
    void finish();

    // The rows read since the last call.
    ProgramRowStore takeRows();
    int pendingRows() const { return m_rows.size(); }
    // Rows the header announces (-1 before it is read or when it holds no
    // count).
    int declaredRows() const { return m_declared; }
    QStringList problems() const { return m_problems; }

private:
    void line(const char *begin, const char *end);
    void problem(int lineNumber, const QString &what);

    QString m_fileName;
    QByteArray m_partial;   // a line begun in the last piece
    ProgramRowStore m_rows;
    QStringList m_problems;
    QString m_shortFileProblem;   // goes first, found only at the end
    qint64 m_wholeBytes = 0;
    int m_lineIndex = 0;          // lines seen so far
    int m_declared = -1;
    int m_rowsRead = 0;
    bool m_headerBad = false;
    bool m_extraFound = false;
    bool m_firstBytes = true;
};

class ProgramStoreFile
{
public:
    struct ReadResult
    {
        bool opened = false;
        QString error;
        ProgramRowStore rows;
        QStringList problems;
    };

    // Reads path in pieces; rowsRead(rows) gets the rows in batches as they
    // are read (the first batch small, so that the first screen comes
    // early), progress(done, total) the bytes read. cancel stops the read
    // (opened is then false and error says so). Without rowsRead every row
    // ends up in the result.
    using RowsSink = std::function<void(ProgramRowStore &&rows)>;
    using Progress = std::function<void(qint64 done, qint64 total)>;
    static ReadResult read(const QString &path, const RowsSink &rowsRead = RowsSink(),
                           const Progress &progress = Progress(), const std::atomic<bool> *cancel = nullptr);
    static ReadResult parse(const QByteArray &content, const QString &fileName);

    // Describes the first text that cannot be stored, or returns an empty text.
    static QString firstUnstorable(const ProgramRowStore &rows);
    // The whole file content, as ProgramFile::serialize writes it.
    static QByteArray serialize(const ProgramRowStore &rows);
    // Writes the file as a whole (the old file stays if writing fails or is
    // cancelled); progress and cancel as for read.
    static bool write(const QString &path, const ProgramRowStore &rows, QString *error,
                      const Progress &progress = Progress(), const std::atomic<bool> *cancel = nullptr);
};

#endif
