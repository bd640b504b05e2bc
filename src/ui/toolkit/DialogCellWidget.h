#pragma once

#include "ui/toolkit/DateRangePicker.h"
#include "ui/toolkit/DialogUtil.h"

#include <QDate>

#include <functional>
#include <optional>

namespace tarnwick {

// A cell of the single-date dialog. In the month view the schedule's look of a day: the day
// number (on a filled circle when it is today, a tone apart from the selected day's), the lunar
// line when the schedule shows lunar dates, and the "休"/"班" badge; in the other views "3月",
// the year or "2020 - 2029", filled when it holds the selected date. Repaints when new holiday
// data arrive.
class DialogCellWidget : public DatePickerCell
{
    Q_OBJECT
public:
    explicit DialogCellWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintDay(QPainter &p);
};

// The first day of the week of the date dialog: the caller's, else Sunday for the schedule
// setting 0 and Monday for any other value.
int dateDialogFirstDayOfWeek(std::optional<int> given, qint64 startFromSetting);

} // namespace tarnwick
