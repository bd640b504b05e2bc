/*
 * Decodes one history version from JSON, strict about kinds and lenient about gaps. Keys go
 * through historyInteger or historyText, except the snapshot object, which is checked in place; a
 * mismatch ends in wrongKind, which throws. The first bad value therefore stops the decoding, and
 * no half-filled record reaches the caller.
 */
#include "core/conflicts/TodoHistoryRecord.h"

#include "core/model/RecordDecodeError.h"

#include <cmath>

namespace tarnwick {

namespace {

[[noreturn]] void wrongKind(QLatin1String key, const char *expected)
{
    throw RecordDecodeError(QLatin1StringView("TodoHistoryRecord"), QLatin1StringView(key),
        QStringLiteral("expected %1").arg(QLatin1String(expected)));
}

// A number (a real number truncated toward zero), 0 when absent or null.
qint64 historyInteger(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    if (!value.isDouble()) {
        wrongKind(key, "a number or null");
    }
    const double number = value.toDouble();
    // The bound lies just under 2^63 (about 9.223e18), so the cast of the truncated number below
    // cannot overflow. The margin costs a little range: 9.21e18 would fit in 64 bits but is
    // refused.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18) {
        wrongKind(key, "a number within 64 bits");
    }
    // toInteger keeps 64-bit integers exact; a real number is truncated toward zero.
    return value.toInteger(qint64(std::trunc(number)));
}

// A text, empty when absent or null.
QString historyText(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return QString();
    }
    if (!value.isString()) {
        wrongKind(key, "a text or null");
    }
    return value.toString();
}

} // namespace

TodoHistoryRecord TodoHistoryRecord::fromJson(const QJsonObject &json)
{
    TodoHistoryRecord record;
    record.version = historyInteger(json, QLatin1String("version"));
    record.createTimeMs = historyInteger(json, QLatin1String("createTimeMs"));
    record.deviceType = historyInteger(json, QLatin1String("deviceType"));
    record.brand = historyText(json, QLatin1String("brand"));
    record.model = historyText(json, QLatin1String("model"));
    record.actorUserId = historyInteger(json, QLatin1String("actorUserId"));
    record.actorDisplayName = historyText(json, QLatin1String("actorDisplayName"));
    record.actorAvatar = historyText(json, QLatin1String("actorAvatar"));
    record.displayType = historyInteger(json, QLatin1String("displayType"));
    record.categoryTitle = historyText(json, QLatin1String("categoryTitle"));
    record.parentTitle = historyText(json, QLatin1String("parentTitle"));
    const QJsonValue snapshot = json.value(QLatin1String("snapshot"));
    if (!snapshot.isUndefined() && !snapshot.isNull() && !snapshot.isObject()) {
        wrongKind(QLatin1String("snapshot"), "an object or null");
    }
    // A missing or null snapshot becomes an empty object here, which readers of the record cannot
    // tell from one sent empty.
    record.snapshot = snapshot.toObject();
    // Read for their kind only: nothing uses their values.
    historyInteger(json, QLatin1String("logId"));
    historyInteger(json, QLatin1String("operationType"));
    historyText(json, QLatin1String("title"));
    return record;
}

} // namespace tarnwick
