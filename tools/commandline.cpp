#include "commandline.h"

#include <QTextStream>

#include <arpa/inet.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr int kMaxTimeoutMs = 3600 * 1000;

} // namespace

CommandLine::CommandLine(const char *command, const char *usage)
    : m_command(QString::fromLatin1(command)), m_usage(QString::fromLatin1(usage))
{
}

bool CommandLine::reject(const QString &problem)
{
    m_error = problem;
    return false;
}

bool CommandLine::parse(const QStringList &args, int minPositionals, int maxPositionals,
                        const QStringList &flags, const QStringList &valued)
{
    QStringList allValued = valued;
    allValued << QStringLiteral("--timeout");
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--")) {
            m_positionals << args.mid(i + 1);
            break;
        }
        // A negative number is a value (jog X -20), not an option.
        bool isNumber = false;
        arg.toDouble(&isNumber);
        if (!arg.startsWith(QLatin1String("--")) && (!arg.startsWith(QLatin1Char('-')) || isNumber)) {
            m_positionals << arg;
            continue;
        }
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg == QLatin1String("--json")) {
            m_json = true;
        } else if (flags.contains(arg)) {
            m_flags << arg;
        } else if (allValued.contains(name)) {
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args.at(++i);
            else
                return reject(QStringLiteral("%1 needs a value").arg(name));
            m_values.insert(name, value);
        } else {
            return reject(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (m_positionals.size() < minPositionals || m_positionals.size() > maxPositionals)
        return reject(QStringLiteral("usage: trx7150-tool %1 %2").arg(m_command, m_usage));
    if (!readAddress(m_positionals.first()))
        return false;
    if (m_values.contains(QStringLiteral("--timeout"))) {
        qint64 ms = 0;
        if (!integer(QStringLiteral("--timeout"), m_values.value(QStringLiteral("--timeout")), 1, kMaxTimeoutMs,
                     &ms))
            return false;
        m_timeoutMs = int(ms);
    }
    return true;
}

bool CommandLine::readAddress(const QString &text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = text.left(colon);
    bool ok = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    in_addr parsed{};
    // The library takes dotted IPv4 text only.
    if (colon <= 0 || !ok || port < 1 || port > 65535 || host.size() > 15
        || inet_pton(AF_INET, host.toLatin1().constData(), &parsed) != 1)
        return reject(QStringLiteral("expected HOST:PORT (dotted IPv4 address, port 1-65535), not \"%1\"").arg(text));
    m_host = host;
    m_port = port;
    return true;
}

bool CommandLine::axis(const QString &text, int *axis)
{
    const QString t = text.trimmed().toUpper();
    const int index = QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}.indexOf(t);
    if (index >= 0) {
        *axis = index;
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("1") || t == QLatin1String("2")) {
        *axis = t.toInt();
        return true;
    }
    return reject(QStringLiteral("the axis must be X, Y or Z, not \"%1\"").arg(text));
}

bool CommandLine::real(const QString &what, const QString &text, float *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return reject(QStringLiteral("%1 must be a number, not \"%2\"").arg(what, text));
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return reject(QStringLiteral("%1 %2 is out of range").arg(what, text));
    *value = float(v);
    return true;
}

bool CommandLine::positiveReal(const QString &what, const QString &text, float *value)
{
    float v = 0;
    if (!real(what, text, &v))
        return false;
    if (!(v > 0))
        return reject(QStringLiteral("%1 must be greater than 0, not %2").arg(what, text));
    *value = v;
    return true;
}

bool CommandLine::integer(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 0);
    if (!ok)
        return reject(QStringLiteral("%1 must be a whole number, not \"%2\"").arg(what, text));
    if (v < min || v > max)
        return reject(QStringLiteral("%1 must be %2 to %3, not %4").arg(what).arg(min).arg(max).arg(text));
    *value = v;
    return true;
}

bool CommandLine::realOption(const QString &option, float *value, bool positive)
{
    if (!hasValue(option))
        return true;
    const QString text = m_values.value(option);
    return positive ? positiveReal(option, text, value) : real(option, text, value);
}

int CommandLine::bad(const QString &problem) const
{
    QTextStream(stderr) << "trx7150-tool " << m_command << ": " << (problem.isEmpty() ? m_error : problem)
                        << "\n";
    return 2;
}

void CommandLine::applyTimeout() const
{
    if (m_timeoutMs > 0)
        qputenv("TRX7150_REPLY_TIMEOUT_MS", QByteArray::number(m_timeoutMs));
}
