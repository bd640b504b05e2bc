/*
 * Paints a scrolling agenda of several months from a flat list of month, week and day rows.
 * relayout() builds that list from the month, the events and the week start, with positions in
 * content coordinates, and sets the scroll range from the total height. Painting and hit testing
 * walk the same rows and apply the scroll bar's value. The events stay with the caller: rows hold
 * only positions in that list, so a new list has to come in through setEvents(), which rebuilds
 * them.
 */
#include "ui/schedule/ScheduleAgendaView.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/GenerateUtil.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tarnwick {

namespace {

constexpr double kAgendaMonthHeight = 88;
constexpr double kAgendaWeekHeight = 34;
constexpr double kAgendaDayColumn = 64;

} // namespace

ScheduleAgendaView::ScheduleAgendaView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("schedule_agenda"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(static_cast<int>(kEventHeight));
    // Rows are painted at their offset from the bar's value, so each scroll step needs a repaint.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    ToolkitTheme::follow(this, [this] { viewport()->update(); });
}

// Any day of the month will do, as it is reduced to the first. Calling again with the same month
// rebuilds the rows but leaves the scroll position to the user.
void ScheduleAgendaView::setMonth(const QDate &month, bool large)
{
    const QDate first(month.year(), month.month(), 1);
    const bool moved = first != m_month;
    m_month = first;
    m_large = large;
    relayout();
    if (moved) {
        // Opens at today's week when it is listed.
        const QDate today = Clock::instance().today();
        // Stays 0, the top, when no listed week holds today. A week shared by two months has a row
        // under both, and the first one wins.
        double y = 0;
        for (const Row &r : m_rows) {
            if (r.kind == Row::week && r.date <= today && today < r.date.addDays(7)) {
                y = r.top;
                break;
            }
        }
        // Has to follow relayout(): the bar clamps the value to its range, which would still be
        // that of the former month.
        verticalScrollBar()->setValue(static_cast<int>(y));
    }
}

void ScheduleAgendaView::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    // The pointers are kept, not the data, so list and index must stay alive and unchanged while
    // shown. With either one null, the month and week rows remain and the day rows go.
    m_events = events;
    m_index = index;
    relayout();
}

void ScheduleAgendaView::setSetting(const ScheduleSetting &setting)
{
    // The week start is the only setting the rows depend on. The others reach just the painting,
    // so a repaint is enough for them.
    const bool weekMoved = setting.startFrom != m_setting.startFrom;
    m_setting = setting;
    if (weekMoved) {
        relayout();
    }
    viewport()->update();
}

// The colour is picked the first time a month is painted and found again afterwards by the month's
// first day.
QColor ScheduleAgendaView::monthColor(const QDate &month)
{
    auto it = m_monthColors.find(month);
    if (it == m_monthColors.end()) {
        it = m_monthColors.insert(month, GenerateUtil::generateCategoryColor());
    }
    return it.value();
}

// Walks months, their weeks and the weeks' days from top to bottom, with y as the running height.
// The rows therefore come out sorted by position without gaps, which paintEvent() relies on to
// stop early.
void ScheduleAgendaView::relayout()
{
    m_rows.clear();
    double y = 0;
    if (m_month.isValid()) {
        // The end is exclusive: from June, six months end at 1 December and November is the last
        // one listed.
        const QDate end = m_month.addMonths(kMonths);
        for (QDate month = m_month; month < end; month = month.addMonths(1)) {
            m_rows.append(Row { Row::month, month, y, kAgendaMonthHeight, {} });
            y += kAgendaMonthHeight;
            const QDate next = month.addMonths(1);
            // The first week may begin in the month before. With weeks from Monday, 29 April to 5
            // May 2024 is listed under both months: April's copy holds the 29th and 30th, May's
            // the 1st to the 5th.
            QDate week = CalendarUtil::getWeekStart(month, m_setting.startFrom);
            for (; week < next; week = week.addDays(7)) {
                m_rows.append(Row { Row::week, week, y, kAgendaWeekHeight, {} });
                y += kAgendaWeekHeight;
                for (int i = 0; i < 7; ++i) {
                    const QDate day = week.addDays(i);
                    if (day < month || day >= next || !m_events || !m_index) {
                        continue;
                    }
                    QList<int> list;
                    for (int e : m_index->value(day)) {
                        // A span is listed on its first day and again on the first of a month it
                        // runs into, so one from 28 April to 3 May shows on 28 April and on 1 May.
                        // Without the second case it would be missing from an agenda opened at
                        // May.
                        if (m_events->at(e).startDate() == day || day == month) {
                            list.append(e);
                        }
                    }
                    if (list.isEmpty()) {
                        continue;
                    }
                    // At least as tall as the day's number and weekday.
                    const double h = std::max(list.size() * kEventHeight + 8, 56.0);
                    m_rows.append(Row { Row::day, day, y, h, list });
                    y += h;
                }
            }
        }
    }
    m_contentHeight = y + 24;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content of 1000 in a viewport of 600 scrolls from 0 to 400; content that fits gives a range
    // of 0.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(m_contentHeight) - viewport()->height()));
    viewport()->update();
}

void ScheduleAgendaView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Row heights do not depend on the viewport's size, so only the scroll range is renewed, not
    // the rows.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(m_contentHeight) - viewport()->height()));
}

// Tiles repeat every 36 px but are 32 tall, which leaves 4 between them. With the row at 500 and
// the bar at 450, tile 2 starts at 500 - 450 + 4 + 72 = 126. Painting and presses both use this,
// so a tile is hit where it is seen.
QRectF ScheduleAgendaView::tileRect(const Row &row, int k) const
{
    const double y = row.top - verticalScrollBar()->value() + 4 + k * kEventHeight;
    return QRectF(kAgendaDayColumn + 8, y, viewport()->width() - kAgendaDayColumn - 24, kEventHeight - 4);
}

void ScheduleAgendaView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    const double scrollY = verticalScrollBar()->value();
    const double w = viewport()->width();
    const double h = viewport()->height();
    const QDate today = Clock::instance().today();
    p.fillRect(viewport()->rect(), ToolkitTheme::color(s.surface));
    for (const Row &row : m_rows) {
        const double top = row.top - scrollY;
        if (top + row.height < 0) {
            continue;
        }
        // Rows are sorted by position, so nothing after this one can be in view.
        if (top > h) {
            break;
        }
        switch (row.kind) {
        case Row::month: {
            const QRectF box(16, top + 12, w - 32, row.height - 20);
            const QColor fill = monthColor(row.date);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(box, 12, 12);
            p.setFont(ToolkitTheme::font(theme.headlineMedium));
            p.setPen(ColorUtil::getFgColor(fill, ToolkitTheme::color(s.surface)));
            p.drawText(box.adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
                CalendarUtil::getCurrentTitle(
                    row.date, MyCalendarView::schedule, m_setting.startFrom, today));
            break;
        }
        case Row::week: {
            // The line names all seven days, even where some of them belong to the neighbouring
            // month.
            const QDate end = row.date.addDays(6);
            p.setFont(ToolkitTheme::font(theme.labelLarge));
            p.setPen(ToolkitTheme::color(s.onSurfaceVariant));
            p.drawText(QRectF(kAgendaDayColumn + 8, top, w - kAgendaDayColumn - 24, row.height),
                Qt::AlignVCenter | Qt::AlignLeft,
                row.date.toString(QStringLiteral("MM月dd日")) + QStringLiteral(" - ")
                    + end.toString(QStringLiteral("MM月dd日")));
            break;
        }
        case Row::day: {
            const bool isToday = row.date == today;
            const QRectF number(8, top + 4, kAgendaDayColumn - 16, 30);
            if (isToday) {
                p.setPen(Qt::NoPen);
                p.setBrush(ToolkitTheme::color(s.primary));
                const double d = 30;
                p.drawEllipse(QRectF(number.center().x() - d / 2, number.top(), d, d));
            }
            p.setFont(ToolkitTheme::font(theme.titleMedium));
            p.setPen(ToolkitTheme::color(isToday ? s.onPrimary : s.onSurface));
            p.drawText(number, Qt::AlignCenter, QString::number(row.date.day()));
            p.setFont(ToolkitTheme::font(theme.labelSmall));
            p.setPen(ToolkitTheme::color(s.onSurfaceVariant));
            p.drawText(QRectF(8, top + 34, kAgendaDayColumn - 16, 16), Qt::AlignCenter,
                QStringLiteral("周") + CalendarUtil::weekdayChar(row.date.dayOfWeek()));
            for (int k = 0; k < row.events.size(); ++k) {
                // m_events needs no null check, as day rows are only made when a list is set.
                ScheduleTilePainter::paintTile(p, tileRect(row, k), m_events->at(row.events.at(k)),
                    ScheduleTilePainter::listSize(), MyCalendarView::schedule, m_large, m_setting);
            }
            break;
        }
        }
    }
    if (m_rows.isEmpty()) {
        p.setFont(ToolkitTheme::font(theme.bodyMedium));
        p.setPen(ToolkitTheme::color(theme.paint.hint));
        p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("这段时间没有日程"));
    }
}

void ScheduleAgendaView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF pos = event->position();
    // Rows are found in content coordinates, hence the added scroll value, while tileRect() is
    // already in viewport coordinates and is compared with the plain position.
    const double y = pos.y() + verticalScrollBar()->value();
    for (const Row &row : m_rows) {
        // The lower edge is excluded, so a press on the border of two rows belongs to the lower
        // one. Month and week rows do not react.
        if (row.kind != Row::day || y < row.top || y >= row.top + row.height) {
            continue;
        }
        for (int k = 0; k < row.events.size(); ++k) {
            if (tileRect(row, k).contains(pos)) {
                Q_EMIT eventTapped(row.events.at(k));
                return;
            }
        }
        // Beside the tiles, a press anywhere in the row stands for the day itself.
        Q_EMIT dateTapped(row.date);
        return;
    }
}

} // namespace tarnwick
