/*
 * Decodes one focus record from JSON and formats its summary line. Two helpers read every field by
 * the same rule: missing or null becomes the empty value, and a wrong kind throws with the
 * record's name and the key. One bad field therefore rejects the whole record.
 */
#include "core/focus/FocusHistoryRecord.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/model/RecordDecodeError.h"

#include <QDateTime>

#include <QJsonValue>

#include <cmath>

namespace tarnwick {

namespace {

constexpr QLatin1StringView kFocusHistoryRecordName("FocusHistoryRecord");

qint64 focusHistoryNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return 0;
    }
    if (!v.isDouble()) {
        throw RecordDecodeError(kFocusHistoryRecordName, key, QStringLiteral("not a number"));
    }
    // Cuts the fraction: 1500.7 becomes 1500, and -0.5 becomes 0.
    const double d = std::trunc(v.toDouble());
    // A JSON number read as a double: beyond the 64-bit range it cannot be a time or a length.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) {
        // The limit lies just below the largest 64-bit number (about 9.22e18), so the cast that
        // follows cannot overflow.
        throw RecordDecodeError(kFocusHistoryRecordName, key, QStringLiteral("out of range"));
    }
    // toInteger gives a whole number exactly, even where a double would round it, and falls back
    // to the truncated value for a fraction: 1500 stays 1500, 1500.7 takes the 1500 from above.
    return v.toInteger(static_cast<qint64>(d));
}

QString focusHistoryText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    if (!v.isString()) {
        throw RecordDecodeError(kFocusHistoryRecordName, key, QStringLiteral("not a text"));
    }
    return v.toString();
}

} // namespace

FocusHistoryRecord FocusHistoryRecord::fromJson(const QJsonObject &object)
{
    FocusHistoryRecord r;
    r.tomatoIndexId = focusHistoryText(object, QLatin1StringView("tomatoIndexId"));
    // Read for their kinds only: the history does not keep them.
    focusHistoryText(object, QLatin1StringView("todoIndexId"));
    focusHistoryText(object, QLatin1StringView("todoContent"));
    focusHistoryNumber(object, QLatin1StringView("completeType"));
    // Not checked against 1 and 2; a missing type stays 0.
    r.tomatoType = focusHistoryNumber(object, QLatin1StringView("tomatoType"));
    r.focusLength = focusHistoryNumber(object, QLatin1StringView("focusLength"));
    r.startTime = focusHistoryNumber(object, QLatin1StringView("startTime"));
    r.endTime = focusHistoryNumber(object, QLatin1StringView("endTime"));
    r.todoTitle = focusHistoryText(object, QLatin1StringView("todoTitle"));
    return r;
}

QString FocusHistoryRecord::summaryLine() const
{
    // fromMSecsSinceEpoch yields local time, so the same record reads differently in another time
    // zone.
    const auto hhmm
        = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm")); };
    const QString dot = QStringLiteral(" · ");
    // Any type other than 1, including the 0 of a missing one, is labelled as count-up.
    return hhmm(startTime) + QStringLiteral(" - ") + hhmm(endTime) + dot
        + (tomatoType == 1 ? QStringLiteral("番茄钟") : QStringLiteral("正计时")) + dot
        + MyTimeUtil::seconds2Str(focusLength);
}

} // namespace tarnwick
