#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace tarnwick {

// What has not reached the server yet, by the upload's own rules (SyncEntityDesc::unsentRule): a
// record of the user counts while the upload would send it, whether or not a pending row stands
// for it, and also while the user has given up a change the server refused (it stays on this
// device, unsent, until it changes). Sample data, deletions of records the server never saw and
// settled records never count. The status mark, the upload before sign-out, the sign-out warning
// and the handling of an expired session all ask here, so what the user is told matches what the
// upload would do.
class UnsentChanges
{
public:
    // How many records of `userId` wait for upload, among the entity types `entityTypes` (all
    // eight when empty). Throws DbError.
    static QCoro::Task<qint64> count(qint64 userId, QStringList entityTypes = {});
    // Whether any record of `userId` waits; false for a user id below 1. Throws DbError.
    static QCoro::Task<bool> any(qint64 userId);
    // The records of `userId` that wait, each as its entity type, id and sync state. Throws
    // DbError.
    struct Record
    {
        QString entityType;
        QString id;
        qint64 syncState = 0;
    };
    static QCoro::Task<QList<Record>> list(qint64 userId);
};

} // namespace tarnwick
