/*
 * Stores memberships, addressed by the pair of category and user, and counts the active ones. The
 * plain methods reach the database through DBHelper or DaoSupport; the static forms work on a
 * connection the caller holds, so they can join its transaction. No write here sends an event, so
 * the caller calls refreshStream once its writes are done.
 */
#include "core/db/CategoryMemberDao.h"

#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"

namespace tarnwick {

namespace {
const QString kCategoryMemberTable = QStringLiteral("CategoryMember");
const QString kByPair = QStringLiteral("categoryId = ? AND userId = ?");

// The row written for a membership: its map form without `id`, so the table numbers rows.
FieldMap toDbMap(const CategoryMember &member)
{
    FieldMap row = member.toJson();
    row.remove("id");
    return row;
}
} // namespace

CategoryMemberDao &CategoryMemberDao::instance()
{
    static CategoryMemberDao dao;
    return dao;
}

// Relies on the update count: SQLite counts a matched row as changed even when the new values
// equal the old ones, so 0 means that the pair has no row yet.
QCoro::Task<void> CategoryMemberDao::upsert(CategoryMember member)
{
    QCoro::Task<int> updating = update(member);
    // Awaited into a variable: g++ 12 miscompiles a co_await inside an if condition.
    const int updated = co_await updating;
    if (updated == 0) {
        QCoro::Task<qint64> inserted = insert(member);
        co_await inserted;
    }
}

void CategoryMemberDao::upsertOn(SqlConnection &c, const CategoryMember &member)
{
    const FieldMap row = toDbMap(member);
    // The row's values fill the marks of the assignments and the pair fills those of the
    // condition, so the pair must come last.
    const int updated = c.execute(SqlBuilder::update(kCategoryMemberTable, row, kByPair),
        SqlBuilder::valuesOf(row) + QList<FieldValue> { member.categoryId, member.userId });
    if (updated == 0) {
        // Reached only when the pair has no row. An insert that still meets a conflict is skipped
        // without an error.
        c.execute(SqlBuilder::insert(kCategoryMemberTable, row, ConflictAlgorithm::Ignore), SqlBuilder::valuesOf(row));
    }
}

QCoro::Task<int> CategoryMemberDao::update(CategoryMember member)
{
    return DaoSupport::update(kCategoryMemberTable, toDbMap(member), kByPair, { member.categoryId, member.userId });
}

QCoro::Task<qint64> CategoryMemberDao::insert(CategoryMember member)
{
    return DaoSupport::insertIgnore(kCategoryMemberTable, toDbMap(member));
}

QCoro::Task<std::optional<CategoryMember>> CategoryMemberDao::queryOne(QString categoryId, qint64 userId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<std::optional<CategoryMember>(SqlConnection &)> job
        = [categoryId, userId](SqlConnection &c) { return queryOneOn(c, categoryId, userId); };
    QCoro::Task<std::optional<CategoryMember>> task = db->run(std::move(job));
    co_return co_await task;
}

std::optional<CategoryMember> CategoryMemberDao::queryOneOn(
    SqlConnection &c, const QString &categoryId, qint64 userId)
{
    // Asks for one row at most, and gives nullopt when the pair has none.
    const QList<CategoryMember> rows = DaoSupport::decodeRows<CategoryMember>(
        c.query(SqlBuilder::select(kCategoryMemberTable, kByPair, {}, 1), { categoryId, userId }));
    return rows.isEmpty() ? std::nullopt : std::optional<CategoryMember>(rows.first());
}

QCoro::Task<QHash<QString, qint64>> CategoryMemberDao::queryActiveMemberCountByRootId()
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task
        = db->rawQuery(QStringLiteral("SELECT categoryId AS categoryId, COUNT(*) AS cnt FROM CategoryMember "
                                      "WHERE state = 1 GROUP BY categoryId"));
    const ResultSet rows = co_await task;
    QHash<QString, qint64> counts;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const FieldValue &id = rows.value(r, "categoryId");
        // Rows with a null or empty categoryId form groups of their own in the result; they are
        // left out here.
        if (id.isText() && !id.text().isEmpty()) {
            counts.insert(id.text(), rows.value(r, "cnt").integer());
        }
    }
    co_return counts;
}

QCoro::Task<qint64> CategoryMemberDao::queryActiveMemberCountByRootIdOne(QString categoryId)
{
    if (categoryId.isEmpty()) {
        co_return 0;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<qint64(SqlConnection &)> job
        = [categoryId](SqlConnection &c) { return queryActiveMemberCountByRootIdOneOn(c, categoryId); };
    QCoro::Task<qint64> task = db->run(std::move(job));
    co_return co_await task;
}

qint64 CategoryMemberDao::queryActiveMemberCountByRootIdOneOn(SqlConnection &c, const QString &categoryId)
{
    // Gives 0 for an empty id, in step with the count per id, which leaves such rows out. The
    // check is repeated here because this form can also be called directly on the worker.
    if (categoryId.isEmpty()) {
        return 0;
    }
    const ResultSet rows = c.query(
        QStringLiteral("SELECT COUNT(*) FROM CategoryMember WHERE state = 1 AND categoryId = ?"), { categoryId });
    // COUNT without GROUP BY yields one row even when nothing matches, so a category without
    // active members gets its 0 from the query itself.
    return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
}

QCoro::Task<int> CategoryMemberDao::remove(QString categoryId, qint64 userId)
{
    return DaoSupport::remove(kCategoryMemberTable, kByPair, { categoryId, userId });
}

QCoro::Task<int> CategoryMemberDao::deleteAll()
{
    return DaoSupport::remove(kCategoryMemberTable);
}

void CategoryMemberDao::refreshStream()
{
    // One event only; unlike the category stream, no card refresh is requested.
    ChangeHub::instance().notify(ChangeHub::Table::CategoryMember);
}

} // namespace tarnwick
