/*
 * Checks that the image and translation files compiled into the program can be loaded and hold the
 * expected content. Each test first builds a MainWindow, and the translation test then runs once
 * per data row.
 */
#include "shelltestmain.h"
#include "mainwindow.h"

#include <QImage>
#include <QTranslator>

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void windowIcon();
    void translations_data();
    void translations();
};

void TestResources::windowIcon()
{
    MainWindow window; // links the resources in
    const QImage icon(QStringLiteral(":/icon/korvane_icon.png"));
    // A missing or unreadable image gives a null QImage of size 0x0, so this one comparison also
    // catches a lost resource.
    QCOMPARE(icon.size(), QSize(72, 72));
    QVERIFY(!window.windowIcon().isNull());
}

void TestResources::translations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");

    QTest::newRow("Chinese dialog") << "TRX7150_Chinese.qm" << "ConnectDevice" << "Connect" << "连接";
    QTest::newRow("Chinese message") << "TRX7150_Chinese.qm" << "QObject" << "Close Success" << "关闭成功";
    QTest::newRow("Chinese view message") << "TRX7150_Chinese.qm" << "QObject"
                                          << "Controller: %1 %2 Fail: %3" << "控制器：%1 %2失败：%3";
    QTest::newRow("English menu") << "TRX7150_English.qm" << "MainWindow" << "Controller" << "Controller";
}

void TestResources::translations()
{
    QFETCH(QString, file);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);

    MainWindow window;
    QTranslator translator;
    QVERIFY(translator.load(file, QStringLiteral(":/lan")));
    // translate() returns a null string when no entry matches, so even the English row, whose
    // translation equals its source, fails if the entry is gone.
    QCOMPARE(translator.translate(context.toLatin1().constData(), source.toUtf8().constData()), translation);
}

SHELL_TEST_MAIN(TestResources)
#include "tst_resources.moc"
