#pragma once

#include <QString>

namespace tarnwick {

// The arithmetic of the day, hour and minute wheels of the reminder picker, without widgets.
// The wheels loop: a wheel's raw position runs on past its last item and below 0, and what it
// shows is the position reduced to the wheel's items.
class TimeWheelRule
{
public:
    static constexpr int kMinutesPerDay = 1440;
    // The day wheel offers 0 … 99 days, and more when the reminder it opens with lies further
    // ahead, so that such a reminder is shown and kept as it is rather than cut to its last two
    // digits.
    static constexpr int kDefaultDayCount = 100;
    // Mouse-wheel reports within this time of the last mouse-wheel scroll over a wheel move it by
    // one item at most.
    static constexpr qint64 kMouseWheelWindowUs = 150000;

    // Raw positions of the wheels for a start value in minutes (a negative one counts as 0).
    struct Positions
    {
        int day = 0;
        int hour = 0;
        int minute = 0;
        bool operator==(const Positions &) const = default;
    };
    static Positions startPositions(int minutes);
    // Items on the day wheel for a start value.
    static int dayCount(int startMinutes);

    // `raw` reduced to 0 … count - 1, also for negative positions.
    static int reduce(int raw, int count);
    // The minutes the wheels stand for: days × 1440 + hours × 60 + minutes of the reduced values.
    static int totalMinutes(const Positions &raw, int dayCount);

    // The new raw position of a wheel at `stored` that reports item `reported`: within the
    // mouse-wheel window after a mouse-wheel scroll at `lastMouseWheelUs` (0 = none) a jump of
    // more than one item is cut to one step towards it; otherwise the report is taken.
    static int limitStep(int stored, int reported, qint64 lastMouseWheelUs, qint64 nowUs);

    // The label of item `value`: plain digits, or two digits for the time-of-day reading.
    static QString label(int value, bool twoDigits);
};

} // namespace tarnwick
