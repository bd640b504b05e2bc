// The settlement of a reply's results: applied answers settled together (their records read in one
// query, written with their pending rows in one transaction), conflicts kept for the user with
// the server's version, errors handed to the refusals, and the runs a reply asks for after it.

#include "core/sync/SyncUploadInternal.h"

#include "core/base/LogUtil.h"
#include "core/sync/SyncV2All.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace syncupload {

namespace {
struct AppliedRule
{
    AppliedAnswer answer;
    RecordHere here;
    // The mutation answered was a deletion.
    bool sentDeletion;
    // The record here is newer than what was sent, or (live, answered by a duplicate of an
    // upsert) than that upsert.
    bool newerHere;
    AppliedRecord record;
    AppliedPending pending;
    // A duplicate says nothing of what the server took since: a full download is asked for.
    bool download;
};

// The settlement of every applied answer, one row per combination of what the server said, the
// record here, the mutation answered and whether the record changed since. Derived from these:
// a deletion is confirmed when the record is deleted here and the answer is to its deletion (not
// to an upsert first delivered under the same id); otherwise the record keeps its own state when
// it is deleted here or newer than what the server took, and is in step only when it is neither.
// A duplicate without the record's copy repeats the answer to a deletion (an applied upsert comes
// with its copy): a record live here whose mutation now carries it alive (made again after the
// deletion went, the deletion's answer lost) is not what the server took, whatever its stamps.
// A duplicate whose record keeps its change asks for another upload at once.
constexpr std::array<AppliedRule, 36> appliedRules()
{
    using A = AppliedAnswer;
    using H = RecordHere;
    using R = AppliedRecord;
    using P = AppliedPending;
    // sent: the mutation answered was a deletion; newer: the record here changed since.
    // clang-format off
    return { {
        // answer              here          sent   newer  record          pending                download
        { A::Applied,           H::Live,      false, false, R::InStep,      P::Deleted,            false },
        { A::Applied,           H::Live,      false, true,  R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Live,      true,  false, R::InStep,      P::Deleted,            false },
        { A::Applied,           H::Live,      true,  true,  R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Deleted,   false, false, R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Deleted,   false, true,  R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Deleted,   true,  false, R::Confirmed,   P::Deleted,            false },
        { A::Applied,           H::Deleted,   true,  true,  R::Confirmed,   P::Deleted,            false },
        { A::Applied,           H::Confirmed, false, false, R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Confirmed, false, true,  R::Kept,        P::Deleted,            false },
        { A::Applied,           H::Confirmed, true,  false, R::Confirmed,   P::Deleted,            false },
        { A::Applied,           H::Confirmed, true,  true,  R::Confirmed,   P::Deleted,            false },
        { A::Duplicate,         H::Live,      false, false, R::Kept,        P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Live,      false, true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Live,      true,  false, R::InStep,      P::Deleted,            true },
        { A::Duplicate,         H::Live,      true,  true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Deleted,   false, false, R::Kept,        P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Deleted,   false, true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Deleted,   true,  false, R::Confirmed,   P::Deleted,            true },
        { A::Duplicate,         H::Deleted,   true,  true,  R::Confirmed,   P::Deleted,            true },
        { A::Duplicate,         H::Confirmed, false, false, R::Unconfirmed, P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Confirmed, false, true,  R::Unconfirmed, P::DeletedUploadAgain, true },
        { A::Duplicate,         H::Confirmed, true,  false, R::Confirmed,   P::Deleted,            true },
        { A::Duplicate,         H::Confirmed, true,  true,  R::Confirmed,   P::Deleted,            true },
        { A::DuplicateOfUpsert, H::Live,      false, false, R::InStep,      P::Deleted,            true },
        { A::DuplicateOfUpsert, H::Live,      false, true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Live,      true,  false, R::InStep,      P::Deleted,            true },
        { A::DuplicateOfUpsert, H::Live,      true,  true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Deleted,   false, false, R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Deleted,   false, true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Deleted,   true,  false, R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Deleted,   true,  true,  R::Kept,        P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Confirmed, false, false, R::Unconfirmed, P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Confirmed, false, true,  R::Unconfirmed, P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Confirmed, true,  false, R::Unconfirmed, P::DeletedUploadAgain, true },
        { A::DuplicateOfUpsert, H::Confirmed, true,  true,  R::Unconfirmed, P::DeletedUploadAgain, true },
    } };
    // clang-format on
}

constexpr std::array<AppliedRule, 36> kAppliedRules = appliedRules();

// The row of a combination; the checks below make sure every combination has exactly one.
constexpr const AppliedRule *findAppliedRule(
    AppliedAnswer answer, RecordHere here, bool sentDeletion, bool newerHere)
{
    const AppliedRule *found = nullptr;
    for (const AppliedRule &rule : kAppliedRules) {
        if (rule.answer == answer && rule.here == here && rule.sentDeletion == sentDeletion
            && rule.newerHere == newerHere) {
            if (found) {
                return nullptr;
            }
            found = &rule;
        }
    }
    return found;
}

constexpr bool everyCombinationHasOneRule()
{
    for (const AppliedAnswer answer :
        { AppliedAnswer::Applied, AppliedAnswer::Duplicate, AppliedAnswer::DuplicateOfUpsert }) {
        for (const RecordHere here : { RecordHere::Live, RecordHere::Deleted, RecordHere::Confirmed }) {
            for (const bool sentDeletion : { false, true }) {
                for (const bool newerHere : { false, true }) {
                    const AppliedRule *rule = findAppliedRule(answer, here, sentDeletion, newerHere);
                    // The download is asked by the answer alone: applyResults asks it per result.
                    const AppliedRule *first = findAppliedRule(answer, RecordHere::Live, false, false);
                    if (!rule || !first || rule->download != first->download) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}
static_assert(everyCombinationHasOneRule());

const AppliedRule &appliedRule(AppliedAnswer answer, RecordHere here, bool sentDeletion, bool newerHere)
{
    return *findAppliedRule(answer, here, sentDeletion, newerHere);
}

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
    QCoro::Task<void> resetting = resetWithoutRevision(s->desc, record, s->row.mutationId, s->run->userId);
    co_await resetting;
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

AppliedAnswer appliedAnswerOf(const MutationResult &result)
{
    if (result.status != QStringLiteral("duplicate")) {
        return AppliedAnswer::Applied;
    }
    const std::optional<QJsonObject> &first = result.client;
    return first && !first->isEmpty() ? AppliedAnswer::DuplicateOfUpsert : AppliedAnswer::Duplicate;
}

bool appliedAnswerAsksDownload(const MutationResult &result)
{
    return appliedRule(appliedAnswerOf(result), RecordHere::Live, false, false).download;
}

AppliedSettle settleForApplied(const ResultScope &s)
{
    SyncRecord record = s.record;
    const qint64 rev = s.result.appliedRev >= 1 ? s.result.appliedRev : record.integer("serverRev");
    // A deletion already confirmed (-2) counts too: its mutation is answered again when the
    // pending row outlived the first answer, and that answer must not bring the record back.
    const qint64 localState = record.integer("syncState");
    const RecordHere here = localState == -2 ? RecordHere::Confirmed
        : localState == -1                   ? RecordHere::Deleted
                                             : RecordHere::Live;
    // A duplicate repeats the answer to this id's first delivery. A row whose reply was lost is
    // sent again under its id with what the record holds by then, so the first delivery may have
    // been an older version: an upsert (its snapshot says so) before this deletion, or an older
    // edit. What is here then never reached the server; it stays unsent and goes again under a
    // new id, on top of the revision the first delivery made.
    const AppliedAnswer answer = appliedAnswerOf(s.result);
    bool newerHere = false;
    if (answer == AppliedAnswer::DuplicateOfUpsert && here == RecordHere::Live) {
        const QJsonObject &first = *s.result.client;
        const std::optional<qint64> firstTime = snapshotInteger(first, QStringLiteral("syncTime"));
        const std::optional<qint64> firstVersion = snapshotInteger(first, QStringLiteral("version"));
        newerHere = (firstTime && record.integer("syncTime") > *firstTime)
            || (firstVersion && record.integer("version") > *firstVersion);
    }
    newerHere = newerHere
        || SyncRecordRules::isLocalNewerThanSentPayload(
            record.integer("syncTime"), record.integer("version"), s.row.payloadJson);
    const AppliedRule &rule = appliedRule(answer, here, s.row.action == kDelete, newerHere);
    if (rule.pending == AppliedPending::DeletedUploadAgain) {
        s.run->repush = true;
    }
    if (rule.record == AppliedRecord::Unconfirmed) {
        record.set("syncState", qint64(-1)); // not confirmed after all: sent again
    }
    // A deletion the server applied is confirmed, whatever snapshot came with it (a delete
    // answered with a snapshot would otherwise be resent for ever).
    if (rule.record == AppliedRecord::Confirmed && !s.desc.keepsTombstone) {
        return { record, true, s.row.mutationId, s.row.entityId };
    }
    record.set("serverRev", rev);
    record.set("syncConflictState", qint64(0));
    if (rule.record == AppliedRecord::Confirmed) {
        record.set("syncState", qint64(-2));
    } else if (rule.record == AppliedRecord::InStep) {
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

QCoro::Task<void> SyncUploadEngine::settleAppliedElsewhere(
    const SyncEntityDesc &desc, SyncV2PendingMutation sent, QJsonObject result)
{
    using namespace syncupload;
    const MutationResult read = readResult(result);
    QCoro::Task<std::optional<SyncRecord>> loading = loadRecord(desc, sent.entityId);
    const std::optional<SyncRecord> record = co_await loading;
    if (!record) {
        co_return;
    }
    Run run { sent.userId, QString(), SyncRunCapture::capture() };
    QList<AppliedSettle> settles;
    settles.append(settleForApplied(ResultScope { desc, &run, read, sent, *record }));
    QCoro::Task<void> committing = commitApplied(desc, sent.userId, std::move(settles));
    co_await committing;
    if (run.repush) {
        SyncV2All::startPushTask();
    }
}

QCoro::Task<void> SyncUploadEngine::applyResults(const SyncEntityDesc &desc, QList<QJsonObject> results,
    QHash<QString, SyncV2PendingMutation> sent, Run *run)
{
    using namespace syncupload;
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
        return c.kind == Kind::Applied && appliedAnswerAsksDownload(c.result);
    });
    if (duplicate && !run->capture.shouldAbort()) {
        co_await SyncV2All::startPullTask(SyncPullRequest { .force = true });
    }
    if (run->repush) {
        SyncV2All::startPushTask();
    }
}

} // namespace tarnwick
