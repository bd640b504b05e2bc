#include "TaskTestSupport.h"

#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/UndoState.h"

#include <QElapsedTimer>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The undo bar on a real database, with time moved by hand.
class UndoNotifierTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        QCoro::waitFor(SpUtil::remove(QStringLiteral("setting_show_restore")));
    }
    void complete(const char *id)
    {
        drive(ops.completeTask(TodoWithCategory { .todo = stored(QString::fromLatin1(id)) }, true));
        // The completion events arrive after the step that posted them.
        QCoreApplication::processEvents();
    }
    // Waits (briefly, on the event loop) for the undo that runs without being waited for.
    static void settle(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    static bool isComplete(const char *id) { return stored(QString::fromLatin1(id)).complete == 1; }

    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    UndoNotifier &undo = globalProviderContainer().read(undoProvider);
};

} // namespace

// The button lives 5 s after the last completion, every completion restarting it; a press takes
// back only the completions younger than 6 s, and hides the button.
TEST_F(UndoNotifierTest, PressRevertsRecentCompletions)
{
    for (const char *id : { "A", "B", "C" }) {
        put(Todo { .todoIndexId = QString::fromLatin1(id) });
    }
    complete("A");
    clock->advance(3000);
    complete("B");
    clock->advance(3000);
    complete("C");
    clock->advance(1000);
    // Still shown 7 s after the first completion: each one restarted the 5 s.
    ASSERT_TRUE(undo.value());
    ASSERT_EQ(undo.entries().size(), 3);

    undo.handleUndo(globalProviderContainer());
    EXPECT_FALSE(undo.value());
    EXPECT_TRUE(undo.entries().isEmpty());
    // Ages at the press: A 7 s, B 4 s, C 1 s.
    settle([] { return !isComplete("B") && !isComplete("C"); });
    EXPECT_TRUE(isComplete("A"));
    EXPECT_FALSE(isComplete("B"));
    EXPECT_FALSE(isComplete("C"));
}

// Ages are counted in whole seconds: 5.9 s is still taken back, 6 s is not.
TEST_F(UndoNotifierTest, WindowBoundary)
{
    struct Case
    {
        qint64 firstAgeMs;
        bool reverted;
    };
    for (const Case &c : { Case { 5900, true }, Case { 6000, false } }) {
        const QString first = QStringLiteral("first%1").arg(c.firstAgeMs);
        const QString second = QStringLiteral("second%1").arg(c.firstAgeMs);
        put(Todo { .todoIndexId = first });
        put(Todo { .todoIndexId = second });
        complete(first.toLatin1().constData());
        clock->advance(4000);
        complete(second.toLatin1().constData());
        clock->advance(c.firstAgeMs - 4000);
        ASSERT_TRUE(undo.value());
        undo.handleUndo(globalProviderContainer());
        settle([&] { return stored(second).complete == 0; });
        EXPECT_EQ(stored(first).complete == 0, c.reverted) << c.firstAgeMs;
        EXPECT_EQ(stored(second).complete, 0);
    }
}

// Without a press the button goes after 5 s and nothing is reopened; with the setting off nothing
// is recorded at all.
TEST_F(UndoNotifierTest, ExpiresAndFollowsTheSetting)
{
    put(Todo { .todoIndexId = QStringLiteral("A") });
    put(Todo { .todoIndexId = QStringLiteral("B") });
    complete("A");
    clock->advance(4999);
    EXPECT_TRUE(undo.value());
    clock->advance(1);
    EXPECT_FALSE(undo.value());
    EXPECT_TRUE(undo.entries().isEmpty());
    undo.handleUndo(globalProviderContainer());
    EXPECT_TRUE(isComplete("A"));

    QCoro::waitFor(SpUtil::putBool(QStringLiteral("setting_show_restore"), false));
    complete("B");
    EXPECT_FALSE(undo.value());
    EXPECT_TRUE(undo.entries().isEmpty());
}

// Taking back the completion of a repeating task reopens that occurrence, which no longer
// repeats; the next occurrence the completion made stays, with the rule, so the series goes on.
// Sub-tasks completed with the item are reopened too.
TEST_F(UndoNotifierTest, UndoOfARepeatingTaskKeepsTheNextOccurrence)
{
    put(Todo { .todoIndexId = QStringLiteral("daily"),
        .groupIndexId = QStringLiteral("daily"),
        .dateYear = 2025,
        .dateMonth = 3,
        .dateDay = 7,
        .repeatMode = 1 });
    put(Todo { .todoIndexId = QStringLiteral("sub"), .parentIndexId = QStringLiteral("daily") });
    complete("daily");
    ASSERT_EQ(undo.entries().size(), 2);
    QString next;
    for (const Todo &row : series(QStringLiteral("daily"))) {
        if (row.todoIndexId != QStringLiteral("daily")) {
            next = row.todoIndexId;
        }
    }
    ASSERT_FALSE(next.isEmpty());
    clock->advance(1000);
    undo.handleUndo(globalProviderContainer());
    settle([] { return !isComplete("daily") && !isComplete("sub"); });

    const Todo reopened = stored(QStringLiteral("daily"));
    EXPECT_EQ(reopened.complete, 0);
    EXPECT_EQ(reopened.repeatMode, 0);
    EXPECT_EQ(stored(QStringLiteral("sub")).complete, 0);
    const Todo kept = stored(next);
    EXPECT_EQ(kept.complete, 0);
    EXPECT_EQ(kept.deleteTime, 0);
    EXPECT_GE(kept.syncState, 0);
    EXPECT_EQ(kept.repeatMode, 1);
    EXPECT_EQ(QDate(kept.dateYear, kept.dateMonth, kept.dateDay), QDate(2025, 3, 8));
}
