// The controller's parameters: params get | params set FIELD=VALUE...
#include "commands.h"

#include "commandline.h"
#include "controllerlink.h"
#include "parameterrecord.h"
#include "resultcodes.h"
#include "trx7150dll.h"

#include <QJsonArray>
#include <QJsonObject>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Lower case because apply() compares them with lowered field names such as "div.y"; report()
// raises them to "X", "Y" and "Z" for its JSON keys.
const char *const kAxes[3] = {"x", "y", "z"};

// Hands each value to the link twice, as a named field through set() and as text through line().
// Both verbs use it, and "set" passes the record it read back, not the one it sent.
void report(ControllerLink &link, device_para p)
{
    // Widened to qint64 because apply() accepts these three fields up to 4294967295, beyond the
    // range of a signed 32-bit integer.
    link.set(QStringLiteral("id"), qint64(p.id));
    link.set(QStringLiteral("rs232_baud"), qint64(p.rs232_baud));
    link.set(QStringLiteral("rs485_baud"), qint64(p.rs485_baud));
    link.set(QStringLiteral("ip"), ipText(p));
    link.set(QStringLiteral("port"), p.port);
    link.line(QStringLiteral("id %1").arg(p.id));
    link.line(QStringLiteral("rs232_baud %1").arg(p.rs232_baud));
    link.line(QStringLiteral("rs485_baud %1").arg(p.rs485_baud));
    link.line(QStringLiteral("ip %1").arg(ipText(p)));
    link.line(QStringLiteral("port %1").arg(p.port));
    for (int f = 0; f < kAxisFieldCount; ++f) {
        const int32_t *v = axisValues(p, f);
        QJsonObject perAxis;
        for (int a = 0; a < 3; ++a)
            perAxis.insert(QString::fromLatin1(kAxes[a]).toUpper(), v[a]);
        link.set(QString::fromLatin1(kAxisFieldNames[f]), perAxis);
        link.line(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(kAxisFieldNames[f])).arg(v[0]).arg(v[1]).arg(v[2]));
    }
}

// One FIELD=VALUE applied to p; false with the reason kept in cl.
bool apply(CommandLine &cl, const QString &assignment, device_para &p)
{
    const int eq = assignment.indexOf(QLatin1Char('='));
    // Refuses both a missing '=' (eq is -1) and an empty name as in "=5" (eq is 0).
    if (eq <= 0)
        return cl.reject(QStringLiteral("expected FIELD=VALUE, not \"%1\"").arg(assignment));
    // Field names ignore case: "DIV.Y=400" gives the name "div.y". The value is kept as typed,
    // including any further '='.
    const QString name = assignment.left(eq).toLower();
    const QString value = assignment.mid(eq + 1);
    qint64 v = 0;
    if (name == QLatin1String("id") || name == QLatin1String("rs232_baud") || name == QLatin1String("rs485_baud")) {
        if (!cl.count(name, value, 0, std::numeric_limits<uint32_t>::max(), &v))
            return false;
        (name == QLatin1String("id") ? p.id : name == QLatin1String("rs232_baud") ? p.rs232_baud : p.rs485_baud)
            = uint32_t(v);
        return true;
    }
    if (name == QLatin1String("port")) {
        if (!cl.count(name, value, 1, 65535, &v))
            return false;
        p.port = int32_t(v);
        return true;
    }
    if (name == QLatin1String("ip")) {
        // Only the verdict of inet_pton matters: parsed is dropped and the text itself is stored.
        // The length test leaves room in p.ip for a terminator.
        in_addr parsed{};
        const QByteArray text = value.toLatin1();
        if (text.size() >= int(sizeof p.ip) || inet_pton(AF_INET, text.constData(), &parsed) != 1)
            return cl.reject(QStringLiteral("ip must be a dotted IPv4 address, not \"%1\"").arg(value));
        // Clearing first terminates the text and removes the rest of a longer old address: 8
        // characters copied over 15 would otherwise leave 7 old ones behind.
        std::memset(p.ip, 0, sizeof p.ip);
        std::memcpy(p.ip, text.constData(), size_t(text.size()));
        return true;
    }
    for (int f = 0; f < kAxisFieldCount; ++f) {
        const QString field = QString::fromLatin1(kAxisFieldNames[f]);
        int32_t *values = axisValues(p, f);
        if (name == field) {
            // Empty parts are kept, so "1,,3" passes the count and its middle part goes to
            // integer(), while "1,2" is refused here.
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() != 3)
                return cl.reject(QStringLiteral("%1 needs three values X,Y,Z, not \"%2\"").arg(field, value));
            // The values are gathered here first, so a bad third one leaves the record as it was
            // instead of half changed.
            int32_t read[3];
            for (int a = 0; a < 3; ++a) {
                if (!cl.integer(field, parts.at(a), std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), &v))
                    return false;
                read[a] = int32_t(v);
            }
            std::copy(read, read + 3, values);
            return true;
        }
        for (int a = 0; a < 3; ++a) {
            // "div.y" matches at a = 1 and writes values[1] alone; X and Z keep what the record
            // already holds.
            if (name == field + QLatin1Char('.') + QLatin1String(kAxes[a])) {
                if (!cl.integer(name, value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                &v))
                    return false;
                values[a] = int32_t(v);
                return true;
            }
        }
    }
    return cl.reject(QStringLiteral("unknown field \"%1\" (id, rs232_baud, rs485_baud, ip, port, div, lead, "
                                    "soft_limit_max, soft_limit_min, home_time, or one axis as div.x)")
                         .arg(assignment.left(eq)));
}

} // namespace

int paramsCommand(const QStringList &args)
{
    // value(0) gives an empty string when there are no arguments, which ends in the usage message
    // below.
    const QString verb = args.value(0);
    if (verb == QLatin1String("get")) {
        CommandLine cl("params get", "HOST:PORT [--json] [--timeout MS]");
        if (!cl.parse(args.mid(1), 1, 1))
            return cl.bad();
        ControllerLink link(cl);
        if (const int failed = link.open())
            return failed;
        device_para p{};
        if (const int failed = link.check(TRX7150_Get_Device_Para(link.id(), &p), "TRX7150_Get_Device_Para"))
            return link.finish(failed);
        report(link, p);
        return link.finish();
    }
    if (verb != QLatin1String("set")) {
        CommandLine cl("params", "");
        cl.takeJsonFrom(args);
        return cl.bad(verb.isEmpty() ? QStringLiteral("usage: trx7150-tool params get|set HOST:PORT ...")
                                     : QStringLiteral("expected get or set, not \"%1\"").arg(verb));
    }
    CommandLine cl("params set", "HOST:PORT FIELD=VALUE... [--json] [--timeout MS]");
    // Two to 64 positionals: HOST:PORT, then 1 to 63 assignments.
    if (!cl.parse(args.mid(1), 2, 64))
        return cl.bad();
    // Every assignment is checked on a scratch record before anything is sent.
    device_para scratch{};
    const QStringList assignments = cl.positionals().mid(1);
    // apply() judges an assignment by its text alone, not by what the record holds, so whatever
    // passes on the zeroed scratch record passes again on the real one.
    for (const QString &assignment : assignments) {
        if (!apply(cl, assignment, scratch))
            return cl.bad();
    }
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    // The write sends a whole record, so the current one is read first and serves as the base for
    // the changes.
    device_para p{};
    if (const int failed = link.check(TRX7150_Get_Device_Para(link.id(), &p), "TRX7150_Get_Device_Para"))
        return link.finish(failed);
    // The result needs no test after the scratch pass. Assignments act from left to right:
    // "div=1,2,3 div.y=9" ends as 1,9,3, the reverse order as 1,2,3.
    for (const QString &assignment : assignments)
        apply(cl, assignment, p);
    // The fields not given go back as they were read: a reply that was not
    // the controller's record must not become its parameters.
    const QStringList problems = parameterProblems(p);
    if (!problems.isEmpty()) {
        link.set(QStringLiteral("written"), false);
        return link.finish(link.refuse(QStringLiteral("nothing written: the parameters to write fail their checks "
                                                      "(%1); give those fields in the same command")
                                           .arg(problems.join(QStringLiteral("; ")))));
    }
    if (const int failed = link.check(TRX7150_Set_Device_Para(link.id(), &p), "TRX7150_Set_Device_Para"))
        return link.finish(failed);
    device_para readBack{};
    if (const int failed = link.check(TRX7150_Get_Device_Para(link.id(), &readBack), "TRX7150_Get_Device_Para"))
        return link.finish(failed);
    // Reported before the comparison, so the output shows what the controller returned even when
    // it differs from what was sent. A difference ends in ExitNotKept; the write is not undone.
    report(link, readBack);
    const QStringList differing = differingFields(p, readBack);
    if (!differing.isEmpty()) {
        link.set(QStringLiteral("differing"), QJsonArray::fromStringList(differing));
        return link.finish(link.refuse(QStringLiteral("written, but read back different in %1")
                                           .arg(differing.join(QStringLiteral(", "))),
                                       ExitNotKept));
    }
    return link.finish();
}
