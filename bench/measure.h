#pragma once

// What the game's driver and the plain programs measure, taken the same way
// in both so their figures compare.

#include <QObject>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

// CPU time of the whole process, user and system, in ms.
inline double cpuMs(const rusage& r)
{
    return r.ru_utime.tv_sec * 1e3 + r.ru_utime.tv_usec / 1e3 + r.ru_stime.tv_sec * 1e3 + r.ru_stime.tv_usec / 1e3;
}

inline double cpuMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return cpuMs(r);
}

// The peak, and what the resident set is made of now (anonymous, mapped
// files, shared memory such as the X server's image buffers).
inline void printMemory()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    std::printf("peak_rss_kb %ld\n", r.ru_maxrss);
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            char key[64];
            if (std::sscanf(line, "%63[^:]: %ld", key, &kb) == 2
                && (!std::strcmp(key, "RssAnon") || !std::strcmp(key, "RssFile") || !std::strcmp(key, "RssShmem")))
                std::printf("%s_kb %ld\n", key, kb);
        }
        std::fclose(f);
    }
}

// Runs done once the runner closes our stdin: the only thing that wakes an
// idle program under measurement.
inline void onStdinClosed(QObject* parent, std::function<void()> done)
{
    auto* watch = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, parent);
    QObject::connect(watch, &QSocketNotifier::activated, [watch, done = std::move(done)] {
        char buf[64];
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            watch->setEnabled(false);
            done();
        }
    });
}
