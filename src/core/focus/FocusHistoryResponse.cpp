/*
 * Decodes a day's reply into its records and total. Missing or null keys keep the defaults, while
 * a wrong kind throws and discards what was read so far, so a caller gets a complete day or none.
 */
#include "core/focus/FocusHistoryResponse.h"

#include "core/model/RecordDecodeError.h"

#include <QJsonArray>
#include <QJsonValue>

namespace tarnwick {

FocusHistoryResponse FocusHistoryResponse::fromJson(const QJsonObject &object)
{
    static constexpr QLatin1StringView name("FocusHistoryResponse");
    FocusHistoryResponse response;
    const QJsonValue records = object.value(QLatin1StringView("records"));
    if (!records.isUndefined() && !records.isNull()) {
        if (!records.isArray()) {
            throw RecordDecodeError(name, QLatin1StringView("records"), QStringLiteral("not a list"));
        }
        // One item that is not an object, or whose own decoding throws, fails the whole list;
        // nothing is skipped.
        for (const QJsonValue &item : records.toArray()) {
            if (!item.isObject()) {
                throw RecordDecodeError(name, QLatin1StringView("records"), QStringLiteral("not an object"));
            }
            response.records.append(FocusHistoryRecord::fromJson(item.toObject()));
        }
    }
    // Taken as sent, never summed from the records, so the two may differ.
    const QJsonValue total = object.value(QLatin1StringView("totalFocusLength"));
    if (!total.isUndefined() && !total.isNull()) {
        if (!total.isDouble()) {
            throw RecordDecodeError(
                name, QLatin1StringView("totalFocusLength"), QStringLiteral("not a number"));
        }
        // The cast cuts a fraction: 90.9 becomes 90.
        response.totalFocusLength = static_cast<qint64>(total.toDouble());
    }
    return response;
}

} // namespace tarnwick
