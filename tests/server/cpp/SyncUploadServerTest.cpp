#include "ServerTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QJsonArray>

#include <deque>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
const QString kMutate = QStringLiteral("/sync/v2/mutate");

class SyncUploadServerTest : public ServerTest
{
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetBackOffForTests();
        userId = uniqueUserId();
        signInOnServer(userId);
        SyncUploadUi::setAsker(
            [this](SyncDialogRequest request) { return answer(this, std::move(request)); });
        SyncV2All::setPushTaskHandler([this] { ++pushRequests; });
    }
    void TearDown() override
    {
        SyncV2All::setPushTaskHandler({});
        SyncUploadUi::setAsker({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    static QCoro::Task<std::optional<bool>> answer(SyncUploadServerTest *self, SyncDialogRequest request)
    {
        self->dialogs.append(request);
        if (self->answers.empty()) {
            co_return std::nullopt;
        }
        const std::optional<bool> next = self->answers.front();
        self->answers.pop_front();
        co_return next;
    }

    Todo newTodo(const QString &id, qint64 syncState = 1)
    {
        Todo todo { .todoIndexId = id,
            .title = QStringLiteral("买菜"),
            .syncState = syncState,
            .syncTime = 1000,
            .version = 1,
            .userId = userId,
            .ownerId = userId };
        drive(CoreDataDao::instance().insert(todo, false));
        return todo;
    }
    std::optional<Todo> todo(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
    }
    void saveTodo(const Todo &t) { drive(CoreDataDao::instance().update(t, false)); }
    std::optional<SyncV2PendingMutation> pending(const QString &type, const QString &id)
    {
        return drive(SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(id, type, userId));
    }
    // The pending row an edit's intent makes, whose id a test can script on the server.
    QString queue(const QString &type, const QString &id)
    {
        return drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(
            QStringLiteral("upsert"), std::nullopt, deviceId, id, type, QJsonObject {}, userId));
    }
    void script(const QString &mutationId, int code, const QString &status = QStringLiteral("error"),
        const QString &message = {})
    {
        control(QStringLiteral("/__test/sync/script"),
            { { "mutationId", mutationId }, { "errorCode", code }, { "status", status },
                { "errorMessage", message } });
    }
    void syncFault(const QString &mode, QJsonObject extra = {})
    {
        extra.insert(QStringLiteral("mode"), mode);
        control(QStringLiteral("/__test/sync/fault"), extra);
    }
    QJsonObject serverRow(const QString &type, const QString &idKey, const QString &id)
    {
        const QJsonArray rows
            = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } }).value(type).toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(idKey).toString() == id) {
                return row.toObject();
            }
        }
        return {};
    }
    // Another device of the user changes the task on the server.
    void editElsewhere(const QString &id, const QString &title)
    {
        const qint64 rev = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                               .value(QStringLiteral("server_rev"))
                               .toInteger();
        const QJsonObject item { { "entity_type", "todo" }, { "action", "upsert" },
            { "mutation_id", QStringLiteral("other:%1:todo:%2:1:1").arg(userId).arg(id) },
            { "payload", QJsonObject { { "todoIndexId", id }, { "title", title } } }, { "base_rev", rev } };
        control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", "other" }, { "mutations", QJsonArray { item } } });
    }
    void push() { drive(SyncV2All::push()); }
    void uploaded(const QString &id)
    {
        newTodo(id);
        push();
        ASSERT_EQ(todo(id)->syncState, 100);
    }

    qint64 userId = -1;
    std::deque<std::optional<bool>> answers;
    QList<SyncDialogRequest> dialogs;
    int pushRequests = 0;
};

// What each result does to the local task, its pending mutation and the user: one row per
// situation, against the server's own rules.
TEST_F(SyncUploadServerTest, TaskResultTable)
{
    struct Row
    {
        const char *situation;
        // Puts the local and server state in place; may queue answers or scripts.
        std::function<void(SyncUploadServerTest &, const QString &id)> arrange;
        qint64 syncState;
        // Empty: no pending mutation left.
        QString pendingState;
        QString dialogTitle;
        bool repush = false;
    };
    const QList<Row> rows {
        { "a new task is applied", [](auto &, const QString &) {}, 100, {}, {} },
        { "a deletion is confirmed and kept as a tombstone",
            [](SyncUploadServerTest &t, const QString &id) {
                Todo d = *t.todo(id);
                d.syncState = -1;
                d.syncTime = 2000;
                t.saveTodo(d);
            },
            -2, {}, {} },
        { "another device changed it first: a conflict keeps the server's version",
            [](SyncUploadServerTest &t, const QString &id) {
                t.editElsewhere(id, QStringLiteral("别处"));
                Todo d = *t.todo(id);
                d.syncState = 1;
                d.title = QStringLiteral("这里");
                t.saveTodo(d);
            },
            1, QStringLiteral("conflict"), {} },
        { "an error retried waits as pending",
            [](SyncUploadServerTest &t, const QString &id) {
                t.answers.push_back(true);
                t.script(t.queue(QStringLiteral("todo"), id), 40300, QStringLiteral("error"),
                    QStringLiteral("无权"));
                Todo d = *t.todo(id);
                d.syncState = 1;
                t.saveTodo(d);
            },
            1, QStringLiteral("pending"), QStringLiteral("待办同步失败") },
        { "an error given up is settled and not sent again",
            [](SyncUploadServerTest &t, const QString &id) {
                t.answers.push_back(false);
                t.script(t.queue(QStringLiteral("todo"), id), 40300);
                Todo d = *t.todo(id);
                d.syncState = 1;
                t.saveTodo(d);
            },
            100, {}, QStringLiteral("待办同步失败") },
        { "an error without a window is retried",
            [](SyncUploadServerTest &t, const QString &id) {
                t.answers.push_back(std::nullopt);
                t.script(t.queue(QStringLiteral("todo"), id), 40300);
                Todo d = *t.todo(id);
                d.syncState = 1;
                t.saveTodo(d);
            },
            1, QStringLiteral("pending"), QStringLiteral("待办同步失败") },
        { "a refused move goes again without the category",
            [](SyncUploadServerTest &t, const QString &id) {
                t.script(t.queue(QStringLiteral("todo"), id), 40112);
                Todo d = *t.todo(id);
                d.syncState = 1;
                d.categoryIndexId = QStringLiteral("elsewhere");
                t.saveTodo(d);
            },
            1, QStringLiteral("inflight"), QStringLiteral("无法同步移动"), true },
        { "a refused assignment answered later goes again without the assignee",
            [](SyncUploadServerTest &t, const QString &id) {
                t.answers.push_back(false);
                t.script(t.queue(QStringLiteral("todo"), id), 40116);
                Todo d = *t.todo(id);
                d.syncState = 1;
                d.assignedToUserId = 42;
                t.saveTodo(d);
            },
            1, QStringLiteral("inflight"), QStringLiteral("无法指派"), true },
        { "an unknown status leaves the mutation in flight",
            [](SyncUploadServerTest &t, const QString &id) {
                t.script(t.queue(QStringLiteral("todo"), id), 0, QStringLiteral("queued"));
                Todo d = *t.todo(id);
                d.syncState = 1;
                t.saveTodo(d);
            },
            1, QStringLiteral("inflight"), {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const QString id
            = QStringLiteral("t-%1").arg(QString::number(qHash(QString::fromUtf8(row.situation))));
        uploaded(id);
        dialogs.clear();
        answers.clear();
        pushRequests = 0;
        row.arrange(*this, id);
        push();
        const std::optional<Todo> after = todo(id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->syncState, row.syncState);
        const std::optional<SyncV2PendingMutation> left = pending(QStringLiteral("todo"), id);
        EXPECT_EQ(left ? left->state : QString(), row.pendingState);
        EXPECT_EQ(dialogs.isEmpty() ? QString() : dialogs.first().title, row.dialogTitle);
        EXPECT_EQ(pushRequests > 0, row.repush);
    }
}
} // namespace
