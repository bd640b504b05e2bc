/*
 * Brings an older database schema up to date, one version at a time. upgrade() walks from the old
 * version to the new one and calls the step that starts at each version; the steps add columns
 * through addColumnIfNotExists() and build tables and indexes through Creation. Later steps rely
 * on earlier ones, for example indexes on columns that a former step added, so their order
 * matters. An exception from a step leaves upgrade() at once, and the steps after it do not run.
 */
#include "core/db/Migration.h"

#include "core/base/LogUtil.h"
#include "core/db/Creation.h"
#include "core/db/DbError.h"
#include "core/db/SqlConnection.h"

#include <exception>

namespace tarnwick {

namespace {
// Runs `body`; a failure is logged with `label` and raised again unchanged.
template <typename Body> void guarded(const QString &label, Body body)
{
    // Only exceptions derived from std::exception are logged; others pass through without a log
    // line. The rethrow matters, since upgrade() would otherwise go on to the next step after a
    // failed one.
    try {
        body();
    } catch (const std::exception &e) {
        LogUtil::d(label + QString::fromUtf8(e.what()));
        throw;
    }
}

// Each definition is checked on its own, so a table that already has some of the columns receives
// just the others.
void addColumns(SqlConnection &db, const QString &table, const QStringList &definitions)
{
    for (const QString &definition : definitions) {
        Migration::addColumnIfNotExists(db, table, definition);
    }
}

// Shared by the seven tables that the step from 54 to 55 extends. Each entry must begin with the
// column name followed by one space, because addColumnIfNotExists() cuts the name out of the text.
const QStringList kServerColumns = {
    QStringLiteral("serverRev INTEGER DEFAULT 0"),
    QStringLiteral("lastModifiedBy INTEGER DEFAULT 0"),
    QStringLiteral("lastModifiedDeviceId TEXT DEFAULT ''"),
    QStringLiteral("syncConflictState INTEGER DEFAULT 0"),
};
} // namespace

// `userId` is the account that existing rows are assigned to; only the steps from 50 and from 52
// use it.
void Migration::upgrade(SqlConnection &db, int oldVersion, int newVersion, qint64 userId)
{
    // `v` is the version a step starts from, and newVersion itself is excluded: going from 53 to
    // 55 runs the cases 53 and 54. Nothing runs when oldVersion is equal to or above newVersion.
    for (int v = oldVersion; v < newVersion; ++v) {
        switch (v) {
        case 50:
            upgradeV50ToV51(db, userId);
            break;
        case 51:
            upgradeV51ToV52(db);
            break;
        case 52:
            upgradeV52ToV53(db, userId);
            break;
        case 53:
            upgradeV53ToV54(db);
            break;
        case 54:
            upgradeV54ToV55(db);
            break;
        case 55:
            upgradeV55ToV56(db);
            break;
        case 56:
            upgradeV56ToV57(db);
            break;
        default:
            break; // no step starts at this version
        }
    }
}

// Changes nothing, so the columns, tables and indexes of the newer version stay in the database.
void Migration::downgrade(int oldVersion, int newVersion)
{
    Q_UNUSED(oldVersion);
    Q_UNUSED(newVersion);
}

// SQLite's ALTER TABLE has no IF NOT EXISTS for columns, and adding an existing one is an error,
// so the table's present columns are read first. That lets a step meet a table that already has
// the column. Both names go into the SQL as plain text, as identifiers cannot be bound, so they
// must come from the code and never from user input.
void Migration::addColumnIfNotExists(SqlConnection &db, const QString &table, const QString &definition)
{
    // The text up to the first space: "serverRev INTEGER DEFAULT 0" gives "serverRev".
    const QString column = definition.section(QLatin1Char(' '), 0, 0);
    const ResultSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int row = 0; row < info.rowCount(); ++row) {
        const FieldValue &name = info.value(row, "name");
        if (name.isText() && name.text() == column) {
            LogUtil::d(QStringLiteral("字段已存在，跳过: %1.%2").arg(table, column));
            return;
        }
    }
    // Rows already in the table read the DEFAULT of the new column, so no separate UPDATE is
    // needed for the constant defaults.
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition);
    LogUtil::d(QStringLiteral("添加字段: ") + sql);
    db.execute(sql);
    LogUtil::d(QStringLiteral("成功添加字段: %1.%2").arg(table, column));
}

// Adds the columns first and fills them afterwards, because the updates name userId and ownerId,
// which an older table may not have yet.
void Migration::upgradeV50ToV51(SqlConnection &db, qint64 userId)
{
    LogUtil::d(QStringLiteral("upgradeV50ToV51 start"));
    addColumns(db, QStringLiteral("Todo"),
        { "userId INTEGER DEFAULT -1", "ownerId INTEGER DEFAULT -1", "powerfulNotice INTEGER DEFAULT 0",
            "timeZoneMode INTEGER DEFAULT 0", "timeZone INTEGER DEFAULT 8", "type INTEGER DEFAULT 1",
            "top INTEGER DEFAULT 0", "archived INTEGER DEFAULT 0", "archivedTime INTEGER DEFAULT 0",
            "deleteTime INTEGER DEFAULT 0", "isSample INTEGER DEFAULT 0", "topTrend INTEGER DEFAULT 0",
            "deprecated INTEGER DEFAULT 0", "deprecatedTime INTEGER DEFAULT 0" });
    addColumns(db, QStringLiteral("Category"),
        { "userId INTEGER DEFAULT -1", "ownerId INTEGER DEFAULT -1", "type INTEGER DEFAULT 1",
            "viewMode INTEGER DEFAULT 1", "isSample INTEGER DEFAULT 0", "top INTEGER DEFAULT 0",
            "archived INTEGER DEFAULT 0", "archivedTime INTEGER DEFAULT 0", "deleteTime INTEGER DEFAULT 0",
            "topTrend INTEGER DEFAULT 0" });
    addColumns(db, QStringLiteral("Trob"), { "userId INTEGER DEFAULT -1", "isSample INTEGER DEFAULT 0" });
    addColumns(db, QStringLiteral("Tag"),
        { "userId INTEGER DEFAULT -1", "parentIndexId TEXT DEFAULT ''", "expanded INTEGER DEFAULT 0",
            "top INTEGER DEFAULT 0" });
    addColumns(db, QStringLiteral("TodoTag"), { "userId INTEGER DEFAULT -1" });
    addColumns(db, QStringLiteral("Tomato"), { "userId INTEGER DEFAULT -1" });
    guarded(QStringLiteral("v51升级过程中出现错误: "), [&] {
        // These columns hold lists as text, so an empty string becomes the empty list '[]'; other
        // values stay. The one arg() call fills both places of %1.
        for (const char *column : { "subImages", "todoNoticeList", "selectedWeeks", "selectedMonths" }) {
            db.execute(QStringLiteral("UPDATE Todo SET %1 = '[]' WHERE %1 = ''").arg(QLatin1String(column)));
        }
        LogUtil::d(QStringLiteral("开始设置userId为: %1").arg(userId));
        // There is no WHERE: every task and category goes to this account as user and as owner,
        // whatever the columns held before. The four tables below have no ownerId here and get the
        // user alone.
        db.execute(QStringLiteral("UPDATE Todo SET userId = ?, ownerId = ?"), { userId, userId });
        db.execute(QStringLiteral("UPDATE Category SET userId = ?, ownerId = ?"), { userId, userId });
        for (const char *table : { "Trob", "Tag", "TodoTag", "Tomato" }) {
            db.execute(QStringLiteral("UPDATE %1 SET userId = ?").arg(QLatin1String(table)), { userId });
        }
    });
    LogUtil::d(QStringLiteral("upgradeV50ToV51 finish"));
}

// Must follow the step from 50, which adds the archivedTime and deprecatedTime columns indexed
// here.
void Migration::upgradeV51ToV52(SqlConnection &db)
{
    LogUtil::d(QStringLiteral("upgradeV51ToV52 start"));
    const QList<std::pair<const char *, const char *>> todoIndexes = {
        { "idx_todo_index_id", "todoIndexId" },
        { "idx_todo_parent", "parentIndexId" },
        { "idx_todo_group", "groupIndexId" },
        { "idx_todo_category", "categoryIndexId" },
        { "idx_todo_generate_time", "generateTime" },
        { "idx_todo_archived_time", "archivedTime" },
        { "idx_todo_complete_time", "completeTime" },
        { "idx_todo_deprecated_time", "deprecatedTime" },
        { "idx_todo_date_time", "dateYear, dateMonth, dateDay, timeHour, timeMinute" },
        { "idx_todo_year", "dateYear" },
    };
    // The column text is passed whole, so an entry with commas makes one index over several
    // columns. In idx_todo_date_time the year leads, which lets it serve a search by year, or by
    // year and month, but not by month alone.
    for (const auto &[name, columns] : todoIndexes) {
        Creation::createIndex(db, QLatin1String(name), QStringLiteral("Todo"), QLatin1String(columns));
    }
    Creation::createIndex(
        db, QStringLiteral("idx_category"), QStringLiteral("Category"), QStringLiteral("categoryIndexId"));
    Creation::createIndex(
        db, QStringLiteral("idx_todotag_todo"), QStringLiteral("TodoTag"), QStringLiteral("todoIndexId"));
    Creation::createIndex(
        db, QStringLiteral("idx_todotag_tag"), QStringLiteral("TodoTag"), QStringLiteral("tagIndexId"));
    Creation::createIndex(db, QStringLiteral("idx_tag"), QStringLiteral("Tag"), QStringLiteral("tagIndexId"));
    Creation::createIndex(
        db, QStringLiteral("idx_trob"), QStringLiteral("Trob"), QStringLiteral("todoIndexId"));
    LogUtil::d(QStringLiteral("upgradeV51ToV52 finish"));
}

// summaryIndexId is UNIQUE with the default '', so each summary must bring its own value: a second
// row left at the default would be refused.
void Migration::upgradeV52ToV53(SqlConnection &db, qint64 userId)
{
    LogUtil::d(QStringLiteral("upgradeV52ToV53 start"));
    guarded(QStringLiteral("v53升级过程中出现错误: "), [&] {
        Creation::createTable(db, QStringLiteral("Summary"),
            { "id INTEGER PRIMARY KEY AUTOINCREMENT", "summaryIndexId TEXT UNIQUE DEFAULT ''",
                "summaryType INTEGER DEFAULT 2", "title TEXT DEFAULT ''", "content TEXT DEFAULT ''",
                "generateTime INTEGER DEFAULT 0", "startDate INTEGER DEFAULT 0", "endDate INTEGER DEFAULT 0",
                "trend INTEGER DEFAULT 0", "syncState INTEGER DEFAULT 0", "syncTime INTEGER DEFAULT 0",
                "uuid INTEGER DEFAULT 0", "version INTEGER DEFAULT 0", "userId INTEGER DEFAULT -1" });
        LogUtil::d(QStringLiteral("开始更新Summary表userId为: %1").arg(userId));
        // Touches only rows still at the default -1, unlike the step from 50, which overwrites
        // every row.
        db.execute(QStringLiteral("UPDATE Summary SET userId = ? WHERE userId = -1"), { userId });
    });
    LogUtil::d(QStringLiteral("upgradeV52ToV53 finish"));
}

// The default '[]' gives existing tasks an empty list, the same form the step from 50 sets for the
// other list columns.
void Migration::upgradeV53ToV54(SqlConnection &db)
{
    LogUtil::d(QStringLiteral("upgradeV53ToV54 start"));
    guarded(QStringLiteral("v54升级过程中出现错误: "), [&] {
        addColumnIfNotExists(db, QStringLiteral("Todo"), QStringLiteral("nextRepeatDates TEXT DEFAULT '[]'"));
    });
    LogUtil::d(QStringLiteral("upgradeV53ToV54 finish"));
}

// Relies on the step from 52 for the Summary table, which is extended in the loop below.
void Migration::upgradeV54ToV55(SqlConnection &db)
{
    LogUtil::d(QStringLiteral("upgradeV54ToV55 start"));
    guarded(QStringLiteral("v55升级过程中出现错误: "), [&] {
        // Tasks get seven columns: the four shared ones and three for assignment, where 0 is the
        // default for both user ids.
        addColumns(db, QStringLiteral("Todo"),
            kServerColumns
                + QStringList { "assignedToUserId INTEGER DEFAULT 0", "assignedByUserId INTEGER DEFAULT 0",
                    "assignedTime INTEGER DEFAULT 0" });
        addColumns(db, QStringLiteral("Category"), kServerColumns);
        // CategoryMember has three of the shared columns in its own definition, all but
        // syncConflictState, so it takes no part in kServerColumns.
        Creation::createTable(db, QStringLiteral("CategoryMember"),
            { "id INTEGER PRIMARY KEY AUTOINCREMENT", "categoryId TEXT DEFAULT ''",
                "userId INTEGER DEFAULT -1", "state INTEGER DEFAULT 0", "isAdmin INTEGER DEFAULT 0",
                "canInvite INTEGER DEFAULT 0", "canWrite INTEGER DEFAULT 0", "syncTime INTEGER DEFAULT 0",
                "serverRev INTEGER DEFAULT 0", "lastModifiedBy INTEGER DEFAULT 0",
                "lastModifiedDeviceId TEXT DEFAULT ''" });
        // The table must exist before its index. categoryId leads, so the index also serves a
        // search for all members of one category.
        Creation::createIndex(db, QStringLiteral("idx_category_member_unique"),
            QStringLiteral("CategoryMember"), QStringLiteral("categoryId, userId"), true);
        for (const char *table : { "Tag", "TodoTag", "Trob", "Summary" }) {
            addColumns(db, QLatin1String(table), kServerColumns);
        }
        // Tomato also receives syncTime and version, which this step adds to no other existing
        // table.
        addColumns(db, QStringLiteral("Tomato"),
            QStringList { "syncTime INTEGER DEFAULT 0", "version INTEGER DEFAULT 0" } + kServerColumns);
        // The key is a text that the inserting code supplies, not a generated number, and a
        // repeated mutationId is refused. Both JSON columns default to '{}', which parses as an
        // empty object.
        Creation::createTable(db, QStringLiteral("SyncV2PendingMutation"),
            { "mutationId TEXT PRIMARY KEY", "userId INTEGER DEFAULT -1", "entityType TEXT DEFAULT ''",
                "entityId TEXT DEFAULT ''", "action TEXT DEFAULT ''", "baseRev INTEGER DEFAULT 0",
                "payloadJson TEXT DEFAULT '{}'", "serverSnapshotJson TEXT DEFAULT '{}'",
                "state TEXT DEFAULT 'pending'", "createdAt INTEGER DEFAULT 0",
                "updatedAt INTEGER DEFAULT 0" });
        Creation::createIndex(db, QStringLiteral("idx_syncv2_pending_entity"),
            QStringLiteral("SyncV2PendingMutation"), QStringLiteral("userId, entityType, entityId, state"));
        // With userId and state fixed, the entries of this index lie in createdAt order, so one
        // user's mutations in one state can be read oldest first without a sort.
        Creation::createIndex(db, QStringLiteral("idx_syncv2_pending_state"),
            QStringLiteral("SyncV2PendingMutation"), QStringLiteral("userId, state, createdAt"));
    });
    LogUtil::d(QStringLiteral("upgradeV54ToV55 finish"));
}

void Migration::upgradeV55ToV56(SqlConnection &db)
{
    LogUtil::d(QStringLiteral("upgradeV55ToV56 start"));
    // The columns work from the left: a query that fixes userId and parentIndexId can use the
    // index, one that gives only syncState cannot seek in it. The archived and deleteTime columns
    // come from the step from 50.
    Creation::createIndex(db, QStringLiteral("idx_todo_user_parent_arch_del_sync"), QStringLiteral("Todo"),
        QStringLiteral("userId, parentIndexId, archived, deleteTime, syncState"));
    LogUtil::d(QStringLiteral("upgradeV55ToV56 finish"));
}

// The table's definition lives in Creation, so a change to it there also changes what this step
// builds.
void Migration::upgradeV56ToV57(SqlConnection &db)
{
    LogUtil::d(QStringLiteral("upgradeV56ToV57 start"));
    Creation::createTemplateTable(db);
    LogUtil::d(QStringLiteral("upgradeV56ToV57 finish"));
}

} // namespace tarnwick
