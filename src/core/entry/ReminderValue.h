#pragma once

#include "core/entry/TodoNoticeType.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tarnwick {

// One reminder value of a task (milliseconds; see `TodoNoticeType` for its two readings), how the
// application words it, and the recently used custom values kept in the settings store.
class ReminderValue
{
public:
    static inline const QString kRecentDateTimeKey = QStringLiteral("notice_recently_used_date_time");
    static inline const QString kRecentDateKey = QStringLiteral("notice_recently_used_time");
    static const QString &recentKey(TodoNoticeType type);

    // 提前1小时30分钟 / 准时 for a start time; 提前1天 / 当天 for a date.
    static QString summaryItem(qint64 value, TodoNoticeType type);
    // A row of the reminder list: as the summary item for a start time; 提前 1 天（01:00） /
    // 当天（09:00） for a date.
    static QString valueRow(qint64 value, TodoNoticeType type);
    // A row of the recent section: 提前 90 分钟 for a start time (all minutes); as the value row
    // for a date.
    static QString recentRow(qint64 value, TodoNoticeType type);

    // The summary of a task's stored list: the values ascending, worded as summary items and
    // joined by ", "; empty for an empty list or a text that is not a JSON array.
    static QString noticeList2Str(const QString &json, TodoNoticeType type);
    // The numbers of a JSON array text, truncated toward zero; other entries are left out, and a
    // text that is not an array gives an empty list.
    static QList<qint64> decode(const QString &json);
    // A JSON array text without blanks ("[]" when empty), in the given order.
    static QString encode(const QList<qint64> &values);

    // The preset values of a list opened at `now`: for a start time at the start, 5 and 30
    // minutes, 1 hour and 1 day before; for a date the same day and 1, 2, 3 and 7 days before,
    // each at the hour of one hour from now.
    static QList<qint64> presets(TodoNoticeType type, const QDateTime &now);
    // The three most recently used custom values of the reading that are not among `openedWith`,
    // ascending; nothing when the stored text is not a JSON array.
    static QList<qint64> recentlyUsed(TodoNoticeType type, const QList<qint64> &openedWith);
    // Puts a confirmed custom value first in the reading's stored list, once. A stored text that
    // is empty or not a JSON array is left as it is.
    static QCoro::Task<void> rememberCustom(TodoNoticeType type, qint64 value);
};

} // namespace tarnwick
