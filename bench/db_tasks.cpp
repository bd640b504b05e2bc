// 10,000 tasks with categories and three tags each, through the database layer (worker thread,
// records decoded) beside the raw time of stepping the same statement with SQLite alone.

#include "core/base/LogUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/shell/AppIdentity.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tarnwick;

namespace {

constexpr int kTasks = 10000;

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

QList<Todo> sampleTodos()
{
    QList<Todo> todos;
    for (int i = 0; i < kTasks; ++i) {
        todos.append(sampleTodo(i));
    }
    return todos;
}

const CoreDataQueryDTO kQuery { .userId = 7,
    .typeList = { 1 },
    .syncStateList = { 0, 1, 100 },
    .orderTypeList = { CoreDataOrderType::importantLevel, CoreDataOrderType::input } };

// A database file with the tasks, 20 categories, 30 tags and three links per task.
class Fixture
{
public:
    Fixture()
    {
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath("bench.db"));
        QCoro::waitFor(CoreDataDao::instance().insertList(sampleTodos()));
        auto db = QCoro::waitFor(DBHelper::getDB());
        Batch batch = db->batch();
        for (int c = 0; c < 20; ++c) {
            batch.insert("Category",
                CategoryEntity {
                    .categoryIndexId = QStringLiteral("cat%1").arg(c), .title = "分类", .userId = 7 }
                    .toJson(),
                ConflictAlgorithm::Ignore);
        }
        for (int t = 0; t < 30; ++t) {
            batch.insert("Tag",
                Tag { .tagIndexId = QStringLiteral("tag%1").arg(t),
                    .title = QStringLiteral("标签%1").arg(t),
                    .userId = 7 }
                    .toJson(),
                ConflictAlgorithm::Ignore);
        }
        for (int i = 0; i < kTasks; ++i) {
            for (int k = 0; k < 3; ++k) {
                batch.insert("TodoTag",
                    TodoTag { .todoTagIndexId = QStringLiteral("l%1_%2").arg(i).arg(k),
                        .todoIndexId = sampleTodo(i).todoIndexId,
                        .tagIndexId = QStringLiteral("tag%1").arg((i + k * 7) % 30),
                        .userId = 7 }
                        .toJson(),
                    ConflictAlgorithm::Ignore);
            }
        }
        QCoro::waitFor(db->commit(batch));
    }
    QTemporaryDir dir;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Steps the statement with SQLite alone on its own connection, reading every column's value.
double rawStepMs(const QString &path, const QString &sql, const QList<FieldValue> &args)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr);
    QList<QByteArray> keep;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].isInteger()) {
            sqlite3_bind_int64(stmt, i + 1, args[i].integer());
        } else {
            keep.append(args[i].text().toUtf8());
            sqlite3_bind_text(stmt, i + 1, keep.last().constData(), -1, SQLITE_STATIC);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const int columns = sqlite3_column_count(stmt);
    qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                sink += sqlite3_column_bytes(stmt, c);
            } else {
                sink += sqlite3_column_int64(stmt, c);
            }
        }
    }
    benchmark::DoNotOptimize(sink);
    const auto end = std::chrono::steady_clock::now();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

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
    const QList<Todo> todos = sampleTodos();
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
    state.counters["rows"] = kTasks;
    QTemporaryDir dir;
    DBHelper::resetForTests();
    DBHelper::setPathForTests(dir.filePath("raw.db"));
    QCoro::waitFor(DBHelper::getDB());
    DBHelper::resetForTests();
    state.counters["raw_step_ms"] = rawInsertMs(dir.filePath("raw.db"), todos);
}

void BM_QueryTodoWithCategoryList(benchmark::State &state)
{
    Fixture &f = fixture();
    DBHelper::resetForTests();
    DBHelper::setPathForTests(f.dir.filePath("bench.db"));
    const auto statement = CoreDataDao::joinedListStatement(kQuery);
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(kQuery)).size();
    }
    state.counters["rows"] = double(rows);
    state.counters["raw_step_ms"]
        = rawStepMs(f.dir.filePath("bench.db"), statement->first, statement->second);
}

void BM_LiveQueryRerun(benchmark::State &state)
{
    Fixture &f = fixture();
    DBHelper::resetForTests();
    DBHelper::setPathForTests(f.dir.filePath("bench.db"));
    auto live = CoreDataDao::instance().watchTodoWithCategoryList(kQuery);
    int results = 0;
    QObject context;
    live->listen(&context, [&](const QList<TodoWithCategory> &) { ++results; });
    while (results < 1) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (auto _ : state) {
        const int before = results;
        ChangeHub::instance().notify(ChangeHub::Table::Tag);
        while (results == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    const auto statement = CoreDataDao::joinedListStatement(kQuery);
    state.counters["raw_step_ms"]
        = rawStepMs(f.dir.filePath("bench.db"), statement->first, statement->second);
}

} // namespace

BENCHMARK(BM_InsertList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryTodoWithCategoryList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LiveQueryRerun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    LogUtil::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DBHelper::resetForTests();
    return 0;
}
