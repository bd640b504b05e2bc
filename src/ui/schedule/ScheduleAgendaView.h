#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QAbstractScrollArea>
#include <QHash>

namespace tarnwick {

// The agenda: from the shown month on, each month under a coloured header box with its title,
// each week under a "MM月dd日 - MM月dd日" line, and each day that has events with its number and
// weekday beside its event tiles. Rows are painted and hit by position, not widgets.
class ScheduleAgendaView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // How many months the agenda lists from the shown one.
    static constexpr int kMonths = 6;

    explicit ScheduleAgendaView(QWidget *parent = nullptr);

    void setMonth(const QDate &month, bool large);
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    void setSetting(const ScheduleSetting &setting);

    // One painted row of the agenda, in content coordinates.
    struct Row
    {
        enum Kind { month, week, day } kind = day;
        QDate date;
        double top = 0;
        double height = 0;
        QList<int> events; // a day's events, in the list's order
    };
    const QList<Row> &rows() const { return m_rows; }
    // The tile of the k-th event of a day row, in viewport coordinates.
    QRectF tileRect(const Row &row, int k) const;

    static constexpr double kEventHeight = 36;

Q_SIGNALS:
    void dateTapped(const QDate &date);
    void eventTapped(int event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QColor monthColor(const QDate &month);

    QDate m_month;
    bool m_large = true;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    QList<Row> m_rows;
    double m_contentHeight = 0;
    // A random category colour per month header, kept so a repaint does not change it.
    QHash<QDate, QColor> m_monthColors;
};

} // namespace tarnwick
