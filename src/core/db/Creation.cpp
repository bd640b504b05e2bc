/*
 * Creates the database's tables and indexes by assembling SQL text from lists of column
 * definitions. Small helpers turn groups of names that share a type and default into such lists,
 * which are concatenated and joined into one statement per table. Every statement says IF NOT
 * EXISTS, so running it again is harmless to existing data, but a column added to a list here does
 * not reach a table that already exists.
 */
#include "core/db/Creation.h"

#include "core/db/SqlConnection.h"

namespace tarnwick {

namespace {
// With AUTOINCREMENT, SQLite does not hand out the id of a deleted row again.
const QString kId = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");

QStringList ints(const QStringList &names, int defaultValue)
{
    QStringList columns;
    for (const QString &name : names) {
        columns.append(QStringLiteral("%1 INTEGER DEFAULT %2").arg(name).arg(defaultValue));
    }
    return columns;
}

// The default is pasted into the SQL as it stands, so it must bring its own single quotes:
// subImages with "'[]'" becomes subImages TEXT DEFAULT '[]'.
QStringList texts(const QStringList &names, const QString &defaultLiteral = QStringLiteral("''"))
{
    QStringList columns;
    for (const QString &name : names) {
        columns.append(QStringLiteral("%1 TEXT DEFAULT %2").arg(name, defaultLiteral));
    }
    return columns;
}

// The empty default is itself subject to UNIQUE, so only one row per table can go without a text
// id.
QString textId(const QString &name)
{
    return name + QStringLiteral(" TEXT UNIQUE DEFAULT ''");
}

// Filled during static initialization, so the create functions must not be called from another
// file's static initializer. Template and Tomato list their own sync columns because their sets
// differ.
const QStringList kSyncColumns = ints({ "syncState", "syncTime", "uuid", "version" }, 0);
} // namespace

void Creation::createTable(SqlConnection &db, const QString &table, const QStringList &columns)
{
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

// Here columns is one comma-separated string, not a list. The table must exist first, as IF NOT
// EXISTS covers only the index name.
void Creation::createIndex(
    SqlConnection &db, const QString &name, const QString &table, const QString &columns, bool unique)
{
    db.execute(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3(%4)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, columns));
}

void Creation::createTemplateTable(SqlConnection &db)
{
    createTable(db, QStringLiteral("Template"),
        QStringList { kId, textId("templateIndexId") } + ints({ "userId" }, -1) + ints({ "type" }, 1)
            + texts({ "name", "title" }) + texts({ "contentJson" }, "'{}'")
            + texts({ "tagTitlesJson" }, "'[]'")
            + ints(
                { "trend", "syncState", "syncTime", "version", "deleteTime", "serverRev", "lastModifiedBy" },
                0)
            + texts({ "lastModifiedDeviceId" }) + ints({ "syncConflictState" }, 0));
    // Equality columns come first and the syncState range after them, which suits
    // queryActiveByType; findNeedSync gives no type and can use the userId prefix.
    createIndex(db, QStringLiteral("idx_template_user_type_state"), QStringLiteral("Template"),
        QStringLiteral("userId, type, syncState, deleteTime"));
    createIndex(db, QStringLiteral("idx_template_server_rev"), QStringLiteral("Template"),
        QStringLiteral("serverRev"));
}

// Tables refer to each other through plain text ids without foreign keys, so their order here is
// free, and deleting a row cascades to nothing.
void Creation::createTablesV50(SqlConnection &db)
{
    createTable(db, QStringLiteral("Trob"),
        QStringList { kId, textId("trobIndexId") } + texts({ "todoIndexId" }) + ints({ "trobType" }, 1)
            + texts({ "startDate" }) + ints({ "trend" }, 0) + kSyncColumns);
    // noticeIndexId is an ordinary text column, so the database accepts duplicates of it.
    createTable(db, QStringLiteral("Notice"),
        QStringList { kId } + ints({ "noticeTime", "noticeType", "todoTime" }, 0)
            + texts({ "todoIndexId", "noticeIndexId" }) + kSyncColumns);
    // A tag title is unique across the whole table. It has no default, so an omitted title is
    // NULL, and SQLite lets NULLs repeat under UNIQUE.
    createTable(db, QStringLiteral("Tag"),
        QStringList { kId, textId("tagIndexId"), QStringLiteral("title TEXT UNIQUE") } + texts({ "color" })
            + ints({ "trend" }, 0) + kSyncColumns);
    createTable(db, QStringLiteral("TodoTag"),
        QStringList { kId, textId("todoTagIndexId") } + texts({ "todoIndexId", "tagIndexId" })
            + kSyncColumns);
    // Hours and minutes default to -1 because 0 is a real value: 0 and 0 mean midnight, while -1
    // stays distinct. Months and days can use 0, which no calendar date has.
    createTable(db, QStringLiteral("Todo"),
        QStringList { kId, textId("todoIndexId") }
            + texts({ "parentIndexId", "groupIndexId", "categoryIndexId" })
            + ints({ "importantLevel", "generateTime", "completeTime", "trend", "focusLength" }, 0)
            + texts({ "title", "content" }) + texts({ "subImages", "todoNoticeList" }, "'[]'")
            + ints({ "complete", "dateYear", "dateMonth", "dateDay" }, 0)
            + ints({ "timeHour", "timeMinute" }, -1) + ints({ "dateYear2", "dateMonth2", "dateDay2" }, 0)
            + ints({ "timeHour2", "timeMinute2" }, -1)
            + ints({ "hasSubTodos", "repeatMode", "lunarMode", "endMode" }, 0) + ints({ "endCount" }, 2)
            + ints({ "number" }, 1) + ints({ "endDateYear", "endDateMonth", "endDateDay", "festivalMode" }, 0)
            + texts({ "selectedWeeks", "selectedMonths" }, "'[]'")
            + ints({ "selectedYearsMonth", "selectedYearsDay", "selectedYearsMonthLunar",
                       "selectedYearsDayLunar", "expanded", "workMode" },
                0)
            + ints({ "repeatPeriod" }, 1) + ints({ "isAllDay", "isPeriod", "isJumpWeekends" }, 0)
            + kSyncColumns);
    createTable(db, QStringLiteral("Category"),
        QStringList { kId, textId("categoryIndexId") } + texts({ "parentIndexId", "color" })
            + QStringList { QStringLiteral("title TEXT") } + ints({ "expanded", "trend" }, 0) + kSyncColumns);
    createTable(db, QStringLiteral("Tomato"),
        QStringList { kId, textId("tomatoIndexId") } + texts({ "todoIndexId" })
            + ints({ "tomatoType", "completeType" }, 1)
            + ints({ "focusLength", "startTime", "endTime", "syncState" }, 0));
    // The columns of this table and the next three have no defaults, so a value left out of an
    // insert reads back as NULL, not as 0 or an empty string.
    createTable(db, QStringLiteral("TSemester"),
        { kId, "year TEXT", "semester INTEGER", "fWeekDate TEXT", "active INTEGER", "maxSerial INTEGER",
            "semesterId INTEGER" });
    createTable(db, QStringLiteral("TSubject"),
        { kId, "year INTEGER", "weeks TEXT", "weekDate INTEGER", "semesterId INTEGER", "serialNo TEXT",
            "createTime INTEGER", "teacher TEXT", "name TEXT", "room TEXT" });
    createTable(db, QStringLiteral("TCMember"),
        { kId, "startYear TEXT", "school TEXT", "subject TEXT", "createTime INTEGER" });
    // INDEX is an SQL keyword, hence the quotes. SQLite takes the single-quoted form as a name
    // here, but in an expression it would be a string, so queries need double quotes around it.
    createTable(db, QStringLiteral("TSerial"),
        { kId, "'index' INTEGER", "time INTEGER", "endTime INTEGER", "createTime INTEGER" });
    createTemplateTable(db);
}

} // namespace tarnwick
