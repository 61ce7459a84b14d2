/*
 * Sorts the words of one trx7150-tool command into positionals, flags and options with values, and
 * reads numbers, axes and the controller's address from them. parse() comes first; the command
 * then fetches its values through the typed readers. A reader that refuses its text keeps the
 * reason in m_error through reject() and returns false, and bad() or fail() reports it and
 * supplies the exit code. With --json the report also goes to standard output as an object.
 */
#include "commandline.h"

#include "fieldvalue.h"
#include "resultcodes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <arpa/inet.h>

namespace {

// One hour. It fits an int, so the cast in parse() loses nothing.
constexpr int kMaxTimeoutMs = 3600 * 1000;

// The reason a number is not written in decimal, for the two forms the
// C library would have read another way: hexadecimal and exponents.
// Empty when the text is neither (FieldValue judges the rest).
QString notDecimal(const QString &text)
{
    // The sign is taken off first, so that "-0x10" is recognised as hexadecimal just like "0x10".
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return QStringLiteral("\"%1\" is hexadecimal: write the number in decimal").arg(text.trimmed());
    // Matches "1e3" and "2,5E-3", but neither "e5" nor "1e", which have no complete number on both
    // sides of the letter.
    static const QRegularExpression exponent(QStringLiteral("^(\\d+[.,]?\\d*|[.,]\\d+)[eE][+-]?\\d+$"));
    if (exponent.match(digits).hasMatch())
        return QStringLiteral("\"%1\" has an exponent: write the number out in full").arg(text.trimmed());
    return QString();
}

// Whether a command-line word is a value rather than an option: a
// negative number (jog X -20) or anything that starts like one (-0x10,
// -.5), so that its reader gives the reason it cannot be used.
bool looksLikeNumber(const QString &arg)
{
    // A lone "-" is too short to count as a number, so parse() refuses it as an unknown option.
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-'))
           && (arg.at(1).isDigit() || arg.at(1) == QLatin1Char('.'));
}

} // namespace

CommandLine::CommandLine(const char *command, const char *usage)
    : m_command(QString::fromLatin1(command)), m_usage(QString::fromLatin1(usage))
{
}

// Returns false each time, so that a reader can record its reason and fail in one statement.
bool CommandLine::reject(const QString &problem)
{
    m_error = problem;
    return false;
}

void CommandLine::takeJsonFrom(const QStringList &args)
{
    for (const QString &arg : args) {
        // Words after "--" are positionals, so a "--json" among them asks for nothing.
        if (arg == QLatin1String("--"))
            break;
        if (arg == QLatin1String("--json"))
            m_json = true;
    }
}

bool CommandLine::parse(const QStringList &args, int minPositionals, int maxPositionals,
                        const QStringList &flags, const QStringList &valued)
{
    // Known before anything else, so that a problem found on the way is
    // reported as JSON too.
    takeJsonFrom(args);
    QStringList allValued = valued;
    allValued << QStringLiteral("--timeout");
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--")) {
            m_positionals << args.mid(i + 1);
            break;
        }
        // The test for numbers has to come before the options are looked up, or "-20" would be
        // refused as an unknown option.
        if (!arg.startsWith(QLatin1Char('-')) || looksLikeNumber(arg)) {
            m_positionals << arg;
            continue;
        }
        // For "--timeout=500" the name is "--timeout". Flags are compared by the whole word
        // instead, so a flag with "=1" attached does not match.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg == QLatin1String("--json")) {
            m_json = true;
        } else if (flags.contains(arg)) {
            m_flags << arg;
        } else if (allValued.contains(name)) {
            // The value is what follows the first "=", later ones included, or else the next word.
            // That word is taken whatever it starts with, so "--timeout -5" gets as far as the
            // range check and is refused there.
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args.at(++i);
            else
                return reject(QStringLiteral("%1 needs a value").arg(name));
            // When an option is repeated, the last value wins.
            m_values.insert(name, value);
        } else {
            return reject(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    // The address is always the first positional, so minPositionals must be at least 1: first()
    // below may not be called on an empty list.
    if (m_positionals.size() < minPositionals || m_positionals.size() > maxPositionals)
        return reject(QStringLiteral("usage: trx7150-tool %1 %2").arg(m_command, m_usage));
    if (!readAddress(m_positionals.first()))
        return false;
    if (m_values.contains(QStringLiteral("--timeout"))) {
        qint64 ms = 0;
        if (!count(QStringLiteral("--timeout"), m_values.value(QStringLiteral("--timeout")), 1, kMaxTimeoutMs, &ms))
            return false;
        m_timeoutMs = int(ms);
    }
    return true;
}

bool CommandLine::readAddress(const QString &text)
{
    const QString expected =
        QStringLiteral("expected HOST:PORT (dotted IPv4 address, port 1-65535), not \"%1\"").arg(text);
    // Without a colon the index is -1, which the test colon <= 0 catches together with an empty
    // host. The longest dotted IPv4 text, twelve digits and three dots, has 15 characters.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = text.left(colon);
    in_addr parsed{};
    // The library takes dotted IPv4 text only.
    if (colon <= 0 || host.size() > 15 || inet_pton(AF_INET, host.toLatin1().constData(), &parsed) != 1)
        return reject(expected);
    qint64 port = 0;
    // count() leaves its own reason in m_error. It is copied into the longer message before
    // reject() replaces it, so the user sees both the expected form and what was wrong with the
    // port.
    if (!count(QStringLiteral("port"), text.mid(colon + 1), 1, 65535, &port))
        return reject(expected + QStringLiteral(" (") + m_error + QLatin1Char(')'));
    // Host and port are stored only when both are good. fail() relies on this: an empty m_host
    // tells it that there is no controller to name.
    m_host = host;
    m_port = int(port);
    return true;
}

bool CommandLine::axis(const QString &text, int *axis)
{
    const QString t = text.trimmed().toUpper();
    // The position in the list is the axis number, so "x" gives 0 and "Z" gives 2. The digits 0 to
    // 2 are taken as the same numbers below.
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

bool CommandLine::readReal(const QString &what, const QString &text, Real kind, float *value)
{
    // Asked before FieldValue reads the text, so that a hexadecimal number or one with an exponent
    // is refused with advice on how to write it.
    const QString reason = notDecimal(text);
    if (!reason.isEmpty())
        return reject(QStringLiteral("%1: %2").arg(what, reason));
    // The kinds stand for ranges here, not for what the number means: a value that must be
    // positive is read by the rule for speeds, whatever it is used for.
    const FieldKind fieldKind = kind == Real::Positive      ? FieldKind::Speed
                                : kind == Real::NonNegative ? FieldKind::Offset
                                                            : FieldKind::Position;
    const FieldValue read = FieldValue::read(text, fieldKind);
    if (!read.ok)
        return reject(QStringLiteral("%1: %2").arg(what, read.reason));
    *value = read.toFloat();
    return true;
}

bool CommandLine::real(const QString &what, const QString &text, float *value)
{
    return readReal(what, text, Real::Any, value);
}

bool CommandLine::positiveReal(const QString &what, const QString &text, float *value)
{
    return readReal(what, text, Real::Positive, value);
}

bool CommandLine::nonNegativeReal(const QString &what, const QString &text, float *value)
{
    return readReal(what, text, Real::NonNegative, value);
}

bool CommandLine::readWhole(const QString &what, const QString &text, qint64 min, qint64 max, bool signAllowed,
                            qint64 *value)
{
    const QString trimmed = text.trimmed();
    const QString reason = notDecimal(trimmed);
    if (!reason.isEmpty())
        return reject(QStringLiteral("%1: %2").arg(what, reason));
    // The text typed by the user is filled in last, so a "%1" inside it is not taken for a
    // placeholder.
    if (!signAllowed && (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+'))))
        return reject(QStringLiteral("%1 must be %2 to %3 without a sign, not \"%4\"").arg(what).arg(min).arg(max).arg(trimmed));
    // A range that reaches below zero is read as a signed number, any other as an unsigned one.
    // The narrower limits are applied afterwards: 70000 can be read, but as a port it is refused
    // with "must be 1 to 65535".
    const FieldValue read = FieldValue::read(trimmed, min < 0 ? FieldKind::Int32 : FieldKind::UInt32);
    if (!read.ok)
        return reject(QStringLiteral("%1: %2").arg(what, read.reason));
    const auto v = qint64(read.value);
    if (v < min || v > max)
        return reject(QStringLiteral("%1 must be %2 to %3, not %4").arg(what).arg(min).arg(max).arg(trimmed));
    *value = v;
    return true;
}

bool CommandLine::count(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value)
{
    return readWhole(what, text, min, max, false, value);
}

bool CommandLine::integer(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value)
{
    return readWhole(what, text, min, max, true, value);
}

bool CommandLine::realOption(const QString &option, float *value, Real kind)
{
    // An option that was not given is no error and leaves *value alone, so the caller sets its
    // default there beforehand.
    if (!hasValue(option))
        return true;
    return readReal(option, m_values.value(option), kind, value);
}

int CommandLine::bad(const QString &problem) const
{
    // Without a text of its own it reports the reason the last failed reader left in m_error.
    return fail(ExitBadArguments, problem.isEmpty() ? m_error : problem);
}

int CommandLine::fail(int exitCode, const QString &problem) const
{
    // The plain line goes to standard error with or without --json, so standard output carries
    // nothing but the JSON object.
    QTextStream(stderr) << "trx7150-tool " << m_command << ": " << problem << "\n";
    if (m_json) {
        QJsonObject object{{QStringLiteral("command"), m_command},
                           {QStringLiteral("ok"), false},
                           {QStringLiteral("error"), QJsonObject{{QStringLiteral("words"), problem}}}};
        if (!m_host.isEmpty())
            object.insert(QStringLiteral("controller"), address());
        QTextStream(stdout) << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n";
    }
    return exitCode;
}

void CommandLine::applyTimeout() const
{
    // parse() stores no timeout below 1, so without the option the variable keeps what the user's
    // environment gave it. It has to be set before the library reads it.
    if (m_timeoutMs > 0)
        qputenv("TRX7150_REPLY_TIMEOUT_MS", QByteArray::number(m_timeoutMs));
}
