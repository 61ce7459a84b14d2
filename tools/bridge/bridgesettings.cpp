/*
 * Turns the command line and a configuration file into one checked set of settings.
 * parseArguments() and parseConfig() split their input into entries of key, value and origin and
 * refuse unknown or repeated keys; fromEntries() then chooses between the two sources and checks
 * the values. The origin stays with each entry so that an error can name the option or file line
 * it came from. Work stops at the first error, and the caller's settings are written only after
 * every check has passed.
 */
#include "bridgesettings.h"

#include "topicnames.h"

#include <QSet>

#include <arpa/inet.h>

namespace {

// The settings a configuration file may hold, each also a long option.
const char *const kKeys[] = {"broker", "site", "controller", "user", "password-file",
                             "cafile", "cert", "key", "interval", "heartbeat"};

// The comparison is exact, including case. "config" is not in the list, so a configuration file
// cannot name another one; parseArguments() handles that option itself.
bool knownKey(const QString &key)
{
    for (const char *k : kKeys) {
        if (key == QLatin1String(k))
            return true;
    }
    return false;
}

// A whole number from min to max, digits only.
bool readBounded(const QString &text, int min, int max, int *value)
{
    // Nine digits at most, so toInt() cannot overflow: 999999999 still fits in an int. Leading
    // zeros are accepted within that length.
    if (text.isEmpty() || text.size() > 9)
        return false;
    // toInt() alone would also take a sign, as in +80, so each character is checked first.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int v = text.toInt();
    if (v < min || v > max)
        return false;
    *value = v;
    return true;
}

// A port written as 1 to 65535, digits only.
bool readPort(const QString &text, int *port)
{
    return readBounded(text, 1, 65535, port);
}

bool isIpv4(const QString &host)
{
    in_addr parsed{};
    // 15 characters is the longest dotted form, four groups of three digits and three dots.
    // inet_pton() insists on all four groups, so shortened forms fail.
    return host.size() <= 15 && inet_pton(AF_INET, host.toLatin1().constData(), &parsed) == 1;
}

// A DNS name: labels of letters, digits and '-', 1 to 63 characters, not
// beginning or ending with '-'; at most 253 characters in all.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &label : labels) {
        // An empty label comes from a dot at the start or end or from two in a row, so a name with
        // a trailing dot is refused.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            // isLetterOrNumber() is true for letters of any script; the bound of 0x80 narrows it
            // to ASCII.
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-'))
                return false;
        }
    }
    return true;
}


QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The last entry of key, the command line's before the file's; null when
// neither has it.
const BridgeSettings::Entry *lastOf(const QVector<BridgeSettings::Entry> &fileEntries,
                                    const QVector<BridgeSettings::Entry> &argumentEntries, const QString &key)
{
    // The command line is searched first, so its entry hides the file's. The pointer returned
    // leads into the caller's vector and holds only as long as that vector is unchanged.
    for (const QVector<BridgeSettings::Entry> *list : {&argumentEntries, &fileEntries}) {
        for (auto it = list->crbegin(); it != list->crend(); ++it) {
            if (it->key == key)
                return &*it;
        }
    }
    return nullptr;
}

// A setting other than "controller" written twice in the same place.
bool noRepeats(const QVector<BridgeSettings::Entry> &entries, QString *error)
{
    QSet<QString> seen;
    for (const BridgeSettings::Entry &e : entries) {
        // Each controller entry adds another controller, so repeats are normal here; equal names
        // or addresses are caught in fromEntries().
        if (e.key == QLatin1String("controller"))
            continue;
        if (seen.contains(e.key)) {
            *error = QStringLiteral("%1: %2 is given twice").arg(e.origin, e.key);
            return false;
        }
        seen.insert(e.key);
    }
    return true;
}

// Splits at the first '=', leaving everything after it as the address. On failure the controller
// may be partly filled, so the caller must discard it.
bool readControllerEntry(const BridgeSettings::Entry &e, BridgeSettings::Controller *controller, QString *error)
{
    const int equals = e.value.indexOf(QLatin1Char('='));
    if (equals < 0) {
        *error = QStringLiteral("%1 expects NAME=HOST:PORT, not %2").arg(e.origin, quoted(e.value));
        return false;
    }
    controller->name = e.value.left(equals);
    QString reason;
    // The reason completes the sentence of the error message. An entry that starts with '='
    // arrives here with an empty name.
    if (!TopicNames::validLevel(controller->name, &reason)) {
        *error = QStringLiteral("%1: the controller name %2 %3").arg(e.origin, quoted(controller->name), reason);
        return false;
    }
    if (controller->name == TopicNames::reservedName()) {
        *error = QStringLiteral("%1: the controller name %2 is taken by the bridge's own link topic")
                     .arg(e.origin, quoted(controller->name));
        return false;
    }
    const QString address = e.value.mid(equals + 1);
    if (!BridgeSettings::readControllerAddress(address, &controller->host, &controller->port)) {
        *error = QStringLiteral("%1: the address of %2 must be HOST:PORT (dotted IPv4 address, port 1-65535), not %3")
                     .arg(e.origin, quoted(controller->name), quoted(address));
        return false;
    }
    return true;
}

} // namespace

bool BridgeSettings::readControllerAddress(const QString &text, QString *host, int *port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // Refuses both a missing colon (-1) and an empty host (0). Host and port are written only when
    // both parts are valid.
    if (colon <= 0)
        return false;
    const QString h = text.left(colon);
    int p = 0;
    if (!isIpv4(h) || !readPort(text.mid(colon + 1), &p))
        return false;
    *host = h;
    *port = p;
    return true;
}

bool BridgeSettings::readBrokerAddress(const QString &text, QString *host, int *port)
{
    // The last colon marks the port, because a bracketed IPv6 address has colons of its own.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    int p = 0;
    if (!readPort(text.mid(colon + 1), &p))
        return false;
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) {
        // The host is kept without brackets, and brokerAddress() puts them back. An IPv6 address
        // written without them ends up in isHostName(), which refuses the colon.
        h = h.mid(1, h.size() - 2);
        in6_addr parsed{};
        if (inet_pton(AF_INET6, h.toLatin1().constData(), &parsed) != 1)
            return false;
    } else if (!isIpv4(h)) {
        // Digits and dots alone are meant as an IPv4 address, however wrong.
        bool numeric = true;
        for (const QChar c : h)
            numeric = numeric && (c.isDigit() || c == QLatin1Char('.'));
        // Without the numeric test a text such as 1.2.3 would pass as a host name, since labels
        // may consist of digits.
        if (numeric || !isHostName(h))
            return false;
    }
    *host = h;
    *port = p;
    return true;
}

QString BridgeSettings::brokerAddress() const
{
    // Only an IPv6 host can contain a colon, so this is enough to decide on the brackets.
    if (brokerHost.contains(QLatin1Char(':')))
        return QStringLiteral("[%1]:%2").arg(brokerHost).arg(brokerPort);
    return QStringLiteral("%1:%2").arg(brokerHost).arg(brokerPort);
}

// Expects the arguments without the program name, which would be refused as unexpected. Help and
// version end the parsing at once: later arguments are not looked at, but an error before them
// still wins.
bool BridgeSettings::parseArguments(const QStringList &args, QVector<Entry> *entries, QString *configPath,
                                    Request *request, QString *error)
{
    *request = Request::Run;
    bool haveConfig = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            *request = Request::Help;
            return true;
        }
        if (arg == QLatin1String("--version")) {
            *request = Request::Version;
            return true;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unexpected argument %1").arg(quoted(arg));
            return false;
        }
        QString key = arg.mid(2);
        QString value;
        bool haveValue = false;
        // Only the first '=' separates the value, so --controller=NAME=HOST:PORT gives the key
        // controller and the value NAME=HOST:PORT.
        const int equals = key.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = key.mid(equals + 1);
            key = key.left(equals);
            haveValue = true;
        }
        if (key != QLatin1String("config") && !knownKey(key)) {
            *error = QStringLiteral("unknown option %1").arg(quoted(QStringLiteral("--") + key));
            return false;
        }
        if (!haveValue) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--%1 needs a value").arg(key);
                return false;
            }
            // The next argument is taken whatever it looks like, even if it begins with two
            // dashes; the increment keeps the loop from reading it again as an option.
            value = args.at(++i);
        }
        // The file name goes to configPath and not into the entries, so noRepeats() never sees it
        // and haveConfig has to catch a second one.
        if (key == QLatin1String("config")) {
            if (haveConfig) {
                *error = QStringLiteral("--config is given twice");
                return false;
            }
            if (value.isEmpty()) {
                *error = QStringLiteral("--config needs a file name");
                return false;
            }
            haveConfig = true;
            *configPath = value;
            continue;
        }
        entries->append(Entry{key, value, QStringLiteral("--") + key});
    }
    return noRepeats(*entries, error);
}

bool BridgeSettings::parseConfig(const QString &text, const QString &fileName, QVector<Entry> *entries,
                                 QString *error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A '#' starts a comment only at the beginning of a line; later in the line it belongs to
        // the value.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QString origin = QStringLiteral("%1 line %2").arg(fileName).arg(n + 1);
        const int equals = trimmed.indexOf(QLatin1Char('='));
        // Zero means that nothing stands before the '=', which is refused like a line without one.
        if (equals <= 0) {
            *error = QStringLiteral("%1: expected SETTING = VALUE, not %2").arg(origin, quoted(trimmed));
            return false;
        }
        const QString key = trimmed.left(equals).trimmed();
        if (!knownKey(key)) {
            *error = QStringLiteral("%1: unknown setting %2").arg(origin, quoted(key));
            return false;
        }
        // Spaces around key and value are dropped, those inside a value stay. An empty value is
        // passed on for fromEntries() to judge.
        entries->append(Entry{key, trimmed.mid(equals + 1).trimmed(), origin});
    }
    return noRepeats(*entries, error);
}

bool BridgeSettings::fromEntries(const QVector<Entry> &fileEntries, const QVector<Entry> &argumentEntries,
                                 BridgeSettings *settings, QString *error)
{
    // Collects the result here so that a failure leaves the caller's settings as they were.
    // Optional settings that are not given keep the value they have in a new BridgeSettings.
    BridgeSettings s;
    auto value = [&](const char *key) { return lastOf(fileEntries, argumentEntries, QLatin1String(key)); };

    const Entry *broker = value("broker");
    if (!broker) {
        *error = QStringLiteral("no broker given (--broker HOST:PORT)");
        return false;
    }
    if (!readBrokerAddress(broker->value, &s.brokerHost, &s.brokerPort)) {
        *error = QStringLiteral("%1 must be HOST:PORT (IPv4 address, [IPv6] address or host name, port 1-65535), not %2")
                     .arg(broker->origin, quoted(broker->value));
        return false;
    }

    const Entry *site = value("site");
    if (!site) {
        *error = QStringLiteral("no site given (--site SITE)");
        return false;
    }
    QString reason;
    if (!TopicNames::validLevel(site->value, &reason)) {
        *error = QStringLiteral("%1: the site name %2 %3").arg(site->origin, quoted(site->value), reason);
        return false;
    }
    s.site = site->value;

    // The two lists are never merged: a single --controller on the command line replaces all
    // controllers of the file.
    bool controllersOnCommandLine = false;
    for (const Entry &e : argumentEntries)
        controllersOnCommandLine = controllersOnCommandLine || e.key == QLatin1String("controller");
    const QVector<Entry> &controllerSource = controllersOnCommandLine ? argumentEntries : fileEntries;
    for (const Entry &e : controllerSource) {
        if (e.key != QLatin1String("controller"))
            continue;
        Controller c;
        if (!readControllerEntry(e, &c, error))
            return false;
        for (const Controller &other : qAsConst(s.controllers)) {
            if (other.name == c.name) {
                *error = QStringLiteral("%1: two controllers are named %2").arg(e.origin, quoted(c.name));
                return false;
            }
            // Two controllers may share a host as long as their ports differ.
            if (other.host == c.host && other.port == c.port) {
                *error = QStringLiteral("%1: controllers %2 and %3 have the same address %4:%5")
                             .arg(e.origin, quoted(other.name), quoted(c.name), c.host)
                             .arg(c.port);
                return false;
            }
        }
        // Tested before appending, so exactly maxControllers are accepted and the next one is
        // refused.
        if (s.controllers.size() == maxControllers) {
            *error = QStringLiteral("%1: more than %2 controllers").arg(e.origin).arg(maxControllers);
            return false;
        }
        s.controllers.append(c);
    }
    if (s.controllers.isEmpty()) {
        *error = QStringLiteral("no controller given (--controller NAME=HOST:PORT)");
        return false;
    }

    struct Bounded {
        const char *key;
        const char *unit;
        int min, max;
        int *target;
    };
    const Bounded bounded[] = {{"interval", "milliseconds", minIntervalMs, maxIntervalMs, &s.intervalMs},
                               {"heartbeat", "seconds", minHeartbeatS, maxHeartbeatS, &s.heartbeatS}};
    for (const Bounded &b : bounded) {
        const Entry *e = value(b.key);
        // readBounded() writes the target only on success, and a setting that is absent is
        // skipped. The targets point into s.
        if (e && !readBounded(e->value, b.min, b.max, b.target)) {
            *error = QStringLiteral("%1 must be a whole number of %2 from %3 to %4, not %5")
                         .arg(e->origin, QLatin1String(b.unit))
                         .arg(b.min)
                         .arg(b.max)
                         .arg(quoted(e->value));
            return false;
        }
    }

    // Names of users and files: not empty when given.
    struct Text {
        const char *key;
        QString *target;
    };
    const Text texts[] = {{"user", &s.user},     {"password-file", &s.passwordFile}, {"cafile", &s.caFile},
                          {"cert", &s.certFile}, {"key", &s.keyFile}};
    for (const Text &t : texts) {
        if (const Entry *e = value(t.key)) {
            // Writing --user= is an error and not the same as leaving the option out; the checks
            // below take an empty string to mean not given.
            if (e->value.isEmpty()) {
                *error = QStringLiteral("%1 is empty").arg(e->origin);
                return false;
            }
            *t.target = e->value;
        }
    }
    if (!s.passwordFile.isEmpty() && s.user.isEmpty()) {
        *error = QStringLiteral("%1 needs a user name (--user)").arg(value("password-file")->origin);
        return false;
    }
    // The two differ when exactly one of certificate and key is present; the message then names
    // the one given and asks for the other.
    if (s.certFile.isEmpty() != s.keyFile.isEmpty()) {
        *error = s.certFile.isEmpty() ? QStringLiteral("%1 needs a client certificate (--cert)").arg(value("key")->origin)
                                      : QStringLiteral("%1 needs its private key (--key)").arg(value("cert")->origin);
        return false;
    }
    // The pair check has passed, so the key is present here too and only the CA file can be
    // missing.
    if (!s.certFile.isEmpty() && s.caFile.isEmpty()) {
        *error = QStringLiteral("%1 needs TLS: give the CA file (--cafile)").arg(value("cert")->origin);
        return false;
    }
    *settings = s;
    return true;
}
