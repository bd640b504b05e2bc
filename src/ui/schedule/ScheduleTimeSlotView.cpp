/*
 * Shows a run of days as columns of hours, with a fixed header of day titles and all-day events
 * above a scrolling canvas of timed events. Header and canvas hold no events of their own: both
 * read the dates, events, index and setting from the ScheduleTimeSlotView and work out their tiles
 * anew for each paint and press. Presses come back out as the view's signals eventTapped,
 * dateTapped and slotTapped. The setters store the new state first and then refresh the header,
 * whose height can depend on it, and repaint the canvas.
 */
#include "ui/schedule/ScheduleTimeSlotView.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

constexpr double kSlotTitleHeight = 44;
constexpr double kSlotBandLane = 18;
constexpr int kSlotBandMaxLanes = 3;

// The days share the width left of the time gutter's subtraction equally. Without days the result
// is 0 rather than a division by zero.
double dayColumnWidth(double width, int days)
{
    return days > 0 ? (width - ScheduleTimeSlotView::kTimeGutter) / days : 0;
}

} // namespace

// The day titles and the all-day band.
class ScheduleSlotHeader : public QWidget
{
public:
    explicit ScheduleSlotHeader(ScheduleTimeSlotView *view)
        : QWidget(view)
        , m_view(view)
    {
    }
    // The band is as high as the busiest day needs, up to the limit: days with 1, 5 and 0 all-day
    // events give 3 lanes.
    int bandLanes() const
    {
        int most = 0;
        if (m_view->m_events && m_view->m_index) {
            for (const QDate &d : m_view->m_dates) {
                int n = 0;
                // The index holds positions in m_events, so both must describe the same list.
                for (int e : m_view->m_index->value(d)) {
                    n += CalendarLayout::isAllDayBand(m_view->m_events->at(e)) ? 1 : 0;
                }
                most = std::max(most, n);
            }
        }
        return std::min(most, kSlotBandMaxLanes);
    }
    QSize sizeHint() const override
    {
        // Two lanes, for example, give 44 + 2 * 18 + 6 = 86 pixels.
        return QSize(200, static_cast<int>(kSlotTitleHeight + bandLanes() * kSlotBandLane + 6));
    }
    // Needed whenever the dates or events change, because the number of lanes may change with them
    // and the height is fixed.
    void refresh()
    {
        setFixedHeight(sizeHint().height());
        update();
    }
    // The all-day band's tiles of the current events (the last one of a full column beside the
    // number of those that do not fit), so that a press always meets what the events are now.
    struct BandTile
    {
        QRectF rect;
        QRectF lane;
        int event = -1;
        int hidden = 0;
    };
    QList<BandTile> tiles() const
    {
        QList<BandTile> out;
        if (!m_view->m_events || !m_view->m_index) {
            return out;
        }
        const int days = static_cast<int>(m_view->m_dates.size());
        const double w = dayColumnWidth(width(), days);
        for (int i = 0; i < days; ++i) {
            QList<int> band;
            for (int e : m_view->m_index->value(m_view->m_dates.at(i))) {
                if (CalendarLayout::isAllDayBand(m_view->m_events->at(e))) {
                    band.append(e);
                }
            }
            const int shown = static_cast<int>(std::min<qsizetype>(band.size(), kSlotBandMaxLanes));
            const double left = ScheduleTimeSlotView::kTimeGutter + i * w;
            for (int k = 0; k < shown; ++k) {
                const QRectF lane(left + 2, kSlotTitleHeight + k * kSlotBandLane + 1, w - 4, kSlotBandLane - 2);
                // Only the last lane shown carries the count: with 5 events, lanes 0 and 1 get 0
                // and lane 2 gets 5 - 3 = 2.
                const int hidden = k == shown - 1 ? static_cast<int>(band.size() - shown) : 0;
                QRectF rect = lane;
                // Makes room for the badge at the right end of the lane. With nothing hidden the
                // badge width is 0 and the tile keeps the whole lane.
                rect.setRight(rect.right() - ScheduleTilePainter::overflowBadgeWidth(hidden));
                out.append({ rect, lane, band.at(k), hidden });
            }
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const ThemeData &theme = ToolkitTheme::data();
        const ColorScheme &s = theme.scheme;
        const QDate today = Clock::instance().today();
        const int days = static_cast<int>(m_view->m_dates.size());
        const double w = dayColumnWidth(width(), days);
        for (int i = 0; i < days; ++i) {
            const QDate d = m_view->m_dates.at(i);
            const QRectF col(ScheduleTimeSlotView::kTimeGutter + i * w, 0, w, kSlotTitleHeight);
            const bool isToday = d == today;
            p.setFont(ToolkitTheme::font(theme.labelLarge));
            p.setPen(ToolkitTheme::color(isToday ? theme.paint.accentText : s.onSurfaceVariant));
            p.drawText(QRectF(col.left(), 4, col.width(), 16), Qt::AlignCenter,
                QStringLiteral("周") + CalendarUtil::weekdayChar(d.dayOfWeek()));
            // The 24 by 22 box is centred in the column, and the radius of 11 rounds today's mark
            // fully at both ends.
            const QRectF num(col.center().x() - 12, 20, 24, 22);
            if (isToday) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(ToolkitTheme::color(s.primary));
                p.drawRoundedRect(num, 11, 11);
            }
            p.setFont(ToolkitTheme::font(theme.titleSmall));
            p.setPen(ToolkitTheme::color(isToday ? s.onPrimary : s.onSurface));
            p.drawText(num, Qt::AlignCenter, QString::number(d.day()));
        }
        for (const BandTile &t : tiles()) {
            // The badge is aligned to the full lane and the tile to the shortened rectangle, so
            // they sit side by side.
            ScheduleTilePainter::paintOverflowBadge(p, t.lane, t.hidden);
            ScheduleTilePainter::paintTile(p, t.rect, m_view->m_events->at(t.event),
                ScheduleTilePainter::compactSize(), m_view->m_view, m_view->m_large, m_view->m_setting);
        }
        p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, 0.6), 1));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Tiles are tried before the day, and the return keeps one press from sending two signals.
        // The overflow badge lies outside the tile's rectangle, so a press on it falls through and
        // selects the day.
        for (const BandTile &t : tiles()) {
            if (t.rect.contains(event->position())) {
                Q_EMIT m_view->eventTapped(t.event);
                return;
            }
        }
        const int days = static_cast<int>(m_view->m_dates.size());
        const double w = dayColumnWidth(width(), days);
        const double x = event->position().x() - ScheduleTimeSlotView::kTimeGutter;
        // A negative x is in the time gutter, and a width of 0 means there are no days to choose
        // from.
        if (x >= 0 && w > 0) {
            // At the right edge the division can yield the number of days itself, one past the
            // last column, hence the limit.
            const int i = std::min(days - 1, static_cast<int>(x / w));
            Q_EMIT m_view->dateTapped(m_view->m_dates.at(i));
        }
    }

private:
    ScheduleTimeSlotView *m_view;
};

// The hours with the timed events.
class ScheduleSlotCanvas : public QWidget
{
public:
    // Created without a parent; the scroll area takes ownership in setWidget.
    explicit ScheduleSlotCanvas(ScheduleTimeSlotView *view)
        : QWidget(nullptr)
        , m_view(view)
    {
        // The extra 8 pixels leave 4 above the first hour line, which is kTop, and 4 below the
        // last.
        setFixedHeight(static_cast<int>(24 * ScheduleTimeSlotView::kHourHeight) + 8);
    }

    // The timed events' tiles, laid out from the current events (presses are matched against
    // these, not against the last paint).
    QList<std::pair<QRectF, int>> tiles() const
    {
        QList<std::pair<QRectF, int>> out;
        if (!m_view->m_events || !m_view->m_index) {
            return out;
        }
        const double hh = ScheduleTimeSlotView::kHourHeight;
        const int days = static_cast<int>(m_view->m_dates.size());
        const double w = dayColumnWidth(width(), days);
        for (int i = 0; i < days; ++i) {
            const QDate d = m_view->m_dates.at(i);
            const double left = ScheduleTimeSlotView::kTimeGutter + i * w;
            for (const auto &it : CalendarLayout::layoutDaySlots(*m_view->m_events, m_view->m_index->value(d), d)) {
                // Events that share a stretch of time split the column, less 2 pixels at each
                // side. A 104 pixel column with two of them gives 50 each, placed at offsets 2 and
                // 52 and drawn 49 wide to leave a gap.
                const double cw = (w - 4) / it.columns;
                // The slot's top and bottom are minutes, scaled by the height of an hour. The tile
                // starts 1 pixel lower and is 2 pixels shorter, so that consecutive events stay
                // apart.
                out.append({ QRectF(left + 2 + it.column * cw, kTop + it.top * hh / 60.0 + 1, cw - 1,
                                 (it.bottom - it.top) * hh / 60.0 - 2),
                    it.event });
            }
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const ThemeData &theme = ToolkitTheme::data();
        const ColorScheme &s = theme.scheme;
        const double hh = ScheduleTimeSlotView::kHourHeight;
        const double top = kTop;
        p.setFont(ToolkitTheme::font(theme.labelMedium));
        for (int h = 0; h <= 24; ++h) {
            // The half pixel centres the thin line on one pixel row instead of on the border
            // between two.
            const double y = std::round(top + h * hh) + 0.5;
            p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, 0.5), 1));
            p.drawLine(QPointF(ScheduleTimeSlotView::kTimeGutter, y), QPointF(width(), y));
            // The lines at 0 and 24 have no label, as its 16 pixel box would reach past the
            // canvas.
            if (h > 0 && h < 24) {
                p.setPen(ToolkitTheme::color(s.onSurfaceVariant));
                p.drawText(QRectF(0, y - 8, ScheduleTimeSlotView::kTimeGutter - 8, 16),
                    Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
            }
        }
        const int days = static_cast<int>(m_view->m_dates.size());
        const double w = dayColumnWidth(width(), days);
        p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, 0.5), 1));
        for (int i = 0; i < days; ++i) {
            const double x = std::round(ScheduleTimeSlotView::kTimeGutter + i * w) + 0.5;
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
        for (const auto &[r, e] : tiles()) {
            // While scrolling, often only a strip needs repainting, so tiles outside it are
            // skipped.
            if (r.intersects(event->rect())) {
                ScheduleTilePainter::paintTile(p, r, m_view->m_events->at(e), ScheduleTilePainter::compactSize(),
                    m_view->m_view, m_view->m_large, m_view->m_setting);
            }
        }
        // The current time.
        const QDateTime now = Clock::instance().now();
        // The index is -1 when today is not among the days, and then no line is drawn.
        const int todayCol = static_cast<int>(m_view->m_dates.indexOf(now.date()));
        if (todayCol >= 0) {
            // At 13:30 this is 810 minutes, or 13.5 hour heights below the top. The line is drawn
            // after the tiles and so lies over them.
            const double y = top + (now.time().hour() * 60 + now.time().minute()) * hh / 60.0;
            const double x = ScheduleTimeSlotView::kTimeGutter + todayCol * w;
            p.setPen(QPen(ToolkitTheme::color(s.error), 1.5));
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // An event takes the press before the empty slot behind it does.
        for (const auto &[r, e] : tiles()) {
            if (r.contains(event->position())) {
                Q_EMIT m_view->eventTapped(e);
                return;
            }
        }
        const int days = static_cast<int>(m_view->m_dates.size());
        // The 4 must equal kTop, or presses would be matched against hours shifted from the drawn
        // lines.
        const QRectF area(ScheduleTimeSlotView::kTimeGutter, 4, width() - ScheduleTimeSlotView::kTimeGutter,
            24 * ScheduleTimeSlotView::kHourHeight);
        const auto hit
            = CalendarLayout::slotAt(area, days, ScheduleTimeSlotView::kHourHeight, 0, event->position());
        if (hit.column >= 0) {
            // The signal carries the start of the hour, with the minutes set to 0.
            Q_EMIT m_view->slotTapped(QDateTime(m_view->m_dates.at(hit.column), QTime(hit.hour, 0)));
        }
    }

private:
    static constexpr double kTop = 4;
    ScheduleTimeSlotView *m_view;
};

ScheduleTimeSlotView::ScheduleTimeSlotView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule_time_slot_view"));
    auto *header = new ScheduleSlotHeader(this);
    m_header = header;
    m_canvas = new ScheduleSlotCanvas(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width, while its fixed height makes it scroll vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns background filling on for the widget it is given.
    m_canvas->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);
    ToolkitTheme::follow(this, [this] {
        m_header->update();
        m_canvas->update();
    });
    // Gives the header its first height; with no events yet that is 44 + 6 = 50 pixels.
    header->refresh();
}

void ScheduleTimeSlotView::setDates(const QList<QDate> &dates, MyCalendarView view, bool large)
{
    m_dates = dates;
    m_view = view;
    m_large = large;
    // The cast holds because the constructor puts nothing but a ScheduleSlotHeader in m_header.
    static_cast<ScheduleSlotHeader *>(m_header)->refresh();
    m_canvas->update();
}

// Keeps the pointers without copying, so the list and index must stay alive until they are
// replaced. Either may be null, which shows the days without tiles. After a change to their
// contents, call this again so that the band's height is recomputed.
void ScheduleTimeSlotView::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    m_events = events;
    m_index = index;
    static_cast<ScheduleSlotHeader *>(m_header)->refresh();
    m_canvas->update();
}

void ScheduleTimeSlotView::setSetting(const ScheduleSetting &setting)
{
    m_setting = setting;
    // A repaint is enough: the setting is only passed on to the tile painter and affects neither
    // the header's height nor where tiles lie.
    m_header->update();
    m_canvas->update();
}

// The rectangle is in the header's coordinates, and the column is not checked against the number
// of days.
QRect ScheduleTimeSlotView::dayTitleRect(int column) const
{
    const double w = dayColumnWidth(m_header->width(), static_cast<int>(m_dates.size()));
    return QRectF(kTimeGutter + column * w, 0, w, kSlotTitleHeight).toRect();
}

void ScheduleTimeSlotView::scrollToHour(int hour)
{
    // The scroll bar limits the value to its range, so a late hour may stop short of the top. An
    // hour that does reach it has its line kTop pixels below the edge.
    m_scroll->verticalScrollBar()->setValue(static_cast<int>(hour * kHourHeight));
}

} // namespace tarnwick
