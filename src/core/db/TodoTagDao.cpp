#include "core/db/TodoTagDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/RecordUpdate.h"

namespace tarnwick {

namespace {
const QString kTodoTagTable = QStringLiteral("TodoTag");
const QString kTodoTagByTextId = QStringLiteral("todoTagIndexId = ?");
} // namespace

TodoTagDao &TodoTagDao::instance()
{
    static TodoTagDao dao;
    return dao;
}

QCoro::Task<qint64> TodoTagDao::insert(TodoTag link, std::optional<Batch> batch)
{
    // In a batch the statement has not run yet, so no row id exists: the 0 does not tell whether
    // the link gets stored.
    if (batch) {
        DaoSupport::addInsertIgnore(*batch, kTodoTagTable, link.toJson());
        co_return 0;
    }
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTodoTagTable, link.toJson());
    co_return co_await task;
}

void TodoTagDao::addUpdate(Batch &batch, const TodoTag &link)
{
    RecordUpdate::addTo(batch, kTodoTagTable, link.toJson(), kTodoTagByTextId, { link.todoTagIndexId });
}

QCoro::Task<int> TodoTagDao::deleteFromTodoTagIndexId(QString todoTagIndexId)
{
    return DaoSupport::remove(kTodoTagTable, kTodoTagByTextId, { todoTagIndexId });
}

QCoro::Task<int> TodoTagDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTodoTagTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> TodoTagDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTodoTagTable, userId);
}

void TodoTagDao::refreshStream()
{
    LogUtil::d(QStringLiteral("TodoTagDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::TodoTag);
}

std::pair<QString, QList<FieldValue>> TodoTagDao::listStatement(const TodoTagQueryDTO &query)
{
    SqlWhere where;
    where.add(QStringLiteral("userId = ?"), { qint64(query.userId) });
    where.addList(QStringLiteral("todoIndexId"), query.todoIndexIdList, SqlWhere::ListForm::AlwaysIn);
    where.addList(QStringLiteral("tagIndexId"), query.tagIndexIdList, SqlWhere::ListForm::AlwaysIn);
    where.addList(QStringLiteral("syncState"), query.syncStateList, SqlWhere::ListForm::AlwaysIn);
    return { SqlBuilder::select(kTodoTagTable, where.text()), where.args() };
}

QCoro::Task<QList<TodoTag>> TodoTagDao::getTodoTagList(TodoTagQueryDTO query)
{
    const auto [sql, args] = listStatement(query);
    return DaoSupport::queryList<TodoTag>(sql, args);
}

QCoro::Task<QList<TodoTag>> TodoTagDao::getTodoTagListWithTodoTagIndexIdAnyState(QString todoTagIndexId)
{
    return DaoSupport::queryList<TodoTag>(SqlBuilder::select(kTodoTagTable, kTodoTagByTextId), { todoTagIndexId });
}

QList<TodoTag> TodoTagDao::queryOrphanTodoTags(SqlConnection &c, qint64 userId)
{
    // The account test on the task stands in the ON clause: a task of another account then counts
    // as missing, and its link is found. In the WHERE clause it would drop the very rows whose
    // task columns are NULL. The first argument belongs to the task, the second to the link.
    return DaoSupport::decodeRows<TodoTag>(c.query(
        QStringLiteral(
            "SELECT tt.* FROM TodoTag tt LEFT JOIN Todo t ON tt.todoIndexId = t.todoIndexId AND t.userId = ? "
            "WHERE tt.userId = ? AND tt.syncState > -1 AND t.todoIndexId IS NULL"),
        { userId, userId }));
}

QCoro::Task<int> TodoTagDao::remove(TodoTag link, bool refreshStream)
{
    QCoro::Task<int> task = DaoSupport::remove(kTodoTagTable, kTodoTagByTextId, { link.todoTagIndexId });
    const int deleted = co_await task;
    if (refreshStream) {
        // The parameter hides the method of the same name, so the call needs this->.
        this->refreshStream();
    }
    co_return deleted;
}

} // namespace tarnwick
