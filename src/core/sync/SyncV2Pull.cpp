/*
 * Downloads the signed-in user's records by revision cursor, pass after pass, until the server
 * reports no more rows. SyncV2All::pull keeps the run in one PullRunState: startPullCursors fills
 * it, runPullPasses advances it, and pull then turns its outcome into a warning, a note to the
 * scheduler and the follow-up steps. Within a pass the order is request, shape check, members,
 * other records, cursors, next priority. Cursors are stored after the rows they cover, so a pass
 * that breaks off is asked for again. The session is checked again after the long waits, so that a
 * sign-out stops the run.
 */
#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/model/CategoryMember.h"
#include "core/net/AccountRefreshTrigger.h"
#include "core/net/DioManager.h"
#include "core/sync/CategorySharingService.h"
#include "core/sync/SharedCategoryCleanupUtil.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncProvider.h"
#include "core/sync/SyncRunCapture.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// The order in which a reply is read and logged. category_member must stay first: other code here
// takes mid(1) to mean the types that have a SyncEntityDesc and are stored through
// SyncDownloadApply, while members have a cursor key and an apply step of their own.
const QStringList &pullTypeOrder()
{
    static const QStringList types { QStringLiteral("category_member"), QStringLiteral("category"),
        QStringLiteral("todo"), QStringLiteral("tag"), QStringLiteral("todo_tag"), QStringLiteral("trob"),
        QStringLiteral("summary"), QStringLiteral("template") };
    return types;
}

// The setting with the scope version under which the member cursor was last judged. A stored value
// below kCategoryMemberScopeVersion, or none at all (read as 0), makes decideCategoryMemberCursor
// start members from revision 0.
const QString kMemberPullScopeKey = QStringLiteral("category_member_pull_scope_version");
// The limits sent with each request. At 300 rows a type, four full types already add up to the
// total of 1200 while eight types are asked for, so a large download needs several passes and the
// priority list matters.
constexpr int kPullTotalRows = 1200;
constexpr int kPullPerTypeRows = 300;
// How many passes in a row may bring neither a row nor a moved cursor while the server still
// reports more; at the third the run gives up instead of looping without end.
constexpr int kPullEmptyPassLimit = 3;

// A type added to pullTypeOrder needs a descriptor with a cursor key of its own, because the
// lookup result is used directly; two types sharing a key would overwrite each other's position.
QString pullCursorKey(const QString &type)
{
    if (type == QLatin1String("category_member")) {
        return SyncV2All::categoryMemberCursorKey();
    }
    return SyncEntityDesc::byType(type)->cursorKey;
}

QString pullLogTime()
{
    return Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A reply the download cannot read: ends the run, the pass's cursors unstored.
class PullReplyShapeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The chunk of `type` in a reply's data: a missing or null entry is empty.
QJsonObject pullChunkOf(const QJsonObject &data, const QString &type)
{
    const QJsonValue v = data.value(type);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    // Read as empty, such a chunk would report no further rows, and the run could count as
    // complete although this type was never read. The exception goes up to pull, which ends the
    // run as failed.
    if (!v.isObject()) {
        throw PullReplyShapeError("chunk of " + type.toStdString() + " is not an object");
    }
    const QJsonObject chunk = v.toObject();
    const QJsonValue rows = chunk.value(QLatin1StringView("rows"));
    // toArray would turn a wrong kind into an empty list while next_cursor still moved on, so the
    // rows in between would be skipped for good.
    if (!rows.isUndefined() && !rows.isNull() && !rows.isArray()) {
        throw PullReplyShapeError("rows of " + type.toStdString() + " is not an array");
    }
    const QJsonValue next = chunk.value(QLatin1StringView("next_cursor"));
    // _readNextRev would answer this with the old cursor, and the same rows would be asked for
    // again in the next pass.
    if (!next.isUndefined() && !next.isNull() && !next.isObject()) {
        throw PullReplyShapeError("next_cursor of " + type.toStdString() + " is not an object");
    }
    return chunk;
}

QString cursorText(const QHash<QString, qint64> &cursors)
{
    QString text
        = QStringLiteral("{member:") + QString::number(cursors.value(QStringLiteral("category_member")));
    for (const QString &type : pullTypeOrder().mid(1)) {
        text += QStringLiteral(", ") + type + QLatin1Char(':') + QString::number(cursors.value(type));
    }
    return text + QLatin1Char('}');
}

// Whether the user keeps any record of the seven downloaded types here.
QCoro::Task<bool> hasLocalSyncedRows(qint64 userId)
{
    // Builds a single SELECT of EXISTS terms joined by OR, one for each table with its own bound
    // userId, so the answer is one row holding 0 or 1 and no records are loaded.
    QString sql = QStringLiteral("SELECT ");
    QList<FieldValue> args;
    bool first = true;
    for (const SyncEntityDesc *desc : SyncEntityDesc::downloaded()) {
        sql += (first ? QString() : QStringLiteral(" OR ")) + QStringLiteral("EXISTS (SELECT 1 FROM ")
            + desc->table + QStringLiteral(" WHERE userId = ?)");
        args.append(userId);
        first = false;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    const ResultSet rows = co_await db->rawQuery(sql, args);
    co_return !rows.isEmpty() && rows.at(0, 0).integer() != 0;
}

// Takes its text by value because _applyCategoryMembers starts it without awaiting: a reference
// could outlive the string while the notice is still open.
QCoro::Task<void> showMemberRemovedNotice(QString content)
{
    SyncDialogRequest request;
    request.title = QStringLiteral("提示");
    request.content = std::move(content);
    request.okText = QStringLiteral("知道了");
    co_await SyncUploadUi::ask(std::move(request));
}

// A member row's values, checked: kinds as stated, flags read as 0 or 1. Empty text when it is fine.
struct MemberRowRead
{
    CategoryMember member { .categoryId = {} };
    QString problem;
};

// Missing or null fields take their fallback and are no problem in themselves. The fallbacks for
// the key fields, an empty categoryId and a userId of -1, are values the caller passes over, so a
// row without an owner or a category is never stored.
MemberRowRead readMemberRow(const QJsonObject &row)
{
    MemberRowRead out;
    // A value of the wrong kind sets the problem and reading goes on. If several fields are wrong
    // the last one is named, which affects the log line only, since the caller drops the row for
    // any problem.
    const auto text = [&](const char *key) -> QString {
        const QJsonValue v = row.value(QLatin1StringView(key));
        if (v.isUndefined() || v.isNull()) {
            return {};
        }
        if (!v.isString()) {
            out.problem = QStringLiteral("%1 is not text").arg(QLatin1StringView(key));
            return {};
        }
        return v.toString();
    };
    const auto integer = [&](const char *key, qint64 fallback) -> qint64 {
        const QJsonValue v = row.value(QLatin1StringView(key));
        if (v.isUndefined() || v.isNull()) {
            return fallback;
        }
        // A number that is not an integer is reported rather than rounded: a rounded id or
        // revision would point at something else.
        const FieldValue f = FieldValue::fromJson(v);
        if (!f.isInteger()) {
            out.problem = QStringLiteral("%1 is not an integer").arg(QLatin1StringView(key));
            return fallback;
        }
        return f.integer();
    };
    // A flag outside 0 and 1 (the server's own number for a right) still means the right is
    // given or not: it is stored as 1 or 0, and the membership it comes with is kept.
    const auto flag = [&](const char *key) -> qint64 {
        const qint64 v = SyncV2All::_as01(row.value(QLatin1StringView(key)));
        return v > 0 ? 1 : 0;
    };
    CategoryMember &m = out.member;
    m.categoryId = text("categoryId");
    m.userId = integer("userId", -1);
    m.state = integer("state", 0);
    m.isAdmin = flag("isAdmin");
    m.canInvite = flag("canInvite");
    m.canWrite = flag("canWrite");
    m.syncTime = integer("syncTime", 0);
    m.serverRev = integer("server_rev", 0);
    m.lastModifiedBy = integer("last_modified_by", 0);
    m.lastModifiedDeviceId = text("last_modified_device_id");
    return out;
}

// Where the download remembers, per record type, the newest change given up here that a run from
// revision 0 has looked for (the time it was given up).
QString givenUpSearchedKey(const QString &type)
{
    return QStringLiteral("given_up_searched_") + type;
}

// The newest given-up change of each type that no download from revision 0 has looked for yet,
// by type. A change the user gave up yields to the server's row, and the server's row of a record
// this device has seen comes again only from revision 0: while such a mark stands, its type is
// downloaded from there. The mark itself is the reason, so a quit after the user's answer still
// brings the row. A type whose run from 0 reached the end without it (the server lets this user
// see no such record any more) is not downloaded whole again for the same marks.
QCoro::Task<QHash<QString, qint64>> givenUpUnsearched(qint64 userId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // One row for each type, with the time of its newest given-up change. That time is enough to
    // compare with the stored one, since any change given up later has a later updatedAt.
    const QString sql = QStringLiteral(
        "SELECT entityType, MAX(updatedAt) FROM SyncV2PendingMutation WHERE userId = ? AND state = ? "
        "GROUP BY entityType");
    const QList<FieldValue> args { userId, SyncRecordRules::kGivenUp };
    const ResultSet rows = co_await db->rawQuery(sql, args);
    QHash<QString, qint64> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString type = rows.at(r, 0).text();
        const qint64 newest = rows.at(r, 1).integer();
        // With 500 stored as searched, a change given up at 700 puts its type in the result; once
        // a complete run has stored 700, the same change no longer does. The default of -1 lets
        // even a time of 0 count when nothing was stored. Types the download does not handle are
        // ignored.
        if (pullTypeOrder().mid(1).contains(type) && newest > SpUtil::getInt(givenUpSearchedKey(type), -1)) {
            found.insert(type, newest);
        }
    }
    co_return found;
}

// The state of one download run.
struct PullRunState
{
    // Taken by pull before the first request. It holds the user the run belongs to and tells
    // through shouldAbort whether that session has ended since.
    SyncRunCapture capture;
    bool force = false;
    // The revision reached for each type, members included. The map is replaced as a whole after a
    // pass is applied and its cursors are stored, so in between it still holds what the request
    // was made with.
    QHash<QString, qint64> cursors;
    // True when every cursor, the members' too, started at 0. It keeps that value for the whole
    // run, although the cursors move after the first pass.
    bool isInitial = false;
    bool includeDeleted = true;
    // The full list that each later priority is filtered from. Filtering the previous priority
    // instead would lose a type for the rest of the run once it was left out.
    QStringList basePriority;
    // The types started from revision 0 for changes given up here, with the newest such change.
    QHash<QString, qint64> givenUpFromZero;
    // Counted before the request is sent, so a failed request is included.
    int passes = 0;
    // The session ended during the run. pull then returns without a warning, a note to the
    // scheduler or any follow-up step, unlike after a failure.
    bool aborted = false;
    // The last pass reported no more rows of any type.
    bool reachedEnd = false;
    // Why the run ended before the end, as the user is warned of it (a failed upload warns too).
    std::optional<std::pair<SyncUploadEngine::WarningKind, QString>> failure;
};

// Settles everything that stays fixed for the run and the cursors it starts from. It writes no
// cursor setting: a run from revision 0 keeps the old stored positions until its first pass has
// been applied.
QCoro::Task<void> startPullCursors(PullRunState *run)
{
    const qint64 storedMember = SpUtil::getInt(SyncV2All::categoryMemberCursorKey(), 0);
    const qint64 scope = SpUtil::getInt(kMemberPullScopeKey, 0);
    const bool resetOnce = SyncV2All::takePendingMemberCursorReset();
    const CategoryMemberCursorDecision decision
        = SyncV2All::decideCategoryMemberCursor(run->force, resetOnce, storedMember, scope);
    if (decision.writeScopeVersion) {
        co_await SpUtil::putInt(kMemberPullScopeKey, SyncV2All::kCategoryMemberScopeVersion);
    }
    run->cursors.insert(QStringLiteral("category_member"), decision.cursor);
    QCoro::Task<QHash<QString, qint64>> givenUp = givenUpUnsearched(run->capture.userId);
    run->givenUpFromZero = co_await givenUp;
    bool allZero = decision.cursor == 0;
    for (const QString &type : pullTypeOrder().mid(1)) {
        const bool fromZero = run->force || run->givenUpFromZero.contains(type);
        const qint64 cursor = fromZero ? 0 : SpUtil::getInt(pullCursorKey(type), 0);
        if (fromZero && !run->force) {
            LogUtil::d(QStringLiteral("sync v2 pull: ") + type
                + QStringLiteral(" from revision 0 for the server's version of changes given up here"));
        }
        run->cursors.insert(type, cursor);
        allZero = allZero && cursor == 0;
    }
    run->isInitial = allZero;
    // A download from revision 0 over records kept here must see deletions too, or records
    // deleted elsewhere since the old cursors would stay here for good.
    run->includeDeleted = true;
    // On a device without records all cursors are 0 and nothing is kept, so deletions are left
    // out, having no row here to remove. A forced run over existing records also starts at 0, but
    // finds them and asks for deletions. If one cursor is above 0, the question is not put and
    // deletions are included.
    if (run->isInitial) {
        QCoro::Task<bool> kept = hasLocalSyncedRows(run->capture.userId);
        run->includeDeleted = co_await kept;
    }
    if (run->isInitial) {
        run->basePriority = { QStringLiteral("category_member"), QStringLiteral("category"),
            QStringLiteral("todo"), QStringLiteral("todo_tag"), QStringLiteral("tag"), QStringLiteral("trob"),
            QStringLiteral("summary"), QStringLiteral("template") };
    } else {
        run->basePriority = pullTypeOrder();
    }
}

// The cursor object names all eight types even when a later priority lists only a few, so the
// server has the position of a type whether or not it is in the priority.
QJsonObject pullRequestBody(const PullRunState &run, const QStringList &priority)
{
    QJsonObject cursor;
    for (const QString &type : pullTypeOrder()) {
        cursor.insert(type, QJsonObject { { QStringLiteral("rev"), run.cursors.value(type) } });
    }
    return QJsonObject { { QStringLiteral("cursor"), cursor },
        { QStringLiteral("limits"),
            QJsonObject { { QStringLiteral("total_rows"), kPullTotalRows },
                { QStringLiteral("per_entity_rows"), kPullPerTypeRows } } },
        { QStringLiteral("priority"), QJsonArray::fromStringList(priority) },
        { QStringLiteral("include_deleted"), run.includeDeleted } };
}

// Leaves its outcome in the run: aborted, failure or reachedEnd is set before each break. An
// exception from a bad reply or from storing passes through to pull. The pointer must stay valid
// until the coroutine ends, which holds because pull awaits it with the run in its own frame.
QCoro::Task<void> runPullPasses(PullRunState *run)
{
    const qint64 userId = run->capture.userId;
    co_await startPullCursors(run);
    QStringList priority = run->basePriority;
    int emptyPasses = 0;
    while (true) {
        if (run->capture.shouldAbort()) {
            LogUtil::w(QStringLiteral("sync v2 pull abort: session invalidated or logged out, userId=")
                + QString::number(userId));
            run->aborted = true;
            break;
        }
        ++run->passes;
        LogUtil::d(
            QStringLiteral("sync v2 pull loop=%1, cursor=%2").arg(run->passes).arg(cursorText(run->cursors)));
        LogUtil::d(QStringLiteral(
            "sync v2 pull req: include_deleted=%1, limits={total_rows:%2, per_entity_rows:%3}, "
            "priority=[%4]")
                       .arg(run->includeDeleted ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(kPullTotalRows)
                       .arg(kPullPerTypeRows)
                       .arg(priority.join(QLatin1Char(','))));
        QElapsedTimer http;
        http.start();
        QCoro::Task<BaseEntity<QJsonObject>> request = DioManager::instance().requestJson<QJsonObject>(
            ApiMethod::POST, QStringLiteral("/sync/v2/pull"), pullRequestBody(*run, priority));
        const BaseEntity<QJsonObject> reply = co_await request;
        // Passes already applied have stored their cursors, so after a failed request the next run
        // goes on from there instead of from the beginning.
        if (!reply.isSuccess()) {
            LogUtil::d(QStringLiteral("sync v2 pull failed: ") + QString::number(reply.code)
                + QStringLiteral(", ") + reply.message);
            noteSessionReply(reply.code);
            // A reply the client could not read was told of by the client already: one failure,
            // one message (an empty warning shows nothing).
            run->failure = std::pair { SyncUploadEngine::WarningKind::DownloadFailure,
                reply.shownToUser ? QString()
                                  : SyncUploadEngine::downloadFailureWarning(reply.code, reply.message) };
            break;
        }
        // A reply that arrives after a sign-out is not applied for the user who left.
        if (run->capture.shouldAbort()) {
            LogUtil::w(
                QStringLiteral("sync v2 pull abort after reply: session invalidated or logged out, userId=")
                + QString::number(userId));
            run->aborted = true;
            break;
        }
        const QJsonObject data = reply.data.value_or(QJsonObject());
        QJsonObject chunks;
        QHash<QString, qint64> next;
        QStringList counts;
        int totalRows = 0;
        // All chunks are checked and their cursors read before anything is stored, so a malformed
        // chunk of the last type still leaves the database untouched by this pass. The current
        // cursor is the fallback for a type without a new one.
        for (const QString &type : pullTypeOrder()) {
            const QJsonObject chunk = pullChunkOf(data, type);
            chunks.insert(type, chunk);
            next.insert(type, SyncV2All::_readNextRev(chunk, run->cursors.value(type)));
            const int n = SyncV2All::_readRowCount(chunk);
            totalRows += n;
            counts.append((type == QLatin1String("category_member") ? QStringLiteral("member") : type)
                + QLatin1Char('=') + QString::number(n));
        }
        LogUtil::d(QStringLiteral("sync v2 pull rows: ") + counts.join(QStringLiteral(", ")));
        LogUtil::d(
            QStringLiteral("sync v2 pull costMs(loop=%1): http=%2").arg(run->passes).arg(http.elapsed()));
        SyncV2All::_logTodoChunkStats(chunks.value(QStringLiteral("todo")));
        for (const char *type : { "todo", "todo_tag", "tag", "trob", "summary", "template" }) {
            const QString name = QString::fromLatin1(type);
            SyncV2All::_logChunkMetaAndSyncStateStats(chunks.value(name), name, run->includeDeleted);
        }
        if (run->isInitial) {
            const qint64 todoHigh = SyncV2All::_readHighWatermarkRev(chunks.value(QStringLiteral("todo")));
            const qint64 linkHigh
                = SyncV2All::_readHighWatermarkRev(chunks.value(QStringLiteral("todo_tag")));
            if (todoHigh > 0 || linkHigh > 0) {
                LogUtil::d(QStringLiteral("sync v2 pull progress: todo=%1/%2, todo_tag=%3/%4")
                               .arg(next.value(QStringLiteral("todo")))
                               .arg(todoHigh)
                               .arg(next.value(QStringLiteral("todo_tag")))
                               .arg(linkHigh));
            }
        }

        QElapsedTimer applyTimer;
        applyTimer.start();
        // Members go in before the records of the same reply: a lost membership deletes a category
        // tree, and done afterwards that could take rows this pass had just stored.
        QCoro::Task<void> members = SyncV2All::_applyCategoryMembers(
            chunks.value(QStringLiteral("category_member")).toObject(), userId);
        co_await members;
        if (run->capture.shouldAbort()) {
            LogUtil::w(
                QStringLiteral("sync v2 pull abort after members: session invalidated or logged out, userId=")
                + QString::number(userId));
            run->aborted = true;
            break;
        }
        QHash<QString, QJsonArray> rowsByType;
        for (const QString &type : pullTypeOrder().mid(1)) {
            const QJsonArray rows = chunks.value(type).toObject().value(QLatin1StringView("rows")).toArray();
            if (!rows.isEmpty()) {
                rowsByType.insert(type, rows);
            }
        }
        QCoro::Task<SyncDownloadApply::Outcome> applying
            = SyncDownloadApply::apply(std::move(rowsByType), userId);
        const SyncDownloadApply::Outcome applied = co_await applying;
        // Tags renamed while their rows were applied start an upload at once; the download does
        // not wait for it.
        if (applied.counts.value(QStringLiteral("tag")).renamed > 0) {
            SyncV2All::startPushTask();
        }
        LogUtil::d(QStringLiteral("sync v2 pull costMs(loop=%1): apply=%2")
                       .arg(run->passes)
                       .arg(applyTimer.elapsed()));

        // The rows are stored by now, but the cursor keys are made from the type alone, not from
        // the user. Written after a sign-out, these positions could be taken up by the next user,
        // who would then miss the earlier rows.
        if (run->capture.shouldAbort()) {
            LogUtil::w(QStringLiteral(
                           "sync v2 pull abort before persist cursors: session invalidated or logged out, "
                           "userId=")
                + QString::number(userId));
            run->aborted = true;
            break;
        }
        // Every cursor as this pass leaves it; a key that already holds its value is not written
        // again. The writes start together and are awaited together: each rewrites the settings
        // file, and writes queued behind one another are stored as one.
        std::vector<QCoro::Task<void>> cursorWrites;
        for (const QString &type : pullTypeOrder()) {
            const QString key = pullCursorKey(type);
            // A type still at 0 with no stored key is written too: getInt gives 0 for a missing
            // key, so comparing values alone would take it as already stored.
            if (!SpUtil::contains(key).value_or(false) || SpUtil::getInt(key, 0) != next.value(type)) {
                cursorWrites.push_back(SpUtil::putInt(key, next.value(type)));
            }
        }
        for (QCoro::Task<void> &write : cursorWrites) {
            co_await write;
        }

        bool more = false;
        QStringList flags;
        for (const QString &type : pullTypeOrder()) {
            const bool has = SyncV2All::_readHasMore(chunks.value(type));
            more = more || has;
            flags.append(type + QLatin1Char('=') + (has ? QStringLiteral("true") : QStringLiteral("false")));
        }
        LogUtil::d(QStringLiteral("sync v2 pull hasMoreByType: ") + flags.join(QStringLiteral(", ")));
        // Must be worked out before run->cursors is replaced, since afterwards the two maps are
        // equal and a pass without rows would look stalled.
        const bool moved = next != run->cursors;
        run->cursors = next;
        if (!more) {
            run->reachedEnd = true;
            // The search is noted only at the end of a complete run; one that breaks off starts
            // these types from 0 again next time. The stored time is the one read at the start, so
            // a change given up during the run is newer and still gets its own search.
            for (auto it = run->givenUpFromZero.constBegin(); it != run->givenUpFromZero.constEnd(); ++it) {
                co_await SpUtil::putInt(givenUpSearchedKey(it.key()), it.value());
            }
            break;
        }
        priority = SyncV2All::_buildNextPriority(run->basePriority, chunks, run->isInitial);
        LogUtil::d(QStringLiteral("sync v2 pull nextPriority=[") + priority.join(QLatin1Char(','))
            + QLatin1Char(']'));
        // A pass without rows whose cursor moved is progress, for instance from 100 to 250 over
        // revisions this user does not get. Only passes with neither count, and any progress sets
        // the count back to 0, so three must follow one another.
        if (totalRows == 0 && !moved) {
            ++emptyPasses;
            LogUtil::w(QStringLiteral("sync v2 pull detected no-progress empty round: round=%1 loop=%2")
                           .arg(emptyPasses)
                           .arg(run->passes));
            if (emptyPasses >= kPullEmptyPassLimit) {
                LogUtil::w(
                    QStringLiteral("sync v2 pull stopped: the server reported more rows %1 times without any")
                        .arg(emptyPasses));
                run->failure = std::pair { SyncUploadEngine::WarningKind::DownloadStalled,
                    QStringLiteral("从云端同步未完成：服务器多次没有给出新的数据，下次同步会自动重试") };
                break;
            }
        } else {
            emptyPasses = 0;
        }
    }
}

// Fits the shared clean-up to the form CategorySharingService expects: the ids of the deleted
// categories, by which the view can be moved away, and the wording about what was kept.
QCoro::Task<CategorySharingService::LeaveCleanup::Removed> leaveDeleteSubtree(
    QString categoryId, qint64 userId)
{
    const SharedCategorySubtreeDeleteResult result
        = co_await SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(categoryId, userId);
    co_return CategorySharingService::LeaveCleanup::Removed { result.deletedCategoryIds,
        SharedCategoryCleanupUtil::keptWording(result) };
}

// After leaving, the links and marks left without a task go only once the forced download that
// follows has brought every task the user may still see.
QCoro::Task<void> leaveOrphanCleanupAfterDownload(qint64 userId)
{
    // Notes the clean-up as due and deletes nothing. pull carries it out through
    // runDueOrphanCleanup after a run that reached the end.
    co_await SharedCategoryCleanupUtil::noteOrphanCleanupDue(userId);
}

QCoro::Task<void> runInstalledPull(bool force)
{
    co_await SyncV2All::pull(force);
}

} // namespace

const QString &SyncV2All::categoryMemberCursorKey()
{
    // Changing this text abandons the stored position: the new key reads as 0, and members are
    // downloaded from revision 0 again.
    static const QString key = QStringLiteral("last_pull_rev_category_member_20260214");
    return key;
}

// The scope test comes first so that the new version is recorded in a forced run too; otherwise
// the run after it would start from 0 once more. With a current scope and a stored cursor of 80, a
// plain run gives 80 and a forced one 0, neither writing the version.
CategoryMemberCursorDecision SyncV2All::decideCategoryMemberCursor(
    bool force, bool resetOnce, qint64 storedCursor, qint64 storedScopeVersion)
{
    if (storedScopeVersion < kCategoryMemberScopeVersion) {
        return { 0, true };
    }
    if (force || resetOnce) {
        return { 0, false };
    }
    return { storedCursor, false };
}

// Accepts true, a non-zero integer, and the texts "1" and "true" in any case. Anything else, a
// missing value included, means no more rows, so an unclear answer ends the loop rather than
// prolonging it.
bool SyncV2All::_readHasMore(const QJsonValue &chunk)
{
    const QJsonValue v = chunk.toObject().value(QLatin1StringView("has_more"));
    if (v.isBool()) {
        return v.toBool();
    }
    if (v.isDouble()) {
        const FieldValue f = FieldValue::fromJson(v);
        return f.isInteger() && f.integer() != 0;
    }
    if (v.isString()) {
        const QString text = v.toString();
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Takes the revision as a number or as text: "120" gives 120, while "12a" gives the fallback. The
// download passes its current cursor as fallback, so an unreadable revision leaves the position
// where it is instead of sending it back to 0.
qint64 SyncV2All::_readNextRev(const QJsonValue &chunk, qint64 fallback)
{
    const QJsonValue next = chunk.toObject().value(QLatin1StringView("next_cursor"));
    if (!next.isObject()) {
        return fallback;
    }
    const QJsonValue rev = next.toObject().value(QLatin1StringView("rev"));
    if (rev.isString()) {
        bool ok = false;
        const qint64 parsed = rev.toString().toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    const FieldValue f = FieldValue::fromJson(rev);
    return f.isInteger() ? f.integer() : fallback;
}

qint64 SyncV2All::_readHighWatermarkRev(const QJsonValue &chunk)
{
    return SyncJson::asInt(chunk.toObject().value(QLatin1StringView("high_watermark_rev")));
}

int SyncV2All::_readRowCount(const QJsonValue &chunk)
{
    const QJsonValue rows = chunk.toObject().value(QLatin1StringView("rows"));
    return rows.isArray() ? int(rows.toArray().size()) : 0;
}

void SyncV2All::_logTodoChunkStats(const QJsonValue &chunk)
{
    const QJsonArray rows = chunk.toObject().value(QLatin1StringView("rows")).toArray();
    if (rows.isEmpty()) {
        return;
    }
    const auto flagged = [](const QJsonObject &row, const char *key) {
        return SyncJson::asInt(row.value(QLatin1StringView(key))) != 0;
    };
    qint64 deleted = 0, archived = 0, deprecated = 0, contentChars = 0;
    // Indexed directly by the type numbers 1 to 3, so slot 0 stays at zero. A row of another type
    // counts in the total but in none of the three, and their sum can be lower than rows.
    qint64 byKind[4] = {};
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // Either mark is enough, and a row carrying both is counted once.
        if (SyncJson::asInt(row.value(QLatin1StringView("syncState"))) == -1
            || SyncJson::asInt(row.value(QLatin1StringView("deleteTime"))) > 0) {
            ++deleted;
        }
        archived += flagged(row, "archived") ? 1 : 0;
        deprecated += flagged(row, "deprecated") ? 1 : 0;
        const qint64 kind = SyncJson::asInt(row.value(QLatin1StringView("type")), 1);
        if (kind >= 1 && kind <= 3) {
            ++byKind[kind];
        }
        const QJsonValue content = row.value(QLatin1StringView("content"));
        contentChars += content.isString() ? content.toString().size() : 0;
    }
    LogUtil::d(QStringLiteral("sync v2 pull todo stats: rows=%1, deleted=%2, archived=%3, deprecated=%4, "
                              "type={todo:%5,memo:%6,note:%7}, contentChars=%8")
                   .arg(rows.size())
                   .arg(deleted)
                   .arg(archived)
                   .arg(deprecated)
                   .arg(byKind[1])
                   .arg(byKind[2])
                   .arg(byKind[3])
                   .arg(contentChars));
}

void SyncV2All::_logChunkMetaAndSyncStateStats(const QJsonValue &chunk, const QString &type, bool includeDeleted)
{
    const QJsonArray rows = chunk.toObject().value(QLatin1StringView("rows")).toArray();
    // The field names as the record has them, else as the server writes them.
    const auto either = [](const QJsonObject &row, const char *first, const char *second) {
        const QJsonValue v = row.value(QLatin1StringView(first));
        return v.isUndefined() || v.isNull() ? row.value(QLatin1StringView(second)) : v;
    };
    // 0 stands for no revision seen yet, which works because revisions below 1 are skipped.
    // Revisions 0, 7 and 3 give the range [3,7]; without the skip the 0 would be mistaken for the
    // starting value.
    qint64 lowest = 0, highest = 0;
    // An ordered map, so the states are logged from lowest to highest, such as -1:2,1:40.
    std::map<qint64, int> byState;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        ++byState[SyncJson::asInt(either(row, "syncState", "sync_state"))];
        const qint64 rev = SyncJson::asInt(either(row, "server_rev", "serverRev"));
        if (rev >= 1) {
            lowest = lowest == 0 ? rev : std::min(lowest, rev);
            highest = std::max(highest, rev);
        }
    }
    QStringList states;
    for (const auto &[state, count] : byState) {
        states.append(QStringLiteral("%1:%2").arg(state).arg(count));
    }
    LogUtil::d(QStringLiteral("sync v2 pull chunk(%1): rows=%2, nextRev=%3, highRev=%4, hasMore=%5, "
                              "serverRevRange=[%6,%7], syncState={%8}")
                   .arg(type)
                   .arg(rows.size())
                   .arg(_readNextRev(chunk, 0))
                   .arg(_readHighWatermarkRev(chunk))
                   .arg(_readHasMore(chunk) ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(lowest)
                   .arg(highest)
                   .arg(states.join(QLatin1Char(','))));
    // A warning and nothing more: the rows are applied like any others.
    if (!includeDeleted && type != QLatin1String("todo") && byState.count(-1) > 0) {
        LogUtil::w(QStringLiteral("sync v2 pull warning: include_deleted=false but got tombstone rows in ") + type
            + QStringLiteral(" (syncState=-1). Usually means server filter not applied / deploy not effective."));
    }
}

QStringList SyncV2All::_buildNextPriority(
    const QStringList &basePriority, const QJsonObject &chunks, bool isInitial)
{
    const bool membersCame = _readRowCount(chunks.value(QStringLiteral("category_member"))) > 0;
    QStringList next;
    for (const QString &type : basePriority) {
        if (type.isEmpty() || next.contains(type)) {
            continue;
        }
        // Members are asked for in each pass. Member rows can change which categories and tasks
        // the user may see, so after the first download these two types are asked for again even
        // without has_more.
        const bool take = type == QLatin1String("category_member") || _readHasMore(chunks.value(type))
            || (!isInitial && membersCame
                && (type == QLatin1String("category") || type == QLatin1String("todo")));
        if (take) {
            next.append(type);
        }
    }
    if (!next.contains(QStringLiteral("category_member"))) {
        next.prepend(QStringLiteral("category_member"));
    }
    return next;
}

// The result is not limited to 0 and 1: numbers, and texts other than true and false, go through
// asInt. A caller that stores a flag has to reduce it itself, as readMemberRow does.
qint64 SyncV2All::_as01(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    if (value.isString()) {
        const QString lower = value.toString().toLower();
        if (lower == QLatin1String("true")) {
            return 1;
        }
        if (lower == QLatin1String("false")) {
            return 0;
        }
    }
    return SyncJson::asInt(value, 0);
}

void SyncV2All::ensureNotViewingDeletedSharedCategory(const QStringList &deletedCategoryIds)
{
    if (deletedCategoryIds.isEmpty()) {
        return;
    }
    // The view is secondary to the caller's work: an exception from the providers is dropped here,
    // so it cannot break off a download whose deletion is already stored.
    try {
        ProviderContainer &c = globalProviderContainer();
        if (c.read(currentShowWhatProvider).value() != TaskPageShowWhat::category) {
            return;
        }
        CurrentCategoryIndexIdNotifier &selected = c.read(currentCategoryIndexIdProvider);
        const QString shown = selected.value();
        // Another category on screen is left alone. For a deleted one both the mode and the
        // selected id are reset, so that the id does not go on naming a category that is gone.
        if (!shown.isEmpty() && deletedCategoryIds.contains(shown)) {
            c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
            selected.setShowCategoryId(QString());
        }
    } catch (...) {
    }
}

// Stores the rows one at a time, each judged against the membership kept here. An unreadable row
// is logged and passed over so that it does not hold up the others, whereas a database error ends
// the pass before its cursors are stored.
QCoro::Task<void> SyncV2All::_applyCategoryMembers(QJsonObject chunk, qint64 userId)
{
    const QJsonArray rows = chunk.value(QLatin1StringView("rows")).toArray();
    if (rows.isEmpty()) {
        co_return;
    }
    for (const QJsonValue &value : rows) {
        if (!value.isObject()) {
            continue;
        }
        const MemberRowRead read = readMemberRow(value.toObject());
        if (!read.problem.isEmpty()) {
            LogUtil::w(
                QStringLiteral("sync v2 pull apply(category_member): row passed over: ") + read.problem);
            continue;
        }
        const CategoryMember &member = read.member;
        if (member.categoryId.isEmpty() || member.userId <= 0) {
            continue;
        }
        const std::optional<CategoryMember> stored
            = co_await CategoryMemberDao::instance().queryOne(member.categoryId, member.userId);
        // Just the user's own row going from state 1 to another state takes the path below. Stored
        // 1 and received 3 deletes the tree; stored 3 and received 3 is a plain store, so a row
        // that comes again neither cleans up nor shows the notice a second time.
        if (member.userId != userId || !stored || stored->state != 1 || member.state == 1) {
            co_await CategoryMemberDao::instance().upsert(member);
            continue;
        }
        // Read before the clean-up, because the category's row may go with its tree. If it cannot
        // be read the title stays empty and the clean-up still goes ahead.
        QString title;
        try {
            const std::optional<CategoryEntity> category
                = co_await CategoryDao::instance().getCategoryWithIndexId(member.categoryId);
            title = category ? category->title : QString();
        } catch (const std::exception &) {
        }
        // The membership is stored with the clean-up: stored alone first, a failure or a quit in
        // between would leave the tree here for good, the change no longer looking like one.
        const SharedCategorySubtreeDeleteResult removed
            = co_await SharedCategoryCleanupUtil::storeMemberAndDeleteSubtree(member, userId);
        ensureNotViewingDeletedSharedCategory(removed.deletedCategoryIds);
        // The other states that end a membership clean up without a notice, and so does state 3
        // when no category was deleted here.
        if (member.state == 3 && !removed.deletedCategoryIds.isEmpty()) {
            // Not awaited: the download goes on while the notice is shown.
            showMemberRemovedNotice(SharedCategoryCleanupUtil::removalNotice(title, removed));
        }
    }
    // Listeners are told once after all rows rather than for each one; a chunk without rows has
    // returned earlier and tells them nothing.
    CategoryMemberDao::instance().refreshStream();
}

// Runs one whole download and reports on it. Without a signed-in user or a network it returns
// before the sync state is started, so a shown sync always stands for a real attempt.
QCoro::Task<void> SyncV2All::pull(bool force)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    if (userId <= 0) {
        co_return;
    }
    QCoro::Task<bool> online = _isNetworkAvailableForSync(QStringLiteral("pull"));
    if (!co_await online) {
        co_return;
    }
    PullRunState run;
    run.capture = SyncRunCapture::capture();
    run.force = force;
    LogUtil::d(QStringLiteral("sync v2 pull start ") + pullLogTime() + QStringLiteral(", force=")
        + (force ? QStringLiteral("true") : QStringLiteral("false")));
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Has to be matched by endSyncState below. Exceptions of the passes are caught in between so
    // that the sync state does not stay on after a failed run.
    SyncProvider::startSyncState();
    try {
        co_await runPullPasses(&run);
        LogUtil::d(QStringLiteral("sync v2 pull finished: loops=%1, finalCursor=%2")
                       .arg(run.passes)
                       .arg(cursorText(run.cursors)));
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("sync v2 pull exception: ") + QString::fromUtf8(e.what()));
        // The flag may already be set, since the given-up times are stored after it and that write
        // can throw. Cleared, it keeps the orphan clean-up from following a run that failed.
        run.reachedEnd = false;
        run.failure = std::pair { SyncUploadEngine::WarningKind::DownloadError,
            QStringLiteral("从云端同步失败：处理下载的数据时出错，下次同步会自动重试") };
    }
    SyncProvider::endSyncState();
    LogUtil::d(QStringLiteral("sync v2 pull end ") + pullLogTime() + QStringLiteral(", costMs=")
        + QString::number(stopwatch.elapsed()));
    // Nothing more for a user who has signed out meanwhile.
    if (run.aborted || run.capture.shouldAbort()) {
        co_return;
    }
    if (run.failure) {
        SyncUploadEngine::maybeShowWarning(run.failure->first, run.failure->second);
    }
    // The warning says the download is tried again by itself: the scheduler asks for it.
    if (run.failure || run.reachedEnd) {
        SyncV2All::noteDownloadEnded({ .force = force }, run.failure.has_value());
    }
    // On a partial download a link may still be waiting for its task and would look like an
    // orphan, so the clean-up needs a run that reached the end. Its own failure is logged and does
    // not stop the conflict step.
    if (run.reachedEnd) {
        try {
            co_await SharedCategoryCleanupUtil::runDueOrphanCleanup(userId);
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("sync v2 orphan cleanup failed: ") + QString::fromUtf8(e.what()));
        }
    }
    // Runs after a failed download as well, since conflicts already stored here do not depend on
    // the run reaching its end; only a sign-out skips it.
    co_await SyncConflictStep::run(userId);
}

// Hands over plain function pointers: the pull job to SyncV2All, and the three steps of leaving a
// shared category to CategorySharingService. The third step only makes a note, so leaving counts
// on a complete download afterwards to remove the orphans.
void SyncV2All::installDownload()
{
    setPullJob(&runInstalledPull);
    CategorySharingService::setLeaveCleanup({
        .deleteCategorySubtreeAndTodos = &leaveDeleteSubtree,
        .ensureNotViewingDeletedSharedCategory = &SyncV2All::ensureNotViewingDeletedSharedCategory,
        .cleanupOrphanTodoTagsAndTrobsAfterSharedLeave = &leaveOrphanCleanupAfterDownload,
    });
}

} // namespace tarnwick
