#ifndef PROCESSMEASURE_H
#define PROCESSMEASURE_H

// What the benchmarks read of their own process: memory from
// /proc/self/status and the processor time of the calling thread.

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The kB value of a /proc/self/status line ("VmHWM", "VmRSS") in MiB, 0
// when it cannot be read.
inline double procStatusMiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double value = 0;
    const size_t keyLen = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
            value = std::atof(line + keyLen + 1) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Processor time the calling thread has used, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

#endif
