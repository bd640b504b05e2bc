#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CategoryQueryDTO.h"
#include "core/model/CategoryWithSub.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

class SqlConnection;

// The data-access object of table Category.
class CategoryDao
{
public:
    static CategoryDao &instance();

    QCoro::Task<qint64> insert(CategoryEntity category, bool notify);
    // Adds the statement of insert() to `batch`.
    static void addInsert(Batch &batch, const CategoryEntity &category);
    // Writes every column of the row with the category's text id; the rows changed.
    QCoro::Task<int> update(CategoryEntity category, bool notify);
    // Adds the statement of update() to `batch`.
    static void addUpdate(Batch &batch, const CategoryEntity &category);
    QCoro::Task<int> deleteWithIndexId(QString categoryIndexId);
    QCoro::Task<std::optional<CategoryEntity>> getCategoryWithIndexId(QString categoryIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    QCoro::Task<qint64> getMaxTrend();
    QCoro::Task<qint64> getMaxTopTrend();
    // One event on the category stream, and a home-screen card refresh.
    void refreshStream();

    QCoro::Task<QList<CategoryEntity>> getCategoryList(CategoryQueryDTO query);
    // The selected categories, each with its sub-categories that pass the same filters, to any
    // depth. A category already on the path from the top is not entered again, so stored parent
    // links that form a loop end the walk instead of running forever.
    QCoro::Task<QList<CategoryWithSub>> getCategoryWithSubList(CategoryQueryDTO query);
    // The same on the database worker, inside a caller's transaction.
    static QList<CategoryWithSub> getCategoryWithSubListOn(SqlConnection &c, const CategoryQueryDTO &query);
    std::unique_ptr<LiveQuery<QList<CategoryEntity>>> watchCategoryList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> watchCategoryWithSubList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> watchCategory(QString categoryIndexId);
    QCoro::Task<QList<CategoryEntity>> getCategoryListWithIndexId(QString categoryIndexId);
    // The text id of the root above the category (itself for a root); empty for a missing
    // category, a broken chain, a loop or a chain of more than 31 ancestors.
    QCoro::Task<QString> getRootCategoryIndexId(QString categoryIndexId);
    // The same on the database worker, inside a caller's transaction.
    static QString rootCategoryIndexIdOn(SqlConnection &c, const QString &categoryIndexId);
    // Removes the row with the category's text id and always notifies.
    QCoro::Task<int> remove(CategoryEntity category);

    // WHERE and ORDER BY of getCategoryList.
    static std::pair<QString, QList<FieldValue>> listStatement(const CategoryQueryDTO &query);

private:
    CategoryDao() = default;
};

} // namespace tarnwick
