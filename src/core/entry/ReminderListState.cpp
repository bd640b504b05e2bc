/*
 * Keeps a reminder selection in milliseconds and builds the list's rows from it on request.
 * Presets and the opening selection are fixed at construction; the toggle, add and custom methods
 * change only m_selected, and the next rows() call reflects that.
 */
#include "core/entry/ReminderListState.h"

#include <algorithm>

namespace tarnwick {

ReminderListState::ReminderListState(
    TodoNoticeType type, bool strongReminder, QList<qint64> selected, const QDateTime &now)
    : m_type(type)
    , m_strongReminder(strongReminder)
    , m_selected(std::move(selected))
    , m_openedWith(m_selected)
    , m_presets(ReminderValue::presets(type, now))
{
}

QList<ReminderListState::Row> ReminderListState::rows() const
{
    using Kind = Row::Kind;
    QList<Row> rows;
    rows.append({ Kind::none, QStringLiteral("不提醒"), {}, 0, m_selected.isEmpty() });
    QList<qint64> values = m_presets;
    // Selected values outside the presets get rows too, otherwise they could not be switched off.
    for (qint64 v : m_selected) {
        if (!values.contains(v)) {
            values.append(v);
        }
    }
    std::sort(values.begin(), values.end());
    for (qint64 v : values) {
        rows.append({ Kind::value, ReminderValue::valueRow(v, m_type), {}, v, m_selected.contains(v) });
    }
    rows.append({ Kind::custom, QStringLiteral("自定义"), {}, 0, false });
    // Uses the opening selection, so ticking rows does not change what is asked for here.
    const QList<qint64> recent = ReminderValue::recentlyUsed(m_type, m_openedWith);
    if (!recent.isEmpty()) {
        rows.append({ Kind::recentHeading, QStringLiteral("最近使用"), {}, 0, false });
        for (qint64 v : recent) {
            rows.append({ Kind::recent, ReminderValue::recentRow(v, m_type), {}, v, false });
        }
    }
    rows.append({ Kind::strong, QStringLiteral("强提醒"), QStringLiteral("每分钟提醒一次，直到完成或延后"), 0,
        m_strongReminder });
    return rows;
}

void ReminderListState::selectNone()
{
    m_selected.clear();
}

void ReminderListState::toggleValue(qint64 value)
{
    // Zero removed means the value was not selected.
    if (m_selected.removeAll(value) == 0) {
        m_selected.append(value);
    }
}

void ReminderListState::addRecent(qint64 value)
{
    if (!m_selected.contains(value)) {
        m_selected.append(value);
    }
}

QCoro::Task<void> ReminderListState::confirmCustom(qint64 minutes)
{
    // Minutes to milliseconds: 1 day, 2 hours and 5 minutes are 1565 minutes, or 93900000.
    const qint64 value = minutes * 60000;
    addRecent(value);
    co_await ReminderValue::rememberCustom(m_type, value);
}

} // namespace tarnwick
