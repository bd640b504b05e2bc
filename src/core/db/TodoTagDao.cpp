#include "core/db/TodoTagDao.h"

#include "core/base/LogUtil.h"
#include "core/db/DaoSupport.h"

namespace tarnwick {

namespace {
const QString kTable = QStringLiteral("TodoTag");
const QString kByTextId = QStringLiteral("todoTagIndexId = ?");
} // namespace

TodoTagDao &TodoTagDao::instance()
{
    static TodoTagDao dao;
    return dao;
}

QCoro::Task<qint64> TodoTagDao::insert(TodoTag link, std::optional<Batch> batch)
{
    if (batch) {
        DaoSupport::addInsertIgnore(*batch, kTable, link.toJson());
        co_return 0;
    }
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTable, link.toJson());
    co_return co_await task;
}

QCoro::Task<int> TodoTagDao::update(TodoTag link)
{
    return DaoSupport::update(kTable, link.toJson(), kByTextId, { link.todoTagIndexId });
}

QCoro::Task<int> TodoTagDao::deleteFromTodoTagIndexId(QString todoTagIndexId)
{
    return DaoSupport::remove(kTable, kByTextId, { todoTagIndexId });
}

QCoro::Task<int> TodoTagDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> TodoTagDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTable, userId);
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
    return { SqlBuilder::select(kTable, where.text()), where.args() };
}

QCoro::Task<QList<TodoTag>> TodoTagDao::getTodoTagList(TodoTagQueryDTO query)
{
    const auto [sql, args] = listStatement(query);
    return DaoSupport::queryList<TodoTag>(sql, args);
}

QCoro::Task<QList<TodoTag>> TodoTagDao::getTodoTagListWithTodoTagIndexIdAnyState(QString todoTagIndexId)
{
    return DaoSupport::queryList<TodoTag>(SqlBuilder::select(kTable, kByTextId), { todoTagIndexId });
}

QCoro::Task<QList<TodoTag>> TodoTagDao::queryOrphanTodoTags(qint64 userId)
{
    return DaoSupport::queryList<TodoTag>(
        QStringLiteral(
            "SELECT tt.* FROM TodoTag tt LEFT JOIN Todo t ON tt.todoIndexId = t.todoIndexId AND t.userId = ? "
            "WHERE tt.userId = ? AND tt.syncState > -1 AND t.todoIndexId IS NULL"),
        { userId, userId });
}

QCoro::Task<int> TodoTagDao::remove(TodoTag link, bool refreshStream)
{
    QCoro::Task<int> task = DaoSupport::remove(kTable, kByTextId, { link.todoTagIndexId });
    const int deleted = co_await task;
    if (refreshStream) {
        this->refreshStream();
    }
    co_return deleted;
}

} // namespace tarnwick
