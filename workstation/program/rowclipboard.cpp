/*
 * Converts program rows to clipboard data and back. Copying writes both the program file form and
 * tab-separated text; pasting prefers the file form and falls back to the text. Either way a paste
 * is all or nothing: one bad line refuses the whole content, and the caller's rows stay as they
 * were.
 */
#include "rowclipboard.h"

#include "functiontable.h"
#include "programfile.h"

#include <QCoreApplication>
#include <QMimeData>

const char *const RowClipboard::MimeType = "application/x-trx7150-program-rows";

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QMimeData *RowClipboard::toMime(const QVector<ProgramRow> &rows)
{
    auto *mime = new QMimeData;
    // The program file's own form: exact for every code and text.
    mime->setData(QLatin1String(MimeType), ProgramFile::serialize(rows));
    mime->setText(toPlainText(rows));
    return mime;
}

bool RowClipboard::fromMime(const QMimeData *mime, QVector<ProgramRow> &rows, QString *error)
{
    if (mime == nullptr) {
        if (error)
            *error = ui("The clipboard is empty");
        return false;
    }
    if (mime->hasFormat(QLatin1String(MimeType))) {
        const ProgramFile::ReadResult read = ProgramFile::parse(mime->data(QLatin1String(MimeType)), ui("clipboard"));
        // A single problem refuses the content; rows that were read before it are not handed out.
        if (!read.problems.isEmpty()) {
            if (error)
                *error = read.problems.first();
            return false;
        }
        rows = read.rows;
        return true;
    }
    if (mime->hasText())
        return fromPlainText(mime->text(), rows, error);
    if (error)
        *error = ui("The clipboard holds no program rows");
    return false;
}

QString RowClipboard::toPlainText(const QVector<ProgramRow> &rows)
{
    QString out;
    for (const ProgramRow &row : rows) {
        QString name = FunctionTable::nameOfCode(row.code);
        // A code without a name is written in hex, at least three digits wide, so 0x2A becomes
        // "0x02a", which fromPlainText reads back. Code 0 without a name leaves the field empty.
        if (name.isEmpty() && row.code != 0)
            name = QStringLiteral("0x%1").arg(row.code, 3, 16, QLatin1Char('0'));
        out += name;
        for (const QString &text : row.texts)
            out += QLatin1Char('\t') + text;
        out += QLatin1Char('\n');
    }
    return out;
}

bool RowClipboard::fromPlainText(const QString &text, QVector<ProgramRow> &rows, QString *error)
{
    QVector<ProgramRow> result;
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only the last line end is dropped; otherwise split would yield an empty final line, which is
    // refused as no row.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        // At least one tab is required, so ordinary prose is not taken for rows. Texts left out at
        // the end of a line stay empty.
        if (fields.size() < 2 || fields.size() > 1 + ProgramRow::TextCount) {
            if (error)
                *error = ui("The clipboard holds no program rows (line %1 is not a row: a function and up to "
                            "five fields separated by tabs)")
                             .arg(i + 1);
            return false;
        }
        ProgramRow row;
        const QString function = fields.first().trimmed();
        bool isCode = false;
        const uint hexCode = function.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? function.mid(2).toUInt(&isCode, 16)
                                 : 0;
        // "0x1F" gives 31. Values above 0xFFFF would be cut by the cast, so they go to the name
        // lookup, as bad hex does.
        if (isCode && hexCode <= 0xFFFF) {
            row.code = static_cast<uint16_t>(hexCode);
        } else if (!FunctionTable::codeOfText(function, row.code)) {
            if (error)
                *error = ui("Line %1 of the clipboard names no function: \"%2\"").arg(i + 1).arg(function);
            return false;
        }
        for (int f = 1; f < fields.size(); ++f) {
            if (!ProgramFile::isStorableText(fields.at(f))) {
                if (error)
                    *error = ui("Line %1 of the clipboard holds \";\", which a program cannot store").arg(i + 1);
                return false;
            }
            row.texts[f - 1] = fields.at(f);
        }
        result.append(row);
    }
    rows = result;
    return true;
}
