#include "ui/schedule/ScheduleTimelineView.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace tarnwick {

namespace {

constexpr double kTimelineHourWidth = 64;
constexpr double kTimelineMinDayWidth = 56;
// The shortest an event is drawn on the hour axis: 30 minutes, as in the time-slot views, and
// never narrower than a few characters of its title (nor than its repeat mark and first one).
constexpr int kTimelineMinMinutes = 30;
constexpr double kTimelineMinBarWidth = 48;
// Hour labels stand at least this far apart; between them the hours have no label.
constexpr double kTimelineHourLabelSpacing = 40;

} // namespace

ScheduleTimelineView::ScheduleTimelineView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("schedule_timeline"));
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(static_cast<int>(kLaneHeight));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_placing) {
            m_leftMinute = value / pixelsPerMinute();
        }
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    ToolkitTheme::follow(this, [this] { viewport()->update(); });
}

void ScheduleTimelineView::setDates(const QList<QDate> &dates, MyCalendarView view, bool large)
{
    const bool moved = dates != m_dates || view != m_view;
    m_dates = dates;
    m_view = view;
    m_large = large;
    relayout();
    if (moved) {
        // A new period opens at the current hour when it holds today, else at its working morning.
        const QDateTime now = Clock::instance().now();
        const int today = static_cast<int>(m_dates.indexOf(now.date()));
        if (wholeDays()) {
            scrollToMinute(std::max(0, today - 1) * 1440);
        } else if (today >= 0) {
            scrollToMinute(today * 1440 + std::max(0, now.time().hour() - 1) * 60);
        } else {
            scrollToMinute(8 * 60);
        }
    }
}

void ScheduleTimelineView::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    m_events = events;
    m_index = index;
    relayout();
}

void ScheduleTimelineView::setSetting(const ScheduleSetting &setting)
{
    m_setting = setting;
    viewport()->update();
}

double ScheduleTimelineView::pixelsPerMinute() const
{
    if (wholeDays()) {
        const double days = std::max<qsizetype>(1, m_dates.size());
        return std::max(kTimelineMinDayWidth, viewport()->width() / days) / 1440.0;
    }
    // A single day fills the width when the window is wider than 24 hours at the usual scale; a
    // week shows whole, all of its days side by side.
    if (m_dates.size() > 1) {
        return std::max(1, viewport()->width()) / (m_dates.size() * 1440.0);
    }
    return std::max(kTimelineHourWidth, viewport()->width() / 24.0) / 60.0;
}

int ScheduleTimelineView::shortestMinutes() const
{
    const double width = std::max(kTimelineMinBarWidth, ScheduleTilePainter::readableWidth(ScheduleTilePainter::compactSize()));
    return std::max(kTimelineMinMinutes, static_cast<int>(std::ceil(width / pixelsPerMinute())));
}

int ScheduleTimelineView::hourStep() const
{
    for (int step : { 1, 2, 3, 4, 6, 12 }) {
        if (step * 60 * pixelsPerMinute() >= kTimelineHourLabelSpacing) {
            return step;
        }
    }
    return 24;
}

double ScheduleTimelineView::contentWidth() const
{
    return m_dates.size() * 1440 * pixelsPerMinute();
}

void ScheduleTimelineView::relayout()
{
    m_items = m_events && m_index && !m_dates.isEmpty()
        ? CalendarLayout::layoutTimeline(*m_events, *m_index, m_dates, wholeDays(), shortestMinutes())
        : QList<CalendarLayout::TimelineItem> {};
    m_lanes = 0;
    for (const auto &item : m_items) {
        m_lanes = std::max(m_lanes, item.lane + 1);
    }
    updateScrollBars();
    viewport()->update();
}

void ScheduleTimelineView::updateScrollBars()
{
    const int w = viewport()->width();
    const int h = viewport()->height();
    m_placing = true;
    horizontalScrollBar()->setPageStep(w);
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(contentWidth()) - w));
    horizontalScrollBar()->setValue(static_cast<int>(m_leftMinute * pixelsPerMinute()));
    m_placing = false;
    const int lanesHeight = static_cast<int>(kHeaderHeight + 8 + m_lanes * kLaneHeight + 16);
    verticalScrollBar()->setPageStep(h);
    verticalScrollBar()->setRange(0, std::max(0, lanesHeight - h));
}

void ScheduleTimelineView::scrollToMinute(int minuteFromFirstDay)
{
    // Kept even where the scroll bar cannot reach it yet: a wider range later brings it there.
    m_leftMinute = minuteFromFirstDay;
    m_placing = true;
    horizontalScrollBar()->setValue(static_cast<int>(minuteFromFirstDay * pixelsPerMinute()));
    m_placing = false;
}

void ScheduleTimelineView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scale, and with it the shortest bar, follows the width.
    relayout();
}

QRectF ScheduleTimelineView::shownBarRect(const CalendarLayout::TimelineItem &item) const
{
    // The part in view: a bar that starts before the view (an all-day event seen at its working
    // hours) shows its title at the view's left edge instead of off screen.
    const QRectF bar = barRect(item);
    const double left = std::max(bar.left(), 0.0);
    const double right = std::min(bar.right(), static_cast<double>(viewport()->width()));
    return right > left ? QRectF(left, bar.top(), right - left, bar.height()) : QRectF();
}

QRectF ScheduleTimelineView::barRect(const CalendarLayout::TimelineItem &item) const
{
    const double ppm = pixelsPerMinute();
    const double x = item.from * ppm - horizontalScrollBar()->value();
    const double y = kHeaderHeight + 8 + item.lane * kLaneHeight - verticalScrollBar()->value();
    return QRectF(x, y, std::max(4.0, (item.to - item.from) * ppm), kLaneHeight - 4);
}

void ScheduleTimelineView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    const double ppm = pixelsPerMinute();
    const double scrollX = horizontalScrollBar()->value();
    const double w = viewport()->width();
    const double h = viewport()->height();
    const QDate today = Clock::instance().today();
    p.fillRect(viewport()->rect(), ToolkitTheme::color(s.surface));

    // The bars under the header, clipped to the area below it.
    p.save();
    p.setClipRect(QRectF(0, kHeaderHeight, w, h - kHeaderHeight));
    const double unit = wholeDays() ? 1440 : 60 * hourStep();
    const qint64 firstUnit = static_cast<qint64>(scrollX / (unit * ppm));
    const qint64 units = m_dates.size() * 1440 / static_cast<qint64>(unit);
    for (qint64 u = firstUnit; u <= units; ++u) {
        const double x = u * unit * ppm - scrollX;
        if (x > w) {
            break;
        }
        const bool dayEdge = static_cast<qint64>(u * unit) % 1440 == 0;
        p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, dayEdge ? 0.9 : 0.4), 1));
        p.drawLine(QPointF(x + 0.5, kHeaderHeight), QPointF(x + 0.5, h));
    }
    // Today's column is tinted; on an hour axis the current moment is a line.
    const int todayIndex = static_cast<int>(m_dates.indexOf(today));
    if (todayIndex >= 0) {
        const double x0 = todayIndex * 1440 * ppm - scrollX;
        p.fillRect(QRectF(x0, kHeaderHeight, 1440 * ppm, h - kHeaderHeight),
            ToolkitTheme::color(s.primaryContainer, 0.25));
        if (!wholeDays()) {
            const QTime now = Clock::instance().now().time();
            const double x = x0 + (now.hour() * 60 + now.minute()) * ppm;
            p.setPen(QPen(ToolkitTheme::color(s.error), 1.5));
            p.drawLine(QPointF(x, kHeaderHeight), QPointF(x, h));
        }
    }
    if (m_events) {
        const QRectF visible(0, kHeaderHeight, w, h - kHeaderHeight);
        for (const auto &item : m_items) {
            const QRectF bar = barRect(item);
            if (bar.intersects(visible)) {
                const QRectF shown = shownBarRect(item);
                ScheduleTilePainter::paintTile(p, shown, m_events->at(item.event),
                    ScheduleTilePainter::compactSize(), m_view, m_large, m_setting,
                    item.continuesBefore || shown.left() > bar.left(),
                    item.continuesAfter || shown.right() < bar.right());
            }
        }
    }
    p.restore();

    // The header: days on the first line, hours (or weekdays in the month) on the second.
    p.fillRect(QRectF(0, 0, w, kHeaderHeight), ToolkitTheme::color(s.surfaceContainerLow));
    const QFont dayFont = ToolkitTheme::font(theme.labelLarge);
    const QFont hourFont = ToolkitTheme::font(theme.labelSmall);
    for (int i = 0; i < m_dates.size(); ++i) {
        const double x0 = i * 1440 * ppm - scrollX;
        const double dayWidth = 1440 * ppm;
        if (x0 > w || x0 + dayWidth < 0) {
            continue;
        }
        const QDate &d = m_dates.at(i);
        const bool isToday = d == today;
        const QColor ink = ToolkitTheme::color(s.onSurface);
        if (wholeDays()) {
            const QString number = QString::number(d.day());
            const double numberWidth = ScheduleTilePainter::dayHeadingWidth(number, dayFont);
            ScheduleTilePainter::paintDayHeading(p,
                QRectF(x0 + (dayWidth - numberWidth) / 2, 4, numberWidth, 26), number, dayFont, isToday, ink,
                s.surfaceContainerLow);
            p.setFont(hourFont);
            p.setPen(ToolkitTheme::color(isToday ? theme.paint.accentText : s.onSurfaceVariant));
            p.drawText(QRectF(x0, 30, dayWidth, 22), Qt::AlignCenter,
                QStringLiteral("周") + CalendarUtil::weekdayChar(d.dayOfWeek()));
            continue;
        }
        // The longest wording of the day that fits its width (a week in a narrow window has under
        // a hundred pixels a day), kept in view while any of the day's hours is, inside the day.
        const QString weekday = QStringLiteral("周") + CalendarUtil::weekdayChar(d.dayOfWeek());
        const QString wordings[] = {
            QStringLiteral("%1月%2日 %3").arg(d.month()).arg(d.day()).arg(weekday),
            QStringLiteral("%1日 %2").arg(d.day()).arg(weekday),
            QStringLiteral("%1日").arg(d.day()),
            QString::number(d.day()),
        };
        QString label = wordings[std::size(wordings) - 1];
        for (const QString &wording : wordings) {
            if (ScheduleTilePainter::dayHeadingWidth(wording, dayFont) <= dayWidth - 8) {
                label = wording;
                break;
            }
        }
        const double labelWidth = ScheduleTilePainter::dayHeadingWidth(label, dayFont);
        const double labelX = std::max(x0 + 4, std::min(4.0, x0 + dayWidth - labelWidth - 4));
        ScheduleTilePainter::paintDayHeading(
            p, QRectF(labelX, 4, labelWidth, 26), label, dayFont, isToday, ink, s.surfaceContainerLow);
        p.setFont(hourFont);
        p.setPen(ToolkitTheme::color(s.onSurfaceVariant));
        const int step = hourStep();
        for (int hour = 0; hour < 24; hour += step) {
            const double x = x0 + hour * 60 * ppm;
            if (x > w || x + step * 60 * ppm < 0) {
                continue;
            }
            p.drawText(QRectF(x + 4, 30, step * 60 * ppm - 4, 22), Qt::AlignVCenter | Qt::AlignLeft,
                QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
        }
    }
    p.setPen(QPen(ToolkitTheme::color(s.outlineVariant, 0.8), 1));
    p.drawLine(QPointF(0, kHeaderHeight - 0.5), QPointF(w, kHeaderHeight - 0.5));
    if (m_items.isEmpty()) {
        p.setFont(ToolkitTheme::font(theme.bodyMedium));
        p.setPen(ToolkitTheme::color(theme.paint.hint));
        p.drawText(QRectF(0, kHeaderHeight, w, std::min(160.0, h - kHeaderHeight)), Qt::AlignCenter,
            QStringLiteral("这段时间没有日程"));
    }
}

void ScheduleTimelineView::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (event->button() != Qt::LeftButton || m_dates.isEmpty()) {
        return;
    }
    const double ppm = pixelsPerMinute();
    const double x = pos.x() + horizontalScrollBar()->value();
    const auto at = CalendarLayout::timelineTimeAt(
        m_dates.first(), static_cast<int>(m_dates.size()), ppm, x, wholeDays() ? 1440 : 60);
    if (!at) {
        return;
    }
    if (pos.y() < kHeaderHeight) {
        Q_EMIT dateTapped(localDateOf(*at));
        return;
    }
    for (const auto &item : m_items) {
        if (barRect(item).contains(pos)) {
            Q_EMIT eventTapped(item.event);
            return;
        }
    }
    Q_EMIT slotTapped(toDateTime(*at));
}

} // namespace tarnwick
