/*
 * Round-trips the server link's address, port and user through the application's default QSettings
 * store, with load and save sharing one set of keys.
 */
#include "serversettings.h"

#include <QSettings>

namespace {
const char AddressKey[] = "server/serverAddress";
const char PortKey[] = "server/serverPort";
const char UserKey[] = "server/serverUser";
} // namespace

ServerSettings ServerSettings::load()
{
    QSettings settings;
    ServerSettings result;
    result.serverAddress = settings.value(QLatin1String(AddressKey)).toString();
    bool ok = false;
    const int port = settings.value(QLatin1String(PortKey), DefaultPort).toInt(&ok);
    // A non-numeric or out-of-range port falls back to the default: 70000 or 0 gives 8088, while
    // 65535 is kept.
    result.serverPort = ok && port > 0 && port <= 65535 ? port : DefaultPort;
    result.serverUser = settings.value(QLatin1String(UserKey)).toString();
    return result;
}

void ServerSettings::save() const
{
    QSettings settings;
    settings.setValue(QLatin1String(AddressKey), serverAddress);
    settings.setValue(QLatin1String(PortKey), serverPort);
    settings.setValue(QLatin1String(UserKey), serverUser);
    settings.sync();
}
