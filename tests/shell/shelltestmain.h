#ifndef SHELLTESTMAIN_H
#define SHELLTESTMAIN_H

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Like QTEST_MAIN, but QSettings write into a temporary folder of the test
// instead of the user's configuration, and so does the job history.
#define SHELL_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char *argv[])                                                \
    {                                                                               \
        QTemporaryDir configHome;                                                   \
        if (!configHome.isValid())                                                  \
            return 1;                                                               \
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());                \
        qputenv("TRX7150_JOB_HISTORY",                                              \
                (configHome.path() + QStringLiteral("/jobhistory.sqlite")).toLocal8Bit()); \
        QApplication app(argc, argv);                                               \
        QCoreApplication::setOrganizationName(QStringLiteral("KorvaneTest"));       \
        QCoreApplication::setApplicationName(QStringLiteral(#TestClass));           \
        TestClass test;                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                  \
        return QTest::qExec(&test, argc, argv);                                     \
    }

#endif
