/*
 * Turns category changes into database writes and passes reads on to CategoryDao. insert() builds
 * the whole row beforehand, while update() and remove() hand over a stamp function that is applied
 * to the row as stored, so the sync fields do not depend on how old the caller's copy is. Live
 * queries are told through refreshStream(); after a quiet update or a mark as deleted, that is
 * left to the caller.
 */
#include "core/categories/CategoryRepository.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/sync/EditStamp.h"
#include "core/sync/ParentPlacement.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/tasks/TrendMath.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

CategoryRepository &CategoryRepository::instance()
{
    static CategoryRepository repository;
    return repository;
}

QCoro::Task<qint64> CategoryRepository::insert(CategoryEntity category)
{
    // Keys ascend, so the largest key plus a step puts the new category last: with a maximum of
    // 3000 and a step of 1000 it gets 4000.
    const qint64 maxTrend = co_await CategoryDao::instance().getMaxTrend();
    const CategoryEntity stamped
        = stampedNew(category, TrendMath::add(maxTrend, GenerateUtil::generateTrendDelta()),
            SpUtil::getInt(QStringLiteral("userId"), -1), Clock::instance().nowMs());
    LogUtil::d(QStringLiteral("newEntity: ") + stamped.toString());
    // A parent list that is gone for good by then is left (ParentPlacement), in the insert's
    // transaction.
    Batch writes;
    // The insert goes into the batch first, because the first commit result is returned as its
    // own. value(0) gives 0 if there are no results.
    CategoryDao::addInsert(writes, stamped);
    ParentPlacement::addTo(writes, stamped, std::nullopt);
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QList<qint64>> committing = db->commit(writes);
    const qint64 id = (co_await committing).value(0);
    refreshStream();
    co_return id;
}

QCoro::Task<int> CategoryRepository::update(CategoryEntity category, bool notify)
{
    static const SyncEntityDesc &lists = *SyncEntityDesc::byType(QStringLiteral("category"));
    // Copied before the stamp below moves `category` away; the row is looked up by this id
    // afterwards.
    const QString id = category.categoryIndexId;
    // A parent list the edit files the list under that is gone for good by then is left
    // (ParentPlacement), in the edit's transaction.
    Batch placing;
    // `now` is taken when the edit is made, not when the stamp runs, so syncTime tells the moment
    // of the call. The stamp owns its copy of the edit, as it runs later, inside the transaction.
    StoredRowEdit::Stamp<CategoryEntity> stamp = ParentPlacement::placing<CategoryEntity>(placing,
        [given = std::move(category), now = Clock::instance().nowMs()](const CategoryEntity &stored) {
            return EditStamp::over(lists, given, stored, now);
        });
    QCoro::Task<std::optional<CategoryEntity>> writing
        = StoredRowEdit::run(EditStamp::rowOf(lists, id), std::move(stamp), std::move(placing));
    const std::optional<CategoryEntity> written = co_await writing;
    const bool stands = EditStamp::stands(lists, written);
    // Callers that write several rows pass false for all but the last, so that the views reload
    // once. With true the views are told even when the result is 0.
    if (notify) {
        CategoryDao::instance().refreshStream();
    }
    co_return stands ? 1 : 0;
}

// Id and colour are made just when empty, so a caller that has already chosen an id keeps it.
// Fields not named here, such as the parent, are carried over as given.
CategoryEntity CategoryRepository::stampedNew(
    const CategoryEntity &category, qint64 trend, qint64 userId, qint64 nowMs)
{
    return category.copyWith({
        .categoryIndexId
        = category.categoryIndexId.isEmpty() ? GenerateUtil::generateIndexId() : category.categoryIndexId,
        .color = category.color.isEmpty() ? GenerateUtil::generateCategoryColorStr() : category.color,
        .trend = trend,
        .syncTime = nowMs,
        .userId = userId,
    });
}

// Works from the given copy alone, whereas update() also takes the stored row into account.
CategoryEntity CategoryRepository::stampedEdit(const CategoryEntity &category, qint64 nowMs)
{
    static const SyncEntityDesc &list = *SyncEntityDesc::byType(QStringLiteral("category"));
    return EditStamp::of(list, category, nowMs);
}

QCoro::Task<int> CategoryRepository::remove(CategoryEntity category)
{
    // The stored row is the base of the tombstone: the caller's copy may predate the answer to
    // its upload.
    static const SyncEntityDesc &lists = *SyncEntityDesc::byType(QStringLiteral("category"));
    QCoro::Task<SyncLocalRemoval::Removal> removing = SyncLocalRemoval::remove<CategoryEntity>(
        lists, category.categoryIndexId, removalStamp(Clock::instance().nowMs()));
    // Dropped and Marked both count as one row removed, but after Marked the caller has to call
    // refreshStream() itself. Absent means there was no row to remove and gives 0.
    switch (co_await removing) {
    case SyncLocalRemoval::Removal::Dropped:
        CategoryDao::instance().refreshStream();
        co_return 1;
    case SyncLocalRemoval::Removal::Marked:
        co_return 1;
    case SyncLocalRemoval::Removal::Absent:
        break;
    }
    co_return 0;
}

// The time is captured once, so that deleteTime equals the syncTime set by EditStamp::removal().
StoredRowEdit::Stamp<CategoryEntity> CategoryRepository::removalStamp(qint64 nowMs)
{
    return [nowMs](const CategoryEntity &stored) {
        CategoryEntity marked = EditStamp::removal(stored, nowMs);
        marked.deleteTime = nowMs;
        return marked;
    };
}

// This and the reads below hand on the DAO's task unchanged, without a coroutine of their own.
QCoro::Task<qint64> CategoryRepository::getMaxTopTrend()
{
    return CategoryDao::instance().getMaxTopTrend();
}

QCoro::Task<QList<CategoryEntity>> CategoryRepository::getCategoryListWithIndexId(QString categoryIndexId)
{
    return CategoryDao::instance().getCategoryListWithIndexId(std::move(categoryIndexId));
}

QCoro::Task<std::optional<CategoryEntity>> CategoryRepository::getCategoryWithIndexId(QString categoryIndexId)
{
    return CategoryDao::instance().getCategoryWithIndexId(std::move(categoryIndexId));
}

QCoro::Task<QList<CategoryWithSub>> CategoryRepository::getCategoryWithSubList(CategoryQueryDTO query)
{
    return CategoryDao::instance().getCategoryWithSubList(std::move(query));
}

// The caller owns the returned live query, here and in the two watches below.
std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> CategoryRepository::watchCategoryWithSubList(
    CategoryQueryDTO query)
{
    return CategoryDao::instance().watchCategoryWithSubList(std::move(query));
}

std::unique_ptr<LiveQuery<QList<CategoryEntity>>> CategoryRepository::watchCategoryList(
    CategoryQueryDTO query)
{
    return CategoryDao::instance().watchCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> CategoryRepository::watchCategory(
    QString categoryIndexId)
{
    return CategoryDao::instance().watchCategory(std::move(categoryIndexId));
}

void CategoryRepository::refreshStream()
{
    CategoryDao::instance().refreshStream();
}

} // namespace tarnwick
