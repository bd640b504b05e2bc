/*
 * Checks that a task list kept up to date from partial answers never drifts from the list read
 * whole. Each step changes the tables with plain SQL, which announces nothing, then notifies the
 * change hub, waits for the follower's answer count to rise and compares. The count has to be
 * noted before the notification, or the wait could miss the answer. Another test drives the task
 * change log directly, on a single connection, to pin down which tasks it names and when it gives
 * up naming them.
 */
#include "DbTestSupport.h"
#include "common/TestEnvironment.h"

#include "core/db/ChangeHub.h"
#include "core/db/CoreDataDao.h"
#include "core/db/TaskChangeLog.h"

#include <QRandomGenerator>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

using K = CoreDataOrderType;
using Table = ChangeHub::Table;

// A listener of the changes-only list that keeps the rows as the schedule does: the whole list,
// or the changed rows laid into the order with the others kept from before.
class ChangeFollower
{
public:
    explicit ChangeFollower(const CoreDataQueryDTO &query)
        : m_live(CoreDataDao::instance().watchTodoWithCategoryChanges(query))
    {
        // Both callbacks hold this. The QObject and unique_ptr members keep the follower from
        // being copied or moved, so the pointer stays right while it lives.
        m_live->listenTaking(
            &m_context, [this](TodoListChange &&change) { take(std::move(change)); },
            [this](const QString &error) {
                // An error counts as an answer too, so a waiting test wakes up and reports the
                // error instead of running out of time.
                ++answers;
                errors << error;
            });
    }
    // Lays a partial answer over the kept rows and rebuilds the list in the order given. With a,
    // b, c kept, a new b as the only changed row and the order c, b, the result is the old c and
    // the new b; a drops out because the order no longer names it.
    void take(TodoListChange &&change)
    {
        ++answers;
        QHash<QString, TodoWithCategory> byId;
        for (const TodoWithCategory &row : std::as_const(rows)) {
            byId.insert(row.todo.todoIndexId, row);
        }
        // A whole answer replaces everything, and its order list isn't consulted.
        if (change.whole) {
            ++wholeAnswers;
            rows = change.rows;
            return;
        }
        // Comes after the kept rows went in, so a changed row overwrites the old one with the same
        // id.
        for (const TodoWithCategory &row : std::as_const(change.rows)) {
            byId.insert(row.todo.todoIndexId, row);
        }
        // The old rows may be cleared only now, as the hash holds copies of them.
        rows.clear();
        for (const QString &id : std::as_const(change.order)) {
            // An id found neither among the kept rows nor among the changed ones means the answer
            // left out a row the follower needed. It is noted, and an empty row takes its place in
            // the list.
            if (!byId.contains(id)) {
                missing << id;
            }
            rows.append(byId.value(id));
        }
    }
    // Counts answers and errors alike; the tests wait on it.
    int answers = 0;
    // Includes the first answer, so it is 1 when later ones carry only changes.
    int wholeAnswers = 0;
    QList<TodoWithCategory> rows;
    QStringList missing;
    QStringList errors;

private:
    // Members are destroyed last to first: the live query goes first, then this context, and only
    // then the lists and counters that the callbacks write to.
    QObject m_context;
    std::unique_ptr<LiveQuery<TodoListChange>> m_live;
};

// Turns each row into text, with the sub-task flag added by hand, so that one string comparison
// covers content, flag and order and a failure shows the rows that differ.
QStringList shown(const QList<TodoWithCategory> &rows)
{
    QStringList out;
    for (const TodoWithCategory &row : rows) {
        out << row.toString() + (row.hasLiveSubTodos ? QStringLiteral(" +subs") : QString());
    }
    return out;
}

// Runs one statement as a job on the database and tells no listener, so the caller has to notify
// the hub. The SQL and its arguments are captured by value because the job is handed over to run.
void write(const std::shared_ptr<Database> &db, const QString &sql, const QList<FieldValue> &args = {})
{
    std::function<void(SqlConnection &)> job = [sql, args](SqlConnection &c) { c.execute(sql, args); };
    drive(db->run(std::move(job)));
}

} // namespace

using TaskListChanges = DbTest;

// Whatever is written to tasks, their links, marks, categories and tags (quiet writes too, whose
// event comes later), the list kept from the changes-only answers equals the whole list read
// anew, row for row and in order, sub-task flags included; and most answers after the first
// carry only the changed rows.
TEST_F(TaskListChanges, KeptListEqualsTheWholeListAfterEveryKindOfWrite)
{
    auto db = this->db();
    // Each condition here can be made true or false for a task by some write below, so tasks enter
    // and leave the list as well as change within it.
    const CoreDataQueryDTO query { .userId = 7,
        .typeList = { 1 },
        .syncStateList = { 0, 1, 100 },
        .completeStateList = { 0 },
        .orderTypeList = { K::time, K::importantLevel, K::complete, K::completeTime },
        .hasDateList = { 1 } };
    write(db,
        "INSERT INTO Category (categoryIndexId, title, color, userId, syncState) VALUES "
        "('c1', '工作', 'ff0000ff', 7, 0), ('c2', '家庭', 'ff00ff00', 7, 0)");
    write(db,
        "INSERT INTO Tag (tagIndexId, title, userId, syncState) VALUES ('g1', '甲', 7, 0), ('g2', '乙', 7, "
        "0)");
    // The remainders spread the values and create ties: t0 and t28 both fall on day 1, every third
    // task has hour -1, and every fifth has no category. For example, t29 gets day 2, hour 9,
    // importance 1 and category c1.
    for (int i = 0; i < 40; ++i) {
        write(db,
            "INSERT INTO Todo (todoIndexId, title, userId, type, syncState, dateYear, dateMonth, dateDay, "
            "timeHour, importantLevel, categoryIndexId) VALUES (?, ?, 7, 1, 0, 2026, 12, ?, ?, ?, ?)",
            { QStringLiteral("t%1").arg(i), QStringLiteral("任务%1").arg(i), 1 + i % 28, i % 3 ? 9 : -1,
                i % 4, i % 5 ? "c1" : "" });
    }
    ChangeFollower follower(query);
    ASSERT_TRUE(processEventsUntil([&] { return follower.answers == 1; }));
    ASSERT_TRUE(follower.errors.isEmpty()) << follower.errors.join(' ').toStdString();

    // A fixed seed gives the same sequence of writes on each run, so a failure at a given step can
    // be repeated.
    QRandomGenerator random(20261215);
    // Draws from t0 to t47 though only t0 to t39 exist at first, so some writes hit no row at all.
    // The follower must still answer and stay equal.
    const auto someTask = [&] { return QStringLiteral("t%1").arg(random.bounded(48)); };
    // New ids start at t40 and wrap after t47 back to t0, which can bring back a task deleted
    // earlier.
    int next = 40;
    for (int step = 0; step < 160; ++step) {
        const QString id = someTask();
        // The table to announce after the write; the cases that touch something other than tasks
        // change it.
        Table table = Table::Todo;
        switch (random.bounded(14)) {
        case 0:
            write(db,
                "INSERT OR IGNORE INTO Todo (todoIndexId, title, userId, type, syncState, dateYear, "
                "dateMonth, "
                "dateDay) VALUES (?, '新任务', 7, 1, 0, 2026, 11, ?)",
                { QStringLiteral("t%1").arg(next++ % 48), random.bounded(1, 29) });
            break;
        case 1:
            // Only the title changes, so a row must be refreshed although its place in the order
            // stays the same.
            write(db, "UPDATE Todo SET title = title || '改' WHERE todoIndexId = ?", { id });
            break;
        case 2: // moves in the order
            write(db, "UPDATE Todo SET dateDay = ?, timeHour = ? WHERE todoIndexId = ?",
                { random.bounded(1, 29), random.bounded(-1, 23), id });
            break;
        case 3: // leaves the list, or comes back
            write(db, "UPDATE Todo SET complete = 1 - complete, completeTime = ? WHERE todoIndexId = ?",
                { step, id });
            break;
        case 4:
            // Switches between -1, which the query's state list leaves out, and 0, which it
            // accepts.
            write(db,
                "UPDATE Todo SET syncState = CASE syncState WHEN -1 THEN 0 ELSE -1 END WHERE todoIndexId = ?",
                { id });
            break;
        case 5:
            // Afterwards there is no row left to read, so the list can learn of the change only
            // from the id.
            write(db, "DELETE FROM Todo WHERE todoIndexId = ?", { id });
            break;
        case 6: // an undated sub-task: not in the list, but its parent's flag changes
            // The child's id is built from its parent's with the prefix "sub-", which the archive
            // case below uses to touch children only.
            write(db,
                "INSERT OR IGNORE INTO Todo (todoIndexId, title, userId, type, syncState, parentIndexId) "
                "VALUES (?, '子任务', 7, 1, 0, ?)",
                { "sub-" + id, id });
            break;
        case 7:
            write(db,
                "UPDATE Todo SET archived = 1 - archived WHERE todoIndexId LIKE 'sub-%' AND parentIndexId = "
                "?",
                { id });
            break;
        case 8:
            table = Table::TodoTag;
            write(db,
                "INSERT OR IGNORE INTO TodoTag (todoTagIndexId, todoIndexId, tagIndexId, userId, syncState) "
                "VALUES (?, ?, ?, 7, 0)",
                { "l-" + id, id, random.bounded(2) ? "g1" : "g2" });
            break;
        case 9:
            table = Table::TodoTag;
            write(db, "DELETE FROM TodoTag WHERE todoIndexId = ?", { id });
            break;
        case 10:
            table = Table::Trob;
            if (random.bounded(2)) {
                write(db,
                    "INSERT OR IGNORE INTO Trob (trobIndexId, todoIndexId, userId, syncState) VALUES (?, ?, "
                    "7, 0)",
                    { "m-" + id, id });
            } else {
                write(db, "UPDATE Trob SET syncState = -1 WHERE todoIndexId = ?", { id });
            }
            break;
        case 11:
            // No task row is written here, yet every listed task with this category or tag reads
            // differently. The change log answers "every task" for such writes, so these steps can
            // bring whole answers.
            table = random.bounded(2) ? Table::Category : Table::Tag;
            write(db,
                table == Table::Category
                    ? "UPDATE Category SET title = title || '!' WHERE categoryIndexId = 'c1'"
                    : "UPDATE Tag SET title = title || '!' WHERE tagIndexId = 'g2'");
            break;
        case 12: // a quiet write: its event comes with the next one
            // Skips both the notification and the comparison. The next announced step, perhaps for
            // another table, must then pick up this change as well.
            write(db, "UPDATE Todo SET categoryIndexId = 'c2' WHERE todoIndexId = ?", { id });
            continue;
        default: // a value the order cannot compare as an integer
            // About one time in four the bound value is an empty FieldValue instead of a number
            // from 0 to 3.
            write(db, "UPDATE Todo SET importantLevel = ? WHERE todoIndexId = ?",
                { random.bounded(4) ? FieldValue(qint64(random.bounded(4))) : FieldValue(), id });
            break;
        }
        // Taken before the notification, so that any answer it brings is counted as new.
        const int before = follower.answers;
        ChangeHub::instance().notify(table);
        ASSERT_TRUE(processEventsUntil([&] { return follower.answers > before; }));
        ASSERT_TRUE(follower.errors.isEmpty()) << follower.errors.join(' ').toStdString();
        // Read afresh with the same query, as the standard that the kept list has to match.
        const QList<TodoWithCategory> whole = drive(CoreDataDao::instance().queryTodoWithCategoryList(query));
        ASSERT_EQ(shown(follower.rows).join('\n').toStdString(), shown(whole).join('\n').toStdString())
            << "step " << step;
        ASSERT_TRUE(follower.missing.isEmpty()) << follower.missing.join(' ').toStdString();
    }
    // Integer division: with 150 answers, at most 49 may be whole ones. This keeps the follower
    // from passing by simply being sent the full list each time.
    EXPECT_LT(follower.wholeAnswers, follower.answers / 3)
        << follower.wholeAnswers << " of " << follower.answers;
}

// The change log names the tasks written since a mark, every task for a category or tag write or
// a mark of another connection, and forgets nothing it still claims to know after dropping old
// notes.
TEST_F(TaskListChanges, LogNamesWrittenTasksAndOwnsUpToWhatItCannotName)
{
    auto db = this->db();
    // Everything runs inside one job, and so on one connection, because a mark means something
    // only to the connection that gave it.
    std::function<void(SqlConnection &)> job = [](SqlConnection &c) {
        // Must come before the writes, since what they touch is asked for from this mark on.
        const TaskChangeLog::Mark start = TaskChangeLog::ensure(c);
        c.execute("INSERT INTO Todo (todoIndexId, userId) VALUES ('a', 7), ('b', 7)");
        c.execute("UPDATE Todo SET title = 'x' WHERE todoIndexId = 'a'");
        // There is no task "c"; the link alone names it, which shows that link writes are noted by
        // the task they point to.
        c.execute("INSERT INTO TodoTag (todoTagIndexId, todoIndexId, tagIndexId) VALUES ('l', 'c', 'g')");
        TaskChangeLog::Since since = TaskChangeLog::since(c, start);
        EXPECT_FALSE(since.everyTask);
        EXPECT_EQ(since.todoIndexIds, (QSet<QString> { "a", "b", "c" }));

        // The mark returned with an answer is where the next question starts, so asking again at
        // once names nothing.
        const TaskChangeLog::Mark afterTasks = since.now;
        EXPECT_TRUE(TaskChangeLog::since(c, afterTasks).todoIndexIds.isEmpty());
        c.execute("INSERT INTO Category (categoryIndexId, userId) VALUES ('k', 7)");
        EXPECT_TRUE(TaskChangeLog::since(c, afterTasks).everyTask);
        // The sequence number is the same but the epoch differs, so the two can't be compared and
        // every task has to be assumed changed.
        EXPECT_TRUE(TaskChangeLog::since(c, { .epoch = start.epoch + 1000, .seq = start.seq }).everyTask);

        // Many writes: more than are worth naming, and more than are kept.
        const TaskChangeLog::Mark beforeMany = TaskChangeLog::since(c, afterTasks).now;
        // All these updates hit "b" alone, so it is the number of notes, not of tasks, that goes
        // past what is kept. One transaction spares a commit for each update.
        c.immediateTransaction([&c] {
            for (int i = 0; i < TaskChangeLog::kKeptNotes + 10; ++i) {
                c.execute("UPDATE Todo SET trend = ? WHERE todoIndexId = 'b'", { qint64(i) });
            }
        });
        // A mark taken after the flood. The older mark now gets "every task", while this one can
        // still name the single write that follows.
        const TaskChangeLog::Mark late = TaskChangeLog::since(c, beforeMany).now;
        EXPECT_TRUE(TaskChangeLog::since(c, beforeMany).everyTask);
        c.execute("UPDATE Todo SET title = 'y' WHERE todoIndexId = 'a'");
        const TaskChangeLog::Since recent = TaskChangeLog::since(c, late);
        EXPECT_FALSE(recent.everyTask);
        EXPECT_EQ(recent.todoIndexIds, QSet<QString> { "a" });
    };
    drive(db->run(std::move(job)));
}

// A parent's sub-task flag follows every write of its child (made, archived, brought back,
// moved to another parent, deleted), though the child itself is not in the list.
TEST_F(TaskListChanges, SubTaskFlagFollowsEveryWriteOfAChild)
{
    auto db = this->db();
    // Only dated tasks are listed. The child made below has no date, so it can show up only
    // through its parent's flag.
    const CoreDataQueryDTO query { .userId = 7, .typeList = { 1 }, .hasDateList = { 1 } };
    write(db,
        "INSERT INTO Todo (todoIndexId, userId, type, dateYear, dateMonth, dateDay) VALUES "
        "('p1', 7, 1, 2026, 12, 1), ('p2', 7, 1, 2026, 12, 2)");
    ChangeFollower follower(query);
    ASSERT_TRUE(processEventsUntil([&] { return follower.answers == 1; }));
    // Each step pairs a write with the parents that must carry the flag after it. The steps build
    // on one another, so their order matters: the move to p2 has to clear p1 and set p2 together,
    // and the delete must clear p2 although the child's row is gone.
    const QList<std::pair<QString, QStringList>> steps {
        { "INSERT INTO Todo (todoIndexId, userId, type, parentIndexId) VALUES ('kid', 7, 1, 'p1')",
            { "p1" } },
        { "UPDATE Todo SET archived = 1 WHERE todoIndexId = 'kid'", {} },
        { "UPDATE Todo SET archived = 0 WHERE todoIndexId = 'kid'", { "p1" } },
        { "UPDATE Todo SET parentIndexId = 'p2' WHERE todoIndexId = 'kid'", { "p2" } },
        { "DELETE FROM Todo WHERE todoIndexId = 'kid'", {} },
    };
    for (const auto &[sql, withSubs] : steps) {
        write(db, sql);
        const int before = follower.answers;
        ChangeHub::instance().notify(Table::Todo);
        ASSERT_TRUE(processEventsUntil([&] { return follower.answers > before; }));
        QStringList flagged;
        for (const TodoWithCategory &row : std::as_const(follower.rows)) {
            if (row.hasLiveSubTodos) {
                flagged << row.todo.todoIndexId;
            }
        }
        EXPECT_EQ(flagged, withSubs) << sql.toStdString();
    }
    // Only the first answer was whole, so all five steps were handled by partial ones.
    EXPECT_EQ(follower.wholeAnswers, 1);
}
