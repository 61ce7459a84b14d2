/*
 * Keeps a program's rows behind a Qt table model and works out whether the saved file and the
 * compiled output still match them. Edits change m_store, raise m_revision and tell the views,
 * with begin and end calls around changes to the number of rows. Opening, saving and compiling
 * record a revision together with a snapshot of the records, and isCompiled() and
 * hasUnsavedChanges() compare the two later. Stepwise opening needs beginOpening(), appendOpened()
 * and finishOpening() in that order. Work done elsewhere hands back the snapshot and revision it
 * started from through noteSaved() or noteCompiled().
 */
#include "programmodel.h"

#include "frozenrowsource.h"
#include "functiontable.h"
#include "parameterhints.h"
#include "programcompiler.h"
#include "programfile.h"
#include "programstorefile.h"

#include <QCoreApplication>

namespace {

// In the order of the Column enum, since columnLabel() indexes it by column. The strings are only
// marked for translation here; the context "QObject" has to match the one columnLabel() passes to
// translate(), or the lookup finds nothing.
const char *const kLabels[ProgramModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("QObject", "Func"),  QT_TRANSLATE_NOOP("QObject", "Para1"),
    QT_TRANSLATE_NOOP("QObject", "Para2"), QT_TRANSLATE_NOOP("QObject", "Para3"),
    QT_TRANSLATE_NOOP("QObject", "Para4"), QT_TRANSLATE_NOOP("QObject", "Remarks")};

// A header's meaning short enough for a narrow column: the part before its
// explanation in brackets, or its beginning.
QString shortMeaning(const QString &meaning)
{
    // Counted in characters, not pixels.
    constexpr int kShort = 18;
    if (meaning.size() <= kShort)
        return meaning;
    const int bracket = meaning.indexOf(QLatin1String(" ("));
    // "Speed of travel (mm/s)" has 22 characters and its bracket at 15, so it becomes "Speed of
    // travel" and an ellipsis. A bracket before position 4 would leave too little to read, and a
    // missing one (-1) fails the same test.
    if (bracket >= 4 && bracket <= kShort)
        return meaning.left(bracket) + QChar(0x2026);
    // 17 characters and the ellipsis make 18 at most; trimming avoids a gap before the ellipsis
    // when the cut falls just after a space.
    return meaning.left(kShort - 1).trimmed() + QChar(0x2026);
}

} // namespace

ProgramModel::ProgramModel(const QString &name, QObject *parent) : QAbstractTableModel(parent), m_name(name) {}

ProgramModel::~ProgramModel() = default;

QString ProgramModel::programPath() const
{
    return m_fileDir.isEmpty() ? QString() : m_fileDir + QLatin1Char('/') + m_name + QLatin1String(".trx");
}

QString ProgramModel::compiledPath() const
{
    return m_fileDir.isEmpty() ? QString() : m_fileDir + QLatin1Char('/') + m_name + QLatin1String(".elo");
}

std::shared_ptr<const ProgramRowSource> ProgramModel::frozen() const
{
    return std::make_shared<FrozenRowSource>(m_store.frozenCopy());
}

QVector<ProgramRow> ProgramModel::rows() const
{
    QVector<ProgramRow> out;
    out.reserve(m_store.size());
    for (int r = 0; r < m_store.size(); ++r)
        out.append(m_store.row(r));
    return out;
}

QString ProgramModel::columnLabel(int column)
{
    // Checked before the array is indexed, so an unknown column gives an empty label instead of a
    // read past the end.
    if (column < 0 || column >= ColumnCount)
        return QString();
    return QCoreApplication::translate("QObject", kLabels[column]);
}

// ---- Table model ----------------------------------------------------------------

int ProgramModel::rowCount(const QModelIndex &parent) const
{
    // In a table the cells have no children, so a valid parent has no rows; the same holds for the
    // columns below.
    return parent.isValid() ? 0 : m_store.size();
}

int ProgramModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant ProgramModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_store.size())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A fresh row shows an empty function cell although the store has a code for it, which
        // FuncCodeRole still returns.
        if (index.column() == FunctionColumn)
            return m_store.isFresh(row) ? QString() : FunctionTable::nameOfCode(m_store.code(row));
        // Column 0 is the function, so the texts are shifted by one: column 1 is text 0 and the
        // remark in column 5 is text 4.
        return m_store.text(row, index.column() - 1);
    case FuncCodeRole:
        return int(m_store.code(row));
    default:
        return QVariant();
    }
}

bool ProgramModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_store.size() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    const QString text = value.toString();
    // The handler gets the text unchecked, for the function column too, and true is returned
    // whatever it does with it. The checks below apply only without a handler.
    if (m_editHandler) {
        m_editHandler(index.row(), index.column(), text);
        return true;
    }
    if (index.column() == FunctionColumn) {
        uint16_t code = 0;
        if (!FunctionTable::codeOfText(text, code)) {
            // The cell keeps its old function; the signal carries the reason, as the false
            // returned to the view cannot.
            emit textRefused(index.row(), index.column(),
                             QCoreApplication::translate("QObject", "\"%1\" names no function; type a part of a name or a code")
                                 .arg(text));
            return false;
        }
        return setFunction(index.row(), code);
    }
    QString hint;
    if (!setText(index.row(), index.column() - 1, text, &hint)) {
        emit textRefused(index.row(), index.column(), hint);
        return false;
    }
    return true;
}

Qt::ItemFlags ProgramModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant ProgramModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return QVariant();
    }
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    const bool parameter = section >= 1 && section <= ParameterHints::ParamCount;
    // m_headerRow is a plain index and can lie past the end once rows have been removed, so it is
    // checked against the current size each time.
    const bool hinted = parameter && m_headerRow >= 0 && m_headerRow < m_store.size();
    const QString meaning = hinted ? ParameterHints::describe(m_store.code(m_headerRow), section - 1) : QString();
    switch (role) {
    case Qt::DisplayRole:
        // The label stays on the first line and the meaning goes below it. FullHeaderRole builds
        // the same two lines without shortening.
        return meaning.isEmpty() ? columnLabel(section) : columnLabel(section) + QLatin1Char('\n') + shortMeaning(meaning);
    case FullHeaderRole:
        return meaning.isEmpty() ? columnLabel(section) : columnLabel(section) + QLatin1Char('\n') + meaning;
    case Qt::ToolTipRole:
        return meaning.isEmpty() ? QVariant() : QVariant(meaning);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

void ProgramModel::setHeaderRow(int row)
{
    if (row == m_headerRow)
        return;
    // 0xFFFF stands in for the code when there is no usable row, so that both sides can be
    // compared as plain numbers.
    const uint16_t before = m_headerRow >= 0 && m_headerRow < m_store.size() ? m_store.code(m_headerRow) : 0xFFFF;
    const bool wasSet = m_headerRow >= 0;
    m_headerRow = row;
    const uint16_t after = row >= 0 && row < m_store.size() ? m_store.code(row) : 0xFFFF;
    // The headers depend on the row's function code, not on its position: moving between two rows
    // with the same code changes nothing and emits nothing. Switching between a set and an unset
    // row is announced even if the codes compare equal.
    if (before != after || wasSet != (row >= 0))
        emit headerDataChanged(Qt::Horizontal, 1, ParameterHints::ParamCount);
}

// ---- Edits ----------------------------------------------------------------------

void ProgramModel::rowChanged(int row)
{
    noteEdited();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // The edit may have changed the function code that the parameter headers describe.
    if (row == m_headerRow)
        emit headerDataChanged(Qt::Horizontal, 1, ParameterHints::ParamCount);
}

int ProgramModel::insertRow(int currentRow)
{
    const int at = insertPosition(currentRow, m_store.size());
    insertRows(at, 1);
    return at;
}

bool ProgramModel::removeRow(int row)
{
    return removeRows(row, 1);
}

int ProgramModel::moveRow(int row, int delta)
{
    const int to = row + delta;
    if (delta != 1 && delta != -1)
        return row;
    // swapRows() does the range check: moving row 0 up asks for row -1, is refused, and 0 is
    // returned.
    return swapRows(row, to) ? to : row;
}

bool ProgramModel::swapRows(int a, int b)
{
    const int n = m_store.size();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return false;
    m_store.swap(a, b);
    noteEdited();
    // dataChanged needs the top left cell first, hence min and max. Swapping rows 7 and 3 reports
    // rows 3 to 7, which includes the untouched ones between.
    emit dataChanged(index(std::min(a, b), 0), index(std::max(a, b), ColumnCount - 1));
    if (m_headerRow == a || m_headerRow == b)
        emit headerDataChanged(Qt::Horizontal, 1, ParameterHints::ParamCount);
    return true;
}

bool ProgramModel::setFunction(int row, uint16_t code)
{
    if (row < 0 || row >= m_store.size())
        return false;
    if (m_store.code(row) != code) {
        m_store.setCode(row, code);
        rowChanged(row);
    }
    return true;
}

// Unlike setCellText(), this checks the text with textProblem() first. A text equal to the stored
// one succeeds without counting as an edit, and hint is written only on a refusal for the text
// itself, not for a bad index.
bool ProgramModel::setText(int row, int textIndex, const QString &text, QString *hint)
{
    if (row < 0 || row >= m_store.size() || textIndex < 0 || textIndex >= ProgramRow::TextCount)
        return false;
    const QString problem = textProblem(text);
    if (!problem.isEmpty()) {
        if (hint)
            *hint = problem;
        return false;
    }
    if (m_store.text(row, textIndex) != text) {
        m_store.setText(row, textIndex, text);
        rowChanged(row);
    }
    return true;
}

bool ProgramModel::setCellText(int row, int column, const QString &text)
{
    // Starts at column 1 because the function cell holds a code, not a text; setFunction() changes
    // that one.
    if (row < 0 || row >= m_store.size() || column < 1 || column >= ColumnCount)
        return false;
    if (m_store.text(row, column - 1) != text) {
        m_store.setText(row, column - 1, text);
        rowChanged(row);
    }
    return true;
}

void ProgramModel::setRows(const QVector<ProgramRow> &rows)
{
    beginResetModel();
    m_store.clear();
    m_store.reserve(rows.size());
    for (const ProgramRow &r : rows)
        m_store.append(r);
    // Inside the reset, so that listeners to the end of it see the new rows and the new revision
    // together.
    noteEdited();
    endResetModel();
}

void ProgramModel::noteEdited()
{
    ++m_revision;
}

bool ProgramModel::replaceRow(int row, const ProgramRow &content)
{
    // False means that nothing changed, whether the row does not exist or already has this
    // content; in both cases no edit is counted.
    if (row < 0 || row >= m_store.size() || m_store.row(row) == content)
        return false;
    m_store.setRow(row, content);
    rowChanged(row);
    return true;
}

bool ProgramModel::insertRows(int at, int count, const QModelIndex &parent)
{
    if (parent.isValid() || at < 0 || at > m_store.size() || count <= 0)
        return false;
    // Qt takes the last row inclusively: two rows inserted at 3 are announced as 3 to 4. The call
    // has to come before the store changes and endInsertRows() after it, or views and persistent
    // indexes lose track of the rows.
    beginInsertRows(QModelIndex(), at, at + count - 1);
    m_store.insertEmpty(at, count);
    noteEdited();
    endInsertRows();
    return true;
}

bool ProgramModel::insertRowsWithContent(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh)
{
    // at may equal the size, which appends. An empty list is refused because its last row would
    // lie before its first.
    if (at < 0 || at > m_store.size() || rows.isEmpty())
        return false;
    beginInsertRows(QModelIndex(), at, at + rows.size() - 1);
    m_store.insert(at, rows, fresh);
    noteEdited();
    endInsertRows();
    return true;
}

bool ProgramModel::removeRows(int at, int count, const QModelIndex &parent)
{
    if (parent.isValid() || at < 0 || count <= 0 || at + count > m_store.size())
        return false;
    // Announced while the rows still exist, as Qt requires; the last index is inclusive here too.
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    m_store.remove(at, count);
    noteEdited();
    endRemoveRows();
    return true;
}

// ---- Files ----------------------------------------------------------------------

bool ProgramModel::load(const QString &path, QStringList *problems, QString *error)
{
    m_name = nameFromPath(path);
    m_fileDir = dirFromPath(path);
    ProgramStoreFile::ReadResult result = ProgramStoreFile::read(path);
    // Replaces the caller's list rather than adding to it, and is filled in before the check for
    // failure.
    if (problems)
        *problems = result.problems;
    if (!result.opened) {
        if (error)
            *error = result.error;
        return false;
    }
    adoptOpened(m_fileDir, std::move(result.rows));
    return true;
}

void ProgramModel::markSaved()
{
    // A new number, although this is not an edit: a save or compile begun on the previous rows may
    // still report its older revision, which must not pass for the rows now held. With m_revision
    // going from 7 to 8, a late report for 7 leads to a comparison of the rows.
    ++m_revision;
    m_savedRevision = m_revision;
    m_savedRows = m_store.snapshot();
    // Rows that have just been replaced have no compile of their own yet.
    m_compiledValid = false;
}

void ProgramModel::adoptOpened(const QString &dir, const QVector<ProgramRow> &rows)
{
    beginResetModel();
    m_fileDir = dir;
    m_store.clear();
    m_store.reserve(rows.size());
    for (const ProgramRow &r : rows)
        m_store.append(r);
    markSaved();
    endResetModel();
}

void ProgramModel::adoptOpened(const QString &dir, ProgramRowStore &&rows)
{
    beginResetModel();
    m_fileDir = dir;
    m_store = std::move(rows);
    markSaved();
    endResetModel();
}

void ProgramModel::beginOpening(const QString &dir)
{
    beginResetModel();
    m_fileDir = dir;
    m_store.clear();
    // Marks the empty store as saved. Because appendOpened() leaves the revision alone, the
    // batches that follow do not look like unsaved changes.
    markSaved();
    endResetModel();
}

void ProgramModel::appendOpened(ProgramRowStore &&rows)
{
    // An empty batch would announce a range that ends before it begins.
    if (rows.isEmpty())
        return;
    // Taken before the append: with 100 rows held, a batch of 50 is announced as rows 100 to 149.
    const int first = m_store.size();
    beginInsertRows(QModelIndex(), first, first + rows.size() - 1);
    m_store.appendStore(std::move(rows));
    endInsertRows();
}

void ProgramModel::finishOpening()
{
    m_savedRevision = m_revision;
    // Replaces the snapshot of the empty store from beginOpening(); later edits are compared with
    // the complete rows.
    m_savedRows = m_store.snapshot();
}

bool ProgramModel::save(const QString &dir, QString *path, QString *error)
{
    // Set first because programPath() is built from it. The caller gets the target path even when
    // writing fails.
    m_fileDir = dir;
    const QString target = programPath();
    if (path)
        *path = target;
    if (!ProgramStoreFile::write(target, m_store, error))
        return false;
    m_savedRevision = m_revision;
    m_savedRows = m_store.snapshot();
    return true;
}

void ProgramModel::noteSaved(const QString &dir, const ProgramRowStore::Records &written, uint64_t revision)
{
    m_fileDir = dir;
    // The revision the written snapshot had, not the current one. If the rows were edited during
    // the write, m_revision is ahead and hasUnsavedChanges() goes on to compare the rows.
    m_savedRevision = revision;
    m_savedRows = written;
}

bool ProgramModel::compile(QString *error, const MachineProfile &profile)
{
    // Cleared before anything can fail, so that an early return leaves the program marked as not
    // compiled.
    m_compiledValid = false;
    if (m_fileDir.isEmpty()) {
        if (error)
            *error = QStringLiteral("the program has not been saved");
        return false;
    }
    ProgramParts::Plan plan;
    if (!ProgramParts::compileToFiles(*this, m_fileDir, m_name, m_partRows, &plan, error, profile))
        return false;
    m_compiledParts = plan.parts;
    m_compiledRevision = m_revision;
    m_compiledRows = m_store.snapshot();
    m_compiledPath = compiledPath();
    m_compiledValid = true;
    return true;
}

QStringList ProgramModel::discardCompiled()
{
    m_compiledValid = false;
    return ProgramParts::removeCompiledFiles(m_fileDir, m_name);
}

void ProgramModel::noteCompiled(const QString &path, const ProgramRowStore::Records &compiled, uint64_t revision,
                                const QVector<ProgramParts::Part> &parts)
{
    m_compiledRevision = revision;
    m_compiledRows = compiled;
    m_compiledPath = path;
    m_compiledParts = parts;
    m_compiledValid = true;
}

bool ProgramModel::isCompiled() const
{
    // The path is built anew from the directory and name, so saving into another directory makes
    // an earlier compile stop counting.
    if (!m_compiledValid || m_compiledPath != compiledPath())
        return false;
    // Equal revisions settle it without looking at the rows; only otherwise are the contents
    // compared, which lets an undone edit count as compiled again.
    return m_compiledRevision == m_revision || m_store.sameAs(m_compiledRows);
}

bool ProgramModel::hasUnsavedChanges() const
{
    return m_savedRevision != m_revision && !m_store.sameAs(m_savedRows);
}

// ---- Rules ----------------------------------------------------------------------

int ProgramModel::insertPosition(int currentRow, int rowCount)
{
    // Row 2 of 5 gives 3; -1, or a row past the end, gives 5; an empty program gives 0.
    if (currentRow < 0 || currentRow >= rowCount)
        return rowCount;
    return currentRow + 1;
}

QString ProgramModel::textProblem(const QString &text)
{
    if (ProgramFile::isStorableText(text))
        return QString();
    return QStringLiteral("A cell cannot hold \";\" or a line break: the program file has no way to store them");
}
QString ProgramModel::nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter a program name");
    if (name != name.trimmed())
        return QStringLiteral("A program name cannot begin or end with a space");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" cannot name a file").arg(name);
    static const QString forbidden = QStringLiteral("/\\<>:\"|?*");
    // Stops at the first character not allowed. The line and paragraph separators need their own
    // test, as their codes lie far above the control range.
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("A program name cannot contain %1")
                .arg(c.unicode() < 0x20 || c.unicode() == 0x7F
                         ? QStringLiteral("control characters")
                         : QStringLiteral("\"%1\"").arg(c));
    }
    return QString();
}

QString ProgramModel::nameFromPath(const QString &path)
{
    QString last = path.section(QLatin1Char('/'), -1);
    // Only this ending is removed, in either case: "/work/a.TRX" gives "a", while "a.b" stays
    // "a.b".
    if (last.endsWith(QLatin1String(".trx"), Qt::CaseInsensitive))
        last.chop(4);
    return last;
}

QString ProgramModel::dirFromPath(const QString &path)
{
    // "/work/a.trx" gives "/work". A bare file name gives ".", because an empty directory means
    // that the program has none, and a file in the root gives "/" for the same reason.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}
