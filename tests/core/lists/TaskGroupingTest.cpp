/*
 * Checks how task rows become the grouped list, as pure functions of the rows and a TaskListInputs
 * value that carries the user, day, view and settings. The tests follow the steps of that path: a
 * row's date bucket, the groups and order of each sort mode, the comparison rules beneath them,
 * the time window that hides rows, and the query that fetches them. The last test covers the
 * separate grouping by day. Today is always passed in, so no test depends on the clock.
 */
#include "ListRowsSupport.h"

#include "core/lists/CoreDateUtil.h"
#include "core/lists/TaskGroupBuilder.h"

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

// Wednesday.
const QDate kGroupingToday(2025, 3, 5);

// An hour and minute of -1 mean that the task has a day but no clock time.
Todo dated(QDate d, int hour = -1, int minute = -1)
{
    return Todo { .dateYear = d.year(), .dateMonth = d.month(), .dateDay = d.day(), .timeHour = hour, .timeMinute = minute };
}

// A period keeps its start in the ordinary date fields and its end in the second set; isPeriod
// makes the rule look at both.
Todo period(QDate start, QDate end)
{
    Todo t = dated(start);
    t.isPeriod = 1;
    t.dateYear2 = end.year();
    t.dateMonth2 = end.month();
    t.dateDay2 = end.day();
    return t;
}

// Each row lands in the first bucket whose rule holds; weeks run Monday to Sunday and "tomorrow"
// is the next calendar day.
TEST(TaskGrouping, BucketTable)
{
    struct Case
    {
        const char *name;
        QDate today;
        Todo todo;
        TaskGroup expected;
    };
    // Pinned rows that test precedence: completed beats pinned. The copy below keeps complete = 1
    // as well, so its case shows that abandoned beats both.
    Todo pinnedDone = dated(kGroupingToday);
    pinnedDone.top = 1;
    pinnedDone.complete = 1;
    Todo pinnedDropped = pinnedDone;
    pinnedDropped.deprecated = 1;
    // Due on 2 March and so overdue, yet pinning beats the date buckets.
    Todo pinned = dated(kGroupingToday.addDays(-3));
    pinned.top = 1;
    // From Wednesday 5 March, this week ends on Sunday the 9th and next week covers the 10th to
    // the 16th. A period that has begun counts as today until its end has passed: 3 to 14 March is
    // today, 1 to 4 March is expired. One that has not begun goes by its start alone, so 8 to 20
    // March is this week although it ends much later.
    const QList<Case> cases {
        { "yesterday", kGroupingToday, dated(kGroupingToday.addDays(-1)), TaskGroup::expired },
        { "today", kGroupingToday, dated(kGroupingToday, 9, 0), TaskGroup::today },
        { "tomorrow", kGroupingToday, dated(kGroupingToday.addDays(1)), TaskGroup::tomorrow },
        { "sunday of this week", kGroupingToday, dated(QDate(2025, 3, 9)), TaskGroup::thisWeek },
        { "monday of next week", kGroupingToday, dated(QDate(2025, 3, 10)), TaskGroup::nextWeek },
        { "sunday of next week", kGroupingToday, dated(QDate(2025, 3, 16)), TaskGroup::nextWeek },
        { "later", kGroupingToday, dated(QDate(2025, 3, 17)), TaskGroup::future },
        { "undated", kGroupingToday, Todo {}, TaskGroup::noDate },
        { "pinned overdue", kGroupingToday, pinned, TaskGroup::top },
        { "pinned and completed", kGroupingToday, pinnedDone, TaskGroup::completed },
        { "pinned and abandoned", kGroupingToday, pinnedDropped, TaskGroup::deprecated },
        // On a Sunday, tomorrow is in next week and still "tomorrow".
        { "tomorrow across the week", QDate(2025, 3, 9), dated(QDate(2025, 3, 10)), TaskGroup::tomorrow },
        { "new year's eve to day", QDate(2025, 12, 31), dated(QDate(2026, 1, 1)), TaskGroup::tomorrow },
        { "period around today", kGroupingToday, period(QDate(2025, 3, 3), QDate(2025, 3, 14)), TaskGroup::today },
        { "period ended yesterday", kGroupingToday, period(QDate(2025, 3, 1), QDate(2025, 3, 4)), TaskGroup::expired },
        { "period from tomorrow", kGroupingToday, period(QDate(2025, 3, 6), QDate(2025, 3, 8)), TaskGroup::tomorrow },
        { "period later this week", kGroupingToday, period(QDate(2025, 3, 8), QDate(2025, 3, 20)), TaskGroup::thisWeek },
        { "period in next week", kGroupingToday, period(QDate(2025, 3, 12), QDate(2025, 3, 20)), TaskGroup::nextWeek },
        { "period later", kGroupingToday, period(QDate(2025, 3, 20), QDate(2025, 3, 25)), TaskGroup::future },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CoreDateUtil::bucketOf(c.todo, c.today), c.expected) << c.name;
    }
}

// The rows and groups of every sort mode, with pinned, completed and abandoned rows beside the
// open ones.
TEST(TaskGrouping, SortModeTable)
{
    // The values differ enough that each mode gives its own order. "done2" is pinned as well as
    // completed, so it must appear under completed and not under top.
    const QList<TodoWithCategory> rows {
        row("Banana", Todo { .id = 1, .importantLevel = 0, .generateTime = 100, .trend = 30, .dateYear = 2025, .dateMonth = 3, .dateDay = 5, .timeHour = 9, .timeMinute = 0 }),
        row("apple", Todo { .id = 2, .importantLevel = 2, .generateTime = 200, .trend = 10, .dateYear = 2025, .dateMonth = 3, .dateDay = 5 }),
        row("中国", Todo { .id = 3, .importantLevel = 1, .generateTime = 300, .trend = 20 }),
        row("3D", Todo { .id = 4, .importantLevel = 0, .generateTime = 400, .trend = 40, .dateYear = 2025, .dateMonth = 3, .dateDay = 4 }),
        row("Pinned", Todo { .id = 5, .importantLevel = 1, .generateTime = 50, .trend = 5, .dateYear = 2025, .dateMonth = 3, .dateDay = 6, .top = 1 }),
        row("Pinned2", Todo { .id = 9, .importantLevel = 2, .generateTime = 40, .trend = 50, .top = 1 }),
        row("done", Todo { .id = 6, .generateTime = 60, .completeTime = 1000, .complete = 1 }),
        row("done2", Todo { .id = 8, .generateTime = 70, .completeTime = 3000, .complete = 1, .top = 1 }),
        row("dropped", Todo { .id = 7, .generateTime = 80, .deprecated = 1, .deprecatedTime = 2000 }),
    };
    // Finished rows end the list in the same way in every mode. The completed ones run from latest
    // to earliest completion: "done2" at 3000 comes before "done" at 1000.
    const QString tail = QStringLiteral("completed: done2 done|deprecated: dropped");
    struct Case
    {
        qint64 orderType;
        bool importantTop;
        // The groups in display order, each as its key and titles, joined with a bar.
        QString expected;
    };
    // In mode 1 importance on top lifts the untimed "apple" (level 2) over "Banana" at 9:00;
    // without it the timed row leads. Modes 0 and 3 sort by generateTime, falling and rising, and
    // mode 5 by rising trend (10, 20, 30, 40). They ignore importance: in mode 5 "Pinned" with
    // trend 5 stays ahead of the more important "Pinned2" with trend 50. Mode 2 groups by level
    // and orders by date inside, so "3D" of 4 March precedes "Banana". Mode 4 files "中国" under Z
    // by its pinyin and puts titles without a letter under "#", last.
    const QList<Case> cases {
        { 1, true, "top: Pinned2 Pinned|expired: 3D|today: apple Banana|no_date: 中国|" + tail },
        { 1, false, "top: Pinned Pinned2|expired: 3D|today: Banana apple|no_date: 中国|" + tail },
        // A number that names no mode is `time`.
        { 9, false, "top: Pinned Pinned2|expired: 3D|today: Banana apple|no_date: 中国|" + tail },
        { 0, true, "top: Pinned Pinned2|all: 3D 中国 apple Banana|" + tail },
        { 3, true, "top: Pinned2 Pinned|all: Banana apple 中国 3D|" + tail },
        { 5, true, "top: Pinned Pinned2|manual_all: apple 中国 Banana 3D|" + tail },
        { 2, true, "top: Pinned2 Pinned|priority_high: apple|priority_mid: 中国|priority_low: 3D Banana|" + tail },
        { 4, true,
            "top: Pinned Pinned2|initial_A: apple|initial_B: Banana|initial_Z: 中国|initial_#: 3D|" + tail },
    };
    for (const Case &c : cases) {
        TaskListInputs in { .userId = 7, .today = kGroupingToday };
        in.setting.orderType = c.orderType;
        in.setting.importantTop = c.importantTop;
        EXPECT_EQ(describe(TaskGroupBuilder::build(rows, in)).join(u'|'), c.expected)
            << "order " << c.orderType << " importantTop " << c.importantTop;
    }
    // No rows give no groups, rather than a set of empty headers.
    TaskListInputs empty { .userId = 7, .today = kGroupingToday };
    EXPECT_TRUE(TaskGroupBuilder::build({}, empty).isEmpty());
}

// The tie-breaks of the comparison rules, one step at a time.
TEST(TaskGrouping, ComparisonSteps)
{
    // These rows share one day and each variant differs from `untimed` in a single field, so each
    // check below isolates one step.
    const Todo timed = dated(kGroupingToday, 8, 0);
    const Todo untimed = dated(kGroupingToday);
    Todo important = untimed;
    important.importantLevel = 2;
    Todo newer = untimed;
    newer.generateTime = 10;
    Todo higherId = untimed;
    higherId.id = 5;
    // True means that the first argument sorts ahead. With the flag set, importance decides before
    // clock time; in the next check the flag is off and the timed row wins.
    EXPECT_TRUE(TaskGroupBuilder::compareByTimeRule(important, timed, true));
    EXPECT_TRUE(TaskGroupBuilder::compareByTimeRule(timed, important, false));
    // With equal day and time the newer generateTime goes first, and after that the larger id.
    EXPECT_TRUE(TaskGroupBuilder::compareByTimeRule(newer, untimed, false));
    EXPECT_TRUE(TaskGroupBuilder::compareByTimeRule(higherId, untimed, false));
    // A row must not sort ahead of itself; std::sort requires a strict ordering and its behaviour
    // is undefined without one.
    EXPECT_FALSE(TaskGroupBuilder::compareByTimeRule(untimed, untimed, false));
    // Any date beats no date, even one years ahead.
    EXPECT_TRUE(TaskGroupBuilder::comparePriorityInner(dated(QDate(2030, 1, 1)), Todo {}));
    EXPECT_TRUE(TaskGroupBuilder::comparePriorityInner(dated(kGroupingToday, 7, 30), dated(kGroupingToday, 8, 0)));
}

// The time windows of the view kind `time`: what each shows of overdue, completed, undated and
// later rows.
TEST(TaskGrouping, TimeWindowTable)
{
    // Both completed rows were due yesterday, so only the completion time separates them: 23:59
    // yesterday is outside today's window, and 0:00 today is just inside.
    Todo doneYesterday = dated(kGroupingToday.addDays(-1));
    doneYesterday.complete = 1;
    doneYesterday.completeTime = msAt(kGroupingToday.addDays(-1), QTime(23, 59));
    Todo doneToday = dated(kGroupingToday.addDays(-1));
    doneToday.complete = 1;
    doneToday.completeTime = msAt(kGroupingToday, QTime(0, 0));
    // Due today but abandoned yesterday. The time of abandoning decides, so the row is missing
    // from the bounded windows and returns under "someday".
    Todo droppedYesterday = dated(kGroupingToday);
    droppedYesterday.deprecated = 1;
    droppedYesterday.deprecatedTime = msAt(kGroupingToday.addDays(-1));
    // Assigned to user 7, the user of the inputs below, which makes it the one row that the
    // assigned-to-me view keeps.
    Todo assigned = dated(kGroupingToday);
    assigned.assignedToUserId = 7;
    // "today" gets a generateTime of 5 so that the newer-first rule puts it ahead of "mine", which
    // has the same day and no time.
    const QList<TodoWithCategory> rows {
        row("overdue", dated(kGroupingToday.addDays(-1))),
        row("doneYesterday", doneYesterday),
        row("doneToday", doneToday),
        row("droppedYesterday", droppedYesterday),
        row("undated"),
        row("today", [] { Todo t = dated(kGroupingToday); t.generateTime = 5; return t; }()),
        row("tomorrow", dated(kGroupingToday.addDays(1))),
        row("sunday", dated(QDate(2025, 3, 9))),
        row("nextSunday", dated(QDate(2025, 3, 16))),
        row("later", dated(QDate(2025, 3, 17))),
        row("mine", assigned),
    };
    struct Case
    {
        TaskPageShowWhat what;
        const char *selection;
        QString expected;
    };
    // Each window from "today" to "nextWeek" contains the one before it and moves the last day
    // shown, up to 16 March for "nextWeek"; "later" on the 17th falls just outside. All of them
    // keep overdue rows and today's completions but hide undated rows. "noDate" shows undated rows
    // only, and "someday" drops the limits, so older completed and abandoned rows appear too.
    const QList<Case> cases {
        { TaskPageShowWhat::time, "today", "expired: overdue|today: today mine|completed: doneToday" },
        { TaskPageShowWhat::time, "tomorrow", "expired: overdue|today: today mine|tomorrow: tomorrow|completed: doneToday" },
        { TaskPageShowWhat::time, "thisWeek",
            "expired: overdue|today: today mine|tomorrow: tomorrow|this_week: sunday|completed: doneToday" },
        { TaskPageShowWhat::time, "nextWeek",
            "expired: overdue|today: today mine|tomorrow: tomorrow|this_week: sunday|next_week: nextSunday|completed: "
            "doneToday" },
        { TaskPageShowWhat::time, "noDate", "no_date: undated" },
        { TaskPageShowWhat::time, "someday",
            "expired: overdue|today: today mine|tomorrow: tomorrow|this_week: sunday|next_week: nextSunday|future: "
            "later|no_date: undated|completed: doneToday doneYesterday|deprecated: droppedYesterday" },
        { TaskPageShowWhat::assignedToMe, "today", "today: mine" },
    };
    for (const Case &c : cases) {
        TaskListInputs in { .userId = 7, .showWhat = c.what, .timeSelected = QString::fromLatin1(c.selection), .today = kGroupingToday };
        EXPECT_EQ(describe(TaskGroupBuilder::build(rows, in)).join(u'|'), c.expected) << c.selection;
    }
    // On a Sunday the week ends today.
    EXPECT_EQ(TaskGroupBuilder::windowOf(TaskPageShowWhat::time, "thisWeek", QDate(2025, 3, 9)).until, QDate(2025, 3, 9));
    // Outside the time view the selection sets no last day, even when it still says "today".
    EXPECT_FALSE(TaskGroupBuilder::windowOf(TaskPageShowWhat::category, "today", kGroupingToday).until.has_value());
}

// The query of the view: filters follow the view kind and the settings; dated sub-tasks come
// along with the top level.
TEST(TaskGrouping, QueryOfTheView)
{
    // Both a category and a tag are set, but the view kind is category, so only the category may
    // reach the query.
    TaskListInputs in { .userId = 7, .showWhat = TaskPageShowWhat::category, .categoryIndexId = "c1", .tagIndexId = "t1" };
    in.setting.orderType = 5;
    in.setting.showComplete = false;
    const CoreDataQueryDTO q = TaskGroupBuilder::query(in);
    EXPECT_EQ(q.parentIndexIdList, QStringList { QString() });
    EXPECT_TRUE(q.orSubWithDate);
    EXPECT_EQ(q.categoryIndexIdList, QStringList { "c1" });
    EXPECT_TRUE(q.tagIndexIdList.isEmpty());
    // Hiding completed tasks narrows this filter to state 0. The abandoned filter is separate and
    // stays empty, meaning unrestricted.
    EXPECT_EQ(q.completeStateList, QList<qint64> { 0 });
    EXPECT_TRUE(q.deprecatedStateList.isEmpty());
    // The finished states come before the sort keys, and order type 5, the manual order,
    // contributes the input key.
    const QList<CoreDataOrderType> order { CoreDataOrderType::complete, CoreDataOrderType::completeTime,
        CoreDataOrderType::deprecated, CoreDataOrderType::deprecatedTime, CoreDataOrderType::importantLevel,
        CoreDataOrderType::input, CoreDataOrderType::sortAsc };
    EXPECT_EQ(q.orderTypeList, order);
}

// Day groups keep the days in the order they first occur and the rows in their order; a time of
// 0 is the local date of the epoch (1 January 1970 east of UTC).
TEST(TaskGrouping, DayGroupers)
{
    // "c" falls on the same day as "a" but comes after "b", so grouping only neighbouring rows
    // would give 3 March two groups.
    const QList<TodoWithCategory> rows {
        row("a", Todo { .generateTime = msAt(QDate(2025, 3, 3)) }),
        row("b", Todo { .generateTime = msAt(QDate(2025, 3, 5)) }),
        row("c", Todo { .generateTime = msAt(QDate(2025, 3, 3), QTime(23, 59)) }),
        row("d", Todo { .generateTime = 0 }),
    };
    // Memos are grouped by the local day of generateTime; the four rows make three days, in order
    // of first occurrence and not sorted by date.
    const DayGroupedList days = CoreDateUtil::groupMemos(rows);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, QDate(2025, 3, 3));
    EXPECT_EQ(titlesOf(days[0].todos), (QStringList { "a", "c" }));
    EXPECT_EQ(days[1].day, QDate(2025, 3, 5));
    EXPECT_EQ(days[2].day, QDate(1970, 1, 1));
}

} // namespace
} // namespace tarnwick::test
