#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarnwick {

// Puts a record snapshot the server sent into the local field names: snake-case keys become
// lower camel case ("server_rev" → "serverRev"), "user_id" becomes "ownerId", and "ownerId"
// falls back to "userId". A lower-camel key the snapshot has itself wins over the converted one.
// Nested maps and lists are normalised alike; values are never converted. Normalising twice
// changes nothing.
class SyncV2SnapshotNormalizer
{
public:
    static QJsonObject normalize(const QJsonObject &snapshot);

    static QJsonValue _normalizeValue(const QJsonValue &value);
    // "last_modified_device_id" → "lastModifiedDeviceId"; empty pieces are dropped, the first
    // piece stays as it is; underscores only give the empty text.
    static QString _snakeToLowerCamel(const QString &key);
};

} // namespace tarnwick
