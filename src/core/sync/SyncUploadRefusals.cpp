// The settlement of a result with an error: the refusals the user is told of or asked about (a
// category or task moved across lists, a refused category change, an assignment by someone who
// is not the creator), the retry or giving up of any other error, the resend of a change without
// its refused part, and the growing back-off of retried mutations.

#include "core/sync/SyncUploadInternal.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncServerVersion.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2SnapshotNormalizer.h"

#include <algorithm>

namespace tarnwick {

namespace syncupload {

namespace {
QString backOffKey(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    return desc.entityType + QLatin1Char(':') + QString::number(userId) + QLatin1Char(':') + id;
}

// The refused change waits a growing while before it goes again by itself, so that a refusal for
// good is not asked about at every automatic run; the payload it was refused with tells a later
// edit, which goes at once.
void backOff(const SyncEntityDesc &desc, qint64 userId, const QString &id, const QString &refusedPayload)
{
    SyncBackOff &b = backOffs()[backOffKey(desc, userId, id)];
    b.failures += 1;
    b.nextAttemptMs = Clock::instance().nowMs() + SyncV2All::retryBackOffMs(b.failures);
    b.refusedPayload = refusedPayload;
}

// The record was edited here after the answered mutation was made (while its request was out):
// that edit is not on the server yet, so the answer must not be written over it.
bool editedSinceSent(const ResultScope *s)
{
    return SyncRecordRules::isLocalNewerThanSentPayload(
        s->record.integer("syncTime"), s->record.integer("version"), s->row.payloadJson);
}

QString reasonLine(const QString &message)
{
    return message.isEmpty() ? QString() : QStringLiteral("原因：") + message + QLatin1Char('\n');
}

// A refusal that came with the server's copy shows the server holds the record: where this device
// keeps no revision of it, that is marked with the settling of a replaced change, so a deletion
// made since is sent and not taken for one of a record the server never had.
bool serverHoldsWithoutRevision(const ResultScope *s)
{
    return s->result.server && !s->result.server->isEmpty() && s->record.integer("serverRev") < 1;
}

// The refused change, replaced by a change made here since, is done with: that change goes up
// next, judged afresh by the server, so no wait holds it.
void afterReplaced(ResultScope *s)
{
    forgetBackOff(s->desc, s->run->userId, s->row.entityId);
    logKeptEdit(s->desc, s->record);
    s->run->repush = true;
}

// Whether the refused mutation is no longer what the record holds, and if so settles it: a deletion
// settled by an earlier answer stays settled, and an edit made while the refused change was out is
// not what was refused: it goes up next, judged afresh by the server. Either way the mutation is
// done with (an assignment it carried goes with the edit).
QCoro::Task<bool> settledAsReplaced(ResultScope *s)
{
    const bool settled = s->record.integer("syncState") == -2;
    const bool edited = !settled && editedSinceSent(s);
    if (!settled && !edited) {
        co_return false;
    }
    forgetBackOff(s->desc, s->run->userId, s->row.entityId);
    QCoro::Task<void> dropping = dropReplaced(
        s->desc, s->row.mutationId, s->row.entityId, s->run->userId, edited && serverHoldsWithoutRevision(s));
    co_await dropping;
    if (edited) {
        afterReplaced(s);
    }
    co_return true;
}

// A change the server refuses for good until the user acts on it (a category placed where the
// server will not have it): the change stays on this device as it is, and the record keeps its
// sync state, so it still counts as not sent (the server holds something else). Its mutation is
// kept as refused: the upload passes the record over, and the same refusal is not asked about
// again, until the record is edited; then the edit goes up as a new mutation.
QCoro::Task<void> settleRefused(ResultScope *s)
{
    // Settled for good: no retry follows, so no wait either.
    forgetBackOff(s->desc, s->run->userId, s->row.entityId);
    QCoro::Task<void> refusing = SyncV2PendingMutationDao::instance().setRefused(s->row.mutationId);
    co_await refusing;
}

// Takes the server's version of the record from the refusal's reply, in one transaction with the
// settling of the refused mutation, only over the record as it was when the refusal was answered
// (an edit made here since goes up instead). Whether anything was written or settled.
QCoro::Task<bool> takeRefusalCopy(ResultScope *s)
{
    SyncServerVersion::Settle settle;
    settle.asRead = std::pair(s->record.readSyncTime, s->record.readVersion);
    settle.mutationIds.append(s->row.mutationId);
    settle.pendingToo = true;
    QList<QByteArray> keptHere { "isSample" };
    if (s->desc.entityType != QLatin1String("todo")) {
        keptHere.append("expanded");
    }
    QCoro::Task<SyncServerVersion::Outcome> taking
        = SyncServerVersion::takeSnapshot(s->row.entityId, s->desc.entityType,
            SyncV2SnapshotNormalizer::normalize(*s->result.server), s->run->userId, settle, keptHere);
    switch (co_await taking) {
    case SyncServerVersion::Outcome::Written:
    case SyncServerVersion::Outcome::Removed:
    case SyncServerVersion::Outcome::Gone:
        LogUtil::d(logHead(s->desc) + QStringLiteral("the server's copy from the refusal taken: id=")
            + s->row.entityId);
        co_return true;
    case SyncServerVersion::Outcome::ChangedSince: {
        // Edited while the answer was out: that edit is not what was refused, and goes up next.
        QCoro::Task<void> dropping
            = dropReplaced(s->desc, s->row.mutationId, s->row.entityId, s->run->userId, false);
        co_await dropping;
        afterReplaced(s);
        co_return true;
    }
    case SyncServerVersion::Outcome::NotInserted:
        break;
    }
    co_return false;
}

// A change the user gave up yields to the server's version in the same run, whatever the refusal.
// The server's copy in the reply is taken at once (the server holds the record, whatever was known
// here), with the settling of the refused mutation in one transaction: a quit at any point leaves
// the refusal to be answered again, or the copy taken. Without a copy the mutation is kept as
// given up, in one write: the upload passes the record over and does not ask again until the
// record is edited, and while the mark stands the download fetches the record's type from
// revision 0 and takes the server's row over it. A focus record, never downloaded, keeps its change
// counted as unsent until it has a copy. A record the server never stored (a creation, or a change
// or deletion of one, no revision here and nothing showing the server may hold it) has no version
// there at all: it leaves this device, with what was made on it here and never sent; what was made
// or moved under it stays where it can live.
QCoro::Task<void> settleGivenUp(ResultScope *s)
{
    // Settled for good: no retry follows, so no wait either.
    forgetBackOff(s->desc, s->run->userId, s->row.entityId);
    const bool withCopy = s->result.server && !s->result.server->isEmpty();
    if (withCopy) {
        QCoro::Task<bool> taking = takeRefusalCopy(s);
        if (co_await taking) {
            co_return;
        }
    } else if (s->row.baseRev < 1 && s->record.integer("serverRev") < 1) {
        QCoro::Task<int> dropping = SyncLocalRemoval::dropGivenUpCreation(s->desc.entityType, s->row.entityId,
            s->record.readSyncTime, s->record.readVersion, s->row.mutationId);
        if (const int dropped = co_await dropping; dropped > 0) {
            LogUtil::d(logHead(s->desc) + QStringLiteral("a creation given up left this device with %1 record(s): id=")
                                              .arg(dropped)
                + s->row.entityId);
            co_return;
        }
    }
    QCoro::Task<void> givingUp = markGivenUp(s->row.mutationId);
    co_await givingUp;
    if (s->desc.cursorKey.isEmpty()) {
        co_return;
    }
    LogUtil::d(logHead(s->desc) + QStringLiteral("given up without the server's copy, downloaded again: id=")
        + s->row.entityId);
    QCoro::Task<void> asking = SyncV2All::startPullTask();
    co_await asking;
}

// Sends the mutation again at the next run as the payload without `keys`, unchanged by later
// merges (it is kept in flight), for a change the server refused only in part. With `putBack` (a
// refused move: the server's place of the record) the record is put back there in the same
// transaction, only over the record as it was read: an edit made here since keeps its own and goes
// up as it is; a list gone here is not put back to, the record goes to its new place instead. With
// `besideToo` a pending row beside that carries a refused key with the value it was refused with (it
// took the key on while the refused change was out) leaves it out too. What became of the record:
// Written (put back, or nothing to put back), ChangedSince, or Gone; and where it went instead of a
// list that is gone.
QCoro::Task<PutBack> resendWithout(ResultScope *s, QStringList keys, FieldMap putBack = {}, bool besideToo = false)
{
    QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(s->row.payloadJson);
    QJsonObject refused;
    for (const QString &key : keys) {
        if (besideToo && payload.contains(key)) {
            refused.insert(key, payload.value(key));
        }
        payload.remove(key);
    }
    QCoro::Task<PutBack> putting = putBackAndResend(s->desc, s->record, std::move(putBack), s->row.mutationId,
        std::move(payload), s->run->userId, std::move(refused));
    const PutBack done = co_await putting;
    s->run->repush = true;
    co_return done;
}

// The refusals the user is told of or asked about by their own rule, by record type and code.
enum class Refusal {
    Other, // the common question: 重试 or 放弃
    TodoMove, // 40112: a task moved into a list of another shared tree
    TodoAssignment, // 40116: an assignment by someone who is not the task's creator
    CategoryMove, // 40205: a list moved under a list of another shared tree
    CategoryRefused, // 40202: a list the server will not have where it is
};

Refusal refusalOf(const ResultScope *s)
{
    const bool todo = s->desc.entityType == QLatin1String("todo");
    const bool category = s->desc.entityType == QLatin1String("category");
    switch (s->result.errorCode) {
    case 40112:
        return todo ? Refusal::TodoMove : Refusal::Other;
    case 40116:
        return todo ? Refusal::TodoAssignment : Refusal::Other;
    case 40205:
        return category ? Refusal::CategoryMove : Refusal::Other;
    case 40202:
        return category ? Refusal::CategoryRefused : Refusal::Other;
    default:
        return Refusal::Other;
    }
}

// A move the server refuses (a task into a list, a list under another, of another shared tree):
// the record's field that places it, and the keys under which the server's copy names its place.
struct RefusedMove
{
    QByteArray field;
    QStringList serverKeys;
    // Whether a copy without those keys names no place (a task's), or the top level (a list's).
    bool keyNeeded = false;
};

std::optional<RefusedMove> refusedMoveOf(const ResultScope *s)
{
    switch (refusalOf(s)) {
    case Refusal::TodoMove:
        return RefusedMove { "categoryIndexId",
            { QStringLiteral("category_index_id"), QStringLiteral("categoryIndexId") }, true };
    case Refusal::CategoryMove:
        return RefusedMove { "parentIndexId",
            { QStringLiteral("parent_index_id"), QStringLiteral("parentIndexId") }, false };
    default:
        return std::nullopt;
    }
}

// Where the server's copy from the refusal keeps the record, trimmed; none without a copy. An empty
// copy names no place: nothing is put back (a list never becomes a root by accident). An empty
// list of a task's is the inbox, a place as good as any: the task is put back there too, or it
// would stay elsewhere here while the server keeps it in the inbox, marked as in step once the
// rest of the change is applied.
std::optional<QString> serverPlaceOf(const ResultScope *s, const RefusedMove &move)
{
    const std::optional<QJsonObject> &server = s->result.server;
    if (!server || server->isEmpty()) {
        return std::nullopt;
    }
    const QString key
        = server->contains(move.serverKeys.first()) ? move.serverKeys.first() : move.serverKeys.last();
    if (move.keyNeeded && !server->contains(key)) {
        return std::nullopt;
    }
    return server->value(key).toVariant().toString().trimmed();
}

// Whether the record, edited here since the refused change went, still makes the move the server
// refused: it is where that change sent it, and the server's copy keeps it elsewhere. Not a record
// deleted since: its deletion goes up as it is.
bool stillMakesRefusedMove(const ResultScope *s)
{
    const std::optional<RefusedMove> move = refusedMoveOf(s);
    const qint64 state = s->record.integer("syncState");
    if (!move || state == -1 || state == -2) {
        return false;
    }
    const std::optional<QString> serverPlace = serverPlaceOf(s, *move);
    const QString place = s->record.text(move->field);
    const QJsonObject sent = SyncV2PendingMutationDao::safeDecodePayloadJson(s->row.payloadJson);
    const QString sentKey = QString::fromLatin1(move->field);
    return serverPlace && *serverPlace != place && sent.contains(sentKey)
        && sent.value(sentKey).toString() == place;
}

struct MovePutBack
{
    // Where the server keeps the record, when its copy says.
    std::optional<QString> serverPlace;
    // The record was elsewhere as read, and was to be put back.
    bool moved = false;
    SyncServerVersion::Outcome outcome = SyncServerVersion::Outcome::Written;
    // The server's place is a list gone here: where the record went instead.
    std::optional<SyncServerVersion::Refiled> refiled;
};

// A refused move put back where the server keeps the record, and the rest of the change sent again
// without it, in one transaction over the record as it was read.
QCoro::Task<MovePutBack> putBackRefusedMove(ResultScope *s, RefusedMove move)
{
    MovePutBack done;
    done.serverPlace = serverPlaceOf(s, move);
    FieldMap putBack;
    if (done.serverPlace && *done.serverPlace != s->record.text(move.field)) {
        putBack.insert(move.field, *done.serverPlace);
        done.moved = true;
    }
    // The other changes still go, without the move.
    QStringList moveKeys { QString::fromLatin1(move.field), move.serverKeys.first() };
    QCoro::Task<PutBack> resending = resendWithout(s, std::move(moveKeys), std::move(putBack));
    const PutBack put = co_await resending;
    done.outcome = put.outcome;
    done.refiled = put.refiled;
    co_return done;
}

// What the notice of a refused move says when the list the server keeps the record in is gone
// here and the record went elsewhere: `isList` for a list whose parent it was.
QString refiledNotice(const SyncServerVersion::Refiled &refiled, bool isList)
{
    if (isList) {
        return refiled.listId.isEmpty()
            ? QStringLiteral("原上级清单已删除，已移到顶层，其它修改会继续同步。")
            : QStringLiteral("原上级清单已删除，已移到「%1」下，其它修改会继续同步。").arg(refiled.title);
    }
    return refiled.listId.isEmpty() ? QStringLiteral("原清单已删除，已移到收集箱，其它修改会继续同步。")
                                    : QStringLiteral("原清单已删除，已移到「%1」，其它修改会继续同步。").arg(refiled.title);
}

QCoro::Task<void> showNotice(ResultScope *s, SyncDialogRequest request, QString noUiWarning)
{
    const std::optional<SyncDialogAnswer> answer = co_await SyncUploadUi::ask(std::move(request));
    if (!answer) {
        LogUtil::w(logHead(s->desc) + noUiWarning + QStringLiteral(" without UI context: mutationId=")
            + s->row.mutationId + QStringLiteral(", errorMessage=") + s->result.errorMessage);
    }
}

QCoro::Task<void> applyCategoryMoveRefused(ResultScope *s)
{
    QCoro::Task<MovePutBack> putting = putBackRefusedMove(s, *refusedMoveOf(s));
    const MovePutBack done = co_await putting;
    // Not restored where nothing was to move, or where an edit made here since kept its own place.
    const bool restored = done.moved && done.outcome == SyncServerVersion::Outcome::Written;
    SyncDialogRequest notice { QStringLiteral("分类移动无法同步"), QStringLiteral("不支持跨清单移动分类。"),
        reasonLine(s->result.errorMessage)
            + (done.refiled ? refiledNotice(*done.refiled, true)
                    : restored
                    ? QStringLiteral("已为您恢复到原位置，其它修改会继续同步。")
                    : QStringLiteral("该移动无法同步，其它修改会继续同步。")),
        QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40205"));
}

QCoro::Task<void> applyCategoryRefused(ResultScope *s)
{
    const std::optional<QJsonObject> &server = s->result.server;
    const bool serverKeepsIt = server && !server->isEmpty()
        && SyncJson::asInt(server->value(QStringLiteral("syncState")), 100) != -1;
    // Only a refused deletion: a change refused while the category was deleted here since (its
    // request out) leaves that deletion to go up next.
    if (s->row.action == kDelete && s->record.integer("syncState") == -1 && serverKeepsIt) {
        // A refused deletion (a shared root only its creator may delete) leaves the category on
        // the server: its version comes back here, where a tombstone would hide it for good. Taken
        // over the category as it was read when the refusal was answered: one that has left this
        // device since (its shared list lost) is not brought back, and an edit made here since goes
        // up instead.
        forgetBackOff(s->desc, s->run->userId, s->row.entityId);
        QCoro::Task<bool> taking = takeRefusalCopy(s);
        co_await taking;
    } else {
        co_await settleRefused(s);
    }
    SyncDialogRequest notice { QStringLiteral("分类同步异常"),
        QStringLiteral("「") + s->record.text("title") + QStringLiteral("」同步失败：")
            + s->result.errorMessage,
        QStringLiteral("请尝试将该分类移到其它位置。"), QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40202"));
}

QCoro::Task<void> applyTodoMoveRefused(ResultScope *s)
{
    QCoro::Task<MovePutBack> putting = putBackRefusedMove(s, *refusedMoveOf(s));
    const MovePutBack done = co_await putting;
    // The notice tells by whether the server's list is known, not by whether the task was written;
    // but a put-back left undone for an edit made here since is no restoring: the move could not
    // be synced, and the edit goes up as it is.
    const bool restored = done.serverPlace && done.outcome == SyncServerVersion::Outcome::Written;
    SyncDialogRequest notice { QStringLiteral("无法同步移动"),
        QStringLiteral("不支持跨清单移动待办（root 不一致）。"),
        reasonLine(s->result.errorMessage)
            + (done.refiled ? refiledNotice(*done.refiled, false)
                    : !restored
                    ? QStringLiteral("该移动无法同步，其它修改会继续同步。请把待办移回原清单，或在目标清单新建/"
                                     "复制后删除原待办。")
                    : QStringLiteral("已为你恢复到原清单，其它修改会继续同步。若需要移动到目标清单，请在目标清单内"
                                     "新建/复制该待办。")),
        QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40112"));
}

const std::pair<QByteArray, QStringList> kAssignmentTrio[] = {
    { "assignedToUserId", { QStringLiteral("assigned_to_user_id"), QStringLiteral("assignedToUserId") } },
    { "assignedByUserId", { QStringLiteral("assigned_by_user_id"), QStringLiteral("assignedByUserId") } },
    { "assignedTime", { QStringLiteral("assigned_time"), QStringLiteral("assignedTime") } },
};

// The assignee the server's copy from the refusal names; none without a copy, or a copy that does
// not name one.
std::optional<qint64> serverAssigneeOf(const ResultScope *s)
{
    const std::optional<QJsonObject> &server = s->result.server;
    if (!server || server->isEmpty()) {
        return std::nullopt;
    }
    for (const QString &key : kAssignmentTrio[0].second) {
        if (server->contains(key)) {
            return SyncJson::asInt(server->value(key));
        }
    }
    return std::nullopt;
}

// Whether the task, edited here since the refused assignment went, still holds it: its assignee is
// the one the refused mutation carried, and the server's copy (when one came) names another. Not a
// task deleted since. Such an edit does not replace the assignment: an ordinary edit of a task the
// server holds never sends the assignee, so settled as replaced the assignment would vanish at the
// next answer without a word. A task assigned anew, or unassigned, has replaced it.
bool stillHoldsRefusedAssignment(const ResultScope *s)
{
    const qint64 state = s->record.integer("syncState");
    if (refusalOf(s) != Refusal::TodoAssignment || state == -1 || state == -2) {
        return false;
    }
    const QString key = QString::fromLatin1(kAssignmentTrio[0].first);
    const QJsonObject sent = SyncV2PendingMutationDao::safeDecodePayloadJson(s->row.payloadJson);
    if (!sent.contains(key)) {
        return false;
    }
    const qint64 refused = SyncJson::asInt(sent.value(key));
    const std::optional<qint64> server = serverAssigneeOf(s);
    return s->record.integer(kAssignmentTrio[0].first) == refused && (!server || *server != refused);
}

// The record is read again just before a refusal's question is shown (the user may have changed it
// since the refusal was judged): a record changed since, or gone, has replaced the refused change,
// which is settled so, and nothing is asked (none); a task that still holds its refused assignment
// is asked about as it is now. Otherwise: what the answer is to be checked against.
QCoro::Task<std::optional<AnswerCheck>> readBeforeAsking(ResultScope *s)
{
    QCoro::Task<BeforeQuestion> reading
        = readBeforeQuestion(s->desc, s->row.entityId, s->row.mutationId, s->run->userId);
    const BeforeQuestion read = co_await reading;
    if (read.record) {
        const bool asJudged = read.record->readSyncTime == s->record.readSyncTime
            && read.record->readVersion == s->record.readVersion;
        s->record = *read.record;
        if (asJudged || stillHoldsRefusedAssignment(s)) {
            co_return AnswerCheck { read.pendingBeside, serverHoldsWithoutRevision(s) };
        }
    }
    QCoro::Task<void> dropping = dropReplaced(s->desc, s->row.mutationId, s->row.entityId, s->run->userId,
        read.record && serverHoldsWithoutRevision(s));
    co_await dropping;
    afterReplaced(s);
    co_return std::nullopt;
}

// Takes the answer to a refusal's question by `write` (`written`: the record it writes), in one
// transaction with the check that the record is still as read before the question: a change made
// while the question was open (the record edited or deleted, or a change merged beside the refused
// one) replaces the refused change, which gives way to it whatever the answer. Whether the answer
// was taken.
QCoro::Task<bool> takeAnswerOf(ResultScope *s, AnswerCheck check, AnswerWrite write, SyncRecord written)
{
    QCoro::Task<AnswerTaken> taking
        = takeAnswer(s->desc, std::move(written), s->row.mutationId, s->run->userId, std::move(check), write);
    if (co_await taking == AnswerTaken::Replaced) {
        afterReplaced(s);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> applyTodoAssignRefused(ResultScope *s)
{
    // The mutation goes again without the assignee, and so does a change merged beside it while it
    // was out, which took the refused assignee on: "稍后" leaves the assignment here only, until the
    // next applied answer writes the server's.
    QStringList assignKeys { QString::fromLatin1(kAssignmentTrio[0].first) };
    QCoro::Task<PutBack> resending = resendWithout(s, std::move(assignKeys), {}, true);
    co_await resending;
    QCoro::Task<std::optional<AnswerCheck>> reading = readBeforeAsking(s);
    const std::optional<AnswerCheck> check = co_await reading;
    if (!check) {
        co_return;
    }
    SyncDialogRequest question { QStringLiteral("无法指派"),
        QStringLiteral("你不是创建者，指派未同步成功。是否取消指派？"),
        reasonLine(s->result.errorMessage) + QStringLiteral("取消指派后，仍会继续同步你对其它内容的修改。"),
        QStringLiteral("取消指派"), QStringLiteral("稍后") };
    // "稍后", or the question closed without a choice: the task keeps its assignee. Without a window
    // to ask, the assignment is withdrawn.
    const std::optional<SyncDialogAnswer> answer = co_await SyncUploadUi::ask(std::move(question));
    if (answer && *answer != SyncDialogAnswer::Confirmed) {
        QCoro::Task<bool> taking = takeAnswerOf(s, *check, AnswerWrite::Nothing, s->record);
        co_await taking;
        co_return;
    }
    // Withdraw the assignment here: the server's, or none.
    SyncRecord record = s->record;
    const std::optional<QJsonObject> &server = s->result.server;
    const bool known = server && !server->isEmpty();
    for (const auto &[field, keys] : kAssignmentTrio) {
        qint64 value = 0;
        if (known) {
            value = record.integer(field);
            for (const QString &key : keys) {
                if (server->contains(key)) {
                    value = SyncJson::asInt(server->value(key), value);
                    break;
                }
            }
        }
        record.set(field, value);
    }
    QCoro::Task<bool> taking = takeAnswerOf(s, *check, AnswerWrite::Record, std::move(record));
    co_await taking;
}
} // namespace

QHash<QString, SyncBackOff> &backOffs()
{
    static QHash<QString, SyncBackOff> map;
    return map;
}

bool isBackingOff(
    const SyncEntityDesc &desc, qint64 userId, const QString &id, qint64 syncTime, qint64 version)
{
    const auto it = backOffs().find(backOffKey(desc, userId, id));
    if (it == backOffs().end()) {
        return false;
    }
    if (SyncRecordRules::isLocalNewerThanSentPayload(syncTime, version, it->refusedPayload)) {
        backOffs().erase(it);
        return false;
    }
    return Clock::instance().nowMs() < it->nextAttemptMs;
}

void forgetBackOff(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    backOffs().remove(backOffKey(desc, userId, id));
}

QCoro::Task<void> applyError(ResultScope *s)
{
    const qint64 code = s->result.errorCode;
    // A refusal of a change no longer here is settled first, without a word to the user: asking
    // about it would ask about a change already replaced (and again when its replacement is
    // refused in turn), and a notice would tell of something the user has since undone. But a
    // refused move the record still makes is not undone: the change that replaced it sends the
    // whole record, the move with it, so the record would stay moved here and where it was on the
    // server until that change is refused in turn, a round trip later. Its rule applies at once;
    // so does the question about a refused assignment the task still holds.
    if (!stillMakesRefusedMove(s) && !stillHoldsRefusedAssignment(s)) {
        QCoro::Task<bool> checking = settledAsReplaced(s);
        if (co_await checking) {
            co_return;
        }
    }
    if (SyncUploadUi::isUserAway()) {
        // The window is hidden (in the tray): a question would hold every later run until it is
        // opened. The refusal comes back at a later run, as a conflict does: its mutation goes back
        // to pending, folded into a change merged beside it meanwhile.
        LogUtil::d(logHead(s->desc) + QStringLiteral("refusal left for a later run, no window to ask: mutationId=")
            + s->row.mutationId + QStringLiteral(", errorCode=") + QString::number(code));
        QCoro::Task<bool> putting = takeAnswerOf(
            s, AnswerCheck { std::nullopt, serverHoldsWithoutRevision(s) }, AnswerWrite::PutBack, s->record);
        co_await putting;
        co_return;
    }
    switch (refusalOf(s)) {
    case Refusal::CategoryMove:
        co_await applyCategoryMoveRefused(s);
        co_return;
    case Refusal::CategoryRefused:
        co_await applyCategoryRefused(s);
        co_return;
    case Refusal::TodoMove:
        co_await applyTodoMoveRefused(s);
        co_return;
    case Refusal::TodoAssignment:
        co_await applyTodoAssignRefused(s);
        co_return;
    case Refusal::Other:
        break;
    }
    QCoro::Task<std::optional<AnswerCheck>> reading = readBeforeAsking(s);
    const std::optional<AnswerCheck> check = co_await reading;
    if (!check) {
        co_return;
    }
    const QString label = s->desc.dialogLabel;
    SyncDialogRequest question { label + QStringLiteral("同步失败"),
        s->result.errorMessage.isEmpty() ? QStringLiteral("错误码：") + QString::number(code)
                                         : s->result.errorMessage,
        QStringLiteral("选择「重试」将在下次同步时重新尝试；选择「放弃」将丢弃本次未同步的修改。"),
        QStringLiteral("重试"), QStringLiteral("放弃") };
    const std::optional<SyncDialogAnswer> answer = co_await SyncUploadUi::ask(std::move(question));
    if (!answer) {
        LogUtil::w(QStringLiteral("sync v2 mutate(") + label
            + QStringLiteral(") error without UI: mutationId=") + s->row.mutationId
            + QStringLiteral(", code=") + QString::number(code) + QStringLiteral(", msg=")
            + s->result.errorMessage);
    }
    // Only the "放弃" button gives the change up. A question closed without a choice (Escape, a
    // click beside it, its window gone) keeps it as "重试" does: a stray click loses nothing, and
    // the question comes again at a later run.
    if (answer != SyncDialogAnswer::Cancelled) {
        QCoro::Task<bool> putting = takeAnswerOf(s, *check, AnswerWrite::PutBack, s->record);
        if (co_await putting) {
            // Retried at the next sync the user asks for, or by itself after a growing while.
            backOff(s->desc, s->run->userId, s->row.entityId, s->row.payloadJson);
            s->run->noteAnswered(s->desc.entityType, s->row.entityId);
        }
    } else {
        QCoro::Task<bool> checking = takeAnswerOf(s, *check, AnswerWrite::Nothing, s->record);
        if (co_await checking) {
            co_await settleGivenUp(s);
        }
    }
    LogUtil::d(logHead(s->desc) + QStringLiteral("error: resp=") + compactJson(s->result.raw));
}

} // namespace syncupload

} // namespace tarnwick
