/*
 * Runs an action when a clock timer started by a press expires before being stopped.
 */
#include "ui/toolkit/LongPress.h"

namespace tarnwick {

LongPress::LongPress(QObject *context, std::function<void()> onLongPress)
    : m_context(context)
    , m_onLongPress(std::move(onLongPress))
{
}

LongPress::~LongPress()
{
    stop();
}

void LongPress::start()
{
    stop();
    m_fired = false;
    m_timer = Clock::instance().schedule(kLongPressMs, m_context, [this] {
        // Cleared before the action runs, so an action calling stop() or start() finds no pending
        // timer.
        m_timer = 0;
        m_fired = true;
        m_onLongPress();
    });
}

void LongPress::stop()
{
    if (m_timer != 0) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
}

} // namespace tarnwick
