// The broker password's file: only its owner may read it, and the password
// never appears in a refusal.
#include "passwordfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PasswordCase {
    const char *name;
    QByteArray content;
    mode_t mode;
    const char *password; // nullptr: refused
    const char *error;    // a part of the refusal
};

class PasswordFileTable : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordFileTable, ReadOrRefused)
{
    const PasswordCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mqtt-password"));
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, c.content.constData(), size_t(c.content.size())), c.content.size());
    ::close(fd);
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);

    QByteArray password;
    QString error;
    const bool ok = PasswordFile::read(path, &password, &error);
    if (c.password) {
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(password, QByteArray(c.password));
    } else {
        ASSERT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << "names the file";
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << "never the password";
        EXPECT_TRUE(password.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PasswordFileTable,
    ::testing::Values(
        PasswordCase{"owner_only", "s3cret\n", 0600, "s3cret", nullptr},
        PasswordCase{"owner_read_only", "s3cret", 0400, "s3cret", nullptr},
        PasswordCase{"crlf_and_more_lines", "s3cret\r\nsecond line\n", 0600, "s3cret", nullptr},
        PasswordCase{"spaces_kept", " s3 cret \n", 0600, " s3 cret ", nullptr},
        PasswordCase{"group_readable", "s3cret\n", 0640, nullptr, "readable by its group (mode 0640)"},
        PasswordCase{"world_readable", "s3cret\n", 0604, nullptr, "readable by others (mode 0604)"},
        PasswordCase{"everyone", "s3cret\n", 0644, nullptr, "readable by its group and others (mode 0644): make it readable only by its owner"},
        PasswordCase{"empty", "", 0600, nullptr, "is empty"},
        PasswordCase{"empty_first_line", "\ns3cret\n", 0600, nullptr, "is empty"}),
    [](const ::testing::TestParamInfo<PasswordCase> &info) { return std::string(info.param.name); });

TEST(PasswordFile, MissingOrNotAFile)
{
    QTemporaryDir dir;
    QByteArray password;
    QString error;
    EXPECT_FALSE(PasswordFile::read(dir.filePath(QStringLiteral("none")), &password, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file"))) << error.toStdString();
    EXPECT_FALSE(PasswordFile::read(dir.path(), &password, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

} // namespace
