/*
 * Turns a function code and a parameter number into a meaning, a unit and a rule, and checks cell
 * texts against that rule. Everything rests on hint, which asks the function table first whether
 * the parameter is used, then takes the wording from kCodes, or a general one by kind if kCodes
 * has none. describe formats the hint, problem applies its rule to one text, and the two problems
 * overloads run problem over whole programs. No state is kept: the tables are constant.
 */
#include "parameterhints.h"

#include "functiontable.h"
#include "programfunction.h"
#include "programnumber.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using Rule = ParameterHints::Rule;
using F = ProgramFunction;

// The strings are untranslated source texts; hint passes them through ui when it is asked.
struct ParamEntry
{
    const char *meaning;   // nullptr: unused
    const char *unit;      // nullptr: none
    Rule rule;
};

// The entries of params stand in cell order, so params[0] describes Para1.
struct CodeEntry
{
    ProgramFunction function;
    ParamEntry params[ParameterHints::ParamCount];
};

const char *const kPos = "units";
const char *const kSpeed = "units/s";
const char *const kAcc = "units/s²";
// The null meaning is what hint tests; if the function table nevertheless counts the parameter as
// used, hint falls back to the general wording.
constexpr ParamEntry kUnused = {nullptr, nullptr, Rule::Unused};

// Meanings as the controller takes them; where the firmware alone gives an
// operand its meaning, the hint only names the kind of value.
const CodeEntry kCodes[] = {
    {F::SetSinglePara, {{"axis (0 X, 1 Y, 2 Z)", nullptr, Rule::Axis}, {"speed", kSpeed, Rule::Speed},
             {"acceleration", kAcc, Rule::Real}, {"deceleration", kAcc, Rule::Real}}},
    {F::SetHomePara, {{"axis (0 X, 1 Y, 2 Z)", nullptr, Rule::Axis}, {"homing speed", kSpeed, Rule::Speed},
             {"homing acceleration", kAcc, Rule::Real}, {"direction (2 positive, else negative)", nullptr, Rule::Integer}}},
    {F::SetLinePara, {{"line speed", kSpeed, Rule::Speed}, {"line acceleration", kAcc, Rule::Real},
             {"line deceleration", kAcc, Rule::Real}, kUnused}},
    {F::SetArcPara, {{"arc plane (3 XY, 5 XZ, 6 YZ)", nullptr, Rule::PlaneMask}, {"arc speed", kSpeed, Rule::Speed},
             {"arc acceleration", kAcc, Rule::Real}, {"arc deceleration", kAcc, Rule::Real}}},
    {F::StartSingleRel, {{"axis mask (1 X, 2 Y, 4 Z, added)", nullptr, Rule::AxisMask}, {"X distance", kPos, Rule::Real},
             {"Y distance", kPos, Rule::Real}, {"Z distance", kPos, Rule::Real}}},
    {F::StartSingleAbs, {{"axis mask (1 X, 2 Y, 4 Z, added)", nullptr, Rule::AxisMask}, {"X target", kPos, Rule::Real},
             {"Y target", kPos, Rule::Real}, {"Z target", kPos, Rule::Real}}},
    {F::StartSingleHome, {{"axis (0 X, 1 Y, 2 Z)", nullptr, Rule::Axis}, {"homing speed (0: as set)", kSpeed, Rule::Real},
             kUnused, kUnused}},
    {F::Start2LineInter, {{"axes (3 XY, 5 XZ, 6 YZ)", nullptr, Rule::PlaneMask}, {"end on the first axis", kPos, Rule::Real},
             {"end on the second axis", kPos, Rule::Real}, kUnused}},
    {F::Start3LineInter, {{"X end", kPos, Rule::Real}, {"Y end", kPos, Rule::Real}, {"Z end", kPos, Rule::Real}, kUnused}},
    {F::Start2ArcCW, {{"end on the first axis of the arc plane", kPos, Rule::Real},
             {"end on the second axis of the arc plane", kPos, Rule::Real},
             {"centre on the first axis", kPos, Rule::Real}, {"centre on the second axis", kPos, Rule::Real}}},
    {F::Start2ArcCCW, {{"end on the first axis of the arc plane", kPos, Rule::Real},
             {"end on the second axis of the arc plane", kPos, Rule::Real},
             {"centre on the first axis", kPos, Rule::Real}, {"centre on the second axis", kPos, Rule::Real}}},
    {F::PauseRun, {{"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer},
             {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, kUnused}},
    {F::ResumeRun, {{"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer},
             {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, kUnused}},
    {F::StopRun, {{"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer},
             {"axis (0-2, 7 lines and arcs)", nullptr, Rule::Integer}, kUnused}},
    {F::WaitAxisDone, {{"axis to wait for (0-2)", nullptr, Rule::Integer}, {"axis to wait for (0-2)", nullptr, Rule::Integer},
             {"axis to wait for (0-2)", nullptr, Rule::Integer}, kUnused}},
    {F::WaitAxisHomeDone, {{"homing axis to wait for (0-2)", nullptr, Rule::Integer}, {"homing axis to wait for (0-2)", nullptr, Rule::Integer},
             {"homing axis to wait for (0-2)", nullptr, Rule::Integer}, kUnused}},
    {F::Sleep, {{"time", "ms", Rule::Count}, kUnused, kUnused, kUnused}},
    {F::Wait, {kUnused, kUnused, kUnused, kUnused}},
    {F::Jump, {{"target row index (first row 0)", nullptr, Rule::Count}, kUnused, kUnused, kUnused}},
    {F::Cycle, {{"first row index of the loop (first row 0)", nullptr, Rule::Count}, {"runs in all", nullptr, Rule::Count},
             kUnused, kUnused}},
    {F::LocalInputJump, {{"input number", nullptr, Rule::Integer}, {"level (0 not set, else set)", nullptr, Rule::Integer},
             {"target row index (first row 0)", nullptr, Rule::Count}, kUnused}},
    {F::Exit, {kUnused, kUnused, kUnused, kUnused}},
    {F::LocalOutputOp, {{"output number", nullptr, Rule::Integer}, {"level (0 off, else on)", nullptr, Rule::Integer}, kUnused, kUnused}},
};

// Translates at the time of the call, so the result follows the translators installed then, not
// those present when the tables were set up.
QString ui(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// A linear search, cheap for a table this short. The pointer leads into the constant table, so the
// caller neither frees it nor has to watch its lifetime; null means the code has no entry.
const CodeEntry *findCode(uint16_t code)
{
    for (const CodeEntry &e : kCodes) {
        if (functionCode(e.function) == code)
            return &e;
    }
    return nullptr;
}

} // namespace

ParameterHints::Hint ParameterHints::hint(uint16_t code, int param)
{
    // A fresh Hint already means unused, so each early return below reports an unused parameter
    // with no meaning or unit.
    Hint h;
    // Has to come before kinds[param], which is indexed without a check.
    if (param < 0 || param >= ParamCount)
        return h;
    FunctionTable::Kinds kinds;
    if (code == 0 || !FunctionTable::kindsOfCode(code, kinds))
        return h;
    // The function table has the last word on use: a None here hides whatever meaning kCodes
    // gives.
    const FunctionTable::ParamKind kind = kinds[param];
    if (kind == FunctionTable::ParamKind::None)
        return h;
    if (const CodeEntry *e = findCode(code)) {
        const ParamEntry &p = e->params[param];
        if (p.meaning != nullptr) {
            h.meaning = ui(p.meaning);
            h.unit = p.unit ? ui(p.unit) : QString();
            h.rule = p.rule;
            return h;
        }
    }
    // Functions whose operands the controller alone defines.
    const bool integer = kind == FunctionTable::ParamKind::Integer;
    // The kind still decides the rule, so an integer operand without an entry refuses fractions.
    h.meaning = integer ? ui("integer operand") : ui("number");
    h.rule = integer ? Rule::Integer : Rule::Real;
    return h;
}

QString ParameterHints::describe(uint16_t code, int param)
{
    // A code without a function and a param out of range also end up as "unused", so callers need
    // no check of their own.
    const Hint h = hint(code, param);
    if (h.rule == Rule::Unused)
        return ui("unused");
    // The time of a Sleep reads "time (ms)", while an axis has no unit and gets no brackets.
    // Passing both texts to one arg call fills them in together, so a "%2" inside the meaning
    // would not be replaced.
    return h.unit.isEmpty() ? h.meaning : QStringLiteral("%1 (%2)").arg(h.meaning, h.unit);
}

QString ParameterHints::problem(uint16_t code, int param, const QString &text)
{
    const Hint h = hint(code, param);
    // Text in an unused cell is accepted whatever it says.
    if (h.rule == Rule::Unused)
        return QString();
    // Used only to tell an empty cell, spaces included, from a filled one; the parsers and
    // messages get the text as typed.
    const QString value = text.trimmed();
    if (h.rule == Rule::Real || h.rule == Rule::Speed) {
        // An empty cell counts as 0, which is a fine Real but no Speed.
        if (value.isEmpty())
            return h.rule == Rule::Speed ? ui("the speed must be above 0 (the cell is empty)") : QString();
        bool ok = false;
        const float number = ProgramNumber::toFloat(text, &ok);
        // A text can parse and still give an infinity or NaN, which is refused here for both
        // rules.
        if (!ok || !std::isfinite(number))
            return ui("\"%1\" is not a number").arg(text);
        // Refuses 0 as well as negative values.
        if (h.rule == Rule::Speed && !(number > 0))
            return ui("the speed must be above 0, not %1").arg(text);
        return QString();
    }
    // An empty cell goes through the rules as 0: it passes as a Count or as axis 0 (X), but is
    // reported as an axis mask or plane mask, since those need at least one axis.
    int number = 0;
    if (!value.isEmpty()) {
        bool ok = false;
        number = ProgramNumber::toInt(text, &ok);
        if (!ok) {
            // The second parse only chooses the message; the text is refused either way.
            bool isReal = false;
            ProgramNumber::toDouble(text, &isReal);
            if (isReal)
                return ui("\"%1\" is not a whole number; this cell takes one").arg(text);
            return ui("\"%1\" is not a number").arg(text);
        }
    }
    switch (h.rule) {
    case Rule::Count:
        if (number < 0)
            return ui("%1 is negative; this cell takes 0 or more").arg(number);
        break;
    case Rule::Axis:
        if (number < 0 || number > 2)
            return ui("axis %1 is not 0 (X), 1 (Y) or 2 (Z)").arg(number);
        break;
    case Rule::AxisMask:
        // The mask adds 1, 2 and 4, so 5 is X and Z, 7 is all three axes, and 0 would move none.
        if (number < 1 || number > 7)
            return ui("axis mask %1 is outside 1..7").arg(number);
        break;
    case Rule::PlaneMask:
        // Only sums of exactly two axis bits pass: 3 is 1 + 2, 5 is 1 + 4, 6 is 2 + 4. A single
        // axis such as 4, or all three as 7, is refused.
        if (number != 3 && number != 5 && number != 6)
            return ui("axes %1 are not 3 (XY), 5 (XZ) or 6 (YZ)").arg(number);
        break;
    // Rule::Integer ends here: any number that parsed is accepted.
    default:
        break;
    }
    return QString();
}

QVector<ParameterHints::Problem> ParameterHints::problems(const QVector<ProgramRow> &rows)
{
    QVector<Problem> out;
    for (int r = 0; r < rows.size(); ++r) {
        const ProgramRow &row = rows.at(r);
        // Rows without a function would yield no problem anyway; skipping them saves the lookups.
        if (row.code == 0)
            continue;
        for (int p = 0; p < ParamCount; ++p) {
            QString text = problem(row.code, p, row.texts[p]);
            if (!text.isEmpty())
                out.append({r, p, std::move(text)});
        }
    }
    return out;
}

// Fetches one row at a time, so the source need not hold its rows as a vector. Memory for the
// result is bounded by limit, while the time depends on total: with it every row is checked,
// without it the walk may stop early.
QVector<ParameterHints::Problem> ParameterHints::problems(const ProgramRowSource &rows, int limit, int *total)
{
    QVector<Problem> out;
    int count = 0;
    const int n = rows.rowCount();
    for (int r = 0; r < n; ++r) {
        const ProgramRow row = rows.rowAt(r);
        if (row.code == 0)
            continue;
        for (int p = 0; p < ParamCount; ++p) {
            QString text = problem(row.code, p, row.texts[p]);
            if (text.isEmpty())
                continue;
            ++count;
            // With limit 2 and five problems, the first two are stored and the other three only
            // counted.
            if (limit < 0 || out.size() < limit)
                out.append({r, p, std::move(text)});
            else if (total == nullptr)
                return out;
        }
    }
    // The early return above happens only without total, so a given total is set on every path.
    if (total)
        *total = count;
    return out;
}
