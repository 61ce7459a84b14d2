// Files and stored programs: download, list, start, stop-program, delete.
#include "commands.h"

#include "commandline.h"
#include "controllerlink.h"
#include "interruption.h"
#include "resultcodes.h"
#include "statusrecord.h"
#include "trx7150dll.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTextStream>

namespace {

// The kind of file, passed to TRX7150_Download_File as its last argument.
constexpr int kTypeFirmware = 1;
constexpr int kTypeProgram = 2;
// A stored program's name fills at most 29 bytes of its 30-byte slot.
constexpr int kMaxNameBytes = int(sizeof(machine_status::file_name[0])) - 1;

// Returns true for a usable name. Otherwise the reason goes to cl through reject(), and the caller
// returns cl.bad().
bool checkName(CommandLine &cl, const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 15 letters of two bytes each make 30 and are
    // refused, though 29 plain ASCII letters pass.
    const int bytes = name.toUtf8().size();
    if (bytes == 0 || bytes > kMaxNameBytes || name.contains(QLatin1Char('/')))
        return cl.reject(QStringLiteral("a program name has 1 to %1 bytes and no '/', not \"%2\"")
                             .arg(kMaxNameBytes)
                             .arg(name));
    return true;
}

// Reads the stored programs; 0 or the exit code after reporting the failure.
int readPrograms(ControllerLink &link, QStringList *names)
{
    // The names come out of the full machine status. *names is assigned only after the call
    // succeeded, and the caller still has to pass a failure code to link.finish().
    machine_status status{};
    if (const int failed = link.check(TRX7150_Get_Machine_Status(link.id(), &status), "TRX7150_Get_Machine_Status"))
        return failed;
    *names = programNames(status);
    return 0;
}

// Shared by downloadCommand(), which owns it, and onProgress(), which reaches it through the user
// pointer.
struct Progress {
    bool print = false;
    // Set only by onProgress(), when it has seen an interruption and asked for the transfer to
    // stop.
    bool cancelled = false;
    // Stays -1 until the first progress call.
    int32_t lastSent = -1;
};

// Runs during the transfer. Returning 1 asks the library to stop and 0 lets it go on, so an
// interruption is acted on at the next progress call, not at once.
int32_t onProgress(int32_t, int32_t sent, int32_t total, void *user)
{
    auto *progress = static_cast<Progress *>(user);
    // Stored before the interruption test, so the count reported for a cancelled transfer includes
    // this call.
    progress->lastSent = sent;
    // Progress goes to standard error and so stays apart from anything written to standard output.
    if (progress->print)
        QTextStream(stderr) << "download: " << sent << " of " << total << " bytes\n";
    if (interrupted()) {
        progress->cancelled = true;
        return 1;
    }
    return 0;
}

// One stored program by name: start or delete, after checking it is there.
int onStoredProgram(const QStringList &args, const char *command, int32_t (*call)(int32_t, const char *),
                    const char *callName, const char *done)
{
    CommandLine cl(command, "HOST:PORT NAME [--json] [--timeout MS]");
    // The order matters: positional(1) is read only once parse() has accepted exactly two
    // positionals.
    if (!cl.parse(args, 2, 2) || !checkName(cl, cl.positional(1)))
        return cl.bad();
    const QString name = cl.positional(1);
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    QStringList names;
    if (const int failed = readPrograms(link, &names))
        return link.finish(failed);
    // Set before the lookup, so a refusal carries the program's name as well.
    link.set(QStringLiteral("program"), name);
    // The controller does not answer whether the name was known.
    if (!names.contains(name)) {
        // Both texts go into one arg() call, so a name that itself contains "%2" is not filled in
        // a second time.
        return link.finish(link.refuse(QStringLiteral("no program \"%1\" is stored (%2)")
                                           .arg(name, names.isEmpty() ? QStringLiteral("none")
                                                                      : names.join(QStringLiteral(", ")))));
    }
    // The temporary byte array from toUtf8() lives until the end of the full expression, so the
    // pointer stays valid for the whole call.
    if (const int failed = link.check(call(link.id(), name.toUtf8().constData()), callName))
        return link.finish(failed);
    link.line(QStringLiteral("%1 %2").arg(name, QLatin1String(done)));
    return link.finish();
}

} // namespace

// Checks the file locally before connecting, then registers onProgress() and sends the file. The
// outcome is sorted into cancelled, unreadable file, other library failure or success, in that
// order.
int downloadCommand(const QStringList &args)
{
    CommandLine cl("download", "HOST:PORT FILE [--firmware] [--progress] [--json] [--timeout MS]");
    if (!cl.parse(args, 2, 2, {QStringLiteral("--firmware"), QStringLiteral("--progress")}))
        return cl.bad();
    const QString path = cl.positional(1);
    const bool firmware = cl.has(QStringLiteral("--firmware"));
    const QFileInfo info(path);
    // Only the last part of the path is tested, so "dir/a.trx" counts as "a.trx". Firmware is
    // exempt from the name rule.
    if (!firmware && !checkName(cl, info.fileName()))
        return cl.bad();
    QString problem;
    // Existence is tested first because the later tests fail for a missing file too and would give
    // a less exact reason. The size limit is the largest int32_t, the type in which onProgress()
    // receives its counts.
    if (!info.exists())
        problem = QStringLiteral("no such file");
    else if (!info.isFile())
        problem = QStringLiteral("not a regular file");
    else if (!info.isReadable())
        problem = QStringLiteral("not readable");
    else if (info.size() > 0x7fffffff)
        problem = QStringLiteral("larger than 2147483647 bytes");
    if (!problem.isEmpty())
        return cl.fail(ExitUnusableInput, QStringLiteral("%1: %2").arg(path, problem));

    watchInterruptions();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    // Must stay alive for the whole transfer, since onProgress() writes to it through the address
    // registered below.
    Progress progress;
    progress.print = cl.has(QStringLiteral("--progress"));
    if (const int failed = link.check(TRX7150_Set_Progress_Callback(link.id(), onProgress, &progress),
                                      "TRX7150_Set_Progress_Callback"))
        return link.finish(failed);
    // The code is kept rather than passed straight to link.check(), because a cancelled transfer
    // and an unreadable file get their own messages first.
    const int32_t code = TRX7150_Download_File(link.id(), QFile::encodeName(path).constData(),
                                               firmware ? kTypeFirmware : kTypeProgram);
    link.set(QStringLiteral("file"), path);
    link.set(QStringLiteral("bytes"), qint64(info.size()));
    link.set(QStringLiteral("kind"), firmware ? QStringLiteral("firmware") : QStringLiteral("program"));
    // Both conditions are needed: if the stop request came too late and the call still returned 0,
    // the download counts as done.
    if (progress.cancelled && code != 0) {
        // The controller drops an incomplete transfer.
        link.set(QStringLiteral("cancelled"), true);
        link.set(QStringLiteral("sent"), progress.lastSent);
        return link.finish(link.refuse(QStringLiteral("cancelled after %1 of %2 bytes; nothing is stored")
                                           .arg(qMax(0, progress.lastSent))
                                           .arg(info.size()),
                                       ExitInterrupted));
    }
    if (code == TRX7150_ERR_FILE)
        return link.finish(link.refuse(QStringLiteral("%1: could not be read in full").arg(path)));
    if (const int failed = link.check(code, "TRX7150_Download_File"))
        return link.finish(failed);
    link.line(QStringLiteral("%1: %2 bytes sent").arg(info.fileName()).arg(info.size()));
    return link.finish();
}

int listCommand(const QStringList &args)
{
    CommandLine cl("list", "HOST:PORT [--json] [--timeout MS]");
    if (!cl.parse(args, 1, 1))
        return cl.bad();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    QStringList names;
    if (const int failed = readPrograms(link, &names))
        return link.finish(failed);
    // With nothing stored this is an empty array, and no text lines follow.
    link.set(QStringLiteral("programs"), QJsonArray::fromStringList(names));
    for (const QString &name : qAsConst(names))
        link.line(name);
    return link.finish();
}

// Like deleteCommand(), differs from its sibling only in the library call and the wording;
// onStoredProgram() does the parsing, the lookup and the reporting.
int startCommand(const QStringList &args)
{
    return onStoredProgram(args, "start", TRX7150_Start_Auto_Run, "TRX7150_Start_Auto_Run", "started");
}

int deleteCommand(const QStringList &args)
{
    return onStoredProgram(args, "delete", TRX7150_Delete_Script_File, "TRX7150_Delete_Script_File", "deleted");
}

// Takes no program name, so unlike start and delete it does not read the stored programs first.
int stopProgramCommand(const QStringList &args)
{
    CommandLine cl("stop-program", "HOST:PORT [--json] [--timeout MS]");
    if (!cl.parse(args, 1, 1))
        return cl.bad();
    ControllerLink link(cl);
    if (const int failed = link.open())
        return failed;
    if (const int failed = link.check(TRX7150_Stop_Auto_Run(link.id()), "TRX7150_Stop_Auto_Run"))
        return link.finish(failed);
    link.line(QStringLiteral("program stopped"));
    return link.finish();
}
