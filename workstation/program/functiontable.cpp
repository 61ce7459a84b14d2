/*
 * Holds the program language as one static array and answers lookups by position, code or text
 * with linear scans over it. An entry's index is its chooser position, and the entries after the
 * chooser's range can be found by code but are not offered for selection. Names are translated at
 * each call, so the texts shown and the texts codeOfText() accepts follow the installed
 * translation together.
 */
#include "functiontable.h"

#include "programfunction.h"

#include <QCoreApplication>

namespace {

using K = FunctionTable::ParamKind;
constexpr K N = K::None;
constexpr K I = K::Integer;
constexpr K R = K::Real;
using F = ProgramFunction;

// One row of the table. Every row within the chooser's range needs a name, because the list, label
// and text lookups use it without a null check; only rows after that range may leave it null.
struct Entry
{
    const char *name;   // nullptr: the code has no display name
    ProgramFunction function;
    uint16_t code() const { return functionCode(function); }
    FunctionTable::Kinds kinds;
};

// In chooser order; the last two entries have no chooser position.
const Entry kEntries[FunctionTable::PositionCount] = {
    {"---", F::None, {N, N, N, N}},
    {"Set Single Para", F::SetSinglePara, {I, R, R, R}},
    {"Set Home Para", F::SetHomePara, {I, R, R, I}},
    {"Set Line Para", F::SetLinePara, {R, R, R, N}},
    {"Set Arc Para", F::SetArcPara, {I, R, R, R}},
    {"Start Single Rel", F::StartSingleRel, {I, R, R, R}},
    {"Start Single Abs", F::StartSingleAbs, {I, R, R, R}},
    {"Start Single Home", F::StartSingleHome, {I, R, N, N}},
    {"Start 2Line Inter", F::Start2LineInter, {I, R, R, N}},
    {"Start 3Line Inter", F::Start3LineInter, {R, R, R, N}},
    {"Start 2Arc CW", F::Start2ArcCW, {R, R, R, R}},
    {"Start 2Arc CCW", F::Start2ArcCCW, {R, R, R, R}},
    {"Pause Run", F::PauseRun, {I, I, I, N}},
    {"Resume Run", F::ResumeRun, {I, I, I, N}},
    {"Stop Run", F::StopRun, {I, I, I, N}},
    {"Wait Axis Done", F::WaitAxisDone, {I, I, I, N}},
    {"Sleep", F::Sleep, {I, N, N, N}},
    {"Wait", F::Wait, {N, N, N, N}},
    {"Jump", F::Jump, {I, N, N, N}},
    {"Cycle", F::Cycle, {I, I, N, N}},
    {"Local Input Jump", F::LocalInputJump, {I, I, I, N}},
    {"Ex Input Jump", F::ExInputJump, {I, I, I, I}},
    {"Exit", F::Exit, {N, N, N, N}},
    {"Local Output Op", F::LocalOutputOp, {I, I, N, N}},
    {"Ex Output Op", F::ExOutputOp, {I, I, I, N}},
    {"Wait Axis Home Done", F::WaitAxisHomeDone, {I, I, I, N}},
    {nullptr, F::Unnamed20D, {I, R, R, R}},
    {nullptr, F::Unnamed20E, {R, R, R, N}},
};

// Scans the whole table, including the entries without a chooser position, so their parameter
// kinds can still be looked up. positionOfCode() stops earlier and gives -1 for them.
const Entry *findCode(uint16_t code)
{
    for (const Entry &e : kEntries) {
        if (e.code() == code)
            return &e;
    }
    return nullptr;
}

QString translated(const char *name)
{
    return QCoreApplication::translate("QObject", name);
}

} // namespace

bool FunctionTable::codeOfPosition(int position, uint16_t &code)
{
    // Accepts the two positions beyond the chooser as well, unlike labelOfPosition().
    if (position < 0 || position >= PositionCount)
        return false;
    code = kEntries[position].code();
    return true;
}

QString FunctionTable::nameOfCode(uint16_t code)
{
    const Entry *e = findCode(code);
    if (e == nullptr || e->name == nullptr)
        return QString();
    return translated(e->name);
}

QStringList FunctionTable::chooserList()
{
    QStringList names;
    names.reserve(ChooserCount);
    for (int i = 0; i < ChooserCount; ++i)
        names << translated(kEntries[i].name);
    return names;
}

bool FunctionTable::kindsOfCode(uint16_t code, Kinds &kinds)
{
    const Entry *e = findCode(code);
    if (e == nullptr) {
        kinds = {N, N, N, N};
        return false;
    }
    kinds = e->kinds;
    return true;
}

QString FunctionTable::labelOfPosition(int position)
{
    if (position < 0 || position >= ChooserCount)
        return QString();
    const Entry &e = kEntries[position];
    return QStringLiteral("%1 (0x%2, %3)")
        .arg(translated(e.name))
        .arg(e.code(), 3, 16, QLatin1Char('0'))
        .arg(e.code());
}

int FunctionTable::positionOfCode(uint16_t code)
{
    for (int i = 0; i < ChooserCount; ++i) {
        if (kEntries[i].code() == code)
            return i;
    }
    return -1;
}

// Tries blank text, then a number, then an exact name or label, and last a unique partial name.
// When it returns false, code is left unchanged.
bool FunctionTable::codeOfText(const QString &text, uint16_t &code)
{
    // Trims the ends and collapses inner runs of whitespace, so extra spaces between words do not
    // prevent a match.
    const QString wanted = text.simplified();
    if (wanted.isEmpty()) {
        code = 0;
        return true;
    }
    // A number names a code.
    bool isNumber = false;
    const uint number = wanted.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? wanted.mid(2).toUInt(&isNumber, 16)
                            : wanted.toUInt(&isNumber, 10);
    if (isNumber) {
        // The range is tested before the cast, because 65793 would otherwise wrap to 257 and name
        // a real function. A number that fails here is rejected without being tried as a name.
        if (number > 0xFFFF || positionOfCode(static_cast<uint16_t>(number)) < 0)
            return false;
        code = static_cast<uint16_t>(number);
        return true;
    }
    int partial = -1;
    int partialCount = 0;
    for (int i = 0; i < ChooserCount; ++i) {
        const QString name = translated(kEntries[i].name);
        // An exact match wins even after partial ones were counted: "wait" first meets "Wait Axis
        // Done" as a partial match, then returns at "Wait" itself.
        if (wanted.compare(name, Qt::CaseInsensitive) == 0
            || wanted.compare(labelOfPosition(i), Qt::CaseInsensitive) == 0) {
            code = kEntries[i].code();
            return true;
        }
        if (name.contains(wanted, Qt::CaseInsensitive)) {
            partial = i;
            ++partialCount;
        }
    }
    // No match and an ambiguous one are both refused. With the untranslated names, "ccw" fits one
    // function, while "cw" fits both "Start 2Arc CW" and "Start 2Arc CCW".
    if (partialCount != 1)
        return false;
    code = kEntries[partial].code();
    return true;
}
