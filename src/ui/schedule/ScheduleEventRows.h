#pragma once

#include "core/schedule/MyEvent.h"

#include <QWidget>

namespace tarnwick {

class ScheduleRowTicks;

// A list of events as painted task rows (completion box, category dot, title, time) with the
// end mark under them, as tall as its rows so the page around it scrolls. A click on a row
// opens its task; a click on its box completes or reopens it. The day page and the selected
// day's list show it.
class ScheduleEventRows : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    // `list` stays owned by the caller, who calls refresh() after each change of it.
    ScheduleEventRows(const MyEventList *list, QWidget *parent = nullptr);
    void refresh();
    QRectF rowRect(int i) const;
    ScheduleRowTicks &ticks() { return *m_ticks; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const MyEventList *m_list;
    ScheduleRowTicks *m_ticks;
};

} // namespace tarnwick
