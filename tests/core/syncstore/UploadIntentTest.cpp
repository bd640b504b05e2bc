#include "SyncSessionSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/db/DbError.h"
#include "core/db/SummaryDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The intent service, remembering which records it was asked for.
class RecordingIntents : public SyncV2PendingIntentService
{
public:
    QCoro::Task<void> enqueueUpsert(QString recordId, QString entityName) override
    {
        asked.append(recordId);
        QCoro::Task<void> queuing = SyncV2PendingIntentService::enqueueUpsert(recordId, entityName);
        co_await queuing;
    }
    QStringList asked;
};

class UploadIntentTest : public SyncSessionTest
{
protected:
    void SetUp() override
    {
        SyncSessionTest::SetUp();
        SyncV2IntentEnqueueService::setInstance(&intents);
    }
    void TearDown() override
    {
        SyncV2IntentEnqueueService::setInstance(nullptr);
        SyncSessionTest::TearDown();
    }
    std::optional<SyncV2PendingMutation> pendingOf(const QString &type, const QString &id)
    {
        return drive(dao().queryPendingByEntity(id, type, 7));
    }
    QJsonObject payloadOf(const QString &type, const QString &id)
    {
        const auto row = pendingOf(type, id);
        return row ? SyncV2PendingMutationDao::safeDecodePayloadJson(row->payloadJson) : QJsonObject();
    }
    void enqueue(const QString &id, const QString &type)
    {
        drive(SyncV2IntentEnqueueService::instance().enqueueUpsert(id, type));
    }
    // Task "t", the user's own and in step with the server, as stored.
    Todo syncedTaskOfMine()
    {
        drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("t"),
                                                 .title = QStringLiteral("a"),
                                                 .syncState = 100,
                                                 .userId = 7,
                                                 .ownerId = 7,
                                                 .serverRev = 5 },
            false));
        return *drive(CoreDataDao::instance().queryCoreDataWithIndexId(QStringLiteral("t")));
    }

    RecordingIntents intents;
};
} // namespace

// Each record type: the row decides the action ("delete" for a row marked deleted, focus records
// always "upsert") and the base revision (its server revision from 1 up); the payload is the
// record's JSON form.
TEST_F(UploadIntentTest, EachRecordTypeBecomesItsPendingMutation)
{
    drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = QStringLiteral("c"),
                                             .title = QStringLiteral("清单"),
                                             .syncState = 1,
                                             .userId = 7,
                                             .serverRev = 4 },
        false));
    drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("g"),
                                        .title = QStringLiteral("标签"),
                                        .syncState = -1,
                                        .userId = 7,
                                        .serverRev = 2 },
        false));
    drive(TrobDao::instance().insert(Trob { .trobIndexId = QStringLiteral("f"),
                                         .todoIndexId = QStringLiteral("t"),
                                         .syncState = 0,
                                         .userId = 7 },
        false));
    drive(SummaryDao::instance().insert(Summary { .summaryIndexId = QStringLiteral("s"),
                                            .title = QStringLiteral("周"),
                                            .syncState = 1,
                                            .userId = 7,
                                            .serverRev = 9 },
        false));
    drive(CoreDataTemplateDao::instance().insert(
        CoreDataTemplate {
            .templateIndexId = QStringLiteral("p"), .userId = 7, .name = QStringLiteral("模板") },
        false));
    drive(TomatoDao::instance().insertTomato(
        Tomato { .tomatoIndexId = QStringLiteral("m"), .syncState = -1, .userId = 7, .serverRev = 3 }));
    struct Case
    {
        const char *type;
        const char *id;
        const char *action;
        qint64 baseRev;
        const char *titleKey;
        QJsonValue title;
    };
    const Case cases[] = {
        { "category", "c", "upsert", 4, "title", QStringLiteral("清单") },
        { "tag", "g", "delete", 2, "title", QStringLiteral("标签") },
        { "trob", "f", "upsert", 0, "trobIndexId", QStringLiteral("f") },
        { "summary", "s", "upsert", 9, "title", QStringLiteral("周") },
        { "template", "p", "upsert", 0, "name", QStringLiteral("模板") },
        { "tomato", "m", "upsert", 3, "tomatoIndexId", QStringLiteral("m") },
    };
    for (const Case &c : cases) {
        const QString type = QString::fromLatin1(c.type), id = QString::fromLatin1(c.id);
        enqueue(id, type);
        const auto row = pendingOf(type, id);
        ASSERT_TRUE(row) << c.type;
        EXPECT_EQ(row->action, QString::fromLatin1(c.action)) << c.type;
        EXPECT_EQ(row->baseRev, c.baseRev) << c.type;
        const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(row->payloadJson);
        EXPECT_EQ(payload.value(QLatin1String(c.titleKey)), c.title) << c.type;
        EXPECT_TRUE(payload.contains(QStringLiteral("syncState"))) << c.type;
        EXPECT_TRUE(payload.contains(QStringLiteral("id"))) << c.type;
    }
    EXPECT_EQ(count(), 6);
}

// A link's payload has exactly the eight link keys, with "todoTagsIndexId" and "isServerLead" 0.
TEST_F(UploadIntentTest, LinkPayloadHasTheEightLinkKeys)
{
    drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = QStringLiteral("l"),
        .todoIndexId = QStringLiteral("t"),
        .tagIndexId = QStringLiteral("g"),
        .syncState = 1,
        .syncTime = 55,
        .uuid = 3,
        .version = 2,
        .userId = 7,
        .serverRev = 6 }));
    enqueue(QStringLiteral("l"), QStringLiteral("todo_tag"));
    const QJsonObject payload = payloadOf(QStringLiteral("todo_tag"), QStringLiteral("l"));
    EXPECT_EQ(payload,
        (QJsonObject { { QStringLiteral("uuid"), 3 },
            { QStringLiteral("todoTagsIndexId"), QStringLiteral("l") },
            { QStringLiteral("todoIndexId"), QStringLiteral("t") },
            { QStringLiteral("tagIndexId"), QStringLiteral("g") }, { QStringLiteral("version"), 2 },
            { QStringLiteral("syncTime"), 55 }, { QStringLiteral("syncState"), 1 },
            { QStringLiteral("isServerLead"), 0 } }));
    EXPECT_EQ(pendingOf(QStringLiteral("todo_tag"), QStringLiteral("l"))->baseRev, 6);
}

// The task payload rule: the assignee travels with the first upload of an assigned task and with
// every mutation while an assignment waits in the pending row, never with an ordinary edit of a
// task the server knows; the assigner and time never travel; a trashed task is a delete with a
// deletion time of at least 1.
TEST_F(UploadIntentTest, TaskPayloadRule)
{
    drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("t"),
                                             .title = QStringLiteral("a"),
                                             .userId = 7,
                                             .ownerId = 7,
                                             .assignedToUserId = 42,
                                             .assignedByUserId = 7,
                                             .assignedTime = 99 },
        false));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    QJsonObject payload = payloadOf(QStringLiteral("todo"), QStringLiteral("t"));
    EXPECT_EQ(payload.value(QStringLiteral("assignedToUserId")), 42);
    EXPECT_FALSE(payload.contains(QStringLiteral("assignedByUserId")));
    EXPECT_FALSE(payload.contains(QStringLiteral("assignedTime")));
    EXPECT_EQ(payload.size(), 71);

    // Applied: the server knows the task now.
    drive(dao().deleteByMutationId(pendingOf(QStringLiteral("todo"), QStringLiteral("t"))->mutationId));
    exec(QStringLiteral("UPDATE Todo SET serverRev = 5, syncState = 1, title = 'b' WHERE todoIndexId = 't'"));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    payload = payloadOf(QStringLiteral("todo"), QStringLiteral("t"));
    EXPECT_FALSE(payload.contains(QStringLiteral("assignedToUserId")));
    EXPECT_EQ(payload.value(QStringLiteral("title")), QStringLiteral("b"));
    EXPECT_EQ(pendingOf(QStringLiteral("todo"), QStringLiteral("t"))->baseRev, 5);

    // An assignment waiting in the pending row survives the next edit's merge, with the current
    // assignee.
    drive(dao().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"), 5, QStringLiteral("D"),
        QStringLiteral("t"), QStringLiteral("todo"),
        QJsonObject { { QStringLiteral("assignedToUserId"), 43 } }, 7));
    exec(QStringLiteral("UPDATE Todo SET assignedToUserId = 44, title = 'c' WHERE todoIndexId = 't'"));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    payload = payloadOf(QStringLiteral("todo"), QStringLiteral("t"));
    EXPECT_EQ(payload.value(QStringLiteral("assignedToUserId")), 44);
    EXPECT_EQ(payload.value(QStringLiteral("title")), QStringLiteral("c"));

    exec(QStringLiteral("UPDATE Todo SET syncState = -1, deleteTime = 0 WHERE todoIndexId = 't'"));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    const auto row = pendingOf(QStringLiteral("todo"), QStringLiteral("t"));
    EXPECT_EQ(row->action, QStringLiteral("delete"));
    EXPECT_EQ(
        SyncV2PendingMutationDao::safeDecodePayloadJson(row->payloadJson).value(QStringLiteral("deleteTime")),
        1);
    EXPECT_EQ(count(), 1);
}

// Assigning a task writes the assignee into its pending mutation at once, so the next ordinary
// edit still uploads it; without a device id the user is told the assignment cannot sync.
TEST_F(UploadIntentTest, AssignmentGoesIntoThePendingMutation)
{
    QList<QString> toastTexts;
    ToastUtil::setSink([&toastTexts](ToastType, const QString &text) { toastTexts.append(text); });
    int pushes = 0;
    SyncV2All::setPushRequestObserver([&pushes] { ++pushes; });
    const Todo stored = syncedTaskOfMine();
    drive(CoreDataService::instance().updateTodoAssignedTo(42, stored));
    EXPECT_TRUE(toastTexts.isEmpty());
    EXPECT_EQ(pushes, 1);
    auto row = pendingOf(QStringLiteral("todo"), QStringLiteral("t"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->action, QStringLiteral("upsert"));
    EXPECT_EQ(row->baseRev, 5);
    EXPECT_EQ(
        payloadOf(QStringLiteral("todo"), QStringLiteral("t")).value(QStringLiteral("assignedToUserId")), 42);

    exec(QStringLiteral("UPDATE Todo SET title = 'b', syncState = 1 WHERE todoIndexId = 't'"));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    EXPECT_EQ(
        payloadOf(QStringLiteral("todo"), QStringLiteral("t")).value(QStringLiteral("assignedToUserId")), 42);
    EXPECT_EQ(pendingOf(QStringLiteral("todo"), QStringLiteral("t"))->mutationId, row->mutationId);

    drive(SpUtil::remove(QStringLiteral("device_id")));
    drive(CoreDataService::instance().updateTodoAssignedTo(43, stored));
    EXPECT_EQ(toastTexts, QList<QString> { QStringLiteral("设备信息异常，暂无法同步指派") });
    ToastUtil::setSink({});
}

// The task and the assignee in its pending mutation are stored together or not at all: a task
// assigned here with nothing to send the assignment would have it taken back by its next
// download, without a word.
TEST_F(UploadIntentTest, AnAssignmentIsStoredWholeOrNotAtAll)
{
    const Todo stored = syncedTaskOfMine();
    SqlConnection::setStatementHook([](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT OR REPLACE INTO SyncV2PendingMutation"))) {
            throw DbError(1, QStringLiteral("disk full"));
        }
    });
    EXPECT_THROW(drive(CoreDataService::instance().updateTodoAssignedTo(42, stored)), DbError);
    SqlConnection::setStatementHook({});
    const Todo after = *drive(CoreDataDao::instance().queryCoreDataWithIndexId(QStringLiteral("t")));
    EXPECT_EQ(after.assignedToUserId, 0);
    EXPECT_EQ(after.syncState, 100);
    EXPECT_FALSE(pendingOf(QStringLiteral("todo"), QStringLiteral("t")));

    drive(CoreDataService::instance().updateTodoAssignedTo(42, stored));
    EXPECT_EQ(drive(CoreDataDao::instance().queryCoreDataWithIndexId(QStringLiteral("t")))->assignedToUserId, 42);
    EXPECT_EQ(
        payloadOf(QStringLiteral("todo"), QStringLiteral("t")).value(QStringLiteral("assignedToUserId")), 42);
}

// Intents that cannot be made queue nothing and log nothing: signed out, no device id, an
// unknown entity type, a record that is not there; a template delete is forced, unless the
// template is gone.
TEST_F(UploadIntentTest, IntentsThatQueueNothing)
{
    drive(CoreDataTemplateDao::instance().insert(
        CoreDataTemplate { .templateIndexId = QStringLiteral("p"), .userId = 7 }, false));
    drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("t"), .userId = 7 }, false));
    log.clear();
    enqueue(QStringLiteral("t"), QStringLiteral("note"));
    enqueue(QStringLiteral("nobody"), QStringLiteral("todo"));
    drive(SyncV2IntentEnqueueService::instance().enqueueDelete(QStringLiteral("gone")));
    signIn(-1);
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    signIn(7);
    drive(SpUtil::remove(QStringLiteral("device_id")));
    enqueue(QStringLiteral("t"), QStringLiteral("todo"));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(log.filter(QStringLiteral("enqueue failed")).isEmpty());

    drive(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("D")));
    drive(SyncV2IntentEnqueueService::instance().enqueueDelete(QStringLiteral("p")));
    EXPECT_EQ(pendingOf(QStringLiteral("template"), QStringLiteral("p"))->action, QStringLiteral("delete"));
}

// A failing store is logged and swallowed: the edit that asked goes on.
TEST_F(UploadIntentTest, AFailingIntentNeverFailsTheCaller)
{
    drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("t"), .userId = 7 }, false));
    SqlConnection::setStatementHook([](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT OR REPLACE INTO SyncV2PendingMutation"))) {
            throw DbError(1, QStringLiteral("disk full"));
        }
    });
    EXPECT_NO_THROW(enqueue(QStringLiteral("t"), QStringLiteral("todo")));
    EXPECT_EQ(log.filter(QStringLiteral("SyncV2IntentEnqueueService enqueue failed: ")).size(), 1);
    EXPECT_EQ(count(), 0);
}

// Many ids: trimmed, blanks skipped, the others queued in list order.
TEST_F(UploadIntentTest, ManyIdsInListOrder)
{
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = QStringLiteral("a"), .title = QStringLiteral("A"), .userId = 7 }, false));
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = QStringLiteral("b"), .title = QStringLiteral("B"), .userId = 7 }, false));
    drive(SyncV2IntentEnqueueService::instance().enqueueUpsertMany(
        { QStringLiteral(" a "), QStringLiteral("  "), QStringLiteral("b") }, QStringLiteral("tag")));
    EXPECT_EQ(intents.asked, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_TRUE(pendingOf(QStringLiteral("tag"), QStringLiteral("a")));
    EXPECT_TRUE(pendingOf(QStringLiteral("tag"), QStringLiteral("b")));
}
