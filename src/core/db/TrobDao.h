#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/TodoWithCategory.h"
#include "core/model/Trob.h"

#include <QCoroTask>

#include <memory>

namespace tarnwick {

// The data-access object of table Trob (key-task marks).
class TrobDao
{
public:
    static TrobDao &instance();

    QCoro::Task<qint64> insert(Trob trob, bool notify);
    // Adds to `batch` the rewrite of every column of the row with the mark's id (RecordUpdate).
    static void addUpdate(Batch &batch, const Trob &trob);
    QCoro::Task<QList<Trob>> getAllTrobWithIndexId(QString trobIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    QCoro::Task<qint64> queryMaxTrend();
    void refreshStream();

    // The account's marked live, unarchived tasks of the current period of a kind (0: every
    // kind), or, when `overdue`, its open tasks whose marks belong to an earlier period; open
    // before completed, more important first. Only marks and tasks of `userId` count. Fails with
    // std::invalid_argument for a kind outside 0..6.
    QCoro::Task<QList<TodoWithCategory>> getTodoInTrobOrdered(qint64 trobType, bool overdue, qint64 userId);
    // Runs again on every change of tasks, marks, categories, tags and links, and when the local
    // day changes (the periods move on).
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoInTrobOrdered(
        qint64 trobType, bool overdue, qint64 userId);
    // The account's marked tasks completed within [start, end], one per task.
    QCoro::Task<QList<TodoWithCategory>> getCompleteTrobCountWithDateList(
        qint64 start, qint64 end, qint64 userId);
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchCompleteTrobCountWithDateList(
        qint64 start, qint64 end, qint64 userId);
    // When each of the account's marked tasks completed within [start, end] was completed, one
    // per task: what the heat map counts, without reading the tasks themselves.
    QCoro::Task<QList<qint64>> getCompleteTrobTimes(qint64 start, qint64 end, qint64 userId);
    std::unique_ptr<LiveQuery<QList<qint64>>> watchCompleteTrobTimes(qint64 start, qint64 end, qint64 userId);
    // Live marks of the account whose task has no row of that account, read on the worker in the
    // caller's transaction.
    static QList<Trob> queryOrphanTrobs(SqlConnection &c, qint64 userId);
    QCoro::Task<int> remove(Trob trob, bool notify);

    // The key-task list statement with its arguments, the period starts taken now.
    static std::pair<QString, QList<FieldValue>> orderedStatement(
        qint64 trobType, bool overdue, qint64 userId);

private:
    TrobDao() = default;
};

} // namespace tarnwick
