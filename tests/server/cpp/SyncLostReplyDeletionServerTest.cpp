#include "ServerTestSupport.h"

#include "core/categories/TagService.h"
#include "core/db/DBHelper.h"
#include "core/db/TagDao.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A signed-in device whose edits leave their intents as in the application, uploading only when
// the test runs an upload; a request unanswered for 300 ms times out.
class LostReplyDeletionTest : public ServerTest
{
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions(
            { .retryDelaysMs = {}, .connectTimeoutMs = 300, .receiveTimeoutMs = 300 });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        userId = uniqueUserId();
        signInOnServer(userId);
        SyncV2IntentEnqueueService::setInstance(&intents);
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
    }
    void TearDown() override
    {
        SyncV2All::resetSchedulerForTests();
        SyncV2IntentEnqueueService::setInstance(nullptr);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }
    // The server's row of the tag, empty when it has none.
    QJsonObject serverTag(const QString &id)
    {
        const QJsonArray rows = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } })
                                    .value("tag")
                                    .toArray();
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QStringLiteral("tagIndexId")).toString() == id) {
                return row.toObject();
            }
        }
        return {};
    }

    // A tag made here and uploaded; its id.
    QString uploadedTag(const QString &title)
    {
        const QString id
            = drive(TagService::instance().insert(Tag { .title = title })).value_or(Tag {}).tagIndexId;
        drive(SyncV2All::push());
        EXPECT_FALSE(serverTag(id).isEmpty());
        return id;
    }
    // The server takes the tag's queued mutation, under its id, as `action` with `payload` on the
    // revision it holds, and its answer never reaches this device.
    void takenWithAnswerLost(const QString &id, const QString &action, const QJsonObject &payload)
    {
        const std::optional<SyncV2PendingMutation> pending = drive(
            SyncV2PendingMutationDao::instance().queryPendingByEntity(id, QStringLiteral("tag"), userId));
        ASSERT_TRUE(pending.has_value());
        const QJsonObject item { { "entity_type", "tag" }, { "action", action },
            { "mutation_id", pending->mutationId }, { "payload", payload },
            { "base_rev", serverTag(id).value(QStringLiteral("server_rev")).toInteger() } };
        control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", deviceId }, { "mutations", QJsonArray { item } } });
    }

    qint64 userId = 0;
    SyncV2PendingIntentService intents;
};
} // namespace

// A tag created here and deleted while the request that created it was held by the server past
// the device's time-out (and applied after the device's retry) is deleted on the server too:
// the removal keeps the row as a deletion to upload while its creation is in flight.
TEST_F(LostReplyDeletionTest, DeletionWhileTheCreationIsHeldReachesTheServer)
{
    const QString id = drive(TagService::instance().insert(Tag { .title = QStringLiteral("出差") }))
                           .value_or(Tag {})
                           .tagIndexId;
    ASSERT_FALSE(id.isEmpty());
    control(QStringLiteral("/__test/sync/fault"), { { "mode", "late" } });
    drive(SyncV2All::push());
    drive(TagService::instance().remove(drive(TagDao::instance().getTagWithTagIndexId(id)).value()));
    drive(SyncV2All::push());
    control(QStringLiteral("/__test/sync/clear"), {});
    drive(SyncV2All::push());
    drive(SyncV2All::push());
    const QJsonObject row = serverTag(id);
    EXPECT_TRUE(row.isEmpty() || row.value(QStringLiteral("syncState")).toInt() == -1)
        << "still alive on the server: " << QJsonDocument(row).toJson().toStdString();
}

// A change whose mutation id the server already answered for an older version of the record
// (the first delivery of a row whose reply was lost, sent again with what the record holds by
// then) reaches the server: the "duplicate" repeats the older upsert's result, which must not
// count as the server having taken the deletion or the rename.
TEST_F(LostReplyDeletionTest, DuplicateOfAnOlderVersionIsNotTakenForTheChange)
{
    for (const bool deleteIt : { true, false }) {
        SCOPED_TRACE(deleteIt ? "deleted" : "renamed");
        const QString id = uploadedTag(QStringLiteral("开会"));
        const QJsonObject before = serverTag(id);
        Tag tag = drive(TagDao::instance().getTagWithTagIndexId(id)).value();
        if (deleteIt) {
            drive(TagService::instance().remove(tag));
        } else {
            tag.title = QStringLiteral("周会");
            drive(TagService::instance().update(tag));
        }
        // The server took this id once already, for the tag as it was before the change.
        QJsonObject older = before;
        older.remove(QStringLiteral("server_rev"));
        takenWithAnswerLost(id, QStringLiteral("upsert"), older);

        drive(SyncV2All::push());
        drive(SyncV2All::push());
        const QJsonObject row = serverTag(id);
        if (deleteIt) {
            EXPECT_EQ(row.value(QStringLiteral("syncState")).toInt(), -1)
                << "still alive on the server: " << QJsonDocument(row).toJson().toStdString();
        } else {
            EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("周会"));
            EXPECT_EQ(drive(TagDao::instance().getTagWithTagIndexId(id)).value().syncState, 100);
        }
    }
}

// A tag deleted here whose deletion the server took while its answer was lost, then made again by
// its title before the deletion went again (the title brings the deleted tag back, and the tag's
// queued mutation, under the same id, now carries it alive): the "duplicate" that answers that
// id repeats the deletion's result, which says nothing of the tag made again, and the tag reaches
// the server alive.
TEST_F(LostReplyDeletionTest, TagMadeAgainAfterItsDeletionsLostAnswerReachesTheServer)
{
    const QString id = uploadedTag(QStringLiteral("出差"));
    const Tag deleted = drive(TagDao::instance().getTagWithTagIndexId(id)).value();
    drive(TagService::instance().remove(deleted));
    takenWithAnswerLost(id, QStringLiteral("delete"), deleted.toJson().toJsonObject());
    ASSERT_EQ(serverTag(id).value(QStringLiteral("syncState")).toInt(), -1);

    const std::optional<Tag> again
        = drive(TagService::instance().insert(Tag { .title = QStringLiteral("出差") }));
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->tagIndexId, id);
    drive(SyncV2All::push());
    drive(SyncV2All::push());
    const QJsonObject row = serverTag(id);
    EXPECT_EQ(row.value(QStringLiteral("syncState")).toInt(), 100)
        << "not alive on the server: " << QJsonDocument(row).toJson().toStdString();
    const Tag here = drive(TagDao::instance().getTagWithTagIndexId(id)).value();
    EXPECT_EQ(std::tuple(here.syncState, here.serverRev),
        std::tuple(qint64(100), row.value(QStringLiteral("server_rev")).toInteger()));
}
