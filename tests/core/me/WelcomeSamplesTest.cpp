/*
 * Checks how offered categories and tasks become stored rows, how a repeating task gets its first
 * date, and how the grid arithmetic turns a width into columns. The database tests share one path:
 * keys or titles become the full offered list with those entries marked, the list goes to
 * WelcomeSamples, and the rows are read back through the DAOs. Reading back uses the userId held
 * in SpUtil, so a test that switches account must do so before it adds anything. The date and grid
 * tests compare returned values and read no rows.
 */
#include "core/me/WelcomeSamples.h"
#include "core/me/WelcomeGridRule.h"

#include "core/db/CategoryDao.h"

#include "../tasks/TaskTestSupport.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class WelcomeSamplesTest : public TaskDbTest
{
protected:
    // Returns the whole offered list, in offered order, with a mark on the entries whose key is in
    // `keys`. The order of `keys` has no effect, and a key that is not offered is silently
    // ignored, so a misspelt one shows up only as a missing row.
    static QList<CategorySelect> markCategories(const QStringList &keys)
    {
        QList<CategorySelect> list = CategorySelect::offered();
        for (CategorySelect &c : list) {
            c = c.copyWith(keys.contains(c.key));
        }
        return list;
    }
    static QList<TodoSelect> markTasks(const QStringList &titles)
    {
        QList<TodoSelect> list = TodoSelect::offered();
        for (TodoSelect &t : list) {
            t = t.copyWith(titles.contains(t.todo.title));
        }
        return list;
    }
    static QList<CategoryEntity> rootCategories()
    {
        CategoryQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1) };
        // The list holds one empty string, which asks for categories with an empty parent id; it
        // is not the same as an empty list.
        query.parentIndexIdList = { QString() };
        return drive(CategoryDao::instance().getCategoryList(query));
    }
    static QList<Todo> tasks()
    {
        const CoreDataQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1) };
        return drive(CoreDataDao::instance().queryCoreDataList(query));
    }
    // The returned reference points into the list that offered() gives, so it relies on that list
    // outliving this call. An unknown title throws, which fails the test at once.
    static const TodoSelect &offeredTask(const QString &title)
    {
        for (const TodoSelect &t : TodoSelect::offered()) {
            if (t.todo.title == title) {
                return t;
            }
        }
        throw std::logic_error("no such offered task");
    }
};

} // namespace

// A confirmed task is dated on its next occurrence at or after the current minute.
TEST_F(WelcomeSamplesTest, TasksAreDatedOnTheirNextOccurrence)
{
    struct Case
    {
        QString title;
        QDateTime now;
        QDate expected;
    };
    // The rows sit on both sides of each due time. "晨读" is due at 07:00: at 07:00 it still falls
    // on the same day, at 07:01 it moves to March 6. "月总结" falls on the last day of the month, so
    // from January 31 at 11:00 it moves to February 28 in 2025 and to February 29 in 2024.
    const QList<Case> cases {
        { QStringLiteral("晨读"), QDateTime(QDate(2025, 3, 5), QTime(6, 59)), QDate(2025, 3, 5) },
        { QStringLiteral("晨读"), QDateTime(QDate(2025, 3, 5), QTime(7, 0)), QDate(2025, 3, 5) },
        { QStringLiteral("晨读"), QDateTime(QDate(2025, 3, 5), QTime(7, 1)), QDate(2025, 3, 6) },
        // 2025-03-03 is a Monday.
        { QStringLiteral("周计划"), QDateTime(QDate(2025, 3, 3), QTime(8, 0)), QDate(2025, 3, 3) },
        { QStringLiteral("周计划"), QDateTime(QDate(2025, 3, 3), QTime(10, 0)), QDate(2025, 3, 10) },
        { QStringLiteral("周计划"), QDateTime(QDate(2025, 3, 5), QTime(8, 0)), QDate(2025, 3, 10) },
        { QStringLiteral("月计划"), QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QDate(2025, 3, 1) },
        { QStringLiteral("月计划"), QDateTime(QDate(2025, 3, 1), QTime(9, 1)), QDate(2025, 4, 1) },
        { QStringLiteral("月总结"), QDateTime(QDate(2025, 1, 31), QTime(11, 0)), QDate(2025, 2, 28) },
        { QStringLiteral("月总结"), QDateTime(QDate(2025, 1, 31), QTime(9, 0)), QDate(2025, 1, 31) },
        { QStringLiteral("月总结"), QDateTime(QDate(2024, 1, 31), QTime(11, 0)), QDate(2024, 2, 29) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.title + u' ' + c.now.toString(Qt::ISODate)).toStdString());
        const TodoSelect &entry = offeredTask(c.title);
        const std::optional<Todo> task = TodoSelect::taskFor(entry, c.now);
        // This has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE(task.has_value());
        EXPECT_EQ(QDate(task->dateYear, task->dateMonth, task->dateDay), c.expected);
        EXPECT_EQ(task->timeHour, entry.hour);
        EXPECT_EQ(task->timeMinute, entry.minute);
        // Only the date is worked out from `now`; the repeat rule must arrive exactly as the offer
        // states it.
        EXPECT_EQ(task->repeatMode, entry.todo.repeatMode);
        EXPECT_EQ(task->selectedWeeks, entry.todo.selectedWeeks);
        EXPECT_EQ(task->selectedMonths, entry.todo.selectedMonths);
        EXPECT_EQ(task->title, c.title);
        EXPECT_EQ(task->isSample, 0);
        EXPECT_EQ(task->endMode, 0);
    }
}

// Marked categories are created in list order with ids "<user>_<ms>_<random>_<key>"; unmarked
// ones and a confirm with nothing marked create nothing.
TEST_F(WelcomeSamplesTest, MarkedCategoriesAreCreatedWithTheirKeys)
{
    drive(WelcomeSamples::addCategories(markCategories({})));
    EXPECT_TRUE(rootCategories().isEmpty());

    // Set before the categories are added, since this number becomes the first part of their ids.
    setUser(123);
    drive(WelcomeSamples::addCategories(markCategories({ "work", "read", "summary" })));
    const QList<CategoryEntity> created = rootCategories();
    ASSERT_EQ(created.size(), 3);
    const QStringList keys { "work", "read", "summary" };
    const QStringList titles { "工作", "读书", "总结" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(created.at(i).title, titles.at(i));
        // The split gives four parts only while no part contains an underscore itself, so an
        // offered key with one would fail here.
        const QStringList parts = created.at(i).categoryIndexId.split(u'_');
        ASSERT_EQ(parts.size(), 4) << created.at(i).categoryIndexId.toStdString();
        EXPECT_EQ(parts.at(0), "123");
        // Equality holds only if the test clock has not moved since the categories were created.
        EXPECT_EQ(parts.at(1).toLongLong(), clock->nowMs());
        EXPECT_EQ(parts.at(2).size(), 10);
        EXPECT_EQ(parts.at(3), keys.at(i));
        EXPECT_FALSE(created.at(i).color.isEmpty());
    }
    EXPECT_EQ(intents.idsOf(QStringLiteral("category")).size(), 3);
}

// Running the welcome pages again, even twice at once, never creates an offered category or
// task a second time.
TEST_F(WelcomeSamplesTest, RepeatedFlowCreatesEachSampleOnce)
{
    // This call is not waited for before the next one starts, so both can be in progress together.
    // "work" is marked in both and must still give one row, which leaves three titles from four
    // marks.
    auto first = WelcomeSamples::addCategories(markCategories({ "work", "life" }));
    drive(WelcomeSamples::addCategories(markCategories({ "work", "health" })));
    drive(std::move(first));
    QStringList titles;
    for (const CategoryEntity &c : rootCategories()) {
        titles << c.title;
    }
    EXPECT_EQ(titles, QStringList({ "工作", "生活", "健康" }));

    auto tasksFirst = WelcomeSamples::addTasks(markTasks({ "晨读", "月总结" }));
    drive(WelcomeSamples::addTasks(markTasks({ "晨读" })));
    drive(std::move(tasksFirst));
    QStringList taskTitles;
    for (const Todo &t : tasks()) {
        taskTitles << t.title;
    }
    // Sorting takes the query's own row order out of the comparison.
    taskTitles.sort();
    EXPECT_EQ(taskTitles, QStringList({ "晨读", "月总结" }));
}

// All eight offered tasks are created as repeating tasks, each with its own rule.
TEST_F(WelcomeSamplesTest, AllEightTasksAreCreated)
{
    QStringList all;
    for (const TodoSelect &t : TodoSelect::offered()) {
        all << t.todo.title;
    }
    drive(WelcomeSamples::addTasks(markTasks(all)));
    const QList<Todo> rows = tasks();
    ASSERT_EQ(rows.size(), 8);
    for (const Todo &row : rows) {
        // The row is matched to its offer by title, so this works only while the offered titles
        // are distinct.
        const TodoSelect &entry = offeredTask(row.title);
        EXPECT_TRUE(WelcomeSamples::isSampleTaskOf(row, entry)) << row.title.toStdString();
        EXPECT_EQ(row.timeHour, entry.hour);
        EXPECT_NE(row.dateYear, 0);
    }
}

// The welcome grids' columns follow the window's width, never fewer than one.
TEST(WelcomeGridRuleTest, ColumnsFollowTheWidth)
{
    // The last two rows cover the lower limit: widths of 100 and 0 still give one column.
    const struct
    {
        double width;
        double cell;
        int columns;
    } cases[] = { { 800, WelcomeGridRule::kCategoryCell, 4 }, { 1920, WelcomeGridRule::kCategoryCell, 10 },
        { 800, WelcomeGridRule::kTaskCell, 2 }, { 1920, WelcomeGridRule::kTaskCell, 6 },
        { 800, WelcomeGridRule::kThemeCell, 5 }, { 100, WelcomeGridRule::kTaskCell, 1 },
        { 0, WelcomeGridRule::kThemeCell, 1 } };
    for (const auto &c : cases) {
        EXPECT_EQ(WelcomeGridRule::columns(c.width, c.cell), c.columns) << c.width << " / " << c.cell;
    }
    // Four cells of 185 cover 740 of the 800, so 60 stays outside the cells. The heights below
    // follow from the width alone: 150 gives 200, and 185 gives half of itself, 92.5.
    EXPECT_DOUBLE_EQ(WelcomeGridRule::cellWidth(800, 4), 185);
    EXPECT_DOUBLE_EQ(WelcomeGridRule::themeCellHeight(150), 200);
    EXPECT_DOUBLE_EQ(WelcomeGridRule::categoryCellHeight(185), 92.5);
}
