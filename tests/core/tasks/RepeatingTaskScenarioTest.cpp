/*
 * Plays one user's path from typing a tagged weekly task to completing it three times. Each round
 * reads the open occurrence with its tags, completes it and goes on with the row that this
 * created. The series is then checked as a whole: dates, numbers, owners, tag links and queued
 * uploads.
 */
#include "TaskTestSupport.h"

#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/NextRepeatDates.h"

#include <QSet>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class RepeatingTaskScenarioTest : public TaskDbTest
{
};
} // namespace

// A tagged weekly task completed three times leaves a series of four rows, each linked to both tags.
TEST_F(RepeatingTaskScenarioTest, CompleteATaggedSeriesThreeTimes)
{
    setUser(21);
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    // The Friday is itself one of the chosen weekdays [1,3,5], so the series goes on with Monday
    // the 10th, Wednesday the 12th and Friday the 14th.
    const Todo typed{.title = QStringLiteral("健身"),
                     .dateYear = 2025, .dateMonth = 3, .dateDay = 7, // a Friday
                     .timeHour = 19, .timeMinute = 0,
                     .repeatMode = 2,
                     .selectedWeeks = QStringLiteral("[1,3,5]")};
    const QString firstId = drive(ops.insertWithTagStringList(typed, {QStringLiteral("运动"), QStringLiteral("健康")}));

    QString openId = firstId;
    for (int round = 0; round < 3; ++round) {
        // One day per round brings the clock only to 10 March, while the series reaches the 14th:
        // dates follow the rule, not the day of completion.
        clock->advance(24 * 3600 * 1000);
        const std::optional<TodoWithCategory> open = drive(CoreDataService::instance().queryTodoWithCategory(openId));
        ASSERT_TRUE(open);
        ASSERT_EQ(open->tagList.value_or(QList<Tag>()).size(), 2);
        drive(ops.completeTask(*open, true));
        const QList<Todo> rows = series(firstId);
        ASSERT_EQ(rows.size(), round + 2);
        // The series is sorted by date, oldest first, so the last row is the one just created.
        openId = rows.last().todoIndexId;
    }

    const QList<Todo> rows = series(firstId);
    const QDate expected[] = {{2025, 3, 7}, {2025, 3, 10}, {2025, 3, 12}, {2025, 3, 14}};
    // Four rows with two links each must give eight distinct link ids but two tag ids: links are
    // made anew, tags are reused.
    QSet<QString> linkIds;
    QSet<QString> tagIds;
    for (int i = 0; i < rows.size(); ++i) {
        const Todo &row = rows.at(i);
        EXPECT_EQ(QDate(row.dateYear, row.dateMonth, row.dateDay), expected[i]);
        EXPECT_EQ(row.number, i + 1);
        EXPECT_EQ(row.groupIndexId, firstId);
        EXPECT_EQ(std::tuple(row.userId, row.ownerId, row.timeHour), std::tuple(21, 21, 19));
        const bool last = i == rows.size() - 1;
        EXPECT_EQ(row.complete, last ? 0 : 1);
        EXPECT_EQ(row.repeatMode, last ? 2 : 0);
        // Completed rows keep their ten dates, although their repeat mode is cleared.
        EXPECT_EQ(NextRepeatDates::count(row.nextRepeatDates), 10);
        const QList<TodoTag> links = linksOf(row.todoIndexId, 21);
        ASSERT_EQ(links.size(), 2);
        for (const TodoTag &link : links) {
            EXPECT_EQ(std::tuple(link.syncState, link.userId), std::tuple(0, 21));
            linkIds.insert(link.todoTagIndexId);
            tagIds.insert(link.tagIndexId);
        }
    }
    EXPECT_EQ(linkIds.size(), 8);
    EXPECT_EQ(tagIds.size(), 2);
    const TagQueryDTO tags{.userId = 21};
    EXPECT_EQ(drive(TagDao::instance().getTagList(tags)).size(), 2);
    // The last occurrence's precomputed dates continue the pattern from its own date.
    EXPECT_TRUE(rows.last().nextRepeatDates.startsWith(QStringLiteral("[\"2025-03-17\",\"2025-03-19\",\"2025-03-21\"")));
    // Every completion queued the completed row; the new rows wait with state 0 for the upload run.
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")),
              (QStringList{firstId, rows.at(0).todoIndexId, rows.at(1).todoIndexId, rows.at(2).todoIndexId}));
    EXPECT_EQ(rows.last().syncState, 0);
}
