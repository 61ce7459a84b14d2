#ifndef TRX7150_TOOL_COMMANDLINE_H
#define TRX7150_TOOL_COMMANDLINE_H

#include <QMap>
#include <QString>
#include <QStringList>

// The arguments of one controller command: HOST:PORT and the command's own
// values as positionals, the common options --json and --timeout MS, and
// the command's own options. Every reader checks its value and, when it
// cannot be used, keeps one line saying why; the command then prints it
// with bad() and exits 2 before anything is sent.
//
// Numbers are decimal, read as the workstation reads its fields
// (FieldValue): digits, a sign where one makes sense and, for reals, one
// decimal point. Leading zeros are decimal ("010" is ten). Hexadecimal
// ("0x10"), exponents ("1e3") and anything after the number are refused
// with their reason.
class CommandLine
{
public:
    CommandLine(const char *command, const char *usage);

    // Splits args into positionals and options. flags: options without a
    // value; valued: options followed by a value (also --name=value).
    // positionals: how many are expected (min..max, HOST:PORT included).
    bool parse(const QStringList &args, int minPositionals, int maxPositionals,
               const QStringList &flags = {}, const QStringList &valued = {});

    bool json() const { return m_json; }
    // For a command that reports a problem before parse() (--json among
    // args: the report is a JSON object as well).
    void takeJsonFrom(const QStringList &args);
    bool has(const QString &flag) const { return m_flags.contains(flag); }
    bool hasValue(const QString &option) const { return m_values.contains(option); }
    QString value(const QString &option) const { return m_values.value(option); }
    const QStringList &positionals() const { return m_positionals; }
    QString positional(int i) const { return m_positionals.value(i); }

    QString command() const { return m_command; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("%1:%2").arg(m_host).arg(m_port); }

    // Readers: false (and the reason kept) when text cannot be used.
    bool axis(const QString &text, int *axis);
    // Any sign, at most the workstation's real limit in size.
    bool real(const QString &what, const QString &text, float *value);
    // Above 0 (speeds, accelerations, times).
    bool positiveReal(const QString &what, const QString &text, float *value);
    // 0 or more (distances such as the homing back-off).
    bool nonNegativeReal(const QString &what, const QString &text, float *value);
    // A count, an index, a port: digits only, no sign (so "-0" is refused).
    bool count(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value);
    // A signed whole number in min..max.
    bool integer(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value);
    // An option's value read with one of the real readers; *value unchanged
    // when the option was not given.
    enum class Real { Any, Positive, NonNegative };
    bool realOption(const QString &option, float *value, Real kind);

    // Prints "trx7150-tool COMMAND: problem" (default: the kept reason) on
    // standard error and, with --json, the failure as one JSON object on
    // standard output; returns the bad-arguments exit code.
    int bad(const QString &problem = QString()) const;
    // The same report for another exit code (a file that cannot be used).
    int fail(int exitCode, const QString &problem) const;
    QString error() const { return m_error; }
    // Keeps problem as the reason; returns false.
    bool reject(const QString &problem);

    // The reply time-out of --timeout for the library (the whole process).
    void applyTimeout() const;

private:
    bool readAddress(const QString &text);
    bool readReal(const QString &what, const QString &text, Real kind, float *value);
    bool readWhole(const QString &what, const QString &text, qint64 min, qint64 max, bool signAllowed,
                   qint64 *value);

    QString m_command;
    QString m_usage;
    QString m_error;
    QStringList m_positionals;
    QStringList m_flags;
    QMap<QString, QString> m_values;
    QString m_host;
    int m_port = 0;
    bool m_json = false;
    int m_timeoutMs = 0;
};

#endif
