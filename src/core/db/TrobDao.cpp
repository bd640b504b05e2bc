/*
 * Stores key-task marks in table Trob and reads the marked tasks together with category and tags.
 * The list methods choose a statement and its arguments, readBoard() runs them on the database
 * worker, and JoinedTodoReader turns the rows into tasks. Each watch method wraps its get method
 * in a LiveQuery that repeats the read when one of the named tables changes. A write therefore
 * reaches open lists through refreshStream(), which deleteAll() calls itself, insert() and
 * remove() call on request, and updateUserId() and addUpdate() leave to the caller.
 */
#include "core/db/TrobDao.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/CurrentDayStream.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/db/DaoSupport.h"
#include "core/db/JoinedTodoReader.h"
#include "core/db/RecordUpdate.h"

namespace tarnwick {

namespace {
const QString kTrobTable = QStringLiteral("Trob");
const QString kTrobByTextId = QStringLiteral("trobIndexId = ?");
// These names follow the order of the values in the json_array of kTagsColumn; change both
// together. The FILTER there matters for a task without tags: its LEFT JOIN row would otherwise
// add an entry of three nulls.
const QList<QByteArray> kTrobTagFields { "tagIndexId", "title", "color" };

// The tags of a task as one JSON array of [tagIndexId, title, color] arrays.
const QString kTagsColumn = QStringLiteral("json_group_array(json_array(tg.tagIndexId, tg.title, tg.color)) "
                                           "FILTER (WHERE tg.id IS NOT NULL) AS ")
    + QLatin1String(JoinedTodoReader::kTagsColumn);

// The mark's columns get the prefix f_ where t.* brings a column of the same name. The state tests
// of category, link and tag stand in the ON clauses, so a task with a deleted category stays in
// the list and merely loses the category. The text ends inside the WHERE clause:
// orderedStatement() appends further conditions and the GROUP BY that the tag aggregate needs.
const QString kOrderedSelect
    = QStringLiteral(
          "SELECT f.id AS f_id, f.trobIndexId, f.todoIndexId AS f_todoIndexId, f.trobType, f.startDate AS "
          "f_startDate, "
          "f.trend AS f_trend, f.syncState AS f_syncState, f.syncTime AS f_syncTime, f.uuid AS f_uuid, "
          "f.version AS f_version, f.userId AS f_userId, f.isSample AS f_isSample, t.*, "
          "c.categoryIndexId AS c_categoryIndexId, c.title AS c_title, c.color AS c_color, c.syncState AS "
          "c_syncState, ")
    + kTagsColumn
    + QStringLiteral(" FROM Trob f INNER JOIN Todo t ON f.todoIndexId = t.todoIndexId "
                     "LEFT JOIN Category c ON c.categoryIndexId = t.categoryIndexId AND c.syncState > -1 "
                     "LEFT JOIN TodoTag tt ON tt.todoIndexId = t.todoIndexId AND tt.syncState > -1 "
                     "LEFT JOIN Tag tg ON tg.tagIndexId = tt.tagIndexId AND tg.syncState > -1 "
                     "WHERE f.userId = ? AND t.userId = ? AND f.syncState > -1 AND t.syncState > -1 "
                     "AND t.archived = 0");

// Takes the arguments userId, userId, start, end. Grouping by the task folds several marks of one
// task into one row, and both ends of the range count. Archived tasks are included here, unlike in
// kOrderedSelect.
const QString kCompletedSelect
    = QStringLiteral(
          "SELECT f.id AS f_id, f.trobIndexId AS f_trobIndexId, f.todoIndexId AS f_todoIndexId, f.trobType "
          "AS f_trobType, "
          "f.startDate AS f_startDate, f.trend AS f_trend, f.syncState AS f_syncState, f.syncTime AS "
          "f_syncTime, "
          "f.uuid AS f_uuid, f.version AS f_version, f.userId AS f_userId, f.isSample AS f_isSample, t.*, "
          "c.categoryIndexId AS c_categoryIndexId, c.title AS c_title, c.color AS c_color, c.syncState AS "
          "c_syncState, ")
    + kTagsColumn
    + QStringLiteral(" FROM Trob f INNER JOIN Todo t ON f.todoIndexId = t.todoIndexId "
                     "LEFT JOIN Category c ON t.categoryIndexId = c.categoryIndexId "
                     "LEFT JOIN TodoTag tt ON t.todoIndexId = tt.todoIndexId "
                     "LEFT JOIN Tag tg ON tt.tagIndexId = tg.tagIndexId "
                     "WHERE f.userId = ? AND t.userId = ? AND f.syncState > -1 AND t.syncState > -1 "
                     "AND t.complete = 1 "
                     "AND t.completeTime BETWEEN ? AND ? GROUP BY t.todoIndexId");

// EXISTS instead of a join keeps one time per task: a task with three marks still yields a single
// row.
const QString kCompletedTimesSelect = QStringLiteral(
    "SELECT t.completeTime FROM Todo t WHERE t.userId = ? AND t.syncState > -1 AND t.complete = 1 "
    "AND t.completeTime BETWEEN ? AND ? AND EXISTS (SELECT 1 FROM Trob f WHERE f.todoIndexId = t.todoIndexId "
    "AND f.userId = ? AND f.syncState > -1)");

// The period start as marks store it, bound where the statement compares with it.
QString startText(qint64 trobType)
{
    return MyTimeUtil::getStartTime(trobType).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// strftime returns text, so the cast is needed to compare as numbers. Mark and period start pass
// through the same conversion, which makes the result independent of the time zone as long as both
// texts use the same one. A start date that strftime cannot read gives NULL, and such a mark meets
// neither the current nor the overdue condition.
const QString kSeconds = QStringLiteral("CAST(strftime('%s', f.startDate) AS INTEGER)");

// Both parameters are taken by value because the coroutine outlives the call:
// getCompleteTrobCountWithDateList() returns the task while its argument list is already gone. The
// job captures its own copies for the same reason.
QCoro::Task<QList<TodoWithCategory>> readBoard(QString sql, QList<FieldValue> args)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<QList<TodoWithCategory>(SqlConnection &)> job = [sql, args](SqlConnection &c) {
        return JoinedTodoReader::readAll(c, sql, args, kTrobTagFields, JoinedTodoReader::NoTags::EmptyList);
    };
    QCoro::Task<QList<TodoWithCategory>> task = db->run(std::move(job));
    co_return co_await task;
}
} // namespace

TrobDao &TrobDao::instance()
{
    static TrobDao dao;
    return dao;
}

QCoro::Task<qint64> TrobDao::insert(Trob trob, bool notify)
{
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTrobTable, trob.toJson());
    const qint64 id = co_await task;
    // Notified after the insert has finished, so that a list reading again finds the new mark. The
    // returned id is not looked at.
    if (notify) {
        refreshStream();
    }
    co_return id;
}

void TrobDao::addUpdate(Batch &batch, const Trob &trob)
{
    RecordUpdate::addTo(batch, kTrobTable, trob.toJson(), kTrobByTextId, { trob.trobIndexId });
}

QCoro::Task<QList<Trob>> TrobDao::getAllTrobWithIndexId(QString trobIndexId)
{
    return DaoSupport::queryList<Trob>(SqlBuilder::select(kTrobTable, kTrobByTextId), { trobIndexId });
}

QCoro::Task<int> TrobDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTrobTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> TrobDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTrobTable, userId);
}

QCoro::Task<qint64> TrobDao::queryMaxTrend()
{
    // The maximum runs over the whole table, marks of other accounts and deleted ones included. On
    // an empty table SQL still returns one row, holding NULL.
    return DaoSupport::firstInteger(QStringLiteral("SELECT MAX(trend) as maxTrend FROM Trob"));
}

void TrobDao::refreshStream()
{
    LogUtil::d(QStringLiteral("TrobDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Trob);
}

// Every "?" added to the text needs its argument appended at the same step, as they are matched by
// position. The current list of kind 2 takes userId, userId, 2, start; that of kind 0 takes
// userId, userId, start. The overdue list takes 2 + 6 * 2 = 14 arguments and does not read
// trobType.
std::pair<QString, QList<FieldValue>> TrobDao::orderedStatement(qint64 trobType, bool overdue, qint64 userId)
{
    QString sql = kOrderedSelect;
    QList<FieldValue> args { userId, userId };
    if (!overdue) {
        const QString start = startText(trobType); // throws for a kind outside 0..6
        if (trobType > 0) {
            sql += QStringLiteral(" AND f.trobType = ?");
            args.append(trobType);
        }
        sql += QStringLiteral(" AND ") + kSeconds + QStringLiteral(" >= CAST(strftime('%s', ?) AS INTEGER)");
        args.append(start);
    } else {
        QStringList alternatives;
        // Each kind is compared with the start of its own period, since the same start date can
        // lie in the past for one kind and in the current period for another.
        for (qint64 kind = 1; kind <= 6; ++kind) {
            alternatives.append(QStringLiteral("(f.trobType = ? AND ") + kSeconds
                + QStringLiteral(" < CAST(strftime('%s', ?) AS INTEGER))"));
            args.append(kind);
            args.append(startText(kind));
        }
        // The brackets around the alternatives are needed: AND binds tighter than OR, so without
        // them the account and state conditions would hold for the first kind alone.
        sql += QStringLiteral(" AND t.complete = 0 AND t.deprecated = 0 AND (")
            + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // The tag join repeats a mark once per tag; grouping brings that back to one row per mark. A
    // task with two matching marks appears twice.
    sql += QStringLiteral(
        " GROUP BY f.trobIndexId, t.todoIndexId ORDER BY t.complete ASC, t.importantLevel DESC");
    return { sql, args };
}

QCoro::Task<QList<TodoWithCategory>> TrobDao::getTodoInTrobOrdered(
    qint64 trobType, bool overdue, qint64 userId)
{
    // As this runs inside the coroutine, the exception for a bad kind reaches the caller at
    // co_await and not at the call.
    const auto [sql, args] = orderedStatement(trobType, overdue, userId);
    QCoro::Task<QList<TodoWithCategory>> task = readBoard(sql, args);
    co_return co_await task;
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> TrobDao::watchTodoInTrobOrdered(
    qint64 trobType, bool overdue, qint64 userId)
{
    // The tables listed are those joined in kOrderedSelect. A table added to that statement
    // belongs here too, or its changes leave the list as it was.
    auto live = std::make_unique<LiveQuery<QList<TodoWithCategory>>>(
        QList { ChangeHub::Table::Todo, ChangeHub::Table::Trob, ChangeHub::Table::Category,
            ChangeHub::Table::Tag, ChangeHub::Table::TodoTag },
        [trobType, overdue, userId] {
            return TrobDao::instance().getTodoInTrobOrdered(trobType, overdue, userId);
        });
    // The period starts are taken at each run: a list left open over midnight must run again
    // when the day turns, or it keeps showing yesterday's day (or last week's week) list.
    live->alsoRunOn(&globalProviderContainer().read(currentDayStreamProvider), &CurrentDayStream::dayChanged);
    return live;
}

QCoro::Task<QList<TodoWithCategory>> TrobDao::getCompleteTrobCountWithDateList(
    qint64 start, qint64 end, qint64 userId)
{
    return readBoard(kCompletedSelect, { userId, userId, start, end });
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> TrobDao::watchCompleteTrobCountWithDateList(
    qint64 start, qint64 end, qint64 userId)
{
    return std::make_unique<LiveQuery<QList<TodoWithCategory>>>(
        QList { ChangeHub::Table::Todo, ChangeHub::Table::Trob }, [start, end, userId] {
            return TrobDao::instance().getCompleteTrobCountWithDateList(start, end, userId);
        });
}

QCoro::Task<QList<qint64>> TrobDao::getCompleteTrobTimes(qint64 start, qint64 end, qint64 userId)
{
    // The order follows kCompletedTimesSelect, where the account of the marks is tested last,
    // after the time range.
    const QList<FieldValue> args { userId, start, end, userId };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task = db->rawQuery(kCompletedTimesSelect, args);
    const ResultSet rows = co_await task;
    QList<qint64> times;
    times.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        times.append(rows.at(r, 0).integer());
    }
    co_return times;
}

std::unique_ptr<LiveQuery<QList<qint64>>> TrobDao::watchCompleteTrobTimes(
    qint64 start, qint64 end, qint64 userId)
{
    // The statement reads nothing but tasks and marks, so these two tables cover each change that
    // can alter the times.
    return std::make_unique<LiveQuery<QList<qint64>>>(
        QList { ChangeHub::Table::Todo, ChangeHub::Table::Trob },
        [start, end, userId] { return TrobDao::instance().getCompleteTrobTimes(start, end, userId); });
}

QList<Trob> TrobDao::queryOrphanTrobs(SqlConnection &c, qint64 userId)
{
    // A mark whose task exists under another account alone counts as orphan, because the account
    // test is part of the join condition. The task's own state is not tested, so a deleted task
    // still keeps its marks from being reported.
    return DaoSupport::decodeRows<Trob>(c.query(
        QStringLiteral(
            "SELECT f.* FROM Trob f LEFT JOIN Todo t ON f.todoIndexId = t.todoIndexId AND t.userId = ? "
            "WHERE f.userId = ? AND f.syncState > -1 AND t.todoIndexId IS NULL"),
        { userId, userId }));
}

QCoro::Task<int> TrobDao::remove(Trob trob, bool notify)
{
    QCoro::Task<int> task = DaoSupport::remove(kTrobTable, kTrobByTextId, { trob.trobIndexId });
    const int deleted = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return deleted;
}

} // namespace tarnwick
