// Stop latency from the device view: an X+ jog button (object name pbXF)
// pressed, then released; timed from the release to the stop frame's
// arrival at a loopback controller, on the steady clock shared in-process.
// The view refreshes every 100 ms as usual.
//
//   QT_QPA_PLATFORM=offscreen bench_stop_latency_view [--iterations N]
//
// Prints n, p50, p99 and max in milliseconds. Exit status 0; 1 when a stop
// never arrived or the view did not come up; 2 for bad arguments.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "controllersession.h"
#include "stoppeer.h"
#include "trx7150.h"
#include "trx7150view.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until `done` holds or `ms` have passed.
bool spinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t rank = std::size_t(std::ceil(p * double(values.size())));
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

} // namespace

int main(int argc, char **argv)
{
    long iterations = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::puts("usage: bench_stop_latency_view [--iterations N]");
            return 0;
        }
        char *end = nullptr;
        if (arg != "--iterations" || i + 1 >= argc
            || (iterations = std::strtol(argv[++i], &end, 10), *end != '\0' || iterations < 1)) {
            std::fprintf(stderr, "bench_stop_latency_view: bad argument %s\n", arg.c_str());
            return 2;
        }
    }

    QApplication app(argc, argv);
    // The library's diagnostic lines would bury the table.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, STDOUT_FILENO);

    StopPeer peer(0);
    TRX7150 registry;
    int openCode = 1;
    QObject::connect(&registry, &TRX7150::opened, [&](int, int code) { openCode = code; });
    std::vector<double> ms;
    int missed = 0;
    bool up = peer.port() != 0 && registry.open(0, "127.0.0.1", peer.port()) == 0
              && spinUntil([&] { return openCode != 1; }) && openCode == 0;
    std::unique_ptr<TRX7150View> view;
    QAbstractButton *forward = nullptr;
    if (up) {
        view = std::make_unique<TRX7150View>();
        view->initPages();
        view->setDeviceInfo(0, &registry);
        view->setObjectName(QStringLiteral("TRX7150-0"));
        view->resize(1366, 768);
        view->show();
        forward = view->findChild<QAbstractButton *>(QStringLiteral("pbXF"));
        up = forward != nullptr && spinUntil([&] { return peer.statusSeen() > 0; });
    }
    for (long i = 0; up && i < iterations; ++i) {
        const int jogs = peer.jogsSeen();
        QTest::mousePress(forward, Qt::LeftButton);
        if (!spinUntil([&] { return peer.jogsSeen() > jogs; })) {
            ++missed;
            QTest::mouseRelease(forward, Qt::LeftButton);
            continue;
        }
        const int index = peer.stopsSeen();
        const Clock::time_point released = Clock::now();
        QTest::mouseRelease(forward, Qt::LeftButton);
        Clock::time_point arrived;
        if (peer.waitForStop(index, &arrived))
            ms.push_back(std::chrono::duration<double, std::milli>(arrived - released).count());
        else
            ++missed;
        registry.session(0)->waitForIdle(5000);
        QApplication::processEvents();
    }
    view.reset();
    registry.close(0);

    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(devNull);
    if (!up) {
        std::fprintf(stderr, "bench_stop_latency_view: the view did not come up\n");
        return 1;
    }
    std::printf("jog button released -> stop frame at the controller, milliseconds\n");
    std::printf("%-28s %6s %8s %8s %8s %7s\n", "scenario", "n", "p50_ms", "p99_ms", "max_ms", "missed");
    const double max = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    std::printf("%-28s %6zu %8.3f %8.3f %8.3f %7d\n", "view-release (pbXF)", ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.99), max, missed);
    return missed == 0 ? 0 : 1;
}
