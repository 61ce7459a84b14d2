// Controller queries: status and version.
#include "commands.h"

#include "commandline.h"
#include "controllerlink.h"
#include "statusrecord.h"
#include "trx7150dll.h"

// Reads one status record and gives it out in two forms, fields from statusJson() and text from
// statusLines(), so both describe the same moment.
int statusCommand(const QStringList &args)
{
    CommandLine cl("status", "HOST:PORT [--json] [--timeout MS]");
    if (!cl.parse(args, 1, 1))
        return cl.bad();
    ControllerLink link(cl);
    // A failed open() returns its code directly; once the link is open, every way out goes through
    // link.finish().
    if (const int failed = link.open())
        return failed;
    machine_status status{};
    if (const int failed = link.check(TRX7150_Get_Machine_Status(link.id(), &status), "TRX7150_Get_Machine_Status"))
        return link.finish(failed);
    const QJsonObject fields = statusJson(status);
    // Each top-level key of the object becomes a field of its own, so a key added in statusJson()
    // appears in the output without a change here.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        link.set(it.key(), it.value());
    for (const QString &line : statusLines(status))
        link.line(line);
    return link.finish();
}

// Follows the same steps as statusCommand(), but writes out its three numbers itself, each as a
// field and as a line.
int versionCommand(const QStringList &args)
{
    CommandLine cl("version", "HOST:PORT [--json] [--timeout MS]");
    if (!cl.parse(args, 1, 1))
        return cl.bad();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    version_info info{};
    if (const int failed = link.check(TRX7150_Get_Version_Info(link.id(), &info), "TRX7150_Get_Version_Info"))
        return link.finish(failed);
    link.set(QStringLiteral("firmware_version"), qint64(info.firmware_version));
    link.set(QStringLiteral("library_version"), qint64(info.library_version));
    link.set(QStringLiteral("serial_number"), qint64(info.serial_number));
    link.line(QStringLiteral("firmware %1").arg(info.firmware_version));
    link.line(QStringLiteral("library %1").arg(info.library_version));
    link.line(QStringLiteral("serial %1").arg(info.serial_number));
    return link.finish();
}
