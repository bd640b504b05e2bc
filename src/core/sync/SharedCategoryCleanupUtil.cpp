// The clean-up of a lost or left shared tree from start to end (read, place, write, follow, with a
// fresh read when the device changed the tree meanwhile), and the retire of the links and marks
// left without a task. Its parts: SharedCategoryCleanupInternal.h.

#include "core/sync/SharedCategoryCleanupUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/model/TodoTag.h"
#include "core/model/Trob.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SharedCategoryCleanupInternal.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

#include <stdexcept>

namespace tarnwick {

namespace {

using namespace sharedcleanup;

// The user whose orphan retire is due, kept in the settings so that a quit before the download
// that reaches the end does not leave the orphans for good.
const QString kOrphanCleanupDueKey = QStringLiteral("sync_v2_orphan_cleanup_due_user");

// How many times the tree is read again when this device changed it between the read and the
// write (an edit, an upload marking a mutation in flight).
constexpr int kPlanAttempts = 3;

QCoro::Task<SharedCategorySubtreeDeleteResult> finishSubtreeDelete(
    QString rootId, qint64 userId, SubtreeJobResult out)
{
    if (!out.refusal.isEmpty()) {
        LogUtil::w(QStringLiteral("delete shared subtree skipped, root=") + rootId + QStringLiteral(": ")
            + out.refusal);
        co_return out.result;
    }
    LogUtil::d(
        QStringLiteral("delete shared subtree, root=%1, size=%2, todos=%3, kept=%4, keptCategories=%5, "
                       "newIds=%6")
            .arg(rootId)
            .arg(out.result.deletedCategoryIds.size())
            .arg(out.result.deletedTodoCount)
            .arg(out.result.keptTodoCount)
            .arg(out.result.keptCategoryCount)
            .arg(out.result.newTodoIdOf.size() + out.result.newCategoryIdOf.size()));
    for (const auto &[type, newIdOf] : { std::pair { "todo", &out.result.newTodoIdOf },
             std::pair { "category", &out.result.newCategoryIdOf } }) {
        for (auto it = newIdOf->cbegin(); it != newIdOf->cend(); ++it) {
            LogUtil::i(QStringLiteral("delete shared subtree: %1 %2 kept as %3")
                           .arg(QLatin1String(type), it.key(), it.value()));
        }
    }
    if (out.result.deletedTodoCount > 0 || out.result.keptTodoCount > 0) {
        CoreDataDao::instance().refreshStream();
    }
    if (out.result.deletedCategoryCount > 0 || out.result.keptCategoryCount > 0) {
        CategoryDao::instance().refreshStream();
    }
    if (!out.result.newTodoIdOf.isEmpty()) {
        TodoTagDao::instance().refreshStream();
        TrobDao::instance().refreshStream();
        TomatoDao::instance().refreshStream();
    }
    QCoro::Task<void> following = followNewIds(out.result);
    co_await following;
    if (out.result.keptTodoCount > 0 || out.result.keptCategoryCount > 0) {
        SyncV2All::startPushTask();
    }
    co_await SharedCategoryCleanupUtil::noteOrphanCleanupDue(userId);
    co_return out.result;
}

// The clean-up of the tree under `rootId`, storing `member` in the same transaction when given.
QCoro::Task<SharedCategorySubtreeDeleteResult> cleanUpTree(
    QString rootId, qint64 userId, std::optional<CategoryMember> member)
{
    const qint64 epoch = SyncEpoch::syncEpoch();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    for (int attempt = 1;; ++attempt) {
        const qint64 nowMs = Clock::instance().nowMs();
        std::function<TreePlan(SqlConnection &)> reading
            = [rootId, userId](SqlConnection &c) { return planOn(c, rootId, userId); };
        QCoro::Task<TreePlan> planning = db->run(std::move(reading));
        const TreePlan plan = co_await planning;
        QCoro::Task<Placement> placing = placeKept(plan, userId, nowMs);
        const Placement placed = co_await placing;
        std::function<SubtreeJobResult(SqlConnection &)> job
            = [rootId, userId, nowMs, plan, placed, member, epoch](SqlConnection &c) {
                  return c.immediateTransaction([&] {
                      if (member) {
                          SyncEpoch::requireCurrent(epoch);
                      }
                      SubtreeJobResult out = deleteSubtreeOn(c, rootId, userId, nowMs, plan, placed);
                      if (member && !out.stale) {
                          CategoryMemberDao::upsertOn(c, *member);
                      }
                      return out;
                  });
              };
        QCoro::Task<SubtreeJobResult> running = db->run(std::move(job));
        const SubtreeJobResult out = co_await running;
        if (!out.stale) {
            QCoro::Task<SharedCategorySubtreeDeleteResult> finishing
                = finishSubtreeDelete(rootId, userId, out);
            co_return co_await finishing;
        }
        if (attempt == kPlanAttempts) {
            throw std::runtime_error("the shared tree kept changing during its clean-up");
        }
        LogUtil::d(QStringLiteral("delete shared subtree: changed while it was read, reading again, root=")
            + rootId);
    }
}

} // namespace

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(
    QString rootId, qint64 userId)
{
    if (userId <= 0 || rootId.isEmpty()) {
        co_return SharedCategorySubtreeDeleteResult {};
    }
    QCoro::Task<SharedCategorySubtreeDeleteResult> cleaning = cleanUpTree(rootId, userId, std::nullopt);
    co_return co_await cleaning;
}

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::storeMemberAndDeleteSubtree(
    CategoryMember member, qint64 userId)
{
    QCoro::Task<SharedCategorySubtreeDeleteResult> cleaning = cleanUpTree(member.categoryId, userId, member);
    co_return co_await cleaning;
}

namespace {
// The ids of the links or marks marked deleted.
struct RetiredOrphans
{
    QStringList links;
    QStringList marks;
};

// Marks each of `orphans` (of `entityType`) deleted as it is stored, in the caller's transaction:
// the ids marked.
template <typename Record>
QStringList retireOn(SqlConnection &c, const QString &entityType, const QList<Record> &orphans,
    QString (*idOf)(const Record &), qint64 nowMs)
{
    const SyncEntityDesc &desc = *SyncEntityDesc::byType(entityType);
    const StoredRowEdit::Stamp<Record> retire
        = [nowMs](const Record &stored) { return EditStamp::removal(stored, nowMs); };
    QStringList ids;
    for (const Record &orphan : orphans) {
        const QString id = idOf(orphan);
        if (StoredRowEdit::on(c, EditStamp::rowOf(desc, id), retire)) {
            ids.append(id);
        }
    }
    return ids;
}
} // namespace

QCoro::Task<void> SharedCategoryCleanupUtil::cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(qint64 userId)
{
    if (userId <= 0) {
        co_return;
    }
    // Read and marked in one transaction: a task that arrives, or a link or mark that a download
    // or an upload's answer changes meanwhile, is seen as it then stands.
    const qint64 nowMs = Clock::instance().nowMs();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<RetiredOrphans(SqlConnection &)> job = [userId, nowMs](SqlConnection &c) {
        return c.immediateTransaction([&] {
            return RetiredOrphans {
                .links = retireOn<TodoTag>(
                    c, QStringLiteral("todo_tag"), TodoTagDao::queryOrphanTodoTags(c, userId),
                    [](const TodoTag &link) { return link.todoTagIndexId; }, nowMs),
                .marks = retireOn<Trob>(
                    c, QStringLiteral("trob"), TrobDao::queryOrphanTrobs(c, userId),
                    [](const Trob &mark) { return mark.trobIndexId; }, nowMs),
            };
        });
    };
    QCoro::Task<RetiredOrphans> retiring = db->run(std::move(job));
    const RetiredOrphans retired = co_await retiring;
    if (retired.links.isEmpty() && retired.marks.isEmpty()) {
        co_return;
    }
    if (!retired.links.isEmpty()) {
        LogUtil::d(QStringLiteral("sync v2 orphan todo_tag cleanup start, count=")
            + QString::number(retired.links.size()));
        TodoTagDao::instance().refreshStream();
        QCoro::Task<void> queueing = SyncV2IntentEnqueueService::instance().enqueueUpsertMany(
            retired.links, QStringLiteral("todo_tag"));
        co_await queueing;
    }
    if (!retired.marks.isEmpty()) {
        LogUtil::d(
            QStringLiteral("sync v2 orphan trob cleanup start, count=") + QString::number(retired.marks.size()));
        TrobDao::instance().refreshStream();
        QCoro::Task<void> queueing
            = SyncV2IntentEnqueueService::instance().enqueueUpsertMany(retired.marks, QStringLiteral("trob"));
        co_await queueing;
    }
    SyncV2All::startPushTask();
}

QCoro::Task<void> SharedCategoryCleanupUtil::noteOrphanCleanupDue(qint64 userId)
{
    co_await SpUtil::putInt(kOrphanCleanupDueKey, userId);
}

bool SharedCategoryCleanupUtil::orphanCleanupDue(qint64 userId)
{
    return userId > 0 && SpUtil::getInt(kOrphanCleanupDueKey, 0) == userId;
}

QCoro::Task<void> SharedCategoryCleanupUtil::runDueOrphanCleanup(qint64 userId)
{
    if (!orphanCleanupDue(userId)) {
        co_return;
    }
    // Forgotten only once the retire is done: a run cut short retires again next time, and the
    // retire skips what it already retired.
    co_await cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(userId);
    if (orphanCleanupDue(userId)) {
        co_await SpUtil::remove(kOrphanCleanupDueKey);
    }
}

} // namespace tarnwick
