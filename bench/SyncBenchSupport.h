#pragma once

// What the sync benchmarks share: CPU clocks for the client's own time, and a network that is
// always there.

#include "core/net/NetworkChecker.h"

#include <QCoroTask>

#include <sys/resource.h>

#include <ctime>

namespace tarnwick::bench {

// CPU time of every thread of the process so far.
inline qint64 processCpuNs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval &t) { return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// CPU time of the calling thread so far (the canned server's own share is taken out with it).
inline qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class AlwaysOnline : public NetworkChecker
{
public:
    QCoro::Task<Answer> check() override { co_return Answer { true, QStringLiteral("bench"), QString() }; }
};

} // namespace tarnwick::bench
