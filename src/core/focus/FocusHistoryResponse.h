#pragma once

#include "core/focus/FocusHistoryRecord.h"

namespace tarnwick {

// One day of the history: the records in the order the server sent them and the server's total.
struct FocusHistoryResponse
{
    QList<FocusHistoryRecord> records;
    qint64 totalFocusLength = 0;
    bool operator==(const FocusHistoryResponse &) const = default;

    // "records" (a list of objects, absent: none) and "totalFocusLength" (absent: 0); throws
    // RecordDecodeError on a value of the wrong kind.
    static FocusHistoryResponse fromJson(const QJsonObject &object);
};

} // namespace tarnwick
