/*
 * Provides the process-wide clock and its real-time version built on Qt timers. Each scheduled
 * call has a single-shot QTimer kept in a map by id; firing and cancelling both take the entry out
 * of that map, so whichever comes first wins. Jump detection stays off until something connects to
 * `jumped`, and from then on a repeating timer compares wall time with monotonic time.
 */
#include "core/base/Clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {
Clock *g_installedClock = nullptr;

// Every two wall-clock readings this far apart from the monotonic elapsed time count as a jump.
constexpr qint64 kJumpToleranceMs = 2000;
constexpr int kJumpCheckIntervalMs = 5000;
} // namespace

Clock &Clock::instance()
{
    if (g_installedClock) {
        return *g_installedClock;
    }
    // Created on first use, deliberately never destroyed: timers may still be cancelled by
    // objects that die during static destruction.
    static SystemClock *system = new SystemClock;
    return *system;
}

void Clock::setInstance(Clock *clock)
{
    g_installedClock = clock;
}

struct SystemClock::Private
{
    QHash<TimerId, QTimer *> timers;
    TimerId nextId = 1;
    QTimer jumpCheck;
    QElapsedTimer monotonic;
    qint64 wallAtStart = 0;
};

SystemClock::SystemClock()
    : d(std::make_unique<Private>())
{
    d->jumpCheck.setInterval(kJumpCheckIntervalMs);
    connect(&d->jumpCheck, &QTimer::timeout, this, [this] {
        const qint64 expected = d->wallAtStart + d->monotonic.elapsed();
        const qint64 actual = nowMs();
        if (qAbs(actual - expected) > kJumpToleranceMs) {
            // Moves the baseline so that one jump is reported once: with a start of 1000 and 5000
            // ms elapsed, a reading of 66000 is 60000 off the expected 6000, so the start becomes
            // 61000.
            d->wallAtStart = actual - d->monotonic.elapsed();
            Q_EMIT jumped();
        }
    });
}

SystemClock::~SystemClock()
{
    qDeleteAll(d->timers);
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = d->nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // A destroyed context and an absent one both leave `guard` null, so whether one was given is
    // kept separately.
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    QObject::connect(timer, &QTimer::timeout, this, [this, id, guarded, guard, fn = std::move(fn)] {
        // The entry goes before `fn` runs, so cancelling this id from inside `fn` does nothing.
        // The timer is still emitting its signal here, hence the deferred delete.
        if (QTimer *t = d->timers.take(id)) {
            t->deleteLater();
        }
        if (guarded && !guard) {
            return;
        }
        fn();
    });
    d->timers.insert(id, timer);
    // QTimer takes an int, so a negative delay becomes 0 and a long one is capped at about 24.8
    // days.
    timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    if (QTimer *t = d->timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

void SystemClock::connectNotify(const QMetaMethod &signal)
{
    // Runs for every new connection; the active check keeps a later listener from resetting the
    // baseline.
    if (signal == QMetaMethod::fromSignal(&Clock::jumped) && !d->jumpCheck.isActive()) {
        d->monotonic.start();
        d->wallAtStart = nowMs();
        d->jumpCheck.start();
    }
}

} // namespace tarnwick
