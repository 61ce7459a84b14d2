#ifndef TRX7150_TOOL_MODELLEDPROGRAM_H
#define TRX7150_TOOL_MODELLEDPROGRAM_H

#include "programrow.h"

#include <trxmotion/model.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <vector>

// A program file read for the motion model (trx7150-tool path and
// rehearse): its rows, its compiled records (every row, however many) and
// the cells the compiler cannot read.
class ModelledProgram
{
public:
    struct Unreadable
    {
        int row = 0;       // from 0
        QString reason;    // without the row
    };

    // Reads PROGRAM.trx; false with one line in *error (file and reason)
    // when it does not exist, is not a program file or is malformed.
    bool load(const QString &path, QString *error);

    const QVector<ProgramRow> &rows() const { return m_rows; }
    const QByteArray &records() const { return m_records; }
    std::vector<uint8_t> recordBytes() const;
    // Cells that are neither blank nor readable as their parameter's kind:
    // the compiler writes 0 for them.
    QVector<Unreadable> unreadable() const;

    // What path and rehearse are told: one program, --from X,Y,Z and, for
    // rehearse, --json and --limits XMIN,XMAX,YMIN,YMAX,ZMIN,ZMAX.
    struct Arguments
    {
        QString path;
        bool json = false;
        trxmotion::ModelSettings settings;
    };
    // False with the reason in *error (one line, without the command).
    static bool readArguments(const QStringList &args, bool rehearse, Arguments *out, QString *error);
    // readArguments() and load() for the command: 0, or the exit code after
    // one line on standard error (2 bad arguments, 1 a file that cannot be
    // used).
    int open(const char *command, const QStringList &args, Arguments *arguments);
    // Reads "A,B,C..." as exactly count finite numbers; false with the
    // reason in *error.
    static bool readNumbers(const QString &text, int count, std::vector<double> *values, QString *error);

private:
    QVector<ProgramRow> m_rows;
    QByteArray m_records;
};

#endif
