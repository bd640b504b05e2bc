#pragma once

#include "core/conflicts/TodoHistoryRecord.h"

#include <QList>

namespace tarnwick {

// The versions of one item, newest first as the server sends them.
struct TodoHistoryListResponse
{
    QList<TodoHistoryRecord> records;

    // Reads the reply's "data": "records" null or absent is none; elements that are not objects
    // are skipped; "hasMore" is read for its kind and dropped. Throws EnvelopeError when "records"
    // is present but not a list or "hasMore" neither a boolean nor null, and RecordDecodeError for
    // a version with a value of the wrong kind.
    static TodoHistoryListResponse fromJson(const QJsonObject &json);
    // For log lines: the number of versions only, never their content.
    QString toString() const;
    bool operator==(const TodoHistoryListResponse &) const = default;
};

} // namespace tarnwick
