#ifndef SERVERSETTINGS_H
#define SERVERSETTINGS_H

#include <QString>

// The settings of the server link. Address, port and user are kept with
// QSettings; the password lives only in memory while the program runs.
struct ServerSettings
{
    // Size of the user and password fields of the login record.
    static constexpr int FieldSize = 32;
    static constexpr int DefaultPort = 8088;

    QString serverAddress;
    int serverPort = DefaultPort;
    QString serverUser;
    QString serverPassword;

    // Reads address, port and user; the password stays empty.
    static ServerSettings load();
    // Writes address, port and user, never the password.
    void save() const;
};

#endif
