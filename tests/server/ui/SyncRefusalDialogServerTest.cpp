/*
 * Puts refused uploads through the dialogs a user would see and then compares what is left in
 * three places: the local row, the pending mutation and the server's record. A test brings a task
 * in step with the server, edits it under a scripted refusal, starts an upload run and answers or
 * closes the dialog. The run cannot end while its question is open, so the task object is kept and
 * driven to its end only after the answer. Database, scheduler and dialogs are process-wide, which
 * is why setup and teardown both reset them around each test.
 */
#include "../cpp/ServerTestSupport.h"

#include "core/categories/CategoryHooks.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/TaskListModel.h"
#include "core/model/Todo.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/sync/SyncUploadDialogs.h"
#include "ui/toolkit/ModalHost.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QToolButton>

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
        // This job ends at once without uploading. The tests call SyncV2All::push() themselves,
        // because they need to hold the run that waits behind the dialog.
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
        userId = uniqueUserId();
        signInOnServer(userId);
        openWindow();
    }
    void TearDown() override
    {
        // The window goes first, and the events this leaves queued run while the test's database
        // is still in place; only then are the asker, the scheduler and the database reset.
        delete window.data();
        QCoreApplication::processEvents();
        SyncUploadUi::setAsker({});
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    // Kept apart from SetUp() because one case destroys the window in mid-test and needs another,
    // with the dialogs installed on it, before the next run can ask.
    void openWindow()
    {
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
        SyncUploadDialogs::install(window);
    }
    // Null both when the window has been deleted and when no layer is up, so it can be polled in
    // either state.
    ModalLayer *top() { return window ? ModalHost::of(window)->topLayer() : nullptr; }
    // Starts an upload run and waits until it asks: the run, and the question's title.
    QCoro::Task<void> pushUntilAsked(QString *title)
    {
        // The enclosing function is not a coroutine itself: its body runs straight through,
        // pumping events until a layer shows, and hands back the run still suspended on its
        // question. After 60 s without a layer the title is not written.
        QCoro::Task<void> run = SyncV2All::push();
        if (processEventsUntil([this] { return top() != nullptr; }, 60000)) {
            // A layer without a title label gives "?", which fails the caller's comparison instead
            // of dereferencing null.
            QWidget *label = top()->findChild<QWidget *>(QStringLiteral("dialogTitle"));
            *title = label ? label->property("text").toString() : QStringLiteral("?");
        }
        return run;
    }
    void click(const char *button)
    {
        QWidget *w = top() ? top()->findChild<QWidget *>(QString::fromLatin1(button)) : nullptr;
        // A fatal assertion in a helper leaves only the helper; the calling test goes on after the
        // recorded failure.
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
        // The row starts at syncState 0 and the push must bring it to 100, the state the edits
        // below start from.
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
        // The task has to exist here already, so uploaded() comes first; an empty result would be
        // dereferenced.
        Todo t = *todo(id);
        t.syncState = 1;
        t.syncTime += 1;
        t.version += 1;
        // Runs after the bookkeeping fields are set and before the row is saved, so the same
        // change lands in both the local row and the payload.
        change(t);
        drive(CoreDataDao::instance().update(t, false));
        QJsonObject payload = t.toJson().toJsonObject();
        // The intent is queued by hand because its mutation id is needed: the server's script is
        // keyed by it, and the tests later check that the pending row still carries it.
        const QString mutationId = drive(
            SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
                t.serverRev, deviceId, id, QStringLiteral("todo"), payload, userId));
        // Scripted before any push starts, so the first upload of this mutation already meets the
        // refusal.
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
        // Looks in any state, so that a row whose state had changed would still be found and fail
        // the state check, instead of appearing to be gone.
        return drive(SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(
            id, QStringLiteral("todo"), userId));
    }
    qint64 userId = -1;
    // Turns null by itself when a test deletes the window, which top() and the reopening step rely
    // on.
    QPointer<QWidget> window;
};

// The failure question closed without a button (Escape, a click beside it, its window closing)
// gives nothing up: the edit and its pending row stay as they were, and the sync the user asks for
// next asks again.
TEST_F(SyncRefusalDialogServerTest, AClosedFailureQuestionKeepsTheChange)
{
    // Each way of closing gets a task of its own, such as "closed-escape-7" for user 7, so no pass
    // sees the row or mutation of another.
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
            // The key goes to the focused widget, as a real key press would, and to the layer
            // itself when nothing has focus.
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : top(), Qt::Key_Escape);
        } else if (QLatin1String(how) == QLatin1String("outside")) {
            // A point in the layer's top left corner, beside the dialog and not on it.
            QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(2, 2));
        } else {
            // Destroys the dialog together with its window; the run waiting on it must still come
            // to an end below.
            delete window.data();
        }
        // The checks wait for the run to finish, since until then it could still change the local
        // row or the pending one.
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

        // True after the "window" pass only. The dialogs must be installed again before the next
        // push, or its question would have no window to appear on.
        if (!window) {
            openWindow();
        }
        // The same mutation id as before: the kept row is sent again, so its refusal is scripted
        // again before the run starts.
        refuseAgain(mutationId, 40300);
        SyncV2All::startUserPushTask();
        run = pushUntilAsked(&asked);
        EXPECT_EQ(asked, QStringLiteral("待办同步失败")) << "the next sync asks again";
        // Answered with a button this time, so the run can end and no dialog stays open into the
        // next pass.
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

// A list that leaves with a give-up, or with the server's copy of it taken by a download, leaves
// the pages showing it as the user's own deletion does: while its page was shown, 放弃 on its
// refused creation (or a download of its deletion on another device) shows the inbox with the
// inbox's task, and a task typed then is filed in the inbox and listed there.
TEST_F(SyncRefusalDialogServerTest, AListThatLeftLeavesThePagesShowingIt)
{
    installPendingEntryCategoryHooks(categoryHooks());
    // The hooks are process-wide. A destructor clears them even when a failed ASSERT returns from
    // the test early.
    struct HooksReset
    {
        ~HooksReset() { categoryHooks() = CategoryHooks {}; }
    } hooksReset;
    const QString inInbox = QStringLiteral("inbox-%1").arg(userId);
    uploaded(inInbox);
    ProviderContainer &c = globalProviderContainer();
    c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    auto *page = new TaskListWidget(window);
    page->setGeometry(0, 0, 640, 800);
    page->show();
    auto *entry = new MyInputWidget(window);
    entry->setGeometry(640, 0, 640, 800);
    entry->show();
    const auto listed = [page](const QString &id) { return page->model()->rowOfKey(id) >= 0; };

    // Both passes use the same page and entry widget, so the second also shows that they can
    // follow a new list after losing the first.
    for (const bool downloaded : { false, true }) {
        const QString list = QStringLiteral("%1-%2").arg(downloaded ? "deletedElsewhere" : "givenUp").arg(userId);
        SCOPED_TRACE(list.toStdString());
        drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = list,
                                                 .title = QStringLiteral("新清单"),
                                                 .syncState = 0,
                                                 .userId = userId,
                                                 .ownerId = userId },
            true));
        c.read(currentCategoryIndexIdProvider).setShowCategoryId(list);
        // The entry must really point at the list beforehand, otherwise the check after its
        // removal would prove nothing.
        ASSERT_EQ(c.read(inputtingCoreDataProvider).value().categoryIndexId, list);
        ASSERT_TRUE(processEventsUntil([&] { return page->page() == 2; })) << "the new list is not shown empty";

        if (downloaded) {
            // The list has to be on the server before another device can delete it; the revision
            // read next is the base of that deletion.
            drive(SyncV2All::push());
            drive(SyncV2All::pull());
            const qint64 rev = serverRecord(userId, QStringLiteral("category"), QStringLiteral("categoryIndexId"), list)
                                   .value(QStringLiteral("server_rev"))
                                   .toInteger();
            // Built as the other device would send it; for user 7 the mutation id is
            // "other:7:category:deletedElsewhere-7:1:1".
            const QJsonObject removal { { "entity_type", "category" }, { "action", "delete" },
                { "mutation_id", QStringLiteral("other:%1:category:%2:1:1").arg(userId).arg(list) },
                { "payload", QJsonObject { { "categoryIndexId", list }, { "deleteTime", 0 } } }, { "base_rev", rev } };
            control(QStringLiteral("/__test/sync/apply"),
                { { "userId", userId }, { "deviceId", "other" }, { "mutations", QJsonArray { removal } } });
            drive(SyncV2All::pull());
            ASSERT_FALSE(drive(CategoryDao::instance().getCategoryWithIndexId(list))) << "the list is still here";
        } else {
            // Called for the id it returns, which the refusal is keyed by. There is no base
            // revision, as this list has not been uploaded.
            const QString creation = drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(
                QStringLiteral("upsert"), std::nullopt, deviceId, list, QStringLiteral("category"), QJsonObject {},
                userId));
            refuseAgain(creation, 40900);
            QString asked;
            QCoro::Task<void> run = pushUntilAsked(&asked);
            ASSERT_EQ(asked, QStringLiteral("分类同步失败"));
            click("dialogCancel");
            drive(std::move(run));
            ASSERT_FALSE(drive(CategoryDao::instance().getCategoryWithIndexId(list))) << "the list is still here";
        }

        // Both ways of losing the list meet here and must leave the same result.
        EXPECT_EQ(c.read(currentCategoryIndexIdProvider).value(), QString());
        EXPECT_TRUE(processEventsUntil([&] { return listed(inInbox); })) << "the inbox's task is not shown";
        EXPECT_EQ(c.read(inputtingCoreDataProvider).value().categoryIndexId, QString());

        const QString title = downloaded ? QStringLiteral("after the download") : QStringLiteral("after the give-up");
        entry->titleField()->setFocus();
        QTest::keyClicks(entry->titleField(), title);
        QTest::mouseClick(entry->sendButton(), Qt::LeftButton);
        // Saving goes on after the click, so a query made before it ends could miss the task.
        ASSERT_TRUE(processEventsUntil([entry] { return !entry->isSaving(); }));
        // The title differs between the passes, so the search finds this pass's task alone.
        const QList<Todo> typed = drive(CoreDataDao::instance().queryCoreDataList(CoreDataQueryDTO {
            .userId = userId, .syncStateList = { 0, 1, 100 }, .searchText = title, .isSearch = true }));
        ASSERT_EQ(typed.size(), 1);
        EXPECT_EQ(typed.first().categoryIndexId, QString());
        EXPECT_TRUE(processEventsUntil([&] { return listed(typed.first().todoIndexId); })) << "the typed task is not shown";
    }
}

} // namespace
