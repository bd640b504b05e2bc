#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/lists/ListState.h"
#include "core/lists/TodoSettingNotifier.h"

#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>

namespace tarnwick::test {
namespace {

// Each test starts with an empty settings file of its own; `restart` closes and reopens it with
// a fresh provider container, as a new start of the application would.
class ListSettingsTest : public ::testing::Test
{
protected:
    // A fatal failure here, in open() too, makes gtest skip the test body, so no test dereferences
    // a null `m_container`.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        open();
    }
    void TearDown() override
    {
        // The providers go before the store they read from. The flush has to happen here because
        // `m_dir` deletes its directory when the fixture is destroyed, after TearDown.
        m_container.reset();
        SpUtil::flush();
        SpUtil::resetForTests();
    }
    void open(const QString &file = QStringLiteral("settings.json"))
    {
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(file))), nullptr);
        // make_unique runs before the old pointer is released, so callers reset `m_container`
        // first; otherwise two scoped containers would exist at once.
        m_container = std::make_unique<ScopedProviderContainer>();
    }
    void restart()
    {
        m_container.reset();
        // Must precede open(), which resets the store: a write still pending could otherwise miss
        // the file that is read back.
        SpUtil::flush();
        open();
    }
    ProviderContainer &c() { return m_container->container(); }

    using Stored = std::variant<qint64, QString>;
    // Picks the typed setter from the alternative held and waits for the write, so the value is in
    // place when the caller goes on to load().
    static void put(const QString &key, const Stored &value)
    {
        if (std::holds_alternative<qint64>(value)) {
            QCoro::waitFor(SpUtil::putInt(key, std::get<qint64>(value)));
        } else {
            QCoro::waitFor(SpUtil::putString(key, std::get<QString>(value)));
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedProviderContainer> m_container;
};

// An empty store loads the defaults and gains exactly the four keys a first start writes.
TEST_F(ListSettingsTest, FirstStartDefaults)
{
    // load() itself does the writing that the checks below look for; no setter is called in this
    // test.
    EXPECT_EQ(TodoSettingNotifier::load(), TodoSetting {});
    SpUtil::flush();
    // The fallbacks -9 and "?" differ from the expected values, so a key that was not written
    // shows up as a mismatch.
    EXPECT_EQ(SpUtil::getInt("todo_order_type", -9), 1);
    EXPECT_EQ(SpUtil::getInt("quadrant_order_type", -9), 1);
    EXPECT_EQ(SpUtil::getString("quadrant_important_levels", "?"), "1,2");
    EXPECT_EQ(SpUtil::getInt("quadrant_urgent_days", -9), 3);
    for (const char *key : { "note_order_type", "todo_important_top", "todo_show_complete", "todo_show_deprecated",
             "todo_time_display_mode", "sub_todo_flatten" }) {
        // contains() returns an optional; no answer counts as present and fails the check.
        EXPECT_FALSE(SpUtil::contains(QString::fromLatin1(key)).value_or(true)) << key;
    }
}

// Stored values out of range are repaired in memory; older settings are migrated once.
TEST_F(ListSettingsTest, LoadRepairAndMigrationTable)
{
    // `expected` holds only the differences from the defaults, so `{}` means that load() must
    // return plain defaults. `written` is a key to inspect after loading. Where it repeats the bad
    // input, as with task order 9, it shows that the repair did not overwrite the store; nullopt
    // skips the check.
    struct Case
    {
        const char *name;
        QList<std::pair<QString, Stored>> stored;
        TodoSetting::Changes expected;
        std::optional<std::pair<QString, Stored>> written = std::nullopt;
    };
    // In the first row, " 2 ,x,2,0,5" is trimmed, x and 5 are dropped, the second 2 is merged, and
    // the result is in ascending order: {0, 2}. For the legacy urgent days, a custom value of 10
    // wins over 7, a custom value of 0 gives way to 7, and choice 4 becomes 14.
    const QList<Case> cases {
        { "levels with blanks, junk, repeats and out of range",
            { { "quadrant_important_levels", QString(" 2 ,x,2,0,5") } }, { .quadrantImportantLevels = QList<qint64> { 0, 2 } } },
        { "levels without any level", { { "quadrant_important_levels", QString("x") } }, {} },
        { "empty levels", { { "quadrant_important_levels", QString("") } }, {} },
        { "legacy levels", { { "quadrant_1_important_level_levels", QString("2") } },
            { .quadrantImportantLevels = QList<qint64> { 2 } }, std::pair<QString, Stored> { "quadrant_important_levels", QString("2") } },
        { "legacy custom urgent days",
            { { "quadrant_1_urgent_days", qint64(7) }, { "quadrant_1_custom_days", qint64(10) } },
            { .quadrantUrgentDays = 10 }, std::pair<QString, Stored> { "quadrant_urgent_days", qint64(10) } },
        { "legacy custom urgent days of 0",
            { { "quadrant_1_urgent_days", qint64(7) }, { "quadrant_1_custom_days", qint64(0) } }, { .quadrantUrgentDays = 7 } },
        { "legacy choice 4", { { "quadrant_1_urgent_days", qint64(4) } }, { .quadrantUrgentDays = 14 } },
        { "urgent days 0", { { "quadrant_urgent_days", qint64(0) } }, {},
            std::pair<QString, Stored> { "quadrant_urgent_days", qint64(0) } },
        { "task order 9", { { "todo_order_type", qint64(9) } }, {}, std::pair<QString, Stored> { "todo_order_type", qint64(9) } },
        { "quadrant order 2", { { "quadrant_order_type", qint64(2) } }, {} },
        { "note order 9 kept", { { "note_order_type", qint64(9) } }, { .noteOrderType = 9 } },
        { "display mode 7", { { "todo_time_display_mode", qint64(7) } }, {} },
    };
    // Inside this loop `c` is the table row and hides the fixture's c().
    for (const Case &c : cases) {
        m_container.reset();
        // The case name becomes the file name, which gives every row an empty store; names must
        // therefore be unique and valid in a path.
        open(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        for (const auto &[key, value] : c.stored) {
            put(key, value);
        }
        EXPECT_EQ(TodoSettingNotifier::load(), TodoSetting {}.copyWith(c.expected)) << c.name;
        if (c.written) {
            const auto &[key, value] = *c.written;
            if (std::holds_alternative<qint64>(value)) {
                EXPECT_EQ(SpUtil::getInt(key, -99), std::get<qint64>(value)) << c.name;
            } else {
                EXPECT_EQ(SpUtil::getString(key, "?"), std::get<QString>(value)) << c.name;
            }
        }
    }
}

// Setters change the value at once and store it; rejected arguments change nothing.
TEST_F(ListSettingsTest, SettersAndTheirRules)
{
    // `n` belongs to the current container and dangles after restart(), so the later checks read
    // the provider again.
    TodoSettingNotifier &n = c().read(todoSettingProvider);
    // The repeated 2 is held once and 7 is out of range, leaving {2}. The next two calls leave no
    // valid level at all, so {2} stays.
    n.saveQuadrantImportantLevels({ 2, 2, 7 });
    EXPECT_EQ(n.value().quadrantImportantLevels, QList<qint64> { 2 });
    n.saveQuadrantImportantLevels({ 7 });
    n.saveQuadrantImportantLevels({});
    n.saveQuadrantUrgentDays(0);
    n.saveTimeDisplayMode(5);
    n.saveOrderType(4);
    n.saveShowComplete(false);
    EXPECT_EQ(n.value().quadrantImportantLevels, QList<qint64> { 2 });
    EXPECT_EQ(n.value().quadrantUrgentDays, 3);
    restart();
    EXPECT_EQ(SpUtil::getString("quadrant_important_levels", "?"), "2");
    // With a fallback of -1, a 0 here is a stored value. load() leaves this key out on a first
    // start, so it was written by a setter call above.
    EXPECT_EQ(SpUtil::getInt("todo_time_display_mode", -1), 0);
    const TodoSetting loaded = c().read(todoSettingProvider).value();
    EXPECT_EQ(loaded.orderType, 4);
    EXPECT_FALSE(loaded.showComplete);
    EXPECT_EQ(loaded.quadrantImportantLevels, QList<qint64> { 2 });
}

// A fresh installation's view states, and every state restored after a restart.
TEST_F(ListSettingsTest, ViewStatesPersisted)
{
    EXPECT_TRUE(c().read(showSliderProvider).value());
    EXPECT_EQ(c().read(taskShowModeProvider).value(), 0);
    EXPECT_EQ(c().read(currentTimeSelectedProvider).value(), "today");
    EXPECT_FALSE(c().read(tagExpandedProvider).value());
    EXPECT_FALSE(c().read(sharedToMeExpandedProvider).value());
    EXPECT_FALSE(c().read(mySharedExpandedProvider).value());
    EXPECT_EQ(c().read(listTabIndexProvider).value(), 0);
    // Expansion is held per title: `of` selects the state for one group key, and a group never
    // touched counts as expanded.
    EXPECT_TRUE(c().read(titleExpandedProvider).of("task_group_title_today").value());

    c().read(showSliderProvider).setShow(false);
    c().read(taskShowModeProvider).setMode(1);
    c().read(currentTimeSelectedProvider).setTime(CurrentShowTime::nextWeek);
    c().read(tagExpandedProvider).toggle();
    c().read(sharedToMeExpandedProvider).set(true);
    c().read(mySharedExpandedProvider).set(true);
    c().read(listTabIndexProvider).setTabIndex(1);
    // Index 5 is refused, so the tab set just before, 1, is the one expected after the restart.
    c().read(listTabIndexProvider).setTabIndex(5);
    c().read(titleExpandedProvider).of("task_group_title_completed").setValue(false);
    // The tab also switched the entry panel to memos.
    EXPECT_EQ(c().read(inputModeProvider).value(), 2);

    restart();
    EXPECT_FALSE(c().read(showSliderProvider).value());
    EXPECT_EQ(c().read(taskShowModeProvider).value(), 1);
    EXPECT_EQ(c().read(currentTimeSelectedProvider).value(), "nextWeek");
    EXPECT_TRUE(c().read(tagExpandedProvider).value());
    EXPECT_TRUE(c().read(sharedToMeExpandedProvider).value());
    EXPECT_TRUE(c().read(mySharedExpandedProvider).value());
    EXPECT_EQ(c().read(listTabIndexProvider).value(), 1);
    EXPECT_EQ(c().read(inputModeProvider).value(), 2);
    // The raw key is a fixed prefix followed by the group title. The fallback is true, so false
    // can only come from the store.
    EXPECT_FALSE(SpUtil::getBool("title_expanded_state_task_group_title_completed", true));
    EXPECT_FALSE(c().read(titleExpandedProvider).of("task_group_title_completed").value());
    EXPECT_TRUE(c().read(titleExpandedProvider).of("task_group_title_today").value());

    // The toggle starts from the restored true. False after another restart shows that the stored
    // true was really replaced, not just changed in memory.
    c().read(tagExpandedProvider).toggle();
    restart();
    EXPECT_FALSE(c().read(tagExpandedProvider).value());
}

} // namespace
} // namespace tarnwick::test
