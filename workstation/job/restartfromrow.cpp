/*
 * Builds a new list of rows that brings the tool back to where a chosen row begins and carries on
 * from there. Before any row is written, plan() settles whether the run gets to that row at all
 * and whether a later row goes back before it. Two paths are computed from the original start: the
 * one over the earlier rows ends at the re-entry position, the one over the whole program is
 * compared with the machine profile. The settings and outputs to repeat are collected from the
 * earlier rows, and the remaining rows follow with their targets shifted.
 */
#include "restartfromrow.h"

#include "programfunction.h"
#include "settingsinforce.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Function codes these rows are read by.
constexpr uint16_t SetSinglePara = functionCode(ProgramFunction::SetSinglePara);
constexpr uint16_t StartSingleAbs = functionCode(ProgramFunction::StartSingleAbs);
constexpr uint16_t WaitAxisDone = functionCode(ProgramFunction::WaitAxisDone);
constexpr uint16_t Jump = functionCode(ProgramFunction::Jump);
constexpr uint16_t Cycle = functionCode(ProgramFunction::Cycle);
constexpr uint16_t LocalInputJump = functionCode(ProgramFunction::LocalInputJump);
constexpr uint16_t Exit = functionCode(ProgramFunction::Exit);

// Text that is not a whole decimal number, such as an empty one or "1.5", counts as 0; a jump with
// such a target is therefore treated as a jump to the first row.
int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Unreadable, infinite and NaN texts all become 0, which plan() takes for "no speed".
float realOf(const QString &text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

QString number(double v)
{
    // Nine significant digits are enough to give back the same 32-bit float, the form in which
    // RowCheck reads these parameters.
    return QString::number(v, 'g', 9);
}

ProgramRow makeRow(uint16_t code, const QStringList &params, const QString &remark)
{
    ProgramRow r;
    r.code = code;
    // Parameters beyond the fourth are dropped; missing ones keep the row's default text.
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    r.texts[ProgramRow::RemarkIndex] = remark;
    return r;
}

ProgramRow waitAll(const QString &remark)
{
    return makeRow(WaitAxisDone, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, remark);
}

// Which parameter of a flow row names a row, or -1.
int targetParam(uint16_t code)
{
    // Used both to refuse targets before the chosen row and to shift the others. A flow code not
    // listed here would keep its old target when the rows move.
    switch (code) {
    case Jump:
    case Cycle:
        return 0;
    case LocalInputJump:
        return 2;
    default:
        return -1;
    }
}

// Where the program's own lifts and travels disagree with the profile: a
// move of Z alone from where the last cut ended to a travel of X and Y that
// goes down as the profile has it, or a travel above the profile's travel
// height. At most one of each.
QStringList disagreements(const JobPath &path, const MachineProfile &profile)
{
    constexpr int kShown = 3;
    constexpr double kSame = 1e-6;
    QStringList out;
    const QVector<JobPath::Piece> &pieces = path.pieces();
    // Both tests leave 1e-6 for rounding, and a travel must keep its height: a slanted move counts
    // as neither.
    auto zAlone = [](const JobPath::Piece &p) {
        return std::fabs(p.a[0] - p.b[0]) < kSame && std::fabs(p.a[1] - p.b[1]) < kSame && std::fabs(p.a[2] - p.b[2]) > kSame;
    };
    auto travel = [](const JobPath::Piece &p) {
        return !p.cut && std::fabs(p.a[2] - p.b[2]) < kSame
               && (std::fabs(p.a[0] - p.b[0]) > kSame || std::fabs(p.a[1] - p.b[1]) > kSame);
    };
    bool lowered = false;
    bool above = false;
    bool cutSeen = false;
    double cutZ = 0;   // where the last cut ended
    for (int i = 0; i < pieces.size() && out.size() < kShown; ++i) {
        const JobPath::Piece &p = pieces.at(i);
        // A cut only updates the height it ended at; the travel test below then passes over it.
        if (p.cut) {
            cutSeen = true;
            cutZ = p.b[2];
        }
        if (!travel(p))
            continue;
        if (!above && profile.isAbove(p.a[2], profile.travelHeight())) {
            above = true;
            out << uiText("row %1 travels at Z %2, above the travel height Z %3 (%4)")
                       .arg(p.row + 1)
                       .arg(p.a[2], 0, 'g', 6)
                       .arg(profile.travelHeight(), 0, 'g', 6)
                       .arg(profile.upText());
        }
        // Leaving the work for a travel goes up.
        if (!lowered && cutSeen && i > 0 && zAlone(pieces.at(i - 1)) && std::fabs(pieces.at(i - 1).a[2] - cutZ) < kSame
            && profile.isAbove(pieces.at(i - 1).a[2], p.a[2])) {
            // With larger Z as up: a cut ends at Z -2, Z alone goes to -5 and a travel follows at
            // -5. The start, -2, lies above -5, so the supposed lift went down.
            lowered = true;
            const JobPath::Piece &lift = pieces.at(i - 1);
            out << uiText("row %1 moves Z from %2 to %3 before a travel: down, where %4")
                       .arg(lift.row + 1)
                       .arg(lift.a[2], 0, 'g', 6)
                       .arg(lift.b[2], 0, 'g', 6)
                       .arg(profile.upText());
        }
    }
    return out;
}

} // namespace

bool RestartFromRow::fitsSlot(const QString &name)
{
    // Counted in UTF-8 bytes, not characters: an accented letter may take two, and the extension
    // takes four.
    return (name + QLatin1String(".elo")).toUtf8().size() <= SlotBytes;
}

QString RestartFromRow::derivedName(const QString &programName, int fromRow)
{
    // The suffix is kept whole and only the name gives way, down to nothing if need be. Index 11
    // gives "_r12".
    const QString suffix = QStringLiteral("_r%1").arg(fromRow + 1);
    QString base = programName;
    while (!base.isEmpty() && !fitsSlot(base + suffix)) {
        base.chop(1);
        // One chop removes one UTF-16 unit. If that leaves the first half of a surrogate pair at
        // the end, the half goes too, as it is no character by itself.
        if (!base.isEmpty() && base.at(base.size() - 1).isHighSurrogate())
            base.chop(1);
    }
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    return base + suffix;
}

RestartFromRow::Plan RestartFromRow::plan(const QVector<ProgramRow> &rows, int fromRow, const QString &programName)
{
    return plan(rows, fromRow, programName, Options());
}

RestartFromRow::Plan RestartFromRow::plan(const QVector<ProgramRow> &rows, int fromRow, const QString &programName,
                                          const Options &options)
{
    Plan plan;
    plan.fromRow = fromRow;
    plan.name = derivedName(programName, fromRow);
    if (fromRow < 0 || fromRow >= rows.size()) {
        plan.problem = uiText("Row %1 is not a row of the program").arg(fromRow + 1);
        return plan;
    }

    // Where the chosen row begins: the end of the rows before it, run from
    // the original start.
    const QVector<ProgramRow> before = rows.mid(0, fromRow);
    bool endless = false;
    const QVector<int> order = JobPath::runOrder(before, &endless);
    // Empty when the first row is chosen. Nothing runs before it and no target can lie before it,
    // so neither of the refusals below applies.
    if (!order.isEmpty()) {
        const ProgramRow &last = before.at(order.last());
        // A jump that ends the run of the rows before leaves the program or
        // lands beyond the chosen row, unless it lands on it.
        const bool jumpsPast = last.code == Jump && intOf(last.texts[0]) != fromRow;
        if (endless || last.code == Exit || jumpsPast) {
            plan.problem = uiText("The program never reaches row %1: row %2 ends it, loops for ever or jumps past it")
                               .arg(fromRow + 1)
                               .arg(order.last() + 1);
            return plan;
        }
    }
    // Rows before the chosen one are not carried over, so a target among them would have nowhere
    // to land. With index 5 chosen, a cycle back to index 3 is refused and the message names row 4
    // as the latest start.
    for (int r = fromRow; r < rows.size(); ++r) {
        const int param = targetParam(rows.at(r).code);
        if (param < 0)
            continue;
        const int target = intOf(rows.at(r).texts[param]);
        if (target >= 0 && target < fromRow) {
            plan.problem = uiText("Row %1 goes back to row %2, before row %3: start from row %2 or before")
                               .arg(r + 1)
                               .arg(target + 1)
                               .arg(fromRow + 1);
            return plan;
        }
    }
    JobPath beforePath;
    beforePath.build(before, options.programStart);
    plan.rowStart = beforePath.end();
    JobPath whole;
    whole.build(rows, options.programStart);
    const MachineProfile &profile = options.profile;
    const JobPath::Point from = options.hasFrom ? options.from : options.programStart;
    // The highest of three by the profile's sense of up. With larger Z as up, a travel height of
    // 5, the tool at 8 and the row's start at -2 give 8.
    plan.travelHeight = profile.higher(profile.higher(profile.travelHeight(), from[2]), plan.rowStart[2]);
    plan.profileDisagreements = disagreements(whole, profile);

    // The state the rows before set, by what each row sets.
    SettingsInForce inForce;
    for (int r = 0; r < fromRow; ++r) {
        const ProgramRow &row = rows.at(r);
        inForce.take(row.code, intOf(row.texts[0]), intOf(row.texts[1]), r);
    }
    plan.settingsRows = inForce.settingsRows();
    plan.outputRows = inForce.outputRows();
    // Each axis's own single-axis settings, for the way back.
    QMap<int, int> singleOfAxis;
    // A later row for the same axis replaces the earlier one, so the last one in the list counts.
    for (const int r : qAsConst(plan.settingsRows)) {
        if (rows.at(r).code == SetSinglePara)
            singleOfAxis[intOf(rows.at(r).texts[0])] = r;
    }

    const QString note = uiText("restart from row %1").arg(fromRow + 1);
    QVector<ProgramRow> &out = plan.rows;
    // 1. Single-axis settings for the way back.
    for (int a = 0; a < 3; ++a) {
        // Speed first, in the order of the row's own parameters. An axis without a positive speed
        // gets these values, because a move at speed 0 does nothing: the lift would be skipped and
        // the travel would start with the tool still down.
        QStringList values{QStringLiteral("20"), QStringLiteral("200"), QStringLiteral("200")};
        const auto it = singleOfAxis.constFind(a);
        if (it != singleOfAxis.cend() && realOf(rows.at(it.value()).texts[1]) > 0) {
            const ProgramRow &s = rows.at(it.value());
            values = QStringList{s.texts[1], s.texts[2], s.texts[3]};
        }
        out.append(makeRow(SetSinglePara, {QString::number(a), values.at(0), values.at(1), values.at(2)}, note));
    }
    // 2. Lift and travel.
    out.append(makeRow(StartSingleAbs, {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"),
                                        number(plan.travelHeight)},
                       note));
    // Without this wait X and Y could start while Z is still rising and drag the tool through the
    // work.
    out.append(waitAll(note));
    // The first parameter is a bit mask: 3 is X and Y, 4 is Z alone. The zeros stand in the places
    // of axes the mask does not name.
    out.append(makeRow(StartSingleAbs, {QStringLiteral("3"), number(plan.rowStart[0]), number(plan.rowStart[1]),
                                        QStringLiteral("0")},
                       note));
    // The outputs are switched only once the axes have arrived above the re-entry point.
    out.append(waitAll(note));
    // 3. Outputs.
    for (const int r : qAsConst(plan.outputRows))
        out.append(rows.at(r));
    // 4. Plunge.
    out.append(makeRow(StartSingleAbs, {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"),
                                        number(plan.rowStart[2])},
                       note));
    // The original settings come after the last move of the way back, since one of them may hold a
    // speed of 0 that the values above stood in for.
    out.append(waitAll(note));
    // 5. Settings in force.
    for (const int r : qAsConst(plan.settingsRows))
        out.append(rows.at(r));
    // 6. The rest, targets moved with the rows.
    plan.reentryRows = out.size();
    // With one output row and two settings rows, 3 + 4 + 1 + 2 + 2 = 12 rows come first. Starting
    // from index 10 the shift is 2, and a jump to 15 becomes 17. It is negative when fewer rows
    // are added than left out.
    const int shift = plan.reentryRows - fromRow;
    for (int r = fromRow; r < rows.size(); ++r) {
        ProgramRow row = rows.at(r);
        const int param = targetParam(row.code);
        if (param >= 0) {
            // Targets between 0 and fromRow were refused above, so only a negative one can fail
            // the next test, and its text stays as it was.
            const int target = intOf(row.texts[param]);
            if (target >= fromRow)
                row.texts[param] = QString::number(target + shift);
        }
        out.append(row);
    }
    return plan;
}
