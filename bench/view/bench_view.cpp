#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include <ctime>
#include <memory>
#include <vector>

#include "trx7150.h"
#include "trx7150dll.h"
#include "trx7150view.h"
#include "trxsim/simulatorserver.h"
#include "processmeasure.h"

namespace {

// Times every event the UI thread handles (outermost dispatch only), the
// longest of them, and separately the deliveries from the controller
// sessions (status records and other results).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        // The receiver may delete itself while handling the event.
        const bool delivery = event->type() == QEvent::MetaCall && qobject_cast<ControllerSession *>(receiver);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = threadCpuNs();
        const bool result = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed();
        busyCpuNs += threadCpuNs() - cpuBefore;
        --m_depth;
        busyNs += spent;
        longestNs = qMax(longestNs, spent);
        if (delivery)
            deliveryNs += spent;
        return result;
    }

    void resetCounters()
    {
        busyNs = 0;
        busyCpuNs = 0;
        deliveryNs = 0;
        longestNs = 0;
    }

    qint64 busyNs = 0;
    // Processor time of the same events: not lengthened when other
    // processes take the processor away, so comparable on a busy machine.
    qint64 busyCpuNs = 0;
    qint64 deliveryNs = 0;
    qint64 longestNs = 0;

private:
    int m_depth = 0;
};

TimedApplication *app()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// One simulator per device id, its session opened through the registry.
struct Controller
{
    Controller(int id, TRX7150 &registry)
        : id(id), registry(registry)
    {
        std::string error;
        server.setRequestLogging(false);
        if (!server.start("127.0.0.1", 0, &error))
            return;
        QEventLoop loop;
        QObject::connect(&registry, &TRX7150::opened, &loop, [&](int openedId, int code) {
            if (openedId == id) {
                open = code == 0;
                loop.quit();
            }
        });
        if (registry.open(id, "127.0.0.1", server.port()) == 0)
            loop.exec();
    }
    ~Controller()
    {
        registry.close(id);
        server.stop();
    }
    trxsim::SimulatorServer server;
    int id;
    TRX7150 &registry;
    bool open = false;
};

std::unique_ptr<TRX7150View> makeView(int id, TRX7150 &registry)
{
    auto view = std::make_unique<TRX7150View>();
    view->initPages();
    view->setDeviceInfo(id, &registry);
    view->createSpeedCurve();
    view->createPosCurve();
    view->setObjectName(QStringLiteral("TRX7150-%1").arg(id));
    return view;
}

// Waits in the event loop for the view's next status row.
bool nextStatus(TRX7150View &view)
{
    QEventLoop loop;
    bool link = false;
    QObject::connect(&view, &TRX7150View::status, &loop, [&](const QString &, int linkCode) {
        link = linkCode == 1;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    view.refreshData();
    loop.exec();
    return link;
}

// Status read plus display of one view through its session (request,
// worker, reply, delivery to the UI thread, display), the view not on
// screen, beside the bare library call on a second connection to the same
// simulator.
void BM_RefreshCycle(benchmark::State &state)
{
    TRX7150 registry;
    Controller controller(0, registry);
    if (!controller.open) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    registry.session(0)->setPollInterval(1000000); // only the reads asked for
    auto view = makeView(0, registry);
    nextStatus(*view);
    for (auto _ : state) {
        if (!nextStatus(*view)) {
            state.SkipWithError("a refresh failed");
            break;
        }
    }
}
BENCHMARK(BM_RefreshCycle)->Unit(benchmark::kMicrosecond);

void BM_StatusThroughSession(benchmark::State &state)
{
    TRX7150 registry;
    Controller controller(0, registry);
    if (!controller.open) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    ControllerSession *session = registry.session(0);
    session->setPollInterval(1000000);
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(session, &ControllerSession::statusUpdated, &loop, &QEventLoop::quit);
        session->requestStatus();
        loop.exec();
    }
}
BENCHMARK(BM_StatusThroughSession)->Unit(benchmark::kMicrosecond);

void BM_StatusDirect(benchmark::State &state)
{
    trxsim::SimulatorServer server;
    server.setRequestLogging(false);
    if (!server.start("127.0.0.1", 0) || TRX7150_Open_Device(90, "127.0.0.1", server.port()) != 0) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    machine_status record;
    for (auto _ : state) {
        if (TRX7150_Get_Machine_Status(90, &record) != 0) {
            state.SkipWithError("a status read failed");
            break;
        }
    }
    TRX7150_Close_Device(90);
    server.stop();
}
BENCHMARK(BM_StatusDirect)->Unit(benchmark::kMicrosecond);

// The same with the view on screen and its repaint included.
void BM_RefreshCycleShown(benchmark::State &state)
{
    TRX7150 registry;
    Controller controller(0, registry);
    if (!controller.open) {
        state.SkipWithError("simulator connection failed");
        return;
    }
    registry.session(0)->setPollInterval(1000000);
    auto view = makeView(0, registry);
    view->resize(1000, 700);
    view->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        nextStatus(*view);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshCycleShown)->Unit(benchmark::kMicrosecond);

// N connected views in one tab widget (one of them visible, as in the
// program), each controller read every 100 ms by its session, for a few
// seconds of event loop. chart 1: the visible view shows its speed chart,
// redrawn on every refresh. silent_ms > 0: the first controller stops
// answering for that long, from the start of the run.
// busy_pct: share of wall time the UI thread spent handling events;
// busy_cpu_pct: the processor time of those events over the wall time (on a
// busy machine busy_pct also counts the time others had the processor);
// delivery_pct: the part of it spent taking the sessions' results;
// longest_ms: the longest single event the UI thread handled.
void BM_ViewsBusyFraction(benchmark::State &state)
{
    const int views = int(state.range(0));
    const int runMs = int(state.range(1));
    const int silentMs = int(state.range(3));
    TRX7150 registry;
    std::vector<std::unique_ptr<Controller>> controllers;
    for (int id = 0; id < views; ++id) {
        controllers.push_back(std::make_unique<Controller>(id, registry));
        if (!controllers.back()->open) {
            state.SkipWithError("simulator connection failed");
            return;
        }
    }
    QTabWidget tabs;
    tabs.resize(1000, 700);
    int refreshes = 0;
    int failures = 0;
    for (int id = 0; id < views; ++id) {
        auto view = makeView(id, registry);
        QObject::connect(view.get(), &TRX7150View::status, &tabs,
                         [&](const QString &, int link) { link == 1 ? ++refreshes : ++failures; });
        if (state.range(2) == 1) {
            if (auto *pages = view->findChild<QTabWidget *>(QStringLiteral("tw")))
                pages->setCurrentIndex(5);
        }
        tabs.addTab(view.release(), QStringLiteral("TRX7150-%1").arg(id));
    }
    tabs.show();
    QCoreApplication::processEvents();

    double busy = 0;
    double busyCpu = 0;
    double delivery = 0;
    double longest = 0;
    for (auto _ : state) {
        refreshes = 0;
        failures = 0;
        app()->resetCounters();
        if (silentMs > 0)
            controllers.front()->server.pauseFor(silentMs);
        QEventLoop loop;
        QTimer::singleShot(runMs, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        loop.exec();
        const double wallNs = double(wall.nsecsElapsed());
        busy = 100.0 * double(app()->busyNs) / wallNs;
        busyCpu = 100.0 * double(app()->busyCpuNs) / wallNs;
        delivery = 100.0 * double(app()->deliveryNs) / wallNs;
        longest = double(app()->longestNs) / 1e6;
    }
    state.counters["busy_pct"] = busy;
    state.counters["busy_cpu_pct"] = busyCpu;
    state.counters["delivery_pct"] = delivery;
    state.counters["longest_ms"] = longest;
    state.counters["refreshes"] = refreshes;
    state.counters["failed"] = failures;
}
BENCHMARK(BM_ViewsBusyFraction)
    ->Args({20, 3000, 0, 0})
    ->Args({20, 3000, 1, 0})
    ->Args({100, 3000, 0, 0})
    ->Args({100, 3000, 1, 0})
    ->Args({20, 7000, 0, 5000})
    ->ArgNames({"views", "ms", "chart", "silent_ms"})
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
