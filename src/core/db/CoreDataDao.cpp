#include "core/db/CoreDataDao.h"

#include "core/base/LogUtil.h"
#include "core/db/ChangeHub.h"
#include "core/db/DaoSupport.h"
#include "core/db/DbDependencies.h"
#include "core/db/JoinedTodoReader.h"
#include "core/db/RecordUpdate.h"
#include "core/db/TaskChangeLog.h"
#include "core/db/TodoQueryBuilder.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>

namespace tarnwick {

namespace {
const QString kTodoTable = QStringLiteral("Todo");
const QString kTodoByTextId = QStringLiteral("todoIndexId = ?");

// A statement takes a bounded number of arguments (999 on older engines): a long list of ids is
// bound in slices, one statement each.
template <typename Run> void inSlices(const QStringList &ids, Run run)
{
    // 500 leaves room below 999 for the filter arguments that some callers bind beside the ids.
    // 1200 ids run as 500, 500 and 200; an empty list runs nothing.
    constexpr qsizetype kIdsPerStatement = 500;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        run(ids.mid(start, kIdsPerStatement));
    }
}

// The names follow the order of the values that tagsColumn puts in each inner array; a field added
// to one must be added to the other at the same place.
const QList<QByteArray> kTagFields { "id", "tagIndexId", "title", "color", "trend", "syncState", "syncTime",
    "uuid", "version" };

// The tags of a task as one JSON array of [id, tagIndexId, title, color, trend, syncState,
// syncTime, uuid, version] arrays; `tg` names the joined tag row.
QString tagsColumn(const QString &tg)
{
    // A task without tags still has one joined row, with a null tag. The FILTER drops it, so the
    // array is empty instead of holding one entry of nulls.
    return QStringLiteral(
               "json_group_array(json_array(%1.id, %1.tagIndexId, %1.title, %1.color, %1.trend, "
               "%1.syncState, %1.syncTime, %1.uuid, %1.version)) FILTER (WHERE %1.id IS NOT NULL) AS ")
               .arg(tg)
        + QLatin1String(JoinedTodoReader::kTagsColumn);
}

const QString kListSelect
    = QStringLiteral(
          "SELECT t.*, c.id AS c_id, c.categoryIndexId AS c_categoryIndexId, c.parentIndexId AS "
          "c_parentIndexId, "
          "c.color AS c_color, c.title AS c_title, c.expanded AS c_expanded, c.trend AS c_trend, "
          "c.syncState AS c_syncState, c.syncTime AS c_syncTime, c.uuid AS c_uuid, c.version AS c_version, ")
    + tagsColumn(QStringLiteral("tg"))
    + QStringLiteral(
        ", f.id AS f_id, f.trobIndexId AS f_trobIndexId, f.todoIndexId AS f_todoIndexId, "
        "f.syncState AS f_syncState, f.syncTime AS f_syncTime, f.uuid AS f_uuid, f.version AS f_version, "
        "f.userId AS f_userId, f.isSample AS f_isSample "
        "FROM Todo t "
        "LEFT JOIN Category c ON c.categoryIndexId = t.categoryIndexId AND c.syncState > -1 "
        "LEFT JOIN TodoTag tt ON tt.todoIndexId = t.todoIndexId AND tt.syncState > -1 "
        "LEFT JOIN Tag tg ON tg.tagIndexId = tt.tagIndexId AND tg.syncState > -1 "
        "LEFT JOIN Trob f ON f.todoIndexId = t.todoIndexId AND f.syncState > -1 ");

// The same join for a single id, complete with WHERE and GROUP BY. The grouping matters for a
// missing task: an aggregate without GROUP BY gives one row even when nothing matches, whereas
// this gives none, which queryTodoWithCategory takes as not found.
const QString kOneSelect
    = QStringLiteral(
          "SELECT t.*, c.id as c_id, c.categoryIndexId as c_categoryIndexId, c.title as c_title, c.color as "
          "c_color, "
          "c.trend as c_trend, c.syncState as c_syncState, c.syncTime as c_syncTime, c.uuid as c_uuid, "
          "c.version as c_version, f.id as f_id, f.trobIndexId as f_trobIndexId, f.todoIndexId as "
          "f_todoIndexId, "
          "f.syncState as f_syncState, f.syncTime as f_syncTime, f.uuid as f_uuid, f.version as f_version, "
          "f.userId as f_userId, f.isSample as f_isSample, ")
    + tagsColumn(QStringLiteral("tag"))
    + QStringLiteral(" FROM Todo t "
                     "LEFT JOIN Category c ON t.categoryIndexId = c.categoryIndexId AND c.syncState > -1 "
                     "LEFT JOIN TodoTag tt ON t.todoIndexId = tt.todoIndexId AND tt.syncState > -1 "
                     "LEFT JOIN Tag tag ON tt.tagIndexId = tag.tagIndexId AND tag.syncState > -1 "
                     "LEFT JOIN Trob f ON t.todoIndexId = f.todoIndexId AND f.syncState > -1 "
                     "WHERE t.todoIndexId = ? GROUP BY t.todoIndexId");

QString joinedListStatementText(const CoreDataQueryDTO &query, const SqlWhere &where)
{
    return kListSelect + QStringLiteral("WHERE ") + where.text() + QStringLiteral(" GROUP BY t.todoIndexId ORDER BY ")
        + TodoQueryBuilder::orderBy(query.orderTypeList);
}

QString ms(const QElapsedTimer &timer)
{
    return QString::number(timer.elapsed()) + QStringLiteral("ms");
}

// Reserves space, reads and decodes the joined rows, then marks the parents among them with one
// lookup for the whole list instead of one per row. Without withSubTodoFlag that lookup is
// skipped.
QList<TodoWithCategory> readJoinedList(
    SqlConnection &db, const QString &sql, const QList<FieldValue> &args, bool withSubTodoFlag, qint64 userId)
{
    QElapsedTimer total;
    total.start();
    // A list is read again and again with about the same length (a live query runs on every
    // change): reserving what the last read gave spares regrowing a large list row by row.
    static std::atomic<qsizetype> lastRows { 0 };
    // The length is shared by all lists read here, so it may come from a quite different one; the
    // squeeze below gives back what a far too large guess reserved.
    qsizetype expectedRows = lastRows.load();
    if (expectedRows == 0 && userId >= 0) {
        // The first read has no last length to go by. Growing a long list row by row moves it
        // again and again into memory never touched before (about 50 ms of a start with 10,000
        // tasks); the account's task count bounds the list, and counting over the user index
        // takes about a millisecond.
        const ResultSet count
            = db.query(QStringLiteral("SELECT count(*) AS n FROM Todo WHERE userId = ?"), { FieldValue(userId) });
        expectedRows = count.isEmpty() ? 0 : qsizetype(count.value(0, "n").integer());
    }
    QElapsedTimer step;
    step.start();
    qint64 decodingNs = 0;
    QList<TodoWithCategory> result = JoinedTodoReader::readAll(
        db, sql, args, kTagFields, JoinedTodoReader::NoTags::Absent, expectedRows, &decodingNs);
    lastRows.store(result.size());
    // Spare room is kept unless it is large: 100 rows may keep a capacity of up to 264, while 100
    // rows in a list reserved for 10,000 are moved to a smaller one.
    if (result.capacity() > 2 * result.size() + 64) {
        result.squeeze();
    }
    // Rows are decoded as they are stepped: the statement's share is the rest of the time.
    const qint64 decodingMs = decodingNs / 1000000;
    // Both times are cut to whole milliseconds, so the difference is held at 0 or more. 30 ms
    // elapsed with 18.6 ms of decoding logs 12 for the query and 18 for the mapping.
    PerfLogUtil::d(QStringLiteral("CoreDataDao.queryTodoWithCategoryList rawQuery rows=%1 cost=%2ms")
                       .arg(result.size())
                       .arg(std::max<qint64>(0, step.elapsed() - decodingMs)));
    PerfLogUtil::d(QStringLiteral("CoreDataDao.queryTodoWithCategoryList map rows=%1 cost=%2ms")
                       .arg(result.size())
                       .arg(decodingMs));
    if (withSubTodoFlag && !result.isEmpty()) {
        step.restart();
        QStringList ids;
        ids.reserve(result.size());
        for (const TodoWithCategory &row : std::as_const(result)) {
            ids.append(row.todo.todoIndexId);
        }
        const QSet<QString> parents = CoreDataDao::queryParentIdsWithChildren(db, ids, userId);
        for (TodoWithCategory &row : result) {
            row.hasLiveSubTodos = parents.contains(row.todo.todoIndexId);
        }
        PerfLogUtil::d(
            QStringLiteral("CoreDataDao.queryTodoWithCategoryList subExists parents=%1 hits=%2 cost=%3")
                .arg(ids.size())
                .arg(parents.size())
                .arg(ms(step)));
    }
    PerfLogUtil::d(QStringLiteral("CoreDataDao.queryTodoWithCategoryList total rows=%1 cost=%2")
                       .arg(result.size())
                       .arg(ms(total)));
    return result;
}
} // namespace

CoreDataDao &CoreDataDao::instance()
{
    static CoreDataDao dao;
    return dao;
}

// With a batch the insert is only queued: notify is not looked at, and the caller must refresh the
// stream after the commit. The batch received by value still adds to the caller's list, as a Batch
// is a handle. The result is 0 on both paths, so it does not tell whether a row was written.
QCoro::Task<qint64> CoreDataDao::insert(Todo todo, bool notify, std::optional<Batch> batch)
{
    if (batch) {
        addInsert(*batch, todo);
        co_return 0;
    }
    QCoro::Task<qint64> task = DaoSupport::insertIgnore(kTodoTable, todo.toJson());
    co_await task;
    if (notify) {
        refreshStream();
    }
    co_return 0;
}

void CoreDataDao::addInsert(Batch &batch, const Todo &todo)
{
    DaoSupport::addInsertIgnore(batch, kTodoTable, todo.toJson());
}

// With a batch, 0 means queued, not that no row matched; otherwise the result is the count of
// changed rows.
QCoro::Task<int> CoreDataDao::update(Todo todo, bool notify, std::optional<Batch> batch)
{
    if (batch) {
        addUpdate(*batch, todo);
        co_return 0;
    }
    QCoro::Task<int> task = RecordUpdate::run(kTodoTable, todo.toJson(), kTodoByTextId, { todo.todoIndexId });
    const int changed = co_await task;
    if (notify) {
        refreshStream();
    }
    co_return changed;
}

void CoreDataDao::addUpdate(Batch &batch, const Todo &todo)
{
    RecordUpdate::addTo(batch, kTodoTable, todo.toJson(), kTodoByTextId, { todo.todoIndexId });
}

// Sends no event; the caller refreshes the stream when its deletes are done.
QCoro::Task<int> CoreDataDao::deleteFromIndexId(QString todoIndexId)
{
    QCoro::Task<int> task = DaoSupport::remove(kTodoTable, kTodoByTextId, { todoIndexId });
    const int deleted = co_await task;
    LogUtil::d(QStringLiteral("delete result : %1").arg(deleted));
    co_return deleted;
}

QCoro::Task<std::optional<Todo>> CoreDataDao::queryCoreDataWithIndexId(QString todoIndexId)
{
    return DaoSupport::queryFirst<Todo>(SqlBuilder::select(kTodoTable, kTodoByTextId), { todoIndexId });
}

// Rows come back in the engine's order, slice by slice, not in the order asked for, and an id
// without a row is simply missing. The slices are read in one job on the worker, so no write lands
// between them.
QCoro::Task<QList<Todo>> CoreDataDao::queryCoreDataWithIndexIds(QStringList todoIndexIds)
{
    // Within one IN list a repeated id has no effect, but spread over two slices it would give its
    // row twice.
    todoIndexIds.removeDuplicates();
    if (todoIndexIds.isEmpty()) {
        co_return QList<Todo> {};
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<QList<Todo>(SqlConnection &)> job = [ids = std::move(todoIndexIds)](SqlConnection &c) {
        QList<Todo> rows;
        inSlices(ids, [&](const QStringList &slice) {
            QList<FieldValue> args;
            args.reserve(slice.size());
            for (const QString &id : slice) {
                args.append(id);
            }
            const QString where = QStringLiteral("todoIndexId IN (") + SqlBuilder::marks(slice.size()) + u')';
            rows.append(DaoSupport::decodeRows<Todo>(c.query(SqlBuilder::select(kTodoTable, where), args)));
        });
        return rows;
    };
    QCoro::Task<QList<Todo>> task = db->run(std::move(job));
    co_return co_await task;
}

QCoro::Task<int> CoreDataDao::deleteAll()
{
    QCoro::Task<int> task = DaoSupport::remove(kTodoTable);
    const int deleted = co_await task;
    refreshStream();
    co_return deleted;
}

QCoro::Task<int> CoreDataDao::updateUserId(qint64 userId)
{
    return DaoSupport::updateUserId(kTodoTable, userId);
}

// Covers the rows of every account. MAX over an empty table yields one row holding null, which
// goes to firstInteger as it is.
QCoro::Task<qint64> CoreDataDao::queryMaxTrend()
{
    return DaoSupport::firstInteger(QStringLiteral("SELECT MAX(trend) as maxTrend FROM Todo"));
}

// Commits the rows as one batch and sends a single event afterwards, even for an empty list. A row
// that conflicts with a stored one is skipped by the Ignore algorithm.
QCoro::Task<void> CoreDataDao::insertList(QList<Todo> todos)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    // Every row has the same columns: one statement text, prepared once on the worker.
    const QString sql = SqlBuilder::insert(kTodoTable, Todo {}.toJson(), ConflictAlgorithm::Ignore);
    for (const Todo &todo : std::as_const(todos)) {
        batch.rawInsert(sql, todo.toJson().values());
    }
    QCoro::Task<QList<qint64>> task = db->commit(batch);
    co_await task;
    refreshStream();
}

void CoreDataDao::refreshStream()
{
    LogUtil::d(QStringLiteral("CoreDataDao refreshStream"));
    ChangeHub::instance().notify(ChangeHub::Table::Todo);
    DbDependencies::requestCardRefresh(QStringLiteral("coreData pull"));
}

std::optional<std::pair<QString, QList<FieldValue>>> CoreDataDao::listStatement(const CoreDataQueryDTO &query)
{
    // Without a value there is no statement to run, and the callers below answer with an empty
    // list before asking for the database.
    const std::optional<SqlWhere> where = TodoQueryBuilder::where(query, TodoQueryBuilder::Form::Plain);
    if (!where) {
        return std::nullopt;
    }
    return std::pair { SqlBuilder::select(
                           kTodoTable, where->text(), TodoQueryBuilder::orderBy(query.orderTypeList)),
        where->args() };
}

std::optional<std::pair<QString, QList<FieldValue>>> CoreDataDao::joinedListStatement(
    const CoreDataQueryDTO &query)
{
    const std::optional<SqlWhere> where = TodoQueryBuilder::where(query, TodoQueryBuilder::Form::Joined);
    if (!where) {
        return std::nullopt;
    }
    return std::pair { joinedListStatementText(query, *where), where->args() };
}

QCoro::Task<QList<Todo>> CoreDataDao::queryCoreDataList(CoreDataQueryDTO query)
{
    const auto statement = listStatement(query);
    if (!statement) {
        co_return QList<Todo> {};
    }
    QCoro::Task<QList<Todo>> task = DaoSupport::queryList<Todo>(statement->first, statement->second);
    co_return co_await task;
}

// Sub-task flags are looked up only when typeList holds 1.
QCoro::Task<QList<TodoWithCategory>> CoreDataDao::queryTodoWithCategoryList(CoreDataQueryDTO query)
{
    const auto statement = joinedListStatement(query);
    if (!statement) {
        co_return QList<TodoWithCategory> {};
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // The list and its sub-task flags are read in one go on the worker, so no write can land
    // between the two statements.
    std::function<QList<TodoWithCategory>(SqlConnection &)> job
        = [sql = statement->first, args = statement->second, withFlag = query.typeList.contains(1),
              userId = qint64(query.userId)](
              SqlConnection &c) { return readJoinedList(c, sql, args, withFlag, userId); };
    QCoro::Task<QList<TodoWithCategory>> task = db->run(std::move(job));
    co_return co_await task;
}

// Unlike the list reads, it asks the reader for an empty tag list when a task has no tags, and it
// does not look up sub-tasks.
QCoro::Task<std::optional<TodoWithCategory>> CoreDataDao::queryTodoWithCategory(QString todoIndexId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<std::optional<TodoWithCategory>(SqlConnection &)> job
        = [todoIndexId](SqlConnection &c) -> std::optional<TodoWithCategory> {
        const ResultSet rows = c.query(kOneSelect, { todoIndexId });
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return JoinedTodoReader(rows, kTagFields, JoinedTodoReader::NoTags::EmptyList).read(0);
    };
    QCoro::Task<std::optional<TodoWithCategory>> task = db->run(std::move(job));
    co_return co_await task;
}

namespace {
// The tables the joined SELECTs read, since a write to any of them can change a listed row. A
// table added to the join belongs here too, or its changes would not reach the live lists.
const QList<ChangeHub::Table> kJoinedTables { ChangeHub::Table::Trob, ChangeHub::Table::Todo,
    ChangeHub::Table::Category, ChangeHub::Table::Tag, ChangeHub::Table::TodoTag };
} // namespace

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> CoreDataDao::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return std::make_unique<LiveQuery<QList<TodoWithCategory>>>(
        kJoinedTables, [query] { return CoreDataDao::instance().queryTodoWithCategoryList(query); });
}

namespace {

// One row of a list's order: the id and the values of the order's columns.
struct TodoOrderRow
{
    QString id;
    // keys[i] is the value of order term i, so there are as many keys as terms.
    std::vector<qint64> keys;
};

// The order of the joined statement, repeated here on the order's integer columns (the id last
// makes it total, so both orders agree).
struct TodoOrderLess
{
    const QList<TodoQueryBuilder::OrderTerm> *terms;
    bool operator()(const TodoOrderRow &a, const TodoOrderRow &b) const
    {
        // The first differing term decides. With a descending and then an ascending term, keys 5,
        // 2 come before 5, 7, and both come before 3, 1.
        for (qsizetype i = 0; i < terms->size(); ++i) {
            if (a.keys[i] != b.keys[i]) {
                return (*terms)[i].descending ? a.keys[i] > b.keys[i] : a.keys[i] < b.keys[i];
            }
        }
        // Equal rows must compare as not less both ways, as std::sort and std::lower_bound
        // require.
        return false;
    }
};

// What a changes-only list answered last, kept between its runs (which never overlap): the
// list's order and where the change log stood.
struct TodoListWatchState
{
    // True when the order can serve as the base of a changes-only run; false makes the next run
    // read the whole list.
    bool answered = false;
    TaskChangeLog::Mark mark;
    std::vector<TodoOrderRow> order;
};

// The ids and order values of the rows that pass `where` (and, when given, are among `ids`).
// None when a value is not an integer (the engine's order of mixed kinds is not repeated here)
// or an id is empty.
std::optional<std::vector<TodoOrderRow>> readTodoOrder(SqlConnection &c, const SqlWhere &where,
    const QList<TodoQueryBuilder::OrderTerm> &terms, const std::optional<QStringList> &ids = std::nullopt)
{
    // The id is column 0, so the value of term i is read from values[i + 1].
    QStringList columns { QStringLiteral("t.todoIndexId") };
    for (const auto &term : terms) {
        columns << QStringLiteral("t.") + QLatin1String(term.column);
    }
    const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM Todo t WHERE ") + where.text();
    std::vector<TodoOrderRow> rows;
    // One unusable row voids the whole answer. The row callback returns nothing that could end the
    // query, so it skips the rows that remain.
    bool usable = true;
    const auto readRows = [&](const QString &sql, const QList<FieldValue> &args) {
        c.queryRows(sql, args, [](const FieldMap::Keys &) {}, [&](FieldValue *values) {
            if (!usable) {
                return;
            }
            TodoOrderRow row;
            if (!values[0].isText() || values[0].text().isEmpty()) {
                usable = false;
                return;
            }
            row.id = values[0].text();
            row.keys.reserve(terms.size());
            for (qsizetype i = 0; i < terms.size(); ++i) {
                if (!values[i + 1].isInteger()) {
                    usable = false;
                    return;
                }
                row.keys.push_back(values[i + 1].integer());
            }
            rows.push_back(std::move(row));
        });
    };
    if (ids) {
        inSlices(*ids, [&](const QStringList &slice) {
            // The filter's arguments go first, as its text precedes the IN list.
            QList<FieldValue> args = where.args();
            for (const QString &id : slice) {
                args.append(id);
            }
            readRows(select + QStringLiteral(" AND t.todoIndexId IN (") + SqlBuilder::marks(slice.size())
                    + QLatin1Char(')'),
                args);
        });
    } else {
        readRows(select, where.args());
    }
    if (!usable) {
        return std::nullopt;
    }
    return rows;
}

// One run of a changes-only list on the worker. The whole list on the first run and whenever the
// change log cannot name what changed; otherwise only the rows the log names are read: a row's
// place and whether it passes the filter depend on its own columns alone (a tag filter, which
// reads the links, always reads the whole list), and its sub-task flag on its children, whose
// writes name their parents.
TodoListChange readTodoListChange(SqlConnection &c, const CoreDataQueryDTO &query, TodoListWatchState &state)
{
    const bool withFlag = query.typeList.contains(1);
    // The log is asked before any row is read, so the mark kept for the next run is not later than
    // the state the rows show.
    const TaskChangeLog::Since since = TaskChangeLog::since(c, state.mark);
    TodoListChange change;
    // The Joined form serves both the joined SELECT and the one in readTodoOrder, as both call the
    // table t.
    const std::optional<SqlWhere> where = TodoQueryBuilder::where(query, TodoQueryBuilder::Form::Joined);
    if (!where) {
        state = { .answered = true, .mark = since.now, .order = {} };
        return change;
    }
    const QList<TodoQueryBuilder::OrderTerm> terms = TodoQueryBuilder::orderTerms(query.orderTypeList);
    const TodoOrderLess less { &terms };
    // Past this many changes the whole list is read. A list of 1000 tasks allows 250, one of 100
    // allows 64.
    const qsizetype mostChanged = std::max<qsizetype>(64, qsizetype(state.order.size()) / 4);
    if (state.answered && !since.everyTask && query.tagIndexIdList.isEmpty()
        && since.todoIndexIds.size() <= mostChanged) {
        const QStringList named(since.todoIndexIds.cbegin(), since.todoIndexIds.cend());
        // Named tasks that are gone or no longer pass the filter are missing from fresh; that is
        // how they leave the list below.
        std::optional<std::vector<TodoOrderRow>> fresh = readTodoOrder(c, *where, terms, named);
        if (fresh) {
            QStringList freshIds;
            for (const TodoOrderRow &row : std::as_const(*fresh)) {
                freshIds.append(row.id);
            }
            inSlices(freshIds, [&](const QStringList &slice) {
                QList<FieldValue> args = where->args();
                for (const QString &id : slice) {
                    args.append(id);
                }
                change.rows += JoinedTodoReader::readAll(c,
                    kListSelect + QStringLiteral("WHERE ") + where->text() + QStringLiteral(" AND t.todoIndexId IN (")
                        + SqlBuilder::marks(slice.size()) + QStringLiteral(") GROUP BY t.todoIndexId"),
                    args, kTagFields, JoinedTodoReader::NoTags::Absent, slice.size());
            });
            // Both reads must find the same number of tasks. The state is still untouched here, so
            // a mismatch can drop the partial rows and go on to the whole read.
            if (change.rows.size() == qsizetype(fresh->size())) {
                if (withFlag) {
                    const QSet<QString> parents = CoreDataDao::queryParentIdsWithChildren(c, freshIds, query.userId);
                    for (TodoWithCategory &row : change.rows) {
                        row.hasLiveSubTodos = parents.contains(row.todo.todoIndexId);
                    }
                }
                // Every named task leaves the old order, and those in fresh go back in at their
                // new place. Take A 9, B 7, C 4 in descending order: if B becomes 3 and C no
                // longer passes, erasing leaves A and inserting gives A, B. The rows then hold
                // just B, while the order names both.
                std::erase_if(state.order,
                    [&since](const TodoOrderRow &row) { return since.todoIndexIds.contains(row.id); });
                for (TodoOrderRow &row : *fresh) {
                    // The search needs an order sorted by the same terms, which holds because the
                    // query stays the same for the life of the state.
                    const auto at = std::lower_bound(state.order.begin(), state.order.end(), row, less);
                    state.order.insert(at, std::move(row));
                }
                change.whole = false;
                // The order lists every id, changed or not, so an id missing from it has left the
                // list.
                change.order.reserve(qsizetype(state.order.size()));
                for (const TodoOrderRow &row : state.order) {
                    change.order.append(row.id);
                }
                state.mark = since.now;
                return change;
            }
        }
        change = {};
    }
    // On this path the rows arrive sorted by the statement itself, and change.order is not filled.
    change.rows = readJoinedList(c, joinedListStatementText(query, *where), where->args(), withFlag, query.userId);
    state = { .answered = true, .mark = since.now, .order = {} };
    // The next run can name what changed only from a known order; without one it reads the
    // whole list again.
    std::optional<std::vector<TodoOrderRow>> order
        = query.tagIndexIdList.isEmpty() ? readTodoOrder(c, *where, terms) : std::nullopt;
    if (order && order->size() == std::size_t(change.rows.size())) {
        // Sorted with the comparison that later places changed rows, because readTodoOrder asks
        // the engine for no order.
        std::sort(order->begin(), order->end(), less);
        state.order = std::move(*order);
    } else {
        // Without a usable order, as with a tag filter or a non-integer value, the next run reads
        // the whole list too.
        state.answered = false;
    }
    return change;
}

// The state is shared with the job, which updates it on the worker without a lock, so two runs on
// one state must not overlap.
QCoro::Task<TodoListChange> runTodoListChange(CoreDataQueryDTO query, std::shared_ptr<TodoListWatchState> state)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<TodoListChange(SqlConnection &)> job
        = [query = std::move(query), state = std::move(state)](
              SqlConnection &c) { return readTodoListChange(c, query, *state); };
    QCoro::Task<TodoListChange> task = db->run(std::move(job));
    co_return co_await task;
}

} // namespace

std::unique_ptr<LiveQuery<TodoListChange>> CoreDataDao::watchTodoWithCategoryChanges(CoreDataQueryDTO query)
{
    // One state per watch, kept by the lambda: two watches of the same query each have their own
    // mark and order.
    auto state = std::make_shared<TodoListWatchState>();
    return std::make_unique<LiveQuery<TodoListChange>>(
        kJoinedTables, [query, state] { return runTodoListChange(query, state); });
}

std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> CoreDataDao::watchTodoWithCategory(
    QString todoIndexId)
{
    return std::make_unique<LiveQuery<std::optional<TodoWithCategory>>>(
        kJoinedTables, [todoIndexId] { return CoreDataDao::instance().queryTodoWithCategory(todoIndexId); });
}

QSet<QString> CoreDataDao::queryParentIdsWithChildren(
    SqlConnection &db, const QStringList &todoIndexIds, qint64 userId)
{
    QElapsedTimer timer;
    timer.start();
    QSet<QString> found;
    if (todoIndexIds.isEmpty()) {
        return found;
    }
    const QString base
        = QStringLiteral("SELECT DISTINCT parentIndexId FROM Todo WHERE userId = ? AND syncState > -1 "
                         "AND archived = 0 AND deleteTime = 0 AND parentIndexId ");
    if (todoIndexIds.size() > 200) {
        // The account's parents are few beside a long list: each id is looked up among them,
        // rather than every id of the list being hashed into a set of its own.
        const ResultSet rows = db.query(base + QStringLiteral("!= ''"), { userId });
        QSet<QString> parents;
        parents.reserve(rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            const FieldValue &parent = rows.at(r, 0);
            if (parent.isText()) {
                parents.insert(parent.text());
            }
        }
        if (!parents.isEmpty()) {
            for (const QString &id : todoIndexIds) {
                // Only ids that were asked for get in, since the query returned parents from the
                // whole account; the set also folds repeated ids.
                if (parents.contains(id)) {
                    found.insert(id);
                }
            }
        }
        PerfLogUtil::d(
            QStringLiteral("CoreDataDao._queryParentIdsWithChildren mode=globalDistinct parents=%1 hits=%2 "
                           "cost=%3")
                .arg(todoIndexIds.size())
                .arg(found.size())
                .arg(ms(timer)));
        return found;
    }
    QStringList ids = todoIndexIds;
    ids.removeDuplicates();
    int chunks = 0;
    // At most 200 ids arrive here, fewer than one slice holds, so this runs a single statement.
    inSlices(ids, [&](const QStringList &slice) {
        QList<FieldValue> args { userId };
        for (const QString &id : slice) {
            args.append(id);
        }
        const ResultSet rows = db.query(
            base + QStringLiteral("IN (") + SqlBuilder::marks(slice.size()) + QLatin1Char(')'), args);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const FieldValue &parent = rows.at(r, 0);
            // An empty id in the list would match every task whose parentIndexId is empty; leaving
            // it out keeps the result in step with the other branch, whose query excludes empty
            // parents.
            if (parent.isText() && !parent.text().isEmpty()) {
                found.insert(parent.text());
            }
        }
        ++chunks;
    });
    PerfLogUtil::d(
        QStringLiteral("CoreDataDao._queryParentIdsWithChildren mode=inChunks parents=%1 chunks=%2 hits=%3 "
                       "cost=%4")
            .arg(ids.size())
            .arg(chunks)
            .arg(found.size())
            .arg(ms(timer)));
    return found;
}

} // namespace tarnwick
