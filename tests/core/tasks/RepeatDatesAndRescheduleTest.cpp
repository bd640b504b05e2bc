/*
 * Checks the stored list of coming repeat dates: how it is computed, refilled at start and rebuilt
 * when a task is moved or rescheduled. The table of computed dates needs no stored row and
 * compares the service's answer directly. The other tests write rows with put, drive the service
 * or the operations to completion and read the rows back with stored, so they judge what reached
 * the database. Upload intents, upload requests and toasts recorded by the base fixture show the
 * side effects of each write.
 */
#include "TaskTestSupport.h"

#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/NextRepeatDates.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class RepeatDatesAndRescheduleTest : public TaskDbTest
{
protected:
    // Builds the expected text in the compact form the code stores, without spaces, because the
    // tests compare whole strings. One day gives ["2025-03-08"], and an empty list gives [], the
    // same text that stands for no dates.
    static QString dates(std::initializer_list<const char *> days)
    {
        QStringList quoted;
        for (const char *d : days) {
            quoted.append(QLatin1Char('"') + QString::fromLatin1(d) + QLatin1Char('"'));
        }
        return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Lays the id and start date over rest, so a rule, time or period end given there survives
    // while an id or start date in it is replaced.
    static Todo dated(const QString &id, QDate date, Todo rest = {})
    {
        return rest.copyWith({.todoIndexId = id, .dateYear = date.year(), .dateMonth = date.month(), .dateDay = date.day()});
    }
    CoreDataService &service = CoreDataService::instance();
    // The base fixture's members are built before this one, so the test's own container is in
    // place when the operations are read from it.
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
};
} // namespace

// The precomputed dates are exactly what successive completions will give, at most ten.
TEST_F(RepeatDatesAndRescheduleTest, PrecomputedDatesTable)
{
    // The row's own date, Friday 2025-03-07, is not part of the result. A count limit includes the
    // occurrences up to number: endCount 3 with number 1 leaves 3 - 1 = 2 dates, with number 3
    // none. An end date is inclusive: weekdays [1,5] up to the 24th still give Monday the 24th.
    // Mode 5 uses growing gaps of 1, 2, 3 and 8 days, then 15 days each time, so 8 March is
    // followed by the 10th, 13th, 21st and 5 April.
    struct Case
    {
        Todo rule;
        QString expected;
    } cases[] = {
        {Todo{.repeatMode = 1},
         dates({"2025-03-08", "2025-03-09", "2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14",
                "2025-03-15", "2025-03-16", "2025-03-17"})},
        {Todo{.repeatMode = 1, .endMode = 1, .endCount = 3, .number = 1}, dates({"2025-03-08", "2025-03-09"})},
        {Todo{.repeatMode = 1, .endMode = 1, .endCount = 3, .number = 3}, QStringLiteral("[]")},
        {Todo{.repeatMode = 2, .endMode = 2, .endDateYear = 2025, .endDateMonth = 3, .endDateDay = 24,
              .selectedWeeks = QStringLiteral("[1,5]")},
         dates({"2025-03-10", "2025-03-14", "2025-03-17", "2025-03-21", "2025-03-24"})},
        {Todo{.repeatMode = 5}, dates({"2025-03-08", "2025-03-10", "2025-03-13", "2025-03-21", "2025-04-05", "2025-04-20",
                                        "2025-05-05", "2025-05-20", "2025-06-04", "2025-06-19"})},
        {Todo{.repeatMode = 0}, QStringLiteral("[]")},
    };
    for (const Case &c : cases) {
        const Todo row = dated(QStringLiteral("r"), {2025, 3, 7}, c.rule);
        EXPECT_EQ(NextRepeatDates::toJsonText(drive(service.preCalculateNextRepeatDates(row))), c.expected) << c.rule.repeatMode;
    }
    // A weekday list that is not a JSON array fails the operation.
    EXPECT_ANY_THROW(drive(service.preCalculateNextRepeatDates(
        dated(QStringLiteral("bad"), {2025, 3, 7}, Todo{.repeatMode = 2, .selectedWeeks = QStringLiteral("monday")}))));
}

// At start, open repeating rows holding fewer than ten dates are topped up in one batch.
TEST_F(RepeatDatesAndRescheduleTest, StartupTopUp)
{
    // Computed from the same date and rule as the daily rows below, so each refilled row must end
    // with exactly this text. Joining and splitting on commas gives back the same list, since no
    // date contains one.
    const QString ten = drive(service.preCalculateNextRepeatDates(dated({}, {2025, 3, 7}, Todo{.repeatMode = 1})))
                            .join(QLatin1Char(','));
    const QString tenJson = NextRepeatDates::toJsonText(ten.split(QLatin1Char(',')));
    // One stored date, an empty text and unreadable text all lead to a refill, and type 2 does not
    // prevent it. A row that is complete, archived, in state -1 or without a repeat mode is left
    // alone.
    struct Row
    {
        const char *id;
        Todo rest;
        bool toppedUp;
    } rows[] = {
        {"full", Todo{.repeatMode = 1, .nextRepeatDates = tenJson}, false},
        {"nine", Todo{.repeatMode = 1, .nextRepeatDates = dates({"2025-03-08"})}, true},
        {"empty", Todo{.repeatMode = 1, .nextRepeatDates = QString()}, true},
        {"garbled", Todo{.repeatMode = 1, .nextRepeatDates = QStringLiteral("{oops")}, true},
        {"memo", Todo{.repeatMode = 1, .type = 2, .nextRepeatDates = QStringLiteral("[]")}, true},
        {"done", Todo{.complete = 1, .repeatMode = 1, .nextRepeatDates = QStringLiteral("[]")}, false},
        {"archived", Todo{.repeatMode = 1, .archived = 1, .nextRepeatDates = QStringLiteral("[]")}, false},
        {"trashed", Todo{.repeatMode = 1, .syncState = -1, .nextRepeatDates = QStringLiteral("[]")}, false},
        {"plain", Todo{.repeatMode = 0, .nextRepeatDates = QStringLiteral("[]")}, false},
        // A rule the engine cannot read is logged and skipped; the others are still written.
        {"badRule", Todo{.repeatMode = 2, .selectedWeeks = QStringLiteral("x"), .nextRepeatDates = QStringLiteral("[]")}, false},
    };
    for (const Row &r : rows) {
        // Starting at version 1 makes the write visible: one refill gives 2, while a row written
        // twice would reach 3 and fail the check.
        put(dated(QString::fromLatin1(r.id), {2025, 3, 7}, r.rest.copyWith({.version = 1})));
    }
    drive(service.checkAndSupplementRepeatTasksOnStartup());
    QStringList topped;
    for (const Row &r : rows) {
        const Todo row = stored(QString::fromLatin1(r.id));
        EXPECT_EQ(row.version == 2, r.toppedUp) << r.id;
        if (r.toppedUp) {
            EXPECT_EQ(row.nextRepeatDates, tenJson) << r.id;
            EXPECT_EQ(row.syncState, 1) << r.id;
            topped.append(row.todoIndexId);
        }
    }
    // Both lists are sorted because the order of queuing is not under test. A row queued twice or
    // left out still makes them differ.
    QStringList queued = intents.idsOf(QStringLiteral("todo"));
    queued.sort();
    topped.sort();
    EXPECT_EQ(queued, topped);
    // Four rows are refilled, yet one upload request covers them.
    EXPECT_EQ(pushes, 1);
}

// Moving keeps the time of day, carries a period's length and recomputes the repeat dates.
TEST_F(RepeatDatesAndRescheduleTest, MoveToDateExamples)
{
    // An invalid end means the end columns are not compared. A period keeps its length in days: 5
    // to 7 March is two days, so a start on 10 April ends on the 12th. An end that is missing or
    // lies before the start counts as length zero and lands on the new start. Repeat dates follow
    // the target, not the clock, which stands in 2025: a move to 20 March 2024 gives the 21st and
    // 22nd.
    struct Case
    {
        const char *id;
        Todo before;
        QDate target;
        QDate start, end;
        QString nextDates;
    } cases[] = {
        {"timed", dated({}, {2024, 3, 5}, Todo{.timeHour = 9, .timeMinute = 30}), {2024, 3, 8}, {2024, 3, 8}, {}, QStringLiteral("[]")},
        {"period", dated({}, {2024, 3, 5}, Todo{.dateYear2 = 2024, .dateMonth2 = 3, .dateDay2 = 7, .timeHour2 = 18, .isPeriod = 1}),
         {2024, 4, 10}, {2024, 4, 10}, {2024, 4, 12}, QStringLiteral("[]")},
        {"sameDay", dated({}, {2024, 3, 5}, Todo{.dateYear2 = 2024, .dateMonth2 = 3, .dateDay2 = 5, .isPeriod = 1}),
         {2024, 4, 10}, {2024, 4, 10}, {2024, 4, 10}, QStringLiteral("[]")},
        {"endBefore", dated({}, {2024, 3, 5}, Todo{.dateYear2 = 2024, .dateMonth2 = 3, .dateDay2 = 1, .isPeriod = 1}),
         {2024, 4, 10}, {2024, 4, 10}, {2024, 4, 10}, QStringLiteral("[]")},
        {"noEnd", dated({}, {2024, 3, 5}, Todo{.isPeriod = 1}), {2024, 4, 10}, {2024, 4, 10}, {2024, 4, 10}, QStringLiteral("[]")},
        {"staleDates", dated({}, {2024, 3, 5}, Todo{.nextRepeatDates = dates({"2024-03-06"})}), {2024, 3, 8}, {2024, 3, 8}, {},
         QStringLiteral("[]")},
        {"repeating", dated({}, {2024, 3, 5}, Todo{.repeatMode = 1, .endMode = 1, .endCount = 3}), {2024, 3, 20}, {2024, 3, 20}, {},
         dates({"2024-03-21", "2024-03-22"})},
    };
    // The rows are stored in the order of the table, because the second loop pairs them with the
    // cases by position.
    QList<TodoWithCategory> list;
    for (const Case &c : cases) {
        list.append(TodoWithCategory{.todo = put(c.before.copyWith({.todoIndexId = QString::fromLatin1(c.id)}))});
    }
    // A subtask on its parent's old day, there to show that moving the parent leaves it where it
    // is.
    put(Todo{.todoIndexId = QStringLiteral("sub"), .parentIndexId = QStringLiteral("timed"), .dateYear = 2024, .dateMonth = 3,
             .dateDay = 5});
    for (const Case &c : cases) {
        // takeFirst keeps the list in step with the loop and hands over one task at a time, so a
        // case cannot affect another through a shared move.
        drive(ops.moveListToDate({list.takeFirst()}, c.target));
        const Todo row = stored(QString::fromLatin1(c.id));
        EXPECT_EQ(QDate(row.dateYear, row.dateMonth, row.dateDay), c.start) << c.id;
        if (c.end.isValid()) {
            EXPECT_EQ(QDate(row.dateYear2, row.dateMonth2, row.dateDay2), c.end) << c.id;
        }
        EXPECT_EQ(std::tuple(row.timeHour, row.timeMinute, row.timeHour2), std::tuple(c.before.timeHour, c.before.timeMinute,
                                                                                    c.before.timeHour2)) << c.id;
        EXPECT_EQ(row.nextRepeatDates, c.nextDates) << c.id;
    }
    EXPECT_EQ(stored(QStringLiteral("sub")).dateDay, 5);
}

// A list move commits the writable tasks together, warns once per refusal and queues every task.
TEST_F(RepeatDatesAndRescheduleTest, MoveListWithARefusal)
{
    setUser(7);
    QList<TodoWithCategory> list;
    for (const char *id : {"a", "theirs", "b"}) {
        // The middle task is filed under the signed-in user 7 but owned by user 5, which is what
        // gets its move refused.
        const qint64 owner = QString::fromLatin1(id) == QStringLiteral("theirs") ? 5 : 7;
        list.append(TodoWithCategory{.todo = put(dated(QString::fromLatin1(id), {2024, 3, 5},
                                                       Todo{.userId = 7, .ownerId = owner}))});
    }
    drive(ops.moveListToDate(list, {2024, 3, 9}));
    EXPECT_EQ(stored(QStringLiteral("a")).dateDay, 9);
    EXPECT_EQ(stored(QStringLiteral("b")).dateDay, 9);
    EXPECT_EQ(stored(QStringLiteral("theirs")).dateDay, 5);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("没有写入权限，无法修改该待办")});
    // The refused task is queued too, in its place in the list, although its date did not change.
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")),
              (QStringList{QStringLiteral("a"), QStringLiteral("theirs"), QStringLiteral("b")}));

    // Cleared so that anything the empty move queued would stand out. The count of upload requests
    // is not reset, so the 2 below covers both moves.
    intents.calls.clear();
    drive(ops.moveListToDate({}, {2024, 3, 9}));
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 2);
}

// Saving a new schedule that makes a plain task repeat gives it its dates and its own series.
TEST_F(RepeatDatesAndRescheduleTest, ChangeDateTime)
{
    const Todo current = put(dated(QStringLiteral("t"), {2025, 3, 7}, Todo{.groupIndexId = QString()}));
    // With endCount 2 the row itself is the first occurrence, which leaves 8 March as the single
    // date to store.
    const Todo edited = current.copyWith({.timeHour = 8, .timeMinute = 0, .repeatMode = 1, .endMode = 1, .endCount = 2});
    EXPECT_EQ(drive(ops.changeDateTime(current, edited)), 1);
    // Read back because the first change altered the row, and this stored state is the starting
    // point for turning the repeat off.
    const Todo row = stored(QStringLiteral("t"));
    EXPECT_EQ(row.nextRepeatDates, dates({"2025-03-08"}));
    EXPECT_EQ(row.groupIndexId, QStringLiteral("t"));
    EXPECT_EQ(row.timeHour, 8);
    EXPECT_EQ(intents.calls, QStringList{QStringLiteral("todo:t")});

    // Turning the repeat off clears the dates.
    EXPECT_EQ(drive(ops.changeDateTime(row, row.copyWith({.repeatMode = 0}))), 1);
    EXPECT_EQ(stored(QStringLiteral("t")).nextRepeatDates, QStringLiteral("[]"));
}
