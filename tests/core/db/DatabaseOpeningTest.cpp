#include "DbTestSupport.h"
#include "common/TestEnvironment.h"
#include "core/db/Creation.h"

#include "core/db/DbDependencies.h"
#include "core/db/Migration.h"

#include <QCoroTask>
#include <QFile>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
QStringList freshSchema()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fresh.db"));
    DBHelper::resetForTests();
    DBHelper::setPathForTests(path);
    drive(DBHelper::getDB());
    DBHelper::resetForTests();
    auto db = SqlConnection::open(path);
    return schemaOf(*db);
}
} // namespace

using DatabaseOpening = DbTest;

// A missing file is created through the version-50 tables and all seven steps, ending at 57.
TEST_F(DatabaseOpening, NewFileIsCreatedAtTheLatestVersion)
{
    ASSERT_FALSE(QFile::exists(dbPath()));
    db();
    EXPECT_EQ(scalar("PRAGMA user_version"), 57);
    EXPECT_EQ(countLines("Database onCreate version 57 start"), 1);
    const QStringList steps { "upgradeV50ToV51 start", "upgradeV51ToV52 start", "upgradeV52ToV53 start",
        "upgradeV53ToV54 start", "upgradeV54ToV55 start", "upgradeV55ToV56 start", "upgradeV56ToV57 start" };
    qsizetype last = -1;
    for (const QString &step : steps) {
        const qsizetype at = m_log.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString();
        last = at;
    }
    EXPECT_EQ(countLines("字段已存在，跳过: "), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pragma_table_info('Todo')"), 73);
    for (const char *table : { "Notice", "TSemester", "TSubject", "TCMember", "TSerial" }) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    }
}

// Files left at older or newer versions open at 57 with the same tables, columns in the same
// order and the same indexes as a new file; only the steps above the stored version run.
TEST_F(DatabaseOpening, StoredVersionsEndWithTheSameSchema)
{
    const QStringList expected = freshSchema();
    DBHelper::setPathForTests(dbPath());
    struct Case
    {
        int stored;
        QStringList ran;
        QStringList notRan;
    };
    const QList<Case> cases {
        { 50, { "upgradeV50ToV51 start", "upgradeV56ToV57 start" }, { "onCreate", "downgraded" } },
        { 53,
            { "upgradeV53ToV54 start", "upgradeV54ToV55 start", "upgradeV55ToV56 start",
                "upgradeV56ToV57 start" },
            { "upgradeV50ToV51", "upgradeV51ToV52", "upgradeV52ToV53", "onCreate", "downgraded" } },
        { 57, { "Database onOpen" }, { "onCreate", "upgraded from", "downgraded" } },
        { 60, { "Database downgraded from 60 to 57" }, { "onCreate", "upgraded from", "upgradeV" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        DBHelper::resetForTests();
        QFile::remove(dbPath());
        makeDatabaseAtVersion(dbPath(), c.stored);
        m_log.clear();
        db();
        EXPECT_EQ(scalar("PRAGMA user_version"), 57);
        for (const QString &line : c.ran) {
            EXPECT_EQ(countLines(line), 1) << line.toStdString();
        }
        for (const QString &line : c.notRan) {
            EXPECT_EQ(countLines(line), 0) << line.toStdString();
        }
        DBHelper::resetForTests();
        auto raw = rawConnection();
        EXPECT_EQ(schemaOf(*raw), expected);
    }
}

// Upgrading from 50 gives every row the stored account and turns empty list texts into "[]";
// from 52 only unowned summaries take the account.
TEST_F(DatabaseOpening, OldRowsAreStampedWithTheSignedInAccount)
{
    DbDependencies::currentUserId = [] { return qint64(12); };
    {
        auto raw = SqlConnection::open(dbPath());
        Creation::createTablesV50(*raw);
        raw->execute("INSERT INTO Todo (todoIndexId, subImages, selectedWeeks) VALUES ('a', '', '[1]')");
        raw->execute("INSERT INTO Category (categoryIndexId, title) VALUES ('c', 'x')");
        raw->execute("INSERT INTO Tag (tagIndexId, title) VALUES ('t', 'x')");
        raw->setUserVersion(50);
    }
    db();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE userId = 12 AND ownerId = 12 AND subImages = '[]' "
                     "AND todoNoticeList = '[]' AND selectedWeeks = '[1]'"),
        1);
    EXPECT_EQ(scalar("SELECT ownerId FROM Category WHERE userId = 12"), 12);
    EXPECT_EQ(scalar("SELECT userId FROM Tag"), 12);

    DBHelper::resetForTests();
    QFile::remove(dbPath());
    makeDatabaseAtVersion(dbPath(), 52);
    {
        auto raw = SqlConnection::open(dbPath());
        Creation::createTable(*raw, "Summary",
            { "id INTEGER PRIMARY KEY AUTOINCREMENT", "summaryIndexId TEXT", "userId INTEGER DEFAULT -1" });
        raw->execute("INSERT INTO Summary (summaryIndexId, userId) VALUES ('mine', -1), ('other', 7)");
        raw->execute("INSERT INTO Todo (todoIndexId, userId) VALUES ('kept', 3)");
    }
    db();
    EXPECT_EQ(scalar("SELECT userId FROM Summary WHERE summaryIndexId = 'mine'"), 12);
    EXPECT_EQ(scalar("SELECT userId FROM Summary WHERE summaryIndexId = 'other'"), 7);
    EXPECT_EQ(scalar("SELECT userId FROM Todo WHERE todoIndexId = 'kept'"), 3);
}

// A step that fails rolls the whole opening back (version, columns, rows) and getDB fails;
// the next getDB runs the same upgrade again.
TEST_F(DatabaseOpening, FailedStepRollsBackAndALaterCallRetries)
{
    {
        auto raw = SqlConnection::open(dbPath());
        Creation::createTablesV50(*raw);
        raw->execute("DROP TABLE Tomato"); // step 50→51 adds a column to it and fails
        raw->execute("INSERT INTO Todo (todoIndexId, subImages) VALUES ('a', '')");
        raw->setUserVersion(50);
    }
    EXPECT_THROW(db(), DbError);
    EXPECT_EQ(scalar("PRAGMA user_version"), 50);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pragma_table_info('Todo') WHERE name = 'userId'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE subImages = ''"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_todo_parent'"), 0);

    rawConnection()->execute("CREATE TABLE Tomato (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "tomatoIndexId TEXT UNIQUE DEFAULT '', todoIndexId TEXT DEFAULT '', "
                             "tomatoType INTEGER DEFAULT 1, completeType INTEGER DEFAULT 1, "
                             "focusLength INTEGER DEFAULT 0, startTime INTEGER DEFAULT 0, "
                             "endTime INTEGER DEFAULT 0, syncState INTEGER DEFAULT 0)");
    m_log.clear();
    db();
    EXPECT_EQ(countLines("Database upgraded from 50 to 57 start"), 1);
    EXPECT_EQ(scalar("PRAGMA user_version"), 57);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE subImages = '[]'"), 1);
}

// Two getDB calls started before the first opening finished get one connection, and the file
// is created once.
TEST_F(DatabaseOpening, ConcurrentFirstCallsShareOneOpening)
{
    auto first = DBHelper::getDB();
    auto second = DBHelper::getDB();
    const auto a = drive(std::move(first));
    const auto b = drive(std::move(second));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(countLines("Database onCreate version"), 2); // its start and finish lines, once
    EXPECT_EQ(countLines("Database onOpen"), 1);
    EXPECT_EQ(drive(DBHelper::getDB()).get(), a.get());
}

// The file lands in the per-user application data folder under the application's name.
TEST(DatabaseLocation, FileLivesInTheApplicationDataFolder)
{
    DBHelper::setPathForTests({});
    EXPECT_TRUE(DBHelper::databasePath().endsWith(QStringLiteral("/tarnwick/tarnwick.db")))
        << DBHelper::databasePath().toStdString();
}
