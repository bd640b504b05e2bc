/*
 * Shows one day's events as a list, or a placeholder naming the day when there are none. setDay()
 * does all the work: it filters the events into the rows, then derives the placeholder and
 * visibility from what the rows hold.
 */
#include "ui/schedule/ScheduleDayWidget.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "ui/schedule/ScheduleEventList.h"
#include "ui/toolkit/EmptyWidget.h"

#include <QVBoxLayout>

namespace tarnwick {

ScheduleDayWidget::ScheduleDayWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule_day_list"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_rows = new ScheduleEventList(QStringLiteral("schedule_item_"), 80, this);
    m_layout->addWidget(m_rows, 1);
}

const MyEventList &ScheduleDayWidget::events() const
{
    return m_rows->events();
}

void ScheduleDayWidget::setDay(const MyEventList &events, const QDate &day, const ScheduleSetting &setting)
{
    m_rows->setEvents(ScheduleEventSortUtil::selectedDateEvents(events, day, setting));
    const bool none = m_rows->events().isEmpty();
    const QString title = none ? CalendarUtil::getCurrentTitle(day, MyCalendarView::day, setting.startFrom,
                                     Clock::instance().today())
            + QStringLiteral(" 没有日程")
                               : QString();
    // The placeholder is rebuilt only when its text changes, so repeated updates of the same empty
    // day keep the widget. An empty title means the day has events, and the placeholder is deleted
    // without a successor.
    if (title != m_emptyTitle || (!m_empty && !title.isEmpty())) {
        delete m_empty;
        m_empty = title.isEmpty() ? nullptr : new EmptyWidget(title, QString(), 0, 100, this);
        if (m_empty) {
            m_layout->addWidget(m_empty, 1);
        }
    }
    m_emptyTitle = title;
    m_rows->setVisible(!none);
}

} // namespace tarnwick
