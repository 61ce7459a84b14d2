#include "programmodel.h"

#include "programcompiler.h"
#include "programfile.h"

ProgramModel::ProgramModel(const QString &name) : m_name(name) {}

QString ProgramModel::programPath() const
{
    return m_fileDir.isEmpty() ? QString() : m_fileDir + QLatin1Char('/') + m_name + QLatin1String(".trx");
}

QString ProgramModel::compiledPath() const
{
    return m_fileDir.isEmpty() ? QString() : m_fileDir + QLatin1Char('/') + m_name + QLatin1String(".elo");
}

int ProgramModel::insertRow(int currentRow)
{
    const int at = insertPosition(currentRow, m_rows.size());
    m_rows.insert(at, ProgramRow());
    noteEdited();
    return at;
}

bool ProgramModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_rows.remove(row);
    noteEdited();
    return true;
}

int ProgramModel::moveRow(int row, int delta)
{
    const int to = row + delta;
    if (row < 0 || row >= m_rows.size() || to < 0 || to >= m_rows.size() || delta == 0)
        return row;
    m_rows.move(row, to);
    noteEdited();
    return to;
}

bool ProgramModel::setFunction(int row, uint16_t code)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_rows[row].code != code) {
        m_rows[row].code = code;
        noteEdited();
    }
    return true;
}

bool ProgramModel::setText(int row, int textIndex, const QString &text, QString *hint)
{
    if (row < 0 || row >= m_rows.size() || textIndex < 0 || textIndex >= ProgramRow::TextCount)
        return false;
    const QString problem = textProblem(text);
    if (!problem.isEmpty()) {
        if (hint)
            *hint = problem;
        return false;
    }
    if (m_rows[row].texts[textIndex] != text) {
        m_rows[row].texts[textIndex] = text;
        noteEdited();
    }
    return true;
}

void ProgramModel::setRows(const QVector<ProgramRow> &rows, bool countAsEdit)
{
    m_rows = rows;
    if (countAsEdit)
        noteEdited();
}

void ProgramModel::noteEdited()
{
    ++m_revision;
}

bool ProgramModel::replaceRow(int row, const ProgramRow &content)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == content)
        return false;
    m_rows[row] = content;
    noteEdited();
    return true;
}

bool ProgramModel::insertRows(int at, int count)
{
    if (at < 0 || at > m_rows.size() || count <= 0)
        return false;
    m_rows.insert(at, count, ProgramRow());
    noteEdited();
    return true;
}

bool ProgramModel::removeRows(int at, int count)
{
    if (at < 0 || count <= 0 || at + count > m_rows.size())
        return false;
    m_rows.remove(at, count);
    noteEdited();
    return true;
}

bool ProgramModel::load(const QString &path, QStringList *problems, QString *error)
{
    m_name = nameFromPath(path);
    m_fileDir = dirFromPath(path);
    ProgramFile::ReadResult result = ProgramFile::read(path);
    if (problems)
        *problems = result.problems;
    if (!result.opened) {
        if (error)
            *error = result.error;
        return false;
    }
    adoptOpened(m_fileDir, result.rows);
    return true;
}

void ProgramModel::adoptOpened(const QString &dir, const QVector<ProgramRow> &rows)
{
    m_fileDir = dir;
    m_rows = rows;
    ++m_revision;
    m_savedRevision = m_revision;
    m_savedRows = m_rows;
    m_compiledValid = false;
}

bool ProgramModel::save(const QString &dir, QString *path, QString *error)
{
    m_fileDir = dir;
    const QString target = programPath();
    if (path)
        *path = target;
    if (!ProgramFile::write(target, m_rows, error))
        return false;
    m_savedRevision = m_revision;
    m_savedRows = m_rows;
    return true;
}

bool ProgramModel::compile(QString *error)
{
    m_compiledValid = false;
    if (m_fileDir.isEmpty()) {
        if (error)
            *error = QStringLiteral("the program has not been saved");
        return false;
    }
    if (!ProgramCompiler::compileToFile(m_rows, compiledPath(), error))
        return false;
    m_compiledRevision = m_revision;
    m_compiledRows = m_rows;
    m_compiledPath = compiledPath();
    m_compiledValid = true;
    return true;
}

bool ProgramModel::isCompiled() const
{
    if (!m_compiledValid || m_compiledPath != compiledPath())
        return false;
    return m_compiledRevision == m_revision || m_compiledRows == m_rows;
}

bool ProgramModel::hasUnsavedChanges() const
{
    return m_savedRevision != m_revision && m_savedRows != m_rows;
}

int ProgramModel::insertPosition(int currentRow, int rowCount)
{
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
    if (last.endsWith(QLatin1String(".trx"), Qt::CaseInsensitive))
        last.chop(4);
    return last;
}

QString ProgramModel::dirFromPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}
