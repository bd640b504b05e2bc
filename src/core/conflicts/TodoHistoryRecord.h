#pragma once

#include <QJsonObject>
#include <QString>

namespace tarnwick {

// One saved version of a task, memo or note as the server keeps it.
struct TodoHistoryRecord
{
    qint64 version = 0;
    qint64 createTimeMs = 0;
    qint64 deviceType = 0; // 1 Android … 7 OHOS; others name no platform
    QString brand;
    QString model;
    qint64 actorUserId = 0; // below 1: nobody
    QString actorDisplayName;
    QString actorAvatar;
    qint64 displayType = 0; // 1 task, 2 memo, 3 note
    QString categoryTitle;
    QString parentTitle;
    QJsonObject snapshot; // the item at this version, in the JSON form of Todo

    // Reads one version. A key that is missing or null takes its empty value; a value of the
    // wrong kind (also in "logId", "operationType" and "title", whose values are dropped) throws
    // RecordDecodeError, which makes the whole reply unreadable.
    static TodoHistoryRecord fromJson(const QJsonObject &json);
    bool operator==(const TodoHistoryRecord &) const = default;
};

} // namespace tarnwick
