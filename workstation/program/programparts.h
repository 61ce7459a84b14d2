#ifndef PROGRAMPARTS_H
#define PROGRAMPARTS_H

#include "machineprofile.h"
#include "partends.h"
#include "programcompiler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class ProgramRowSource;

// A compiled program too long for one stored program (the row index of a
// record is 16 bits), divided into parts the controller runs one after the
// other. Works on compiled records, so it sees the numbers the controller
// will see.
//
// Each part after the first begins with the rows whose settings and outputs
// are in force at its first row (SettingsInForce), then carries its share of
// the rows, with row indices and the targets of its jumps and cycles counted
// within the part. The first part is byte for byte what a single compile of
// its rows gives.
//
// Where a part ends: the controller finishes a part and stands still before
// the next one starts, so a part ends, wherever it can, with the tool up: right
// after a lift (a move of Z alone, up as the machine profile says, to its
// travel height or above) and the waits that follow it. The
// last such place that leaves the part within its size is taken; a stretch
// without one ends at the last row that fits, and the part after it says so
// (startsAtTravelHeight false). A part never ends between a jump, cycle or
// input jump and its target row.
//
// Refused (problem set, no parts), naming the row:
//  - a jump, cycle or input jump whose target lies in another part whatever
//    the ends chosen;
//  - a row that ends the program ("Exit", a jump out of the program) in any
//    part but the last, since the next part would start after it;
//  - an "Ex Input Jump" (its target row is the extension module's matter, so
//    it cannot be moved with its part);
//  - part names that do not fit the controller's name slot.
// A program that fits one part gives one part and no analysis at all.
class ProgramParts
{
public:
    // The controller's name slot: 29 bytes of "<name>.elo" in UTF-8.
    static constexpr int SlotBytes = 29;

    struct Part
    {
        int firstRow = 0;               // first row of the program it carries
        int rowCount = 0;               // rows of the program it carries
        QVector<int> repeated;          // rows repeated in front of them
        bool startsAtTravelHeight = true;
        QString name;                   // stored name, "<name>.elo" or "<name>_p<k>.elo"
        // Where the axes stand once the part has run to its end (a program
        // in more than one part only).
        PartEnds::End end;

        int size() const { return repeated.size() + rowCount; }
    };

    struct Plan
    {
        QVector<Part> parts;
        QString problem;
        int problemRow = -1;

        bool isValid() const { return problem.isEmpty(); }
    };

    // records: the program compiled as one run of 20-byte records (indices
    // are not read). partRows: the most rows of one part (at most MaxRows).
    // profile: which way is up and the travel height, for the lifts.
    static Plan plan(const QByteArray &records, const QString &programName,
                     int partRows = ProgramCompiler::MaxRows, const MachineProfile &profile = MachineProfile());
    // The records of one part of a valid plan.
    static QByteArray partRecords(const QByteArray &records, const Plan &plan, int part);
    // "<name>.elo" for the first part (index 0), "<name>_p<k>.elo" for part k.
    static QString partName(const QString &programName, int part);
    // The other way: "<name>_p<k>.elo" (k from 2, as partName writes it)
    // is part k of <name>; programName gets <name> and part the index k - 1.
    // False for any other name ("<name>.elo" names a whole program and a
    // first part alike).
    static bool partOf(const QString &storedName, QString *programName = nullptr, int *part = nullptr);
    // Removes what a compile of programName left in dir: "<name>.elo" and
    // every "<name>_p<k>.elo". Returns the paths removed.
    static QStringList removeCompiledFiles(const QString &dir, const QString &programName);

    // Compiles rows into dir: one file per part, named by partName. A program
    // that fits one part writes exactly what ProgramCompiler::compileToFile
    // writes. Part files of an earlier, longer compile beyond the new last
    // part are removed. False with the reason, nothing written and the files
    // of an earlier compile removed (so that none of them can be downloaded
    // as this program), when a row holds a value its function cannot take
    // (ParameterHints), when the program cannot be divided, or when a file
    // cannot be written.
    // The parts of a program in parts come with their ends (Part::end).
    static bool compileToFiles(const ProgramRowSource &rows, const QString &dir, const QString &programName,
                               int partRows, Plan *plan, QString *error,
                               const MachineProfile &profile = MachineProfile());
};

#endif
