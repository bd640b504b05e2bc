/*
 * Checks what a download writes into the local database when the changes were made elsewhere. Test
 * data goes onto the local test server through its control endpoint, SyncV2All::pull() fetches it,
 * and the result is read back by SQL or through the DAOs. The revisions returned by one batch of
 * mutations become the base of later ones, so the steps inside a test depend on their order. The
 * last test also uploads, to let a deletion made here meet one made elsewhere.
 */
#include "ServerTestSupport.h"

#include "core/categories/TagService.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/TagDao.h"
#include "core/sync/SharedCategoryCleanupUtil.h"
#include "core/sync/SyncV2All.h"

#include <QJsonArray>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class SyncDownloadServerTest : public ServerTest
{
public:
    // The base class goes first because it provides the temporary directory and device id that the
    // later steps use. The database is reset before its path changes, so the first query opens the
    // new file.
    void SetUp() override
    {
        ServerTest::SetUp();
        // With an empty delay list a failed request is not repeated, so a failure shows up at once
        // and request counts stay exact.
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        userId = uniqueUserId();
        signInOnServer(userId);
        // The scheduled upload becomes an empty coroutine. Local edits then go up only where a
        // test calls push() itself, which keeps the order of events fixed.
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
    }
    void TearDown() override
    {
        // The scheduler and the database are let go before the base class tears down, as the
        // database file lies in the test's directory.
        SyncV2All::resetSchedulerForTests();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    // Mutations made on the server by another device of `author`; yields their results.
    QJsonArray applyElsewhere(qint64 author, const QJsonArray &mutations)
    {
        // The tests rely on the results standing in the order of the mutations: at(0) answers the
        // first one, and its applied_rev is the revision to build on.
        return control(QStringLiteral("/__test/sync/apply"),
            { { "userId", author }, { "deviceId", "other-device" }, { "mutations", mutations } })
            .value("results")
            .toArray();
    }
    QJsonObject mutation(const QString &type, const QString &action, QJsonObject payload, qint64 baseRev = 0)
    {
        QJsonObject item { { "entity_type", type }, { "action", action },
            { "mutation_id", QStringLiteral("other:%1:%2").arg(type).arg(++mutationSeq) },
            { "payload", payload } };
        // A baseRev of 0 stands for a record the server does not hold yet, so the field is left
        // out altogether.
        if (baseRev > 0) {
            item.insert("base_rev", baseRev);
        }
        return item;
    }
    static qint64 integer(const QString &sql, const QList<FieldValue> &args = {})
    {
        // The inner drive() waits for the database, the outer one for the query. Without a row the
        // result is -999, which no count can be, so a missing row fails the comparison instead of
        // passing as 0.
        const ResultSet rows = drive(drive(DBHelper::getDB())->rawQuery(sql, args));
        return rows.isEmpty() ? -999 : rows.at(0, 0).integer();
    }
    static QString text(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet rows = drive(drive(DBHelper::getDB())->rawQuery(sql, args));
        // The marker keeps a missing row apart from a row whose text is empty.
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.at(0, 0).text();
    }

    qint64 userId = 0;
    int mutationSeq = 0;
};

} // namespace

// What another device uploads arrives here page by page (300 tasks per reply), and its later
// edits and deletions arrive as updates and tombstones from the stored cursors.
TEST_F(SyncDownloadServerTest, AnotherDevicesChangesArriveByPagesAndTombstones)
{
    QJsonArray created;
    // 305 is just over one page of 300, so the download needs a second request for the last 5
    // tasks.
    for (int i = 0; i < 305; ++i) {
        created.append(mutation(QStringLiteral("todo"), QStringLiteral("upsert"),
            { { "todoIndexId", QStringLiteral("t%1").arg(i) }, { "title", QStringLiteral("任务%1").arg(i) },
                { "syncTime", 1000 }, { "version", 1 } }));
    }
    const QJsonArray results = applyElsewhere(userId, created);
    ASSERT_EQ(results.size(), 305);
    drive(SyncV2All::pull());
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE userId = ? AND syncState = 100", { userId }), 305);
    // t304 is the last task created, so finding it shows that the second page was stored too.
    EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = 't304'"), QStringLiteral("任务304"));
    // Counted before the second pull() below, which would add to the number.
    EXPECT_EQ(arrivals(QStringLiteral("/sync/v2/pull")), 2);

    const qint64 rev0 = results.at(0).toObject().value("applied_rev").toInteger();
    const qint64 rev1 = results.at(1).toObject().value("applied_rev").toInteger();
    // Each change names the revision its task got at creation, as a device that had seen that
    // version would.
    applyElsewhere(userId,
        { mutation(QStringLiteral("todo"), QStringLiteral("delete"),
              { { "todoIndexId", "t0" }, { "deleteTime", 0 } }, rev0),
            mutation(QStringLiteral("todo"), QStringLiteral("upsert"),
                { { "todoIndexId", "t1" }, { "title", "改过" }, { "syncTime", 2000 }, { "version", 2 } },
                rev1) });
    drive(SyncV2All::pull());
    // The tombstone takes the row out of the table rather than marking it, so 305 tasks become 304
    // and the edited t1 is updated in place.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't0'"), 0);
    EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = 't1'"), QStringLiteral("改过"));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 304);
}

// A member of another user's shared category gets its tree; once the owner takes the membership
// away, the next download removes the tree and its tasks here.
TEST_F(SyncDownloadServerTest, LostSharedCategoryIsRemovedByTheNextDownload)
{
    const qint64 owner = uniqueUserId();
    // The user id in the name keeps the category apart from those of other runs on the same
    // server.
    const QString root = QStringLiteral("root-%1").arg(userId);
    control(QStringLiteral("/__test/category"),
        { { "categoryId", root }, { "ownerId", owner }, { "inviteCode", root + "-code" },
            { "members",
                QJsonObject {
                    { QString::number(owner), "owner" }, { QString::number(userId), "editor" } } } });
    applyElsewhere(owner,
        { mutation(QStringLiteral("category"), QStringLiteral("upsert"),
              { { "categoryIndexId", root }, { "title", "家庭" }, { "syncTime", 1 }, { "version", 1 } }),
            mutation(QStringLiteral("todo"), QStringLiteral("upsert"),
                { { "todoIndexId", root + "-t" }, { "categoryIndexId", root }, { "title", "买菜" },
                    { "syncTime", 1 }, { "version", 1 } }) });
    drive(SyncV2All::pull());
    EXPECT_EQ(text("SELECT title FROM Category WHERE categoryIndexId = ?", { root }), QStringLiteral("家庭"));
    // The row keeps the owner's id, not that of the user who downloaded it.
    EXPECT_EQ(integer("SELECT ownerId FROM Category WHERE categoryIndexId = ?", { root }), owner);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE categoryIndexId = ?", { root }), 1);
    EXPECT_EQ(drive(CategoryMemberDao::instance().queryOne(root, userId))->state, 1);

    // The same category is sent again with a member list that lacks this user, which ends the
    // membership.
    control(QStringLiteral("/__test/category"),
        { { "categoryId", root }, { "ownerId", owner }, { "inviteCode", root + "-code" },
            { "members", QJsonObject { { QString::number(owner), "owner" } } } });
    drive(SyncV2All::pull());
    // The membership row is expected to remain with a state other than 1, while the category and
    // its task are gone.
    EXPECT_NE(drive(CategoryMemberDao::instance().queryOne(root, userId))->state, 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = ?", { root }), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE categoryIndexId = ?", { root }), 0);
}

// Another device of the user deletes a tag, this device deletes it too before it hears of that,
// and the other device then makes a tag of the same title again, which brings its own deleted tag
// back. This device's deletion meets the server's tombstone and is taken there; the server's
// account of what it took shows it, between the other device's deletion and the tag made again,
// and this device then holds the tag as the server does.
TEST_F(SyncDownloadServerTest, DeletionMeetingAnotherDevicesDeletionBeforeTheTagIsMadeAgain)
{
    const QString id = QStringLiteral("tag-%1").arg(userId);
    // One stamp fills both syncTime and version: 1 for the creation, 2 for the deletion, 3 for the
    // tag made again.
    const auto tagRow = [&](qint64 stamp) {
        return QJsonObject { { "tagIndexId", id }, { "title", "出差" }, { "color", "ff336699" },
            { "syncTime", stamp }, { "version", stamp } };
    };
    const qint64 created
        = applyElsewhere(userId, { mutation(QStringLiteral("tag"), QStringLiteral("upsert"), tagRow(1)) })
              .at(0)
              .toObject()
              .value("applied_rev")
              .toInteger();
    drive(SyncV2All::pull());
    const Tag here = drive(TagDao::instance().getTagWithTagIndexId(id)).value();
    ASSERT_EQ(here.syncState, 100);

    const qint64 deleted = applyElsewhere(
        userId, { mutation(QStringLiteral("tag"), QStringLiteral("delete"), tagRow(2), created) })
                               .at(0)
                               .toObject()
                               .value("applied_rev")
                               .toInteger();
    // No pull() comes between the other device's deletion and this one; it would bring the
    // tombstone here first and the two deletions would not meet.
    drive(TagService::instance().remove(here));
    drive(SyncV2All::push());
    EXPECT_FALSE(drive(TagDao::instance().getTagWithTagIndexId(id)).has_value());

    // Built on the revision of the other device's own deletion, since that device has not heard of
    // the one made here.
    applyElsewhere(userId, { mutation(QStringLiteral("tag"), QStringLiteral("upsert"), tagRow(3), deleted) });
    drive(SyncV2All::pull());
    const std::optional<Tag> after = drive(TagDao::instance().getTagWithTagIndexId(id));
    ASSERT_TRUE(after.has_value());
    // Version 3 can only come from the last upsert, so the deletion made here did not outlast it.
    EXPECT_EQ(std::tuple(after->syncState, after->version, after->title),
        std::tuple(100, 3, QStringLiteral("出差")));

    QStringList story;
    for (const QJsonValue &v : control(QStringLiteral("/__test/sync/applied"), { { "userId", userId } })
                                   .value("applied")
                                   .toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value("id").toString() == id) {
            // Mutation ids made on this device begin with its device id and a colon, while those
            // of the helper begin with "other:".
            const bool here = e.value("mutation_id").toString().startsWith(deviceId + QLatin1Char(':'));
            story.append((here ? QStringLiteral("here ") : QStringLiteral("elsewhere "))
                + e.value("action").toString());
        }
    }
    EXPECT_EQ(story.join(QStringLiteral(", ")).toStdString(),
        "elsewhere upsert, elsewhere delete, here delete, elsewhere upsert");
}
