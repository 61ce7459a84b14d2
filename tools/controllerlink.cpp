/*
 * Opens and closes the library connection for one command and gathers that command's results,
 * printing nothing until finish() writes the report once. Library codes pass through check() or
 * fail(), which turn them into an exit code and store the error, while refuse() stores a problem
 * in words. A failed open() finishes the report itself, so its caller only has to return the
 * result.
 */
#include "controllerlink.h"

#include "commandline.h"
#include "resultcodes.h"
#include "trx7150dll.h"

#include <QJsonDocument>
#include <QTextStream>

// Only a reference is kept, so commandLine must outlive this object.
ControllerLink::ControllerLink(const CommandLine &commandLine) : m_commandLine(commandLine)
{
}

ControllerLink::~ControllerLink()
{
    if (m_open)
        TRX7150_Close_Device(id());
}

int ControllerLink::open()
{
    // Set before connecting; reopen() does not repeat it, as the setting holds for the whole
    // process.
    m_commandLine.applyTimeout();
    const int32_t code = connect();
    if (code == 0)
        return 0;
    return finish(noConnection(code));
}

int32_t ControllerLink::reopen()
{
    if (m_open) {
        TRX7150_Close_Device(id());
        m_open = false;
    }
    return connect();
}

int32_t ControllerLink::connect()
{
    const int32_t code = TRX7150_Open_Device(id(), m_commandLine.host().toLatin1().constData(),
                                             m_commandLine.port());
    // An attempt can fail with a positive error number, so only 0 counts as open here, unlike in
    // check().
    m_open = code == 0;
    return code;
}

int ControllerLink::noConnection(int32_t code)
{
    // The exit code fail() returns is dropped, because a failed connection has its own.
    fail(code, "TRX7150_Open_Device");
    // The code's common words speak of requests; for a connection attempt
    // -5 means refused, unreachable or unanswered.
    if (code == TRX7150_ERR_SEND)
        m_error.insert(QStringLiteral("words"),
                       QStringLiteral("no connection: refused, unreachable or no answer within 1 s"));
    return ExitNoConnection;
}

int ControllerLink::check(int32_t code, const char *call)
{
    return code >= 0 ? 0 : fail(code, call);
}

int ControllerLink::fail(int32_t code, const char *call)
{
    // The first failure stays in the report; the exit code returned still follows the code passed
    // in.
    if (m_error.isEmpty()) {
        m_error = QJsonObject{{QStringLiteral("call"), QString::fromLatin1(call)},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("name"), resultName(code)},
                              {QStringLiteral("words"), resultWords(code)}};
    }
    return exitCodeForFailure(code);
}

int ControllerLink::refuse(const QString &problem, int exitCode)
{
    m_problem = problem;
    return exitCode;
}

int ControllerLink::finish(int exitCode)
{
    // A second call prints nothing and only hands back its exit code.
    if (m_finished)
        return exitCode;
    m_finished = true;
    QTextStream out(stdout);
    // A problem from refuse() takes precedence over a stored library failure, here and in the JSON
    // object.
    if (!m_problem.isEmpty()) {
        QTextStream(stderr) << "trx7150-tool " << m_commandLine.command() << ": " << m_commandLine.address() << ": "
                            << m_problem << "\n";
    } else if (!m_error.isEmpty()) {
        QTextStream(stderr) << "trx7150-tool " << m_commandLine.command() << ": " << m_commandLine.address()
                            << ": " << m_error.value(QStringLiteral("call")).toString() << ": "
                            << m_error.value(QStringLiteral("words")).toString() << " ("
                            << m_error.value(QStringLiteral("name")).toString() << ", "
                            << m_error.value(QStringLiteral("code")).toInt() << ")\n";
    }
    if (m_commandLine.json()) {
        QJsonObject object{{QStringLiteral("command"), m_commandLine.command()},
                           {QStringLiteral("controller"), m_commandLine.address()},
                           {QStringLiteral("ok"), exitCode == 0}};
        // insert() replaces equal keys, so a value set() as "ok" would displace the one above.
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            object.insert(it.key(), it.value());
        if (!m_problem.isEmpty())
            object.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("words"), m_problem}});
        else if (!m_error.isEmpty())
            object.insert(QStringLiteral("error"), m_error);
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n";
    } else {
        // Lines gathered before a failure are still printed.
        for (const QString &l : qAsConst(m_lines))
            out << l << "\n";
    }
    return exitCode;
}
