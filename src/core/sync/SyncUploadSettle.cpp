// The settlement of a reply's results: applied answers settled together (their records read in one
// query, written with their pending rows in one transaction), conflicts kept for the user with
// the server's version, errors handed to the refusals, and the runs a reply asks for after it.

#include "core/sync/SyncUploadInternal.h"

#include "core/base/LogUtil.h"
#include "core/sync/SyncV2All.h"

#include <algorithm>

namespace tarnwick {

namespace syncupload {

namespace {
QCoro::Task<void> applyApplied(ResultScope *s)
{
    QList<AppliedSettle> settles;
    settles.append(settleForApplied(*s));
    QCoro::Task<void> committing = commitApplied(s->desc, s->run->userId, std::move(settles));
    co_await committing;
}

QCoro::Task<void> applyConflict(ResultScope *s)
{
    SyncRecord record = s->record;
    const std::optional<QJsonObject> &server = s->result.server;
    if (server && !server->isEmpty()) {
        record.set("syncConflictState", qint64(1));
        co_await writeRecord(s->desc, record);
        co_await SyncV2PendingMutationDao::instance().setConflictSnapshot(
            s->row.entityId, s->desc.entityType, s->row.mutationId, *server, s->run->userId);
        co_return;
    }
    LogUtil::w(logHead(s->desc)
        + (s->result.status == QStringLiteral("duplicate") ? QStringLiteral("duplicate")
                                                           : QStringLiteral("conflict"))
        + QStringLiteral(" without snapshot: mutationId=") + s->row.mutationId
        + QStringLiteral(", reset serverRev and retry with new mutationId"));
    // A deletion keeps the revision it was made on: without one it would count as a deletion the
    // server never saw and be settled here unsent, while the record lives on there.
    if (record.integer("syncState") != -1) {
        record.set("serverRev", qint64(0));
    }
    record.set("syncConflictState", qint64(0));
    co_await writeRecord(s->desc, record);
    co_await SyncV2PendingMutationDao::instance().deleteByMutationId(s->row.mutationId);
}

QCoro::Task<void> applyOneResult(
    const SyncEntityDesc &desc, CheckedResult checked, SyncUploadEngine::Run *run)
{
    using Kind = CheckedResult::Kind;
    if (checked.kind == Kind::Ignored || checked.kind == Kind::Unhandled) {
        co_return;
    }
    const std::optional<SyncRecord> record = co_await loadRecord(desc, checked.row.entityId);
    if (!record) {
        // Nothing left here to reconcile: the row would otherwise wait for ever.
        co_await SyncV2PendingMutationDao::instance().deleteByMutationId(checked.row.mutationId);
        co_return;
    }
    ResultScope scope { desc, run, checked.result, checked.row, *record };
    if (checked.kind == Kind::Applied) {
        co_await applyApplied(&scope);
    } else if (checked.kind == Kind::Conflict) {
        co_await applyConflict(&scope);
    } else {
        co_await applyError(&scope);
    }
}
} // namespace

AppliedSettle settleForApplied(const ResultScope &s)
{
    SyncRecord record = s.record;
    const qint64 rev = s.result.appliedRev >= 1 ? s.result.appliedRev : record.integer("serverRev");
    // A deletion already confirmed (-2) counts too: its mutation is answered again when the
    // pending row outlived the first answer, and that answer must not bring the record back.
    const qint64 localState = record.integer("syncState");
    const bool deletedHere = localState == -1 || localState == -2;
    // A duplicate repeats the answer to this id's first delivery. A row whose reply was lost is
    // sent again under its id with what the record holds by then, so the first delivery may have
    // been an older version: an upsert (its snapshot says so) before this deletion, or an older
    // edit. What is here then never reached the server; it stays unsent and goes again under a
    // new id, on top of the revision the first delivery made.
    const bool duplicate = s.result.status == QStringLiteral("duplicate");
    const std::optional<QJsonObject> &first = s.result.client;
    const bool firstWasUpsert = duplicate && first && !first->isEmpty();
    bool newerThanFirst = false;
    if (firstWasUpsert && !deletedHere) {
        const std::optional<qint64> firstTime = snapshotInteger(*first, QStringLiteral("syncTime"));
        const std::optional<qint64> firstVersion = snapshotInteger(*first, QStringLiteral("version"));
        newerThanFirst = (firstTime && record.integer("syncTime") > *firstTime)
            || (firstVersion && record.integer("version") > *firstVersion);
    }
    // A deletion the server applied is confirmed, whatever snapshot came with it (a delete
    // answered with a snapshot would otherwise be resent for ever).
    const bool deletionConfirmed = deletedHere && s.row.action == kDelete && !firstWasUpsert;
    const bool keepLocal = !deletionConfirmed
        && (deletedHere || newerThanFirst
            || isLocalNewerThanSentPayload(
                record.integer("syncTime"), record.integer("version"), s.row.payloadJson));
    if (duplicate && keepLocal) {
        if (localState == -2) {
            record.set("syncState", qint64(-1)); // not confirmed after all: sent again
        }
        s.run->repush = true;
    }
    if (deletionConfirmed && !s.desc.keepsTombstone) {
        return { record, true, s.row.mutationId, s.row.entityId };
    }
    record.set("serverRev", rev);
    record.set("syncConflictState", qint64(0));
    if (deletionConfirmed) {
        record.set("syncState", qint64(-2));
    } else if (!keepLocal) {
        record.set("syncState", qint64(100));
        if (const std::optional<QJsonObject> &client = s.result.client) {
            const std::pair<QByteArray, QString> fields[]
                = { { "syncTime", QStringLiteral("syncTime") }, { "version", QStringLiteral("version") },
                      { "lastModifiedBy", QStringLiteral("last_modified_by") } };
            for (const auto &[field, key] : fields) {
                if (const std::optional<qint64> v = snapshotInteger(*client, key)) {
                    record.set(field, *v);
                }
            }
            for (const QByteArray &field : s.desc.appliedFields) {
                if (const std::optional<qint64> v = snapshotInteger(*client, QString::fromLatin1(field))) {
                    record.set(field, *v);
                }
            }
            const QString deviceKey = QStringLiteral("last_modified_device_id");
            if (client->contains(deviceKey) && !client->value(deviceKey).isNull()) {
                record.set("lastModifiedDeviceId", resultText(*client, deviceKey));
            }
        }
    }
    return { record, false, s.row.mutationId, s.row.entityId };
}

} // namespace syncupload

QCoro::Task<void> SyncUploadEngine::applyResults(const SyncEntityDesc &desc, QList<QJsonObject> results,
    QHash<QString, SyncV2PendingMutation> sent, Run *run)
{
    using namespace syncupload;
    const bool repushBefore = run->repush;
    run->repush = false;
    using Kind = CheckedResult::Kind;
    QList<CheckedResult> checked;
    checked.reserve(results.size());
    QHash<QString, int> appliedPerRecord;
    for (const QJsonObject &object : results) {
        try {
            checked.append(checkResult(desc, object, sent));
            if (checked.last().kind == Kind::Applied) {
                appliedPerRecord[checked.last().row.entityId] += 1;
            }
        } catch (const SyncResultShapeError &e) {
            // One malformed result never holds the queue: its mutation stays in flight and is
            // sent again at the next run.
            LogUtil::w(logHead(desc) + QStringLiteral("skipped a malformed result: ")
                + QString::fromUtf8(e.what()) + QStringLiteral(", resp=") + compactJson(object));
        }
    }
    // The applied mutations (nearly all of them) are settled together: their records read in one
    // query and written with their pending rows in one transaction. A record answered twice in
    // one reply, or gone, takes the one-by-one way below.
    QStringList appliedIds;
    for (auto it = appliedPerRecord.constBegin(); it != appliedPerRecord.constEnd(); ++it) {
        if (it.value() == 1) {
            appliedIds.append(it.key());
        }
    }
    QHash<QString, SyncRecord> records;
    if (!appliedIds.isEmpty()) {
        QCoro::Task<QHash<QString, SyncRecord>> loading = loadRecords(desc, appliedIds);
        records = co_await loading;
    }
    if (run->capture.shouldAbort()) {
        co_return;
    }
    QList<AppliedSettle> settles;
    QList<CheckedResult> oneByOne;
    for (const CheckedResult &c : checked) {
        const auto record = records.constFind(c.row.entityId);
        if (c.kind == Kind::Applied && appliedPerRecord.value(c.row.entityId) == 1
            && record != records.constEnd()) {
            settles.append(settleForApplied(ResultScope { desc, run, c.result, c.row, *record }));
        } else {
            oneByOne.append(c);
        }
    }
    QCoro::Task<void> committing = commitApplied(desc, run->userId, std::move(settles));
    co_await committing;
    for (const CheckedResult &c : oneByOne) {
        if (run->capture.shouldAbort()) {
            co_return;
        }
        QCoro::Task<void> applying = applyOneResult(desc, c, run);
        co_await applying;
    }
    // A duplicate repeats the first delivery's result and tells nothing of what the server took
    // since. A download that met a newer version while this change was unsent here passed over
    // it and moved its cursor on, so only a full download brings that version back.
    const bool duplicate = std::any_of(checked.cbegin(), checked.cend(), [](const CheckedResult &c) {
        return c.kind == Kind::Applied && c.result.status == QStringLiteral("duplicate");
    });
    if (duplicate && !run->capture.shouldAbort()) {
        co_await SyncV2All::startPullTask(SyncPullRequest { .force = true });
    }
    if (run->repush) {
        SyncV2All::startPushTask();
    }
    run->repush = run->repush || repushBefore;
}

} // namespace tarnwick
