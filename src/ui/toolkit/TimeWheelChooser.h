#pragma once

#include "core/entry/TodoNoticeType.h"
#include "core/toolkit/TimeWheelRule.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tarnwick {

class LoopingWheel;

// How long before a task its reminder comes, on three looping wheels: days, hours and minutes
// ("提前 N 天 H 小时 M 分钟"), or under the `date` reading days before at a time of day
// ("提前 N 天 HH : MM"). Reports the choice as minutes after every change of a wheel, not for the
// start value. While the mouse wheel turns a wheel, each report moves it by one item at most.
class TimeWheelChooser : public QWidget
{
    Q_OBJECT
public:
    enum Wheel { day = 0, hour = 1, minute = 2 };

    TimeWheelChooser(int startMinutes, TodoNoticeType reading, std::function<void(int minutes)> onChanged,
        QWidget *parent = nullptr);

    TimeWheelRule::Positions positions() const { return m_raw; }
    int minutes() const { return TimeWheelRule::totalMinutes(m_raw, m_dayCount); }
    LoopingWheel *wheel(Wheel which) const { return m_wheels.at(which); }
    // What a wheel's report of a new centred item does (the wheels call it).
    void onWheelReported(Wheel which, int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int &raw(Wheel which);

    TodoNoticeType m_reading;
    std::function<void(int)> m_onChanged;
    int m_dayCount;
    TimeWheelRule::Positions m_raw;
    std::array<LoopingWheel *, 3> m_wheels {};
    // Microseconds since the epoch of the last mouse-wheel scroll over each wheel; 0 for none.
    std::array<qint64, 3> m_lastMouseWheelUs {};
};

} // namespace tarnwick
