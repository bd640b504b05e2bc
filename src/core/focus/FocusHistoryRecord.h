#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarnwick {

// One focus record of a day as the server sends it. Times are epoch milliseconds, the length is
// in seconds; `tomatoType` is 1 (count-down) or 2 (count-up).
struct FocusHistoryRecord
{
    QString tomatoIndexId;
    qint64 tomatoType = 0;
    qint64 focusLength = 0;
    qint64 startTime = 0;
    qint64 endTime = 0;
    QString todoTitle;
    bool operator==(const FocusHistoryRecord &) const = default;

    // Every key may be missing or null (an empty text, 0); a value of the wrong kind throws
    // RecordDecodeError. Numbers are truncated toward zero.
    static FocusHistoryRecord fromJson(const QJsonObject &object);
    // The card's second line: local "HH:mm - HH:mm", the timer type and the length
    // ("09:00 - 09:25 · 番茄钟 · 25m").
    QString summaryLine() const;
};

} // namespace tarnwick
