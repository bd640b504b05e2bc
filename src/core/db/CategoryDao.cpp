/*
 * Reads and writes Category rows, turns the stored parent links into trees and roots, and offers
 * live versions of the reads. Single statements go to DaoSupport or RecordUpdate, while the walks
 * that need several queries run as one job on the database worker, with a static form for callers
 * already there. The flat lists and the trees share one filter, built by listStatement. Some
 * writes send the change event themselves; after the others the caller must call refreshStream for
 * live queries to run again.
 */
#include "core/db/CategoryDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/DbDependencies.h"
#include "core/db/RecordUpdate.h"

#include <QSet>

namespace tarnwick {

namespace {
const QString kCategoryTable = QStringLiteral("Category");
const QString kCategoryByTextId = QStringLiteral("categoryIndexId = ?");

// Reads one level, then calls itself for each category with that category as the sole parent. The
// path is taken by value, so each branch has its own set, and a category met in one branch does
// not block it in another.
QList<CategoryWithSub> readTree(SqlConnection &db, const CategoryQueryDTO &query, QSet<QString> path)
{
    const auto [sql, args] = CategoryDao::listStatement(query);
    const QList<CategoryEntity> level = DaoSupport::decodeRows<CategoryEntity>(db.query(sql, args));
    // The parents just queried join the path before their children are checked. With parent A, row
    // B is entered; if A comes back as a child of B, the path holds A and B, so A is listed with
    // an empty subList and the walk ends there.
    for (const QString &parent : query.parentIndexIdList) {
        path.insert(parent);
    }
    QList<CategoryWithSub> nodes;
    nodes.reserve(level.size());
    for (const CategoryEntity &category : level) {
        CategoryWithSub node { .category = category };
        if (!path.contains(category.categoryIndexId)) {
            node.subList = readTree(
                db, query.copyWith({ .parentIndexIdList = QStringList { category.categoryIndexId } }), path);
        } else {
            LogUtil::d(QStringLiteral("getCategoryWithSubList 检测到循环引用，categoryIndexId=")
                + category.categoryIndexId);
        }
        nodes.append(std::move(node));
    }
    return nodes;
}
} // namespace

CategoryDao &CategoryDao::instance()
{
    static CategoryDao dao;
    return dao;
}

// With notify, the event follows the awaited write and is sent even when a conflict left the table
// unchanged, since the id is not looked at.
QCoro::Task<qint64> CategoryDao::insert(CategoryEntity category, bool notify)
{
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kCategoryTable, category.toJson());
    const qint64 id = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return id;
}

void CategoryDao::addInsert(Batch &batch, const CategoryEntity &category)
{
    DaoSupport::addInsertIgnore(batch, kCategoryTable, category.toJson());
}

// With notify, the event goes out even when no row matched, so a result of 0 does not mean that
// listeners stayed idle.
QCoro::Task<int> CategoryDao::update(CategoryEntity category, bool notify)
{
    QCoro::Task<int> task = RecordUpdate::run(
        kCategoryTable, category.toJson(), kCategoryByTextId, { category.categoryIndexId });
    const int changed = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

void CategoryDao::addUpdate(Batch &batch, const CategoryEntity &category)
{
    RecordUpdate::addTo(
        batch, kCategoryTable, category.toJson(), kCategoryByTextId, { category.categoryIndexId });
}

// Sends no event, unlike remove(), which deletes by the same condition.
QCoro::Task<int> CategoryDao::deleteWithIndexId(QString categoryIndexId)
{
    return DaoSupport::remove(kCategoryTable, kCategoryByTextId, { categoryIndexId });
}

QCoro::Task<std::optional<CategoryEntity>> CategoryDao::getCategoryWithIndexId(QString categoryIndexId)
{
    return DaoSupport::queryFirst<CategoryEntity>(SqlBuilder::select(kCategoryTable, kCategoryByTextId), { categoryIndexId });
}

QCoro::Task<int> CategoryDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kCategoryTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> CategoryDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kCategoryTable, userId);
}

// Looks at the whole table, whatever the account, archived or sync state, and so does
// getMaxTopTrend. An empty table yields no row, which leaves the result to firstInteger.
QCoro::Task<qint64> CategoryDao::getMaxTrend()
{
    return DaoSupport::firstInteger(QStringLiteral("SELECT trend FROM Category ORDER BY trend DESC LIMIT 1"));
}

QCoro::Task<qint64> CategoryDao::getMaxTopTrend()
{
    return DaoSupport::firstInteger(
        QStringLiteral("SELECT topTrend FROM Category ORDER BY topTrend DESC LIMIT 1"));
}

void CategoryDao::refreshStream()
{
    LogUtil::d(QStringLiteral("CategoryDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Category);
    DbDependencies::requestCardRefresh(QStringLiteral("category changed"));
}

std::pair<QString, QList<FieldValue>> CategoryDao::listStatement(const CategoryQueryDTO &query)
{
    // Conditions and arguments are collected together, so the marks in the text and the values
    // stay in the same order; a new filter must go through this object too. topTrend replaces
    // trend as the sort column rather than preceding it, and equal values have no tie-breaker.
    SqlWhere where;
    where.add(QStringLiteral("userId = ?"), { qint64(query.userId) });
    where.addList(QStringLiteral("syncState"), query.syncStateList);
    where.addList(QStringLiteral("archived"), query.archiveStateList);
    where.addList(QStringLiteral("top"), query.topList);
    where.addList(QStringLiteral("parentIndexId"), query.parentIndexIdList);
    where.addList(QStringLiteral("isSample"), query.isSampleList);
    return { SqlBuilder::select(kCategoryTable, where.text(),
                 query.sortByTopTrend ? QStringLiteral("topTrend ASC") : QStringLiteral("trend ASC")),
        where.args() };
}

QCoro::Task<QList<CategoryEntity>> CategoryDao::getCategoryList(CategoryQueryDTO query)
{
    const auto [sql, args] = listStatement(query);
    return DaoSupport::queryList<CategoryEntity>(sql, args);
}

QCoro::Task<QList<CategoryWithSub>> CategoryDao::getCategoryWithSubList(CategoryQueryDTO query)
{
    // The local shared_ptr holds the database until the awaited job is done.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // The whole walk runs as one job on the worker: one query per category, no write between.
    std::function<QList<CategoryWithSub>(SqlConnection &)> job
        = [query](SqlConnection &c) { return getCategoryWithSubListOn(c, query); };
    QCoro::Task<QList<CategoryWithSub>> task = db->run(std::move(job));
    co_return co_await task;
}

QList<CategoryWithSub> CategoryDao::getCategoryWithSubListOn(SqlConnection &c, const CategoryQueryDTO &query)
{
    return readTree(c, query, {});
}

std::unique_ptr<LiveQuery<QList<CategoryEntity>>> CategoryDao::watchCategoryList(CategoryQueryDTO query)
{
    // The lambda owns a copy of the query because it runs again on later Category events, after
    // this call has returned.
    return std::make_unique<LiveQuery<QList<CategoryEntity>>>(QList { ChangeHub::Table::Category },
        [query] { return CategoryDao::instance().getCategoryList(query); });
}

std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> CategoryDao::watchCategoryWithSubList(
    CategoryQueryDTO query)
{
    return std::make_unique<LiveQuery<QList<CategoryWithSub>>>(QList { ChangeHub::Table::Category },
        [query] { return CategoryDao::instance().getCategoryWithSubList(query); });
}

std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> CategoryDao::watchCategory(QString categoryIndexId)
{
    return std::make_unique<LiveQuery<std::optional<CategoryEntity>>>(QList { ChangeHub::Table::Category },
        [categoryIndexId] { return CategoryDao::instance().getCategoryWithIndexId(categoryIndexId); });
}

QCoro::Task<QList<CategoryEntity>> CategoryDao::getCategoryListWithIndexId(QString categoryIndexId)
{
    return DaoSupport::queryList<CategoryEntity>(SqlBuilder::select(kCategoryTable, kCategoryByTextId), { categoryIndexId });
}

QCoro::Task<QString> CategoryDao::getRootCategoryIndexId(QString categoryIndexId)
{
    if (categoryIndexId.isEmpty()) {
        co_return QString();
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<QString(SqlConnection &)> job
        = [categoryIndexId](SqlConnection &c) { return rootCategoryIndexIdOn(c, categoryIndexId); };
    QCoro::Task<QString> task = db->run(std::move(job));
    co_return co_await task;
}

// Climbs the parent links one query at a time. For C under B under A it reads C, then B, then A,
// whose parent is empty, and gives A. Rows are read whatever their syncState or archived value, so
// a category marked in those columns still links the chain.
QString CategoryDao::rootCategoryIndexIdOn(SqlConnection &c, const QString &categoryIndexId)
{
    const QString sql = SqlBuilder::select(kCategoryTable, kCategoryByTextId, {}, 1);
    QString current = categoryIndexId;
    QSet<QString> visited;
    // Each step reads one row, so the root must be found by the 32nd read. The visited set ends a
    // loop sooner: with A and B as each other's parent, the third step meets A again and gives an
    // empty id.
    for (int steps = 0; steps < 32; ++steps) {
        // Only an empty starting id gets here, since an empty parent already ends the walk below.
        if (current.isEmpty()) {
            return QString();
        }
        if (visited.contains(current)) {
            LogUtil::d(QStringLiteral("getRootCategoryIndexId 检测到循环引用，categoryIndexId=%1，current=%2")
                           .arg(categoryIndexId, current));
            return QString();
        }
        visited.insert(current);
        const QList<CategoryEntity> rows = DaoSupport::decodeRows<CategoryEntity>(c.query(sql, { current }));
        if (rows.isEmpty()) {
            return QString();
        }
        if (rows.first().parentIndexId.isEmpty()) {
            return rows.first().categoryIndexId;
        }
        current = rows.first().parentIndexId;
    }
    LogUtil::d(QStringLiteral("getRootCategoryIndexId 超过最大深度，categoryIndexId=") + categoryIndexId);
    return QString();
}

QCoro::Task<int> CategoryDao::remove(CategoryEntity category)
{
    QCoro::Task<int> task = DaoSupport::remove(kCategoryTable, kCategoryByTextId, { category.categoryIndexId });
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

} // namespace tarnwick
