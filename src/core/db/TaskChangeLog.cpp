/*
 * Records task changes in temporary tables by triggers and answers which tasks changed after a
 * given mark. ensure() sets the log up and returns a mark; since() reads the notes numbered above
 * a mark and returns a new one for the next call. A mark pairs the connection's epoch with a note
 * number, so one from another connection is recognised and answered with "every task". A caller
 * that caches rows must take its mark no later than it reads them, or a write between the two goes
 * unreported.
 */
#include "core/db/TaskChangeLog.h"

#include "core/db/SqlConnection.h"

#include <atomic>

namespace tarnwick {

namespace {

// Shared by the connections of the process, so each log gets a number of its own. The first log
// gets 1, which leaves 0, the default in Mark, matching no log.
std::atomic<qint64> g_taskChangeEpochs { 0 };

// A task row names itself and its parent (whose sub-task flag it may change), before and after;
// a link or mark row names its task; a category or tag row names no task (NULL), which stands
// for every task.
const char *const kTaskChangeTriggers[] = {
    "CREATE TEMP TRIGGER TaskChangeTodoInsert AFTER INSERT ON main.Todo BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) SELECT NEW.todoIndexId "
    "UNION ALL SELECT NEW.parentIndexId WHERE coalesce(NEW.parentIndexId, '') != ''; END",
    "CREATE TEMP TRIGGER TaskChangeTodoUpdate AFTER UPDATE ON main.Todo BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) SELECT NEW.todoIndexId "
    "UNION ALL SELECT OLD.todoIndexId WHERE OLD.todoIndexId IS NOT NEW.todoIndexId "
    "UNION ALL SELECT NEW.parentIndexId WHERE coalesce(NEW.parentIndexId, '') != '' "
    "UNION ALL SELECT OLD.parentIndexId WHERE coalesce(OLD.parentIndexId, '') != '' "
    "AND OLD.parentIndexId IS NOT NEW.parentIndexId; END",
    "CREATE TEMP TRIGGER TaskChangeTodoDelete AFTER DELETE ON main.Todo BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) SELECT OLD.todoIndexId "
    "UNION ALL SELECT OLD.parentIndexId WHERE coalesce(OLD.parentIndexId, '') != ''; END",
    "CREATE TEMP TRIGGER TaskChangeTodoTagInsert AFTER INSERT ON main.TodoTag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NEW.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeTodoTagUpdate AFTER UPDATE ON main.TodoTag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (OLD.todoIndexId), (NEW.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeTodoTagDelete AFTER DELETE ON main.TodoTag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (OLD.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeTrobInsert AFTER INSERT ON main.Trob BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NEW.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeTrobUpdate AFTER UPDATE ON main.Trob BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (OLD.todoIndexId), (NEW.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeTrobDelete AFTER DELETE ON main.Trob BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (OLD.todoIndexId); END",
    "CREATE TEMP TRIGGER TaskChangeCategoryInsert AFTER INSERT ON main.Category BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
    "CREATE TEMP TRIGGER TaskChangeCategoryUpdate AFTER UPDATE ON main.Category BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
    "CREATE TEMP TRIGGER TaskChangeCategoryDelete AFTER DELETE ON main.Category BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
    "CREATE TEMP TRIGGER TaskChangeTagInsert AFTER INSERT ON main.Tag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
    "CREATE TEMP TRIGGER TaskChangeTagUpdate AFTER UPDATE ON main.Tag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
    "CREATE TEMP TRIGGER TaskChangeTagDelete AFTER DELETE ON main.Tag BEGIN "
    "INSERT INTO TaskChangeNote (todoIndexId) VALUES (NULL); END",
};

// Where the log stands: its connection's epoch, the last note dropped and the last note made.
struct TaskChangeLogState
{
    // Stays the same for the life of the connection's log.
    qint64 epoch = 0;
    qint64 dropped = 0;
    qint64 seq = 0;
};

TaskChangeLogState ensureTaskChangeLog(SqlConnection &c)
{
    const ResultSet present = c.query(QStringLiteral(
        "SELECT count(*) AS n FROM sqlite_temp_master WHERE type = 'table' AND name = 'TaskChangeEpoch'"));
    if (present.value(0, "n").integer() == 0) {
        // Made in one go, so a failure leaves no log without its triggers.
        c.immediateTransaction([&c] {
            // `seq` is the row id, so SQLite numbers a new note one above the highest present. The
            // newest notes must therefore survive trimming: with the table emptied, numbering
            // would begin at 1 again and old marks would point at the wrong notes.
            c.execute(QStringLiteral(
                "CREATE TEMP TABLE TaskChangeNote (seq INTEGER PRIMARY KEY, todoIndexId TEXT)"));
            for (const char *trigger : kTaskChangeTriggers) {
                c.execute(QString::fromLatin1(trigger));
            }
            // The notes up to `dropped` are gone.
            c.execute(QStringLiteral("CREATE TEMP TABLE TaskChangeEpoch (epoch INTEGER, dropped INTEGER)"));
            c.execute(QStringLiteral("INSERT INTO temp.TaskChangeEpoch VALUES (?, 0)"),
                { qint64(g_taskChangeEpochs.fetch_add(1) + 1) });
        });
    }
    // With no notes yet max() is NULL, and coalesce turns it into 0, the position before the first
    // note.
    const ResultSet rows = c.query(QStringLiteral("SELECT epoch, dropped, (SELECT coalesce(max(seq), 0) FROM "
                                                  "temp.TaskChangeNote) AS seq FROM temp.TaskChangeEpoch"));
    return { rows.value(0, "epoch").integer(), rows.value(0, "dropped").integer(),
        rows.value(0, "seq").integer() };
}

} // namespace

TaskChangeLog::Mark TaskChangeLog::ensure(SqlConnection &c)
{
    const TaskChangeLogState state = ensureTaskChangeLog(c);
    return { state.epoch, state.seq };
}

TaskChangeLog::Since TaskChangeLog::since(SqlConnection &c, const Mark &from)
{
    TaskChangeLogState state = ensureTaskChangeLog(c);
    Since result;
    // Set before any return, so a caller told "every task" still receives a valid mark to go on
    // from.
    result.now = { state.epoch, state.seq };
    // Trims the log to its newest kKeptNotes notes. With `seq` at 25000 and nothing dropped yet,
    // notes 1 to 5000 go and `dropped` becomes 5000.
    if (state.seq - kKeptNotes > state.dropped) {
        state.dropped = state.seq - kKeptNotes;
        c.execute(QStringLiteral("DELETE FROM temp.TaskChangeNote WHERE seq <= ?"), { state.dropped });
        c.execute(QStringLiteral("UPDATE temp.TaskChangeEpoch SET dropped = ?"), { state.dropped });
    }
    // `result` still says "every task" here, its default. The last test counts notes, not distinct
    // tasks: with the log at 12000, a mark at 10000 is answered by name and one at 9999 is not.
    // Updating a sub-task adds at least two notes, its own and its parent's.
    if (from.epoch != state.epoch || from.seq < state.dropped || from.seq > state.seq
        || state.seq - from.seq > kMostNamed) {
        return result;
    }
    const ResultSet notes
        = c.query(QStringLiteral("SELECT todoIndexId FROM temp.TaskChangeNote WHERE seq > ? AND seq <= ?"),
            { from.seq, result.now.seq });
    // From here the notes can name the changes. If the mark equals the current position, no rows
    // come back and the empty set means that nothing changed.
    result.everyTask = false;
    for (int r = 0; r < notes.rowCount(); ++r) {
        const FieldValue &id = notes.at(r, 0);
        // A NULL note comes from a category or tag, or from a row without a task id. It outweighs
        // the ids gathered so far, so they are cleared and the rest need not be read.
        if (id.isNull()) {
            result.everyTask = true;
            result.todoIndexIds.clear();
            break;
        }
        // The set folds repeated notes of one task into a single id.
        result.todoIndexIds.insert(id.text());
    }
    return result;
}

} // namespace tarnwick
