/*
 * Builds three looping wheels and turns their reports into a number of minutes. m_raw holds the
 * accepted position of each wheel: the constructor fills it from the start value, the emphasis
 * callbacks read it, and onWheelReported() updates it. The event filter notes when a mouse wheel
 * last scrolled over a wheel, and onWheelReported() hands that time to TimeWheelRule::limitStep(),
 * which decides the position to keep.
 */
#include "ui/toolkit/TimeWheelChooser.h"

#include "ui/toolkit/LoopingWheel.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWheelEvent>

namespace tarnwick {

namespace {
constexpr int kWheelWidth = 48;
constexpr int kWheelHeight = 120;
constexpr int kLimitAnimationMs = 80;

QLabel *wheelLabel(const QString &text, bool bold, QWidget *parent)
{
    QLabel *label = ToolkitTheme::label(
        text, &ThemeData::titleMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
        parent, bold ? 700 : 0);
    label->setWordWrap(false);
    return label;
}
} // namespace

TimeWheelChooser::TimeWheelChooser(
    int startMinutes, TodoNoticeType reading, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_reading(reading)
    , m_onChanged(std::move(onChanged))
    , m_dayCount(TimeWheelRule::dayCount(startMinutes))
    , m_raw(TimeWheelRule::startPositions(startMinutes))
{
    const bool timeOfDay = reading == TodoNoticeType::date;
    const std::array<int, 3> counts { m_dayCount, 24, 60 };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int w = day; w <= minute; ++w) {
        auto *wheel = new LoopingWheel(counts[w], raw(Wheel(w)), this);
        wheel->setFixedSize(kWheelWidth, kWheelHeight);
        // Under the date reading hour and minute form a clock time, so they get two-digit labels;
        // the day number does not.
        const bool twoDigits = timeOfDay && w != day;
        wheel->setLabel([twoDigits](int v) { return TimeWheelRule::label(v, twoDigits); });
        // count is copied into the closure because counts is a local that dies with the
        // constructor, while the wheel can call this later. raw() is read at each call, so the
        // emphasis follows m_raw.
        wheel->setEmphasis(
            [this, w, count = counts[w]](int v) { return v == TimeWheelRule::reduce(raw(Wheel(w)), count); });
        wheel->installEventFilter(this);
        connect(wheel, &LoopingWheel::indexChanged, this,
            [this, w](int index) { onWheelReported(Wheel(w), index); });
        m_wheels[w] = wheel;
    }
    m_wheels[day]->setAccessibleName(QStringLiteral("天"));
    m_wheels[hour]->setAccessibleName(QStringLiteral("小时"));
    m_wheels[minute]->setAccessibleName(QStringLiteral("分钟"));

    row->addStretch(1);
    row->addSpacing(24);
    row->addWidget(wheelLabel(QStringLiteral("提前"), false, this));
    row->addWidget(m_wheels[day]);
    row->addWidget(wheelLabel(QStringLiteral("天"), false, this));
    if (timeOfDay) {
        row->addSpacing(32);
        row->addWidget(m_wheels[hour]);
        row->addWidget(wheelLabel(QStringLiteral(":"), true, this));
        row->addWidget(m_wheels[minute]);
    } else {
        row->addSpacing(16);
        row->addWidget(m_wheels[hour]);
        row->addWidget(wheelLabel(QStringLiteral("小时"), false, this));
        row->addSpacing(16);
        row->addWidget(m_wheels[minute]);
        row->addWidget(wheelLabel(QStringLiteral("分钟"), false, this));
    }
    row->addSpacing(16);
    row->addStretch(1);
}

int &TimeWheelChooser::raw(Wheel which)
{
    return which == day ? m_raw.day : which == hour ? m_raw.hour : m_raw.minute;
}

void TimeWheelChooser::onWheelReported(Wheel which, int index)
{
    const int stored = raw(which);
    const qint64 nowUs = Clock::instance().nowMs() * 1000;
    const int next = TimeWheelRule::limitStep(stored, index, m_lastMouseWheelUs.at(which), nowUs);
    raw(which) = next;
    // The wheel has reported index, so when the rule settles on another position the wheel must be
    // sent there, or it would show something other than what is stored.
    if (next != index) {
        m_wheels.at(which)->animateTo(next, kLimitAnimationMs);
    }
    if (m_onChanged) {
        m_onChanged(minutes());
    }
    // All three are repainted because their emphasis is computed from m_raw, outside the wheels
    // themselves.
    for (LoopingWheel *wheel : m_wheels) {
        wheel->update();
    }
}

bool TimeWheelChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheelEvent = static_cast<QWheelEvent *>(event);
        // Touchpad scrolls also arrive as Wheel events, but they leave the stored time untouched.
        if (wheelEvent->deviceType() == QInputDevice::DeviceType::Mouse) {
            for (int w = day; w <= minute; ++w) {
                if (watched == m_wheels.at(w)) {
                    // Must use the same clock and unit as nowUs in onWheelReported(): 1500 ms is
                    // stored as 1500000.
                    m_lastMouseWheelUs[w] = Clock::instance().nowMs() * 1000;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
