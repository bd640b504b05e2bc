#pragma once

#include "core/base/Clock.h"

#include <functional>

class QObject;

namespace tarnwick {

// A press held long enough to mean "show the options" rather than a tap. Started by the press and
// stopped by the release or by the pointer leaving the target; once the time is up it runs its
// action, and the release that follows is then no tap. Timed through the product's clock.
class LongPress
{
public:
    static constexpr int kLongPressMs = 500;

    // `context` bounds the action's life: nothing runs once it is gone.
    LongPress(QObject *context, std::function<void()> onLongPress);
    ~LongPress();
    LongPress(const LongPress &) = delete;
    LongPress &operator=(const LongPress &) = delete;

    void start();
    void stop();
    // The press that started last was held long: its release is no tap.
    bool fired() const { return m_fired; }

private:
    QObject *m_context;
    std::function<void()> m_onLongPress;
    Clock::TimerId m_timer = 0;
    bool m_fired = false;
};

} // namespace tarnwick
