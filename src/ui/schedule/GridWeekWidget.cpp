/*
 * Lays out a week as eight painted cards, seven days and a summary, with child widgets over their
 * bodies. Every position derives from cardRect(), which painting, child placement and hit testing
 * share, so they stay in step when the size changes. The event list and its date index are
 * borrowed pointers. Whenever they or the week change, fillDays() picks each day's events through
 * eventsOfDay() and copies them into that day's rows. Presses that reach the cards themselves
 * leave as signals carrying a date.
 */
#include "ui/schedule/GridWeekWidget.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "ui/schedule/ScheduleEventList.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/schedule/WeekSummaryCell.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {

constexpr double kGridGap = 8;
constexpr double kGridTitleHeight = 34;
constexpr int kGridIconSize = 18;

// A day card's rows: the small task rows on the card's own surface, without category, swipe
// panes or sub-tasks.
TaskItemOptions dayCardRows()
{
    TaskItemOptions options;
    options.itemType = TaskItemWidgetType::small;
    options.showCategory = false;
    options.showTomatoIcon = false;
    options.slidable = false;
    options.showSub = false;
    options.showDate = false;
    // Lets the card painted underneath show through the rows.
    options.color = QColor(Qt::transparent);
    return options;
}

} // namespace

GridWeekWidget::GridWeekWidget(QWidget *parent)
    : QWidget(parent)
    , m_summaryCell(new WeekSummaryCell(this))
{
    setObjectName(QStringLiteral("grid_week"));
    for (int day = 0; day < 7; ++day) {
        auto *rows = new ScheduleEventList(QStringLiteral("grid_week_item_"), dayCardRows(), QMargins(0, 0, 0, 4), this);
        rows->setObjectName(QStringLiteral("grid_week_day_%1").arg(day));
        // Rows stay hidden until their day has events; until then the card below shows its hint
        // and takes the presses.
        rows->hide();
        m_days.at(day) = rows;
    }
    ToolkitTheme::follow(this, [this] { update(); });
}

void GridWeekWidget::setWeek(const QDate &weekStart)
{
    const bool moved = weekStart != m_weekStart;
    // Must be set before fillDays(), which works out each card's date from it. The same week again
    // keeps the rows as they are, since new events come in through setEvents().
    m_weekStart = weekStart;
    m_summaryCell->setWeek(weekStart);
    if (moved) {
        fillDays();
    }
    update();
}

void GridWeekWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are painted from the current size, but the child widgets keep their old geometry
    // unless they are moved here.
    placeChildren();
}

void GridWeekWidget::placeChildren()
{
    for (int day = 0; day < 7; ++day) {
        m_days.at(day)->setGeometry(bodyRect(day).toRect());
    }
    m_summaryCell->setGeometry(cardRect(7).adjusted(12, kGridTitleHeight, -8, -8).toRect());
}

void GridWeekWidget::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    // Only the pointers are kept, so list and index must outlive their use here or be replaced by
    // another call. They belong together: the index holds positions in this very list.
    m_events = events;
    m_index = index;
    fillDays();
    update();
}

// Refills all seven days. Without a list each day gets an empty one, which clears rows left from
// before and hides them.
void GridWeekWidget::fillDays()
{
    for (int day = 0; day < 7; ++day) {
        MyEventList events;
        if (m_events) {
            for (int e : eventsOfDay(day)) {
                events.append(m_events->at(e));
            }
        }
        ScheduleEventList *rows = m_days.at(day);
        rows->setEvents(std::move(events));
        rows->setVisible(!rows->events().isEmpty());
    }
}

// Cards run row by row, even numbers on the left. Two columns need three gaps and four rows need
// five. At 424 × 440 a card is 200 × 100, and card 5 (column 1, row 2) starts at x = 8 + 208 =
// 216, y = 8 + 2 × 108 = 224.
QRectF GridWeekWidget::cardRect(int i) const
{
    const double w = (width() - 3 * kGridGap) / 2;
    const double h = (height() - 5 * kGridGap) / 4;
    return QRectF(kGridGap + (i % 2) * (w + kGridGap), kGridGap + (i / 2) * (h + kGridGap), w, h);
}

// Stops 40 px short of the card's right edge, while the add button begins 36 px from it, so the
// two areas do not overlap.
QRectF GridWeekWidget::titleRect(int day) const
{
    const QRectF c = cardRect(day);
    return QRectF(c.left(), c.top(), c.width() - 40, kGridTitleHeight);
}

QRectF GridWeekWidget::addButtonRect(int day) const
{
    const QRectF c = cardRect(day);
    return QRectF(c.right() - 36, c.top() + 3, 28, 28);
}

// Returns positions in the event list, not events. Empty while list or index is missing.
QList<int> GridWeekWidget::eventsOfDay(int day) const
{
    QList<int> out;
    if (!m_events || !m_index) {
        return out;
    }
    const QDate date = m_weekStart.addDays(day);
    // The index lists a day's events in the event list's order, which the settings already
    // decided: a task of an earlier day's series keeps its series' place before the day's own.
    for (int e : m_index->value(date)) {
        // A span shows on its first day only.
        if (m_events->at(e).startDate() == date) {
            out.append(e);
        }
    }
    return out;
}

QRectF GridWeekWidget::bodyRect(int day) const
{
    return cardRect(day).adjusted(4, kGridTitleHeight, -4, -6);
}

void GridWeekWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    const QDate today = Clock::instance().today();
    const QFont titleFont = ToolkitTheme::font(theme.titleSmall);
    const QFont hintFont = ToolkitTheme::font(theme.bodySmall);
    const QColor iconColor = ToolkitTheme::color(s.onSurfaceVariant);
    for (int i = 0; i < 8; ++i) {
        const QRectF card = cardRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.surfaceContainerLow));
        p.drawRoundedRect(card, 12, 12);
        // In a card 200 wide this runs from 12 to 156. The day heading widens it by 6 on both
        // sides, to 162, and so still ends before the button at 164.
        QRectF title(card.left() + 12, card.top(), card.width() - 56, kGridTitleHeight);
        p.setFont(titleFont);
        if (i == 7) {
            // The summary's icon, then its title.
            const QPixmap icon = IconUtil::pixmap(
                QStringLiteral("ic_summary"), ToolkitTheme::color(theme.paint.accentIcon), kGridIconSize,
                devicePixelRatioF());
            p.drawPixmap(QPointF(title.left(), title.center().y() - kGridIconSize / 2.0), icon);
            title.setLeft(title.left() + kGridIconSize + 6);
            p.setPen(ToolkitTheme::color(s.onSurface));
            p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("周总结"));
            // Taking 5 px off each side of the 28 px button leaves 18, the icon's size, so the
            // icon sits centred.
            p.drawPixmap(addButtonRect(i).adjusted(5, 5, -5, -5).topLeft(),
                IconUtil::pixmap(QStringLiteral("edit"), iconColor, kGridIconSize, devicePixelRatioF()));
            continue;
        }
        const QDate date = m_weekStart.addDays(i);
        // The heading's text starts where the summary's icon does, today's pill round it.
        ScheduleTilePainter::paintDayHeading(p, title.adjusted(-6, 0, 6, 0),
            QStringLiteral("周") + CalendarUtil::weekdayChar(date.dayOfWeek()) + QStringLiteral(" / ")
                + QString::number(date.day()),
            titleFont, date == today, ToolkitTheme::color(s.onSurface), s.surfaceContainerLow);
        p.drawPixmap(addButtonRect(i).adjusted(5, 5, -5, -5).topLeft(),
            IconUtil::pixmap(QStringLiteral("add"), iconColor, kGridIconSize, devicePixelRatioF()));
        // The day's rows are hidden in this case, so the hint has the body to itself.
        if (m_days.at(i)->events().isEmpty()) {
            p.setFont(hintFont);
            p.setPen(ToolkitTheme::color(theme.paint.hint));
            p.drawText(bodyRect(i), Qt::AlignCenter, QStringLiteral("无任务"));
        }
    }
}

void GridWeekWidget::mousePressEvent(QMouseEvent *event)
{
    // The rows take their own presses (a tap opens the task, the box completes it, the right
    // button opens the row's menu); the card answers only the left button.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF pos = event->position();
    for (int i = 0; i < 8; ++i) {
        // The button is tested before the card, because a press on it lies inside the card too and
        // would open the day instead. For the summary the whole card counts, so card 7 never gets
        // to the date test below, and a press in the gaps between cards matches nothing.
        if (addButtonRect(i).contains(pos) || (i == 7 && cardRect(i).contains(pos))) {
            if (i == 7) {
                Q_EMIT summaryTapped(m_weekStart);
            } else {
                Q_EMIT addTapped(m_weekStart.addDays(i));
            }
            return;
        }
        if (titleRect(i).contains(pos) || (i < 7 && cardRect(i).contains(pos))) {
            Q_EMIT dateTitleTapped(m_weekStart.addDays(i));
            return;
        }
    }
}

} // namespace tarnwick
