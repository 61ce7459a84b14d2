#ifndef RESTARTFROMROW_H
#define RESTARTFROMROW_H

#include "jobpath.h"
#include "machineprofile.h"
#include "programparts.h"
#include "programrow.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The derived program that takes a job up again at a chosen row, after a
// broken tool or a stop; the original rows are not touched. In order:
//  1. the single-axis settings for the way back: each axis's own settings
//     in force at the row (the controller's defaults where they are none
//     or have no speed);
//  2. a lift of Z to the travel height, a travel of X and Y to where the
//     row begins, each followed by "Wait Axis Done". The travel height is
//     the machine profile's, raised (as the profile says up is) to where
//     the tool stands and to the row's start when either is higher: the way
//     back never goes deeper than where it begins;
//  3. the outputs as the rows before set them (last "Local Output Op" of
//     each output, last "Ex Output Op" of each module and output), so a
//     tool switched by an output runs before it goes down;
//  4. a plunge of Z to the row's start, "Wait Axis Done";
//  5. the settings rows in force at the row, in their order: the last
//     "Set Line Para", "Set Arc Para", and "Set Single Para" and "Set Home
//     Para" of each axis;
//  6. the rows from the chosen one to the end; jump, cycle and input-jump
//     targets are moved with them.
// Refused (problem() set, no rows): a row out of range, a row the run never
// reaches (an "Exit", an endless loop or a jump past it before it), and a
// jump or cycle after it that goes back before it.
class RestartFromRow
{
public:
    // The controller's name slot for "<name>.elo" in UTF-8.
    static constexpr int SlotBytes = ProgramParts::SlotBytes;

    struct Options
    {
        JobPath::Point programStart{};   // where the original run started
        // Where the tool stands when the way back begins (else the program's start).
        bool hasFrom = false;
        JobPath::Point from{};
        // Which way is up, and the travel height.
        MachineProfile profile;
    };

    struct Plan
    {
        QVector<ProgramRow> rows;
        int fromRow = -1;
        int reentryRows = 0;          // rows before the first original one
        QVector<int> settingsRows;    // original rows repeated in step 5
        QVector<int> outputRows;      // original rows repeated in step 3
        JobPath::Point rowStart{};
        double travelHeight = 0;
        QString name;
        QString problem;
        // Where the program's own moves disagree with the machine profile (a
        // "lift" before a travel that goes down as the profile has it, a
        // travel above the profile's travel height): the operator is asked
        // before anything moves.
        QStringList profileDisagreements;

        bool isValid() const { return problem.isEmpty(); }
    };

    static Plan plan(const QVector<ProgramRow> &rows, int fromRow, const QString &programName,
                     const Options &options);
    static Plan plan(const QVector<ProgramRow> &rows, int fromRow, const QString &programName);
    // "<name>_r<row counted from 1>", the name shortened until it fits the slot.
    static QString derivedName(const QString &programName, int fromRow);
    static bool fitsSlot(const QString &name);
};

#endif
