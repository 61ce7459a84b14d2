/*
 * Converts program rows to and from the semicolon-separated text of a program file. Writing first
 * looks for texts the format can't hold, then serializes and hands the bytes over to be written as
 * a whole. Reading loads the content and passes it to parse(), which takes the row count from the
 * header and fills that many rows. Damaged lines don't stop the parser: it keeps what it can and
 * collects a message for each kind of damage it checks. Failure to open is reported apart from
 * such problems.
 */
#include "programfile.h"

#include "wholefile.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProgramFile, "trx.programfile", QtWarningMsg)
#define TRACE qCDebug(lcProgramFile).noquote() << QStringLiteral("[programfile:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

const char kLineEnd[] = "\r\n";
// Names of the text cells in messages.
const char *const kTextColumns[ProgramRow::TextCount] = {"Para1", "Para2", "Para3", "Para4", "Remarks"};

QString headerLine(int rows)
{
    return QStringLiteral("row;%1;device;TRX7150").arg(rows);
}

} // namespace

// The format has no escapes, so a ";" would start a new field and a line break a new row. An empty
// text is storable.
bool ProgramFile::isStorableText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

QByteArray ProgramFile::serialize(const QVector<ProgramRow> &rows)
{
    QString text;
    // A guess at the size that saves repeated growth; longer texts still fit, as the string grows
    // on demand.
    text.reserve(32 + rows.size() * 40);
    text += headerLine(rows.size());
    text += QLatin1String(kLineEnd);
    for (const ProgramRow &row : rows) {
        text += QString::number(row.code);
        text += QLatin1Char(';');
        for (const QString &cell : row.texts) {
            text += cell;
            // The last cell gets its ";" too. Code 769 with Para1 "500" and nothing else becomes
            // "769;500;;;;;".
            text += QLatin1Char(';');
        }
        text += QLatin1String(kLineEnd);
    }
    return text.toUtf8();
}

// Stops at the first hit, row by row and then cell by cell, and counts rows from 1 in the message.
QString ProgramFile::firstUnstorable(const QVector<ProgramRow> &rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            if (!isStorableText(rows[r].texts[c]))
                return QStringLiteral("row %1, %2 holds \";\" or a line break")
                    .arg(r + 1)
                    .arg(QLatin1String(kTextColumns[c]));
        }
    }
    return QString();
}

ProgramFile::ReadResult ProgramFile::parse(const QByteArray &content, const QString &fileName)
{
    ReadResult result;
    result.opened = true;

    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Split into lines, accepting CR LF and LF. A final line end does not
    // start another line.
    QVector<QStringRef> lines;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        const int next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        int len = end - start;
        // Takes off one CR before the line feed. A CR elsewhere stays in the line and is reported
        // with its cell below.
        if (len > 0 && text.at(end - 1) == QLatin1Char('\r'))
            --len;
        lines.append(text.midRef(start, len));
        start = next;
    }

    auto problem = [&](int lineNumber, const QString &what) {
        result.problems << QStringLiteral("%1, line %2: %3").arg(fileName).arg(lineNumber).arg(what);
    };

    if (lines.isEmpty()) {
        problem(1, QStringLiteral("no header line; the program has no rows"));
        return result;
    }
    const QVector<QStringRef> header = lines.at(0).split(QLatin1Char(';'));
    bool ok = false;
    // The second header field alone decides; "row;12;device;TRX7150" gives 12. The other fields
    // are not compared with anything.
    const int declared = header.size() >= 2 ? header.at(1).toInt(&ok, 10) : 0;
    if (!ok || declared < 0) {
        problem(1, QStringLiteral("header \"%1\" holds no row count; the program has no rows")
                       .arg(lines.at(0).toString()));
        return result;
    }

    const int present = lines.size() - 1;
    int rowCount = declared;
    // A header of 100 with 10 row lines still gives 100 rows, 90 of them empty. A header of 100000
    // with 10 lines gives 10. A file that really holds 100000 rows is read in full.
    if (present < declared && declared > MaxPaddedRows) {
        rowCount = present;
        problem(1, QStringLiteral("header states %1 rows but the file holds %2; only those are read")
                       .arg(declared)
                       .arg(present));
    }

    result.rows.resize(rowCount);
    const int readable = qMin(rowCount, present);
    for (int r = 0; r < readable; ++r) {
        const QVector<QStringRef> fields = lines.at(r + 1).split(QLatin1Char(';'));
        ProgramRow &row = result.rows[r];
        const QStringRef codeField = fields.at(0);
        bool codeOk = false;
        const int code = codeField.toInt(&codeOk, 10);
        // An empty code field is taken as a row without a function and isn't reported as a bad
        // number.
        if (!codeOk && !codeField.isEmpty())
            problem(r + 2, QStringLiteral("function code \"%1\" is not a number; the row has no function")
                               .arg(codeField.toString()));
        // Numbers beyond 16 bits keep their low part: 65537 becomes 1.
        row.code = static_cast<uint16_t>(codeOk ? (code & 0xFFFF) : 0);
        // Stops at the shorter of the two: cells without a field stay empty, and fields after the
        // remark are not taken over.
        for (int c = 0; c < ProgramRow::TextCount && c + 1 < fields.size(); ++c) {
            row.texts[c] = fields.at(c + 1).toString();
            // Only a lone CR or a Unicode line separator can get this far.
            if (!isStorableText(row.texts[c]))
                problem(r + 2, QStringLiteral("%1 holds a line break, which a program file cannot store; "
                                              "remove it before saving")
                                   .arg(QLatin1String(kTextColumns[c])));
        }
        // Six fields each followed by ";": the trailing ";" adds an empty part.
        const QStringRef line = lines.at(r + 1);
        // "769;500;" splits into 3 parts, the last one empty, so it counts as 2 fields. A blank
        // line splits into one empty part and needs its own case to count as 0.
        const int fieldCount = line.isEmpty() ? 0 : fields.size() - (line.endsWith(QLatin1Char(';')) ? 1 : 0);
        if (fieldCount < 6)
            problem(r + 2, QStringLiteral("%1 of 6 fields; the missing ones are left empty").arg(fieldCount));
    }
    // Can't follow the header message above, because there rowCount was already lowered to
    // present. The line named is the first one missing.
    if (present < rowCount) {
        problem(present + 2, QStringLiteral("header states %1 rows but the file holds %2; "
                                            "the missing rows are left empty")
                                 .arg(declared)
                                 .arg(present));
    } else if (present > declared) {
        // Blank lines at the end of a file are harmless and pass without a message; one line with
        // content is enough to report the rest.
        bool extra = false;
        for (int i = declared + 1; i < lines.size() && !extra; ++i)
            extra = !lines.at(i).trimmed().isEmpty();
        if (extra)
            problem(declared + 2, QStringLiteral("lines after the %1 rows the header states are ignored")
                                      .arg(declared));
    }
    TRACE << "rows" << rowCount << "problems" << result.problems.size();
    return result;
}

bool ProgramFile::write(const QString &path, const QVector<ProgramRow> &rows, QString *error)
{
    // Checked before anything is written, because serialize() would let such a text shift the
    // cells or rows after it.
    const QString bad = firstUnstorable(rows);
    if (!bad.isEmpty()) {
        if (error)
            *error = bad;
        return false;
    }
    if (!WholeFile::write(path, serialize(rows), error))
        return false;
    TRACE << "wrote" << path << rows.size() << "rows";
    return true;
}

ProgramFile::ReadResult ProgramFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE << "open file fail" << path;
        ReadResult result;
        // opened keeps its default of false, which tells this case from a file that was read but
        // has problems.
        result.error = file.errorString();
        return result;
    }
    return parse(file.readAll(), path);
}
