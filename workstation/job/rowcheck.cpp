/*
 * Goes through a compiled program once, from the first record to the last, and lists the rows that
 * would do nothing or something other than what they say. Speeds and the arc plane are carried
 * along from row to row, so a move is judged by the settings listed before it; jumps and cycles
 * are not followed. A row adds at most one problem, the first one found. The records are only
 * read, and what to do about a problem is left to the caller.
 */
#include "rowcheck.h"

#include "programfunction.h"

#include "functiontable.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstring>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

struct Record
{
    uint16_t code = 0;
    std::array<uint32_t, 4> raw{};
    int32_t i(int n) const { return int32_t(raw[size_t(n)]); }
    float f(int n) const
    {
        // Takes over the bits without converting the number: the word 0x3F800000 is 1065353216
        // through i() and 1.0 through f().
        float v;
        std::memcpy(&v, &raw[size_t(n)], sizeof v);
        return v;
    }
};

// A record is 20 bytes, low byte first: the code in bytes 0-1, then four words from byte 4 on;
// bytes 2-3 are not read. Putting the words together byte by byte works whatever the host's byte
// order or alignment. There is no range check, so index must stay below size / 20, as the loop in
// check() keeps it.
Record recordAt(const QByteArray &records, int index)
{
    const auto *p = reinterpret_cast<const unsigned char *>(records.constData()) + 20 * index;
    Record r;
    r.code = uint16_t(p[0] | (p[1] << 8));
    for (int n = 0; n < 4; ++n) {
        const unsigned char *q = p + 4 + 4 * n;
        // Widened before the shift, because a top byte of 128 or more shifted by 24 would not fit
        // a signed int.
        r.raw[size_t(n)] = uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
    }
    return r;
}

bool twoAxisMask(int32_t mask)
{
    // Exactly two of the bits 1 (X), 2 (Y) and 4 (Z): 1 + 2, 1 + 4 or 2 + 4. With 7 all three are
    // named, and it fails.
    return mask == 3 || mask == 5 || mask == 6;
}

} // namespace

QString RowCheck::describe(const Problem &problem)
{
    return uiText("Row %1: %2").arg(problem.row + 1).arg(problem.reason);
}

QVector<RowCheck::Problem> RowCheck::check(const QByteArray &records)
{
    QVector<Problem> problems;
    // Bytes left over after the last whole record are not looked at.
    const int count = records.size() / 20;
    // In force until a row sets something else, so a move ahead of any settings row is judged by
    // these.
    std::array<float, 3> singleSpeed{20, 20, 20};
    std::array<float, 3> homeSpeed{50, 50, 50};
    float lineSpeed = 20;
    float arcSpeed = 20;
    int32_t arcPlane = 3;

    for (int index = 0; index < count; ++index) {
        const Record r = recordAt(records, index);
        auto refuse = [&](const QString &reason) { problems.append({index, reason}); };
        // Reports the first bad parameter and stops, which keeps a row to a single problem.
        auto finite = [&](std::initializer_list<int> params) {
            for (const int n : params) {
                if (!std::isfinite(r.f(n))) {
                    refuse(uiText("Para%1 is not a finite number").arg(n + 1));
                    return false;
                }
            }
            return true;
        };
        auto axisOk = [&](int32_t axis) {
            if (axis >= 0 && axis < 3)
                return true;
            refuse(uiText("axis %1 is not 0 (X), 1 (Y) or 2 (Z)").arg(axis));
            return false;
        };
        auto speedOk = [&](float speed) {
            if (speed > 0)
                return true;
            refuse(uiText("the speed in force is %1: the move does nothing").arg(double(speed)));
            return false;
        };
        // One valid axis among the three is enough: 9, 1, 9 passes. The value 7 counts only where
        // the caller allows it, for pause, resume and stop.
        auto namesAxes = [&](bool allowInterpolated) {
            for (int n = 0; n < 3; ++n) {
                const int32_t v = r.i(n);
                if ((v >= 0 && v < 3) || (allowInterpolated && v == 7))
                    return;
            }
            refuse(uiText("Para1-Para3 name no axis"));
        };

        switch (programFunction(r.code)) {
        case ProgramFunction::None:
            break;
        case ProgramFunction::SetSinglePara:
            // A refused row leaves the former speed in force. A speed of 0 or less is taken over
            // without a message here and shows up at the moves that use it.
            if (axisOk(r.i(0)) && finite({1, 2, 3}))
                singleSpeed[size_t(r.i(0))] = r.f(1);
            break;
        case ProgramFunction::SetHomePara:
            if (axisOk(r.i(0)) && finite({1, 2}))
                homeSpeed[size_t(r.i(0))] = r.f(1);
            break;
        case ProgramFunction::SetLinePara:
            if (finite({0, 1, 2}))
                lineSpeed = r.f(0);
            break;
        case ProgramFunction::SetArcPara:
            if (!twoAxisMask(r.i(0)))
                refuse(uiText("arc plane %1 is not 3 (XY), 5 (XZ) or 6 (YZ)").arg(r.i(0)));
            else if (finite({1, 2, 3}))
                arcSpeed = r.f(1);
            // Stored even when it was refused, unlike the speed, so the arcs that follow are
            // reported too.
            arcPlane = r.i(0);
            break;
        case ProgramFunction::StartSingleRel:
        case ProgramFunction::StartSingleAbs: {
            // Higher bits are dropped: 12 leaves 4, Z alone, while 8 leaves nothing and is
            // refused.
            const int32_t mask = r.i(0) & 7;
            if (mask == 0) {
                refuse(uiText("axis mask %1 names no axis").arg(r.i(0)));
                break;
            }
            bool ok = true;
            for (int a = 0; a < 3 && ok; ++a) {
                // Only the named axes need a finite target and a speed; Z, for instance, is bit 2
                // and has its target in Para4.
                if (mask & (1 << a))
                    ok = finite({1 + a}) && speedOk(singleSpeed[size_t(a)]);
            }
            break;
        }
        case ProgramFunction::StartSingleHome:
            // The row's own speed counts if it is positive, otherwise the axis's home speed.
            if (axisOk(r.i(0)) && finite({1}))
                speedOk(r.f(1) > 0 ? r.f(1) : homeSpeed[size_t(r.i(0))]);
            break;
        case ProgramFunction::Start2LineInter:
            if (!twoAxisMask(r.i(0)))
                refuse(uiText("axis mask %1 does not name two axes (3, 5 or 6)").arg(r.i(0)));
            else if (finite({1, 2}))
                speedOk(lineSpeed);
            break;
        case ProgramFunction::Start3LineInter:
            if (finite({0, 1, 2}))
                speedOk(lineSpeed);
            break;
        case ProgramFunction::Start2ArcCW:
        case ProgramFunction::Start2ArcCCW:
            // The plane comes from the last arc settings row, not from the arc itself.
            if (!twoAxisMask(arcPlane))
                refuse(uiText("the arc plane in force, %1, is not 3, 5 or 6: the arc does nothing").arg(arcPlane));
            else if (finite({0, 1, 2, 3}))
                speedOk(arcSpeed);
            break;
        case ProgramFunction::PauseRun:
        case ProgramFunction::ResumeRun:
        case ProgramFunction::StopRun:
            namesAxes(true);
            break;
        case ProgramFunction::WaitAxisDone:
        case ProgramFunction::WaitAxisHomeDone:
            namesAxes(false);
            break;
        case ProgramFunction::Sleep:
            if (r.i(0) < 0)
                refuse(uiText("a sleep of %1 ms does not wait").arg(r.i(0)));
            break;
        case ProgramFunction::Jump:
            // Targets count from 0 and messages from 1: in a program of 10 rows, 9 is the last
            // valid target and 10 is reported as row 11.
            if (r.i(0) < 0 || r.i(0) >= count)
                refuse(uiText("jumps to row %1, outside the program: the program ends here").arg(r.i(0) + 1));
            break;
        case ProgramFunction::Cycle:
            // A cycle may name its own row; only rows after it are refused.
            if (r.i(0) < 0 || r.i(0) > index)
                refuse(uiText("the cycle's first row %1 does not lie before it").arg(r.i(0) + 1));
            else if (r.i(1) < 1)
                refuse(uiText("a cycle count of %1 runs its rows once").arg(r.i(1)));
            break;
        case ProgramFunction::LocalInputJump:
            if (r.i(0) < 0 || r.i(0) > 3)
                refuse(uiText("input %1 is not 0-3").arg(r.i(0)));
            else if (r.i(2) < 0 || r.i(2) >= count)
                refuse(uiText("jumps to row %1, outside the program: the program ends here").arg(r.i(2) + 1));
            break;
        case ProgramFunction::LocalOutputOp:
            if (r.i(0) < 0 || r.i(0) > 3)
                refuse(uiText("output %1 is not 0-3").arg(r.i(0)));
            break;
        case ProgramFunction::ExInputJump:
        case ProgramFunction::ExOutputOp:
            // Reported whatever the parameters hold.
            refuse(uiText("needs an extension module: the controller does nothing here"));
            break;
        case ProgramFunction::Wait:
        case ProgramFunction::Exit:
            break;
        default: {
            // Codes without a case of their own pass if the function table knows both their
            // parameter kinds and a name; their values are not checked.
            FunctionTable::Kinds kinds;
            if (!FunctionTable::kindsOfCode(r.code, kinds) || FunctionTable::nameOfCode(r.code).isEmpty())
                refuse(uiText("function code 0x%1 is not one the controller runs").arg(r.code, 0, 16));
            break;
        }
        }
    }
    return problems;
}
