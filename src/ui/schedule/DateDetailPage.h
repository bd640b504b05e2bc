#pragma once

#include "core/schedule/MyEvent.h"

#include <QDate>
#include <QWidget>

class QLabel;

namespace tarnwick {

class ScheduleDataStream;
class ScheduleEventRows;

// The events that start on one date, and an add button that adds a task on it. Later
// occurrences of a repeating task show the repeat mark and offer no completion: ticking one
// would complete the stored task, not that day's occurrence.
class DateDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit DateDetailPage(const QDate &targetDate, QWidget *parent = nullptr);

    const QDate &targetDate() const { return m_date; }
    const MyEventList &events() const { return m_list; }
    static QString titleOf(const QDate &date);
    // Presets the pending entry on the page's date and opens the entry panel.
    void addTask();
    ScheduleEventRows *eventRows() const { return m_eventRows; }

private:
    void follow();

    QDate m_date;
    ScheduleDataStream &m_stream;
    MyEventList m_list;
    QLabel *m_title;
    QWidget *m_empty;
    QWidget *m_rows;
    ScheduleEventRows *m_eventRows;
};

} // namespace tarnwick
