#include "connectdevice.h"
#include "mainwindow.h"
#include "trxversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <cstring>

namespace {

// Hidden option for tools/screenshot.sh: connect to the --controller target,
// open the first device's tab, let it refresh for about a second, save a
// picture of the whole screen to FILE and quit (exit code 0 when saved). The
// window is maximized, as an operator would on a small screen, so that the
// picture shows whether everything fits inside the screen.
void takeScreenshot(MainWindow *window, const QString &file)
{
    window->showMaximized();
    QPushButton *confirm = window->connectDialog()->findChild<QPushButton *>(QStringLiteral("pbConfirm"));
    if (confirm)
        confirm->click();

    // The connection opens on the controller's session: look for its tree
    // item every 50 ms for up to 5 s, open its view, give it time to refresh.
    auto *poll = new QTimer(window);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, window, [window, file, poll, tries]() {
        auto *tree = window->findChild<QTreeWidget *>();
        QTreeWidgetItem *top = tree ? tree->topLevelItem(0) : nullptr;
        const bool connected = top && top->childCount() > 0;
        if (!connected && ++*tries < 100)
            return;
        poll->stop();
        if (connected) {
            tree->setCurrentItem(top->child(0));
            emit tree->itemDoubleClicked(top->child(0), 0);
            // SCREENSHOT_PAGE=N shows the view's page N (0 Single-JOG, 4 Auto, ...).
            bool pageGiven = false;
            const int page = qEnvironmentVariableIntValue("SCREENSHOT_PAGE", &pageGiven);
            if (auto *pages = window->findChild<QTabWidget *>(QStringLiteral("tw")); pages && pageGiven)
                pages->setCurrentIndex(page);
        }
        QTimer::singleShot(1500, window, [window, file]() {
            QScreen *screen = window->screen();
            const QPixmap picture = screen ? screen->grabWindow(0) : window->grab();
            const bool saved = picture.save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    poll->start(50);
}

// The program's options. --help and --version are answered before the GUI
// starts, so that they work without a display; everything else is checked
// after QApplication has taken its own options (-platform, -style, ...).
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit.")};
    const QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Print the version and exit.")};
    const QCommandLineOption controller{
        QStringLiteral("controller"), QStringLiteral("Pre-fill the connect dialog with the controller at HOST:PORT."),
        QStringLiteral("HOST:PORT")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Connect, open the first device and save the window to FILE."),
                                  QStringLiteral("FILE")};
    QString host;
    int port = 0;
    QStringList programs;   // absolute paths of the program files to open

    CommandLine()
    {
        parser.setApplicationDescription(
            QStringLiteral("Korvane Controller Bench: the workstation for TRX7150 motion controllers."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(controller);
        screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(screenshot);
        parser.addPositionalArgument(QStringLiteral("files"),
                                     QStringLiteral("Program files (.trx) to open in the program editor."),
                                     QStringLiteral("[FILE.trx...]"));
    }

    // The exit code when the program ends here (help, version, bad
    // arguments: one line on standard error, code 2), or -1 to go on.
    int check(const QStringList &arguments)
    {
        if (!parser.parse(arguments)) {
            QString problem = parser.errorText();
            if (problem.endsWith(QLatin1Char('.')))
                problem.chop(1);
            return bad(problem);
        }
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("Korvane-Controller-Bench %s\n", TRX_PROJECT_VERSION);
            return 0;
        }
        for (const QString &file : parser.positionalArguments()) {
            if (!file.endsWith(QLatin1String(".trx"), Qt::CaseInsensitive))
                return bad(QStringLiteral("unexpected argument '%1' (program files end in .trx)").arg(file));
            if (!QFileInfo(file).isFile())
                return bad(QStringLiteral("no program file '%1'").arg(file));
            programs << QFileInfo(file).absoluteFilePath();
        }
        if (parser.isSet(controller) && !ConnectDevice::parseHostPort(parser.value(controller), &host, &port))
            return bad(QStringLiteral("--controller expects HOST:PORT with a port from 1 to 65535, got \"%1\"")
                           .arg(parser.value(controller)));
        if (parser.isSet(screenshot) && host.isEmpty())
            return bad(QStringLiteral("--screenshot needs --controller HOST:PORT"));
        return -1;
    }

    static int bad(const QString &problem)
    {
        std::fprintf(stderr, "Korvane-Controller-Bench: %s (see --help)\n", qPrintable(problem));
        return 2;
    }
};

bool asksHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0
            || std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane-Controller-Bench"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRX_PROJECT_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksHelpOrVersion(argc, argv)) {
        int code;
        {
            QCoreApplication app(argc, argv);
            setApplicationNames();
            CommandLine commandLine;
            code = commandLine.check(app.arguments());
        }
        if (code >= 0)
            return code;
    }

    QApplication app(argc, argv);
    setApplicationNames();
    CommandLine commandLine;
    const int code = commandLine.check(app.arguments());
    if (code >= 0)
        return code;

    MainWindow window;
    window.restoreLanguage();
    if (!commandLine.host.isEmpty())
        window.connectDialog()->setTarget(commandLine.host, commandLine.port);
    window.show();
    window.openProgramFiles(commandLine.programs);

    if (commandLine.parser.isSet(commandLine.screenshot)) {
        const QString file = commandLine.parser.value(commandLine.screenshot);
        QTimer::singleShot(0, &window, [&window, file]() { takeScreenshot(&window, file); });
    }
    return app.exec();
}
