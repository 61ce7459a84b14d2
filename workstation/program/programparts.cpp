/*
 * Turns a program's rows into compiled files and, when it has more rows than one part may hold,
 * cuts it into parts that run one after another. compileToFiles checks and encodes the rows, has
 * plan choose the cuts, and writes the records partRecords lays out for each part. plan rests on
 * one scan of the records, which finds the places after a lift, the jumps a cut must not separate
 * and the rows that end the program. Each later part begins with copies of the settings rows still
 * in force there. A refused compile removes the program's compiled files.
 */
#include "programparts.h"

#include "functiontable.h"
#include "parameterhints.h"
#include "programfunction.h"
#include "programrowsource.h"
#include "settingsinforce.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

// The default level is warning, so TRACE prints nothing until debug output is enabled for this
// category.
Q_LOGGING_CATEGORY(lcProgramParts, "trx.programparts", QtWarningMsg)
#define TRACE qCDebug(lcProgramParts).noquote() << QStringLiteral("[programparts:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

constexpr int kRecord = ProgramCompiler::RecordSize;

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Reading and writing the fields of a compiled record.
uint16_t codeAt(const char *rec)
{
    // A record holds its code in bytes 0 and 1, its row index in bytes 2 and 3, then four-byte
    // parameters, all low byte first. The uint8_t casts matter where char is signed: a byte such
    // as 0xF0 would otherwise extend its sign over the high byte.
    return uint16_t(uint8_t(rec[0]) | (uint8_t(rec[1]) << 8));
}

// Parameter param starts at byte 4 + 4 * param, so parameter 3 begins at byte 16. Building the
// word byte by byte makes it independent of the host's byte order and alignment.
uint32_t wordAt(const char *rec, int param)
{
    const auto *p = reinterpret_cast<const uint8_t *>(rec + 4 + 4 * param);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int intAt(const char *rec, int param)
{
    return int32_t(wordAt(rec, param));
}

float realAt(const char *rec, int param)
{
    const uint32_t bits = wordAt(rec, param);
    float v;
    // Copies the bits instead of converting the number: 0x3F800000 must come out as 1.0, not as
    // 1065353216.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Only the low 16 bits of index are kept: 300 is stored as 0x2C, 0x01.
void putIndex(char *rec, int index)
{
    rec[2] = char(index & 0xFF);
    rec[3] = char((index >> 8) & 0xFF);
}

void putInt(char *rec, int param, int value)
{
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        rec[4 + 4 * param + i] = char((v >> (8 * i)) & 0xFF);
}

// Which parameter of a flow row names a row, or -1.
int targetParam(uint16_t code)
{
    switch (programFunction(code)) {
    case ProgramFunction::Jump:
    case ProgramFunction::Cycle:
        return 0;
    // This function keeps its target row in its third parameter, unlike the two above. scan and
    // partRecords both rely on this mapping, so a new flow function has to be added here to be
    // kept within one part and retargeted.
    case ProgramFunction::LocalInputJump:
        return 2;
    default:
        return -1;
    }
}

bool isWait(uint16_t code)
{
    return code == functionCode(ProgramFunction::WaitAxisDone) || code == functionCode(ProgramFunction::Wait);
}

// Both rows count from 0 in the whole program; a target outside the program is never stored here
// but makes its row an ender.
struct Flow
{
    int row;
    int target;
};

// What one pass over the records finds.
struct Scan
{
    QVector<int> liftEnds;   // rows that begin right after a lift and its waits, ascending
    QVector<Flow> flows;     // rows whose target lies in the program
    QVector<int> enders;     // rows that end the program, ascending
    QVector<int> crossed;    // crossed[b] > 0: a flow spans the place before row b
    // The first Ex Input Jump row, or -1; one is enough to refuse a program in parts.
    int exInputJump = -1;
};

// Follows the commanded height z in row order, without tracing jumps, to recognise lifts to travel
// height. Every function that moves this axis must be handled here, or z goes stale and a cut may
// be taken for one at travel height when it is not.
Scan scan(const char *records, int n, const MachineProfile &profile)
{
    Scan s;
    double z = 0;
    bool zKnown = false;
    int arcPlane = 3;   // the controller's own at the start of a run
    for (int r = 0; r < n; ++r) {
        const char *rec = records + qint64(r) * kRecord;
        const uint16_t code = codeAt(rec);
        bool lift = false;
        switch (programFunction(code)) {
        case ProgramFunction::SetArcPara:
            arcPlane = intAt(rec, 0);
            break;
        case ProgramFunction::StartSingleAbs: {
            const int mask = intAt(rec, 0);
            // Bit 4 of the mask selects the height axis, whose value is parameter 3. A lift needs
            // mask == 4, that axis alone: mask 5 still updates z but moves another axis too, so it
            // gives no place to cut.
            if (mask & 4) {
                const double target = realAt(rec, 3);
                lift = mask == 4 && zKnown && profile.isLiftToTravel(z, target);
                z = target;
                zKnown = true;
            }
            break;
        }
        case ProgramFunction::StartSingleRel: {
            const int mask = intAt(rec, 0);
            // A relative move leaves zKnown as it is: an offset from an unknown height is still
            // unknown, so no lift is recognised before a row has set z absolutely.
            if (mask & 4) {
                const double target = z + realAt(rec, 3);
                lift = mask == 4 && zKnown && profile.isLiftToTravel(z, target);
                z = target;
            }
            break;
        }
        case ProgramFunction::Start3LineInter:
            z = realAt(rec, 2);
            zKnown = true;
            break;
        case ProgramFunction::Start2LineInter:
            // In planes 5 and 6 the second coordinate is the height; in any other plane z stays
            // where it was.
            if (intAt(rec, 0) == 5 || intAt(rec, 0) == 6) {
                z = realAt(rec, 2);
                zKnown = true;
            }
            break;
        case ProgramFunction::Start2ArcCW:
        case ProgramFunction::Start2ArcCCW:
            // An arc row does not carry its plane, so the one last set by SetArcPara decides
            // whether its second coordinate is the height.
            if (arcPlane == 5 || arcPlane == 6) {
                z = realAt(rec, 1);
                zKnown = true;
            }
            break;
        case ProgramFunction::StartSingleHome:
            // Homing axis 2 makes the height unknown until the next absolute move of it.
            if (intAt(rec, 0) == 2)
                zKnown = false;
            break;
        case ProgramFunction::Exit:
            s.enders.append(r);
            break;
        case ProgramFunction::ExInputJump:
            if (s.exInputJump < 0)
                s.exInputJump = r;
            break;
        default: {
            const int param = targetParam(code);
            if (param >= 0) {
                const int target = intAt(rec, param);
                // A target outside the program ends it: with 100 rows, a jump to row index 100 or
                // -1 is an ender, like Exit.
                if (target >= 0 && target < n)
                    s.flows.append({r, target});
                else
                    s.enders.append(r);
            }
            break;
        }
        }
        if (lift) {
            // The cut goes after the waits that follow the lift, so they stay in the lift's part.
            // When they reach the end of the program there is nothing left to cut off.
            int after = r + 1;
            while (after < n && isWait(codeAt(records + qint64(after) * kRecord)))
                ++after;
            if (after < n && (s.liftEnds.isEmpty() || s.liftEnds.last() < after))
                s.liftEnds.append(after);
        }
    }
    if (!s.flows.isEmpty()) {
        // Marks only the two ends of each flow and sums afterwards, so long flows cost no more
        // than short ones. A loop from row 10 back to row 4 adds 1 at 5 and takes it off at 11, so
        // places 5 to 10 are crossed, while cuts before row 4 or row 11 keep the loop whole. The
        // highest index written is n.
        s.crossed.fill(0, n + 2);
        for (const Flow &f : qAsConst(s.flows)) {
            const int lo = std::min(f.row, f.target);
            const int hi = std::max(f.row, f.target);
            ++s.crossed[lo + 1];
            --s.crossed[hi + 1];
        }
        for (int b = 1; b <= n + 1; ++b)
            s.crossed[b] += s.crossed[b - 1];
    }
    return s;
}

// A code the function table does not know is shown in hex, so a refusal can still name the row's
// function.
QString functionName(uint16_t code)
{
    const QString name = FunctionTable::nameOfCode(code);
    return name.isEmpty() ? QStringLiteral("0x%1").arg(code, 0, 16) : name;
}

} // namespace

// part counts from 0 but the name counts from 1: part 0 is "big.elo" and part 2 is "big_p3.elo".
// partOf must stay the inverse of this for every part but the first.
QString ProgramParts::partName(const QString &programName, int part)
{
    if (part == 0)
        return programName + QLatin1String(".elo");
    return QStringLiteral("%1_p%2.elo").arg(programName).arg(part + 1);
}

bool ProgramParts::partOf(const QString &storedName, QString *programName, int *part)
{
    // At most nine digits are accepted, so toInt cannot overflow, and no leading zero, which
    // partName never writes. The greedy first group takes the last "_p": "a_p2_p3.elo" is part 3
    // of "a_p2".
    static const QRegularExpression shape(QStringLiteral("^(.+)_p([1-9][0-9]{0,8})\\.elo$"));
    const QRegularExpressionMatch match = shape.match(storedName);
    if (!match.hasMatch())
        return false;
    const int k = match.captured(2).toInt();
    // The first part carries no suffix, so "_p1" is not a part name.
    if (k < 2)
        return false;
    if (programName)
        *programName = match.captured(1);
    if (part)
        *part = k - 1;
    return true;
}

QStringList ProgramParts::removeCompiledFiles(const QString &dir, const QString &programName)
{
    QStringList removed;
    // An empty dir would mean the current directory to QDir, and an empty name would give ".elo".
    if (dir.isEmpty() || programName.isEmpty())
        return removed;
    const QDir folder(dir);
    const auto drop = [&folder, &removed](const QString &name) {
        const QString path = folder.filePath(name);
        if (QFile::exists(path) && QFile::remove(path))
            removed << path;
    };
    drop(partName(programName, 0));
    // Every part, gaps included: a name pattern would take the program's
    // own name as a pattern.
    const QStringList compiled = folder.entryList({QStringLiteral("*_p*.elo")}, QDir::Files, QDir::Name);
    for (const QString &name : compiled) {
        QString owner;
        // The wildcard also lists other programs' parts; only an exact match of the owner lets a
        // file go.
        if (partOf(name, &owner) && owner == programName)
            drop(name);
    }
    TRACE << "removed" << removed;
    return removed;
}

// Cuts greedily: each part takes as many rows as fit, back to the last lift no flow crosses, or
// failing that to the last row boundary no flow crosses. A program that cannot be cut gives a plan
// without parts, with problem and problemRow set.
ProgramParts::Plan ProgramParts::plan(const QByteArray &records, const QString &programName, int partRows,
                                      const MachineProfile &profile)
{
    Plan plan;
    partRows = std::max(1, std::min(partRows, int(ProgramCompiler::MaxRows)));
    const int n = records.size() / kRecord;
    const char *data = records.constData();
    // Callers' texts may use plan.parts, since the arguments are evaluated before the parts are
    // cleared. Row -1 stands for a problem of no particular row.
    auto refuse = [&plan](int row, const QString &text) {
        plan.parts.clear();
        plan.problemRow = row;
        plan.problem = text;
        return plan;
    };
    // A program that fits is not scanned: it may hold an Ex Input Jump and may end at any row. An
    // empty program also gets one part, of 0 rows.
    if (n <= partRows) {
        Part whole;
        whole.rowCount = n;
        whole.name = partName(programName, 0);
        plan.parts.append(whole);
    } else {
        const Scan s = scan(data, n, profile);
        if (s.exInputJump >= 0)
            return refuse(s.exInputJump,
                          uiText("Row %1 (Ex Input Jump) jumps to a row the extension module names: a program of "
                                 "more than %2 rows runs in parts and cannot carry it")
                              .arg(s.exInputJump + 1)
                              .arg(partRows));
        auto crossed = [&s](int b) { return !s.crossed.isEmpty() && s.crossed.at(b) > 0; };
        SettingsInForce inForce;
        int start = 0;
        bool atTravelHeight = true;
        while (start < n) {
            Part part;
            part.firstRow = start;
            part.startsAtTravelHeight = atTravelHeight;
            if (start > 0)
                part.repeated = inForce.rows();
            // Repeated settings count against the part's size: with 1000 rows a part and 4
            // repeated, 996 new rows fit. Without at least one free row the loop would never
            // advance.
            const int room = partRows - part.repeated.size();
            if (room <= 0)
                return refuse(start, uiText("The settings in force at row %1 take %2 rows: no room is left in a "
                                            "part of %3 rows")
                                         .arg(start + 1)
                                         .arg(part.repeated.size())
                                         .arg(partRows));
            int end = n;
            if (n - start > room) {
                const int last = start + room;   // the part may end before any row in (start, last]
                end = -1;
                // The last lift that leaves the part within its size.
                auto it = std::upper_bound(s.liftEnds.cbegin(), s.liftEnds.cend(), last);
                while (it != s.liftEnds.cbegin()) {
                    --it;
                    if (*it <= start)
                        break;
                    if (!crossed(*it)) {
                        end = *it;
                        break;
                    }
                }
                // Describes the next part's start, so it must be set before the fallback below
                // gives end a value that is not after a lift.
                atTravelHeight = end >= 0;
                for (int b = last; end < 0 && b > start; --b) {
                    if (!crossed(b))
                        end = b;
                }
                // Every place up to last is crossed, last included, so the loop below finds a flow
                // spanning it and returns.
                if (end < 0) {
                    for (const Flow &f : s.flows) {
                        if (std::min(f.row, f.target) < last && last <= std::max(f.row, f.target))
                            return refuse(f.row, uiText("Row %1 (%2) goes to row %3, more than %4 rows away: a "
                                                        "program in parts keeps jumps and loops within one part")
                                                     .arg(f.row + 1)
                                                     .arg(functionName(codeAt(data + qint64(f.row) * kRecord)))
                                                     .arg(f.target + 1)
                                                     .arg(room));
                    }
                }
            }
            part.rowCount = end - start;
            // Feeds this part's rows to inForce only after its own repeated rows were taken, so
            // that rows() for the next part covers everything before that part's first row.
            for (int r = start; r < end; ++r) {
                const char *rec = data + qint64(r) * kRecord;
                inForce.take(codeAt(rec), intAt(rec, 0), intAt(rec, 1), r);
            }
            part.name = partName(programName, plan.parts.size());
            plan.parts.append(part);
            start = end;
        }
        // A row that ends the program must lie in the last part.
        const Part &lastPart = plan.parts.last();
        // Enders ascend, so if the first lies in the last part, all do.
        if (!s.enders.isEmpty() && s.enders.first() < lastPart.firstRow) {
            const int row = s.enders.first();
            // Finds the last part that starts at or before the row: with parts starting at 0, 990
            // and 1985, row index 1200 gives holder 1, shown as part 2.
            int holder = 0;
            while (holder + 1 < plan.parts.size() && plan.parts.at(holder + 1).firstRow <= row)
                ++holder;
            return refuse(row, uiText("Row %1 (%2) ends the program in part %3 of %4, and the next part would "
                                      "start after it: a program in parts may end only in its last part")
                                   .arg(row + 1)
                                   .arg(functionName(codeAt(data + qint64(row) * kRecord)))
                                   .arg(holder + 1)
                                   .arg(plan.parts.size()));
        }
    }
    // The last part has the highest number and so the longest name; if it fits the slot, the
    // others do.
    const QString longest = plan.parts.last().name;
    const int bytes = longest.toUtf8().size();
    if (bytes > SlotBytes)
        return refuse(-1, uiText("Part name %1 is too long for the controller: %2 bytes in UTF-8, at most %3")
                              .arg(longest)
                              .arg(bytes)
                              .arg(SlotBytes));
    return plan;
}

QByteArray ProgramParts::partRecords(const QByteArray &records, const Plan &plan, int part)
{
    const Part &p = plan.parts.at(part);
    const int n = records.size() / kRecord;
    // What turns a row index of the program into one of this part: with firstRow 1000 and 3
    // repeated rows shift is -997, so a jump to 1010 becomes a jump to 13.
    const int shift = p.repeated.size() - p.firstRow;
    QByteArray out(p.size() * kRecord, Qt::Uninitialized);
    char *dst = out.data();
    const char *src = records.constData();
    for (const int r : p.repeated) {
        std::memcpy(dst, src + qint64(r) * kRecord, kRecord);
        dst += kRecord;
    }
    std::memcpy(dst, src + qint64(p.firstRow) * kRecord, size_t(p.rowCount) * kRecord);
    char *rec = out.data();
    for (int i = 0; i < p.size(); ++i, rec += kRecord) {
        // Every record is renumbered, the repeated ones too, since their copied index is that of
        // their place in the whole program.
        putIndex(rec, i);
        if (shift == 0)
            continue;
        const int param = targetParam(codeAt(rec));
        if (param < 0 || i < p.repeated.size())
            continue;
        // Targets within the program lie within this part (the plan saw
        // to it); those outside it end the program wherever they point.
        const int target = intAt(rec, param);
        if (target >= 0 && target < n)
            putInt(rec, param, target + shift);
    }
    return out;
}

bool ProgramParts::compileToFiles(const ProgramRowSource &rows, const QString &dir, const QString &programName,
                                  int partRows, Plan *planOut, QString *error, const MachineProfile &profile)
{
    if (planOut)
        *planOut = Plan();
    // A value a function cannot take would run as 0.
    int invalid = 0;
    const QVector<ParameterHints::Problem> first = ParameterHints::problems(rows, 1, &invalid);
    if (!first.isEmpty()) {
        removeCompiledFiles(dir, programName);
        if (error)
            *error = uiText("%1 values the functions cannot take (the first: row %2, Para%3: %4); nothing compiled")
                         .arg(invalid)
                         .arg(first.first().row + 1)
                         .arg(first.first().param + 1)
                         .arg(first.first().text);
        return false;
    }
    QByteArray records;
    ProgramCompiler::encodeAll(rows, records);
    Plan p = plan(records, programName, partRows, profile);
    if (p.isValid() && p.parts.size() > 1) {
        // Each entry is the index just past a part's last row, in the whole program's numbering;
        // the results are matched to the parts by position.
        QVector<int> ends;
        for (const Part &part : qAsConst(p.parts))
            ends.append(part.firstRow + part.rowCount);
        const QVector<PartEnds::End> found = PartEnds::compute(records, ends);
        for (int k = 0; k < p.parts.size(); ++k)
            p.parts[k].end = found.at(k);
    }
    // Handed out before the validity check, so a caller also gets problemRow of a refused plan.
    if (planOut)
        *planOut = p;
    if (!p.isValid()) {
        removeCompiledFiles(dir, programName);
        if (error)
            *error = p.problem;
        return false;
    }
    const QDir folder(dir);
    for (int k = 0; k < p.parts.size(); ++k) {
        const QString path = folder.filePath(p.parts.at(k).name);
        // A single part has nothing repeated or shifted, so the encoded records are written as
        // they are.
        const bool written = p.parts.size() == 1 ? WholeFile::write(path, records, error)
                                                 : WholeFile::write(path, partRecords(records, p, k), error);
        if (!written) {
            // Parts of this compile beside parts of an earlier one would
            // run as one program.
            removeCompiledFiles(dir, programName);
            return false;
        }
    }
    // Parts an earlier compile left beyond the new last one.
    for (int k = std::max(1, int(p.parts.size()));; ++k) {
        // partName counts from 0, so after a compile into three parts the first name tried is
        // "_p4". The loop ends at the first name that is absent or cannot be removed.
        const QString stale = folder.filePath(partName(programName, k));
        if (!QFile::exists(stale) || !QFile::remove(stale))
            break;
    }
    TRACE << "wrote" << p.parts.size() << "parts of" << rows.rowCount() << "rows in" << dir;
    return true;
}
