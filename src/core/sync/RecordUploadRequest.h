#pragma once

#include <QCoroTask>
#include <QString>

namespace tarnwick {

// How a record service ends a local write: the record's upload intent, then a request for an
// upload run.
class RecordUploadRequest
{
public:
    // Queues the intent of the record `entityId` of `entityName` when the id is known (a record
    // whose row was removed is queued too: the queue then drops what it held for it), then asks
    // for an upload.
    static QCoro::Task<void> queueAndPush(QString entityName, QString entityId);
};

} // namespace tarnwick
