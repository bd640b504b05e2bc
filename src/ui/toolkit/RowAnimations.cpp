/*
 * Turns a start time per row key into eased progress that a delegate can paint with. Starting a
 * row stamps the clock's time and arms a one-shot timer; each frame drops the finished entries,
 * asks the viewport for a repaint and arms the next frame while entries remain. Progress is worked
 * out from the clock on every call, so a late frame makes an animation coarser but not longer.
 */
#include "ui/toolkit/RowAnimations.h"

#include "core/base/Clock.h"

#include <QEasingCurve>
#include <QWidget>

#include <algorithm>

namespace tarnwick {

namespace {
// About one frame of a 60 Hz screen.
constexpr qint64 kFrameMs = 16;
} // namespace

RowAnimations::RowAnimations(int durationMs, QObject *parent)
    : QObject(parent)
    , m_durationMs(durationMs)
{
}

RowAnimations::~RowAnimations()
{
    if (m_timer) {
        Clock::instance().cancel(m_timer);
    }
}

double RowAnimations::eased(qint64 elapsedMs, int durationMs)
{
    // A clock that went back, a zero duration and a finished run count as at rest. Within a run of
    // 200 ms, 50 ms gives 0.25, which the cubic curve eases to 0.0625.
    if (elapsedMs < 0 || durationMs <= 0 || elapsedMs >= durationMs) {
        return 1.0;
    }
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return curve.valueForProgress(double(elapsedMs) / durationMs);
}

double RowAnimations::arrowAngle(bool expanded, double progress)
{
    return expanded ? 90.0 * progress : 90.0 * (1.0 - progress);
}

void RowAnimations::start(const QString &key)
{
    m_started.insert(key, Clock::instance().nowMs());
    schedule();
}

double RowAnimations::progress(const QString &key) const
{
    const auto it = m_started.constFind(key);
    return it == m_started.cend() ? 1.0 : eased(Clock::instance().nowMs() - it.value(), m_durationMs);
}

double RowAnimations::fade(const QString &key, bool shown)
{
    const auto it = m_shown.find(key);
    if (it == m_shown.end()) {
        // Nothing is started here, so unless the key is already animating, progress is 1 and the
        // mark gets its final opacity at once.
        m_shown.insert(key, shown);
    } else if (it.value() != shown) {
        it.value() = shown;
        // The start time is shared with direct calls of start, so an arrow and a mark under the
        // same key would restart each other.
        start(key);
    }
    const double p = progress(key);
    return shown ? p : 1.0 - p;
}

bool RowAnimations::isAnimating(const QString &key) const
{
    return progress(key) < 1.0;
}

void RowAnimations::schedule()
{
    if (!m_timer && !m_started.isEmpty()) {
        // The last frame falls on the end of the animation that ends first, so rows rest on time.
        const qint64 now = Clock::instance().nowMs();
        qint64 delay = kFrameMs;
        for (const qint64 started : std::as_const(m_started)) {
            // For a duration of 200 ms, a row started 190 ms ago shortens the wait from 16 to 10
            // ms; an overdue row makes it 0.
            delay = std::clamp<qint64>(started + m_durationMs - now, 0, delay);
        }
        m_timer = Clock::instance().schedule(delay, this, [this] {
            // Cleared first, because schedule arms nothing while an id is held and the frames
            // would stop.
            m_timer = 0;
            frame();
        });
    }
}

void RowAnimations::frame()
{
    const qint64 now = Clock::instance().nowMs();
    for (auto it = m_started.begin(); it != m_started.end();) {
        const qint64 elapsed = now - it.value();
        it = elapsed < 0 || elapsed >= m_durationMs ? m_started.erase(it) : std::next(it);
    }
    // The last frame paints the rows at rest.
    if (m_viewport) {
        m_viewport->update();
    }
    schedule();
}

} // namespace tarnwick
