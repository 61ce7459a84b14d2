// trx7150-sim: runs the simulated controller on a TCP port until SIGINT or
// SIGTERM.
#include "trxsim/simulatorserver.h"
#include "trxversion.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

namespace {

// The defaults printed here are literals. The connection limit and idle time actually used come
// from the SimulatorServer constants, and the firmware and serial defaults apply when main sets
// neither, so a changed default has to be changed in this text too.
void usage(FILE *out)
{
    std::fprintf(out,
                 "usage: trx7150-sim [--listen HOST:PORT] [--firmware N] [--serial N] [--max-connections N]\n"
                 "                   [--idle-timeout SECONDS]\n"
                 "  --listen HOST:PORT  address to serve on (default 127.0.0.1:8088; port 0 picks a free one)\n"
                 "  --firmware N        firmware version reported (default 20230615)\n"
                 "  --serial N          serial number reported (default 71500001)\n"
                 "  --max-connections N connections served at once; more are closed at once (default 64)\n"
                 "  --idle-timeout SECONDS  a connection silent this long is closed (default 60; 0: never)\n"
                 "  --version           print the version and exit\n"
                 "  -h, --help          print this help and exit\n");
}

// Base 0 lets strtoul pick the radix from the prefix: "0x10" gives 16 and "010" gives 8. Text left
// after the number, a value out of range or one above max is refused, and *out is then untouched,
// so the caller's default survives.
bool parseNumber(const char *text, unsigned long max, unsigned long *out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > max || text[0] == '-')
        return false;
    *out = v;
    return true;
}

} // namespace

// Exits with 0 after help, version or a stopping signal, 1 when the server cannot start and 2 for
// a bad command line. A repeated option takes the last value given.
int main(int argc, char **argv)
{
    std::string host = "127.0.0.1";
    unsigned long port = 8088;
    // The flags tell an option given as 0 from one not given; without them the server's own
    // firmware and serial values would be overwritten with 0.
    bool haveFirmware = false, haveSerial = false;
    unsigned long firmware = 0, serial = 0;
    unsigned long maxConnections = trxsim::SimulatorServer::DefaultMaxConnections;
    unsigned long idleSeconds = trxsim::SimulatorServer::DefaultIdleTimeoutMs / 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null for the last argument, so an option that lacks its value matches no branch and ends
        // in the error branch at the bottom.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("trx7150-sim %s\n", TRX_PROJECT_VERSION);
            return 0;
        } else if (arg == "--listen" && value) {
            const std::string v = value;
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos || !parseNumber(v.c_str() + colon + 1, 65535, &port)) {
                std::fprintf(stderr, "trx7150-sim: bad --listen value '%s' (want HOST:PORT)\n", value);
                return 2;
            }
            // For ":8088" the host becomes empty, which start() takes as all local IPv4 addresses.
            host = v.substr(0, colon);
            ++i;
        } else if (arg == "--firmware" && value) {
            if (!parseNumber(value, 0xFFFFFFFFul, &firmware)) {
                std::fprintf(stderr, "trx7150-sim: bad --firmware value '%s'\n", value);
                return 2;
            }
            haveFirmware = true;
            ++i;
        } else if (arg == "--serial" && value) {
            if (!parseNumber(value, 0xFFFFFFFFul, &serial)) {
                std::fprintf(stderr, "trx7150-sim: bad --serial value '%s'\n", value);
                return 2;
            }
            haveSerial = true;
            ++i;
        } else if (arg == "--max-connections" && value) {
            // parseNumber has only an upper bound, so zero is turned down separately.
            if (!parseNumber(value, 100000, &maxConnections) || maxConnections == 0) {
                std::fprintf(stderr, "trx7150-sim: bad --max-connections value '%s' (want 1 to 100000)\n", value);
                return 2;
            }
            ++i;
        } else if (arg == "--idle-timeout" && value) {
            if (!parseNumber(value, 86400, &idleSeconds)) {
                std::fprintf(stderr, "trx7150-sim: bad --idle-timeout value '%s' (want 0 to 86400 seconds)\n", value);
                return 2;
            }
            ++i;
        } else {
            std::fprintf(stderr, "trx7150-sim: unknown or incomplete argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }

    // Every thread inherits the blocked signals; the main thread takes
    // them with sigwait and shuts the server down in order.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Socket sends already pass MSG_NOSIGNAL; this covers other writes, such as a printf to a pipe
    // whose reader has gone.
    std::signal(SIGPIPE, SIG_IGN);

    trxsim::SimulatorServer server;
    // The request log gains an entry per request and is emptied only by clearRequests, so it would
    // grow for as long as the process runs.
    server.setRequestLogging(false);
    server.setMaxConnections(int(maxConnections));
    // The largest accepted value, 86400 seconds, becomes 86400000 ms, which fits a 32-bit int.
    server.setIdleTimeoutMs(int(idleSeconds * 1000));
    if (haveFirmware)
        server.setFirmwareVersion(uint32_t(firmware));
    if (haveSerial)
        server.setSerialNumber(uint32_t(serial));
    std::string error;
    if (!server.start(host, uint16_t(port), &error)) {
        std::fprintf(stderr, "trx7150-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("trx7150-sim listening on %s:%u\n", host.c_str(), unsigned(server.port()));
    // Output to a pipe is buffered in blocks; without the flush a program waiting for the port
    // number would not see it while sigwait blocks.
    std::fflush(stdout);

    int sig = 0;
    // A signal that arrived since the mask was set is still pending and is returned at once.
    sigwait(&set, &sig);
    std::printf("trx7150-sim: signal %d, stopping\n", sig);
    server.stop();
    return 0;
}
