// Settings of trx7150-bridge from its command line and configuration file:
// what is accepted, and the one line that says why something is not.
#include "bridgesettings.h"

#include <gtest/gtest.h>

namespace {

struct SettingsCase {
    const char *name;
    QStringList args;
    const char *config;   // nullptr: no configuration file
    const char *error;    // nullptr: accepted; else a part of the error line
};

// Reads args (and config as the file "bridge.conf") the way the program does.
bool load(const SettingsCase &c, BridgeSettings *settings, QString *error)
{
    QVector<BridgeSettings::Entry> fromArgs, fromFile;
    QString configPath;
    BridgeSettings::Request request;
    if (!BridgeSettings::parseArguments(c.args, &fromArgs, &configPath, &request, error))
        return false;
    if (c.config && !BridgeSettings::parseConfig(QString::fromUtf8(c.config), QStringLiteral("bridge.conf"), &fromFile, error))
        return false;
    return BridgeSettings::fromEntries(fromFile, fromArgs, settings, error);
}

QStringList base(const QStringList &more = {})
{
    return QStringList{"--broker", "127.0.0.1:1883", "--site", "plant", "--controller", "a=10.0.0.7:8088"} + more;
}

QStringList without(const QString &option)
{
    QStringList args = base();
    const int at = args.indexOf(option);
    args.removeAt(at);
    args.removeAt(at);
    return args;
}

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, AcceptsOrSaysWhy)
{
    const SettingsCase &c = GetParam();
    BridgeSettings settings;
    QString error;
    const bool ok = load(c, &settings, &error);
    if (!c.error) {
        EXPECT_TRUE(ok) << error.toStdString();
    } else {
        ASSERT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << "one line: " << error.toStdString();
    }
}

const SettingsCase kCases[] = {
    {"minimal", base(), nullptr, nullptr},
    {"equals_form", {"--broker=127.0.0.1:1883", "--site=plant", "--controller=a=10.0.0.7:8088"}, nullptr, nullptr},
    {"no_broker", without("--broker"), nullptr, "no broker given"},
    {"no_site", without("--site"), nullptr, "no site given"},
    {"no_controller", without("--controller"), nullptr, "no controller given"},
    {"unknown_option", base({"--verbose"}), nullptr, "unknown option '--verbose'"},
    {"missing_value", base({"--interval"}), nullptr, "--interval needs a value"},
    {"positional", base({"extra"}), nullptr, "unexpected argument 'extra'"},
    {"site_slash", {"--broker", "127.0.0.1:1883", "--site", "a/b", "--controller", "a=10.0.0.7:8088"}, nullptr, "contains '/'"},
    {"site_plus", {"--broker", "127.0.0.1:1883", "--site", "a+", "--controller", "a=10.0.0.7:8088"}, nullptr, "contains '+'"},
    {"site_hash", {"--broker", "127.0.0.1:1883", "--site", "#", "--controller", "a=10.0.0.7:8088"}, nullptr, "contains '#'"},
    {"site_empty", {"--broker", "127.0.0.1:1883", "--site", "", "--controller", "a=10.0.0.7:8088"}, nullptr, "is empty"},
    {"site_control", {"--broker", "127.0.0.1:1883", "--site", "a\tb", "--controller", "a=10.0.0.7:8088"}, nullptr, "control character"},
    {"site_too_long", {"--broker", "127.0.0.1:1883", "--site", QString(201, QLatin1Char('s')), "--controller", "a=10.0.0.7:8088"}, nullptr, "longer than 200 bytes"},
    {"site_unicode", {"--broker", "127.0.0.1:1883", "--site", QString::fromUtf8("Halle-Süd"), "--controller", "a=10.0.0.7:8088"}, nullptr, nullptr},
    {"controller_no_equals", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "10.0.0.7:8088"}, nullptr, "expects NAME=HOST:PORT"},
    {"controller_name_plus", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a+b=10.0.0.7:8088"}, nullptr, "controller name 'a+b' contains '+'"},
    {"controller_name_empty", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "=10.0.0.7:8088"}, nullptr, "controller name '' is empty"},
    {"controller_name_bridge", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "bridge=10.0.0.7:8088"}, nullptr, "taken by the bridge's own link topic"},
    {"controller_host_name", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=press.local:8088"}, nullptr, "dotted IPv4 address"},
    {"controller_port_zero", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=10.0.0.7:0"}, nullptr, "port 1-65535"},
    {"controller_port_high", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=10.0.0.7:65536"}, nullptr, "port 1-65535"},
    {"controller_port_sign", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=10.0.0.7:+80"}, nullptr, "port 1-65535"},
    {"controller_no_port", {"--broker", "127.0.0.1:1883", "--site", "p", "--controller", "a=10.0.0.7"}, nullptr, "HOST:PORT"},
    {"controller_same_name", base({"--controller", "a=10.0.0.8:8088"}), nullptr, "two controllers are named 'a'"},
    {"controller_same_address", base({"--controller", "b=10.0.0.7:8088"}), nullptr, "controllers 'a' and 'b' have the same address 10.0.0.7:8088"},
    {"broker_ipv6", {"--broker", "[::1]:1883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, nullptr},
    {"broker_ipv6_bad", {"--broker", "[::g]:1883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, "--broker must be HOST:PORT"},
    {"broker_no_port", {"--broker", "127.0.0.1", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, "--broker must be HOST:PORT"},
    {"broker_bad_ipv4", {"--broker", "127.0.0.300:1883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, "--broker must be HOST:PORT"},
    {"broker_bad_name", {"--broker", "mq_tt:1883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, "--broker must be HOST:PORT"},
    {"broker_name", {"--broker", "mqtt.plant-1.example:8883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, nullptr},
    {"interval_low", base({"--interval", "19"}), nullptr, "--interval must be a whole number of milliseconds from 20 to 60000, not '19'"},
    {"interval_high", base({"--interval", "60001"}), nullptr, "from 20 to 60000"},
    {"interval_text", base({"--interval", "1e3"}), nullptr, "not '1e3'"},
    {"interval_negative", base({"--interval", "-5"}), nullptr, "not '-5'"},
    {"interval_bounds", base({"--interval", "20", "--heartbeat", "3600"}), nullptr, nullptr},
    {"heartbeat_zero", base({"--heartbeat", "0"}), nullptr, "--heartbeat must be a whole number of seconds from 1 to 3600"},
    {"twice", base({"--interval", "100", "--interval", "200"}), nullptr, "--interval: interval is given twice"},
    {"password_without_user", base({"--password-file", "/run/pw"}), nullptr, "needs a user name (--user)"},
    {"user_alone", base({"--user", "bridge"}), nullptr, nullptr},
    {"cert_without_key", base({"--cafile", "ca.pem", "--cert", "c.pem"}), nullptr, "needs its private key (--key)"},
    {"key_without_cert", base({"--cafile", "ca.pem", "--key", "k.pem"}), nullptr, "needs a client certificate (--cert)"},
    {"cert_without_ca", base({"--cert", "c.pem", "--key", "k.pem"}), nullptr, "needs TLS: give the CA file (--cafile)"},
    {"empty_user", base({"--user", ""}), nullptr, "--user is empty"},
    {"config_only", {}, "# a plant\nbroker = 127.0.0.1:1883\r\nsite=plant\ncontroller = a=10.0.0.7:8088\n\ncontroller = b=10.0.0.8:8088\n", nullptr},
    {"config_unknown", {}, "broker = 127.0.0.1:1883\nsite = p\nspeed = 4\n", "bridge.conf line 3: unknown setting 'speed'"},
    {"config_no_equals", {}, "broker 127.0.0.1:1883\n", "bridge.conf line 1: expected SETTING = VALUE"},
    {"config_bad_value", {}, "broker = 127.0.0.1:1883\nsite = p\ncontroller = a=10.0.0.7:8088\ninterval = 5\n", "bridge.conf line 4 must be a whole number"},
    {"config_twice", {}, "site = p\nsite = q\n", "bridge.conf line 2: site is given twice"},
    {"config_no_nesting", {}, "config = other.conf\n", "unknown setting 'config'"},
    {"config_and_arguments", {"--interval", "100"}, "broker = 127.0.0.1:1883\nsite = p\ncontroller = a=10.0.0.7:8088\ninterval = 5\n", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Bridge, SettingsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

TEST(BridgeSettingsValues, CommandLineWinsAndReplacesTheFilesControllers)
{
    const char *config = "broker = 127.0.0.1:1883\nsite = p\ncontroller = a=10.0.0.7:8088\n"
                         "controller = b=10.0.0.8:8088\ninterval = 250\nuser = bridge\n";
    BridgeSettings s;
    QString error;
    // Scalars from the file unless given again; the file's controllers kept.
    ASSERT_TRUE(load({"file", {"--heartbeat", "5"}, config, nullptr}, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.intervalMs, 250);
    EXPECT_EQ(s.heartbeatS, 5);
    EXPECT_EQ(s.user, QStringLiteral("bridge"));
    ASSERT_EQ(s.controllers.size(), 2);
    EXPECT_EQ(s.controllers[1].name, QStringLiteral("b"));
    EXPECT_EQ(s.controllers[1].host, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(s.controllers[1].port, 8088);

    ASSERT_TRUE(load({"override", {"--interval", "100", "--controller", "c=10.0.0.9:9000"}, config, nullptr}, &s, &error));
    EXPECT_EQ(s.intervalMs, 100);
    ASSERT_EQ(s.controllers.size(), 1);
    EXPECT_EQ(s.controllers[0].name, QStringLiteral("c"));
    EXPECT_EQ(s.controllers[0].port, 9000);
}

TEST(BridgeSettingsValues, DefaultsAndBrokerAddress)
{
    BridgeSettings s;
    QString error;
    ASSERT_TRUE(load({"v6", {"--broker", "[fd00::1]:8883", "--site", "p", "--controller", "a=10.0.0.7:8088"}, nullptr, nullptr}, &s, &error));
    EXPECT_EQ(s.brokerHost, QStringLiteral("fd00::1"));
    EXPECT_EQ(s.brokerPort, 8883);
    EXPECT_EQ(s.brokerAddress(), QStringLiteral("[fd00::1]:8883"));
    EXPECT_EQ(s.intervalMs, BridgeSettings::defaultIntervalMs);
    EXPECT_EQ(s.heartbeatS, BridgeSettings::defaultHeartbeatS);
}

TEST(BridgeSettingsValues, HelpAndVersionWinOverEverythingElse)
{
    QVector<BridgeSettings::Entry> entries;
    QString configPath, error;
    BridgeSettings::Request request;
    ASSERT_TRUE(BridgeSettings::parseArguments({"--site", "p", "--version"}, &entries, &configPath, &request, &error));
    EXPECT_EQ(request, BridgeSettings::Request::Version);
    entries.clear();
    ASSERT_TRUE(BridgeSettings::parseArguments({"-h"}, &entries, &configPath, &request, &error));
    EXPECT_EQ(request, BridgeSettings::Request::Help);
}

} // namespace
