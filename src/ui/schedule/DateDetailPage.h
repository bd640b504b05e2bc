#pragma once

#include "core/schedule/MyEvent.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tarnwick {

class ScheduleDataStream;
class ScheduleEventList;

// The events that start on one date as task rows, and an add button that adds a task on it.
// Later occurrences of a repeating task show the repeat mark and offer no completion: ticking one
// would complete the stored task, not that day's occurrence.
class DateDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit DateDetailPage(const QDate &targetDate, QWidget *parent = nullptr);

    const QDate &targetDate() const { return m_date; }
    const MyEventList &events() const;
    static QString titleOf(const QDate &date);
    // Presets the pending entry on the page's date and opens the entry panel.
    void addTask();
    ScheduleEventList *eventList() const { return m_list; }
    // The back arrow of small windows.
    QToolButton *backButton() const { return m_back; }

private:
    void follow();

    QDate m_date;
    ScheduleDataStream &m_stream;
    QToolButton *m_back;
    QLabel *m_title;
    QWidget *m_empty;
    ScheduleEventList *m_list;
};

} // namespace tarnwick
