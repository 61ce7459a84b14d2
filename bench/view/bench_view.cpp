#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <vector>

#include "trx7150dll.h"
#include "trx7150view.h"
#include "trxsim/simulatorserver.h"

namespace {

// The view only tests the registry pointer for null.
TRX7150 *registryToken()
{
    static char token;
    return reinterpret_cast<TRX7150 *>(&token);
}

// Times every event the UI thread handles (outermost dispatch only), and
// separately the timer events of QTimer objects: the views' refresh timers.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        // The receiver may delete itself while handling the event.
        const bool refreshTimer = event->type() == QEvent::Timer && qobject_cast<QTimer *>(receiver);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        --m_depth;
        busyNs += spent;
        if (refreshTimer)
            timerNs += spent;
        return result;
    }

    void resetCounters()
    {
        busyNs = 0;
        timerNs = 0;
    }

    qint64 busyNs = 0;
    qint64 timerNs = 0;

private:
    int m_depth = 0;
};

TimedApplication *app()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// One simulator and one open connection per device id.
struct Controller
{
    explicit Controller(int id)
        : id(id)
    {
        std::string error;
        if (!server.start("127.0.0.1", 0, &error))
            return;
        open = TRX7150_Open_Device(id, "127.0.0.1", server.port()) == 0;
    }
    ~Controller()
    {
        if (open)
            TRX7150_Close_Device(id);
        server.stop();
    }
    trxsim::SimulatorServer server;
    int id;
    bool open = false;
};

std::unique_ptr<TRX7150View> makeView(int id)
{
    auto view = std::make_unique<TRX7150View>();
    view->initPages();
    view->setDeviceInfo(id, registryToken());
    view->createSpeedCurve();
    view->createPosCurve();
    view->setObjectName(QStringLiteral("TRX7150-%1").arg(id));
    return view;
}

// Status read plus display of one view, the view not on screen.
void BM_RefreshCycle(benchmark::State &state)
{
    Controller controller(0);
    if (!controller.open) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    auto view = makeView(0);
    int links = 0;
    QObject::connect(view.get(), &TRX7150View::status, view.get(),
                     [&links](const QString &, int link) { links += link; });
    for (auto _ : state)
        view->refreshData();
    if (links != int(state.iterations()))
        state.SkipWithError("a refresh failed");
}
BENCHMARK(BM_RefreshCycle)->Unit(benchmark::kMicrosecond);

// The same with the view on screen and its repaint included.
void BM_RefreshCycleShown(benchmark::State &state)
{
    Controller controller(0);
    if (!controller.open) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    auto view = makeView(0);
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view->refreshData();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshCycleShown)->Unit(benchmark::kMicrosecond);

// 20 connected views in one tab widget (one of them visible, as in the
// program), each on its own 100 ms timer, for a few seconds of event loop.
// Second argument 1: the visible view shows its speed chart, redrawn on
// every refresh.
// busy_pct: share of wall time the UI thread spent handling events;
// refresh_pct: the part of it spent in the refresh timers.
void BM_TwentyViewsBusyFraction(benchmark::State &state)
{
    constexpr int kViews = 20;
    const int runMs = int(state.range(0));
    std::vector<std::unique_ptr<Controller>> controllers;
    for (int id = 0; id < kViews; ++id) {
        controllers.push_back(std::make_unique<Controller>(id));
        if (!controllers.back()->open) {
            state.SkipWithError("simulator connection failed");
            return;
        }
    }
    QTabWidget tabs;
    tabs.resize(1000, 700);
    int refreshes = 0;
    int failures = 0;
    for (int id = 0; id < kViews; ++id) {
        auto view = makeView(id);
        QObject::connect(view.get(), &TRX7150View::status, &tabs,
                         [&](const QString &, int link) { link ? ++refreshes : ++failures; });
        if (state.range(1) == 1) {
            if (auto *pages = view->findChild<QTabWidget *>(QStringLiteral("tw")))
                pages->setCurrentIndex(5);
        }
        tabs.addTab(view.release(), QStringLiteral("TRX7150-%1").arg(id));
    }
    tabs.show();
    QCoreApplication::processEvents();

    double busy = 0;
    double refresh = 0;
    for (auto _ : state) {
        refreshes = 0;
        failures = 0;
        app()->resetCounters();
        QEventLoop loop;
        QTimer::singleShot(runMs, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        loop.exec();
        const double wallNs = double(wall.nsecsElapsed());
        busy = 100.0 * double(app()->busyNs) / wallNs;
        refresh = 100.0 * double(app()->timerNs) / wallNs;
    }
    state.counters["busy_pct"] = busy;
    state.counters["refresh_pct"] = refresh;
    state.counters["refreshes"] = refreshes;
    state.counters["failed"] = failures;
}
BENCHMARK(BM_TwentyViewsBusyFraction)
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->ArgNames({"ms", "chart"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
