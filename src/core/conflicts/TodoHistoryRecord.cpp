#include "core/conflicts/TodoHistoryRecord.h"

#include <cmath>

namespace tarnwick {

namespace {

qint64 historyInteger(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18) {
        return 0;
    }
    // toInteger keeps 64-bit integers exact; a real number is truncated toward zero.
    return value.toInteger(qint64(std::trunc(number)));
}

QString historyText(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? value.toString() : QString();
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
    record.snapshot = json.value(QLatin1String("snapshot")).toObject();
    return record;
}

} // namespace tarnwick
