#include "controllerlink.h"

#include "commandline.h"
#include "resultcodes.h"
#include "trx7150dll.h"

#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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
    m_commandLine.applyTimeout();
    const int32_t code = connectQuietly();
    if (code == 0)
        return 0;
    return finish(fail(code, "TRX7150_Open_Device"));
}

int32_t ControllerLink::reopen()
{
    if (m_open) {
        TRX7150_Close_Device(id());
        m_open = false;
    }
    return connectQuietly();
}

int32_t ControllerLink::connectQuietly()
{
    // The library prints its connection diagnostics ("Select Success") on
    // standard output, which belongs to the command's report: they go to
    // /dev/null while it connects.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && devNull >= 0)
        dup2(devNull, STDOUT_FILENO);
    if (devNull >= 0)
        ::close(devNull);
    const int32_t code = TRX7150_Open_Device(id(), m_commandLine.host().toLatin1().constData(),
                                             m_commandLine.port());
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    m_open = code == 0;
    return code;
}

int ControllerLink::check(int32_t code, const char *call)
{
    return code >= 0 ? 0 : fail(code, call);
}

int ControllerLink::fail(int32_t code, const char *call)
{
    if (m_error.isEmpty()) {
        m_error = QJsonObject{{QStringLiteral("call"), QString::fromLatin1(call)},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("name"), resultName(code)},
                              {QStringLiteral("words"), resultWords(code)}};
    }
    return exitCodeForFailure(code);
}

int ControllerLink::refuse(const QString &problem)
{
    m_problem = problem;
    return ExitUnusableInput;
}

int ControllerLink::finish(int exitCode)
{
    if (m_finished)
        return exitCode;
    m_finished = true;
    QTextStream out(stdout);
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
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            object.insert(it.key(), it.value());
        if (!m_problem.isEmpty())
            object.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("words"), m_problem}});
        else if (!m_error.isEmpty())
            object.insert(QStringLiteral("error"), m_error);
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n";
    } else {
        for (const QString &l : qAsConst(m_lines))
            out << l << "\n";
    }
    return exitCode;
}
