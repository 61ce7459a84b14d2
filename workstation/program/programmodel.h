#ifndef PROGRAMMODEL_H
#define PROGRAMMODEL_H

#include "programparts.h"
#include "programrow.h"
#include "programrowsource.h"
#include "programrowstore.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

// One program: its name, the directory of its file, its rows (in a compact
// ProgramRowStore) and what has become of them, as a table model of six
// columns (function, Para1-Para4, remark) for the editor and as a row source
// for the path preview and the run-time estimate.
//
// It knows whether the file on disk and the compiled file still match the
// rows: the program is compiled only while its ".elo" was written from
// exactly these rows, at the path it would be downloaded from. Rows edited
// back to what was compiled (an undo, say) count as compiled again, and rows
// edited back to what was saved as saved.
//
// Texts typed into a cell arrive through setData(); when an edit handler is
// set (the editor's undo stack), it decides what becomes of them.
class ProgramModel : public QAbstractTableModel, public ProgramRowSource
{
    Q_OBJECT
public:
    enum Column { FunctionColumn = 0, RemarkColumn = 5, ColumnCount = 6 };
    // The function code of a row, on any of its cells.
    static constexpr int FuncCodeRole = Qt::UserRole + 1;
    // The full text of a header (its display text may be shortened).
    static constexpr int FullHeaderRole = Qt::UserRole + 2;

    explicit ProgramModel(const QString &name = QString(), QObject *parent = nullptr);
    ~ProgramModel() override;

    QString name() const { return m_name; }
    QString fileDir() const { return m_fileDir; }
    QString programPath() const;    // fileDir/name.trx; empty while fileDir is
    QString compiledPath() const;   // fileDir/name.elo; empty while fileDir is

    // Rows.
    int rowCount() const override { return m_store.size(); }
    ProgramRow rowAt(int row) const override { return m_store.row(row); }
    // A frozen copy of the store (its records copied, its texts shared).
    std::shared_ptr<const ProgramRowSource> frozen() const override;
    uint16_t codeAt(int row) const { return m_store.code(row); }
    QString textAt(int row, int textIndex) const { return m_store.text(row, textIndex); }
    // A copy of every row (for small programs and tests).
    QVector<ProgramRow> rows() const;
    const ProgramRowStore &store() const { return m_store; }

    // Table model.
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The row whose parameter meanings the headers show (-1: none).
    void setHeaderRow(int row);
    int headerRow() const { return m_headerRow; }

    // Where texts typed into cells go: handler(row, column, text). Without
    // one they are applied at once (column 0 names a function).
    using EditHandler = std::function<void(int row, int column, const QString &text)>;
    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }

    // Editing; each change counts as an edit.
    // Inserts an empty row below currentRow (at the end when it is negative)
    // and returns its index.
    int insertRow(int currentRow);
    bool removeRow(int row);
    // Moves a row up (delta -1) or down (+1); returns its new index, or row
    // itself when it cannot move.
    int moveRow(int row, int delta);
    bool swapRows(int a, int b);
    bool setFunction(int row, uint16_t code);
    // Refuses texts the file cannot hold; hint says why.
    bool setText(int row, int textIndex, const QString &text, QString *hint = nullptr);
    // Sets a cell's text as it stands (undo, redo).
    bool setCellText(int row, int column, const QString &text);
    // Replaces all rows (an edit).
    void setRows(const QVector<ProgramRow> &rows);
    void noteEdited();
    bool replaceRow(int row, const ProgramRow &content);
    bool insertRows(int at, int count, const QModelIndex &parent = QModelIndex()) override;
    // fresh: per row whether its function cell shows nothing (see
    // ProgramRowStore::insert).
    bool insertRowsWithContent(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh = nullptr);
    bool isFreshRow(int row) const { return m_store.isFresh(row); }
    bool removeRows(int at, int count, const QModelIndex &parent = QModelIndex()) override;

    // Reads path: name and directory come from it. Problems with the content
    // are listed in problems; false only when the file cannot be read.
    bool load(const QString &path, QStringList *problems, QString *error);
    // Takes rows just read from a file in dir: in step with the file, not
    // compiled.
    void adoptOpened(const QString &dir, const QVector<ProgramRow> &rows);
    void adoptOpened(const QString &dir, ProgramRowStore &&rows);
    // Opening in steps: rows appended as they are read (no edit), then the
    // whole marked as what the file in dir holds.
    void beginOpening(const QString &dir);
    void appendOpened(ProgramRowStore &&rows);
    void finishOpening();
    // Saves into dir (which becomes the program's directory even if writing
    // fails); returns the written path in path.
    bool save(const QString &dir, QString *path, QString *error);
    // After the rows were written elsewhere (a save off the window's
    // thread) from the snapshot taken with takeSnapshot() into dir.
    ProgramRowStore::Records takeSnapshot() const { return m_store.snapshot(); }
    void noteSaved(const QString &dir, const ProgramRowStore::Records &written, uint64_t revision);
    uint64_t revision() const { return m_revision; }
    void setFileDir(const QString &dir) { m_fileDir = dir; }
    // Writes compiledPath() from the rows. Needs a directory. A program of
    // more rows than one stored program holds is written in parts beside it
    // (ProgramParts): compiledPath() holds the first.
    // profile: which way is up and the travel height, for where the parts of
    // a long program end.
    bool compile(QString *error, const MachineProfile &profile = MachineProfile());
    // The rows are not to be compiled as they stand: the program counts as
    // not compiled and the files an earlier compile left are removed (so
    // that none of them can be downloaded as this program). Returns their
    // paths.
    QStringList discardCompiled();
    // A compile off the window's thread: the files are being written (not
    // compiled meanwhile), then were written from the snapshot taken with
    // takeSnapshot() at revision.
    void noteCompiling() { m_compiledValid = false; }
    void noteCompiled(const QString &path, const ProgramRowStore::Records &compiled, uint64_t revision,
                      const QVector<ProgramParts::Part> &parts);
    // The parts of the last compile (one for a program that fits one).
    const QVector<ProgramParts::Part> &compiledParts() const { return m_compiledParts; }
    // The most rows of one part (ProgramCompiler::MaxRows; tests use fewer).
    void setPartRows(int rows) { m_partRows = rows; }
    int partRows() const { return m_partRows; }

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
    // The header label of a column ("Func", "Para1", ...), translated.
    static QString columnLabel(int column);

signals:
    // A text typed into a cell was refused (the reason in hint).
    void textRefused(int row, int column, const QString &hint);

private:
    void rowChanged(int row);
    void markSaved();

    QString m_name;
    QString m_fileDir;
    ProgramRowStore m_store;
    uint64_t m_revision = 0;
    uint64_t m_savedRevision = 0;
    uint64_t m_compiledRevision = 0;
    bool m_compiledValid = false;
    // What was last saved and compiled, shared with the rows until they change.
    ProgramRowStore::Records m_savedRows;
    ProgramRowStore::Records m_compiledRows;
    QString m_compiledPath;
    QVector<ProgramParts::Part> m_compiledParts;
    int m_partRows = ProgramCompiler::MaxRows;
    int m_headerRow = -1;
    EditHandler m_editHandler;
};

#endif
