#pragma once

#include "core/schedule/MyEvent.h"
#include "core/schedule/ScheduleSetting.h"

#include <QDate>
#include <QWidget>

class QVBoxLayout;

namespace tarnwick {

class ScheduleEventList;

// The selected day's list under the month grid of the list views: the events covering the day
// in the schedule's order as task rows, later occurrences with the repeat mark; a day without
// events says so with its title.
class ScheduleDayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleDayWidget(QWidget *parent = nullptr);

    void setDay(const MyEventList &events, const QDate &day, const ScheduleSetting &setting);
    const MyEventList &events() const;
    // The empty view's title ("3月9日（今天） 没有日程"); empty while the day has events.
    const QString &emptyTitle() const { return m_emptyTitle; }
    ScheduleEventList *rows() const { return m_rows; }

private:
    QString m_emptyTitle;
    QVBoxLayout *m_layout;
    QWidget *m_empty = nullptr;
    ScheduleEventList *m_rows;
};

} // namespace tarnwick
