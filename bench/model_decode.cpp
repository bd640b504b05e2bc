// Decoding task rows: 10,000 rows of table Todo as the database layer produces them, against
// stepping the same SQLite statement and reading its columns without building anything.

#include "core/model/RowDecoder.h"
#include "core/model/Todo.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QStringList>

#include <memory>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kRows = 10000;

// The fields depend on i alone, so each benchmark decodes the same tasks. The modulo tests leave
// optional fields unset in a fixed share of rows, which gives the decoders a mix of null, integer
// and text values.
Todo sampleTodo(int i)
{
    Todo t;
    // Five padded digits complete the 13-digit time: i = 42 gives 1735689600042, the same value as
    // generateTime. The padding holds the width for i below 100,000.
    t.todoIndexId = QStringLiteral("-1_17356896%1_aB3dE5gH7j").arg(i, 5, 10, QLatin1Char('0'));
    t.groupIndexId = t.todoIndexId;
    // Rows 0, 3, 6 and so on get a null string instead of a category.
    t.categoryIndexId = (i % 3) ? QStringLiteral("-1_1735600000000_cat0000001") : QString();
    t.importantLevel = i % 3;
    t.generateTime = 1735689600000 + i;
    t.trend = 10000 + i * 13;
    t.title = QStringLiteral("第%1个待办：整理本周的会议记录").arg(i);
    if (i % 4 == 0)
        t.content = QStringLiteral("[{\"insert\":\"补充说明 %1\\n\"}]").arg(i);
    // The day stays within 1 to 28, so it exists in whichever month is drawn: i = 40 gives month
    // 5, day 13.
    if (i % 5 == 0) {
        t.dateYear = 2025;
        t.dateMonth = 1 + i % 12;
        t.dateDay = 1 + i % 28;
        t.timeHour = 9;
        t.timeMinute = 30;
        t.todoNoticeList = QStringLiteral("[0,3600000]");
    }
    // A multiple of 10 is also a multiple of 5, so a repeating task has its date set above.
    if (i % 10 == 0) {
        t.repeatMode = 2;
        t.selectedWeeks = QStringLiteral("[1,3,5]");
        t.nextRepeatDates = QStringLiteral("[\"2025-03-07\",\"2025-03-10\",\"2025-03-12\"]");
    }
    t.syncState = 100;
    t.syncTime = 1735689600000 + i * 7;
    t.version = i % 9;
    t.userId = 1024;
    t.ownerId = 1024;
    t.serverRev = 500 + i;
    t.lastModifiedDeviceId = QStringLiteral("6f1c2b9e-3d4a-4c1e-9b7f-2a8d5e0c1f34");
    return t;
}

// An in-memory table Todo holding kRows rows, with the columns in declaration order.
class TodoTable
{
public:
    TodoTable()
    {
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        m_db.reset(raw);
        const FieldMap::Keys &keys = Todo::fieldKeys();
        QStringList columns;
        QStringList marks;
        for (const QByteArray &k : keys) {
            // Columns other than id have no declared type, so SQLite applies no conversion and
            // stores integers and text as they were bound. As INTEGER PRIMARY KEY, id is the
            // rowid, and a null bound to it makes SQLite assign one.
            columns << QString::fromUtf8(k) + (k == "id" ? QStringLiteral(" INTEGER PRIMARY KEY") : QString());
            marks << QStringLiteral("?");
        }
        exec("CREATE TABLE Todo (" + columns.join(QLatin1Char(',')).toUtf8() + ")");
        // One transaction around all inserts spares a commit per row.
        exec("BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db.get(), ("INSERT INTO Todo VALUES (" + marks.join(QLatin1Char(',')).toUtf8() + ")").constData(),
                           -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const FieldMap row = sampleTodo(i).toJson();
            for (int c = 0; c < row.size(); ++c) {
                const FieldValue &v = row.valueAt(c);
                if (v.isInteger()) {
                    sqlite3_bind_int64(insert, c + 1, v.integer());
                } else if (v.isText()) {
                    const QByteArray utf8 = v.text().toUtf8();
                    // SQLite parameters count from 1, hence c + 1. SQLITE_TRANSIENT makes SQLite
                    // copy the bytes, which is needed because utf8 is gone before the statement is
                    // stepped.
                    sqlite3_bind_text(insert, c + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(insert, c + 1);
                }
            }
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound again. Reset keeps the old
            // bindings, so the null branch above is what clears a value left by the previous row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }

    // The caller owns the statement and must finalize it; sqlite3_close refuses to close a
    // connection that still has open statements. Ordering by id follows the rowid, so no separate
    // sort is needed.
    sqlite3_stmt *selectAll() const
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db.get(), "SELECT * FROM Todo ORDER BY id", -1, &stmt, nullptr);
        return stmt;
    }

private:
    void exec(const QByteArray &sql) { sqlite3_exec(m_db.get(), sql.constData(), nullptr, nullptr, nullptr); }

    struct Close
    {
        void operator()(sqlite3 *db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Close> m_db;
};

// One table, built on first use and shared by both SQLite benchmarks, which only read from it.
const TodoTable &table()
{
    static const TodoTable t;
    return t;
}

// Names are known once the statement is prepared, so this can run before the first step.
QStringList columnNames(sqlite3_stmt *stmt)
{
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    return names;
}

// The baseline: step every row and touch every column's value, building nothing.
void BM_SqliteStepRaw(benchmark::State &state)
{
    for (auto _ : state) {
        sqlite3_stmt *stmt = table().selectAll();
        const int n = sqlite3_column_count(stmt);
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                // The type is asked before the value is read, because reading a column as another
                // type may convert it. Null columns take the integer branch and add 0.
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) != nullptr);
                else
                    sum += sqlite3_column_int64(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
        // Keeps the compiler from dropping the column reads whose only result is the sum.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStepRaw)->Unit(benchmark::kMillisecond);

// Step, read every column into FieldValue and decode each row into a Todo by column index.
void BM_SqliteStepAndDecode(benchmark::State &state)
{
    for (auto _ : state) {
        sqlite3_stmt *stmt = table().selectAll();
        const int n = sqlite3_column_count(stmt);
        // The column names are resolved once per pass and not per row, but still inside the timed
        // loop, as part of the cost of running a query.
        const RowDecoder<Todo> decoder(columnNames(stmt));
        QList<Todo> todos;
        todos.reserve(kRows);
        // A single buffer serves all rows; the loop below overwrites each of its n slots before
        // the decoder reads them.
        std::vector<FieldValue> row(static_cast<size_t>(n));
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c)
                row[size_t(c)] = FieldValue::fromSqliteColumn(stmt, c);
            todos.append(decoder.decode(row.data()));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(todos);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStepAndDecode)->Unit(benchmark::kMillisecond);

// Rows already read: one FieldMap per row sharing the statement's column names (the map form a
// DAO hands to fromJson), decoded with Todo::fromJson.
void BM_DecodeFromRowMaps(benchmark::State &state)
{
    FieldMap::Keys keys;
    for (const QByteArray &k : Todo::fieldKeys())
        keys << QByteArray(k.constData(), k.size()); // not the record's own key list
    // Filled before the timed loop, so only the decoding is measured. The values are paired with
    // the keys by position.
    QList<FieldMap> rows;
    for (int i = 0; i < kRows; ++i)
        rows << FieldMap(keys, sampleTodo(i).toJson().values());
    for (auto _ : state) {
        QList<Todo> todos;
        todos.reserve(kRows);
        for (const FieldMap &row : rows)
            todos.append(Todo::fromJson(row));
        benchmark::DoNotOptimize(todos);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DecodeFromRowMaps)->Unit(benchmark::kMillisecond);

// Rows already read as flat values in column order, decoded by column index.
void BM_DecodeFromFlatRows(benchmark::State &state)
{
    std::vector<FieldValue> values;
    for (int i = 0; i < kRows; ++i) {
        const FieldMap map = sampleTodo(i).toJson();
        values.insert(values.end(), map.values().begin(), map.values().end());
    }
    // Made once outside the loop, so unlike in BM_SqliteStepAndDecode the column lookup is not
    // part of the measured time.
    const RowDecoder<Todo> decoder(Todo::fieldKeys());
    for (auto _ : state) {
        QList<Todo> todos;
        todos.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            todos.append(decoder.decode(values.data() + size_t(i) * Todo::fieldCount));
        benchmark::DoNotOptimize(todos);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DecodeFromFlatRows)->Unit(benchmark::kMillisecond);

// The other direction: every task to its map form.
void BM_EncodeToMaps(benchmark::State &state)
{
    QList<Todo> todos;
    for (int i = 0; i < kRows; ++i)
        todos << sampleTodo(i);
    for (auto _ : state) {
        // The list lives inside the loop, so freeing the maps counts towards each iteration as
        // well as building them. Reserving up front keeps regrowth of the list out of the figure.
        QList<FieldMap> maps;
        maps.reserve(kRows);
        for (const Todo &t : todos)
            maps.append(t.toJson());
        benchmark::DoNotOptimize(maps);
    }
    // Items are rows, so the reported rate is rows per second: 10 iterations count as 100,000.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EncodeToMaps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
