/*
 * Pins down the wording of history cards and the way versions are paired for comparison. The time,
 * actor and device tests call static helpers directly, with the current time passed in so that
 * results do not depend on the clock. The comparison test makes records with recordOf, feeds them
 * newest first to build along with the current item, and then queries title maps made from the
 * same records.
 */
#include "core/conflicts/TodoHistoryCard.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// The absolute texts below hold only where local time is UTC+8, which is why time 0 is expected as
// 08:00.
constexpr qint64 kNow = 1741312800000; // 2025-03-07 10:00 in Shanghai

TodoHistoryRecord recordOf(
    qint64 version, QJsonObject snapshot, QString categoryTitle = {}, QString parentTitle = {})
{
    TodoHistoryRecord record;
    record.version = version;
    record.snapshot = std::move(snapshot);
    record.categoryTitle = std::move(categoryTitle);
    record.parentTitle = std::move(parentTitle);
    return record;
}

} // namespace

// Times read as the list setting asks: absolute, relative (absolute when there is none), or both.
TEST(TodoHistoryCard, TimeTexts)
{
    // Partial units are dropped: 90000 ms is 1.5 minutes and reads as 1分钟前. Under a minute there
    // is no number, just 刚刚 for the past and 马上 for the future.
    const struct
    {
        qint64 time, mode;
        QString expected;
    } rows[] = {
        { kNow - 90000, 2, QStringLiteral("1分钟前") },
        { kNow - 30000, 2, QStringLiteral("刚刚") },
        { kNow + 30000, 2, QStringLiteral("马上") },
        { kNow + 7200000, 2, QStringLiteral("2小时后") },
        { kNow - 3 * 86400000LL, 2, QStringLiteral("3天前") },
        { 0, 2, QStringLiteral("1970-01-01 08:00") },
        { kNow - 3 * 3600000, 3, QStringLiteral("2025-03-07 07:00（3小时前）") },
        { kNow, 0, QStringLiteral("2025-03-07 10:00") },
        { kNow, 1, QStringLiteral("2025-03-07 10:00") },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(TodoHistoryCard::formatTime(row.time, row.mode, kNow), row.expected) << row.time;
    }
}

// Who saved a version and from which device.
TEST(TodoHistoryCard, ActorAndDevice)
{
    // One record is filled step by step, so each expectation builds on the fields set before it;
    // the name, once trimmed, wins over id 42.
    TodoHistoryRecord record;
    EXPECT_EQ(TodoHistoryCard::actorLabelOf(record), QStringLiteral("未知用户"));
    record.actorUserId = 42;
    EXPECT_EQ(TodoHistoryCard::actorLabelOf(record), QStringLiteral("用户42"));
    record.actorDisplayName = QStringLiteral(" 小王 ");
    EXPECT_EQ(TodoHistoryCard::actorLabelOf(record), QStringLiteral("小王"));

    record.deviceType = 1;
    record.brand = QStringLiteral("Xiaomi");
    EXPECT_EQ(TodoHistoryCard::buildDeviceInfo(record), QStringLiteral("via Android · Xiaomi"));
    record.brand.clear();
    EXPECT_EQ(TodoHistoryCard::buildDeviceInfo(record), QStringLiteral("via Android"));
    EXPECT_EQ(TodoHistoryCard::deviceLabel(9), QStringLiteral("未知设备"));
    EXPECT_EQ(TodoHistoryCard::displayTypeLabel(3), QStringLiteral("笔记"));
    EXPECT_EQ(TodoHistoryCard::displayTypeLabel(0), QStringLiteral("未知"));
}

// Each card compares its version with the next older one, both completed from the current
// item; the oldest card is the first version. Titles of categories come from the oldest version
// naming them.
TEST(TodoHistoryCard, CardsCompareNeighbouringVersions)
{
    // No snapshot below holds content, so both sides take it from this item and it never counts as
    // a change.
    const Todo item { .todoIndexId = QStringLiteral("t"),
        .categoryIndexId = QStringLiteral("c2"),
        .title = QStringLiteral("现在"),
        .content = QStringLiteral("不变") };
    const QList<TodoHistoryRecord> records {
        recordOf(3, { { "title", "三" }, { "categoryIndexId", "c2" } }, QStringLiteral("新清单")),
        recordOf(2, { { "title", "二" }, { "categoryIndexId", "c1" } }, QStringLiteral("旧清单名")),
        recordOf(1, { { "title", "二" }, { "categoryIndexId", "c1" } }, QStringLiteral("最早清单名")),
    };
    // Only version 3 gets an actor, equal to the viewer id 5 given to build.
    QList<TodoHistoryRecord> withActor = records;
    withActor[0].actorUserId = 5;
    const QList<TodoHistoryCard> cards = TodoHistoryCard::build(item, withActor, 5, 0, kNow);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(cards[0].actorIsViewer);
    EXPECT_FALSE(cards[1].actorIsViewer);
    EXPECT_EQ(cards[0].summary, QStringLiteral("变更项：标题、位置（共2项）"));
    // Version 2 itself carries 旧清单名 for c1, but version 1 is older and names c1 too, so its title
    // is shown.
    EXPECT_EQ(cards[0].items.at(1).before, QStringLiteral("清单：最早清单名"));
    EXPECT_EQ(cards[0].items.at(1).after, QStringLiteral("清单：新清单"));
    // Versions 2 and 1 differ only in the stored category title; their ids match, so nothing
    // changed.
    EXPECT_EQ(cards[1].summary, QStringLiteral("无差异"));
    EXPECT_TRUE(cards[1].items.isEmpty());
    EXPECT_EQ(cards[2].summary, QStringLiteral("初始版本"));

    const TodoHistoryTitleMaps maps = TodoHistoryTitleMaps::fromRecords(records);
    EXPECT_EQ(maps.resolveCategoryTitle(QStringLiteral(" c1 ")), QStringLiteral("最早清单名"));
    EXPECT_EQ(maps.resolveCategoryTitle(QStringLiteral("c9")), std::nullopt);
}
