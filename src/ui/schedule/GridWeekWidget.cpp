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
    m_weekStart = weekStart;
    m_summaryCell->setWeek(weekStart);
    update();
}

void GridWeekWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_summaryCell->setGeometry(cardRect(7).adjusted(12, kGridTitleHeight, -8, -8).toRect());
}

void GridWeekWidget::setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index)
{
    m_events = events;
    m_index = index;
    m_ticks->setList(events);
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
    return out;
}

QRectF GridWeekWidget::rowRect(int event) const
{
    for (const auto &hit : m_rowHits) {
        if (hit.second == event) {
            return hit.first;
        }
    }
    return {};
}

void GridWeekWidget::paintEvent(QPaintEvent *)
{
    m_rowHits.clear();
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
        const QList<int> list = eventsOfDay(i);
        const QRectF body = card.adjusted(8, kGridTitleHeight, -8, -6);
        if (list.isEmpty()) {
            p.setFont(hintFont);
            p.setPen(ToolkitTheme::color(theme.paint.hint));
            p.drawText(body, Qt::AlignCenter, QStringLiteral("无任务"));
            continue;
        }
        const int fit = std::max(1, static_cast<int>(body.height() / kGridRowHeight));
        const int shown = static_cast<int>(list.size() > fit ? fit - 1 : list.size());
        for (int k = 0; k < shown; ++k) {
            const MyEvent &e = m_events->at(list.at(k));
            const QRectF row(body.left(), body.top() + k * kGridRowHeight, body.width(), kGridRowHeight - 2);
            const Todo shown = m_ticks->shownTodo(e);
            ScheduleTilePainter::paintEventRow(p, row, e, devicePixelRatioF(), &shown);
            m_rowHits.append({ row, list.at(k) });
        }
        if (shown < list.size()) {
            p.setFont(hintFont);
            p.setPen(ToolkitTheme::color(theme.paint.textVariant));
            p.drawText(QRectF(body.left() + 22, body.top() + shown * kGridRowHeight, body.width() - 22,
                           kGridRowHeight),
                Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("还有 %1 项").arg(list.size() - shown));
        }
    }
}

void GridWeekWidget::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    for (const auto &hit : m_rowHits) {
        if (ScheduleTilePainter::rowBoxRect(hit.first).adjusted(-4, -4, 4, 4).contains(pos)
            && m_ticks->tapBox(hit.second)) {
            return;
        }
        if (hit.first.contains(pos)) {
            Q_EMIT eventTapped(hit.second);
            return;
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
