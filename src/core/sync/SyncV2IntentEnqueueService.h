#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tarnwick {

// Where local edits of synced records leave their upload intents: one pending mutation per
// changed record, under the record's entity name ("todo", "category", "tag", "todo_tag", "trob",
// "summary", "template", "tomato"). Services call `instance()` after every local edit.
//
// This base records nothing; the upload side installs the real queue with setInstance. Every
// call completes normally: a failure to queue never fails the edit that asked for it.
class SyncV2IntentEnqueueService
{
public:
    virtual ~SyncV2IntentEnqueueService();

    // The service in use: the installed one, else this do-nothing base.
    static SyncV2IntentEnqueueService &instance();
    // Installs `service` (not owned); nullptr restores the do-nothing base.
    static void setInstance(SyncV2IntentEnqueueService *service);

    // Queues the record's current state for upload.
    virtual QCoro::Task<void> enqueueUpsert(QString recordId, QString entityName);
    // Trims each id, skips blank ones and queues the others one after the other, in list order.
    virtual QCoro::Task<void> enqueueUpsertMany(QStringList recordIds, QString entityName);
    // Queues the deletion of a template.
    virtual QCoro::Task<void> enqueueDelete(QString templateIndexId);
};

} // namespace tarnwick
