/*
 * Paints a caller's event list as fixed-height rows and maps a left click back to a row by its
 * height. The list is read through a pointer at each paint and click, so the widget holds no rows
 * of its own, and refresh must follow each change to bring height and picture in step. The ticks
 * object supplies the task state to draw and gets the first say on a click on the box.
 */
#include "ui/schedule/ScheduleEventRows.h"

#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/schedule/ScheduleRowTicks.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

ScheduleEventRows::ScheduleEventRows(const MyEventList *list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_ticks(new ScheduleRowTicks(list, this))
{
    setObjectName(QStringLiteral("schedule_event_rows"));
    setCursor(Qt::PointingHandCursor);
    ToolkitTheme::follow(this, [this] { update(); });
}

void ScheduleEventRows::refresh()
{
    // The 56 extra pixels hold the end mark: three rows give 3 * 44 + 56 = 188, with the mark
    // centred in the first 40 below the rows.
    setFixedHeight(static_cast<int>(m_list->size() * kRowHeight + 56));
    update();
}

QRectF ScheduleEventRows::rowRect(int i) const
{
    return QRectF(16, i * kRowHeight, width() - 32, kRowHeight).adjusted(0, 4, 0, -4);
}

void ScheduleEventRows::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ThemeData &theme = ToolkitTheme::data();
    for (int i = 0; i < m_list->size(); ++i) {
        const QRectF row = rowRect(i);
        const Todo shown = m_ticks->shownTodo(m_list->at(i));
        ScheduleTilePainter::paintEventRow(p, row, m_list->at(i), devicePixelRatioF(), &shown);
        p.setPen(ToolkitTheme::color(theme.scheme.outlineVariant, 0.5));
        // Half a pixel above the row's lower edge, so the one-pixel line fills the row's last
        // pixel line: 43.5 for the first row.
        const double line = (i + 1) * kRowHeight - 0.5;
        p.drawLine(QPointF(row.left() + 30, line), QPointF(row.right(), line));
    }
    p.setFont(ToolkitTheme::font(theme.bodySmall));
    p.setPen(ToolkitTheme::color(theme.paint.hint));
    p.drawText(
        QRectF(0, m_list->size() * kRowHeight, width(), 40), Qt::AlignCenter, QStringLiteral("~~~到底啦~~~"));
}

void ScheduleEventRows::mouseReleaseEvent(QMouseEvent *event)
{
    const int i = static_cast<int>(event->position().y() / kRowHeight);
    if (event->button() != Qt::LeftButton || i < 0 || i >= m_list->size()) {
        return;
    }
    // The box takes clicks up to 6 pixels outside its edge. When tapBox returns false, the click
    // goes on to open the task.
    if (ScheduleTilePainter::rowBoxRect(rowRect(i)).adjusted(-6, -6, 6, 6).contains(event->position())
        && m_ticks->tapBox(i)) {
        return;
    }
    OpenDetailPageWrapper::openItem(this, *m_list->at(i).todoWithCategory, CoreDataType::todo);
}

} // namespace tarnwick
