#include "ui/schedule/GridWeekWidget.h"

#include "core/base/Clock.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "ui/schedule/ScheduleRowTicks.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/schedule/WeekSummaryCell.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

namespace {

constexpr double kGridGap = 8;
constexpr double kGridTitleHeight = 34;
constexpr double kGridRowHeight = 26;

} // namespace

GridWeekWidget::GridWeekWidget(QWidget *parent)
    : QWidget(parent)
    , m_ticks(new ScheduleRowTicks(nullptr, this))
    , m_summaryCell(new WeekSummaryCell(this))
{
    setObjectName(QStringLiteral("grid_week"));
    ToolkitTheme::follow(this, [this] { update(); });
}

void GridWeekWidget::setWeek(const QDate &weekStart)
{
    if (weekStart != m_weekStart) {
        std::fill(std::begin(m_scroll), std::end(m_scroll), 0.0);
    }
    m_weekStart = weekStart;
    m_summaryCell->setWeek(weekStart);
    update();
}

void GridWeekWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampScroll();
    m_summaryCell->setGeometry(cardRect(7).adjusted(12, kGridTitleHeight, -8, -8).toRect());
}

void GridWeekWidget::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    m_events = events;
    m_index = index;
    m_ticks->setList(events);
    clampScroll();
    update();
}

void GridWeekWidget::setSetting(const ScheduleSetting &setting)
{
    m_setting = setting;
    update();
}

QRectF GridWeekWidget::cardRect(int i) const
{
    const double w = (width() - 3 * kGridGap) / 2;
    const double h = (height() - 5 * kGridGap) / 4;
    return QRectF(kGridGap + (i % 2) * (w + kGridGap), kGridGap + (i / 2) * (h + kGridGap), w, h);
}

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

QList<int> GridWeekWidget::eventsOfDay(int day) const
{
    QList<int> out;
    if (!m_events || !m_index) {
        return out;
    }
    const QDate date = m_weekStart.addDays(day);
    for (int e : m_index->value(date)) {
        // A span shows on its first day only.
        if (m_events->at(e).startDate() == date) {
            out.append(e);
        }
    }
    // In the order of the selected day's list: a repeat occurrence by its own time.
    return ScheduleEventSortUtil::sortIndices(*m_events, std::move(out), m_setting);
}

QRectF GridWeekWidget::bodyRect(int day) const
{
    return cardRect(day).adjusted(8, kGridTitleHeight, -8, -6);
}

double GridWeekWidget::maxScroll(int day) const
{
    return std::max(0.0, eventsOfDay(day).size() * kGridRowHeight - bodyRect(day).height());
}

QList<std::pair<QRectF, int>> GridWeekWidget::rowsOf(int day) const
{
    // Laid out from the current events at each use, so a press between a change of the events
    // and the next paint meets the rows as they are now.
    QList<std::pair<QRectF, int>> out;
    const QRectF body = bodyRect(day);
    const QList<int> list = eventsOfDay(day);
    for (int k = 0; k < list.size(); ++k) {
        const QRectF row(body.left(), body.top() + k * kGridRowHeight - m_scroll[day], body.width(),
            kGridRowHeight - 2);
        if (row.intersects(body)) {
            out.append({ row, list.at(k) });
        }
    }
    return out;
}

double GridWeekWidget::scrollOf(int day) const
{
    return day >= 0 && day < 7 ? m_scroll[day] : 0;
}

QRectF GridWeekWidget::rowRect(int event) const
{
    for (int day = 0; day < 7; ++day) {
        for (const auto &[rect, e] : rowsOf(day)) {
            if (e == event) {
                return rect;
            }
        }
    }
    return {};
}

void GridWeekWidget::clampScroll()
{
    for (int day = 0; day < 7; ++day) {
        m_scroll[day] = std::clamp(m_scroll[day], 0.0, maxScroll(day));
    }
}

bool GridWeekWidget::scrollDay(int day, double by)
{
    const double before = m_scroll[day];
    m_scroll[day] = std::clamp(before + by, 0.0, maxScroll(day));
    if (m_scroll[day] == before) {
        return false;
    }
    update();
    return true;
}

void GridWeekWidget::wheelEvent(QWheelEvent *event)
{
    const QPointF pos = event->position();
    for (int day = 0; day < 7; ++day) {
        if (bodyRect(day).contains(pos)) {
            // A wheel notch moves three rows; a touchpad moves by its pixels.
            const double by = !event->pixelDelta().isNull() ? -event->pixelDelta().y()
                                                            : -event->angleDelta().y() / 120.0 * 3 * kGridRowHeight;
            if (scrollDay(day, by)) {
                event->accept();
                return;
            }
            break;
        }
    }
    event->ignore();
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
    for (int i = 0; i < 8; ++i) {
        const QRectF card = cardRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.surfaceContainerLow));
        p.drawRoundedRect(card, 12, 12);
        const QRectF title(card.left() + 12, card.top(), card.width() - 56, kGridTitleHeight);
        p.setFont(titleFont);
        if (i == 7) {
            p.setPen(ToolkitTheme::color(s.onSurface));
            p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("周总结"));
            p.drawPixmap(addButtonRect(i).adjusted(5, 5, -5, -5).topLeft(),
                IconUtil::pixmap(QStringLiteral("edit"), ToolkitTheme::color(s.onSurfaceVariant), 18,
                    devicePixelRatioF()));
            continue;
        }
        const QDate date = m_weekStart.addDays(i);
        const bool isToday = date == today;
        p.setPen(ToolkitTheme::color(isToday ? theme.paint.accentText : s.onSurface));
        p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("周") + CalendarUtil::weekdayChar(date.dayOfWeek()) + QStringLiteral(" / ")
                + QString::number(date.day()));
        p.drawPixmap(addButtonRect(i).adjusted(5, 5, -5, -5).topLeft(),
            IconUtil::pixmap(
                QStringLiteral("add"), ToolkitTheme::color(s.onSurfaceVariant), 18, devicePixelRatioF()));
        const QRectF body = bodyRect(i);
        if (eventsOfDay(i).isEmpty()) {
            p.setFont(hintFont);
            p.setPen(ToolkitTheme::color(theme.paint.hint));
            p.drawText(body, Qt::AlignCenter, QStringLiteral("无任务"));
            continue;
        }
        // The rows scroll inside the card's body; a thin bar shows where, when they do not fit.
        p.save();
        p.setClipRect(body);
        for (const auto &[row, e] : rowsOf(i)) {
            const Todo shown = m_ticks->shownTodo(m_events->at(e));
            ScheduleTilePainter::paintEventRow(p, row, m_events->at(e), devicePixelRatioF(), &shown);
        }
        p.restore();
        const double most = maxScroll(i);
        if (most > 0) {
            const double content = body.height() + most;
            const double length = std::max(16.0, body.height() * body.height() / content);
            const double top = body.top() + (body.height() - length) * m_scroll[i] / most;
            p.setPen(Qt::NoPen);
            p.setBrush(ToolkitTheme::color(s.onSurfaceVariant, 0.4));
            p.drawRoundedRect(QRectF(card.right() - 5, top, 3, length), 1.5, 1.5);
        }
    }
}

void GridWeekWidget::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    for (int day = 0; day < 7; ++day) {
        if (!bodyRect(day).contains(pos)) {
            continue;
        }
        for (const auto &[row, e] : rowsOf(day)) {
            if (ScheduleTilePainter::rowBoxRect(row).adjusted(-4, -4, 4, 4).contains(pos) && m_ticks->tapBox(e)) {
                return;
            }
            if (row.contains(pos)) {
                Q_EMIT eventTapped(e);
                return;
            }
        }
    }
    for (int i = 0; i < 8; ++i) {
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
