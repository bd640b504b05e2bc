/*
 * Checks what opening the database does to a file: creation from nothing, upgrade from an older
 * stored version, a downgrade, rollback after a failed step, and sharing of one open connection.
 * The tests work through state that DBHelper keeps between calls, the file path and the open
 * connection, so a file is deleted and replaced only after resetForTests. Captured log lines tell
 * which steps ran, while SQL queries tell what ended up in the file. The closing test compares
 * tables, columns and indexes with a schema written out by hand, with both sides turned into text
 * lines of the same format.
 */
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
// Creates a file through the normal opening and reads its schema back over a separate connection.
// This redirects DBHelper to another path, so a caller that goes on with the fixture's file has to
// set that path again.
QStringList freshSchema()
{
    // Declared before db, so it is destroyed after it: the connection is released before the
    // folder and the file in it are deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fresh.db"));
    DBHelper::resetForTests();
    DBHelper::setPathForTests(path);
    drive(DBHelper::getDB());
    // Lets go of the helper's connection first, so the schema is read from what the opening left
    // in the file.
    DBHelper::resetForTests();
    auto db = SqlConnection::open(path);
    return schemaOf(*db);
}
} // namespace

using DatabaseOpening = DbTest;

// A missing file is created through the version-50 tables and all seven steps, ending at 57.
TEST_F(DatabaseOpening, NewFileIsCreatedAtTheLatestVersion)
{
    // Guards the premise of the test: with a file already there, opening would take the upgrade or
    // plain open path instead of creation.
    ASSERT_FALSE(QFile::exists(dbPath()));
    db();
    EXPECT_EQ(scalar("PRAGMA user_version"), 57);
    EXPECT_EQ(countLines("Database onCreate version 57 start"), 1);
    const QStringList steps { "upgradeV50ToV51 start", "upgradeV51ToV52 start", "upgradeV52ToV53 start",
        "upgradeV53ToV54 start", "upgradeV54ToV55 start", "upgradeV55ToV56 start", "upgradeV56ToV57 start" };
    // Starting at -1 makes a missing line fail too: indexOf returns -1 for it, and -1 is not
    // greater than -1 or any earlier position. Otherwise each step must be logged after the one
    // before it.
    qsizetype last = -1;
    for (const QString &step : steps) {
        const qsizetype at = m_log.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString();
        last = at;
    }
    // The logged text says that a field already exists and is skipped. None may appear for a new
    // file, because the version-50 tables must not already hold a column that a later step adds.
    EXPECT_EQ(countLines("字段已存在，跳过: "), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pragma_table_info('Todo')"), 73);
    // A count of 0 shows that the table exists and starts empty; for a missing table the query
    // itself would be an SQL error.
    for (const char *table : { "Notice", "TSemester", "TSubject", "TCMember", "TSerial" }) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    }
}

// Files left at older or newer versions open at 57 with the same tables, columns in the same
// order and the same indexes as a new file; only the steps above the stored version run.
TEST_F(DatabaseOpening, StoredVersionsEndWithTheSameSchema)
{
    // Built once, before the loop, as the yardstick for all stored versions.
    const QStringList expected = freshSchema();
    // freshSchema pointed the helper at its own temporary file, so the fixture's path is put back
    // before a case opens anything.
    DBHelper::setPathForTests(dbPath());
    struct Case
    {
        // The version the file carries before it is opened.
        int stored;
        // Log texts that must each be found on exactly one line.
        QStringList ran;
        // Log texts that must not be found at all; a short prefix such as "upgradeV" rules out
        // every step at once.
        QStringList notRan;
    };
    // Version 50 names just its first and last step, while 53 spells out the boundary: 53 to 54
    // and later run, 52 to 53 and earlier do not. Version 57 is opened without a step, and 60 is
    // brought down to 57 without running one.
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
        // The helper must drop the previous case's connection before its file is removed,
        // otherwise db() could hand out a connection to the deleted file.
        DBHelper::resetForTests();
        QFile::remove(dbPath());
        makeDatabaseAtVersion(dbPath(), c.stored);
        // Cleared after the file is prepared, so the exact counts below cover this opening and not
        // the previous case.
        m_log.clear();
        db();
        EXPECT_EQ(scalar("PRAGMA user_version"), 57);
        for (const QString &line : c.ran) {
            EXPECT_EQ(countLines(line), 1) << line.toStdString();
        }
        for (const QString &line : c.notRan) {
            EXPECT_EQ(countLines(line), 0) << line.toStdString();
        }
        // The comparison reads the file through a connection of its own, after the helper has
        // given up the one that ran the upgrade.
        DBHelper::resetForTests();
        auto raw = rawConnection();
        EXPECT_EQ(schemaOf(*raw), expected);
    }
}

// Upgrading from 50 gives every row the stored account and turns empty list texts into "[]";
// from 52 only unowned summaries take the account.
TEST_F(DatabaseOpening, OldRowsAreStampedWithTheSignedInAccount)
{
    // Has to be set before db(), since the upgrade asks for the account while it runs. The 12 is
    // what the stamped rows are checked against.
    DbDependencies::currentUserId = [] { return qint64(12); };
    {
        // The inner block ends this connection before db() opens the same file.
        auto raw = SqlConnection::open(dbPath());
        Creation::createTablesV50(*raw);
        raw->execute("INSERT INTO Todo (todoIndexId, subImages, selectedWeeks) VALUES ('a', '', '[1]')");
        raw->execute("INSERT INTO Category (categoryIndexId, title) VALUES ('c', 'x')");
        raw->execute("INSERT INTO Tag (tagIndexId, title) VALUES ('t', 'x')");
        // A new SQLite file has user_version 0, so the tables alone do not mark it as a version-50
        // file.
        raw->setUserVersion(50);
    }
    db();
    // All conditions sit in one WHERE, so the count is 1 only if the same row has both account
    // columns stamped and all three lists right.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE userId = 12 AND ownerId = 12 AND subImages = '[]' "
                     "AND todoNoticeList = '[]' AND selectedWeeks = '[1]'"),
        1);
    EXPECT_EQ(scalar("SELECT ownerId FROM Category WHERE userId = 12"), 12);
    EXPECT_EQ(scalar("SELECT userId FROM Tag"), 12);

    // The second half starts over with another file at version 52, and the helper has to release
    // the first one before it is removed.
    DBHelper::resetForTests();
    QFile::remove(dbPath());
    makeDatabaseAtVersion(dbPath(), 52);
    {
        // Summary is set up by hand with a userId column, so that rows with and without an owner
        // exist before the upgrade starts.
        auto raw = SqlConnection::open(dbPath());
        Creation::createTable(*raw, "Summary",
            { "id INTEGER PRIMARY KEY AUTOINCREMENT", "summaryIndexId TEXT", "userId INTEGER DEFAULT -1" });
        // The value -1 stands for no owner, so 'mine' should change to 12 and 'other' should keep
        // 7.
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
        // The empty subImages serves as a marker: it is still '' after a rollback and becomes '[]'
        // once an upgrade goes through.
        raw->execute("INSERT INTO Todo (todoIndexId, subImages) VALUES ('a', '')");
        raw->setUserVersion(50);
    }
    EXPECT_THROW(db(), DbError);
    // The four checks cover different kinds of change: the version number, an added column,
    // rewritten row data and a created index. Finding one of them changed would mean that part of
    // the opening was kept outside the transaction.
    EXPECT_EQ(scalar("PRAGMA user_version"), 50);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pragma_table_info('Todo') WHERE name = 'userId'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE subImages = ''"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_todo_parent'"), 0);

    // Puts the table back in its old shape. The columns that kReferenceTables lists after
    // syncState, from userId on, are left out because the upgrade is to add them.
    rawConnection()->execute("CREATE TABLE Tomato (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "tomatoIndexId TEXT UNIQUE DEFAULT '', todoIndexId TEXT DEFAULT '', "
                             "tomatoType INTEGER DEFAULT 1, completeType INTEGER DEFAULT 1, "
                             "focusLength INTEGER DEFAULT 0, startTime INTEGER DEFAULT 0, "
                             "endTime INTEGER DEFAULT 0, syncState INTEGER DEFAULT 0)");
    // The failed attempt may have logged the same start line, so without clearing, the count below
    // could include it.
    m_log.clear();
    db();
    EXPECT_EQ(countLines("Database upgraded from 50 to 57 start"), 1);
    EXPECT_EQ(scalar("PRAGMA user_version"), 57);
    // The marker row survived the failure and was converted by the second run.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE subImages = '[]'"), 1);
}

// Two getDB calls started before the first opening finished get one connection, and the file
// is created once.
TEST_F(DatabaseOpening, ConcurrentFirstCallsShareOneOpening)
{
    // Both calls are made before either is driven to its end. Driving the first before making the
    // second call would only test the already open case.
    auto first = DBHelper::getDB();
    auto second = DBHelper::getDB();
    const auto a = drive(std::move(first));
    const auto b = drive(std::move(second));
    // Comparing the raw pointers shows that both callers hold the same object, not two connections
    // to one file.
    EXPECT_EQ(a.get(), b.get());
    // The text matches a start and a finish line, so one creation gives 2 and a repeated one would
    // give 4.
    EXPECT_EQ(countLines("Database onCreate version"), 2); // its start and finish lines, once
    EXPECT_EQ(countLines("Database onOpen"), 1);
    EXPECT_EQ(drive(DBHelper::getDB()).get(), a.get());
}

// Once open, the connection is handed out at once, call after call: no caller waits for the
// worker or the event loop (the first list of a start was held until the whole window was built).
TEST_F(DatabaseOpening, OpenConnectionIsHandedOutAtOnce)
{
    const auto opened = drive(DBHelper::getDB());
    for (int i = 0; i < 3; ++i) {
        // Kept in a variable so that its state can be read before drive gets a chance to run the
        // event loop.
        QCoro::Task<std::shared_ptr<Database>> next = DBHelper::getDB();
        // Checked before drive: a task that is ready here finished without suspending, whereas
        // drive would also succeed for one that had to wait.
        ASSERT_TRUE(next.isReady()) << "call " << i;
        // The task is moved because it cannot be copied; it must not be used after this.
        EXPECT_EQ(drive(std::move(next)).get(), opened.get());
    }
}

// The file lands in the per-user application data folder under the application's name.
TEST(DatabaseLocation, FileLivesInTheApplicationDataFolder)
{
    // An empty path removes the test override, so databasePath falls back to the real location.
    // Only the path text is checked and nothing is opened, which keeps the test away from a user's
    // own file.
    DBHelper::setPathForTests({});
    EXPECT_TRUE(DBHelper::databasePath().endsWith(QStringLiteral("/tarnwick/tarnwick.db")))
        << DBHelper::databasePath().toStdString();
}

namespace {
// The reference schema at version 57, written down from the table descriptions: per table its
// columns in file order as "name TYPE default" (the default as SQL text, "-" for none).
struct Columns
{
    // Shared by all names of the group, for example "INTEGER 0".
    QString typeAndDefault;
    // In file order; a type that comes back later in the table needs a new group.
    QStringList names;
};
using TableColumns = QList<Columns>;

// Flattens the groups into one line per column without reordering them, in the format columnsOf
// produces. The group "INTEGER -1" with timeHour and timeMinute becomes "timeHour INTEGER -1" and
// "timeMinute INTEGER -1".
QStringList expand(const TableColumns &groups)
{
    QStringList out;
    for (const Columns &group : groups) {
        for (const QString &name : group.names) {
            out << name + QLatin1Char(' ') + group.typeAndDefault;
        }
    }
    return out;
}

// The lone "-" means no default and is easily confused with "-1", which is a real default as in
// kUser. These constants must stay above kReferenceTables, which copies them while the file's
// globals are initialised in order.
const Columns kRowId { "INTEGER -", { "id" } };
const QString kInt0 = "INTEGER 0";
// SQLite reports a default as SQL text, so an empty string shows up as two quote characters and
// not as nothing.
const QString kText = "TEXT ''";
const QString kUser = "INTEGER -1";

// The order of tables is free, because the names are sorted before comparing, but the order of
// columns is checked. SQLite appends a column added by ALTER TABLE at the end, so a column from a
// new step belongs after the existing ones.
const QList<std::pair<QString, TableColumns>> kReferenceTables {
    { "Todo",
        { kRowId, { kText, { "todoIndexId", "parentIndexId", "groupIndexId", "categoryIndexId" } },
            { kInt0, { "importantLevel", "generateTime", "completeTime", "trend", "focusLength" } },
            { kText, { "title", "content" } }, { "TEXT '[]'", { "subImages", "todoNoticeList" } },
            { kInt0, { "complete", "dateYear", "dateMonth", "dateDay" } },
            { "INTEGER -1", { "timeHour", "timeMinute" } },
            { kInt0, { "dateYear2", "dateMonth2", "dateDay2" } },
            { "INTEGER -1", { "timeHour2", "timeMinute2" } },
            { kInt0, { "hasSubTodos", "repeatMode", "lunarMode", "endMode" } },
            { "INTEGER 2", { "endCount" } }, { "INTEGER 1", { "number" } },
            { kInt0, { "endDateYear", "endDateMonth", "endDateDay", "festivalMode" } },
            { "TEXT '[]'", { "selectedWeeks", "selectedMonths" } },
            { kInt0,
                { "selectedYearsMonth", "selectedYearsDay", "selectedYearsMonthLunar",
                    "selectedYearsDayLunar", "expanded", "workMode" } },
            { "INTEGER 1", { "repeatPeriod" } },
            { kInt0,
                { "isAllDay", "isPeriod", "isJumpWeekends", "syncState", "syncTime", "uuid", "version" } },
            { kUser, { "userId", "ownerId" } }, { kInt0, { "powerfulNotice", "timeZoneMode" } },
            { "INTEGER 8", { "timeZone" } }, { "INTEGER 1", { "type" } },
            { kInt0,
                { "top", "archived", "archivedTime", "deleteTime", "isSample", "topTrend", "deprecated",
                    "deprecatedTime" } },
            { "TEXT '[]'", { "nextRepeatDates" } }, { kInt0, { "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } },
            { kInt0, { "syncConflictState", "assignedToUserId", "assignedByUserId", "assignedTime" } } } },
    { "Category",
        { kRowId, { kText, { "categoryIndexId", "parentIndexId", "color" } }, { "TEXT -", { "title" } },
            { kInt0, { "expanded", "trend", "syncState", "syncTime", "uuid", "version" } },
            { kUser, { "userId", "ownerId" } }, { "INTEGER 1", { "type", "viewMode" } },
            { kInt0, { "isSample", "top", "archived", "archivedTime", "deleteTime", "topTrend" } },
            { kInt0, { "serverRev", "lastModifiedBy" } }, { kText, { "lastModifiedDeviceId" } },
            { kInt0, { "syncConflictState" } } } },
    { "Tag",
        { kRowId, { kText, { "tagIndexId" } }, { "TEXT -", { "title" } }, { kText, { "color" } },
            { kInt0, { "trend", "syncState", "syncTime", "uuid", "version" } }, { kUser, { "userId" } },
            { kText, { "parentIndexId" } }, { kInt0, { "expanded", "top", "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } }, { kInt0, { "syncConflictState" } } } },
    { "TodoTag",
        { kRowId, { kText, { "todoTagIndexId", "todoIndexId", "tagIndexId" } },
            { kInt0, { "syncState", "syncTime", "uuid", "version" } }, { kUser, { "userId" } },
            { kInt0, { "serverRev", "lastModifiedBy" } }, { kText, { "lastModifiedDeviceId" } },
            { kInt0, { "syncConflictState" } } } },
    { "Trob",
        { kRowId, { kText, { "trobIndexId", "todoIndexId" } }, { "INTEGER 1", { "trobType" } },
            { kText, { "startDate" } }, { kInt0, { "trend", "syncState", "syncTime", "uuid", "version" } },
            { kUser, { "userId" } }, { kInt0, { "isSample", "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } }, { kInt0, { "syncConflictState" } } } },
    { "Tomato",
        { kRowId, { kText, { "tomatoIndexId", "todoIndexId" } },
            { "INTEGER 1", { "tomatoType", "completeType" } },
            { kInt0, { "focusLength", "startTime", "endTime", "syncState" } }, { kUser, { "userId" } },
            { kInt0, { "syncTime", "version", "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } }, { kInt0, { "syncConflictState" } } } },
    { "Summary",
        { kRowId, { kText, { "summaryIndexId" } }, { "INTEGER 2", { "summaryType" } },
            { kText, { "title", "content" } },
            { kInt0,
                { "generateTime", "startDate", "endDate", "trend", "syncState", "syncTime", "uuid",
                    "version" } },
            { kUser, { "userId" } }, { kInt0, { "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } }, { kInt0, { "syncConflictState" } } } },
    { "Template",
        { kRowId, { kText, { "templateIndexId" } }, { kUser, { "userId" } }, { "INTEGER 1", { "type" } },
            { kText, { "name", "title" } }, { "TEXT '{}'", { "contentJson" } },
            { "TEXT '[]'", { "tagTitlesJson" } },
            { kInt0,
                { "trend", "syncState", "syncTime", "version", "deleteTime", "serverRev",
                    "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } }, { kInt0, { "syncConflictState" } } } },
    { "CategoryMember",
        { kRowId, { kText, { "categoryId" } }, { kUser, { "userId" } },
            { kInt0,
                { "state", "isAdmin", "canInvite", "canWrite", "syncTime", "serverRev", "lastModifiedBy" } },
            { kText, { "lastModifiedDeviceId" } } } },
    { "SyncV2PendingMutation",
        { { "TEXT -", { "mutationId" } }, { kUser, { "userId" } },
            { kText, { "entityType", "entityId", "action" } }, { kInt0, { "baseRev" } },
            { "TEXT '{}'", { "payloadJson", "serverSnapshotJson" } }, { "TEXT 'pending'", { "state" } },
            { kInt0, { "createdAt", "updatedAt" } } } },
    { "Notice",
        { kRowId, { kInt0, { "noticeTime", "noticeType", "todoTime" } },
            { kText, { "todoIndexId", "noticeIndexId" } },
            { kInt0, { "syncState", "syncTime", "uuid", "version" } } } },
    { "TSemester",
        { kRowId, { "TEXT -", { "year" } }, { "INTEGER -", { "semester" } }, { "TEXT -", { "fWeekDate" } },
            { "INTEGER -", { "active", "maxSerial", "semesterId" } } } },
    { "TSubject",
        { kRowId, { "INTEGER -", { "year" } }, { "TEXT -", { "weeks" } },
            { "INTEGER -", { "weekDate", "semesterId" } }, { "TEXT -", { "serialNo" } },
            { "INTEGER -", { "createTime" } }, { "TEXT -", { "teacher", "name", "room" } } } },
    { "TCMember",
        { kRowId, { "TEXT -", { "startYear", "school", "subject" } }, { "INTEGER -", { "createTime" } } } },
    { "TSerial", { kRowId, { "INTEGER -", { "index", "time", "endTime", "createTime" } } } },
};

// Unique columns per table (text ids, and the tag title), and the named indexes.
const QStringList kReferenceUnique { "Todo todoIndexId", "Category categoryIndexId", "Tag tagIndexId",
    "Tag title", "TodoTag todoTagIndexId", "Trob trobIndexId", "Tomato tomatoIndexId",
    "Summary summaryIndexId", "Template templateIndexId", "SyncV2PendingMutation mutationId" };
// Each line is the index name, its table and its columns in index order, followed by "unique"
// where it applies, exactly as indexesOf writes it. A unique index made with CREATE INDEX, such as
// idx_category_member_unique, belongs here and not in kReferenceUnique.
const QStringList kReferenceIndexes { "idx_todo_index_id Todo todoIndexId",
    "idx_todo_parent Todo parentIndexId", "idx_todo_group Todo groupIndexId",
    "idx_todo_category Todo categoryIndexId", "idx_todo_generate_time Todo generateTime",
    "idx_todo_archived_time Todo archivedTime", "idx_todo_complete_time Todo completeTime",
    "idx_todo_deprecated_time Todo deprecatedTime",
    "idx_todo_date_time Todo dateYear,dateMonth,dateDay,timeHour,timeMinute", "idx_todo_year Todo dateYear",
    "idx_category Category categoryIndexId", "idx_todotag_todo TodoTag todoIndexId",
    "idx_todotag_tag TodoTag tagIndexId", "idx_tag Tag tagIndexId", "idx_trob Trob todoIndexId",
    "idx_category_member_unique CategoryMember categoryId,userId unique",
    "idx_syncv2_pending_entity SyncV2PendingMutation userId,entityType,entityId,state",
    "idx_syncv2_pending_state SyncV2PendingMutation userId,state,createdAt",
    "idx_todo_user_parent_arch_del_sync Todo userId,parentIndexId,archived,deleteTime,syncState",
    "idx_template_user_type_state Template userId,type,syncState,deleteTime",
    "idx_template_server_rev Template serverRev",
    // Ours, beyond the reference: the joined task list reads an account's rows in text-id order.
    "idx_todo_user_index_id Todo userId,todoIndexId" };

// Gives one "name TYPE default" line per column in table order. SQLite returns no rows for an
// unknown table, so a missing one shows up as an empty list that differs from the reference.
QStringList columnsOf(SqlConnection &db, const QString &table)
{
    QStringList out;
    const ResultSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int r = 0; r < info.rowCount(); ++r) {
        // This is NULL for a column without a default, which is then written as "-"; a default
        // such as 0 arrives as the text "0".
        const FieldValue &dflt = info.value(r, "dflt_value");
        // All three values go into a single arg call, so a percent sign in a default would not be
        // taken for another placeholder.
        out << QStringLiteral("%1 %2 %3")
                   .arg(info.value(r, "name").text(), info.value(r, "type").text(),
                       dflt.isText() ? dflt.text() : QStringLiteral("-"));
    }
    return out;
}

// "unique" lines for the automatic unique indexes, "index" lines for the created ones.
std::pair<QStringList, QStringList> indexesOf(SqlConnection &db)
{
    QStringList unique;
    QStringList named;
    // Walks from each table to its indexes and from each index to its columns, then folds the
    // columns into one row per index. For idx_todo_date_time the last field is
    // "dateYear,dateMonth,dateDay,timeHour,timeMinute".
    const ResultSet rows = db.query(
        QStringLiteral("SELECT m.tbl_name, il.name, il.\"unique\", il.origin, group_concat(ii.name, ',') "
                       "FROM sqlite_master m, "
                       "pragma_index_list(m.name) il, pragma_index_info(il.name) ii WHERE m.type = 'table' "
                       "GROUP BY m.tbl_name, il.name ORDER BY m.tbl_name, il.name"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString table = rows.at(r, 0).text();
        const QString columns = rows.at(r, 4).text();
        // Origin tells how an index came about: "c" for CREATE INDEX, "u" for a UNIQUE constraint,
        // "pk" for a primary key. Automatic indexes have generated names, so for those only the
        // table and columns are recorded.
        if (rows.at(r, 3).text() == QLatin1String("c")) {
            named << rows.at(r, 1).text() + ' ' + table + ' ' + columns
                    + (rows.at(r, 2).integer() ? QStringLiteral(" unique") : QString());
        } else if (rows.at(r, 3).text() == QLatin1String("u")) {
            unique << table + ' ' + columns;
        } else if (rows.at(r, 3).text() == QLatin1String("pk")) {
            // An INTEGER PRIMARY KEY is the rowid itself and has no index, which is why the id
            // columns are missing from kReferenceUnique. A text key does have one and is listed
            // like any unique column.
            unique << table + ' ' + columns;
        }
    }
    // The query orders by table and index name, which is not the order of the finished lines, so
    // both lists are sorted the way the expected ones are.
    unique.sort();
    named.sort();
    return { unique, named };
}
} // namespace

// New files and files upgraded from older versions hold exactly the reference schema: every
// table, its columns in the reference order with their types and defaults, the unique columns
// and the named indexes.
TEST_F(DatabaseOpening, NewAndUpgradedFilesHoldTheReferenceSchema)
{
    // The reference lists are grouped for reading, so sorted copies are compared.
    QStringList expectedUnique = kReferenceUnique;
    expectedUnique.sort();
    QStringList expectedIndexes = kReferenceIndexes;
    expectedIndexes.sort();
    // Here 0 means that no file is prepared and opening creates one; 50 and 53 are upgraded.
    for (int stored : { 0, 50, 53 }) {
        SCOPED_TRACE(stored);
        DBHelper::resetForTests();
        QFile::remove(dbPath());
        if (stored > 0) {
            makeDatabaseAtVersion(dbPath(), stored);
        }
        db();
        DBHelper::resetForTests();
        auto raw = rawConnection();
        QStringList tables;
        for (const auto &[table, groups] : kReferenceTables) {
            tables << table;
            EXPECT_EQ(columnsOf(*raw, table), expand(groups)) << table.toStdString();
        }
        // SQLite adds sqlite_sequence by itself for AUTOINCREMENT columns, so it is not part of
        // the reference.
        const ResultSet present
            = raw->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name != "
                                        "'sqlite_sequence' ORDER BY name"));
        QStringList names;
        for (int r = 0; r < present.rowCount(); ++r) {
            names << present.at(r, 0).text();
        }
        tables.sort();
        // Comparing whole lists also catches a table that the reference does not know, which the
        // loop over kReferenceTables would miss. Both sides sort these plain ASCII names with
        // capitals first, so "TSubject" comes before "Tag" in each.
        EXPECT_EQ(names, tables);
        const auto [unique, indexes] = indexesOf(*raw);
        // Equality works both ways here too: an index added by a new step fails this test until it
        // is listed above.
        EXPECT_EQ(unique, expectedUnique);
        EXPECT_EQ(indexes, expectedIndexes);
    }
}
