/*
 * Holds the switch that turns logging on and the printer that receives each line: a replaceable
 * sink or, without one, stderr. The switch is atomic and read without a lock, while a mutex keeps
 * the sink from being swapped during a call.
 */
#include "core/base/LogUtil.h"

#include <QMutex>

#include <atomic>
#include <cstdio>

namespace tarnwick {

namespace {
std::atomic<bool> g_enabled { TARNWICK_DEVELOPMENT != 0 };
QMutex g_sinkMutex;
LogUtil::Sink g_sink;

const char *tag(LogUtil::Level level)
{
    switch (level) {
    case LogUtil::Level::Debug:
        return "D";
    case LogUtil::Level::Info:
        return "I";
    case LogUtil::Level::Warning:
        return "W";
    case LogUtil::Level::Error:
        return "E";
    }
    return "?";
}
} // namespace

bool LogUtil::enabled()
{
    return g_enabled.load(std::memory_order_relaxed);
}

void LogUtil::setEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

void LogUtil::setSink(Sink sink)
{
    QMutexLocker lock(&g_sinkMutex);
    g_sink = std::move(sink);
}

void LogUtil::emitLine(Level level, const QString &text)
{
    // The database worker logs too, so the printer is shared under a lock.
    QMutexLocker lock(&g_sinkMutex);
    if (g_sink) {
        // The lock is held during this call and is not recursive, so a sink must not log or
        // replace itself.
        g_sink(level, text);
        return;
    }
    const QByteArray line = text.toUtf8();
    std::fprintf(stderr, "[%s] %s\n", tag(level), line.constData());
}

} // namespace tarnwick
