#include "ServerTestSupport.h"

#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TomatoDao.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>

#include <deque>
#include <functional>
#include <utility>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Two devices of one user against the test server: this process is one, the other edits through
// the server's control endpoint. The conflict dialog is a script.
class SyncConflictServerTest : public ServerTest
{
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        SyncConflictResolution::resetForTests();
        userId = uniqueUserId();
        signInOnServer(userId);
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
        SyncV2All::setPullRequestObserver([this](SyncV2All::PullRequest request) {
            if (request.force) {
                ++forcedDownloads;
            }
        });
        SyncConflictResolution::setPrompter({ [] { return true; },
            [this](QList<SyncConflictFieldDiff> diffs, QString, QJsonObject local, QJsonObject server) {
                return answer(this, std::move(diffs), local, server);
            } });
        ToastUtil::setSink([this](ToastType, const QString &text) { toasts.append(text); });
    }
    void TearDown() override
    {
        ToastUtil::setSink({});
        SyncConflictResolution::resetForTests();
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    static QCoro::Task<std::optional<SyncConflictResolveAction>> answer(SyncConflictServerTest *self,
        QList<SyncConflictFieldDiff> diffs, QJsonObject local, QJsonObject server)
    {
        Q_UNUSED(local);
        self->shownDiffs.append(diffs);
        self->shownServerTitles.append(server.value(QStringLiteral("title")).toString());
        // Once: what happens while the first question is open.
        if (std::function<void()> meanwhile = std::exchange(self->whileAsking, {})) {
            meanwhile();
        }
        if (self->answers.empty()) {
            co_return std::nullopt;
        }
        const std::optional<SyncConflictResolveAction> next = self->answers.front();
        self->answers.pop_front();
        co_return next;
    }

    std::optional<Todo> todo(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
    }
    // An edit made here as the task service makes it: stamped, and queued for upload.
    void editHere(const QString &id, const QString &title)
    {
        Todo t = *todo(id);
        t.title = title;
        t.syncState = 1;
        t.syncTime += 1;
        t.version += 1;
        drive(CoreDataDao::instance().update(t, false));
        const std::optional<qint64> base
            = t.serverRev >= 1 ? std::optional<qint64>(t.serverRev) : std::nullopt;
        drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
            base, deviceId, id, QStringLiteral("todo"), t.toJson().toJsonObject(), userId));
    }
    QJsonObject serverTodo(const QString &id)
    {
        const QJsonArray rows = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } })
                                    .value("todo")
                                    .toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QStringLiteral("todoIndexId")).toString() == id) {
                return row.toObject();
            }
        }
        return {};
    }
    // The other device changes the task's title on the server.
    void editElsewhere(const QString &id, const QString &title)
    {
        const qint64 rev = serverTodo(id).value(QStringLiteral("server_rev")).toInteger();
        const QJsonObject item { { "entity_type", "todo" }, { "action", "upsert" },
            { "mutation_id", QStringLiteral("other:%1:todo:%2:%3:1").arg(userId).arg(id).arg(rev) },
            { "payload", QJsonObject { { "todoIndexId", id }, { "title", title } } }, { "base_rev", rev } };
        control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", "other" }, { "mutations", QJsonArray { item } } });
    }
    // A task both devices changed since it was last in step: its upload from here is a conflict.
    QString conflictOn(const char *name)
    {
        const QString id = QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(userId);
        drive(CoreDataDao::instance().insert(Todo { .todoIndexId = id,
                                                 .title = QStringLiteral("原来的标题"),
                                                 .syncState = 0,
                                                 .syncTime = 1000,
                                                 .version = 1,
                                                 .userId = userId,
                                                 .ownerId = userId },
            false));
        drive(SyncV2All::push());
        editElsewhere(id, QStringLiteral("另一台设备的标题"));
        editHere(id, QStringLiteral("这台设备的标题"));
        drive(SyncV2All::push());
        EXPECT_EQ(todo(id)->syncConflictState, 1);
        EXPECT_TRUE(conflictRow(id).has_value());
        return id;
    }
    std::optional<SyncV2PendingMutation> conflictRow(const QString &id)
    {
        std::optional<SyncV2PendingMutation> row
            = drive(SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(
                id, QStringLiteral("todo"), userId));
        return row && row->state == QStringLiteral("conflict") ? row : std::nullopt;
    }
    void step() { drive(SyncConflictResolution::maybeResolveOneConflictAfterSync(userId)); }

    qint64 userId = -1;
    std::deque<std::optional<SyncConflictResolveAction>> answers;
    std::function<void()> whileAsking;
    QList<QList<SyncConflictFieldDiff>> shownDiffs;
    QStringList shownServerTitles;
    QStringList toasts;
    int forcedDownloads = 0;
};

} // namespace

// A task edited on two devices, settled with 保留本机: the server takes this device's version on
// the revision the user saw, the task here is in step on the new revision, the conflict is gone
// and a download follows.
TEST_F(SyncConflictServerTest, KeepLocalWinsOnTheServer)
{
    const QString id = conflictOn("keep-local");
    answers = { SyncConflictResolveAction::keepLocal };
    step();
    ASSERT_EQ(shownDiffs.size(), 1);
    EXPECT_EQ(shownDiffs[0].first().field, QStringLiteral("title"));
    EXPECT_EQ(shownDiffs[0].first().localValue, QStringLiteral("这台设备的标题"));
    EXPECT_EQ(shownDiffs[0].first().serverValue, QStringLiteral("另一台设备的标题"));

    const QJsonObject onServer = serverTodo(id);
    EXPECT_EQ(onServer.value(QStringLiteral("title")), QStringLiteral("这台设备的标题"));
    const Todo here = *todo(id);
    EXPECT_EQ(here.syncState, 100);
    EXPECT_EQ(here.syncConflictState, 0);
    EXPECT_EQ(here.serverRev, onServer.value(QStringLiteral("server_rev")).toInteger());
    EXPECT_EQ(here.lastModifiedDeviceId, deviceId);
    EXPECT_FALSE(conflictRow(id).has_value());
    EXPECT_EQ(forcedDownloads, 1);
    // Nothing is left to upload, and the next upload raises no conflict.
    drive(SyncV2All::push());
    EXPECT_EQ(todo(id)->syncState, 100);
}

// 保留本机 on a version deleted here (a tombstone this device keeps, as a 保留云端 of the other
// device's deletion leaves it) keeps it deleted on both sides: it never comes back here as a live
// task the server no longer has.
TEST_F(SyncConflictServerTest, KeepLocalOfADeletedVersionStaysDeleted)
{
    const QString id = conflictOn("keep-local-deleted");
    Todo gone = *todo(id);
    gone.syncState = -2;
    gone.deleteTime = 1;
    drive(CoreDataDao::instance().update(gone, false));
    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("syncState")).toInt(), -1);
    ASSERT_TRUE(todo(id));
    EXPECT_EQ(todo(id)->syncState, -2);
    EXPECT_FALSE(conflictRow(id).has_value());
}

// 保留本机 on a focus record deleted here while its conflict waited: the server takes the deletion
// and the record goes from this device too, as an answered deletion of a focus record does; it
// never stays here as in step with a server that no longer has it.
TEST_F(SyncConflictServerTest, KeepLocalOfADeletedFocusRecordRemovesItHere)
{
    const QString id = QStringLiteral("focus-%1").arg(userId);
    drive(TomatoDao::instance().insertTomato(Tomato { .tomatoIndexId = id,
        .focusLength = 1500,
        .syncState = 0,
        .userId = userId,
        .syncTime = 1000,
        .version = 1 }));
    drive(SyncV2All::push());
    const qint64 rev = drive(TomatoDao::instance().getTomatoWithIndexId(id))->serverRev;
    ASSERT_GE(rev, 1);
    const QJsonObject other { { "entity_type", "tomato" }, { "action", "upsert" },
        { "mutation_id", QStringLiteral("other:%1:tomato:%2:1:1").arg(userId).arg(id) },
        { "payload", QJsonObject { { "tomatoIndexId", id }, { "focusLength", 1800 } } },
        { "base_rev", rev } };
    control(QStringLiteral("/__test/sync/apply"),
        { { "userId", userId }, { "deviceId", "other" }, { "mutations", QJsonArray { other } } });
    Tomato here = *drive(TomatoDao::instance().getTomatoWithIndexId(id));
    here.focusLength = 1200;
    here.syncState = 1;
    here.version += 1;
    drive(TomatoDao::instance().updateTomato(here));
    drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"), rev,
        deviceId, id, QStringLiteral("tomato"), here.toJson().toJsonObject(), userId));
    drive(SyncV2All::push());
    here = *drive(TomatoDao::instance().getTomatoWithIndexId(id));
    ASSERT_EQ(here.syncConflictState, 1);
    here.syncState = -1;
    here.version += 1;
    drive(TomatoDao::instance().updateTomato(here));

    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_FALSE(drive(TomatoDao::instance().getTomatoWithIndexId(id)));
    EXPECT_FALSE(drive(SyncV2PendingMutationDao::instance().queryLatestByEntityAnyState(
        id, QStringLiteral("tomato"), userId)));
}

// The same conflict settled with 保留云端: the other device's version is written here and
// nothing goes up.
TEST_F(SyncConflictServerTest, KeepServerTakesTheOtherDevicesVersion)
{
    const QString id = conflictOn("keep-server");
    answers = { SyncConflictResolveAction::keepServer };
    step();
    const Todo here = *todo(id);
    EXPECT_EQ(here.title, QStringLiteral("另一台设备的标题"));
    EXPECT_EQ(here.syncState, 100);
    EXPECT_EQ(here.serverRev, serverTodo(id).value(QStringLiteral("server_rev")).toInteger());
    EXPECT_FALSE(conflictRow(id).has_value());
    EXPECT_EQ(forcedDownloads, 1);
    drive(SyncV2All::push());
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("另一台设备的标题"));
}

// The other device changes the task again while the question is open: 保留本机 then meets the
// newer version, which the conflict keeps and the next question shows.
TEST_F(SyncConflictServerTest, KeepLocalOnAPassedVersionAsksAgainWithTheNewerOne)
{
    const QString id = conflictOn("passed");
    whileAsking = [this, id] { editElsewhere(id, QStringLiteral("又改了一次")); };
    answers = { SyncConflictResolveAction::keepLocal, SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("又改了一次"));
    EXPECT_TRUE(conflictRow(id).has_value());
    EXPECT_EQ(todo(id)->syncConflictState, 1);
    EXPECT_EQ(forcedDownloads, 1);

    step();
    ASSERT_EQ(shownServerTitles.size(), 2);
    EXPECT_EQ(shownServerTitles[1], QStringLiteral("又改了一次"));
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("这台设备的标题"));
    EXPECT_FALSE(conflictRow(id).has_value());
}

// 保留本机 while the server fails changes nothing, tells the user and asks for no download, so
// the question does not come straight back; the conflict is offered again later.
TEST_F(SyncConflictServerTest, FailedKeepLocalIsNotRetriedAtOnce)
{
    const QString id = conflictOn("failing");
    fault(QStringLiteral("/sync/v2/mutate"), QStringLiteral("status"), 1);
    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(forcedDownloads, 0);
    EXPECT_TRUE(conflictRow(id).has_value());
    EXPECT_EQ(todo(id)->title, QStringLiteral("这台设备的标题"));
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("另一台设备的标题"));
    EXPECT_EQ(toasts.size(), 1);

    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("这台设备的标题"));
}

// An edit made here while the question was open is not marked synced by 保留本机: the decided
// version goes up, the edit stays unsynced on the new revision and the next upload sends it
// without a conflict.
TEST_F(SyncConflictServerTest, EditWhileAskingStaysToBeUploaded)
{
    const QString id = conflictOn("edit-while-asking");
    whileAsking = [this, id] { editHere(id, QStringLiteral("对话框打开时又改的")); };
    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("这台设备的标题"));
    const Todo here = *todo(id);
    EXPECT_EQ(here.title, QStringLiteral("对话框打开时又改的"));
    EXPECT_EQ(here.syncState, 1);
    EXPECT_EQ(here.serverRev, serverTodo(id).value(QStringLiteral("server_rev")).toInteger());

    drive(SyncV2All::push());
    EXPECT_EQ(serverTodo(id).value(QStringLiteral("title")), QStringLiteral("对话框打开时又改的"));
    EXPECT_EQ(todo(id)->syncState, 100);
    EXPECT_FALSE(conflictRow(id).has_value());
}
