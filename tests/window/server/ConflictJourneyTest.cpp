#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/base/ProviderContainer.h"
#include "core/model/Todo.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

bool conflictStored(qint64 userId, const QString &id)
{
    const std::optional<SyncV2PendingMutation> row = QCoro::waitFor(
        SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(id, QStringLiteral("todo"), userId));
    return row && row->state == QStringLiteral("conflict");
}

// A task made here and uploaded, whose title is then changed here and, before that edit goes up
// (the upload waits a second after an edit), on the user's other device: the upload meets the
// other device's version and the conflict dialog opens in the window.
QString taskInConflict(qint64 userId, const QString &name)
{
    const QString id = QStringLiteral("%1-%2").arg(name).arg(userId);
    QCoro::waitFor(coreDataOperations().add(
        Todo { .todoIndexId = id, .title = name + QStringLiteral(" 原标题"), .type = 1 }));
    EXPECT_TRUE(
        waitUntil([&] { return localTodo(id).syncState == 100 && !serverTodo(userId, id).isEmpty(); }, 30000))
        << "the new task never reached the server";

    Todo here = localTodo(id);
    here.title = name + QStringLiteral(" 本机改的");
    QCoro::waitFor(coreDataOperations().update(here));
    const qint64 rev = serverTodo(userId, id).value(QStringLiteral("server_rev")).toInteger();
    const QJsonObject item { { "entity_type", "todo" }, { "action", "upsert" },
        { "mutation_id", QStringLiteral("phone:%1:%2").arg(id).arg(rev) },
        { "payload", QJsonObject { { "todoIndexId", id }, { "title", name + QStringLiteral(" 手机改的") } } },
        { "base_rev", rev } };
    windowServerCall(QStringLiteral("/__test/sync/apply"),
        { { "userId", userId }, { "deviceId", "phone" }, { "mutations", QJsonArray { item } } });
    return id;
}

// The shown conflict dialog's body, once it names the task titled `localTitle`; nullptr if it
// never does.
QWidget *shownConflictFor(MainWindow *window, const QString &localTitle)
{
    QWidget *found = nullptr;
    const bool shown = waitUntil(
        [&] {
            found = findShown<QWidget>(window, QStringLiteral("syncConflictBody"));
            const QLabel *subtitle
                = found ? findShown<QLabel>(found, QStringLiteral("conflictSubtitle")) : nullptr;
            return subtitle && subtitle->text() == QStringLiteral("待办 · ") + localTitle;
        },
        30000);
    return shown ? found : nullptr;
}

} // namespace

// Signed in on this window and on a phone, the user changes one task on both: the window shows
// the conflict dialog over the workspace, and the button clicked decides which version both the
// window and the server keep. 保留本机 sends this window's title up; 保留云端 takes the phone's.
TEST(ConflictJourney, ConflictSettledFromTheDialogEitherWay)
{
    ASSERT_FALSE(windowServerBase().isEmpty())
        << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    const qint64 userId = freshServerUserId();
    MainWindow *window = signedInWindow(userId, QStringLiteral("conflict"), QStringLiteral("冲突"));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(findShown<IndexPage>(window), nullptr);

    struct Case
    {
        const char *name;
        const char *button;
        const char *kept;
    };
    const Case cases[] = {
        { "keep-local", "conflictKeepLocal", " 本机改的" },
        { "keep-server", "conflictKeepServer", " 手机改的" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString id = taskInConflict(userId, name);
        QWidget *body = shownConflictFor(window, name + QStringLiteral(" 本机改的"));
        ASSERT_NE(body, nullptr) << "no conflict dialog: "
                                 << qPrintable(
                                        keepPicture(grabScreen(globalRect(window)), name + "-no-dialog"));
        // The dialog is drawn on the screen, not only built.
        EXPECT_FALSE(isFlat(census(grabSteadyScreen(globalRect(body)))));
        auto *button = findShown<QAbstractButton>(window, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        click(button);

        const QString kept = name + QString::fromUtf8(c.kept);
        EXPECT_TRUE(waitUntil([&] {
            return !findShown<QWidget>(window, QStringLiteral("syncConflictBody"));
        })) << "the dialog stayed open";
        EXPECT_TRUE(waitUntil(
            [&] {
                const Todo here = localTodo(id);
                return here.title == kept && here.syncState == 100 && here.syncConflictState == 0
                    && !conflictStored(userId, id);
            },
            30000))
            << "this window holds " << qPrintable(localTodo(id).title);
        const QJsonObject onServer = serverTodo(userId, id);
        EXPECT_EQ(onServer.value(QStringLiteral("title")).toString(), kept);
        EXPECT_EQ(localTodo(id).serverRev, onServer.value(QStringLiteral("server_rev")).toInteger());
    }
}
