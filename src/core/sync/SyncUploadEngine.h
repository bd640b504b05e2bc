#pragma once

#include "core/model/FieldMap.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRunCapture.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tarnwick {

// The upload of the signed-in user's changes, one record type after the other, over the
// per-type descriptions of SyncEntityDesc.
//
// A mutation in flight is one that was sent and whose result is not known yet (no reply, a
// failed request, a result missing from the reply). It keeps its id and its payload: the next
// run sends it again exactly as it was, before anything else of its type, so a server that
// applied it answers "duplicate" with its revision. An edit made meanwhile waits in a pending
// row of its own and goes after that answer, based on the revision it brought. A newer edit is
// thus never marked synced by an older answer, and the device never conflicts with itself.
class SyncUploadEngine
{
public:
    // What one upload run carries from step to step.
    struct Run
    {
        qint64 userId = -1;
        QString deviceId;
        SyncRunCapture capture;
        // Set while a chunk's results are taken by those that ask for another upload run (refused
        // moves and assignments, edits kept over an answer); the run is asked for after them.
        bool repush = false;
        // The user asked for this run (the sync button): refused changes the user chose to retry
        // go now, without their wait.
        bool userAsked = false;
        // Records whose refusal the user answered in this run ("entity\nid"): the change goes
        // with the next run, never again in this one, so one refusal is asked about once a run.
        QSet<QString> answered {};
        void noteAnswered(const QString &entityType, const QString &id)
        {
            answered.insert(entityType + QLatin1Char('\n') + id);
        }
        bool answeredHere(const QString &entityType, const QString &id) const
        {
            return answered.contains(entityType + QLatin1Char('\n') + id);
        }
    };
    enum class StepEnd { Done, Aborted };

    // Uploads one record type: first its mutations still in flight, then its changed records
    // in chunks of 50, each reply's results taken before the next chunk goes.
    static QCoro::Task<StepEnd> uploadType(const SyncEntityDesc &desc, Run *run);

    // The reset of conflict rows that came back without a server version: pending again, the
    // record's conflict flag cleared.
    static QCoro::Task<void> resetRetryableConflicts(qint64 userId);

    // The request-failure warning text ("待办同步失败（错误码：500，busy），本地修改已保留，…").
    static QString requestFailureWarning(const QString &warningName, int code, const QString &message);
    // The warning of a download whose request failed ("从云端同步失败（接收超时），…").
    static QString downloadFailureWarning(int code, const QString &message);
    // Shows a warning toast unless the same text of this kind was shown less than 3000 ms ago.
    // The download's failures (a failed request, a run that made no progress, a reply that could
    // not be taken) are kinds of their own, each with its own memory.
    enum class WarningKind { Prerequisite, RequestFailure, DownloadFailure, DownloadStalled, DownloadError };
    static void maybeShowWarning(WarningKind kind, const QString &text);

    // Upload orders.
    static QList<FieldMap> sortCategoriesByDepth(const QList<FieldMap> &categories);
    static QList<FieldMap> sortTodosForMutate(const QList<FieldMap> &todos);

    // The payload of a record for `action` (a task's consults its pending payload: an assignment
    // still to be sent stays in it).
    static QCoro::Task<QJsonObject> buildPayload(
        const SyncEntityDesc &desc, FieldMap record, QString action, qint64 userId);

    // Results of one chunk. `sent` maps each mutation id of the chunk to its row as sent; only
    // results of those mutations that name the same record are taken.
    static QCoro::Task<void> applyResults(const SyncEntityDesc &desc, QList<QJsonObject> results,
        QHash<QString, SyncV2PendingMutation> sent, Run *run);

    // Settles a mutation the server applied outside an upload run (the resolution that keeps this
    // device's version of a conflict) by the same table as the applied answers of an upload:
    // `sent` is the mutation as sent (its payload the version sent), `result` the server's answer.
    static QCoro::Task<void> settleAppliedElsewhere(
        const SyncEntityDesc &desc, SyncV2PendingMutation sent, QJsonObject result);

    // Forgets the retry back-off of failed mutations and the warnings shown (tests).
    static void resetForTests();
};

} // namespace tarnwick
