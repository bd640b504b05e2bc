#pragma once

#include "core/db/LiveQuery.h"
#include "core/db/StoredRowEdit.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CategoryQueryDTO.h"
#include "core/model/CategoryWithSub.h"

#include <QCoroTask>

#include <memory>

namespace tarnwick {

// Stamps the sync fields of category rows and hands them to CategoryDao.
//
//   insert: the caller's syncState and version; syncTime now; id and colour made when empty;
//           userId := the signed-in account (setting "userId", -1); trend := largest of the
//           whole table + a spacing step.
//   update: the edit of a copy read before, over the row as stored when it is written, in one
//           transaction (EditStamp::writeOver): the sync state an edit leaves on the stored state
//           (0 stays 0, a deletion stays a deletion, anything else becomes 1); version + 1;
//           syncTime now. 1 when the list stands after it; 0 when it was gone or stays deleted
//           (EditStamp::stands).
//   insert and update write in one transaction, which leaves a parent list the write sets that is
//   gone for good by then: the list goes to the top level (ParentPlacement).
//   delete: the stored row decides: one the server cannot have (see SyncLocalRemoval) is
//           removed with its queued mutation; any other is marked -1 with deleteTime =
//           syncTime = now and version + 1, so the upload can tell the server.
class CategoryRepository
{
public:
    static CategoryRepository &instance();

    // The DAO's result; notifies. The stamped record is logged at debug level.
    QCoro::Task<qint64> insert(CategoryEntity category);
    // The row insert() writes for a new `category` of `userId` placed at `trend`, at `nowMs`: also
    // the sync clean-ups' new lists, written in their own transaction with CategoryDao::addInsert.
    static CategoryEntity stampedNew(const CategoryEntity &category, qint64 trend, qint64 userId, qint64 nowMs);
    QCoro::Task<int> update(CategoryEntity category, bool notify);
    // The row update() writes for an edit of `category` at `nowMs`: also the sync clean-ups'
    // edits of categories, written in their own transaction with CategoryDao::addUpdate.
    static CategoryEntity stampedEdit(const CategoryEntity &category, qint64 nowMs);
    // A removal always notifies; a mark as deleted does not.
    QCoro::Task<int> remove(CategoryEntity category);
    // How remove() marks a stored list deleted at `nowMs`.
    static StoredRowEdit::Stamp<CategoryEntity> removalStamp(qint64 nowMs);

    QCoro::Task<qint64> getMaxTopTrend();
    QCoro::Task<QList<CategoryEntity>> getCategoryListWithIndexId(QString categoryIndexId);
    QCoro::Task<std::optional<CategoryEntity>> getCategoryWithIndexId(QString categoryIndexId);
    QCoro::Task<QList<CategoryWithSub>> getCategoryWithSubList(CategoryQueryDTO query);

    std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> watchCategoryWithSubList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<QList<CategoryEntity>>> watchCategoryList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> watchCategory(QString categoryIndexId);
    void refreshStream();

private:
    CategoryRepository() = default;
};

} // namespace tarnwick
