// The joined task list of 1,000, 10,000 and 100,000 tasks with categories and three tags each,
// through the database layer (worker thread, records decoded) beside the time of stepping the
// same statement with SQLite alone, both in real time and over the same iterations. Also the
// insert of 10,000 tasks, a live list's rerun and one task's edit.
//
// Peak memory of one size: /usr/bin/time -f %M bench_db_tasks --benchmark_filter='List/100000$'
// The layer's own timing lines (statement, decoding, sub-task flags): TARNWICK_BENCH_LOG=1.

#include "core/base/LogUtil.h"
#include "core/base/MemoryPolicy.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/shell/AppIdentity.h"
#include "core/tasks/CoreDataRepository.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>

using namespace tarnwick;

namespace {

constexpr int kInsertTasks = 10000;

Todo sampleTodo(int i)
{
    return Todo { .todoIndexId = QStringLiteral("7_1735689600000_t%1").arg(i, 6, 10, QLatin1Char('0')),
        .categoryIndexId = QStringLiteral("cat%1").arg(i % 20),
        .importantLevel = i % 3,
        .generateTime = 1735689600000 + i,
        .trend = 10000 + i * 13,
        .title = QStringLiteral("第%1个待办：整理本周的会议记录").arg(i),
        .syncState = 100,
        .syncTime = 1735689600000 + i * 7,
        .userId = 7,
        .ownerId = 7,
        .lastModifiedDeviceId = QStringLiteral("6f1c2b9e-3d4a-4c1e-9b7f-2a8d5e0c1f34") };
}

QList<Todo> sampleTodos(int count)
{
    QList<Todo> todos;
    for (int i = 0; i < count; ++i) {
        todos.append(sampleTodo(i));
    }
    return todos;
}

const CoreDataQueryDTO kQuery { .userId = 7,
    .typeList = { 1 },
    .syncStateList = { 0, 1, 100 },
    .orderTypeList = { CoreDataOrderType::importantLevel, CoreDataOrderType::input } };

void insertRow(SqlConnection &db, const QString &table, const FieldMap &row)
{
    db.execute(SqlBuilder::insert(table, row, ConflictAlgorithm::Ignore), SqlBuilder::valuesOf(row));
}

// A database file per size with the tasks, 20 categories, 30 tags and three links per task. The
// file is made by the layer (its schema) and filled row by row on one connection, so making it
// adds little to the process's peak memory.
class Fixture
{
public:
    explicit Fixture(int tasks)
        : path(dir.filePath(QStringLiteral("bench.db")))
    {
        DBHelper::resetForTests();
        DBHelper::setPathForTests(path);
        QCoro::waitFor(DBHelper::getDB());
        DBHelper::resetForTests();
        auto db = SqlConnection::open(path);
        db->execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < tasks; ++i) {
            insertRow(*db, QStringLiteral("Todo"), sampleTodo(i).toJson());
        }
        for (int c = 0; c < 20; ++c) {
            insertRow(*db, QStringLiteral("Category"),
                CategoryEntity {
                    .categoryIndexId = QStringLiteral("cat%1").arg(c), .title = "分类", .userId = 7 }
                    .toJson());
        }
        for (int t = 0; t < 30; ++t) {
            insertRow(*db, QStringLiteral("Tag"),
                Tag { .tagIndexId = QStringLiteral("tag%1").arg(t),
                    .title = QStringLiteral("标签%1").arg(t),
                    .userId = 7 }
                    .toJson());
        }
        for (int i = 0; i < tasks; ++i) {
            for (int k = 0; k < 3; ++k) {
                insertRow(*db, QStringLiteral("TodoTag"),
                    TodoTag { .todoTagIndexId = QStringLiteral("l%1_%2").arg(i).arg(k),
                        .todoIndexId = sampleTodo(i).todoIndexId,
                        .tagIndexId = QStringLiteral("tag%1").arg((i + k * 7) % 30),
                        .userId = 7 }
                        .toJson());
            }
        }
        db->execute(QStringLiteral("COMMIT"));
    }
    // Points the layer at this file, opening it anew.
    void use() const
    {
        DBHelper::resetForTests();
        DBHelper::setPathForTests(path);
        QCoro::waitFor(DBHelper::getDB());
    }

    QTemporaryDir dir;
    QString path;
};

Fixture &fixture(int tasks)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &slot = fixtures[tasks];
    if (!slot) {
        slot = std::make_unique<Fixture>(tasks);
    }
    return *slot;
}

// The statement stepped with SQLite alone on a connection of its own, every column's value read
// as the layer reads it (text as bytes, numbers as integers). Opened and prepared once.
class RawStatement
{
public:
    RawStatement(const QString &path, const QString &sql, const QList<FieldValue> &args)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(m_db, text.constData(), -1, &m_stmt, nullptr);
        for (int i = 0; i < args.size(); ++i) {
            if (args[i].isInteger()) {
                sqlite3_bind_int64(m_stmt, i + 1, args[i].integer());
            } else {
                const QByteArray utf8 = args[i].text().toUtf8();
                sqlite3_bind_text(m_stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }
    ~RawStatement()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    // Milliseconds of one run over every row.
    double runMs()
    {
        const auto start = std::chrono::steady_clock::now();
        const int columns = sqlite3_column_count(m_stmt);
        qint64 sink = 0;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(m_stmt, c) == SQLITE_TEXT) {
                    sink += sqlite3_column_bytes(m_stmt, c);
                } else {
                    sink += sqlite3_column_int64(m_stmt, c);
                }
            }
        }
        sqlite3_reset(m_stmt);
        benchmark::DoNotOptimize(sink);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Inserts the rows with SQLite alone: one prepared statement, one transaction.
double rawInsertMs(const QString &path, const QList<Todo> &todos)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString sql
        = SqlBuilder::insert(QStringLiteral("Todo"), todos.first().toJson(), ConflictAlgorithm::Ignore);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (const Todo &todo : todos) {
        const FieldMap row = todo.toJson();
        for (int c = 0; c < row.size(); ++c) {
            const FieldValue &v = row.valueAt(c);
            if (v.isInteger()) {
                sqlite3_bind_int64(stmt, c + 1, v.integer());
            } else if (v.isText()) {
                const QByteArray utf8 = v.text().toUtf8();
                sqlite3_bind_text(stmt, c + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, c + 1);
            }
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now();
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_InsertList(benchmark::State &state)
{
    const QList<Todo> todos = sampleTodos(kInsertTasks);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath("insert.db"));
        QCoro::waitFor(DBHelper::getDB());
        state.ResumeTiming();
        QCoro::waitFor(CoreDataDao::instance().insertList(todos));
        state.PauseTiming();
        DBHelper::resetForTests();
        state.ResumeTiming();
    }
    state.counters["rows"] = kInsertTasks;
    QTemporaryDir dir;
    DBHelper::resetForTests();
    DBHelper::setPathForTests(dir.filePath("raw.db"));
    QCoro::waitFor(DBHelper::getDB());
    DBHelper::resetForTests();
    state.counters["raw_step_ms"] = rawInsertMs(dir.filePath("raw.db"), todos);
}

// Each iteration reads the list through the layer (timed) and steps the statement raw (timed
// apart), so both sides are measured over the same iterations.
void BM_QueryTodoWithCategoryList(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    f.use();
    const auto statement = CoreDataDao::joinedListStatement(kQuery);
    RawStatement raw(f.path, statement->first, statement->second);
    // One untimed run of each first: what is measured is a list read again (the live list's
    // case), not the first read into cold caches. The peak memory still holds the first read.
    qsizetype rows = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(kQuery)).size();
    raw.runMs();
    double layerMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(kQuery)).size();
        layerMs
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        rawMs += raw.runMs();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["raw_step_ms"] = rawMs / n;
    state.counters["x_raw"] = layerMs / rawMs;
    state.counters["ns_per_row"] = layerMs * 1e6 / n / double(std::max<qsizetype>(rows, 1));
    state.counters["raw_ns_per_row"] = rawMs * 1e6 / n / double(std::max<qsizetype>(rows, 1));
}

void BM_LiveQueryRerun(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    f.use();
    const auto statement = CoreDataDao::joinedListStatement(kQuery);
    RawStatement raw(f.path, statement->first, statement->second);
    auto live = CoreDataDao::instance().watchTodoWithCategoryList(kQuery);
    int results = 0;
    QObject context;
    live->listen(&context, [&](const QList<TodoWithCategory> &) { ++results; });
    while (results < 1) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double rawMs = 0;
    for (auto _ : state) {
        const int before = results;
        ChangeHub::instance().notify(ChangeHub::Table::Tag);
        while (results == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.PauseTiming();
        rawMs += raw.runMs();
        state.ResumeTiming();
    }
    state.counters["raw_step_ms"] = rawMs / double(state.iterations());
}

// One task's edit through the repository (the stored row read, the edit stamped and written, the
// list left alone) in a table of 10,000 tasks: what each change of a field costs the user.
void BM_UpdateTask(benchmark::State &state)
{
    const Fixture &f = fixture(10000);
    f.use();
    Todo todo = QCoro::waitFor(CoreDataDao::instance().queryCoreDataWithIndexId(sampleTodo(4242).todoIndexId))
                    .value();
    int edits = 0;
    for (auto _ : state) {
        todo.title = QStringLiteral("第%1次修改").arg(++edits);
        QCoro::waitFor(CoreDataRepository::instance().update(todo, false));
    }
}

} // namespace

BENCHMARK(BM_InsertList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QueryTodoWithCategoryList)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
// A few seconds a run: enough time for several.
BENCHMARK(BM_QueryTodoWithCategoryList)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(12.0)
    ->UseRealTime();
BENCHMARK(BM_LiveQueryRerun)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UpdateTask)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    // The heap as the application sets it up: long lists reuse the memory of the last read.
    MemoryPolicy::applyAtStart();
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    LogUtil::setEnabled(qEnvironmentVariableIsSet("TARNWICK_BENCH_LOG"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DBHelper::resetForTests();
    return 0;
}
