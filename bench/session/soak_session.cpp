// Soak of the controller sessions: simulated controllers, served from a child
// process, each polled by its own session opened through the registry, with a
// steady mix of commands and program downloads, for a set time. Reports the
// status records delivered, the failures, and the memory, descriptors and
// threads of both processes at the start and the end.
//
//   bench_session_soak [--seconds N] [--controllers N] [--poll-ms N] [--report-every N]
//
// The run lasts 600 s unless --seconds or TRX_SOAK_SECONDS says otherwise.
// Exit status 0 when every request succeeded and no link dropped, 1 when
// something failed, 2 for bad arguments or a setup that did not come up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "controllersession.h"
#include "trx7150.h"
#include "trxsim/simulatorserver.h"

namespace {

// Parses the options, then forks a child that runs simulated controllers while the parent drives
// one session per controller through an event loop. The two halves talk over a pair of pipes: the
// child first sends its port list, then answers command bytes with lines of process figures until
// it reads 'q' or end of file. In the parent, Soak opens the sessions, lets signal handlers add to
// shared counters while timers issue work, then drains, closes and prints totals. The fork has to
// come before Qt starts, and the sessions have to be gone before the child is told to quit.
struct Options
{
    long seconds = 600;
    int controllers = 20;
    int pollMs = 100;
    long reportEvery = 60;
};

const char kUsage[] =
    "usage: bench_session_soak [--seconds N] [--controllers N] [--poll-ms N] [--report-every N]\n"
    "  --seconds N       length of the run (default 600, or TRX_SOAK_SECONDS)\n"
    "  --controllers N   simulated controllers and sessions (default 20, at most 64)\n"
    "  --poll-ms N       status poll interval of each session (default 100)\n"
    "  --report-every N  seconds between progress lines (default 60)\n";

// Accepts a whole decimal number within low..high and writes *out only on success. A null text
// counts as bad input, so callers can pass the argument after the last one without checking it.
bool parseNumber(const char *text, long low, long high, long *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    // strtol reports overflow only through errno, so it is cleared first; otherwise an old error
    // would reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The end check refuses trailing text: "60s" stops at 's' and fails, although strtol itself
    // returns 60.
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Returns false after printing the reason, and main then exits with 2. The options may be partly
// overwritten by that time, so they are not to be used after a failure.
bool parseOptions(int argc, char **argv, Options *options)
{
    // The environment is read before the arguments, so --seconds overrides it. A malformed value
    // still ends the run, even when --seconds is given as well.
    if (const char *env = std::getenv("TRX_SOAK_SECONDS")) {
        if (!parseNumber(env, 1, 7L * 24 * 3600, &options->seconds)) {
            std::fprintf(stderr, "bench_session_soak: TRX_SOAK_SECONDS must be a number of seconds\n");
            return false;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last argument; parseNumber then fails and the message below
        // leaves the value out.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        bool ok = false;
        if (arg == "--seconds") {
            ok = parseNumber(value, 1, 7L * 24 * 3600, &number);
            options->seconds = number;
        } else if (arg == "--controllers") {
            // The upper limit comes from the simulator's own constant, so the text in kUsage has
            // to be kept in step with it by hand.
            ok = parseNumber(value, 1, trxsim::SimulatorServer::DefaultMaxConnections, &number);
            options->controllers = int(number);
        } else if (arg == "--poll-ms") {
            ok = parseNumber(value, 1, 60000, &number);
            options->pollMs = int(number);
        } else if (arg == "--report-every") {
            ok = parseNumber(value, 1, 7L * 24 * 3600, &number);
            options->reportEvery = number;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (!ok) {
            std::fprintf(stderr, "bench_session_soak: bad argument %s%s%s\n%s", arg.c_str(),
                         value ? " " : "", value ? value : "", kUsage);
            return false;
        }
        // Steps over the value just consumed; the loop's own increment moves on to the next
        // option.
        ++i;
    }
    return true;
}

// ---- figures of a process ---------------------------------------------------------

struct Figures
{
    // -1 marks a figure that could not be read, and it is printed as such. The two memory figures
    // are in kB, the unit /proc uses.
    long rssKb = -1;
    long hwmKb = -1;
    long fds = -1;
    long threads = -1;
    long connections = -1; // simulators only
};

// The names passed in begin with a newline and end with a colon, so they match only a whole field
// name at the start of a line. strtol skips the blanks and stops at the unit: "\nVmRSS:\t  5120
// kB" gives 5120.
long statusField(const char *text, const char *name)
{
    const char *at = std::strstr(text, name);
    return at ? std::strtol(at + std::strlen(name), nullptr, 10) : -1;
}

Figures ownFigures()
{
    Figures f;
    char text[8192] = {};
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // One byte is left unread in the zeroed buffer, so the text stays terminated for strstr.
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n > 0) {
            f.rssKb = statusField(text, "\nVmRSS:");
            f.hwmKb = statusField(text, "\nVmHWM:");
            f.threads = statusField(text, "\nThreads:");
        }
    }
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        long count = 0;
        while (const dirent *entry = ::readdir(dir)) {
            // Leaves out "." and "..", which are not descriptors.
            if (entry->d_name[0] != '.')
                ++count;
        }
        ::closedir(dir);
        f.fds = count - 1; // the listing's own descriptor
    }
    return f;
}

// ---- the pipe between the two processes -----------------------------------------

bool writeLine(int fd, const std::string &line)
{
    // The newline is what readLine waits for at the other end, so a line must not contain one
    // itself.
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from the first unsent byte
        // until all of it is written.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// One line, or an empty string when none came within the time.
std::string readLine(int fd, int timeoutMs)
{
    std::string line;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The time limit covers the whole line, not each byte. With 10000 ms allowed and 9990
        // gone, the next poll waits at most 10 ms; a part line is dropped when time runs out.
        const int left = timeoutMs - int(clock.elapsed());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return {};
        char c = 0;
        // Reads a single byte at a time so that nothing after the newline is taken from the pipe;
        // a later call finds the next line intact.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
}

// The child: the simulated controllers. Answers 'r' with its figures and
// ends on 'q' or when the parent goes away.
[[noreturn]] void serveControllers(int count, int commands, int replies)
{
    std::vector<std::unique_ptr<trxsim::SimulatorServer>> sims;
    std::string ports = "ports";
    for (int i = 0; i < count; ++i) {
        auto sim = std::make_unique<trxsim::SimulatorServer>();
        sim->setRequestLogging(false); // the log would grow for the whole run
        std::string error;
        // Port 0 lets the system choose a free port, which is why the real ones have to be sent to
        // the parent. Their order matters: the parent uses the position in the list as the
        // controller's id.
        if (!sim->start("127.0.0.1", 0, &error)) {
            // Takes the place of the "ports" line, so the parent sees a different first word and
            // prints this text. _exit leaves without running the exit handlers or flushing the
            // stdio buffers copied from the parent.
            writeLine(replies, "error " + error);
            ::_exit(2);
        }
        ports += " " + std::to_string(sim->port());
        sims.push_back(std::move(sim));
    }
    writeLine(replies, ports);
    char command = 0;
    for (;;) {
        const ssize_t n = ::read(commands, &command, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means that the last write end has closed, which also happens when the parent
        // dies. It works only because main closes the child's own copy of that end.
        if (n <= 0 || command == 'q')
            break;
        Figures f = ownFigures();
        long connections = 0;
        for (const auto &sim : sims)
            connections += sim->connectionCount();
        // The order of these five numbers must match the sscanf in Soak::childFigures.
        writeLine(replies, std::to_string(f.rssKb) + " " + std::to_string(f.hwmKb) + " "
                               + std::to_string(f.fds) + " " + std::to_string(f.threads) + " "
                               + std::to_string(connections));
    }
    for (auto &sim : sims)
        sim->stop();
    ::_exit(0);
}

// ---- the workstation's side -------------------------------------------------------

class Soak
{
public:
    // The descriptors are borrowed: main closes them after this object is gone.
    Soak(const Options &options, int toChild, int fromChild)
        : m_options(options), m_toChild(toChild), m_fromChild(fromChild)
    {
    }

    int run();

private:
    struct Counters
    {
        // Raised by the signal handlers connected in run(), except closeFailures, which run()
        // counts itself while closing.
        qint64 statusRecords = 0;
        qint64 commands = 0;
        qint64 commandFailures = 0;
        qint64 transfers = 0;
        qint64 transferFailures = 0;
        qint64 linkDrops = 0;
        qint64 closeFailures = 0;
        qint64 failures() const
        {
            return commandFailures + transferFailures + linkDrops + closeFailures;
        }
    };

    Figures childFigures();
    void printFigures(const char *when);
    void progressLine();
    void workloadTick();
    bool waitFor(const std::function<bool()> &done, int timeoutMs);

    const Options m_options;
    const int m_toChild;
    const int m_fromChild;
    TRX7150 m_registry;
    // Filled by the sessionAdded handler and emptied once the registry has closed the sessions, so
    // no pointer is used after that.
    QList<ControllerSession *> m_sessions;
    // Keyed by id, so a second opened signal for the same controller replaces its entry and does
    // not make the set look complete too early.
    QHash<int, int> m_openCodes;
    Counters m_counts;
    QElapsedTimer m_clock;
    qint64 m_tick = 0;
    QTemporaryDir m_dir;
    QString m_programPath;
};

Figures Soak::childFigures()
{
    // Stays at -1 throughout when the write fails or no line comes in time, because sscanf then
    // fills nothing.
    Figures f;
    if (!writeLine(m_toChild, "r"))
        return f;
    const std::string line = readLine(m_fromChild, 10000);
    std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld", &f.rssKb, &f.hwmKb, &f.fds, &f.threads,
                &f.connections);
    return f;
}

void Soak::printFigures(const char *when)
{
    const Figures own = ownFigures();
    const Figures child = childFigures();
    std::printf("%-8s workstation VmRSS %7ld kB  VmHWM %7ld kB  fds %4ld  threads %4ld\n", when,
                own.rssKb, own.hwmKb, own.fds, own.threads);
    std::printf("%-8s simulators  VmRSS %7ld kB  VmHWM %7ld kB  fds %4ld  threads %4ld  connections %ld\n",
                when, child.rssKb, child.hwmKb, child.fds, child.threads, child.connections);
    std::fflush(stdout);
}

void Soak::progressLine()
{
    const double seconds = m_clock.elapsed() / 1000.0;
    const Figures own = ownFigures();
    const Figures child = childFigures();
    std::printf("%7.0f s  status %9lld (%6.0f/s)  commands %8lld  transfers %6lld  failures %lld  "
                "ws %ld kB %ld fds  sim %ld kB %ld fds\n",
                seconds, static_cast<long long>(m_counts.statusRecords),
                m_counts.statusRecords / std::max(seconds, 0.001),
                static_cast<long long>(m_counts.commands), static_cast<long long>(m_counts.transfers),
                static_cast<long long>(m_counts.failures()), own.rssKb, own.fds, child.rssKb, child.fds);
    std::fflush(stdout);
}

// Every 200 ms each session gets the next request of a cycle: outputs, short
// moves there and back, a stop, the parameters and the versions; every 10 s
// a program download.
void Soak::workloadTick()
{
    // One step number is shared by all sessions in this tick, and it advances even when some of
    // them are skipped.
    const qint64 step = m_tick++;
    for (ControllerSession *session : qAsConst(m_sessions)) {
        // A session in the middle of a download misses its turn; the request is not made up for
        // later.
        if (session->transferRunning())
            continue;
        // The id staggers the downloads: session 0 starts one at steps 0 and 50, session 3 at
        // steps 3 and 53. Fifty steps of 200 ms make the 10 s. The download replaces that step's
        // ordinary request.
        if (step % 50 == session->id() % 50) {
            session->download(m_programPath, 2);
            continue;
        }
        // Constant over a group of five steps, so the stop in case 2 names the same axis as the
        // jog one step earlier. Steps 0 to 4 give axis 0, 5 to 9 axis 1, 10 to 14 axis 2, then 0
        // again.
        const int axis = int(step / 5 % 3);
        switch (step % 5) {
        case 0:
            // Goes through outputs 0 to 3 with value 0 at steps 0, 5, 10 and 15, then through the
            // same four with value 1 at steps 20 to 35.
            session->setOutput(int(step / 5 % 4), int(step / 20 % 2));
            break;
        case 1:
            // The sign flips every 15 steps, once all three axes have had a turn: steps 1, 6 and
            // 11 jog axes 0, 1 and 2 by 0.5, and steps 16, 21 and 26 jog them by -0.5.
            session->jog(axis, (step / 15) % 2 ? -0.5f : 0.5f, 50.0f, 1000.0f, 1000.0f, 1);
            break;
        case 2:
            session->stopAxis(axis);
            break;
        case 3:
            session->readParameters();
            break;
        default:
            session->readVersion();
            break;
        }
    }
}

bool Soak::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // timeout. Events are processed in between because the conditions depend on what the signal
    // handlers record.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

int Soak::run()
{
    const std::string portsLine = readLine(m_fromChild, 30000);
    if (portsLine.rfind("ports", 0) != 0) {
        std::fprintf(stderr, "bench_session_soak: the simulators did not start: %s\n", portsLine.c_str());
        return 2;
    }
    std::vector<int> ports;
    // Skips the five letters of "ports"; the extraction below ends at the first failure, which is
    // the end of the line.
    std::istringstream words(portsLine.substr(5));
    for (int port = 0; words >> port;)
        ports.push_back(port);

    if (!m_dir.isValid())
        return 2;
    m_programPath = m_dir.filePath(QStringLiteral("soak.elo"));
    {
        // The block closes the file before any session downloads it, so its 4000 bytes are out of
        // QFile's buffer by then.
        QFile program(m_programPath);
        if (!program.open(QIODevice::WriteOnly) || program.write(QByteArray(200 * 20, '\x01')) != 200 * 20)
            return 2;
    }

    // All handlers are connected before the first open() call, so no early signal goes uncounted.
    QObject::connect(&m_registry, &TRX7150::opened, [this](int id, int code) { m_openCodes.insert(id, code); });
    QObject::connect(&m_registry, &TRX7150::sessionAdded, [this](int, ControllerSession *session) {
        session->setPollInterval(m_options.pollMs);
        m_sessions.append(session);
        QObject::connect(session, &ControllerSession::statusUpdated,
                         [this](const machine_status &) { ++m_counts.statusRecords; });
        QObject::connect(session, &ControllerSession::commandFinished,
                         [this](ControllerSession::Command command, int code) {
                             if (command == ControllerSession::Command::Download)
                                 return; // counted with the transfers
                             ++m_counts.commands;
                             if (code != 0)
                                 ++m_counts.commandFailures;
                         });
        QObject::connect(session, &ControllerSession::transferFinished, [this](int, int code, bool) {
            ++m_counts.transfers;
            if (code != 0)
                ++m_counts.transferFailures;
        });
    });
    QObject::connect(&m_registry, &TRX7150::linkStateChanged, [this](int, ControllerSession::LinkState state) {
        // Closed comes only from closing at the end.
        if (state != ControllerSession::LinkState::Connected && state != ControllerSession::LinkState::Closed)
            ++m_counts.linkDrops;
    });

    for (size_t i = 0; i < ports.size(); ++i)
        m_registry.open(int(i), "127.0.0.1", ports[i]);
    const int count = int(ports.size());
    // Both conditions are needed: every id has to report an outcome, and each has to have produced
    // a session.
    if (!waitFor([&] { return m_openCodes.size() == count; }, 30000) || m_sessions.size() != count) {
        std::fprintf(stderr, "bench_session_soak: %d of %d controllers opened\n", int(m_sessions.size()), count);
        return 2;
    }
    if (!waitFor([&] {
            return std::all_of(m_sessions.begin(), m_sessions.end(),
                               [](ControllerSession *s) { return s->hasStatus(); });
        }, 30000)) {
        std::fprintf(stderr, "bench_session_soak: not every session read its status\n");
        return 2;
    }

    std::printf("soak: %d controllers, %d sessions through the registry, status every %d ms, %ld s\n",
                count, int(m_sessions.size()), m_options.pollMs, m_options.seconds);
    printFigures("start");
    // Drops what was counted while the links came up, such as states passed through before
    // Connected, so the totals start with the timed run.
    m_counts = Counters();
    m_clock.start();

    QTimer workload;
    QObject::connect(&workload, &QTimer::timeout, [this] { workloadTick(); });
    workload.start(200);
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [this] { progressLine(); });
    // Capped at a day, so a longer interval still prints daily; 86,400,000 ms fits the timer's
    // int.
    progress.start(int(std::min<long>(m_options.reportEvery, 24L * 3600) * 1000));
    QEventLoop loop;
    // The seven-day limit in parseOptions keeps this within an int: 604,800 s is 604,800,000 ms.
    QTimer::singleShot(int(m_options.seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    workload.stop();
    progress.stop();
    // Taken before the drain, so the time spent waiting for the last requests does not lower the
    // rates.
    const double seconds = m_clock.elapsed() / 1000.0;

    // Let the last requests finish, so the end figures count them.
    for (ControllerSession *session : qAsConst(m_sessions))
        session->waitForIdle(10000);
    QCoreApplication::processEvents();
    printFigures("end");

    for (int id = 0; id < count; ++id) {
        if (m_registry.close(id) != 0)
            ++m_counts.closeFailures;
    }
    m_sessions.clear();
    QCoreApplication::processEvents();
    // The simulators end their side of each connection on their own.
    QElapsedTimer reaping;
    reaping.start();
    // Gives up after 5 s and goes on to the report. A reading of -1, from a failed exchange, also
    // ends the wait.
    while (childFigures().connections > 0 && reaping.elapsed() < 5000)
        QThread::msleep(20);
    printFigures("closed");

    std::printf("status records %lld (%.0f/s, %.1f/s per session)\n",
                static_cast<long long>(m_counts.statusRecords), m_counts.statusRecords / seconds,
                m_counts.statusRecords / seconds / count);
    std::printf("commands %lld, failed %lld; transfers %lld, failed %lld; link drops %lld; "
                "close failures %lld\n",
                static_cast<long long>(m_counts.commands), static_cast<long long>(m_counts.commandFailures),
                static_cast<long long>(m_counts.transfers), static_cast<long long>(m_counts.transferFailures),
                static_cast<long long>(m_counts.linkDrops), static_cast<long long>(m_counts.closeFailures));
    std::printf("failures %lld\n", static_cast<long long>(m_counts.failures()));
    std::fflush(stdout);
    // A run that received no status record at all fails too, even with every failure counter at
    // zero.
    return (m_counts.failures() == 0 && m_counts.statusRecords > 0) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options))
        return 2;

    // The simulators live in a child started before any thread exists, so
    // each side's memory and descriptors are its own.
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        std::perror("bench_session_soak: pipe");
        return 2;
    }
    // Empties the stdio buffer before the fork, since the child would otherwise inherit a copy of
    // pending output.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("bench_session_soak: fork");
        return 2;
    }
    // The child drops the pipe ends it does not use, above all the write end of its command pipe,
    // without which it would never see end of file. serveControllers does not return, so the code
    // below runs only in the parent.
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        serveControllers(options.controllers, toChild[0], fromChild[1]);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::signal(SIGPIPE, SIG_IGN);

    int code = 2;
    {
        // The scope destroys Soak, and the registry in it, before the application object and
        // before the child is told to quit.
        QCoreApplication app(argc, argv);
        Soak soak(options, toChild[1], fromChild[0]);
        code = soak.run();
    }
    // The result is ignored: with SIGPIPE ignored, writing to a child that has already gone just
    // fails, and it still has to be reaped below.
    writeLine(toChild[1], "q");
    ::close(toChild[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(fromChild[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_session_soak: the simulators' process ended badly\n");
        // A bad end of the child turns a clean run into 1 but keeps an earlier failure code, so a
        // setup failure still gives 2.
        return code == 0 ? 1 : code;
    }
    return code;
}
