/*
 * Checks how two versions of a to-do are turned into labelled before and after texts, and how
 * those items are then joined into summaries. Most tests derive both versions from a bare base
 * with copyWith, so that just the fields under test differ, and send them through itemsOf or
 * onlyItem, which supply two fixed title resolvers. Highlight positions are counted in UTF-16
 * units of the preview text, not of the full content, which matters wherever a preview is cut or
 * an emoji is involved.
 */
#include "core/conflicts/TodoHistoryDiffUtil.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

using Resolver = TodoHistoryDiffUtil::TitleResolver;

// The blanks around the title are deliberate: the expected text is 清单：工作, so the title must be
// trimmed before it is shown. Any other id is unknown and reads as 清单内.
const Resolver kKnownCategories = [](const QString &id) -> std::optional<QString> {
    if (id == QLatin1String("work")) {
        return QStringLiteral(" 工作 ");
    }
    return std::nullopt;
};
// At 13 characters this title is over the limit for a parent; the location text keeps the first 10
// and adds an ellipsis.
const Resolver kKnownParents = [](const QString &id) -> std::optional<QString> {
    if (id == QLatin1String("p1")) {
        return QStringLiteral("一个非常非常长的父任务标题");
    }
    return std::nullopt;
};

// The newer version comes first, the reverse of the before and after order in the resulting items.
// Swapping the arguments swaps the two texts.
QList<TodoHistoryDiffItem> itemsOf(const Todo &newer, const Todo &older, bool creatorOnly = false)
{
    return TodoHistoryDiffUtil::buildTodoDiffItems(
        newer, older, creatorOnly, kKnownCategories, kKnownParents);
}

// The one item of a comparison that must yield exactly one.
TodoHistoryDiffItem onlyItem(const Todo &newer, const Todo &older)
{
    // A fatal ASSERT cannot be used in a function that returns a value, so a wrong count is
    // recorded and the test goes on. value(0) then yields a default item for an empty list, where
    // at(0) would be out of range.
    const QList<TodoHistoryDiffItem> items = itemsOf(newer, older);
    EXPECT_EQ(items.size(), 1);
    return items.value(0);
}

} // namespace

// Each aspect reads in words, older value before newer; equal versions have no items.
TEST(TodoHistoryDiffUtil, AspectsInWords)
{
    // With just an id set, base stands for the neutral wording of each aspect: 未指派, 无时间, 收集箱, 不重复.
    const Todo base { .todoIndexId = QStringLiteral("t") };
    EXPECT_TRUE(itemsOf(base, base).isEmpty());
    EXPECT_EQ(TodoHistoryDiffUtil::buildTodoChangeItemsTextFromItems({}), QStringLiteral("无差异"));
    EXPECT_EQ(TodoHistoryDiffUtil::buildTodoDiffTextFromItems({}), QStringLiteral("无差异"));

    // Each row changes one aspect, since onlyItem accepts a single item. Lists are normalised
    // before they are worded: monthly days [15,1,0] become 1、15, sorted and without the 0, while
    // weekday 8 stays visible as 周?. Two different values that would read the same get （旧） and
    // （新）, as with assignees 3 and 4 or the unknown categories a and b.
    const struct
    {
        const char *what;
        // Rows are written older first for reading, while onlyItem takes the newer one first.
        Todo older, newer;
        // Titles are cut at 24 units plus an ellipsis, so 30 characters shrink to 24. In a period,
        // an end without a time shows its date alone.
        QString label, before, after;
    } rows[] = {
        { "long title", base.copyWith({ .title = QString(30, u'长') }),
            base.copyWith({ .title = QStringLiteral("短") }), QStringLiteral("标题"),
            QString(24, u'长') + QStringLiteral("…"), QStringLiteral("短") },
        { "blank title", base.copyWith({ .title = QStringLiteral("a") }),
            base.copyWith({ .title = QStringLiteral("  ") }), QStringLiteral("标题"), QStringLiteral("a"),
            QStringLiteral("（空）") },
        { "assigned", base, base.copyWith({ .assignedToUserId = 3 }), QStringLiteral("指派"),
            QStringLiteral("未指派"), QStringLiteral("已指派") },
        { "reassigned", base.copyWith({ .assignedToUserId = 3 }), base.copyWith({ .assignedToUserId = 4 }),
            QStringLiteral("指派"), QStringLiteral("已指派（旧）"), QStringLiteral("已指派（新）") },
        { "time point to period", base.copyWith({ .dateYear = 2025, .dateMonth = 3, .dateDay = 7 }),
            base.copyWith({ .dateYear = 2025,
                .dateMonth = 3,
                .dateDay = 7,
                .timeHour = 9,
                .timeMinute = 5,
                .dateYear2 = 2025,
                .dateMonth2 = 3,
                .dateDay2 = 8,
                .isPeriod = 1 }),
            QStringLiteral("时间"), QStringLiteral("时间点：2025-03-07"),
            QStringLiteral("时间段：2025-03-07 09:05 ~ 2025-03-08") },
        { "date removed", base.copyWith({ .dateYear = 2025, .dateMonth = 3, .dateDay = 7, .isAllDay = 1 }),
            base, QStringLiteral("时间"), QStringLiteral("时间点：2025-03-07 全天"),
            QStringLiteral("无时间") },
        { "inbox to known category", base, base.copyWith({ .categoryIndexId = QStringLiteral("work") }),
            QStringLiteral("位置"), QStringLiteral("清单：收集箱"), QStringLiteral("清单：工作") },
        { "between unknown categories", base.copyWith({ .categoryIndexId = QStringLiteral("a") }),
            base.copyWith({ .categoryIndexId = QStringLiteral("b") }), QStringLiteral("位置"),
            QStringLiteral("清单：清单内（旧）"), QStringLiteral("清单：清单内（新）") },
        { "parent and series", base.copyWith({ .groupIndexId = QStringLiteral("g") }),
            base.copyWith({ .parentIndexId = QStringLiteral("p1") }), QStringLiteral("位置"),
            QStringLiteral("父任务：无 · 循环：已加入"),
            QStringLiteral("父任务：一个非常非常长的父任… · 循环：无") },
        { "importance", base, base.copyWith({ .importantLevel = 2 }), QStringLiteral("重要"),
            QStringLiteral("不重要"), QStringLiteral("非常重要") },
        { "weekly repeat", base,
            base.copyWith({ .repeatMode = 2,
                .endMode = 1,
                .endCount = 10,
                .number = 2,
                .selectedWeeks = QStringLiteral("[1,3]") }),
            QStringLiteral("重复"), QStringLiteral("不重复"), QStringLiteral("每2周 · 周一、周三 · 共10次") },
        { "odd weekday", base, base.copyWith({ .repeatMode = 2, .selectedWeeks = QStringLiteral("[8]") }),
            QStringLiteral("重复"), QStringLiteral("不重复"), QStringLiteral("每周 · 周? · 永久") },
        { "monthly days", base,
            base.copyWith({ .repeatMode = 3, .endMode = 2, .selectedMonths = QStringLiteral("[15,1,0]") }),
            QStringLiteral("重复"), QStringLiteral("不重复"),
            QStringLiteral("每月 · 每月1、15日 · 按日期结束") },
        { "reminders", base.copyWith({ .todoNoticeList = QStringLiteral("x") }),
            base.copyWith({ .todoNoticeList = QStringLiteral("[]") }), QStringLiteral("提醒"),
            QStringLiteral("有提醒"), QStringLiteral("无提醒") },
        { "state", base, base.copyWith({ .archived = 1 }), QStringLiteral("状态"),
            QStringLiteral("未归档 · 未废弃"), QStringLiteral("已归档 · 未废弃") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const TodoHistoryDiffItem item = onlyItem(row.newer, row.older);
        EXPECT_EQ(item.label, row.label);
        EXPECT_EQ(item.before, row.before);
        EXPECT_EQ(item.after, row.after);
        // Spans belong to the content preview; the aspects in this table carry none.
        EXPECT_FALSE(item.beforeHighlightStart);
    }
    // Ids that differ only in surrounding blanks are no move.
    EXPECT_TRUE(itemsOf(base.copyWith({ .categoryIndexId = QStringLiteral(" a") }),
        base.copyWith({ .categoryIndexId = QStringLiteral("a") }))
                    .isEmpty());
}

// The content preview shows the changed part with context and marks its span on each side.
TEST(TodoHistoryDiffUtil, ContentPreviewWithSpans)
{
    const Todo base { .todoIndexId = QStringLiteral("t") };
    const auto content = [&base](const QString &text) { return base.copyWith({ .content = text }); };

    // The common prefix ab and suffix c leave X as the change. Ends are exclusive, so the newer
    // side is marked 2 to 3, and the older side gets the empty span 2 to 2 where X went in.
    TodoHistoryDiffItem item = onlyItem(content(QStringLiteral("abXc")), content(QStringLiteral("abc")));
    EXPECT_EQ(item.before, QStringLiteral("abc"));
    EXPECT_EQ(item.beforeHighlightStart, 2);
    EXPECT_EQ(item.beforeHighlightEnd, 2);
    EXPECT_EQ(item.after, QStringLiteral("abXc"));
    EXPECT_EQ(item.afterHighlightStart, 2);
    EXPECT_EQ(item.afterHighlightEnd, 3);

    // （空） is a placeholder and not content, so that side has no span, while all five characters of
    // hello are marked on the other.
    item = onlyItem(content(QStringLiteral("hello")), content(QString()));
    EXPECT_EQ(item.before, QStringLiteral("（空）"));
    EXPECT_FALSE(item.beforeHighlightStart);
    EXPECT_EQ(item.afterHighlightStart, 0);
    EXPECT_EQ(item.afterHighlightEnd, 5);

    // 500 characters with a single change at index 250, long enough for the preview to be cut on
    // both sides.
    const QString older = QString(250, u'a') + QLatin1Char('b') + QString(249, u'a');
    const QString newer = QString(250, u'a') + QLatin1Char('c') + QString(249, u'a');
    item = onlyItem(content(newer), content(older));
    const QString context(28, u'a');
    EXPECT_EQ(item.before, QStringLiteral("…") + context + QLatin1Char('b') + context + QStringLiteral("…"));
    EXPECT_EQ(item.after, QStringLiteral("…") + context + QLatin1Char('c') + context + QStringLiteral("…"));
    // Positions include the leading ellipsis: 1 for it plus 28 characters of context puts the
    // changed character at 29, and the exclusive end at 30.
    EXPECT_EQ(item.beforeHighlightStart, 29);
    EXPECT_EQ(item.afterHighlightEnd, 30);

    // A rich-text document reads as its text, embeds as ⧉.
    EXPECT_EQ(TodoHistoryDiffUtil::richTextJsonToPlainText(
                  QStringLiteral(R"([{"insert":{"image":"https://x/a.png"}},{"insert":"a\n"},7])")),
        QStringLiteral("⧉a\n"));
    // Text that is not a rich-text document comes back unchanged, blanks included. In the document
    // above, the entry 7 is no object and is skipped.
    EXPECT_EQ(
        TodoHistoryDiffUtil::richTextJsonToPlainText(QStringLiteral(" plain ")), QStringLiteral(" plain "));
}

// Cuts and spans keep whole characters: an emoji at a cut or sharing half of its pair with the
// other version is never split.
TEST(TodoHistoryDiffUtil, CutsKeepSurrogatePairsWhole)
{
    const Todo base { .todoIndexId = QStringLiteral("t") };
    // The emoji takes units 23 and 24, so a cut after 24 units would keep half of it. The cut
    // moves back to 23 instead.
    const QString title = QString(23, u'x') + QStringLiteral("😀尾巴");
    const TodoHistoryDiffItem titled = onlyItem(base.copyWith({ .title = title }), base);
    EXPECT_EQ(titled.after, QString(23, u'x') + QStringLiteral("…"));

    // Both emoji begin with the same high surrogate, so comparing unit by unit would mark only 2
    // to 3. The span has to widen to 1 to 3 to cover the whole character.
    const TodoHistoryDiffItem content = onlyItem(base.copyWith({ .content = QStringLiteral("a😁b") }),
        base.copyWith({ .content = QStringLiteral("a😀b") }));
    EXPECT_EQ(content.beforeHighlightStart, 1);
    EXPECT_EQ(content.beforeHighlightEnd, 3);
    EXPECT_EQ(content.afterHighlightStart, 1);
    EXPECT_EQ(content.afterHighlightEnd, 3);
}

// Attachments list what went and what came; summaries name up to three aspects and the
// creator-only assignment.
TEST(TodoHistoryDiffUtil, AttachmentsAndSummaries)
{
    const Todo base { .todoIndexId = QStringLiteral("t") };
    // The lists go from a, b to b, c. The shared b is left out; before counts what was removed and
    // after what was added.
    const TodoHistoryDiffItem images
        = onlyItem(base.copyWith({ .subImages = QStringLiteral(R"(["b","c"])") }),
            base.copyWith({ .subImages = QStringLiteral(R"(["a","b"])") }));
    EXPECT_EQ(images.label, QStringLiteral("附件"));
    EXPECT_EQ(images.before, QStringLiteral("移除1张"));
    EXPECT_EQ(images.after, QStringLiteral("新增1张"));
    EXPECT_EQ(images.removedImages, QStringList { QStringLiteral("a") });
    EXPECT_EQ(images.addedImages, QStringList { QStringLiteral("c") });

    // Five aspects change here. Their order in this initializer follows the struct's declaration
    // and says nothing about item order: the assignment, set last, comes first in the result.
    const Todo changed = base.copyWith({ .importantLevel = 1,
        .title = QStringLiteral("新"),
        .content = QStringLiteral("x"),
        .dateYear = 2025,
        .dateMonth = 1,
        .dateDay = 2,
        .assignedToUserId = 9 });
    const QList<TodoHistoryDiffItem> five = itemsOf(changed, base, true);
    // Fatal on purpose, because first() below needs a list that is not empty.
    ASSERT_EQ(five.size(), 5);
    EXPECT_TRUE(five.first().creatorOnly);
    // Five items exceed the three that are named, so 等 follows the third and the total still
    // counts all five. The two-item slice below names both and has no 等.
    EXPECT_EQ(TodoHistoryDiffUtil::buildTodoChangeItemsTextFromItems(five),
        QStringLiteral("变更项：指派(仅创建者)、标题、内容等（共5项）"));
    EXPECT_EQ(TodoHistoryDiffUtil::buildTodoDiffTextFromItems(five.mid(1, 2)),
        QStringLiteral("将变更：标题、内容（共2项）"));
    // The assignment is still listed first, but without the flag.
    EXPECT_FALSE(itemsOf(changed, base, false).first().creatorOnly);
}
