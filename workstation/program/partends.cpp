/*
 * Follows a compiled program row by row without moving anything, and notes where the three axes
 * stand as each part ends. compute reads each record through wordAt, intAt and realAt, updates the
 * axes, the arc plane or a cycle's count, and picks the next row. Axes, plane and counts carry
 * over from part to part, so the parts are worked out in one run from row 0. Parts the run
 * finishes are marked known; after StepLimit rows the remaining ones stay unknown.
 */
#include "partends.h"

#include "programcompiler.h"
#include "programfunction.h"

#include <QHash>

#include <cstring>

namespace {

constexpr int kRecord = ProgramCompiler::RecordSize;

// A record holds the code in bytes 0 and 1 and its four parameters from byte 4, each 4 bytes, low
// byte first; param 2 starts at byte 12. Reading byte by byte works at any alignment and byte
// order of the host.
uint32_t wordAt(const char *rec, int param)
{
    const auto *p = reinterpret_cast<const uint8_t *>(rec + 4 + 4 * param);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int intAt(const char *rec, int param)
{
    return int32_t(wordAt(rec, param));
}

double realAt(const char *rec, int param)
{
    const uint32_t bits = wordAt(rec, param);
    float v;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The two axes of a plane mask (3, 5, 6), lower first; false for others.
bool planeAxes(int mask, int *first, int *second)
{
    switch (mask) {
    case 3: *first = 0; *second = 1; return true;
    case 5: *first = 0; *second = 2; return true;
    case 6: *first = 1; *second = 2; return true;
    default: return false;
    }
}

} // namespace

QVector<PartEnds::End> PartEnds::compute(const QByteArray &records, const QVector<int> &partEnds)
{
    using F = ProgramFunction;
    // Each End starts as not known, which is what an early return leaves behind.
    QVector<End> ends(partEnds.size());
    const int n = records.size() / kRecord;
    const char *data = records.constData();
    std::array<AxisEnd, 3> axes{};
    int arcPlane = 3;   // the controller's own at the start of a run
    // For each Cycle row, how many times it has jumped back in its current round.
    QHash<int, int> cycles;
    int part = 0;
    int pc = 0;
    qint64 steps = 0;
    auto setAbs = [&axes](int a, double v) { axes[size_t(a)] = {true, v}; };
    while (pc >= 0 && pc < n && part < partEnds.size()) {
        // Leaving a part forward: it ran to its end (the run never comes back).
        while (part < partEnds.size() && pc >= partEnds.at(part)) {
            ends[part] = {true, axes};
            ++part;
        }
        if (part >= partEnds.size())
            break;
        if (++steps > StepLimit)
            return ends;   // this part and the rest: not known
        const char *rec = data + qint64(pc) * kRecord;
        // The uint8_t casts keep a byte of 0x80 or more from being sign-extended into the other
        // bits where char is signed.
        const auto code = uint16_t(uint8_t(rec[0]) | (uint8_t(rec[1]) << 8));
        int next = pc + 1;
        switch (programFunction(code)) {
        case F::SetArcPara:
            arcPlane = intAt(rec, 0) & 7;
            break;
        case F::StartSingleAbs:
        case F::StartSingleRel: {
            const int mask = intAt(rec, 0) & 7;
            for (int a = 0; a < 3; ++a) {
                if (!(mask & (1 << a)))
                    continue;
                // Only an absolute move changes the flag. From the start, +5 and then -2 leave a
                // relative 3; after a target of 10, +5 gives an absolute 15.
                if (programFunction(code) == F::StartSingleAbs)
                    setAbs(a, realAt(rec, 1 + a));
                else
                    axes[size_t(a)].value += realAt(rec, 1 + a);
            }
            break;
        }
        case F::StartSingleHome: {
            const int axis = intAt(rec, 0);
            if (axis >= 0 && axis < 3)
                setAbs(axis, 0);
            break;
        }
        case F::Start2LineInter: {
            int first, second;
            if (planeAxes(intAt(rec, 0), &first, &second)) {
                setAbs(first, realAt(rec, 1));
                setAbs(second, realAt(rec, 2));
            }
            break;
        }
        // There is no mask in front, so the targets start at parameter 0 instead of 1.
        case F::Start3LineInter:
            for (int a = 0; a < 3; ++a)
                setAbs(a, realAt(rec, a));
            break;
        case F::Start2ArcCW:
        case F::Start2ArcCCW: {
            int first, second;
            // The arc record names no axes; they come from the last SetArcPara. A plane that is
            // not two axes leaves the position as it was.
            if (planeAxes(arcPlane, &first, &second)) {
                setAbs(first, realAt(rec, 0));
                setAbs(second, realAt(rec, 1));
            }
            break;
        }
        case F::Jump:
            next = intAt(rec, 0);
            break;
        case F::Cycle: {
            int &done = cycles[pc];
            // The second parameter counts all runs, the first included. With 3, done goes 0, 1, 2:
            // two jumps back, then on. 0 and 1 both mean no jump.
            if (done + 1 < intAt(rec, 1)) {
                ++done;
                next = intAt(rec, 0);
            } else {
                // Cleared so that a Cycle inside an outer loop counts afresh the next time it is
                // reached.
                done = 0;
            }
            break;
        }
        case F::Exit:
            // Row n is past the last record, so the loop ends and the parts left take the current
            // axes.
            next = n;
            break;
        default:
            break;   // settings, waits, sleeps, outputs; an input jump is taken as not jumping
        }
        pc = next;
    }
    // The run ended (its last row, "Exit", a jump out): so did every part left.
    for (; part < partEnds.size(); ++part)
        ends[part] = {true, axes};
    return ends;
}
