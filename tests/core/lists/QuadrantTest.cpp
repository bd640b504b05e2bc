/*
 * Checks the quadrant rules as plain functions, with no database or clock behind them. A task
 * first gets its quadrant from its importance and due date, and the rows within a quadrant are
 * then ordered by a stored sort mode. Both tests run a table through the rule, and the reference
 * day and settings are passed in as arguments.
 */
#include "ListRowsSupport.h"

#include "core/lists/QuadrantRule.h"

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

// Passed to the rule as its today, so the expectations hold on whatever day the test runs.
const QDate kToday(2025, 3, 5);

// Without a valid date the date fields keep their defaults, which the rule reads as undated.
Todo task(qint64 importance, QDate date = {})
{
    Todo t { .importantLevel = importance };
    if (date.isValid()) {
        t.dateYear = date.year();
        t.dateMonth = date.month();
        t.dateDay = date.day();
    }
    return t;
}

// The quadrant of a task from its importance and how soon it is due.
TEST(Quadrant, FilterTable)
{
    struct Case
    {
        const char *name;
        Todo todo;
        QList<qint64> levels;
        qint64 urgentDays;
        int quadrant;
    };
    // Year and day still say today, so only the zero month can move this important task from
    // quadrant 1 to quadrant 2.
    Todo noMonth = task(1, kToday);
    noMonth.dateMonth = 0;
    // Levels that count as important. With 3 urgent days from 5 March, a task due on 8 March is
    // still urgent and one due on 9 March is not.
    const QList<qint64> defaults { 1, 2 };
    const QList<Case> cases {
        { "important today", task(1, kToday), defaults, 3, 1 },
        { "not important last year", task(0, QDate(2024, 6, 1)), defaults, 3, 3 },
        { "very important undated", task(2), defaults, 3, 2 },
        { "not important undated", task(0), defaults, 3, 4 },
        { "due in three days", task(1, kToday.addDays(3)), defaults, 3, 1 },
        { "due in four days", task(1, kToday.addDays(4)), defaults, 3, 2 },
        { "no important levels", task(2, kToday), {}, 3, 3 },
        { "no important levels, later", task(2, kToday.addDays(10)), {}, 3, 4 },
        { "0 urgent days counts as 1: tomorrow", task(0, kToday.addDays(1)), defaults, 0, 3 },
        { "0 urgent days counts as 1: the day after", task(0, kToday.addDays(2)), defaults, 0, 4 },
        { "month 0 is undated", noMonth, defaults, 3, 2 },
    };
    for (const Case &c : cases) {
        // 0 and 5 lie outside the four quadrants and must match no task; the full range also
        // proves that a task matches exactly one quadrant.
        for (int q = 0; q <= 5; ++q) {
            EXPECT_EQ(QuadrantRule::matchesQuadrant(c.todo, c.levels, q, kToday, c.urgentDays), q == c.quadrant)
                << c.name << " in quadrant " << q;
        }
    }
}

// The orders inside a quadrant.
TEST(Quadrant, SortTable)
{
    // "no day" has a year and month but day 0, so the time order puts it among the undated rows.
    const QList<TodoWithCategory> rows {
        row("untimed-old", Todo { .id = 1, .generateTime = 10, .dateYear = 2025, .dateMonth = 3, .dateDay = 5 }),
        row("untimed-new", Todo { .id = 2, .generateTime = 20, .dateYear = 2025, .dateMonth = 3, .dateDay = 5 }),
        row("nine", Todo { .id = 3, .generateTime = 5, .dateYear = 2025, .dateMonth = 3, .dateDay = 5, .timeHour = 9, .timeMinute = 0 }),
        row("Earlier", Todo { .id = 4, .generateTime = 1, .dateYear = 2025, .dateMonth = 3, .dateDay = 4 }),
        row("no day", Todo { .id = 5, .generateTime = 30, .dateYear = 2025, .dateMonth = 3, .dateDay = 0 }),
        row("#1", Todo { .id = 6, .generateTime = 2 }),
    };
    struct Case
    {
        qint64 stored;
        QStringList expected;
    };
    // Mode 0 is newest first by generateTime (30, 20, 10, 5, 2, 1) and mode 3 is the reverse. Mode
    // 1 goes by date, then clock time, with untimed rows after "nine" and the newer of them first.
    // Mode 4 goes by title, with "#1" after the letters.
    const QList<Case> cases {
        { 1, { "Earlier", "nine", "untimed-new", "untimed-old", "no day", "#1" } },
        // 2 names no mode: `time`.
        { 2, { "Earlier", "nine", "untimed-new", "untimed-old", "no day", "#1" } },
        { 0, { "no day", "untimed-new", "untimed-old", "nine", "#1", "Earlier" } },
        { 3, { "Earlier", "#1", "nine", "untimed-old", "untimed-new", "no day" } },
        { 4, { "Earlier", "nine", "no day", "untimed-new", "untimed-old", "#1" } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(titlesOf(QuadrantRule::sortQuadrantTasks(quadrantTaskSortModeFromValue(c.stored), rows)), c.expected)
            << "mode " << c.stored;
    }
}

} // namespace
} // namespace tarnwick::test
