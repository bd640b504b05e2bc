/*
 * Words reminder values for display, converts reminder lists between JSON text and integers, and
 * keeps recently used custom values in the settings store. A value is a millisecond count with two
 * readings: an offset before the start time, or whole days before a date plus a time of day packed
 * into the same number. The wording methods split it with `floorDiv`, and the reading passed in
 * picks the wording. `decode` feeds `noticeList2Str`, while `recentlyUsed` and `rememberCustom`
 * meet only in the stored text, under the key that `recentKey` picks.
 */
#include "core/entry/ReminderValue.h"

#include "core/base/SpUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnwick {

namespace {
constexpr qint64 kMinute = 60000;
constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 86400000;

// Rounds the quotient down, where C++ division rounds toward zero. For -1 ms over a day the plain
// quotient is 0, but the result here is -1, so the remainder taken in `timeOfDay` never turns
// negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QString timeOfDay(qint64 value)
{
    // The remainder lies in [0, kDay - 1], which fits an int and is the range QTime accepts. For
    // 90000000 one day comes off, 3600000 stays, and the text is 01:00.
    const qint64 ms = value - floorDiv(value, kDay) * kDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString(QStringLiteral("HH:mm"));
}

QString dateRow(qint64 value)
{
    const qint64 days = floorDiv(value, kDay);
    if (days == 0) {
        return QStringLiteral("当天（%1）").arg(timeOfDay(value));
    }
    return QStringLiteral("提前 %1 天（%2）").arg(days).arg(timeOfDay(value));
}

// A parse failure leaves a document that is not an array, so broken text and valid JSON of another
// kind both give nullopt. An empty array is still a value, which lets `rememberCustom` tell "[]"
// from unreadable text.
std::optional<QJsonArray> arrayOf(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray()) {
        return std::nullopt;
    }
    return document.array();
}

// Only entries that are whole numbers: the stored recent lists are written by us.
QList<qint64> integersOf(const QJsonArray &array)
{
    QList<qint64> values;
    for (const QJsonValue &v : array) {
        const double d = v.toDouble(std::nan(""));
        // The bound lies below 2^53, where a double still holds each integer exactly, and it keeps
        // the cast in range. An entry of 1.5 is dropped here, while `decode` would turn it into 1.
        if (v.isDouble() && std::trunc(d) == d && std::abs(d) < 9.0e15) {
            values.append(static_cast<qint64>(d));
        }
    }
    return values;
}
} // namespace

const QString &ReminderValue::recentKey(TodoNoticeType type)
{
    return type == TodoNoticeType::dateTime ? kRecentDateTimeKey : kRecentDateKey;
}

QString ReminderValue::summaryItem(qint64 value, TodoNoticeType type)
{
    if (type == TodoNoticeType::date) {
        const qint64 days = floorDiv(value, kDay);
        return days == 0 ? QStringLiteral("当天") : QStringLiteral("提前%1天").arg(days);
    }
    // Seconds are dropped, so 59999 ms still reads as on time. 5400000 ms gives 90 minutes, 0 days
    // and 1 hour; the zero days are left out and 90 % 60 adds 30 minutes: 提前1小时30分钟.
    const qint64 minutes = floorDiv(value, kMinute);
    if (minutes == 0) {
        return QStringLiteral("准时");
    }
    const qint64 days = floorDiv(value, kDay);
    const qint64 hours = floorDiv(value, kHour) % 24;
    QString text = QStringLiteral("提前");
    if (days >= 1) {
        text += QString::number(days) + QStringLiteral("天");
    }
    if (hours >= 1) {
        text += QString::number(hours) + QStringLiteral("小时");
    }
    if (minutes % 60 >= 1) {
        text += QString::number(minutes % 60) + QStringLiteral("分钟");
    }
    return text;
}

QString ReminderValue::valueRow(qint64 value, TodoNoticeType type)
{
    return type == TodoNoticeType::date ? dateRow(value) : summaryItem(value, type);
}

QString ReminderValue::recentRow(qint64 value, TodoNoticeType type)
{
    if (type == TodoNoticeType::date) {
        return dateRow(value);
    }
    const qint64 minutes = floorDiv(value, kMinute);
    return minutes == 0 ? QStringLiteral("准时") : QStringLiteral("提前 %1 分钟").arg(minutes);
}

QString ReminderValue::noticeList2Str(const QString &json, TodoNoticeType type)
{
    QList<qint64> values = decode(json);
    // Sorting happens on the numbers, before wording, because the finished texts would not sort by
    // length of time.
    std::sort(values.begin(), values.end());
    QStringList items;
    for (qint64 v : values) {
        items.append(summaryItem(v, type));
    }
    return items.join(QStringLiteral(", "));
}

QList<qint64> ReminderValue::decode(const QString &json)
{
    QList<qint64> values;
    const std::optional<QJsonArray> array = arrayOf(json);
    if (!array) {
        return values;
    }
    for (const QJsonValue &v : *array) {
        const double d = v.toDouble(std::nan(""));
        // The finite and range checks must come before the cast, since converting a double that
        // qint64 cannot hold is undefined.
        if (v.isDouble() && std::isfinite(d) && std::abs(d) < 9.0e15) {
            values.append(static_cast<qint64>(std::trunc(d)));
        }
    }
    return values;
}

QString ReminderValue::encode(const QList<qint64> &values)
{
    QStringList parts;
    for (qint64 v : values) {
        parts.append(QString::number(v));
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The date presets use the hour only: at 14:20 one hour on is 15:20, so `at` is 15 hours and the
// rows read 15:00. At 23:30 the hour wraps to 0. The start time presets don't depend on `now`.
QList<qint64> ReminderValue::presets(TodoNoticeType type, const QDateTime &now)
{
    if (type == TodoNoticeType::dateTime) {
        return { 0, 5 * kMinute, 30 * kMinute, kHour, kDay };
    }
    const qint64 at = now.addSecs(3600).time().hour() * kHour;
    return { at, kDay + at, 2 * kDay + at, 3 * kDay + at, 7 * kDay + at };
}

QList<qint64> ReminderValue::recentlyUsed(TodoNoticeType type, const QList<qint64> &openedWith)
{
    const std::optional<QJsonArray> array = arrayOf(SpUtil::getString(recentKey(type), QStringLiteral("[]")));
    if (!array) {
        return {};
    }
    QList<qint64> recent;
    for (qint64 v : integersOf(*array)) {
        // The stored list runs from newest to oldest, so the first three that pass are the most
        // recent. With [9,5,7,3] stored and 5 in `openedWith`, the picks are 9, 7 and 3.
        if (!openedWith.contains(v) && !recent.contains(v) && recent.size() < 3) {
            recent.append(v);
        }
    }
    // Sorting has to wait until the three are chosen; done earlier, it would keep the smallest
    // values instead of the newest.
    std::sort(recent.begin(), recent.end());
    return recent;
}

QCoro::Task<void> ReminderValue::rememberCustom(TodoNoticeType type, qint64 value)
{
    const QString key = recentKey(type);
    const QString stored = SpUtil::getString(key, QStringLiteral("[]"));
    const std::optional<QJsonArray> array = stored.isEmpty() ? std::nullopt : arrayOf(stored);
    if (!array) {
        co_return;
    }
    QList<qint64> values = integersOf(*array);
    // Removing before prepending moves a known value to the front instead of storing it twice: 7
    // put into [5,7] gives [7,5]. The stored list is not shortened here; the limit of three
    // applies on reading.
    values.removeAll(value);
    values.prepend(value);
    co_await SpUtil::putString(key, encode(values));
}

} // namespace tarnwick
