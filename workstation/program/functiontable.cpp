#include "functiontable.h"

#include <QCoreApplication>

namespace {

using K = FunctionTable::ParamKind;
constexpr K N = K::None;
constexpr K I = K::Integer;
constexpr K R = K::Real;

struct Entry
{
    const char *name;   // nullptr: the code has no display name
    uint16_t code;
    FunctionTable::Kinds kinds;
};

// In chooser order; the last two entries have no chooser position.
const Entry kEntries[FunctionTable::PositionCount] = {
    {"---", 0x000, {N, N, N, N}},
    {"Set Single Para", 0x103, {I, R, R, R}},
    {"Set Home Para", 0x104, {I, R, R, I}},
    {"Set Line Para", 0x101, {R, R, R, N}},
    {"Set Arc Para", 0x102, {I, R, R, R}},
    {"Start Single Rel", 0x201, {I, R, R, R}},
    {"Start Single Abs", 0x202, {I, R, R, R}},
    {"Start Single Home", 0x20A, {I, R, N, N}},
    {"Start 2Line Inter", 0x203, {I, R, R, N}},
    {"Start 3Line Inter", 0x204, {R, R, R, N}},
    {"Start 2Arc CW", 0x205, {R, R, R, R}},
    {"Start 2Arc CCW", 0x20B, {R, R, R, R}},
    {"Pause Run", 0x206, {I, I, I, N}},
    {"Resume Run", 0x207, {I, I, I, N}},
    {"Stop Run", 0x208, {I, I, I, N}},
    {"Wait Axis Done", 0x209, {I, I, I, N}},
    {"Sleep", 0x301, {I, N, N, N}},
    {"Wait", 0x302, {N, N, N, N}},
    {"Jump", 0x303, {I, N, N, N}},
    {"Cycle", 0x304, {I, I, N, N}},
    {"Local Input Jump", 0x305, {I, I, I, N}},
    {"Ex Input Jump", 0x306, {I, I, I, I}},
    {"Exit", 0x307, {N, N, N, N}},
    {"Local Output Op", 0x401, {I, I, N, N}},
    {"Ex Output Op", 0x402, {I, I, I, N}},
    {"Wait Axis Home Done", 0x20C, {I, I, I, N}},
    {nullptr, 0x20D, {I, R, R, R}},
    {nullptr, 0x20E, {R, R, R, N}},
};

const Entry *findCode(uint16_t code)
{
    for (const Entry &e : kEntries) {
        if (e.code == code)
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
    if (position < 0 || position >= PositionCount)
        return false;
    code = kEntries[position].code;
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
        .arg(e.code, 3, 16, QLatin1Char('0'))
        .arg(e.code);
}

int FunctionTable::positionOfCode(uint16_t code)
{
    for (int i = 0; i < ChooserCount; ++i) {
        if (kEntries[i].code == code)
            return i;
    }
    return -1;
}

bool FunctionTable::codeOfText(const QString &text, uint16_t &code)
{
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
        if (number > 0xFFFF || positionOfCode(static_cast<uint16_t>(number)) < 0)
            return false;
        code = static_cast<uint16_t>(number);
        return true;
    }
    int partial = -1;
    int partialCount = 0;
    for (int i = 0; i < ChooserCount; ++i) {
        const QString name = translated(kEntries[i].name);
        if (wanted.compare(name, Qt::CaseInsensitive) == 0
            || wanted.compare(labelOfPosition(i), Qt::CaseInsensitive) == 0) {
            code = kEntries[i].code;
            return true;
        }
        if (name.contains(wanted, Qt::CaseInsensitive)) {
            partial = i;
            ++partialCount;
        }
    }
    if (partialCount != 1)
        return false;
    code = kEntries[partial].code;
    return true;
}
