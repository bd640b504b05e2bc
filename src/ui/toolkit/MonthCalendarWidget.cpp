/*
 * Wraps a date range picker in month view, with the application's own day cells, and keeps a copy
 * of the selection. The picker's signals arrive in onDate or onRange, which update that copy first
 * and then call the owner's callback, so a callback that asks for the selected dates gets the new
 * ones.
 */
#include "ui/toolkit/MonthCalendarWidget.h"

#include "ui/toolkit/CalendarCellWidget.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/ChineseHolidayNotifier.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwick {

// The dates are read from m_options, not from the parameter, which has been moved from by then;
// m_options must therefore stay declared before them.
MonthCalendarWidget::MonthCalendarWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_start(m_options.initialDate)
    , m_end(m_options.initialEndDate)
{
    DateRangePicker::Options o;
    o.selectionMode = m_options.selectionMode;
    o.view = DateRangePickerView::month;
    o.firstDayOfWeek = 7;
    o.headerAlignment = Qt::AlignHCenter;
    o.showNavigationArrows = true;
    o.earliest = earliestDate();
    o.latest = latestDate();
    o.cellBuilder = [](QWidget *p) -> DatePickerCell * { return new CalendarCellWidget(p); };
    // Without an initial date the picker opens on today's month, while nothing is selected.
    o.displayDate = m_start.isValid() ? m_start : Clock::instance().today();
    o.selectedDate = m_start;
    o.rangeStart = m_start;
    o.rangeEnd = m_end;
    o.controller = m_options.controller;
    m_picker = new DateRangePicker(std::move(o), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picker);
    connect(m_picker, &DateRangePicker::dateSelected, this, &MonthCalendarWidget::onDate);
    connect(m_picker, &DateRangePicker::rangeSelected, this, &MonthCalendarWidget::onRange);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Once per picker, after it was built.
    QTimer::singleShot(0, this, [] { globalProviderContainer().read(chineseHolidayProvider).refreshInBackground(); });
}

int MonthCalendarWidget::heightForWidth(int width) const
{
    // A width of 390 gives a height of 300.
    return qRound(width / kAspectRatio);
}

QSize MonthCalendarWidget::sizeHint() const
{
    return QSize(390, heightForWidth(390));
}

void MonthCalendarWidget::onDate(const QDate &date)
{
    m_start = date;
    if (m_options.onDateSelected) {
        m_options.onDateSelected(date);
    }
}

void MonthCalendarWidget::onRange(const QDate &start, const QDate &end)
{
    // A range without a start is logged and dropped: the earlier selection stays and the callback
    // isn't run.
    if (!start.isValid()) {
        LogUtil::w(QStringLiteral("unknown dateRangePickerSelectionChangedArgs.value ")
            + start.toString(Qt::ISODate) + QLatin1Char(' ') + end.toString(Qt::ISODate));
        return;
    }
    m_start = start;
    // After the first tap there is no end yet, so a tap on the 5th reports the 5th to the 5th; a
    // second tap on the 9th reports the 5th to the 9th.
    m_end = end.isValid() ? end : start;
    if (m_options.onRangeSelected) {
        m_options.onRangeSelected(m_start, m_end);
    }
}

} // namespace tarnwick
