#include "core/conflicts/TodoHistoryListResponse.h"

#include "core/net/BaseEntity.h"

#include <QJsonArray>

namespace tarnwick {

TodoHistoryListResponse TodoHistoryListResponse::fromJson(const QJsonObject &json)
{
    TodoHistoryListResponse response;
    const QJsonValue hasMore = json.value(QLatin1String("hasMore"));
    // Checked before the records, so a wrong hasMore throws even when records is null and the
    // reply would otherwise count as an empty history.
    if (!hasMore.isUndefined() && !hasMore.isNull() && !hasMore.isBool()) {
        throw EnvelopeError(QStringLiteral("history hasMore is not a boolean"));
    }
    const QJsonValue records = json.value(QLatin1String("records"));
    if (records.isNull() || records.isUndefined()) {
        return response;
    }
    if (!records.isArray()) {
        throw EnvelopeError(QStringLiteral("history records is not a list"));
    }
    for (const QJsonValue &element : records.toArray()) {
        if (element.isObject()) {
            response.records.append(TodoHistoryRecord::fromJson(element.toObject()));
        }
    }
    return response;
}

QString TodoHistoryListResponse::toString() const
{
    return QStringLiteral("TodoHistoryListResponse(records: %1)").arg(records.size());
}

} // namespace tarnwick
