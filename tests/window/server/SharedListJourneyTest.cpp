#include "../../server/peer/PeerProcess.h"
#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/lists/TaskListModel.h"
#include "core/model/Todo.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRandomGenerator>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The user's task titled `title` on this device, of any id.
Todo localTodoTitled(qint64 userId, const QString &title)
{
    for (const Todo &t : QCoro::waitFor(CoreDataDao::instance().queryCoreDataList({ .userId = userId }))) {
        if (t.title == title) {
            return t;
        }
    }
    return Todo {};
}

template <typename T> T *shownWithText(MainWindow *window, const QString &text)
{
    for (T *w : window->findChildren<T *>()) {
        if (w->isVisible() && w->text() == text) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

// A member of a shared list retitles a task of it while this window's uploads do not reach the
// server, and the list's creator removes the member meanwhile. The member is told that the change
// was kept in 收集箱, finds it there as a task of their own under a new id, edits it again in its
// detail page, and both edits reach the server under that id, while the creator's task stays as it
// was. No upload is refused, no refusal is asked about, and the sync mark turns green.
TEST(SharedListJourney, EditMadeOfflineInALostListIsKeptInTheInboxAndReachesTheServer)
{
    ASSERT_FALSE(windowServerBase().isEmpty())
        << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    const qint64 ownerId = freshServerUserId();
    const qint64 memberId = freshServerUserId();
    const QString ownerToken = QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128);
    windowServerCall(QStringLiteral("/__test/user"), { { "userId", ownerId }, { "token", ownerToken } });
    MainWindow *window = signedInWindow(memberId, QStringLiteral("member"), QStringLiteral("成员"));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(findShown<IndexPage>(window), nullptr);
    const auto refusalAsked
        = [&] { return shownWithText<QAbstractButton>(window, QStringLiteral("放弃")) != nullptr; };

    PeerProcess owner;
    ASSERT_TRUE(startConnectedPeer(owner, ownerId, ownerToken)) << qPrintable(owner.logTail());
    const QString suffix = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    const QString listTitle = QStringLiteral("工作 ") + suffix;
    const QString categoryId = owner.call({ { "cmd", "addCategory" }, { "title", listTitle } })
                                   .value(QStringLiteral("id"))
                                   .toString();
    ASSERT_FALSE(categoryId.isEmpty());
    ASSERT_EQ(
        owner
            .waitFor({ { "cmd", "category" }, { "id", categoryId } },
                [](const QJsonObject &c) { return c.value(QStringLiteral("syncState")).toInt() == 100; })
            .value(QStringLiteral("syncState"))
            .toInt(),
        100)
        << qPrintable(owner.logTail());
    windowServerCall(QStringLiteral("/__test/category"),
        { { "categoryId", categoryId }, { "ownerId", ownerId },
            { "inviteCode", QStringLiteral("work-") + suffix },
            { "members",
                QJsonObject {
                    { QString::number(ownerId), "owner" }, { QString::number(memberId), "editor" } } } });
    const QString title = QStringLiteral("写周报 ") + suffix;
    const QString taskId
        = owner.call({ { "cmd", "addTaskIn" }, { "category", categoryId }, { "title", title } })
              .value(QStringLiteral("id"))
              .toString();
    ASSERT_FALSE(taskId.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return localTodo(taskId).title == title; }, 30000))
        << "the shared task never reached the member's window";

    // This window's uploads stop reaching the server; the member retitles the shared task.
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    const QJsonObject mutate { { "deviceId", deviceId }, { "path", "/sync/v2/mutate" } };
    const qint64 sentBefore = windowServerCall(QStringLiteral("/__test/arrivals"), mutate)
                                  .value(QStringLiteral("count"))
                                  .toInteger();
    QJsonObject offline = mutate;
    offline.insert(QStringLiteral("mode"), QStringLiteral("status"));
    offline.insert(QStringLiteral("status"), 503);
    offline.insert(QStringLiteral("count"), 100000);
    windowServerCall(QStringLiteral("/__test/sync/fault"), offline);
    const QString edited = title + QStringLiteral(" 周五前");
    Todo here = localTodo(taskId);
    here.title = edited;
    QCoro::waitFor(coreDataOperations().update(here));
    QJsonObject tried = mutate;
    tried.insert(QStringLiteral("atLeast"), sentBefore + 1);
    windowServerCall(QStringLiteral("/__test/arrivals"), tried);
    ASSERT_EQ(localTodo(taskId).syncState, 1) << "the edit went up after all";

    // The creator removes the member, who is told where the edit went.
    const QJsonObject removed
        = owner.call({ { "cmd", "quit" }, { "id", categoryId }, { "userId", memberId } });
    ASSERT_TRUE(removed.value(QStringLiteral("ok")).toBool()) << QJsonDocument(removed).toJson().constData();
    const QString notice = QStringLiteral("您已被创建者从『") + listTitle
        + QStringLiteral("』移出共享清单，已为您清理本地数据；1 条未同步的修改已另存到收集箱。");
    EXPECT_TRUE(waitUntil([&] { return shownWithText<QLabel>(window, notice) != nullptr; }, 30000))
        << "no removal notice naming the kept edit: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "shared-list-no-notice"));
    if (QAbstractButton *ok = shownWithText<QAbstractButton>(window, QStringLiteral("知道了"))) {
        click(ok);
    }
    const Todo kept = localTodoTitled(memberId, edited);
    EXPECT_NE(kept.todoIndexId, taskId);
    EXPECT_FALSE(kept.todoIndexId.isEmpty());
    EXPECT_EQ(kept.categoryIndexId, QString());
    EXPECT_EQ(kept.ownerId, memberId);
    EXPECT_TRUE(localTodo(taskId).todoIndexId.isEmpty()) << "the shared task's old id stays here";

    // Back on the server: the edit is in 收集箱, and the member edits it again there.
    windowServerCall(QStringLiteral("/__test/sync/clear"), { { "deviceId", deviceId } });
    ASSERT_TRUE(waitUntil([&] { return listShows(window, edited); }, 30000))
        << "收集箱 does not list the kept edit: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "shared-list-inbox"));
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    clickAt(rowTitlePoint(list, rowOfTask(list->model(), edited)));
    TaskDetailPage *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        return detail && detail->item() && detail->item()->todo.todoIndexId == kept.todoIndexId
            && detail->titleEdit()->isVisible();
    })) << "the kept task's detail did not open";
    DetailTitleEdit *titleEdit = detail->titleEdit();
    // The caret is put into the title directly: in this window's medium layout a click there left
    // the focus in the list.
    titleEdit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return titleEdit->hasFocus(); })) << "the title took no focus";
    pressKeys({ QStringLiteral("End") });
    typeText(QStringLiteral(" ok9"));
    const QString final = edited + QStringLiteral(" ok9");
    EXPECT_TRUE(waitUntil(
        [&] {
            return serverTodo(memberId, kept.todoIndexId).value(QStringLiteral("title")).toString() == final
                && localTodo(kept.todoIndexId).syncState == 100;
        },
        40000))
        << "the kept task did not reach the server: "
        << QJsonDocument(serverTodo(memberId, kept.todoIndexId)).toJson().constData() << " here "
        << qPrintable(localTodo(kept.todoIndexId).title);
    EXPECT_TRUE(waitUntil([&] { return syncMarkIsGreen(window, memberId); }, 20000))
        << "the mark did not turn green: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "shared-list-mark"));
    EXPECT_FALSE(refusalAsked()) << "a refusal is asked about";
    const QJsonArray refused
        = windowServerCall(QStringLiteral("/__test/sync/applied"), { { "userId", memberId } })
              .value(QStringLiteral("refused"))
              .toArray();
    EXPECT_TRUE(refused.isEmpty()) << QJsonDocument(refused).toJson().constData();
    EXPECT_EQ(serverTodo(ownerId, taskId).value(QStringLiteral("title")).toString(), title);
}
