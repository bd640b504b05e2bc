/*
 * Lays out and paints a grid of week rows and turns left presses into event or date signals. New
 * state, new events and a resize go through relayout, which fills m_rows for the lanes that fit
 * the current height and asks for a repaint. The tiles are worked out from m_rows on demand, and
 * painting and hit testing share that one calculation. m_rows holds indexes into the caller's
 * event list, so the two must change together.
 */
#include "ui/schedule/ScheduleMonthView.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/schedule/CalendarUtil.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {

constexpr double kMonthHeaderHeight = 24;
constexpr double kMonthCellHead = 38;
constexpr double kMonthLaneHeight = 16;

} // namespace

ScheduleMonthView::ScheduleMonthView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule_month_view"));
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    ToolkitTheme::follow(this, [this] { update(); });
    // The 休/班 badges come from the holiday calendar, which may arrive after the grid is shown.
    connect(&globalProviderContainer().read(chineseHolidayProvider), &NotifierBase::changed, this,
        qOverload<>(&QWidget::update));
}

void ScheduleMonthView::setState(const State &state)
{
    m_state = state;
    relayout();
}

// Only the pointers are kept. A list changed in place needs another call here, or the indexes in
// m_rows would still describe its former contents. With either pointer null the week rows stay
// empty.
void ScheduleMonthView::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    m_events = events;
    m_index = index;
    relayout();
}

void ScheduleMonthView::setSetting(const ScheduleSetting &setting)
{
    // The setting is read only while painting, so the week rows stay as they are.
    m_setting = setting;
    update();
}

QRectF ScheduleMonthView::gridRect() const
{
    return QRectF(0, kMonthHeaderHeight, width(), std::max(0.0, height() - kMonthHeaderHeight));
}

QRectF ScheduleMonthView::cellRect(int index) const
{
    const int r = rows();
    if (r <= 0) {
        return {};
    }
    const QRectF grid = gridRect();
    const double w = grid.width() / 7.0;
    const double h = grid.height() / r;
    // With a width of 700, a height of 624 and six rows, the grid is 600 high and each cell 100 ×
    // 100; index 9 is column 2 of row 1, at (200, 124).
    return QRectF(grid.left() + (index % 7) * w, grid.top() + (index / 7) * h, w, h);
}

int ScheduleMonthView::lanes() const
{
    if (m_state.dots || rows() <= 0) {
        return 0;
    }
    const double cellHeight = gridRect().height() / rows();
    // A part of a lane is dropped: a cell 100 high leaves 62 under its head, which is 3 lanes of
    // 16. A cell lower than 54 has none.
    return std::max(0, static_cast<int>((cellHeight - kMonthCellHead) / kMonthLaneHeight));
}

void ScheduleMonthView::relayout()
{
    m_rows.clear();
    if (m_events && m_index) {
        // Zero lanes still need the layout, because the dots are drawn from the counts in its week
        // rows.
        const int lanesNow = lanes();
        for (int r = 0; r < rows(); ++r) {
            m_rows.append(
                CalendarLayout::layoutWeekRow(*m_events, *m_index, m_state.dates.at(r * 7), lanesNow));
        }
    }
    update();
}

void ScheduleMonthView::resizeEvent(QResizeEvent *event)
{
    // The height decides how many lanes fit, so a resize needs a new layout and not just a
    // repaint.
    QWidget::resizeEvent(event);
    relayout();
}

void ScheduleMonthView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    const QDate today = Clock::instance().now().date();

    // Weekday header.
    p.setFont(ToolkitTheme::font(theme.labelLarge));
    p.setPen(ToolkitTheme::color(s.onSurfaceVariant));
    const double colW = width() / 7.0;
    // The names come from the first row's dates, so the header follows whichever weekday the grid
    // starts on.
    for (int c = 0; c < 7 && c < m_state.dates.size(); ++c) {
        const QString name
            = QStringLiteral("周") + CalendarUtil::weekdayChar(m_state.dates.at(c).dayOfWeek());
        p.drawText(QRectF(c * colW, 0, colW, kMonthHeaderHeight), Qt::AlignCenter, name);
    }
    // Grid lines.
    const QRectF grid = gridRect();
    p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, 0.6), 1));
    const int r = rows();
    for (int i = 0; i <= r; ++i) {
        // Rounding and the added half put the one-pixel line on whole pixels. Without rows the
        // loop still runs once, hence the guard against dividing by zero.
        const double y = std::round(grid.top() + i * grid.height() / std::max(1, r)) + 0.5;
        p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
    for (int c = 1; c < 7; ++c) {
        const double x = std::round(c * colW) + 0.5;
        p.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
    }
    // Cells.
    for (int i = 0; i < m_state.dates.size(); ++i) {
        const QDate date = m_state.dates.at(i);
        ScheduleTilePainter::paintMonthCellHead(p, cellRect(i), date, m_state.displayDate, today,
            m_state.selectedDate.isValid() && date == m_state.selectedDate, m_setting);
    }
    if (!m_events) {
        return;
    }
    const auto tileSize = CalendarUtil::isListView(m_state.view) ? ScheduleTilePainter::listSize()
                                                                 : ScheduleTilePainter::compactSize();
    // Also reached without the dots state, when the cells are too low for a single lane.
    if (lanes() == 0) {
        // Dots: one per event, at most four, under the day number.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.primary));
        for (int row = 0; row < m_rows.size(); ++row) {
            for (int c = 0; c < 7; ++c) {
                const int n = std::min(4, m_rows.at(row).counts.value(c));
                const QRectF cell = cellRect(row * 7 + c);
                // Dots are 4 wide and 6 apart, so n of them span n * 6 - 2: three take 16 and
                // start 8 left of the cell's centre.
                const double x0 = cell.center().x() - (n * 6 - 2) / 2.0;
                for (int k = 0; k < n; ++k) {
                    p.drawEllipse(QRectF(x0 + k * 6, cell.top() + kMonthCellHead, 4, 4));
                }
            }
        }
        return;
    }
    for (const Tile &t : tiles()) {
        if (t.hidden > 0) {
            ScheduleTilePainter::paintOverflowBadge(p, t.cellLane, t.hidden);
        }
        ScheduleTilePainter::paintTile(p, t.rect, m_events->at(t.event), tileSize, m_state.view, m_state.large,
            m_setting, t.continuesBefore, t.continuesAfter);
    }
}

QList<ScheduleMonthView::Tile> ScheduleMonthView::tiles() const
{
    QList<Tile> out;
    const int laneCount = lanes();
    if (!m_events || laneCount == 0) {
        return out;
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        const CalendarLayout::WeekRow &wr = m_rows.at(row);
        const double lanesTop = cellRect(row * 7).top() + kMonthCellHead;
        for (const CalendarLayout::Segment &seg : wr.segments) {
            const QRectF a = cellRect(row * 7 + seg.firstColumn);
            const QRectF b = cellRect(row * 7 + seg.lastColumn);
            // One tile spans all its columns in the row, a pixel in from each side. In cells of
            // 100 × 100, columns 2 to 4 give x = 201 and a width of 298.
            const QRectF rect(a.left() + 1, lanesTop + seg.lane * kMonthLaneHeight + 1,
                b.right() - a.left() - 2, kMonthLaneHeight - 2);
            out.append({ rect, {}, seg.event, 0, seg.continuesBefore, seg.continuesAfter });
        }
        for (const CalendarLayout::Overflow &o : wr.overflows) {
            const QRectF cell = cellRect(row * 7 + o.column);
            // The overflow tile takes the cell's last lane: with three lanes, the one 32 below the
            // first.
            const QRectF lane(cell.left() + 1, lanesTop + (laneCount - 1) * kMonthLaneHeight + 1,
                cell.width() - 2, kMonthLaneHeight - 2);
            // The month view counts the rest beside the tile.
            const int hidden = m_state.view == MyCalendarView::month ? o.hidden : 0;
            QRectF rect = lane;
            // The tile gives up the badge's width, while the whole lane is kept beside it for
            // painting the badge. A press on the room given up misses this tile and can count as a
            // press on the date.
            rect.setRight(rect.right() - ScheduleTilePainter::overflowBadgeWidth(hidden));
            out.append({ rect, lane, o.event, hidden, false, false });
        }
    }
    return out;
}

int ScheduleMonthView::eventAt(const QPointF &point) const
{
    // From the current layout, never from the last paint: a press that comes between a change
    // of the events and the next paint must not find another event at the old place.
    for (const Tile &t : tiles()) {
        if (t.rect.contains(point)) {
            return t.event;
        }
    }
    return -1;
}

void ScheduleMonthView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Events are tried before the cell, since a tile lies inside the cells and would otherwise
    // only ever select the date.
    const int e = eventAt(event->position());
    if (e >= 0) {
        Q_EMIT eventTapped(e);
        return;
    }
    const int cell = CalendarLayout::monthCellAt(gridRect(), rows(), event->position());
    // The cell is checked against the dates before use, so a press outside the grid's days emits
    // nothing.
    if (cell >= 0 && cell < m_state.dates.size()) {
        Q_EMIT dateTapped(m_state.dates.at(cell));
    }
}

} // namespace tarnwick
