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
    bool real(const QString &what, const QString &text, float *value);
    bool positiveReal(const QString &what, const QString &text, float *value);
    bool integer(const QString &what, const QString &text, qint64 min, qint64 max, qint64 *value);
    // An option's value read with real() / positiveReal(); *value unchanged
    // when the option was not given.
    bool realOption(const QString &option, float *value, bool positive);

    // Prints "trx7150-tool COMMAND: problem" (default: the kept reason) on
    // standard error; returns the bad-arguments exit code.
    int bad(const QString &problem = QString()) const;
    QString error() const { return m_error; }
    // Keeps problem as the reason; returns false.
    bool reject(const QString &problem);

    // The reply time-out of --timeout for the library (the whole process).
    void applyTimeout() const;

private:
    bool readAddress(const QString &text);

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
