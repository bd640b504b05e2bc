#include "core/model/RowDecoder.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnwick;

namespace {

// Rows of an in-memory SQLite statement, read column by column through FieldValue.
struct SqliteRows
{
    QStringList columns;
    QList<FieldValue> values;
};

SqliteRows query(const char *setupSql, const char *selectSql)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(":memory:", &raw);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    EXPECT_EQ(sqlite3_exec(db.get(), setupSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), selectSql, -1, &stmt, nullptr), SQLITE_OK);
    SqliteRows rows;
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c)
        rows.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c)
            rows.values << FieldValue::fromSqliteColumn(stmt, c);
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace

// SQLite column kinds arrive as the matching FieldValue kinds, integers exact at 64 bits.
TEST(RowDecoder, SqliteColumnKinds)
{
    const SqliteRows rows = query("", "SELECT NULL, 9223372036854775807, 2.5, '任务', '', '[]', x'00ff'");
    ASSERT_EQ(rows.values.size(), 7);
    EXPECT_TRUE(rows.values[0].isNull());
    EXPECT_EQ(rows.values[1], FieldValue(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(rows.values[2], FieldValue(2.5));
    EXPECT_EQ(rows.values[3], FieldValue(u"任务"));
    EXPECT_EQ(rows.values[4], FieldValue(QString()));
    EXPECT_EQ(rows.values[5], FieldValue(u"[]"));
    EXPECT_EQ(rows.values[6].kind(), FieldValue::Kind::Other);
}

// Rows of a table whose columns are in another order, with a column added later, an alias of a
// joined table and a column missing, decode like the same row as a map, in either value type.
TEST(RowDecoder, DecodesRowsByColumnName)
{
    const SqliteRows rows = query(
        "CREATE TABLE Todo (id INTEGER PRIMARY KEY, title TEXT, todoIndexId TEXT, importantLevel INTEGER,"
        " timeHour INTEGER, subImages TEXT DEFAULT '[]');"
        "ALTER TABLE Todo ADD COLUMN serverRev INTEGER DEFAULT 0;"
        "INSERT INTO Todo (title, todoIndexId, importantLevel, timeHour) VALUES ('a', 't1', 2.0, NULL);"
        "INSERT INTO Todo (title, todoIndexId, importantLevel, timeHour, serverRev) VALUES ('b', 't2', 1, 8, 5);",
        "SELECT Todo.*, 'cat' AS c_title FROM Todo ORDER BY id");
    const int width = int(rows.columns.size());
    const RowDecoder<Todo> decoder(rows.columns);
    EXPECT_EQ(decoder.columnOf(0), 0);  // id
    EXPECT_EQ(decoder.columnOf(1), 2);  // todoIndexId
    EXPECT_EQ(decoder.columnOf(2), -1); // parentIndexId: no such column

    const Todo first = decoder.decode(rows.values.constData());
    EXPECT_EQ(first, (Todo{.id = 1, .todoIndexId = QStringLiteral("t1"), .importantLevel = 2, .title = QStringLiteral("a")}));
    const Todo second = decoder.decode(rows.values.constData() + width);
    EXPECT_EQ(second.serverRev, 5);
    EXPECT_EQ(second.timeHour, 8);

    FieldMap::Keys keys;
    for (const QString &c : rows.columns)
        keys << c.toUtf8();
    EXPECT_EQ(Todo::fromJson(FieldMap(keys, rows.values.mid(width, width))), second);

    std::vector<std::variant<std::monostate, qint64, double, QString>> plain{
        qint64(7), QString(), QString(), 2.9, std::monostate{}, QStringLiteral("[]"), qint64(0), QString()};
    EXPECT_EQ(decoder.decode(plain.data()), (Todo{.id = 7, .importantLevel = 2}));
}

// A wrong kind in a row fails that row with the record's and field's name.
TEST(RowDecoder, WrongKindFailsTheRow)
{
    const SqliteRows rows = query("", "SELECT 1 AS id, x'01' AS title, 'z' AS tagIndexId");
    const RowDecoder<Tag> decoder(rows.columns);
    try {
        decoder.decode(rows.values.constData());
        ADD_FAILURE() << "decoded";
    } catch (const RecordDecodeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tag.title: expected text, got a blob"));
    }
}
