#ifndef PROGRAMCOMPILER_H
#define PROGRAMCOMPILER_H

#include "programrow.h"
#include "programrowsource.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Turns program rows into the controller's ".elo" form: one 20-byte
// little-endian record per row (code, row index, P1-P4), nothing else.
class ProgramCompiler
{
public:
    static constexpr int RecordSize = 20;
    // The row index field is 16 bits wide.
    static constexpr int MaxRows = 65536;

    // Encodes one row. Parameters follow the kinds of the row's function;
    // a code without a table entry gets four zero parameters.
    static void encodeRecord(const ProgramRow &row, int index, char *record);
    // All records; false with a reason for a program of more than MaxRows rows.
    static bool compile(const QVector<ProgramRow> &rows, QByteArray &out, QString *error);
    // Compiles and writes path as a whole (an older file stays if this fails).
    static bool compileToFile(const QVector<ProgramRow> &rows, const QString &path, QString *error);
    // The same for rows held anywhere.
    static bool compile(const ProgramRowSource &rows, QByteArray &out, QString *error);
    static bool compileToFile(const ProgramRowSource &rows, const QString &path, QString *error);
    // Every row, however many: the row index field holds the index modulo
    // 65536 (ProgramParts counts it again within each part). A long program
    // is encoded on several threads; rows must not change meanwhile.
    static void encodeAll(const ProgramRowSource &rows, QByteArray &out);
};

#endif
