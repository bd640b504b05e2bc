/*
 * Follows a repeating series from one occurrence to the next. Completing an open row through the
 * operations stores a new row on the date the rule gives, unless the series has run out or a live
 * row already holds that date. The tests store an occurrence, complete it with completeAndFollow
 * and look the result up by series id. Holidays must be set before the completion, because the
 * next date is chosen during it.
 */
#include "TaskTestSupport.h"

#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/tasks/CoreDataOperations.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Packs a date into the number used as key in the holiday and workday sets: 8 March 2025 becomes
// 20250000 + 300 + 8 = 20250308.
int day(int y, int m, int d)
{
    return y * 10000 + m * 100 + d;
}

QDate dateOf(const Todo &t)
{
    return QDate(static_cast<int>(t.dateYear), static_cast<int>(t.dateMonth), static_cast<int>(t.dateDay));
}

class RepeatSeriesTest : public TaskDbTest
{
protected:
    // Replaces both sets at once, so days set for one table case do not linger in the next.
    void setHolidays(QSet<int> holidays, QSet<int> workdays = {})
    {
        globalProviderContainer().read(chineseHolidayProvider).set(ChineseHolidayState{holidays, workdays});
    }
    // Completes the open occurrence of the series and returns the rows of the series made since.
    QList<Todo> completeAndFollow(const Todo &occurrence, QList<Tag> tags = {})
    {
        drive(ops.completeTask(TodoWithCategory{.todo = occurrence, .tagList = tags}, true));
        QList<Todo> made;
        // A row without a series id starts a series under its own id, so that id is the one to
        // search by.
        for (const Todo &row : series(occurrence.groupIndexId.isEmpty() ? occurrence.todoIndexId : occurrence.groupIndexId)) {
            // Being open is what counts as newly made. The row just completed drops out, but an
            // open row that was in the series beforehand is returned as well, whatever its sync
            // state.
            if (row.complete == 0) {
                made.append(row);
            }
        }
        return made;
    }
    // Uses the id as series id and title too, so the row heads its own series. The rule's other
    // fields are kept.
    static Todo repeating(const QString &id, QDate date, Todo rule)
    {
        return rule.copyWith({.todoIndexId = id, .groupIndexId = id, .title = id, .dateYear = date.year(),
                              .dateMonth = date.month(), .dateDay = date.day()});
    }

    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
};
} // namespace

// Completing an occurrence makes the next one on the date its rule gives.
TEST_F(RepeatSeriesTest, NextOccurrenceTable)
{
    // From Friday 7 March 2025, weekdays [1,3] lead to Monday the 10th. Month day 32 means the
    // last day, so 31 January gives 28 February, while day 31 passes over February to 31 March.
    // Skipping weekends moves the 8th to Monday the 10th, unless the 8th is listed as a workday.
    // With festivalMode 1 a holiday on 4 April comes before the next Monday, 7 April; with
    // festivalMode 2 the holidays of 4 to 6 April are passed over.
    struct Case
    {
        const char *name;
        QDate date;
        Todo rule;
        QSet<int> holidays, workdays;
        QDate next;
    } cases[] = {
        {"daily", {2025, 3, 7}, Todo{.repeatMode = 1}, {}, {}, {2025, 3, 8}},
        {"every3days", {2025, 3, 7}, Todo{.repeatMode = 1, .repeatPeriod = 3}, {}, {}, {2025, 3, 10}},
        {"weeklyMonWed", {2025, 3, 7}, Todo{.repeatMode = 2, .selectedWeeks = QStringLiteral("[1,3]")}, {}, {}, {2025, 3, 10}},
        {"monthlyLastDay", {2025, 1, 31}, Todo{.repeatMode = 3, .selectedMonths = QStringLiteral("[32]")}, {}, {}, {2025, 2, 28}},
        {"monthly31", {2024, 1, 31}, Todo{.repeatMode = 3, .selectedMonths = QStringLiteral("[31]")}, {}, {}, {2024, 3, 31}},
        {"lunarNewYear", {2025, 1, 29},
         Todo{.repeatMode = 4, .lunarMode = 1, .selectedYearsMonthLunar = 1, .selectedYearsDayLunar = 1}, {}, {}, {2026, 2, 17}},
        {"skipWeekend", {2025, 3, 7}, Todo{.repeatMode = 1, .isJumpWeekends = 1}, {}, {}, {2025, 3, 10}},
        {"workdaySaturday", {2025, 3, 7}, Todo{.repeatMode = 1, .workMode = 1, .isJumpWeekends = 1}, {}, {day(2025, 3, 8)},
         {2025, 3, 8}},
        {"holidayJoins", {2025, 3, 31}, Todo{.repeatMode = 2, .festivalMode = 1, .selectedWeeks = QStringLiteral("[1]")},
         {day(2025, 4, 4)}, {}, {2025, 4, 4}},
        {"holidaySkipped", {2025, 4, 3}, Todo{.repeatMode = 1, .festivalMode = 2},
         {day(2025, 4, 4), day(2025, 4, 5), day(2025, 4, 6)}, {}, {2025, 4, 7}},
    };
    for (const Case &c : cases) {
        setHolidays(c.holidays, c.workdays);
        // Each case is a series of its own, named after the case, so rows left by earlier cases
        // neither block its copy nor get counted.
        const Todo first = put(repeating(QString::fromLatin1(c.name), c.date, c.rule));
        const QList<Todo> made = completeAndFollow(first);
        ASSERT_EQ(made.size(), 1) << c.name;
        EXPECT_EQ(dateOf(made.first()), c.next) << c.name;
        // The completed row gives up its repeat mode, and the rule lives on in the new open row
        // alone.
        const Todo done = stored(first.todoIndexId);
        EXPECT_EQ(std::tuple(done.complete, done.repeatMode), std::tuple(1, 0)) << c.name;
    }
}

// The next occurrence carries the rule, content and tags on, with a new id, number and dates.
TEST_F(RepeatSeriesTest, NextOccurrenceFields)
{
    setUser(12);
    // The tag, the list and the parent are stored first, so the ids the copy carries on refer to
    // rows that exist.
    const Tag tag = putTag(Tag{.tagIndexId = QStringLiteral("tg"), .title = QStringLiteral("运动"), .userId = 12});
    putList(QStringLiteral("cat"), 12);
    put(Todo{.todoIndexId = QStringLiteral("p"), .userId = 12});
    // No series id is given, so the copy must take this row's id as its series. The period of 7 to
    // 9 March moves as a whole, to 8 to 10 March.
    const Todo first = put(Todo{.todoIndexId = QStringLiteral("run"),
                                .parentIndexId = QStringLiteral("p"),
                                .categoryIndexId = QStringLiteral("cat"),
                                .importantLevel = 1,
                                .generateTime = 77,
                                .focusLength = 1500,
                                .title = QStringLiteral("跑步"),
                                .todoNoticeList = QStringLiteral("[600000]"),
                                .dateYear = 2025, .dateMonth = 3, .dateDay = 7,
                                .timeHour = 7, .timeMinute = 30,
                                .dateYear2 = 2025, .dateMonth2 = 3, .dateDay2 = 9,
                                .repeatMode = 1,
                                .userId = 12, .ownerId = 12, .type = 1, .top = 1, .assignedToUserId = 12});
    // Stored as complete on purpose: the copy of the subtask must start open again.
    put(Todo{.todoIndexId = QStringLiteral("sub"), .parentIndexId = QStringLiteral("run"), .title = QStringLiteral("热身"),
             .complete = 1, .userId = 12});
    const QList<Todo> made = completeAndFollow(first, {tag});
    ASSERT_EQ(made.size(), 1);
    const Todo next = made.first();
    EXPECT_NE(next.todoIndexId, QStringLiteral("run"));
    EXPECT_EQ(next.groupIndexId, QStringLiteral("run"));
    EXPECT_EQ(next.number, 2);
    EXPECT_EQ(dateOf(next), QDate(2025, 3, 8));
    EXPECT_EQ(std::tuple(next.dateYear2, next.dateMonth2, next.dateDay2), std::tuple(2025, 3, 10));
    EXPECT_EQ(std::tuple(next.timeHour, next.timeMinute, next.repeatMode), std::tuple(7, 30, 1));
    EXPECT_EQ(next.todoNoticeList, QStringLiteral("[600000]"));
    // These values travel unchanged. Even generateTime stays 77 instead of being taken from the
    // clock.
    EXPECT_EQ(std::tuple(next.importantLevel, next.generateTime, next.focusLength, next.top, next.assignedToUserId),
              std::tuple(1, 77, 1500, 1, 12));
    EXPECT_EQ(next.categoryIndexId, QStringLiteral("cat"));
    EXPECT_EQ(next.parentIndexId, QStringLiteral("p"));
    // The dates are computed anew from the copy's own day, 8 March, so they begin with the 9th.
    EXPECT_TRUE(next.nextRepeatDates.startsWith(QStringLiteral("[\"2025-03-09\",")));
    EXPECT_EQ(next.syncState, 0);
    const QList<TodoTag> links = linksOf(next.todoIndexId, 12);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().tagIndexId, QStringLiteral("tg"));
    // Finds the copied subtask through the new row's id, which proves it hangs under the new
    // occurrence and not the completed one.
    const CoreDataQueryDTO subQuery{.userId = 12, .parentIndexIdList = {next.todoIndexId}};
    const QList<Todo> subs = drive(CoreDataDao::instance().queryCoreDataList(subQuery));
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.first().title, QStringLiteral("热身"));
    EXPECT_EQ(subs.first().complete, 0);
    // Only the completed item is queued; the rest wait for the upload run.
    EXPECT_EQ(intents.calls, QStringList{QStringLiteral("todo:run")});
}

// A series limited to three occurrences holds 2, 1 and 0 precomputed dates and then ends.
TEST_F(RepeatSeriesTest, CountedSeriesEnds)
{
    // Goes through add and not put, because the first row needs its dates computed on the way in,
    // and put writes a row as it is given.
    drive(ops.add(repeating(QStringLiteral("three"), {2025, 3, 7}, Todo{.repeatMode = 1, .endMode = 1, .endCount = 3})));
    Todo open = stored(QStringLiteral("three"));
    // Occurrence n leaves 3 - n dates. Each entry holds one complete JSON text, hence the call to
    // first below.
    const QStringList expectedDates[] = {
        {QStringLiteral("[\"2025-03-08\",\"2025-03-09\"]")}, {QStringLiteral("[\"2025-03-09\"]")}, {QStringLiteral("[]")}};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(open.number, n);
        EXPECT_EQ(open.nextRepeatDates, expectedDates[n - 1].first());
        const QList<Todo> made = completeAndFollow(open);
        if (n == 3) {
            EXPECT_TRUE(made.isEmpty());
        } else {
            ASSERT_EQ(made.size(), 1);
            // Carries on with the new row, whose number is one higher. Completing the third makes
            // none, so the series stays at three rows.
            open = made.first();
        }
    }
    EXPECT_EQ(series(QStringLiteral("three")).size(), 3);
}

// A live row already on the next date blocks the copy, whatever its state; a deleted one does not.
TEST_F(RepeatSeriesTest, SameDayRowBlocksTheCopy)
{
    const Todo first = put(repeating(QStringLiteral("s"), {2025, 3, 7}, Todo{.repeatMode = 1}));
    // Complete and archived, yet it still occupies 8 March in series s and so prevents the copy.
    put(Todo{.todoIndexId = QStringLiteral("other"), .groupIndexId = QStringLiteral("s"), .complete = 1, .dateYear = 2025,
             .dateMonth = 3, .dateDay = 8, .archived = 1});
    EXPECT_TRUE(completeAndFollow(first).isEmpty());
    EXPECT_EQ(warnings.filter(QStringLiteral("检测到已存在同一循环同日任务，跳过生成重复项：s 2025-03-08T00:00:00.000")).size(), 1);

    // A second series, so that the rows of s have no say in this half.
    const Todo again = put(repeating(QStringLiteral("t"), {2025, 3, 7}, Todo{.repeatMode = 1}));
    put(Todo{.todoIndexId = QStringLiteral("trashed"), .groupIndexId = QStringLiteral("t"), .dateYear = 2025, .dateMonth = 3,
             .dateDay = 8, .syncState = -1});
    // Two open rows come back: the deleted one, which the series query also returns, and the new
    // copy on the same day.
    EXPECT_EQ(completeAndFollow(again).size(), 2);
}

// The first completion of a row stored without a series id starts the series at that row.
TEST_F(RepeatSeriesTest, RowWithoutSeriesIdStartsOne)
{
    const Todo first = put(Todo{.todoIndexId = QStringLiteral("bare"), .dateYear = 2025, .dateMonth = 3, .dateDay = 7,
                                .repeatMode = 1});
    // The rest of the test means something only if the write left the series id empty.
    ASSERT_TRUE(first.groupIndexId.isEmpty());
    const QList<Todo> made = completeAndFollow(first);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().groupIndexId, QStringLiteral("bare"));
    // The completed row is not given the series id afterwards; only the copy refers to it.
    EXPECT_TRUE(stored(QStringLiteral("bare")).groupIndexId.isEmpty());
}

// A plain task whose leftover holiday rule accepts the next day does not copy itself.
TEST_F(RepeatSeriesTest, PlainTaskWithHolidayRuleMakesNoCopy)
{
    // 8 March is a day that festivalMode 1 accepts, as in the holidayJoins case above, so only the
    // unset repeat mode stops a copy.
    setHolidays({day(2025, 3, 8)});
    const Todo plain = put(Todo{.todoIndexId = QStringLiteral("plain"), .dateYear = 2025, .dateMonth = 3, .dateDay = 7,
                                .festivalMode = 1});
    drive(ops.completeTask(TodoWithCategory{.todo = plain}, true));
    // Not limited to one series, so a copy filed under a different series id would be counted too.
    const CoreDataQueryDTO all{.userId = -1};
    EXPECT_EQ(drive(CoreDataDao::instance().queryCoreDataList(all)).size(), 1);
}
