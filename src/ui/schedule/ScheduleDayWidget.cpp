#include "ui/schedule/ScheduleDayWidget.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "ui/schedule/ScheduleEventRows.h"
#include "ui/toolkit/EmptyWidget.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tarnwick {

ScheduleDayWidget::ScheduleDayWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule_day_list"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_rows = new ScheduleEventRows(&m_list, m_scroll);
    m_scroll->setWidget(m_rows);
    m_layout->addWidget(m_scroll, 1);
}

void ScheduleDayWidget::setDay(const MyEventList &events, const QDate &day, const ScheduleSetting &setting)
{
    m_list = ScheduleEventSortUtil::selectedDateEvents(events, day, setting);
    m_rows->refresh();
    const QString title = m_list.isEmpty() ? CalendarUtil::getCurrentTitle(day, MyCalendarView::day,
                                                 setting.startFrom, Clock::instance().today())
            + QStringLiteral(" 没有日程")
                                           : QString();
    if (title != m_emptyTitle || (!m_empty && !title.isEmpty())) {
        delete m_empty;
        m_empty = title.isEmpty() ? nullptr : new EmptyWidget(title, QString(), 0, 100, this);
        if (m_empty) {
            m_layout->addWidget(m_empty, 1);
        }
    }
    m_emptyTitle = title;
    m_scroll->setVisible(!m_list.isEmpty());
}

} // namespace tarnwick
