#ifndef TRX7150_BRIDGE_PASSWORDFILE_H
#define TRX7150_BRIDGE_PASSWORDFILE_H

#include <QByteArray>
#include <QString>

// The broker password, kept in a file of its own that only its owner may
// read. The password is the file's first line (its line end dropped); it is
// never written anywhere else.
class PasswordFile
{
public:
    // False with the reason in *error (the file named, never the password):
    // missing or unreadable, not a regular file, readable by its group or by
    // others, empty.
    static bool read(const QString &path, QByteArray *password, QString *error);
};

#endif
