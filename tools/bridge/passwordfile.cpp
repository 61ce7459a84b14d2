/*
 * Reads the broker password from the first line of a file, after checking that the file is a
 * regular one which neither its group nor others can read. Each failure puts its reason in *error
 * and returns false with *password left as it was.
 */
#include "passwordfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool PasswordFile::read(const QString &path, QByteArray *password, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // stat() follows symbolic links, so a link is judged by the file it points to.
    if (::stat(native.constData(), &info) != 0) {
        *error = QStringLiteral("password file '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // This comes before the file is opened, because opening a FIFO for reading would wait for a
    // writer.
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("password file '%1' is not a regular file").arg(path);
        return false;
    }
    // With mode 0640 the group bit is set and the message says "its group (mode 0640)". The mask
    // 07777 drops the file type bits from the number shown.
    if (info.st_mode & (S_IRGRP | S_IROTH)) {
        *error = QStringLiteral("password file '%1' is readable by %2 (mode %3): make it readable only by its owner (chmod 600)")
                     .arg(path,
                          (info.st_mode & S_IRGRP) && (info.st_mode & S_IROTH) ? QStringLiteral("its group and others")
                          : (info.st_mode & S_IRGRP)                          ? QStringLiteral("its group")
                                                                               : QStringLiteral("others"))
                     .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("password file '%1': %2").arg(path, file.errorString());
        return false;
    }
    // A password longer than MQTT allows (65535 bytes) is no password.
    QByteArray line = file.read(65537);
    // The 65537 bytes read are room for the longest password, 65535, and a "\r\n" after it. A
    // longer password still shows as too long below.
    const int end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        *error = QStringLiteral("password file '%1' is empty").arg(path);
        return false;
    }
    if (line.size() > 65535) {
        *error = QStringLiteral("password file '%1': the password is longer than 65535 bytes").arg(path);
        return false;
    }
    *password = line;
    return true;
}
