#ifndef PROGRAMMODEL_H
#define PROGRAMMODEL_H

#include "programrow.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// One program without widgets: its name, the directory of its file, its
// rows and what has become of them. It counts edits, so it knows whether
// the file on disk and the compiled file still match the rows: the program
// is compiled only while its ".elo" was written from exactly these rows, at
// the path it would be downloaded from. Rows edited back to what was
// compiled (an undo, say) count as compiled again, and rows edited back to
// what was saved as saved.
class ProgramModel
{
public:
    explicit ProgramModel(const QString &name = QString());

    QString name() const { return m_name; }
    QString fileDir() const { return m_fileDir; }
    QString programPath() const;    // fileDir/name.trx; empty while fileDir is
    QString compiledPath() const;   // fileDir/name.elo; empty while fileDir is

    const QVector<ProgramRow> &rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }

    // Editing; each change counts as an edit.
    // Inserts an empty row below currentRow (at the end when it is negative)
    // and returns its index.
    int insertRow(int currentRow);
    bool removeRow(int row);
    // Moves a row up (delta -1) or down (+1); returns its new index, or row
    // itself when it cannot move.
    int moveRow(int row, int delta);
    bool setFunction(int row, uint16_t code);
    // Refuses texts the file cannot hold; hint says why.
    bool setText(int row, int textIndex, const QString &text, QString *hint = nullptr);
    // Replaces all rows. countAsEdit false: the rows come from an editor that
    // has reported its edits already through noteEdited().
    void setRows(const QVector<ProgramRow> &rows, bool countAsEdit = true);
    void noteEdited();
    // Mirroring an editor: each counts as an edit when it changes anything.
    bool replaceRow(int row, const ProgramRow &content);
    bool insertRows(int at, int count);
    bool removeRows(int at, int count);

    // Reads path: name and directory come from it. Problems with the content
    // are listed in problems; false only when the file cannot be read.
    bool load(const QString &path, QStringList *problems, QString *error);
    // Takes rows just read from a file in dir: in step with the file, not
    // compiled.
    void adoptOpened(const QString &dir, const QVector<ProgramRow> &rows);
    // Saves into dir (which becomes the program's directory even if writing
    // fails); returns the written path in path.
    bool save(const QString &dir, QString *path, QString *error);
    // Writes compiledPath() from the rows. Needs a directory.
    bool compile(QString *error);

    bool hasDirectory() const { return !m_fileDir.isEmpty(); }
    bool isCompiled() const;
    bool hasUnsavedChanges() const;

    // Rules shared with the editor.
    static int insertPosition(int currentRow, int rowCount);
    // Why a text cannot be stored in a cell, or an empty text.
    static QString textProblem(const QString &text);
    // Why name cannot name a program (empty, path separators, characters
    // not allowed in file names), or an empty text.
    static QString nameProblem(const QString &name);
    // The program name and directory of a ".trx" path.
    static QString nameFromPath(const QString &path);
    static QString dirFromPath(const QString &path);

private:
    QString m_name;
    QString m_fileDir;
    QVector<ProgramRow> m_rows;
    uint64_t m_revision = 0;
    uint64_t m_savedRevision = 0;
    uint64_t m_compiledRevision = 0;
    bool m_compiledValid = false;
    // What was last saved and compiled, shared with m_rows until it changes.
    QVector<ProgramRow> m_savedRows;
    QVector<ProgramRow> m_compiledRows;
    QString m_compiledPath;
};

#endif
