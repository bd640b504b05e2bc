#include "../cpp/ServerTestSupport.h"

#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/model/Todo.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "ui/sync/SyncUploadDialogs.h"
#include "ui/toolkit/ModalHost.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QTest>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The upload's questions as the user meets them: dialogs on a shown window, against the test
// server, whose refusals the test scripts.
class SyncRefusalDialogServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
        userId = uniqueUserId();
        signInOnServer(userId);
        openWindow();
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::processEvents();
        SyncUploadUi::setAsker({});
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    void openWindow()
    {
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
        SyncUploadDialogs::install(window);
    }
    ModalLayer *top() { return window ? ModalHost::of(window)->topLayer() : nullptr; }
    // Starts an upload run and waits until it asks: the run, and the question's title.
    QCoro::Task<void> pushUntilAsked(QString *title)
    {
        QCoro::Task<void> run = SyncV2All::push();
        if (processEventsUntil([this] { return top() != nullptr; }, 60000)) {
            QWidget *label = top()->findChild<QWidget *>(QStringLiteral("dialogTitle"));
            *title = label ? label->property("text").toString() : QStringLiteral("?");
        }
        return run;
    }
    void click(const char *button)
    {
        QWidget *w = top() ? top()->findChild<QWidget *>(QString::fromLatin1(button)) : nullptr;
        ASSERT_NE(w, nullptr) << button;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    std::optional<Todo> todo(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
    }
    // A task of the user's on the server and here, in step.
    void uploaded(const QString &id)
    {
        drive(CoreDataDao::instance().insert(Todo { .todoIndexId = id,
                                                 .title = QStringLiteral("原来的标题"),
                                                 .syncState = 0,
                                                 .syncTime = 1000,
                                                 .version = 1,
                                                 .userId = userId,
                                                 .ownerId = userId },
            false));
        drive(SyncV2All::push());
        ASSERT_EQ(todo(id)->syncState, 100);
    }
    // The user edits the task here; its next mutation is refused with `code`. Gives the mutation id.
    QString editRefused(const QString &id, int code, const std::function<void(Todo &)> &change)
    {
        Todo t = *todo(id);
        t.syncState = 1;
        t.syncTime += 1;
        t.version += 1;
        change(t);
        drive(CoreDataDao::instance().update(t, false));
        QJsonObject payload = t.toJson().toJsonObject();
        const QString mutationId = drive(
            SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
                t.serverRev, deviceId, id, QStringLiteral("todo"), payload, userId));
        refuseAgain(mutationId, code);
        return mutationId;
    }
    void refuseAgain(const QString &mutationId, int code)
    {
        control(QStringLiteral("/__test/sync/script"),
            { { "mutationId", mutationId }, { "errorCode", code }, { "errorMessage", "暂不允许" } });
    }
    std::optional<SyncV2PendingMutation> pending(const QString &id)
    {
        return drive(SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(
            id, QStringLiteral("todo"), userId));
    }
    qint64 userId = -1;
    QPointer<QWidget> window;
};

// The failure question closed without a button (Escape, a click beside it, its window closing)
// gives nothing up: the edit and its pending row stay as they were, and the sync the user asks for
// next asks again.
TEST_F(SyncRefusalDialogServerTest, AClosedFailureQuestionKeepsTheChange)
{
    for (const char *how : { "escape", "outside", "window" }) {
        SCOPED_TRACE(how);
        const QString id = QStringLiteral("closed-%1-%2").arg(QLatin1String(how)).arg(userId);
        uploaded(id);
        const QString mutationId
            = editRefused(id, 40300, [](Todo &t) { t.title = QStringLiteral("关掉对话框也不丢"); });
        QString asked;
        QCoro::Task<void> run = pushUntilAsked(&asked);
        ASSERT_EQ(asked, QStringLiteral("待办同步失败"));
        if (QLatin1String(how) == QLatin1String("escape")) {
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : top(), Qt::Key_Escape);
        } else if (QLatin1String(how) == QLatin1String("outside")) {
            QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            delete window.data();
        }
        drive(std::move(run));

        EXPECT_EQ(todo(id)->title, QStringLiteral("关掉对话框也不丢"));
        EXPECT_EQ(todo(id)->syncState, 1);
        const std::optional<SyncV2PendingMutation> row = pending(id);
        ASSERT_TRUE(row) << "the pending row is gone";
        EXPECT_EQ(row->mutationId, mutationId);
        EXPECT_EQ(row->state, QStringLiteral("pending"));
        EXPECT_EQ(
            SyncV2PendingMutationDao::safeDecodePayloadJson(row->payloadJson).value(QStringLiteral("title")),
            QStringLiteral("关掉对话框也不丢"));
        EXPECT_EQ(serverRecord(userId, QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                      .value(QStringLiteral("title"))
                      .toString(),
            QStringLiteral("原来的标题"));

        if (!window) {
            openWindow();
        }
        refuseAgain(mutationId, 40300);
        SyncV2All::startUserPushTask();
        run = pushUntilAsked(&asked);
        EXPECT_EQ(asked, QStringLiteral("待办同步失败")) << "the next sync asks again";
        click("dialogCancel");
        drive(std::move(run));
    }
}

// The assignment question closed without a button is "稍后": the task keeps its assignee.
TEST_F(SyncRefusalDialogServerTest, AClosedAssignmentQuestionIsLater)
{
    const QString id = QStringLiteral("assigned-%1").arg(userId);
    uploaded(id);
    editRefused(id, 40116, [](Todo &t) { t.assignedToUserId = 42; });
    QString asked;
    QCoro::Task<void> run = pushUntilAsked(&asked);
    ASSERT_EQ(asked, QStringLiteral("无法指派"));
    QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(2, 2));
    drive(std::move(run));
    EXPECT_EQ(todo(id)->assignedToUserId, 42);
}

} // namespace
