#include "core/shell/HomeWidgetUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/shell/MyPlatform.h"
#include "core/shell/NativeApi.h"

namespace tarnwick {

namespace {
struct State
{
    // The clock the pending refresh waits on. Tests install and destroy clocks of their own, so
    // it is watched: a clock that is gone has taken its timers with it.
    QPointer<Clock> clock;
    Clock::TimerId timer = 0;
    QString latestReason;
    bool inProgress = false;
    int refreshes = 0;
};

State &state()
{
    static State s;
    return s;
}

QCoro::Task<void> performUpdate()
{
    State &s = state();
    if (s.inProgress) {
        co_return;
    }
    s.inProgress = true;
    ++s.refreshes;
    LogUtil::d(QStringLiteral("HomeWidgetUtil update ") + s.latestReason);
    try {
        if constexpr (MyPlatform::isOhos()) {
            co_await NativeApi().updateWidget();
        }
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("HomeWidgetUtil update failed: ") + QString::fromUtf8(e.what()) + u'\n');
    }
    s.inProgress = false;
}
} // namespace

void HomeWidgetUtil::update(const QString &reason)
{
    State &s = state();
    s.latestReason = reason;
    if (s.timer != 0 && s.clock) {
        s.clock->cancel(s.timer);
    }
    s.clock = &Clock::instance();
    s.timer = s.clock->schedule(kDelayMs, nullptr, [] {
        state().timer = 0;
        performUpdate();
    });
}

int HomeWidgetUtil::refreshCount()
{
    return state().refreshes;
}

void HomeWidgetUtil::resetForTests()
{
    State &s = state();
    if (s.timer != 0 && s.clock) {
        s.clock->cancel(s.timer);
    }
    s = State {};
}

} // namespace tarnwick
