#include "commands.h"

#include "modelledprogram.h"
#include "rowcheck.h"

#include <trxmotion/model.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {


QString axisName(int axis)
{
    static const char *const names[] = {"X", "Y", "Z"};
    return QLatin1String(names[std::max(0, std::min(2, axis))]);
}

// One finding for the report: its line for people and its fields for
// scripts.
struct Line
{
    int row = 0;   // from 0
    QString text;
    QJsonObject json;
};

Line finding(const QString &kind, int row, const QString &text)
{
    Line l;
    l.row = row;
    l.text = QStringLiteral("Row %1: %2").arg(row + 1).arg(text);
    l.json.insert(QStringLiteral("kind"), kind);
    l.json.insert(QStringLiteral("row"), row + 1);
    l.json.insert(QStringLiteral("text"), l.text);
    return l;
}

QVector<Line> runFindings(const trxmotion::Model &model)
{
    QVector<Line> lines;
    for (const trxmotion::Finding &f : model.findings()) {
        Line l;
        switch (f.kind) {
        case trxmotion::Finding::Kind::LimitMet:
            l = finding(QStringLiteral("limit"), f.row,
                        QStringLiteral("axis %1 meets its %2 soft limit at %3")
                            .arg(axisName(f.axis))
                            .arg(f.positive ? QStringLiteral("positive") : QStringLiteral("negative"))
                            .arg(f.position, 0, 'g', 6));
            l.json.insert(QStringLiteral("axis"), axisName(f.axis));
            l.json.insert(QStringLiteral("side"), f.positive ? QStringLiteral("positive") : QStringLiteral("negative"));
            l.json.insert(QStringLiteral("position"), f.position);
            break;
        case trxmotion::Finding::Kind::EndlessLoop:
            l = finding(QStringLiteral("endless-loop"), f.row,
                        QStringLiteral("jumps back to row %1 for ever: the program does not end").arg(f.loopStart + 1));
            l.json.insert(QStringLiteral("to"), f.loopStart + 1);
            break;
        case trxmotion::Finding::Kind::HoldsForEver:
            l = finding(QStringLiteral("holds-for-ever"), f.row,
                        QStringLiteral("the run never ends: it waits for axes that stay paused"));
            break;
        case trxmotion::Finding::Kind::TimeLimit:
            l = finding(QStringLiteral("time-limit"), f.row, QStringLiteral("still running at the time limit"));
            break;
        }
        l.json.insert(QStringLiteral("seconds"), f.time);
        lines.append(l);
    }
    return lines;
}

} // namespace

// rehearse PROGRAM.trx [--json] [--limits ...] [--from X,Y,Z]: runs the
// program on the motion model and prints its run time and what it meets:
// cells the compiler cannot read, rows the controller would refuse or pass
// over, soft limits met (with row and axis), endless loops and waits that
// never end.
int rehearseCommand(const QStringList &args)
{
    QTextStream out(stdout);
    ModelledProgram::Arguments arguments;
    ModelledProgram program;
    if (const int code = program.open("rehearse", args, &arguments))
        return code;
    const QString &path = arguments.path;

    trxmotion::Model model(arguments.settings);
    model.start(program.recordBytes());
    model.runToEnd();

    // The rows first (unreadable cells, then rows the controller refuses),
    // in row order, then what the run meets, in the order it meets it.
    QVector<Line> lines;
    for (const ModelledProgram::Unreadable &u : program.unreadable())
        lines.append(finding(QStringLiteral("unreadable"), u.row, u.reason));
    for (const RowCheck::Problem &p : RowCheck::check(program.records()))
        lines.append(finding(QStringLiteral("refused"), p.row, p.reason));
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.row < b.row; });
    lines += runFindings(model);

    if (arguments.json) {
        QJsonObject o;
        o.insert(QStringLiteral("command"), QStringLiteral("rehearse"));
        o.insert(QStringLiteral("program"), path);
        o.insert(QStringLiteral("rows"), program.rows().size());
        o.insert(QStringLiteral("ends"), model.ended());
        o.insert(QStringLiteral("runSeconds"), model.runSeconds());
        QJsonArray list;
        for (const Line &l : lines)
            list.append(l.json);
        o.insert(QStringLiteral("findings"), list);
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
        return 0;
    }
    if (model.ended())
        out << path << ": run time " << QString::number(model.runSeconds(), 'f', 3) << " s";
    else
        out << path << ": does not end (found after " << QString::number(model.runSeconds(), 'f', 3)
            << " s of modelled time)";
    out << ", " << lines.size() << (lines.size() == 1 ? " finding" : " findings") << "\n";
    for (const Line &l : lines)
        out << l.text << "\n";
    return 0;
}
