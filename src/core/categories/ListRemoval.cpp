#include "core/categories/ListRemoval.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryRepository.h"
#include "core/categories/CategoryService.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/sync/ParentPlacement.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncRecordRules.h"

#include <QSet>

namespace tarnwick {

namespace {
// The sub-tree's lists, parents before children (`preorder`), and each list after its sub-lists
// (`postorder`, the order their tasks go to the trash).
void flatten(const CategoryWithSub &node, QList<CategoryEntity> &preorder, QList<CategoryEntity> &postorder)
{
    preorder.append(node.category);
    for (const CategoryWithSub &child : node.subList) {
        flatten(child, preorder, postorder);
    }
    postorder.append(node.category);
}
} // namespace

CategoryQueryDTO ListRemoval::subListsQuery(const QString &categoryIndexId, qint64 userId)
{
    // Sub-lists already deleted are left as they are.
    return CategoryQueryDTO { .userId = userId,
        .parentIndexIdList = { categoryIndexId },
        .syncStateList = { 0, 1, 100 },
        .archiveStateList = { 0, 1 },
        .topList = { 0, 1 },
        .sortByTopTrend = true };
}

ListRemoval::Done ListRemoval::removeOn(SqlConnection &c, const QString &topId, qint64 userId, qint64 nowMs)
{
    static const SyncEntityDesc &lists = *SyncEntityDesc::byType(QStringLiteral("category"));
    Done done;
    const QList<CategoryEntity> tops = DaoSupport::decodeRows<CategoryEntity>(
        c.query(QStringLiteral("SELECT * FROM Category WHERE categoryIndexId = ? LIMIT 1"), { topId }));
    if (topId.isEmpty() || tops.isEmpty()
        || SyncRecordRules::goneForGood(lists, tops.first().syncState, tops.first().deleteTime)) {
        return done;
    }
    QList<CategoryEntity> preorder;
    QList<CategoryEntity> postorder;
    flatten(CategoryWithSub { tops.first(), CategoryDao::getCategoryWithSubListOn(c, subListsQuery(topId, userId)) },
        preorder, postorder);

    // Where what is filed in a list that leaves outright goes, found while the lists are there.
    const QString place = ParentPlacement::listAfterOn(c, topId, userId);
    const QString neverStored = QStringLiteral("SELECT 1 FROM Category WHERE categoryIndexId = ? AND ")
        + SyncRecordRules::neverStoredSql(lists, QStringLiteral("Category"), true);
    QSet<QString> leaving;
    for (const CategoryEntity &list : std::as_const(preorder)) {
        if (!c.query(neverStored, { list.categoryIndexId, QString() }).isEmpty()) {
            leaving.insert(list.categoryIndexId);
        }
    }

    // The tasks, gated with the lists as they were.
    const std::function<QString(const QString &)> listOf
        = [&leaving, &place](const QString &list) { return leaving.contains(list) ? place : list; };
    for (const CategoryEntity &list : std::as_const(postorder)) {
        TaskLifecycle::trashCategoryTasksOn(c, list.categoryIndexId, userId, nowMs, listOf, done.trash);
    }

    // The lists; one marked deleted under a list that leaves takes the new place in the same write.
    const StoredRowEdit::Stamp<CategoryEntity> removal = CategoryRepository::removalStamp(nowMs);
    const StoredRowEdit::Stamp<CategoryEntity> mark = [&removal, &listOf](const CategoryEntity &stored) {
        return removal(stored.copyWith({ .parentIndexId = listOf(stored.parentIndexId) }));
    };
    for (const CategoryEntity &list : std::as_const(preorder)) {
        const QString &id = list.categoryIndexId;
        switch (SyncLocalRemoval::removeOn<CategoryEntity>(c, lists, id, userId, mark)) {
        case SyncLocalRemoval::Removal::Dropped:
            done.dropped.append(id);
            done.lists.append(id);
            break;
        case SyncLocalRemoval::Removal::Marked:
            done.lists.append(id);
            if (list.syncState != 0) {
                done.queued.append(id);
            }
            break;
        case SyncLocalRemoval::Removal::Absent:
            break;
        }
    }

    // What still names a list that left.
    for (const QString &id : std::as_const(done.dropped)) {
        SyncLocalRemoval::Released released;
        SyncLocalRemoval::releaseOn(c, lists, id, userId, nowMs, SyncLocalRemoval::Release::All, place, released);
        done.moved = done.moved || !released.changedTypes.isEmpty();
    }
    return done;
}

QCoro::Task<ListRemoval::Done> ListRemoval::remove(QString topId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<Done(SqlConnection &)> job = [topId, userId = SpUtil::getInt(QStringLiteral("userId"), -1),
                                                   nowMs = Clock::instance().nowMs()](SqlConnection &c) {
        return c.immediateTransaction([&] { return removeOn(c, topId, userId, nowMs); });
    };
    QCoro::Task<Done> removing = db->run(std::move(job));
    const Done done = co_await removing;
    TaskLifecycle::showTrashProblems(done.trash);
    // A list removed outright tells the list stream at once, as its repository's removal does.
    for (qsizetype i = 0; i < done.dropped.size(); ++i) {
        CategoryDao::instance().refreshStream();
    }
    if (!done.trash.selected.isEmpty() || done.moved) {
        ChangeHub::instance().notify(ChangeHub::Table::Todo);
    }
    CategoryService::leaveGoneLists(done.lists);
    co_return done;
}

} // namespace tarnwick
