// What the fleet page adds to the window thread: N controllers (served in
// this process by one thread, their X axes travelling: ControllerFarm), each
// read every poll interval by its session through the registry, as the
// workstation keeps them, each Y axis making a short move twice a second.
// Rounds without the fleet and with the fleet page shown (every controller's
// job cells changing twice a second as well, the most a device view's job
// panel tells) take turns; each round measures the
// window thread's busy share: busy_pct, the wall time spent handling events,
// and busy_cpu_pct, the processor time of those events (not lengthened when
// other processes take the processor, so comparable on a busy machine).
//
//   QT_QPA_PLATFORM=offscreen bench_fleet [--controllers N] [--seconds S] [--rounds R] [--poll-ms MS]
//
// Target: the fleet adds at most 1 % (100 controllers, 100 ms). The load
// average is printed with the figures.
#include "../bridge/controllerfarm.h"
#include "fleetmodel.h"
#include "fleetpage.h"
#include "processmeasure.h"
#include "trx7150.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options
{
    int controllers = 100;
    int seconds = 4;
    int rounds = 6;
    int pollMs = 100;
};

bool parse(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; ++i) {
        int *target = std::strcmp(argv[i], "--controllers") == 0 ? &o->controllers
                      : std::strcmp(argv[i], "--seconds") == 0   ? &o->seconds
                      : std::strcmp(argv[i], "--rounds") == 0    ? &o->rounds
                      : std::strcmp(argv[i], "--poll-ms") == 0   ? &o->pollMs
                                                                 : nullptr;
        if (target == nullptr || i + 1 >= argc || (*target = std::atoi(argv[++i])) <= 0) {
            std::fprintf(stderr, "usage: bench_fleet [--controllers N] [--seconds S] [--rounds R] [--poll-ms MS]\n");
            return false;
        }
    }
    return true;
}

// Counts the time the window thread spends in its outermost event handlers.
class MeasuredApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_nested)
            return QApplication::notify(receiver, event);
        m_nested = true;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        cpuNs += threadCpuNs() - cpu;
        wallNs += wall.nsecsElapsed();
        m_nested = false;
        return handled;
    }

    qint64 wallNs = 0;
    qint64 cpuNs = 0;

private:
    bool m_nested = false;
};

MeasuredApplication *measured()
{
    return static_cast<MeasuredApplication *>(QCoreApplication::instance());
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Share
{
    double busy = 0;
    double cpu = 0;
};

// Runs the event loop for `ms` and returns the window thread's busy share.
Share measure(int ms)
{
    measured()->wallNs = 0;
    measured()->cpuNs = 0;
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed());
    return {100.0 * double(measured()->wallNs) / elapsed, 100.0 * double(measured()->cpuNs) / elapsed};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Job cells as a job panel tells them, different at each call.
FleetModel::Job job(int tick, int controller)
{
    const double percent = (tick + controller) % 100;
    FleetModel::Job job;
    job.program = QStringLiteral("part-%1.elo").arg(controller);
    job.percent = percent;
    job.progress = QStringLiteral("%1% · Running").arg(int(percent));
    job.secondsLeft = 600 - 6 * percent;
    job.timeLeft = QStringLiteral("%1:%2").arg(int(job.secondsLeft) / 60).arg(int(job.secondsLeft) % 60, 2, 10, QLatin1Char('0'));
    return job;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MeasuredApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, &options))
        return 2;
    TRX7150_Set_Diagnostics(TRX7150_DIAGNOSTICS_OFF);

    ControllerFarm farm;
    std::string error;
    if (!farm.start(options.controllers, &error)) {
        std::fprintf(stderr, "bench_fleet: %s\n", error.c_str());
        return 1;
    }
    TRX7150 registry;
    int opened = 0;
    int failed = 0;
    QObject::connect(&registry, &TRX7150::opened, [&](int, int code) { code == 0 ? ++opened : ++failed; });
    for (int id = 0; id < options.controllers; ++id)
        registry.open(id, "127.0.0.1", farm.ports().at(size_t(id)));
    QElapsedTimer waited;
    waited.start();
    while (opened + failed < options.controllers && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (opened < options.controllers) {
        std::fprintf(stderr, "bench_fleet: %d of %d controllers opened\n", opened, options.controllers);
        return 1;
    }
    for (int id = 0; id < options.controllers; ++id)
        registry.session(id)->setPollInterval(options.pollMs);
    measure(1000);   // every session reading

    const QString loadBefore = loadAverage();
    std::printf("%d controllers read every %d ms; %d rounds of %d s without and with the fleet; load average %s\n",
                options.controllers, options.pollMs, options.rounds, options.seconds, qPrintable(loadBefore));

    // Every 50 ms a tenth of the controllers, in turn: their job cells
    // change (made in both kinds of round, handed to the fleet only when it
    // is there) and their Y axis starts a move of 0.3 s, there and back (its
    // word reads running, then stopped, in most flushes). Each controller
    // so gets both twice a second.
    std::unique_ptr<FleetPage> page;
    int tick = 0;
    QTimer ticks;
    ticks.setInterval(50);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++tick;
        const int perTick = std::max(1, options.controllers / 10);
        const float distance = (tick / 10) % 2 ? -3.0f : 3.0f;
        for (int i = 0; i < perTick; ++i) {
            const int id = (tick * perTick + i) % options.controllers;
            const FleetModel::Job cells = job(tick, id);
            if (page)
                page->model()->setJob(id, cells);
            registry.session(id)->jog(1, distance, 10, 1000, 1000, 1);
        }
    });
    ticks.start();

    std::vector<double> without, with, withoutCpu, withCpu, added, addedCpu;
    qint64 cellsChanged = 0;
    for (int round = 0; round < options.rounds; ++round) {
        // Turns: without, with, with, without, ... so that a drift of the
        // machine's load weighs on both alike.
        Share share[2];
        const bool fleetFirst = round % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool fleet = (turn == 0) == fleetFirst;
            if (fleet) {
                page = std::make_unique<FleetPage>();
                page->setRegistry(&registry);
                QObject::connect(page->model(), &FleetModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
                    cellsChanged += qint64(b.row() - a.row() + 1) * (b.column() - a.column() + 1);
                });
                page->resize(1300, 900);
                page->show();
                measure(500);   // laid out and painted once
            }
            if (fleet)
                cellsChanged = 0;
            share[fleet ? 1 : 0] = measure(options.seconds * 1000);
            page.reset();
        }
        without.push_back(share[0].busy);
        with.push_back(share[1].busy);
        withoutCpu.push_back(share[0].cpu);
        withCpu.push_back(share[1].cpu);
        added.push_back(share[1].busy - share[0].busy);
        addedCpu.push_back(share[1].cpu - share[0].cpu);
        std::printf("round %d: without %.2f %% (cpu %.2f %%), with the fleet %.2f %% (cpu %.2f %%), %lld cells changed a second\n",
                    round + 1, share[0].busy, share[0].cpu, share[1].busy, share[1].cpu,
                    cellsChanged / options.seconds);
        std::fflush(stdout);
    }
    ticks.stop();

    std::printf("busy_pct without %.2f, with %.2f; busy_cpu_pct without %.2f, with %.2f (medians)\n",
                median(without), median(with), median(withoutCpu), median(withCpu));
    std::printf("fleet_added_pct %.2f, fleet_added_cpu_pct %.2f (median of the rounds' differences; target at most 1)\n",
                median(added), median(addedCpu));
    std::printf("load average before %s, after %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));

    for (int id = 0; id < options.controllers; ++id)
        registry.close(id);
    farm.stop();
    return 0;
}
