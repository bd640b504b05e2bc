#pragma once

#include "core/net/TempCosCredentials.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

namespace tarnwick {

// Uploads pictures of tasks, memos and notes to the image bucket with temporary credentials from
// the API server, one signed PUT per file.
class CosUtil
{
public:
    // Uploads `paths` in order and yields the public addresses of the files that arrived; a file
    // that fails is left out (its own error toast), so the others still arrive. Empty when
    // nothing was uploaded.
    static QCoro::Task<QStringList> uploadDescriptionImages(QStringList paths);

    // The object key of one upload: "<userId>/<epoch ms><10 letters or digits>.png".
    static QString objectKey(qint64 userId);
    // The object key of an avatar: "<userId>/<epoch ms>.png" (the bytes are JPEG all the same).
    static QString avatarKey(qint64 userId);

    // What one upload ended in: `ok` only for the bucket's HTTP 200; otherwise why not.
    struct PutResult
    {
        bool ok = false;
        QString failure;
    };
    // One signed PUT of `bytes` under `key` in the configured bucket, with temporary credentials.
    static QCoro::Task<PutResult> putObject(
        TempCosCredentials credentials, QString key, QByteArray bytes, QString contentType);

    // The storage service's request authorisation (HMAC-SHA1 with the temporary key) for a
    // request valid from `startSec` to `endSec`; `headers` are the signed header fields by their
    // lower-case names.
    static QString authorization(const QString &secretId, const QString &secretKey, const QByteArray &method,
        const QString &path, const QMap<QString, QString> &headers, qint64 startSec, qint64 endSec);
};

} // namespace tarnwick
