#ifndef PARAMETERHINTS_H
#define PARAMETERHINTS_H

#include "programrow.h"
#include "programrowsource.h"

#include <QString>
#include <QVector>

#include <cstdint>

// What Para1-Para4 mean for each function of the program language: a short
// meaning, a unit and the rule a value has to follow. It stands beside the
// function table and agrees with its parameter kinds: a parameter the
// function table calls "none" is unused here, an integer one never takes a
// fraction. Values are read as the compiler reads them (an empty cell is 0).
class ParameterHints
{
public:
    static constexpr int ParamCount = 4;

    enum class Rule {
        Unused,        // ignored by the function; compiled as 0
        Integer,       // any whole number
        Count,         // a whole number, 0 or more (times, row indices, milliseconds)
        Axis,          // 0 X, 1 Y, 2 Z
        AxisMask,      // 1..7, bit 0 X, bit 1 Y, bit 2 Z
        PlaneMask,     // exactly two axes: 3 XY, 5 XZ, 6 YZ
        Real,          // any number
        Speed,         // a number above 0 (a move at speed 0 does nothing)
    };

    struct Hint
    {
        QString meaning;   // "X target", empty for an unused parameter
        QString unit;      // "units/s", empty when there is none
        Rule rule = Rule::Unused;
    };

    struct Problem
    {
        int row = 0;     // counting from 0
        int param = 0;   // 0-3 for Para1-Para4
        QString text;    // what is wrong
    };

    // The hint for Para(param + 1) of code; every parameter of a code
    // without a function (0, or not in the function table) is unused.
    static Hint hint(uint16_t code, int param);
    static bool isUnused(uint16_t code, int param) { return hint(code, param).rule == Rule::Unused; }
    // "X target (units)", "unused"; for headers, placeholders and tooltips.
    static QString describe(uint16_t code, int param);
    // Why text cannot be Para(param + 1) of code, or an empty text.
    static QString problem(uint16_t code, int param, const QString &text);
    // Every problem of a program, in row and parameter order.
    static QVector<Problem> problems(const QVector<ProgramRow> &rows);
    // The first limit problems of rows held anywhere (every one when limit
    // is negative); total, when given, counts them all.
    static QVector<Problem> problems(const ProgramRowSource &rows, int limit, int *total = nullptr);
};

#endif
