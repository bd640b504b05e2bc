/*
 * Runs the shared insert, update, delete and single-number statements for data-access objects.
 * Each coroutine first awaits the shared connection from DBHelper, then awaits one Database call,
 * so an opening error and a statement error reach the caller the same way. Parameters are taken by
 * value because the coroutine may suspend before it uses them.
 */
#include "core/db/DaoSupport.h"

namespace tarnwick {

QCoro::Task<qint64> DaoSupport::insertIgnore(QString table, FieldMap row)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<qint64> task = db->insert(std::move(table), std::move(row), ConflictAlgorithm::Ignore);
    co_return co_await task;
}

QCoro::Task<int> DaoSupport::update(QString table, FieldMap row, QString where, QList<FieldValue> whereArgs)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> task
        = db->update(std::move(table), std::move(row), std::move(where), std::move(whereArgs));
    co_return co_await task;
}

QCoro::Task<int> DaoSupport::remove(QString table, QString where, QList<FieldValue> whereArgs)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> task = db->remove(std::move(table), std::move(where), std::move(whereArgs));
    co_return co_await task;
}

QCoro::Task<int> DaoSupport::updateUserId(QString table, qint64 userId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // The table name goes into the text because SQL cannot bind names. For table Tag and user 42,
    // only rows with userId -1 become 42, so a repeat finds none left.
    QCoro::Task<int> task = db->rawUpdate(
        QStringLiteral("UPDATE %1 SET userId = ? WHERE userId = ?").arg(table), { userId, qint64(-1) });
    co_return co_await task;
}

QCoro::Task<qint64> DaoSupport::firstInteger(QString sql, QList<FieldValue> args)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task = db->rawQuery(std::move(sql), std::move(args));
    const ResultSet rows = co_await task;
    co_return rows.isEmpty() ? 0 : rows.at(0, 0).integer();
}

void DaoSupport::addInsertIgnore(Batch &batch, const QString &table, const FieldMap &row)
{
    // Only fills the batch; the row is written when the batch is committed.
    batch.insert(table, row, ConflictAlgorithm::Ignore);
}

} // namespace tarnwick
