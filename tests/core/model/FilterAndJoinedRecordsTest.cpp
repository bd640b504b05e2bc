/*
 * Pins down the value behaviour of the query filters, the repeat settings, the joined records and
 * a few small record rules. Most tests build a value with designated initialisers and compare it,
 * its copy or its text form with an exact expectation; no database is involved. The repeat
 * settings are followed in both directions, from a task's stored text to number lists and back
 * into a task. The last test fixes the numbers under which sort keys are stored, which differ from
 * their positions in the enum.
 */
#include "core/model/CategoryMember.h"
#include "core/model/CategoryQueryDTO.h"
#include "core/model/CategoryWithSub.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/TagQueryDTO.h"
#include "core/model/TodoRepeatDto.h"
#include "core/model/TodoTagQueryDTO.h"
#include "core/model/TodoWithCategory.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// A filter cannot be built without its account: leaving `userId` out does not compile.
static_assert(!std::is_default_constructible_v<CoreDataQueryDTO>);
static_assert(!std::is_default_constructible_v<CategoryQueryDTO>);
static_assert(!std::is_default_constructible_v<TagQueryDTO>);
static_assert(!std::is_default_constructible_v<TodoTagQueryDTO>);

// Filters compare their lists element by element in order; equal filters hash alike.
TEST(FilterRecords, ListOrderMattersForEquality)
{
    // The same three states in reverse order make a different filter, so code that compares
    // filters must build its lists in a consistent order.
    const CategoryQueryDTO a{.userId = 1, .syncStateList = {0, 1, 100}};
    const CategoryQueryDTO b{.userId = 1, .syncStateList = {100, 1, 0}};
    EXPECT_NE(a, b);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the commas inside the braces.
    EXPECT_EQ(a, (CategoryQueryDTO{.userId = 1, .syncStateList = {0, 1, 100}}));
    EXPECT_EQ(qHash(a), qHash(CategoryQueryDTO{.userId = 1, .syncStateList = {0, 1, 100}}));

    const CoreDataQueryDTO t{.userId = 1, .orderTypeList = {CoreDataOrderType::time, CoreDataOrderType::importantLevel}};
    EXPECT_NE(t, (CoreDataQueryDTO{.userId = 1,
                                   .orderTypeList = {CoreDataOrderType::importantLevel, CoreDataOrderType::time}}));
    // The order list is identical here, so the account alone makes the two filters unequal.
    EXPECT_NE(t, (CoreDataQueryDTO{.userId = 2, .orderTypeList = t.orderTypeList}));

    const TodoRepeatDto weeks{.selectedWeeks = {1, 3}};
    EXPECT_NE(weeks, (TodoRepeatDto{.selectedWeeks = {3, 1}}));
}

// Text forms name every field in order; lists print as "[a, b]", booleans as true/false.
TEST(FilterRecords, TextForms)
{
    // A list holding one empty string prints as "[]", just like the empty lists after it. The text
    // form therefore cannot tell the two apart, although equality does.
    EXPECT_EQ((CategoryQueryDTO{.userId = 7, .parentIndexIdList = {QString()}, .syncStateList = {0, 1, 100}}).toString(),
              QStringLiteral("CategoryQueryDTO(userId: 7, parentIndexIdList: [], syncStateList: [0, 1, 100], "
                             "archiveStateList: [], topList: [], sortByTopTrend: false, isSampleList: [])"));
    const QString task = CoreDataQueryDTO{.userId = -1, .orderTypeList = {CoreDataOrderType::sortAsc}, .isSearch = true}
                             .toString();
    EXPECT_TRUE(task.startsWith(QStringLiteral("CoreDataQueryDTO(userId: -1, parentIndexIdList: [], ")));
    EXPECT_TRUE(task.contains(QStringLiteral(", orderTypeList: [CoreDataOrderType.sortAsc], ")));
    EXPECT_TRUE(task.contains(QStringLiteral(", searchText: , isSearch: true, orSubWithDate: false, ")));
    EXPECT_TRUE(task.endsWith(QStringLiteral(", repeatModeList: [])")));
    EXPECT_TRUE((TodoRepeatDto{.selectedWeeks = {1, 5}}).toString().contains(QStringLiteral(", selectedWeeks: [1, 5], ")));
    EXPECT_TRUE(TodoRepeatDto{}.toString().endsWith(QStringLiteral(", isJumpWeekends: 0)")));
}

// copyWith of the category filter replaces only what is given.
TEST(FilterRecords, CategoryFilterCopy)
{
    const CategoryQueryDTO roots{.userId = 3, .parentIndexIdList = {QString()}, .syncStateList = {0, 1, 100},
                                 .archiveStateList = {0}, .topList = {0, 1}, .isSampleList = {0}};
    // Derives a filter for children from the one for roots by changing the parent alone. Putting
    // the empty parent back two lines below must give `roots` again, which proves that the sync,
    // archive, top and sample lists were carried over.
    const CategoryQueryDTO children = roots.copyWith({.parentIndexIdList = QStringList{QStringLiteral("c1")}});
    EXPECT_EQ(children.parentIndexIdList, QStringList{QStringLiteral("c1")});
    EXPECT_EQ(children.copyWith({.parentIndexIdList = QStringList{QString()}}), roots);
    // The account is wrapped in its own type, so the plain number is reached through `value`.
    EXPECT_EQ(roots.copyWith({.userId = 4}).userId.value, 4);
}

// Repeat settings read the task's JSON day lists and write them back without spaces.
TEST(TodoRepeatDto, TaskRoundTrip)
{
    // Reading is lenient and writing is normalised. In the fourth row 32 is kept, 2.0 is read as
    // the whole number 2 and the text "x" is dropped, so "[32,2]" is written. Text that is not
    // JSON, or is empty, reads as no days and is written as "[]", so the old text is not
    // preserved. The order of days stays as stored: "[ 7, 1 ]" becomes "[7,1]".
    const struct
    {
        const char *stored;
        QList<qint64> read;
        const char *written;
    } cases[] = {
        {"[]", {}, "[]"},
        {"[1,3,5]", {1, 3, 5}, "[1,3,5]"},
        {"[ 7, 1 ]", {7, 1}, "[7,1]"},
        {"[32,2.0,\"x\"]", {32, 2}, "[32,2]"},
        {"not json", {}, "[]"},
        {"", {}, "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The months stay at "[31]" in each case, so a mix-up of the two day lists would show.
        const Todo todo{.id = 9, .title = QStringLiteral("t"), .repeatMode = 2, .selectedWeeks = QString::fromUtf8(c.stored),
                        .selectedMonths = QStringLiteral("[31]"), .repeatPeriod = 3};
        const TodoRepeatDto dto = TodoRepeatDto::fromTodo(todo);
        EXPECT_EQ(dto.selectedWeeks, c.read);
        EXPECT_EQ(dto.selectedMonths, QList<qint64>{31});
        EXPECT_EQ(dto.repeatMode, 2);
        EXPECT_EQ(dto.repeatPeriod, 3);
        const Todo back = dto.applyTo(todo);
        // Compares the whole task, so applyTo may change nothing but the spelling of the week
        // list; id and title have to survive.
        EXPECT_EQ(back, todo.copyWith({.selectedWeeks = QString::fromUtf8(c.written)}));
    }
    // Settings built from scratch overwrite the repeat fields of the target task and leave its
    // title alone. An empty list is written as "[]", not as an empty string.
    const Todo edited = TodoRepeatDto{.repeatMode = 1, .endMode = 1, .endCount = 5}.applyTo(Todo{.title = QStringLiteral("x")});
    EXPECT_EQ(edited.title, QStringLiteral("x"));
    EXPECT_EQ(edited.endCount, 5);
    EXPECT_EQ(edited.selectedWeeks, QStringLiteral("[]"));
}

// The joined record prints its parts, "null" for absent ones; a tree node starts with no children.
TEST(JoinedRecords, TextFormAndTreeNode)
{
    const TodoWithCategory bare{.todo = Todo{}};
    EXPECT_EQ(bare.toString(), QStringLiteral("TodoWithCategory{todo: ") + Todo{}.toString()
                                   + QStringLiteral(", category: null, tagList: null, trob: null}"));
    // Checked on its own because the text form above does not include this flag.
    EXPECT_FALSE(bare.hasLiveSubTodos);

    const TodoWithCategory full{.todo = Todo{},
                                .category = CategoryEntity{.title = QStringLiteral("工作")},
                                .tagList = QList<Tag>{Tag{.title = QStringLiteral("a")}, Tag{.title = QStringLiteral("b")}},
                                .trob = Trob{.trobType = 2}};
    const QString text = full.toString();
    EXPECT_TRUE(text.contains(QStringLiteral(", category: CategoryEntity(id: null, ")));
    // The match begins at the end of the first tag, which shows that both tags are printed and
    // joined by a comma.
    EXPECT_TRUE(text.contains(QStringLiteral("syncConflictState: 0), Tag(id: null, tagIndexId: , title: b, ")));
    EXPECT_TRUE(text.contains(QStringLiteral(", trob: Trob(id: null, trobIndexId: , todoIndexId: , trobType: 2, ")));
    // A tag list that is present but empty prints "[]", while an absent one prints "null" as in
    // `bare`.
    EXPECT_TRUE((TodoWithCategory{.todo = Todo{}, .tagList = QList<Tag>{}}).toString().contains(QStringLiteral(", tagList: [], ")));

    const CategoryWithSub leaf{.category = CategoryEntity{.categoryIndexId = QStringLiteral("c2")}};
    EXPECT_TRUE(leaf.subList.isEmpty());
    const CategoryWithSub root{.category = CategoryEntity{.categoryIndexId = QStringLiteral("c1")}, .subList = {leaf}};
    EXPECT_EQ(root.subList.at(0).category.categoryIndexId, QStringLiteral("c2"));
}

// A template shows its trimmed title, else its trimmed name, else "未命名模板".
TEST(RecordRules, TemplateDisplayTitle)
{
    // Text made only of spaces or tabs counts as empty, so the second row falls through to the
    // name and the last two reach the fixed text.
    const struct
    {
        const char *title;
        const char *name;
        const char *shown;
    } cases[] = {
        {" 周报 ", "旧名", "周报"},
        {"   ", " 旧名 ", "旧名"},
        {"   ", "", "未命名模板"},
        {"", "\t", "未命名模板"},
    };
    for (const auto &c : cases) {
        const CoreDataTemplate t{.name = QString::fromUtf8(c.name), .title = QString::fromUtf8(c.title)};
        EXPECT_EQ(t.displayTitle(), QString::fromUtf8(c.shown)) << c.title << "/" << c.name;
    }
}

// Only an active member (state 1) with canWrite 1 may change the category's items.
TEST(RecordRules, MemberMayWrite)
{
    const struct
    {
        qint64 state;
        qint64 canWrite;
        bool mayWrite;
    } cases[] = {{1, 1, true}, {1, 0, false}, {3, 1, false}, {0, 1, false}};
    // States 0 and 3 refuse writing even with canWrite 1, so both conditions have to hold
    // together.
    for (const auto &c : cases) {
        EXPECT_EQ((CategoryMember{.state = c.state, .canWrite = c.canWrite}).mayWrite(), c.mayWrite)
            << c.state << "/" << c.canWrite;
    }
    // An empty map decodes to the default member, and that default must not count as active.
    EXPECT_FALSE(CategoryMember::fromJson(FieldMap()).isActive());
}

// The sort keys keep their numbers (none is 2) and text forms.
TEST(StoredEnum, OrderTypeNumbers)
{
    // Joining all entries into one string makes the test fail when a key is added, removed,
    // renamed, reordered or given another number.
    QStringList seen;
    for (const auto &entry : enumEntries<CoreDataOrderType>())
        seen << QStringLiteral("%1=%2").arg(enumToString(entry.value)).arg(storedNumber(entry.value));
    EXPECT_EQ(seen.join(QLatin1Char(' ')),
              QStringLiteral("CoreDataOrderType.input=0 CoreDataOrderType.time=1 CoreDataOrderType.complete=3 "
                             "CoreDataOrderType.completeTime=4 CoreDataOrderType.deprecated=5 "
                             "CoreDataOrderType.deprecatedTime=6 CoreDataOrderType.archivedTime=7 "
                             "CoreDataOrderType.deleteTime=8 CoreDataOrderType.importantLevel=9 "
                             "CoreDataOrderType.sortAsc=10"));
    // Position and stored number are different things: `complete` is third in the list, at
    // position 2, but is stored as 3. Reading back a stored 2 must therefore give nothing, not
    // `complete`.
    EXPECT_EQ(enumPosition(CoreDataOrderType::complete), 2);
    EXPECT_EQ(enumFromStored<CoreDataOrderType>(2), std::nullopt);
}
