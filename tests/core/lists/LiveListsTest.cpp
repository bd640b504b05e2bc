#include "ListRowsSupport.h"

#include "core/account/UserInfo.h"
#include "core/calendar/CurrentDayStream.h"
#include "core/lists/ListRows.h"
#include "core/lists/ListState.h"
#include "core/lists/StatusLists.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TaskQuadrantStream.h"
#include "core/lists/TodoSettingNotifier.h"

#include "core/tasks/TaskTestSupport.h"

#include <QPointer>

#include <time.h>

namespace tarnwick::test {
namespace {

// Switches the process's local time zone for one scope.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone)
        : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

Todo task(const QString &id, QDate date = {}, qint64 userId = -1)
{
    Todo t { .todoIndexId = id, .generateTime = 1, .title = id, .syncState = 1, .userId = userId, .type = 1 };
    if (date.isValid()) {
        t.dateYear = date.year();
        t.dateMonth = date.month();
        t.dateDay = date.day();
    }
    return t;
}

// A task database with a settings file of its own, so the settings a test changes do not reach
// the next one.
class LiveListsTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(QStringLiteral("lists-settings.json")))), nullptr);
        setUser(-1);
    }
    void TearDown() override
    {
        TaskDbTest::TearDown();
        SpUtil::resetForTests();
    }

    ProviderContainer &c() { return m_container.container(); }

    // Waits for the stream's next value after its `builds()` reached `builds`.
    template <typename Stream> QStringList groupsOf(Stream &stream, int builds)
    {
        EXPECT_TRUE(processEventsUntil([&] { return stream.builds() >= builds && stream.value().has_value(); }));
        return stream.value() ? describe(*stream.value()) : QStringList { "<no value>" };
    }
    void signIn(qint64 userId)
    {
        UserInfo info = c().read(userInfoProvider).value();
        info.userId = userId;
        c().read(userInfoProvider).set(info);
    }
};

// The grouped list follows the rows live, regroups at midnight without any write, and starts
// afresh for another signed-in user.
TEST_F(LiveListsTest, TaskListRegroupsAtMidnightAndFollowsTheUser)
{
    clock->jumpTo(QDateTime(QDate(2025, 3, 7), QTime(23, 59)));
    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
    put(task("yesterday", QDate(2025, 3, 6)));
    put(task("today", QDate(2025, 3, 7)));
    put(task("tomorrow", QDate(2025, 3, 8)));
    put(task("nextMonday", QDate(2025, 3, 10)));
    put(task("undated"));
    put(task("other", QDate(2025, 3, 7), 8));
    Todo child = task("datedChild", QDate(2025, 3, 20));
    child.parentIndexId = "today";
    put(child);
    Todo undatedChild = task("undatedChild");
    undatedChild.parentIndexId = "today";
    put(undatedChild);

    TaskListStream &list = c().read(taskListStreamProvider);
    EXPECT_EQ(groupsOf(list, 1),
        (QStringList { "expired: yesterday", "today: today", "tomorrow: tomorrow", "next_week: nextMonday",
            "future: datedChild", "no_date: undated" }));

    clock->advance(2 * 60 * 1000);
    EXPECT_EQ(groupsOf(list, 2),
        (QStringList { "expired: yesterday today", "today: tomorrow", "next_week: nextMonday", "future: datedChild",
            "no_date: undated" }));

    // A write reaches the list through the live query, without a rebuild.
    drive(CoreDataDao::instance().insert(task("new", QDate(2025, 3, 8)), true));
    EXPECT_TRUE(processEventsUntil(
        [&] { return describe(list.value().value_or(QList<TodoListGroup> {})).contains("today: new tomorrow"); }));
    EXPECT_EQ(list.builds(), 2);

    // Quadrant 3 (urgent, not important) holds the dated rows of the list, quadrant 4 the rest.
    TaskQuadrantStream &urgent = c().read(taskQuadrantStreamProvider).of(3);
    EXPECT_EQ(titlesOf(urgent.value().value_or(QList<TodoWithCategory> {})).size(), 5);
    TaskQuadrantStream &none = c().read(taskQuadrantStreamProvider).of(5);
    EXPECT_TRUE(none.value().has_value() && none.value()->isEmpty());

    signIn(8);
    EXPECT_EQ(groupsOf(list, 3), QStringList { "expired: other" });
}

// In a zone with daylight saving, the day of 25 hours still has exactly one tomorrow, and the
// list regroups at the real midnight, not 24 hours after the last one.
TEST_F(LiveListsTest, TaskListAcrossADaylightSavingChange)
{
    ScopedTimeZone zone("Europe/Berlin");
    clock->jumpTo(QDateTime(QDate(2025, 10, 25), QTime(23, 30)));
    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
    put(task("sat", QDate(2025, 10, 25)));
    put(task("sun", QDate(2025, 10, 26)));
    put(task("mon", QDate(2025, 10, 27)));
    Todo doneLate = task("doneLate", QDate(2025, 10, 26));
    doneLate.complete = 1;
    doneLate.completeTime = QDateTime(QDate(2025, 10, 25), QTime(23, 50)).toMSecsSinceEpoch();
    put(doneLate);
    Todo doneEarly = task("doneEarly", QDate(2025, 10, 26));
    doneEarly.complete = 1;
    doneEarly.completeTime = QDateTime(QDate(2025, 10, 26), QTime(0, 20)).toMSecsSinceEpoch();
    put(doneEarly);

    TaskListStream &list = c().read(taskListStreamProvider);
    const QStringList completed { "completed: doneEarly doneLate" };
    EXPECT_EQ(groupsOf(list, 1), QStringList({ "today: sat", "tomorrow: sun", "next_week: mon" }) + completed);

    clock->advance(60 * 60 * 1000); // 00:30 on the 25-hour Sunday
    EXPECT_EQ(groupsOf(list, 2), QStringList({ "expired: sat", "today: sun", "tomorrow: mon" }) + completed);

    clock->advance(24 * 60 * 60 * 1000); // 23:30, still Sunday
    QCoreApplication::processEvents();
    EXPECT_EQ(list.builds(), 2);
    EXPECT_EQ(c().read(currentDayStreamProvider).current(), QDate(2025, 10, 26));

    // Today's window keeps what was completed since the (shifted) midnight only.
    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::time);
    EXPECT_EQ(groupsOf(list, 3), QStringList({ "expired: sat", "today: sun", "completed: doneEarly" }));

    clock->advance(60 * 60 * 1000); // 00:30 on Monday
    EXPECT_EQ(groupsOf(list, 4), QStringList({ "expired: sat sun", "today: mon" }));
}

// A sub-task controller lists the direct children, follows the signed-in user and the shown
// states, takes an optimistic order until the database answers, and ends its query when the
// last holder lets go.
TEST_F(LiveListsTest, SubTaskControllerFollowsTheUserAndIsReleased)
{
    put(task("parent"));
    for (const auto &[id, user] : { std::pair { "c1", -1 }, { "c2", -1 }, { "theirs", 8 } }) {
        Todo t = task(id, {}, user);
        t.parentIndexId = "parent";
        t.trend = id == QLatin1String("c1") ? 10 : 20;
        put(t);
    }
    Todo done = task("done");
    done.parentIndexId = "parent";
    done.complete = 1;
    done.trend = 30;
    put(done);
    Todo grandchild = task("grandchild");
    grandchild.parentIndexId = "c1";
    put(grandchild);

    c().read(todoSettingProvider).saveOrderType(5);
    SubTodoListControllers &family = c().read(subTodoListControllerProvider);
    std::shared_ptr<SubTodoListController> ctrl = family.acquire("parent");
    // Loading until the first list arrives.
    EXPECT_TRUE(ctrl->isLoading());
    const auto titles = [&] { return titlesOf(ctrl->value().value_or(QList<TodoWithCategory> {})); };
    // The same parent shares the controller.
    EXPECT_EQ(family.acquire("parent"), ctrl);
    EXPECT_TRUE(processEventsUntil([&] { return titles().size() == 3; }));
    EXPECT_EQ(titles(), (QStringList { "c1", "c2", "done" }));

    c().read(todoSettingProvider).saveShowComplete(false);
    EXPECT_TRUE(processEventsUntil([&] { return titles() == QStringList { "c1", "c2" }; }));

    QList<TodoWithCategory> reordered = *ctrl->value();
    std::swap(reordered[0], reordered[1]);
    ctrl->setList(reordered);
    EXPECT_EQ(titles(), (QStringList { "c2", "c1" }));
    // Any stored change brings the stored order back.
    Todo c1 = stored("c1");
    c1.content = "touched";
    drive(CoreDataDao::instance().update(c1, true));
    EXPECT_TRUE(processEventsUntil([&] { return titles() == QStringList { "c1", "c2" }; }));

    signIn(8);
    EXPECT_TRUE(processEventsUntil([&] { return titles() == QStringList { "theirs" }; }));

    QPointer<SubTodoListController> watched = ctrl.get();
    ctrl.reset();
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->isListening());
    EXPECT_EQ(family.liveCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

// The memo list and the side pages: which rows each shows and under which day.
TEST_F(LiveListsTest, StatusListsTable)
{
    const QDate today(2025, 3, 7);
    const auto at = [](QDate d) { return QDateTime(d, QTime(9, 0)).toMSecsSinceEpoch(); };
    Todo memoA = task("memoA");
    memoA.type = 2;
    memoA.generateTime = at(QDate(2025, 3, 3));
    memoA.trend = 50;
    Todo memoB = task("memoB");
    memoB.type = 2;
    memoB.generateTime = at(QDate(2025, 3, 5));
    memoB.trend = 10;
    Todo oldPinned = task("oldPinned");
    oldPinned.type = 2;
    oldPinned.top = 1;
    oldPinned.generateTime = at(QDate(2024, 6, 1));
    Todo doneSub = task("doneSub");
    doneSub.parentIndexId = "someParent";
    doneSub.complete = 1;
    doneSub.completeTime = at(today);
    Todo doneArchived = task("doneArchived");
    doneArchived.complete = 1;
    doneArchived.completeTime = at(today);
    doneArchived.archived = 1;
    doneArchived.archivedTime = at(today);
    Todo droppedArchived = task("droppedArchived");
    droppedArchived.deprecated = 1;
    droppedArchived.deprecatedTime = at(today.addDays(-1));
    droppedArchived.archived = 1;
    droppedArchived.archivedTime = at(today);
    Todo trash30 = task("trash30");
    trash30.type = 2;
    trash30.syncState = -1;
    trash30.deleteTime = today.addDays(-30).startOfDay().toMSecsSinceEpoch();
    Todo trash31 = trash30;
    trash31.todoIndexId = trash31.title = "trash31";
    trash31.deleteTime -= 1;
    Todo trashTask = task("trashTask");
    trashTask.syncState = -2;
    trashTask.deleteTime = at(today);
    for (const Todo &t : { memoA, memoB, oldPinned, doneSub, doneArchived, droppedArchived, trash30, trash31, trashTask }) {
        put(t);
    }
    const auto daysOf = [](DayGroupedListStream &s) {
        EXPECT_TRUE(processEventsUntil([&] { return s.value().has_value(); }));
        QStringList out;
        for (const DayGroup &d : s.value().value_or(DayGroupedList {})) {
            out.append(d.day.toString("MM-dd") + ": " + titlesOf(d.todos).join(u' '));
        }
        return out;
    };
    EXPECT_EQ(daysOf(c().read(memoListStreamProvider)), (QStringList { "06-01: oldPinned", "03-03: memoA", "03-05: memoB" }));
    EXPECT_EQ(daysOf(c().read(completedListStreamProvider)), QStringList { "03-07: doneSub" });
    EXPECT_EQ(daysOf(c().read(deprecatedListStreamProvider)), QStringList { "03-06: droppedArchived" });
    EXPECT_EQ(daysOf(c().read(archivedListStreamProvider)), QStringList { "03-07: droppedArchived doneArchived" });
    DayGroupedListStream &trash = c().read(deletedListStreamProvider);
    EXPECT_EQ(daysOf(trash), QStringList { "03-07: trashTask" });
    c().read(listTabIndexProvider).setTabIndex(1);
    EXPECT_TRUE(processEventsUntil([&] { return trash.builds() == 2 && trash.value().has_value(); }));
    EXPECT_EQ(daysOf(trash), QStringList { "02-05: trash30" });
    // The flat rows a list model shows: one header per day, then its rows.
    const QList<ListRow> rows = ListRows::flattenDays(*trash.value());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, "day:2025-02-05");
    EXPECT_EQ(rows[1].id, "trash30");
}

// The note order: pinned first, then the mode; the same title falls back to the larger id; a
// stored number that names no mode sorts by the last change.
TEST(NoteOrder, SortTable)
{
    const QList<TodoWithCategory> rows {
        row("beta", Todo { .id = 1, .generateTime = 30, .trend = 3, .syncTime = 100 }),
        row("alpha", Todo { .id = 2, .todoIndexId = "alpha1", .generateTime = 10, .trend = 2, .syncTime = 300 }),
        row("alpha", Todo { .id = 3, .todoIndexId = "alpha2", .generateTime = 20, .trend = 1, .syncTime = 200 }),
        row("1st", Todo { .id = 4, .generateTime = 40, .trend = 4, .syncTime = 50 }),
        row("zeta", Todo { .id = 5, .generateTime = 5, .trend = 9, .syncTime = 10, .top = 1 }),
    };
    struct Case
    {
        qint64 stored;
        QStringList expected;
    };
    const QList<Case> cases {
        { 0, { "zeta", "alpha", "alpha", "beta", "1st" } },
        { 7, { "zeta", "alpha", "alpha", "beta", "1st" } },
        { 1, { "zeta", "alpha", "alpha", "beta", "1st" } },
        { 2, { "zeta", "1st", "beta", "alpha", "alpha" } },
        { 3, { "zeta", "alpha", "alpha", "beta", "1st" } },
        { 4, { "zeta", "alpha", "alpha", "beta", "1st" } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(titlesOf(StatusLists::sortNotes(rows, noteListSortModeFromValue(c.stored))), c.expected) << c.stored;
    }
    const QList<TodoWithCategory> byTitle = StatusLists::sortNotes(rows, NoteListSortMode::titleAz);
    EXPECT_EQ(byTitle[1].todo.id, 3);
    EXPECT_EQ(byTitle[2].todo.id, 2);
}

} // namespace
} // namespace tarnwick::test
