#include "connectdevice.h"
#include "mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Hidden option for tools/screenshot.sh: connect to the --controller target,
// open the first device's tab, let it refresh for about a second, save a
// picture of the main window to FILE and quit (exit code 0 when saved). The
// window is enlarged so that the device view's pages show without clipping.
void takeScreenshot(MainWindow *window, const QString &file)
{
    window->resize(1366, 900);
    QPushButton *confirm = window->connectDialog()->findChild<QPushButton *>(QStringLiteral("pbConfirm"));
    if (confirm)
        confirm->click();
    auto *tree = window->findChild<QTreeWidget *>(QObject::tr("Controller"));
    QTreeWidgetItem *top = tree ? tree->topLevelItem(0) : nullptr;
    if (top && top->childCount() > 0) {
        tree->setCurrentItem(top->child(0));
        emit tree->itemDoubleClicked(top->child(0), 0);
    }
    QTimer::singleShot(1200, window, [window, file]() {
        const bool saved = window->grab().save(file, "PNG");
        if (!saved)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane-Controller-Bench"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption controllerOption(
        QStringLiteral("controller"),
        QStringLiteral("Pre-fill the connect dialog with the controller at HOST:PORT."),
        QStringLiteral("HOST:PORT"));
    parser.addOption(controllerOption);
    QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Connect, open the first device and save the window to FILE."),
                                        QStringLiteral("FILE"));
    screenshotOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshotOption);
    parser.process(app);

    QString host;
    int port = 0;
    if (parser.isSet(controllerOption)
        && !ConnectDevice::parseHostPort(parser.value(controllerOption), &host, &port)) {
        std::fprintf(stderr, "--controller expects HOST:PORT with a port from 1 to 65535, got \"%s\"\n",
                     qPrintable(parser.value(controllerOption)));
        return 2;
    }
    if (parser.isSet(screenshotOption) && host.isEmpty()) {
        std::fprintf(stderr, "--screenshot needs --controller HOST:PORT\n");
        return 2;
    }

    MainWindow window;
    if (!host.isEmpty())
        window.connectDialog()->setTarget(host, port);
    window.show();

    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        QTimer::singleShot(0, &window, [&window, file]() { takeScreenshot(&window, file); });
    }
    return app.exec();
}
