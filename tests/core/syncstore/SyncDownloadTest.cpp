#include "SyncSessionSupport.h"

#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DbError.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CategoryMember.h"
#include "core/model/CoreDataTemplate.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Tomato.h"
#include "core/model/Trob.h"
#include "core/net/DioManager.h"
#include "core/net/ServerConnectionNotifier.h"
#include "core/sync/CategorySharingService.h"
#include "core/sync/SharedCategoryCleanupUtil.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/toolkit/ToastUtil.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <tuple>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

constexpr qint64 kUser = 7;

// Answers pull requests from a list of canned reply data, one per request, and form requests
// (the sharing endpoints) with a fixed envelope; keeps every request.
class CannedPullServer : public DioManager
{
public:
    QList<QJsonObject> pulls;
    QList<QJsonObject> replies;
    QList<QString> formPaths;
    QJsonObject formData;
    int formCode = 200;
    // Runs when a pull request arrives, before its reply (a sign-out in the middle of a run).
    std::function<void(int pass)> onPull;
    // What the exchange ends in instead of a reply (a time-out, a 5xx status), per pass.
    std::function<std::optional<RawReply>(int pass)> failPull;

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override
    {
        QJsonObject envelope;
        if (exchange.path == QLatin1String("/sync/v2/pull")) {
            pulls.append(exchange.json.toObject());
            if (onPull) {
                onPull(int(pulls.size()));
            }
            if (failPull) {
                if (const std::optional<RawReply> failure = failPull(int(pulls.size()))) {
                    co_return *failure;
                }
            }
            const QJsonObject data = replies.isEmpty() ? QJsonObject() : replies.takeFirst();
            envelope = { { QStringLiteral("code"), 200 }, { QStringLiteral("msg"), QStringLiteral("ok") },
                { QStringLiteral("data"), data } };
        } else {
            formPaths.append(exchange.path);
            envelope = { { QStringLiteral("code"), formCode }, { QStringLiteral("msg"), QString() },
                { QStringLiteral("data"), formData } };
        }
        co_return RawReply { RawReply::Kind::Ok, 200, {},
            QJsonDocument(envelope).toJson(QJsonDocument::Compact) };
    }
};

QJsonObject chunk(QJsonArray rows, qint64 next, bool more = false)
{
    return { { QStringLiteral("rows"), rows },
        { QStringLiteral("next_cursor"), QJsonObject { { QStringLiteral("rev"), next } } },
        { QStringLiteral("has_more"), more }, { QStringLiteral("high_watermark_rev"), next } };
}

QJsonObject todoRow(const QString &id, qint64 rev, const QString &title, QJsonObject extra = {})
{
    QJsonObject row { { QStringLiteral("todoIndexId"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("syncState"), 100 }, { QStringLiteral("server_rev"), rev },
        { QStringLiteral("version"), 1 } };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

QJsonObject rowOf(const QString &idKey, const QString &id, qint64 rev, QJsonObject extra = {})
{
    QJsonObject row { { idKey, id }, { QStringLiteral("syncState"), 100 },
        { QStringLiteral("server_rev"), rev } };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

QList<qint64> *g_conflictSteps = nullptr;
QList<SyncDialogRequest> *g_asked = nullptr;

QCoro::Task<void> recordConflictStep(qint64 userId)
{
    g_conflictSteps->append(userId);
    co_return;
}

QCoro::Task<std::optional<SyncDialogAnswer>> recordQuestion(SyncDialogRequest request)
{
    g_asked->append(request);
    co_return SyncDialogAnswer::Confirmed;
}

class SyncDownloadTest : public SyncSessionTest
{
protected:
    void SetUp() override
    {
        SyncSessionTest::SetUp();
        DioManager::setInstance(&server);
        g_conflictSteps = &conflictSteps;
        g_asked = &asked;
        SyncConflictStep::install(&recordConflictStep);
        SyncUploadUi::setAsker(&recordQuestion);
    }
    void TearDown() override
    {
        SyncConflictStep::install({});
        SyncUploadUi::setAsker({});
        DioManager::setInstance(nullptr);
        SyncSessionTest::TearDown();
    }

    void pull(bool force = false) { drive(SyncV2All::pull(force)); }
    static qint64 cursor(const QString &key) { return SpUtil::getInt(key, 0); }
    static ResultSet rows(const QString &sql, const QList<FieldValue> &args = {})
    {
        return drive(db()->rawQuery(sql, args));
    }
    static void insert(const QString &table, const FieldMap &row) { drive(db()->insert(table, row)); }
    static qint64 integer(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet r = rows(sql, args);
        return r.isEmpty() ? -999 : r.at(0, 0).integer();
    }
    static QString text(const QString &sql, const QList<FieldValue> &args = {})
    {
        const ResultSet r = rows(sql, args);
        return r.isEmpty() ? QStringLiteral("<none>") : r.at(0, 0).text();
    }
    // A task edited here (on revision 3) whose change the user gave up after a refusal.
    void givenUpEdit(const QString &id)
    {
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = id, .title = "本地", .syncState = 1, .version = 1, .userId = kUser, .serverRev = 3 }
                .toJson());
        exec(QStringLiteral("UPDATE SyncV2PendingMutation SET state = 'given_up' WHERE mutationId = ?"),
            { merge(id, { { "title", "本地" }, { "version", 1 } }) });
    }
    bool logged(const QString &part) const
    {
        return std::any_of(
            log.cbegin(), log.cend(), [&](const QString &line) { return line.contains(part); });
    }

    CannedPullServer server;
    QList<qint64> conflictSteps;
    QList<SyncDialogRequest> asked;
};

const QString kTodoCursor = QStringLiteral("last_pull_rev_todo_v2_20260204");
const QString kTagCursor = QStringLiteral("last_pull_rev_tag_v2_20260204");
const QString kMemberCursor = QStringLiteral("last_pull_rev_category_member_20260214");

} // namespace

// A first download pages through the server's rows: each pass asks from the cursors the last one
// stored, later passes ask only for the types that have more, and the run ends with the conflict
// step once no type has more.
TEST_F(SyncDownloadTest, FirstDownloadPagesUntilNothingIsLeft)
{
    server.replies = {
        { { QStringLiteral("todo"), chunk({ todoRow("t1", 1, "一"), todoRow("t2", 2, "二") }, 2, true) },
            { QStringLiteral("tag"), chunk({ rowOf("tagIndexId", "g1", 3, { { "title", "工作" } }) }, 3) } },
        { { QStringLiteral("todo"), chunk({ todoRow("t3", 4, "三") }, 4) } },
    };
    pull();

    ASSERT_EQ(server.pulls.size(), 2);
    const QJsonObject first = server.pulls.at(0);
    EXPECT_FALSE(first.value("include_deleted").toBool());
    EXPECT_EQ(first.value("priority").toArray().at(3).toString(), QStringLiteral("todo_tag"));
    EXPECT_EQ(first.value("limits").toObject().value("per_entity_rows").toInt(), 300);
    EXPECT_EQ(first.value("limits").toObject().value("total_rows").toInt(), 1200);
    const QJsonObject second = server.pulls.at(1);
    EXPECT_EQ(second.value("cursor").toObject().value("todo").toObject().value("rev").toInteger(), 2);
    EXPECT_EQ(second.value("cursor").toObject().value("tag").toObject().value("rev").toInteger(), 3);
    EXPECT_EQ(second.value("priority").toArray(), (QJsonArray { "category_member", "todo" }));
    EXPECT_FALSE(second.value("include_deleted").toBool());

    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE userId = 7 AND syncState = 100"), 3);
    EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = 't3'"), QStringLiteral("三"));
    EXPECT_EQ(integer("SELECT serverRev FROM Todo WHERE todoIndexId = 't2'"), 2);
    EXPECT_EQ(cursor(kTodoCursor), 4);
    EXPECT_EQ(cursor(kTagCursor), 3);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("category_member_pull_scope_version"), 0), 2);
    EXPECT_EQ(conflictSteps, QList<qint64> { kUser });
}

// The readers of a reply chunk take the server's values tolerantly, and the member cursor
// restarts for an old scope version, a forced run or a one-time reset.
TEST_F(SyncDownloadTest, ChunkReadersAndMemberCursorDecision)
{
    const auto more = [](QJsonValue v) { return SyncV2All::_readHasMore(QJsonObject { { "has_more", v } }); };
    EXPECT_TRUE(more(true));
    EXPECT_TRUE(more(2));
    EXPECT_TRUE(more("1"));
    EXPECT_TRUE(more("TRUE"));
    EXPECT_FALSE(more(false));
    EXPECT_FALSE(more(0));
    EXPECT_FALSE(more("yes"));
    EXPECT_FALSE(more(QJsonValue::Null));
    EXPECT_FALSE(SyncV2All::_readHasMore(QJsonObject {}));

    const auto next = [](QJsonValue rev) {
        return SyncV2All::_readNextRev(QJsonObject { { "next_cursor", QJsonObject { { "rev", rev } } } }, 5);
    };
    EXPECT_EQ(next(9), 9);
    EXPECT_EQ(next("12"), 12);
    EXPECT_EQ(next(3), 3); // taken as sent, also when lower
    EXPECT_EQ(next(7.5), 5);
    EXPECT_EQ(next("x"), 5);
    EXPECT_EQ(SyncV2All::_readNextRev(QJsonObject {}, 5), 5);
    EXPECT_EQ(SyncV2All::_readHighWatermarkRev(QJsonObject { { "high_watermark_rev", "40" } }), 40);

    using D = CategoryMemberCursorDecision;
    EXPECT_EQ(SyncV2All::decideCategoryMemberCursor(false, false, 30, 1), (D { 0, true }));
    EXPECT_EQ(SyncV2All::decideCategoryMemberCursor(true, false, 30, 2), (D { 0, false }));
    EXPECT_EQ(SyncV2All::decideCategoryMemberCursor(false, true, 30, 2), (D { 0, false }));
    EXPECT_EQ(SyncV2All::decideCategoryMemberCursor(false, false, 30, 2), (D { 30, false }));

    const QJsonObject chunks { { "category_member", chunk({ QJsonObject { { "categoryId", "c" } } }, 1) },
        { "tag", chunk({}, 0, true) } };
    const QStringList base { "category_member", "category", "todo", "tag", "todo_tag" };
    EXPECT_EQ(SyncV2All::_buildNextPriority(base, chunks, false),
        (QStringList { "category_member", "category", "todo", "tag" }));
    EXPECT_EQ(SyncV2All::_buildNextPriority(base, chunks, true), (QStringList { "category_member", "tag" }));
}

// Server deletions: a task deleted with a deletion time stays in the trash as a tombstone, one
// deleted for good and a deleted tag leave; a local tombstone yields to any row except a
// template's, which yields only to a higher revision. A forced download over records kept here
// asks for deletions.
TEST_F(SyncDownloadTest, TombstonesDeleteOrTrashAndForcedRunsAskForThem)
{
    for (const auto &[id, rev] : { std::pair { "trash", 5 }, std::pair { "gone", 5 } }) {
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = id, .syncState = 100, .userId = kUser, .serverRev = rev }.toJson());
    }
    insert(QStringLiteral("Todo"),
        Todo {
            .todoIndexId = "was-deleted", .title = "旧", .syncState = -2, .userId = kUser, .serverRev = 50 }
            .toJson());
    insert(QStringLiteral("Tag"),
        Tag { .tagIndexId = "g", .title = "标签", .syncState = 100, .userId = kUser, .serverRev = 5 }
            .toJson());
    insert(QStringLiteral("Template"),
        CoreDataTemplate { .templateIndexId = "p", .name = "本地", .syncState = -2, .serverRev = 50 }
            .copyWith({ .userId = kUser })
            .toJson());
    drive(SpUtil::putInt(kTodoCursor, 5));

    server.replies = { {
        { "todo",
            chunk(
                { todoRow("trash", 6, "", { { "syncState", -1 }, { "deleteTime", qint64(1700000000000) } }),
                    todoRow("gone", 7, "", { { "syncState", "-1" } }), todoRow("was-deleted", 8, "回来了") },
                8) },
        { "tag", chunk({ rowOf("tagIndexId", "g", 9, { { "syncState", -1 } }) }, 9) },
        { "template", chunk({ rowOf("templateIndexId", "p", 10, { { "name", "云端" } }) }, 10) },
    } };
    pull(true);

    ASSERT_EQ(server.pulls.size(), 1);
    EXPECT_TRUE(server.pulls.at(0).value("include_deleted").toBool());
    EXPECT_EQ(
        server.pulls.at(0).value("cursor").toObject().value("todo").toObject().value("rev").toInteger(), 0);
    EXPECT_EQ(integer("SELECT syncState FROM Todo WHERE todoIndexId = 'trash'"), -2);
    EXPECT_EQ(integer("SELECT deleteTime FROM Todo WHERE todoIndexId = 'trash'"), 1700000000000);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 'gone'"), 0);
    EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = 'was-deleted'"), QStringLiteral("回来了"));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Tag"), 0);
    EXPECT_EQ(text("SELECT name FROM Template WHERE templateIndexId = 'p'"), QStringLiteral("本地"));
}

// A downloaded row never replaces a record in conflict or one with changes not yet sent (created,
// edited or deleted here), nor a record already at or past its revision; every other record is
// brought up to the server's version with the local row number and expansion kept and the sync
// fields forced.
TEST_F(SyncDownloadTest, RowsNeverOverwriteUnsentOrNewerLocalRecords)
{
    struct Case
    {
        const char *id;
        qint64 syncState;
        qint64 serverRev;
        qint64 conflict;
        bool replaced;
        // The state of a mutation kept for the record after a refusal, and whether the record was
        // edited after that mutation was made.
        QString kept = {};
        bool editedSince = false;
    };
    const QList<Case> cases {
        { "conflict", 100, 1, 1, false },
        { "created", 0, 0, 0, false },
        { "edited", 1, 3, 0, false },
        { "deleted", -1, 3, 0, false },
        { "same-rev", 100, 10, 0, false },
        { "newer", 100, 11, 0, false },
        { "older", 100, 3, 0, true },
        // A change given up yields to the server's row, also of the revision it was based on.
        { "given-up", 1, 10, 0, true, QStringLiteral("given_up") },
        { "given-up-deletion", -1, 10, 0, true, QStringLiteral("given_up") },
        { "given-up-then-edited", 1, 3, 0, false, QStringLiteral("given_up"), true },
        { "refused-until-acted-on", 1, 3, 0, false, QStringLiteral("refused") },
    };
    QJsonArray downloaded;
    for (const Case &c : cases) {
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = c.id,
                .title = "本地",
                .expanded = 1,
                .syncState = c.syncState,
                .version = c.editedSince ? 2 : 1,
                .userId = kUser,
                .serverRev = c.serverRev,
                .syncConflictState = c.conflict }
                .toJson());
        if (!c.kept.isEmpty()) {
            exec(QStringLiteral("UPDATE SyncV2PendingMutation SET state = ? WHERE mutationId = ?"),
                { c.kept, merge(QString::fromLatin1(c.id), { { "title", "本地" }, { "version", 1 } }) });
        }
        downloaded.append(todoRow(c.id, 10, "云端", { { "uuid", 5 }, { "isSample", 1 } }));
    }
    server.replies = { { { "todo", chunk(downloaded, 10) } } };
    pull();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = ?", { c.id }),
            c.replaced ? QStringLiteral("云端") : QStringLiteral("本地"));
        // The change given up goes with it; any other stays to be sent.
        EXPECT_EQ(count(QStringLiteral("entityId = ? AND state != 'server_held'"), { c.id }),
            !c.kept.isEmpty() && !c.replaced ? 1 : 0);
    }
    // A record passed over without a revision here is one the server holds: nothing may take it for
    // a record the server never had.
    EXPECT_EQ(count(QStringLiteral("state = 'server_held'")), 1);
    EXPECT_EQ(count(QStringLiteral("entityId = 'created' AND state = 'server_held'")), 1);
    const ResultSet older
        = rows(QStringLiteral("SELECT syncState, serverRev, expanded, uuid, isSample, userId, ownerId, "
                              "timeZone, endCount, timeHour FROM Todo WHERE todoIndexId = 'older'"));
    EXPECT_EQ(older.at(0, 0).integer(), 100);
    EXPECT_EQ(older.at(0, 1).integer(), 10);
    EXPECT_EQ(older.at(0, 2).integer(), 1);
    EXPECT_EQ(older.at(0, 3).integer(), 0);
    EXPECT_EQ(older.at(0, 4).integer(), 0);
    EXPECT_EQ(older.at(0, 5).integer(), kUser);
    EXPECT_EQ(older.at(0, 6).integer(), kUser);
    EXPECT_EQ(older.at(0, 7).integer(), 8);
    EXPECT_EQ(older.at(0, 8).integer(), 2);
    EXPECT_EQ(older.at(0, 9).integer(), -1);
    EXPECT_TRUE(logged(QStringLiteral("skip={conflict:1, serverRev:2, unsent:5}")));
}

// A change given up yields only to a row that is written: a row passed over (a field it cannot
// read) leaves the record and its given-up mark as they were, so the change is neither sent nor
// asked about again; a row that is written takes the mark with it.
TEST_F(SyncDownloadTest, AGivenUpChangeYieldsOnlyToARowThatIsWritten)
{
    struct Case
    {
        const char *id;
        QJsonObject rowFields;
        bool written;
    };
    const QList<Case> cases {
        { "text-field-unreadable", { { "title", 5 } }, false },
        { "integer-field-unreadable", { { "top", true } }, false },
        { "readable", {}, true },
    };
    QJsonArray downloaded;
    for (const Case &c : cases) {
        givenUpEdit(QString::fromLatin1(c.id));
        QJsonObject row = todoRow(c.id, 10, "云端");
        for (auto it = c.rowFields.begin(); it != c.rowFields.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        downloaded.append(row);
    }
    server.replies = { { { "todo", chunk(downloaded, 10) } } };
    pull();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = ?", { c.id }),
            c.written ? QStringLiteral("云端") : QStringLiteral("本地"));
        EXPECT_EQ(count(QStringLiteral("entityId = ? AND state = 'given_up'"), { c.id }), c.written ? 0 : 1);
    }
}

// While a change given up here stands, its type is downloaded from revision 0, so the server's
// row of the record comes back whatever the stored cursor (also after a restart between the
// answer and the download); the other types start where they were. Once a run from 0 has reached
// the end without it, the type starts from its cursor again until another change is given up.
TEST_F(SyncDownloadTest, AGivenUpChangeDownloadsItsTypeFromTheStart)
{
    const auto requestedRev = [this](int pass, const char *type) {
        const QJsonObject cursors = server.pulls.at(pass).value(QStringLiteral("cursor")).toObject();
        return cursors.value(QLatin1String(type)).toObject().value(QStringLiteral("rev")).toInteger();
    };
    drive(SpUtil::putInt(kTodoCursor, 50));
    drive(SpUtil::putInt(kTagCursor, 40));
    givenUpEdit(QStringLiteral("gone-from-server"));
    server.replies = { { { "todo", chunk({}, 60) } } };
    pull();
    ASSERT_EQ(server.pulls.size(), 1);
    EXPECT_EQ(requestedRev(0, "todo"), 0);
    EXPECT_EQ(requestedRev(0, "tag"), 40);

    pull();
    EXPECT_EQ(requestedRev(1, "todo"), 60) << "looked for already: not downloaded whole again";

    clock->advance(1000);
    givenUpEdit(QStringLiteral("back-from-server"));
    server.replies = { { { "todo", chunk({ todoRow("back-from-server", 3, "云端") }, 60) } } };
    pull();
    EXPECT_EQ(requestedRev(2, "todo"), 0);
    EXPECT_EQ(text("SELECT title FROM Todo WHERE todoIndexId = 'back-from-server'"), QStringLiteral("云端"));
    EXPECT_EQ(integer("SELECT syncState FROM Todo WHERE todoIndexId = 'back-from-server'"), 100);
}

// Rows the client cannot take (a field of the wrong kind, a sync state other than 100 or -1, no
// revision) are logged and passed over; the rest of the reply is applied and the cursors move on,
// so one bad row never stalls the download.
TEST_F(SyncDownloadTest, BadRowsAreLoggedAndPassedOverWhileTheCursorMovesOn)
{
    server.replies = { {
        { "todo",
            chunk({ todoRow("numeric-title", 1, "x", { { "title", 5 } }),
                      todoRow("echoed", 2, "x", { { "syncState", 1 } }), todoRow("no-rev", 0, "x"),
                      todoRow("flag-bool", 3, "x", { { "top", true } }), todoRow("good", 4, "好") },
                4) },
        { "category", chunk({ rowOf("categoryIndexId", "c", 5, { { "server_rev", "5" } }) }, 5) },
        { "category_member",
            chunk({ QJsonObject { { "categoryId", "c" }, { "userId", 8 }, { "state", 1 }, { "canWrite", 2 } },
                      QJsonObject {
                          { "categoryId", "c" }, { "userId", 9 }, { "state", 1 }, { "canWrite", "true" } } },
                2) },
    } };
    pull();

    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 1);
    EXPECT_EQ(text("SELECT title FROM Todo"), QStringLiteral("好"));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category"), 0);
    // A membership flag outside 0 and 1 is read as a flag; its membership is kept.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM CategoryMember"), 2);
    EXPECT_EQ(integer("SELECT canWrite FROM CategoryMember WHERE userId = 8"), 1);
    EXPECT_EQ(integer("SELECT canWrite FROM CategoryMember WHERE userId = 9"), 1);
    EXPECT_EQ(cursor(kTodoCursor), 4);
    EXPECT_EQ(cursor(QStringLiteral("last_pull_rev_category_v2_20260204")), 5);
    EXPECT_EQ(cursor(kMemberCursor), 2);
    EXPECT_TRUE(logged(QStringLiteral("rejected=4")));
}

// A downloaded tag whose title a local tag holds is stored under a free title and goes up as a
// rename, so the links that name it find it.
TEST_F(SyncDownloadTest, TagWhoseTitleIsTakenIsRenamedNotDropped)
{
    insert(QStringLiteral("Tag"), Tag { .tagIndexId = "mine", .title = "工作", .userId = kUser }.toJson());
    insert(QStringLiteral("Tag"),
        Tag { .tagIndexId = "other", .title = "工作 (2)", .syncState = 100, .userId = kUser, .serverRev = 1 }
            .toJson());
    server.replies = { {
        { "tag", chunk({ rowOf("tagIndexId", "theirs", 3, { { "title", "工作" }, { "version", 4 } }) }, 3) },
        { "todo_tag",
            chunk({ rowOf("todoTagsIndexId", "l", 4, { { "todoIndexId", "t" }, { "tagIndexId", "theirs" } }),
                      rowOf("todoTagIndexId", "only-local-key", 5) },
                5) },
    } };
    pull();

    const ResultSet tag = rows(
        QStringLiteral("SELECT title, syncState, version, serverRev FROM Tag WHERE tagIndexId = 'theirs'"));
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_EQ(tag.at(0, 0).text(), QStringLiteral("工作 (3)"));
    EXPECT_EQ(tag.at(0, 1).integer(), 1);
    EXPECT_EQ(tag.at(0, 2).integer(), 5);
    EXPECT_EQ(tag.at(0, 3).integer(), 3);
    EXPECT_EQ(text("SELECT title FROM Tag WHERE tagIndexId = 'mine'"), QStringLiteral("工作"));
    EXPECT_EQ(text("SELECT tagIndexId FROM TodoTag WHERE todoTagIndexId = 'l'"), QStringLiteral("theirs"));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM TodoTag"), 1);
    EXPECT_TRUE(logged(QStringLiteral("uploaded as a rename")));
}

// A pass is stored whole or not at all: when the database fails in the middle of the second pass,
// nothing of that pass is written and the cursors stay where the first pass left them, so the
// next run asks again from there and finishes.
TEST_F(SyncDownloadTest, FailureInTheMiddleOfAPassKeepsTheCursorsOfTheLastWholePass)
{
    const QList<QJsonObject> pages {
        { { "todo", chunk({ todoRow("t1", 1, "一") }, 1, true) } },
        { { "todo", chunk({ todoRow("t2", 2, "二"), todoRow("t3", 3, "三") }, 3) },
            { "tag", chunk({ rowOf("tagIndexId", "g", 4, { { "title", "标签" } }) }, 4) } },
    };
    server.replies = pages;
    SqlConnection::setStatementHook([](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT OR IGNORE INTO Tag"))) {
            throw std::runtime_error("disk gone");
        }
    });
    pull();
    SqlConnection::setStatementHook({});

    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 1);
    EXPECT_EQ(cursor(kTodoCursor), 1);
    EXPECT_EQ(cursor(kTagCursor), 0);
    EXPECT_TRUE(logged(QStringLiteral("sync v2 pull exception: disk gone")));

    server.replies = { pages.at(1) };
    pull();
    EXPECT_EQ(
        server.pulls.last().value("cursor").toObject().value("todo").toObject().value("rev").toInteger(), 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 3);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Tag"), 1);
    EXPECT_EQ(cursor(kTodoCursor), 3);
    EXPECT_EQ(cursor(kTagCursor), 4);
}

// A download that fails warns as a failed upload does, once per kind of failure within 3000 ms:
// a request that timed out or met a 5xx status, passes that bring nothing while the server says
// more is left, a reply that cannot be taken. A run stopped by a sign-out says nothing.
TEST_F(SyncDownloadTest, FailedDownloadWarnsOncePerKind)
{
    QStringList warnings;
    ToastUtil::setSink([&warnings](ToastType type, const QString &text) {
        if (type == ToastType::warning) {
            warnings.append(text);
        }
    });
    using Raw = DioManager::RawReply;
    const QJsonObject stalled { { "todo", chunk({}, 0, true) } };
    const QJsonObject unreadable { { "todo", QStringLiteral("rows") } };
    struct Row
    {
        const char *situation;
        std::optional<Raw> failure;
        QList<QJsonObject> replies;
        QString warning;
    };
    const QList<Row> rows {
        { "the request timed out", Raw { Raw::Kind::Failure, 0, QStringLiteral("接收超时"), {} }, {},
            QStringLiteral("从云端同步失败（接收超时），下次同步会自动重试") },
        { "the server answered 502",
            Raw { Raw::Kind::Failure, 502, QStringLiteral("HTTP 502 Bad Gateway"), {} }, {},
            QStringLiteral("从云端同步失败（HTTP 502 Bad Gateway），下次同步会自动重试") },
        { "three passes without progress", std::nullopt, { stalled, stalled, stalled, stalled },
            QStringLiteral("从云端同步未完成：服务器多次没有给出新的数据，下次同步会自动重试") },
        { "a reply that cannot be read", std::nullopt, { unreadable },
            QStringLiteral("从云端同步失败：处理下载的数据时出错，下次同步会自动重试") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        warnings.clear();
        SyncUploadEngine::resetForTests();
        for (int run = 0; run < 2; ++run) {
            server.failPull = [&row](int) { return row.failure; };
            server.replies = row.replies;
            pull();
        }
        EXPECT_EQ(warnings, QStringList { row.warning }) << "the second run within 3000 ms is not told again";
        advance(3000);
        server.replies = row.replies;
        pull();
        EXPECT_EQ(warnings.size(), 2);
    }

    warnings.clear();
    server.failPull = [](int) -> std::optional<Raw> {
        SyncEpoch::raise();
        return Raw { Raw::Kind::Failure, 0, QStringLiteral("接收超时"), {} };
    };
    pull();
    EXPECT_TRUE(warnings.isEmpty());
    ToastUtil::setSink({});
}

// A failed download is asked for again by itself, as a failed upload is: when the server answers
// again after it did not (a health probe, the live connection back), long before the back-off.
TEST_F(SyncDownloadTest, FailedDownloadRunsAgainWhenTheServerAnswersAgain)
{
    using Raw = DioManager::RawReply;
    SyncV2All::setPullJob(&SyncV2All::pull);
    int requests = 0;
    SyncV2All::setPullRequestObserver([&requests](SyncPullRequest) { ++requests; });
    server.failPull = [](int) {
        return std::optional(Raw { Raw::Kind::Failure, 0, QStringLiteral("连接超时"), {} });
    };
    pull();
    ASSERT_TRUE(DioManager::isServerUnreachable());
    server.failPull = {};
    server.replies = { { { QStringLiteral("todo"), chunk({ todoRow("t1", 1, "一") }, 1) } } };
    advance(30'000);
    EXPECT_EQ(requests, 0) << "nothing asks while the server does not answer";

    drive(ServerHealthService::probe(CancelToken()));
    EXPECT_TRUE(processEventsUntil([&requests] { return requests == 1; }))
        << "no download was asked for when the server answered again";
    advance(SyncV2All::kDebounceMs);
    EXPECT_TRUE(processEventsUntil([] { return cursor(kTodoCursor) == 1; }));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 1);
}

// A download that failed while the server answered (a refusal, a reply that cannot be read) runs
// again once the back-off refused uploads wait has passed, as it was asked for (forced here).
TEST_F(SyncDownloadTest, FailedDownloadRunsAgainAfterTheBackOff)
{
    using Raw = DioManager::RawReply;
    SyncV2All::setPullJob(&SyncV2All::pull);
    QList<SyncPullRequest> requests;
    SyncV2All::setPullRequestObserver([&requests](SyncPullRequest request) { requests.append(request); });
    DioManager::noteServerAnswered();
    const QList<std::pair<const char *, QByteArray>> failures {
        { "the server refused", R"({"code":50000,"msg":"服务繁忙"})" },
        { "a reply that cannot be read", R"({"code":200,"msg":"ok","data":{)" },
    };
    for (const auto &[situation, body] : failures) {
        SCOPED_TRACE(situation);
        drive(SpUtil::putInt(kTodoCursor, 5));
        requests.clear();
        server.pulls.clear();
        server.failPull = [body](int pass) {
            return pass == 1 ? std::optional(Raw { Raw::Kind::Ok, 200, {}, body }) : std::nullopt;
        };
        pull(true);
        ASSERT_EQ(server.pulls.size(), 1);
        server.replies = { { { QStringLiteral("todo"), chunk({}, 6) } } };
        advance(SyncV2All::retryBackOffMs(1) - 1);
        EXPECT_TRUE(requests.isEmpty());
        advance(1);
        ASSERT_EQ(requests, QList<SyncPullRequest> { { .force = true } })
            << "the failed download was not asked for again as it was";
        advance(SyncV2All::kDebounceMs);
        EXPECT_TRUE(processEventsUntil([] { return cursor(kTodoCursor) == 6; }));
        EXPECT_EQ(server.pulls.size(), 2);
    }
}

// A reply that cannot be read is told of once, by the client's error toast, in the user's words.
TEST_F(SyncDownloadTest, UnreadableReplyIsToldOnceInChinese)
{
    using Raw = DioManager::RawReply;
    QStringList toasts;
    ToastUtil::setSink([&toasts](ToastType type, const QString &text) {
        toasts.append(
            (type == ToastType::error ? QStringLiteral("error: ") : QStringLiteral("other: ")) + text);
    });
    server.failPull = [](int) {
        return std::optional(Raw { Raw::Kind::Ok, 200, {}, R"({"code":200,"msg":"ok","data":{)" });
    };
    pull();
    EXPECT_EQ(toasts, QStringList { QStringLiteral("error: 服务器返回的数据无法读取") })
        << qPrintable(toasts.join(QStringLiteral(" | ")));
    ToastUtil::setSink({});
}

// A sign-out while a reply is on its way: the reply is not applied, no cursor is stored and the
// conflict step does not run for the user who left.
TEST_F(SyncDownloadTest, SignOutDuringARunAppliesNothingMore)
{
    server.replies = {
        { { "todo", chunk({ todoRow("t1", 1, "一") }, 1, true) } },
        { { "todo", chunk({ todoRow("t2", 2, "二") }, 2) } },
    };
    server.onPull = [](int pass) {
        if (pass == 2) {
            SyncEpoch::raise();
        }
    };
    pull();

    EXPECT_EQ(server.pulls.size(), 2);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't2'"), 0);
    EXPECT_EQ(cursor(kTodoCursor), 1);
    EXPECT_TRUE(conflictSteps.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("sync v2 pull abort after reply")));
}

// Losing a shared category of another user removes its tree and tasks here, except the tasks this
// device never uploaded, which move to the inbox with their sub-tasks; the user is told, the list
// leaves the removed category, and links left without a task are retired only once the tasks
// have been downloaded to the end. A category of the user's own is never removed this way.
TEST_F(SyncDownloadTest, LosingASharedCategoryCleansUpOnlyWhatTheServerKeeps)
{
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = "shared",
            .title = "家庭",
            .syncState = 100,
            .userId = kUser,
            .ownerId = 99,
            .serverRev = 1 }
            .toJson());
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = "sub",
            .parentIndexId = "shared",
            .syncState = 100,
            .userId = kUser,
            .ownerId = 99,
            .serverRev = 2 }
            .toJson());
    insert(QStringLiteral("Category"),
        CategoryEntity {
            .categoryIndexId = "own", .syncState = 100, .userId = kUser, .ownerId = kUser, .serverRev = 3 }
            .toJson());
    const auto task
        = [](const char *id, const char *category, qint64 state, qint64 rev, const char *parent = "") {
              insert(QStringLiteral("Todo"),
                  Todo { .todoIndexId = id,
                      .parentIndexId = parent,
                      .categoryIndexId = category,
                      .syncState = state,
                      .userId = kUser,
                      .serverRev = rev }
                      .toJson());
          };
    task("synced", "sub", 100, 4);
    task("new", "shared", 0, 0);
    task("new-sub", "shared", 0, 0, "new");
    task("in-own", "own", 100, 5);
    const auto link = [](const char *id, const char *todo, qint64 state, qint64 rev) {
        insert(QStringLiteral("TodoTag"),
            TodoTag { .todoTagIndexId = id,
                .todoIndexId = todo,
                .tagIndexId = "g",
                .syncState = state,
                .version = 2,
                .userId = kUser,
                .serverRev = rev }
                .toJson());
    };
    link("l-synced", "synced", 100, 6);
    link("l-later", "later", 100, 7);
    link("l-new", "new", 0, 0);
    for (const char *category : { "shared", "own" }) {
        drive(CategoryMemberDao::instance().upsert(
            CategoryMember { .categoryId = category, .userId = kUser, .state = 1 }));
    }
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("sub"));
    drive(SpUtil::putInt(kTodoCursor, 5));
    drive(SpUtil::putInt(QStringLiteral("category_member_pull_scope_version"), 2));

    server.replies = {
        { { "category_member",
              chunk({ QJsonObject { { "categoryId", "shared" }, { "userId", kUser }, { "state", 3 },
                          { "server_rev", 10 } },
                        QJsonObject { { "categoryId", "own" }, { "userId", kUser }, { "state", 2 },
                            { "server_rev", 11 } } },
                  11) },
            { "todo", chunk({ todoRow("other", 12, "别的") }, 12, true) } },
        { { "todo", chunk({ todoRow("later", 13, "后来") }, 13) } },
    };
    // The links are judged only after the last page of tasks: "later" comes with the second.
    server.onPull = [this](int pass) {
        if (pass == 2) {
            EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-synced'"), 100);
        }
    };
    pull();

    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId IN ('shared', 'sub')"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 'synced'"), 0);
    for (const char *kept : { "new", "new-sub" }) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(text("SELECT categoryIndexId FROM Todo WHERE todoIndexId = ?", { kept }), QString());
        EXPECT_EQ(integer("SELECT syncState FROM Todo WHERE todoIndexId = ?", { kept }), 1);
    }
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = 'own'"), 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 'in-own'"), 1);

    EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-synced'"), -1);
    EXPECT_EQ(integer("SELECT version FROM TodoTag WHERE todoTagIndexId = 'l-synced'"), 3);
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-later'"), 100);
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-new'"), 0);

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().content,
        QStringLiteral(
            "您已被创建者从『家庭』移出共享清单，已为您清理本地数据；2 条未同步的修改已另存到收集箱。"));
    EXPECT_EQ(asked.first().okText, QStringLiteral("知道了"));
    EXPECT_EQ(globalProviderContainer().read(currentShowWhatProvider).value(), TaskPageShowWhat::all);
    EXPECT_EQ(globalProviderContainer().read(currentCategoryIndexIdProvider).value(), QString());
    EXPECT_EQ(drive(CategoryMemberDao::instance().queryOne(QStringLiteral("shared"), kUser))->state, 3);
    EXPECT_TRUE(logged(QStringLiteral("delete shared subtree skipped, root=own: owned by this user")));
}

// A shared root this device moved under a category of its own (a move the server refuses) is
// still removed with its tree when the membership ends; a sub-category named alone is not a root.
TEST_F(SyncDownloadTest, LostSharedRootWithAnUnsentMoveIsStillRemoved)
{
    insert(QStringLiteral("Category"),
        CategoryEntity {
            .categoryIndexId = "own", .syncState = 100, .userId = kUser, .ownerId = kUser, .serverRev = 1 }
            .toJson());
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = "shared",
            .parentIndexId = "own",
            .syncState = 1,
            .userId = kUser,
            .ownerId = 99,
            .serverRev = 2 }
            .toJson());
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = "sub",
            .parentIndexId = "shared",
            .syncState = 100,
            .userId = kUser,
            .ownerId = 99,
            .serverRev = 3 }
            .toJson());
    insert(QStringLiteral("Todo"),
        Todo {
            .todoIndexId = "t", .categoryIndexId = "sub", .syncState = 100, .userId = kUser, .serverRev = 4 }
            .toJson());
    drive(CategoryMemberDao::instance().upsert(
        CategoryMember { .categoryId = "shared", .userId = kUser, .state = 1 }));
    EXPECT_TRUE(drive(SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(QStringLiteral("sub"), kUser))
                    .deletedCategoryIds.isEmpty());
    drive(SpUtil::putInt(QStringLiteral("category_member_pull_scope_version"), 2));

    server.replies = { { { "category_member",
        chunk({ QJsonObject {
                  { "categoryId", "shared" }, { "userId", kUser }, { "state", 3 }, { "server_rev", 10 } } },
            10) } } };
    pull();

    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId IN ('shared', 'sub')"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't'"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = 'own'"), 1);
}

// Losing a shared category keeps every row holding a change the server never had, as the user's
// own. What the server never had keeps its id: a task never uploaded whose upload was given up, a
// creation the server refused, a sub-category made here with its task. What the server may hold
// already is filed there under the lost tree, so it becomes a new record of the user's own, never
// sent, holding the change: a shared task edited here (with its live sub-task, its tag link,
// key-task mark and focus record, the open detail page, its pending saves and the focus timer
// following it), a task whose creation was sent and never answered, an edit refused and given up,
// a shared sub-category renamed here with the task edited in it, an edited sub-task of a task that
// goes. Deleted sub-tasks stay deleted; the old ids' rows and mutations leave the device unsent,
// the notice says where the changes went, and running the clean-up again copies nothing twice.
// What the server has goes. A membership flag outside 0 and 1 is read as a flag, and its row
// stored.
TEST_F(SyncDownloadTest, LosingASharedCategoryKeepsEveryChangeTheServerNeverHad)
{
    for (const bool rootStored : { true, false }) {
        SCOPED_TRACE(rootStored);
        asked.clear();
        const QString root = rootStored ? QStringLiteral("shared") : QStringLiteral("unstored");
        const auto id = [&](const char *name) { return root + QLatin1Char('-') + QLatin1String(name); };
        if (rootStored) {
            insert(QStringLiteral("Category"),
                CategoryEntity { .categoryIndexId = root,
                    .title = "家庭",
                    .syncState = 100,
                    .userId = kUser,
                    .ownerId = 99,
                    .serverRev = 1 }
                    .toJson());
        }
        insert(QStringLiteral("Category"),
            CategoryEntity { .categoryIndexId = id("made-here"),
                .parentIndexId = root,
                .syncState = 0,
                .userId = kUser,
                .ownerId = kUser }
                .toJson());
        insert(QStringLiteral("Category"),
            CategoryEntity { .categoryIndexId = id("renamed-here"),
                .parentIndexId = root,
                .title = id("renamed-here"),
                .syncState = 1,
                .userId = kUser,
                .ownerId = 99,
                .serverRev = 2 }
                .toJson());
        const auto task = [&](const char *name, const QString &category, qint64 state, qint64 rev,
                              const char *parent = "") {
            insert(QStringLiteral("Todo"),
                Todo { .todoIndexId = id(name),
                    .parentIndexId = *parent ? id(parent) : QString(),
                    .categoryIndexId = category,
                    .title = id(name),
                    .syncState = state,
                    .syncTime = 5,
                    .version = 2,
                    .userId = kUser,
                    .ownerId = 99,
                    .serverRev = rev }
                    .toJson());
        };
        task("given-up", root, 100, 0);
        task("synced", root, 100, 4);
        task("in-made-here", id("made-here"), 0, 0);
        task("synced-in-renamed", id("renamed-here"), 100, 6);
        task("edited-in-renamed", id("renamed-here"), 1, 7);
        // A creation sent and never answered: the server may have stored it.
        task("lost-reply", root, 0, 0);
        const QString lostReply
            = merge(id("lost-reply"), QJsonObject { { "todoIndexId", id("lost-reply") } });
        drive(dao().setStateByMutationIds({ lostReply }));
        // The shared task edited here while offline; its last change was refused and given up.
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = id("edited"),
                .groupIndexId = QStringLiteral("series"),
                .categoryIndexId = root,
                .title = QStringLiteral("改过的标题"),
                .content = QStringLiteral("写在离线时"),
                .complete = 1,
                .dateYear = 2024,
                .dateMonth = 5,
                .dateDay = 1,
                .repeatMode = 1,
                .number = 3,
                .syncState = 1,
                .syncTime = 5,
                .version = 4,
                .userId = kUser,
                .ownerId = 99,
                .archived = 1,
                .serverRev = 3,
                .assignedToUserId = 99,
                .assignedByUserId = 99 }
                .toJson());
        drive(dao().setRefused(merge(id("edited"), QJsonObject { { "todoIndexId", id("edited") } }, 3)));
        // A creation the server refused was not stored there; an edit of a record the server has
        // is based on its revision, whatever the record's revision here says now.
        task("refused-new", root, 0, 0);
        drive(
            dao().setRefused(merge(id("refused-new"), QJsonObject { { "todoIndexId", id("refused-new") } })));
        task("refused-edit", root, 1, 0);
        drive(dao().setRefused(
            merge(id("refused-edit"), QJsonObject { { "todoIndexId", id("refused-edit") } }, 5)));
        task("sub-synced", root, 100, 8, "edited");
        task("sub-deleted", root, -1, 9, "edited");
        task("sub-tombstone", root, -2, 10, "edited");
        task("parent-goes", root, 100, 11);
        task("child-edited", root, 1, 12, "parent-goes");
        task("parent-deleted", root, -1, 13);
        task("child-new", root, 0, 0, "parent-deleted");
        insert(QStringLiteral("TodoTag"),
            TodoTag { .todoTagIndexId = id("link"),
                .todoIndexId = id("edited"),
                .tagIndexId = "g",
                .syncState = 100,
                .version = 1,
                .userId = kUser,
                .serverRev = 20 }
                .toJson());
        insert(QStringLiteral("Trob"),
            Trob { .trobIndexId = id("mark"),
                .todoIndexId = id("edited"),
                .syncState = 100,
                .version = 1,
                .userId = kUser,
                .serverRev = 21 }
                .toJson());
        // A link deleted here stays a deletion of the old task's link; a mark made here stays new.
        insert(QStringLiteral("TodoTag"),
            TodoTag { .todoTagIndexId = id("link-deleted"),
                .todoIndexId = id("edited"),
                .tagIndexId = "h",
                .syncState = -1,
                .version = 2,
                .userId = kUser,
                .serverRev = 23 }
                .toJson());
        insert(QStringLiteral("Trob"),
            Trob {
                .trobIndexId = id("mark-new"), .todoIndexId = id("edited"), .syncState = 0, .userId = kUser }
                .toJson());
        insert(QStringLiteral("Tomato"),
            Tomato { .tomatoIndexId = id("focus"),
                .todoIndexId = id("edited"),
                .syncState = 100,
                .userId = kUser,
                .version = 1,
                .serverRev = 22 }
                .toJson());
        ProviderContainer &providers = globalProviderContainer();
        providers.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(id("edited"));
        drive(providers.read(currentFocusTodoIndexIdProvider).setTodoIndexId(id("edited")));
        providers.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
        providers.read(currentCategoryIndexIdProvider).setShowCategoryId(id("renamed-here"));

        drive(CategoryMemberDao::instance().upsert(CategoryMember { .categoryId = root, .userId = kUser, .state = 1 }));
        drive(SpUtil::putInt(QStringLiteral("category_member_pull_scope_version"), 2));
        server.replies = { { { "category_member",
            chunk({ QJsonObject { { "categoryId", root }, { "userId", kUser }, { "state", 3 },
                      { "canWrite", 2 }, { "server_rev", 10 } } },
                10) } } };
        pull();

        const auto idOfTitle = [&](const QString &title) {
            return text("SELECT todoIndexId FROM Todo WHERE title = ?", { title });
        };
        EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = ?", { root }), 0);
        for (const char *gone :
            { "synced", "synced-in-renamed", "sub-deleted", "sub-tombstone", "parent-goes", "parent-deleted",
                "edited", "lost-reply", "sub-synced", "edited-in-renamed", "child-edited", "refused-edit" }) {
            EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = ?", { id(gone) }), 0) << gone;
            EXPECT_EQ(count(QStringLiteral("entityId = ?"), { id(gone) }), 0) << gone;
        }
        EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE title IN (?, ?)",
                      { id("sub-deleted"), id("sub-tombstone") }),
            0);

        // Never on the server: the same ids, the user's own.
        EXPECT_EQ(text("SELECT parentIndexId FROM Category WHERE categoryIndexId = ?", { id("made-here") }), QString());
        EXPECT_EQ(text("SELECT categoryIndexId FROM Todo WHERE todoIndexId = ?", { id("in-made-here") }),
            id("made-here"));
        for (const char *kept : { "given-up", "child-new", "refused-new" }) {
            SCOPED_TRACE(kept);
            EXPECT_EQ(text("SELECT categoryIndexId || '|' || parentIndexId FROM Todo WHERE todoIndexId = ?",
                          { id(kept) }),
                QStringLiteral("|"));
            EXPECT_EQ(integer("SELECT syncState FROM Todo WHERE todoIndexId = ?", { id(kept) }), 1);
            EXPECT_EQ(integer("SELECT ownerId FROM Todo WHERE todoIndexId = ?", { id(kept) }), kUser);
        }

        // On the server under the lost tree: new records of the user's own, never sent.
        const QString renamed
            = text("SELECT categoryIndexId FROM Category WHERE title = ?", { id("renamed-here") });
        EXPECT_NE(renamed, id("renamed-here"));
        EXPECT_EQ(text("SELECT parentIndexId || '|' || ownerId || '|' || syncState || '|' || serverRev FROM "
                       "Category "
                       "WHERE categoryIndexId = ?",
                      { renamed }),
            QStringLiteral("|7|0|0"));
        EXPECT_EQ(
            integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = ?", { id("renamed-here") }), 0);
        const QString edited = idOfTitle(QStringLiteral("改过的标题"));
        const QString placeOf = QStringLiteral("SELECT categoryIndexId || '|' || parentIndexId || '|' || "
                                               "ownerId || '|' || syncState || '|' || serverRev "
                                               "FROM Todo WHERE todoIndexId = ?");
        for (const auto &[title, place] : { std::pair { id("lost-reply"), QStringLiteral("||7|0|0") },
                 std::pair { id("child-edited"), QStringLiteral("||7|0|0") },
                 std::pair { id("refused-edit"), QStringLiteral("||7|0|0") },
                 std::pair { id("edited-in-renamed"), renamed + QStringLiteral("||7|0|0") },
                 std::pair { id("sub-synced"), QLatin1Char('|') + edited + QStringLiteral("|7|0|0") } }) {
            SCOPED_TRACE(title.toStdString());
            const QString copy = idOfTitle(title);
            EXPECT_NE(copy, QStringLiteral("<none>"));
            EXPECT_EQ(text(placeOf, { copy }), place);
        }
        const std::optional<Todo> copy = drive(CoreDataDao::instance().queryCoreDataWithIndexId(edited));
        ASSERT_TRUE(copy);
        EXPECT_EQ(text(placeOf, { edited }), QStringLiteral("||7|0|0"));
        EXPECT_EQ(copy->content, QStringLiteral("写在离线时"));
        EXPECT_EQ(std::tuple(copy->complete, copy->archived, copy->dateYear, copy->dateMonth, copy->dateDay),
            std::tuple(1, 1, 2024, 5, 1));
        EXPECT_EQ(std::tuple(copy->assignedToUserId, copy->assignedByUserId), std::tuple(0, 0));
        EXPECT_EQ(copy->groupIndexId, edited);
        EXPECT_NE(copy->nextRepeatDates, QStringLiteral("[]"));
        const QString followed = QStringLiteral("SELECT todoIndexId || '|' || syncState || '|' || version FROM %1 "
                                                "WHERE %2 = ?");
        for (const auto &[table, column, name, after] :
            { std::tuple { "TodoTag", "todoTagIndexId", "link", edited + QStringLiteral("|1|2") },
                std::tuple { "Trob", "trobIndexId", "mark", edited + QStringLiteral("|1|2") },
                std::tuple { "Tomato", "tomatoIndexId", "focus", edited + QStringLiteral("|1|2") },
                std::tuple { "Trob", "trobIndexId", "mark-new", edited + QStringLiteral("|0|1") },
                std::tuple { "TodoTag", "todoTagIndexId", "link-deleted", id("edited") + QStringLiteral("|-1|2") } }) {
            EXPECT_EQ(text(followed.arg(QLatin1String(table), QLatin1String(column)), { id(name) }).toStdString(),
                after.toStdString())
                << name;
        }
        EXPECT_EQ(providers.read(currentTodoIndexIdProvider).value(), edited);
        EXPECT_EQ(providers.read(currentFocusTodoIndexIdProvider).value(), edited);
        EXPECT_EQ(providers.read(currentCategoryIndexIdProvider).value(), renamed);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().content,
            QStringLiteral("您已被创建者从『")
                + (rootStored ? QStringLiteral("家庭") : QStringLiteral("该清单"))
                + QStringLiteral("』移出共享清单，已为您清理本地数据；7 条未同步的修改已另存到收集箱，2 "
                                 "个未同步的清单已另存为顶层清单。"));

        // A save the open page makes under the old id lands on the new record, which the user may
        // change.
        DetailFieldSaver::instance().save(
            id("edited"), [](Todo &t) { t.title = QStringLiteral("再改一次"); });
        drive(DetailFieldSaver::instance().whenIdle());
        EXPECT_EQ(idOfTitle(QStringLiteral("再改一次")), edited);

        // The clean-up runs again (the retire of orphans ran at the end of the download): nothing
        // is copied twice, and the links that followed are not retired.
        const qint64 tasks = integer("SELECT COUNT(*) FROM Todo");
        const SharedCategorySubtreeDeleteResult again
            = drive(SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(root, kUser));
        EXPECT_EQ(std::pair(again.keptTodoCount, again.keptCategoryCount), std::pair(0, 0));
        EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), tasks);
        EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = ?", { id("link") }), 1);

        const std::optional<CategoryMember> stored = drive(CategoryMemberDao::instance().queryOne(root, kUser));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->state, 3);
        EXPECT_EQ(stored->canWrite, 1);
        for (const char *table :
            { "Todo", "Category", "TodoTag", "Trob", "Tomato", "SyncV2PendingMutation" }) {
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
    }
}

// A shared task edited here while the clean-up runs, after it read the tree and before it writes,
// is not removed with the tree as the unchanged task it was read as: the tree is read again and
// the edit kept.
TEST_F(SyncDownloadTest, AnEditMadeWhileTheTreeIsClearedIsKept)
{
    insert(QStringLiteral("Category"),
        CategoryEntity {
            .categoryIndexId = "shared", .syncState = 100, .userId = kUser, .ownerId = 99, .serverRev = 1 }
            .toJson());
    insert(QStringLiteral("Todo"),
        Todo { .todoIndexId = "t",
            .categoryIndexId = "shared",
            .title = "旧",
            .syncState = 100,
            .userId = kUser,
            .serverRev = 2 }
            .toJson());
    const std::shared_ptr<Database> database = db();
    int accesses = 0;
    std::optional<QCoro::Task<void>> edit;
    // The first access reads the tree; the edit is queued before whatever the clean-up asks next.
    Database::setAccessHookForTests([&] {
        if (++accesses == 2) {
            edit.emplace(database->execute(
                QStringLiteral("UPDATE Todo SET title = '新', syncState = 1 WHERE todoIndexId = 't'")));
        }
    });
    drive(SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(QStringLiteral("shared"), kUser));
    Database::setAccessHookForTests({});
    ASSERT_TRUE(edit);
    drive(std::move(*edit));
    EXPECT_TRUE(logged(QStringLiteral("changed while it was read")));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't'"), 0);
    EXPECT_EQ(text("SELECT title || '|' || categoryIndexId || '|' || syncState FROM Todo"),
        QStringLiteral("新||0"));
}

// A conflict with the shared version ends with the membership: a task that goes takes its
// question with it, and a task kept for its change becomes a new record of the user's own that is
// in conflict with nothing, so no later answer can write the shared version back into the lost
// tree.
TEST_F(SyncDownloadTest, LosingASharedCategoryEndsItsConflicts)
{
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = QStringLiteral("shared"), .syncState = 100, .userId = kUser, .ownerId = 99,
            .serverRev = 1 }
            .toJson());
    for (const auto &[name, state] : { std::pair { "edited", 1 }, std::pair { "synced", 100 } }) {
        const QString id = QString::fromLatin1(name);
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = id, .categoryIndexId = QStringLiteral("shared"), .syncState = state,
                .syncTime = 5, .version = 2, .userId = kUser, .ownerId = 99, .serverRev = 4,
                .syncConflictState = 1 }
                .toJson());
        drive(dao().setConflictSnapshot(id, QStringLiteral("todo"), QStringLiteral("m-") + id,
            QJsonObject { { "todoIndexId", id }, { "categoryIndexId", "shared" }, { "server_rev", 6 } }, kUser));
    }
    drive(dao().setConflictSnapshot(QStringLiteral("shared"), QStringLiteral("category"), QStringLiteral("m-root"),
        QJsonObject { { "categoryIndexId", "shared" }, { "server_rev", 7 } }, kUser));
    drive(CategoryMemberDao::instance().upsert(
        CategoryMember { .categoryId = QStringLiteral("shared"), .userId = kUser, .state = 1 }));
    drive(SpUtil::putInt(QStringLiteral("category_member_pull_scope_version"), 2));
    server.replies = { { { "category_member",
        chunk({ QJsonObject { { "categoryId", "shared" }, { "userId", kUser }, { "state", 3 }, { "server_rev", 10 } } },
            10) } } };
    pull();

    EXPECT_EQ(count(QStringLiteral("state = 'conflict'")), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId IN ('synced', 'edited')"), 0);
    EXPECT_EQ(text("SELECT categoryIndexId || '|' || syncConflictState || '|' || syncState FROM Todo"),
        QStringLiteral("|0|0"));
}

// The membership that ended is stored with its clean-up, in one transaction: a clean-up that fails
// leaves the membership as it was, so the next download of the row runs it again.
TEST_F(SyncDownloadTest, AnEndedMembershipIsStoredWithItsCleanUp)
{
    insert(QStringLiteral("Category"),
        CategoryEntity { .categoryIndexId = "shared", .syncState = 100, .userId = kUser, .ownerId = 99, .serverRev = 1 }
            .toJson());
    insert(QStringLiteral("Todo"),
        Todo { .todoIndexId = "t", .categoryIndexId = "shared", .syncState = 100, .userId = kUser, .serverRev = 2 }
            .toJson());
    drive(CategoryMemberDao::instance().upsert(CategoryMember { .categoryId = "shared", .userId = kUser, .state = 1 }));
    drive(SpUtil::putInt(QStringLiteral("category_member_pull_scope_version"), 2));
    const QJsonObject removed = { { "category_member",
        chunk({ QJsonObject { { "categoryId", "shared" }, { "userId", kUser }, { "state", 3 }, { "server_rev", 10 } } },
            10) } };
    server.replies = { removed };
    SqlConnection::setStatementHook([](const QString &sql) {
        if (sql.startsWith(QLatin1String("DELETE FROM Category"))) {
            throw DbError(10, QStringLiteral("injected failure of the clean-up"));
        }
    });
    pull();
    SqlConnection::setStatementHook({});
    EXPECT_EQ(drive(CategoryMemberDao::instance().queryOne(QStringLiteral("shared"), kUser))->state, 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't'"), 1);

    EXPECT_TRUE(asked.isEmpty());
    server.replies = { removed };
    pull();
    // Nothing was kept: the notice says just that.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(
        asked.first().content, QStringLiteral("您已被创建者从『该清单』移出共享清单，已为您清理本地数据。"));
    EXPECT_EQ(drive(CategoryMemberDao::instance().queryOne(QStringLiteral("shared"), kUser))->state, 3);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = 't'"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category WHERE categoryIndexId = 'shared'"), 0);
}

// While a sign-out is under way no download writes: a run that starts then stops at once, and one
// whose writes reach the database after the sign-out began finds them refused inside their own
// transaction.
TEST_F(SyncDownloadTest, NoDownloadWritesWhileASignOutIsUnderWay)
{
    server.replies = { { { "todo", chunk({ todoRow("t1", 1, "一") }, 1) } } };
    SyncEpoch::beginSignOut();
    pull();
    SyncEpoch::endSignOut();
    EXPECT_TRUE(server.pulls.isEmpty());
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 0);

    // The sign-out begins after the run looked, while its writes wait for the database.
    server.replies = { { { "todo", chunk({ todoRow("t2", 2, "二") }, 2) } } };
    bool begun = false;
    SqlConnection::setStatementHook([&begun](const QString &sql) {
        if (!begun && sql == QLatin1String("BEGIN IMMEDIATE")) {
            begun = true;
            SyncEpoch::beginSignOut();
        }
    });
    pull();
    SqlConnection::setStatementHook({});
    SyncEpoch::endSignOut();
    EXPECT_TRUE(begun);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 0);
    EXPECT_EQ(cursor(kTodoCursor), 0);
}

// Leaving a shared category through the sharing service removes it here with the same clean-up
// and leaves the links to the forced download that follows.
TEST_F(SyncDownloadTest, LeavingThroughTheSharingServiceRemovesTheCategoryHere)
{
    SyncV2All::installDownload();
    insert(QStringLiteral("Category"),
        CategoryEntity {
            .categoryIndexId = "shared", .syncState = 100, .userId = kUser, .ownerId = 99, .serverRev = 1 }
            .toJson());
    insert(QStringLiteral("Todo"),
        Todo { .todoIndexId = "t",
            .categoryIndexId = "shared",
            .syncState = 100,
            .userId = kUser,
            .serverRev = 2 }
            .toJson());
    insert(QStringLiteral("TodoTag"),
        TodoTag {
            .todoTagIndexId = "l", .todoIndexId = "t", .syncState = 100, .userId = kUser, .serverRev = 3 }
            .toJson());
    CategorySharingService service;
    EXPECT_TRUE(drive(service.quit(QStringLiteral("shared"), kUser)));
    EXPECT_EQ(server.formPaths, QList<QString> { QStringLiteral("/sync/quitCategory") });
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM Category"), 0);
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag"), 100);
    EXPECT_EQ(cursor(kTodoCursor), 0);

    // The forced download it asked for runs the retire once it has every task.
    advance(1000);
    // The queued run goes through the database worker: wait for its end, not for fake time.
    QElapsedTimer waited;
    waited.start();
    while (conflictSteps.isEmpty() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    ASSERT_EQ(server.pulls.size(), 1);
    EXPECT_TRUE(server.pulls.first().value("include_deleted").toBool());
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag"), -1);
}

// Leaving keeps with a copy of the task what the user changed here and never sent, on the task
// itself or in a tag link or key-task mark made on an unchanged shared task, and says so; a change
// the user gave up after a refusal is not kept, unless the task was edited again since.
TEST_F(SyncDownloadTest, LeavingKeepsLinksAndMarksMadeHereButNoChangeGivenUp)
{
    SyncV2All::installDownload();
    insert(QStringLiteral("Category"),
        CategoryEntity {
            .categoryIndexId = "shared", .syncState = 100, .userId = kUser, .ownerId = 99, .serverRev = 1 }
            .toJson());
    struct Case
    {
        const char *id;
        qint64 syncState;
        qint64 syncTime;
        // The change given up, as it was sent; none when nothing was given up.
        bool givenUp;
        // A link or mark on the task: its table, and its sync state and revision.
        const char *on;
        qint64 onState;
        qint64 onRev;
        bool kept;
    };
    const QList<Case> cases {
        { "given-up", 1, 5, true, nullptr, 0, 0, false },
        { "edited-after-giving-up", 1, 6, true, nullptr, 0, 0, true },
        { "new-link", 100, 5, false, "TodoTag", 0, 0, true },
        { "new-mark", 100, 5, false, "Trob", 0, 0, true },
        { "edited-mark", 100, 5, false, "Trob", 1, 4, true },
        { "synced-link", 100, 5, false, "TodoTag", 100, 4, false },
        { "deleted-link", 100, 5, false, "TodoTag", -1, 4, false },
    };
    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        insert(QStringLiteral("Todo"),
            Todo { .todoIndexId = id,
                .categoryIndexId = "shared",
                .title = id,
                .syncState = c.syncState,
                .syncTime = c.syncTime,
                .version = 4,
                .userId = kUser,
                .ownerId = 99,
                .serverRev = 3 }
                .toJson());
        if (c.givenUp) {
            exec(QStringLiteral("UPDATE SyncV2PendingMutation SET state = 'given_up' WHERE mutationId = ?"),
                { merge(id, QJsonObject { { "todoIndexId", id }, { "syncTime", 5 }, { "version", 4 } }, 3) });
        }
        if (c.on) {
            const bool link = QLatin1String(c.on) == QLatin1String("TodoTag");
            insert(QLatin1String(c.on),
                link ? TodoTag { .todoTagIndexId = id + "-on",
                    .todoIndexId = id,
                    .tagIndexId = "g",
                    .syncState = c.onState,
                    .userId = kUser,
                    .serverRev = c.onRev }
                           .toJson()
                     : Trob { .trobIndexId = id + "-on",
                         .todoIndexId = id,
                         .syncState = c.onState,
                         .userId = kUser,
                         .serverRev = c.onRev }
                           .toJson());
        }
    }
    CategorySharingService service;
    EXPECT_TRUE(drive(service.quit(QStringLiteral("shared"), kUser)));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(integer("SELECT COUNT(*) FROM Todo WHERE todoIndexId = ?", { id }), 0);
        const QString copy = text("SELECT todoIndexId FROM Todo WHERE title = ?", { id });
        const bool kept = copy != QStringLiteral("<none>");
        EXPECT_EQ(kept, c.kept);
        if (!kept || !c.kept) {
            continue;
        }
        EXPECT_EQ(text("SELECT categoryIndexId || '|' || syncState || '|' || serverRev FROM Todo WHERE "
                       "todoIndexId = ?",
                      { copy }),
            QStringLiteral("|0|0"));
        if (c.on) {
            EXPECT_EQ(text(QStringLiteral("SELECT todoIndexId FROM %1 WHERE %2 = ?")
                               .arg(QLatin1String(c.on),
                                   QLatin1String(c.on) == QLatin1String("TodoTag") ? "todoTagIndexId"
                                                                                   : "trobIndexId"),
                          { id + "-on" }),
                copy);
        }
    }
    EXPECT_EQ(service.keptOnLastLeave(), QStringLiteral("4 条未同步的修改已另存到收集箱"));
}

// A retire of orphan links noted before a quit is still due after a restart, outlives a run that
// stops before the end of the tasks, and is done and forgotten by the first run that reaches it.
TEST_F(SyncDownloadTest, DueOrphanRetireOutlivesARestartUntilARunReachesTheEnd)
{
    insert(QStringLiteral("TodoTag"),
        TodoTag { .todoTagIndexId = "l-orphan",
            .todoIndexId = "gone",
            .tagIndexId = "g",
            .syncState = 100,
            .version = 1,
            .userId = kUser,
            .serverRev = 3 }
            .toJson());
    const auto restart = [this] {
        SpUtil::flush();
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(QStringLiteral("settings.json")))), nullptr);
    };
    drive(SharedCategoryCleanupUtil::noteOrphanCleanupDue(kUser));
    restart();
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("sync_v2_orphan_cleanup_due_user"), 0), kUser);
    EXPECT_TRUE(SharedCategoryCleanupUtil::orphanCleanupDue(kUser));
    EXPECT_FALSE(SharedCategoryCleanupUtil::orphanCleanupDue(kUser + 1));

    // More tasks were announced, then the reply could not be read: the run ended early.
    server.replies = { { { "todo", chunk({ todoRow("t1", 10, "一") }, 10, true) } },
        { { "todo", QJsonValue(QStringLiteral("broken")) } } };
    pull();
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-orphan'"), 100);
    restart();
    EXPECT_TRUE(SharedCategoryCleanupUtil::orphanCleanupDue(kUser));

    server.replies = { { { "todo", chunk({ todoRow("t2", 11, "二") }, 11) } } };
    pull();
    EXPECT_EQ(integer("SELECT syncState FROM TodoTag WHERE todoTagIndexId = 'l-orphan'"), -1);
    EXPECT_EQ(integer("SELECT version FROM TodoTag WHERE todoTagIndexId = 'l-orphan'"), 2);
    restart();
    EXPECT_FALSE(SharedCategoryCleanupUtil::orphanCleanupDue(kUser));
}

// The rows of one reply are each read by their own keys, also when a row carries as many keys as
// the one before but not the same ones.
TEST_F(SyncDownloadTest, RowsOfOneReplyAreEachReadByTheirOwnKeys)
{
    server.replies = { { { "todo",
        chunk(
            { todoRow("a", 5, "甲", { { "content", "正文" } }), todoRow("b", 6, "乙", { { "timeZone", 9 } }),
                todoRow("c", 7, "丙", { { "content", "再" } }), todoRow("d", 8, "丁"),
                todoRow("e", 9, "戊", { { "content", "末" } }) },
            9) } } };
    pull();
    const struct
    {
        const char *id;
        const char *title;
        const char *content;
        qint64 timeZone;
    } expected[] = { { "a", "甲", "正文", 8 }, { "b", "乙", "", 9 }, { "c", "丙", "再", 8 },
        { "d", "丁", "", 8 }, { "e", "戊", "末", 8 } };
    for (const auto &row : expected) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(
            text("SELECT title FROM Todo WHERE todoIndexId = ?", { row.id }), QString::fromUtf8(row.title));
        EXPECT_EQ(text("SELECT content FROM Todo WHERE todoIndexId = ?", { row.id }),
            QString::fromUtf8(row.content));
        EXPECT_EQ(integer("SELECT timeZone FROM Todo WHERE todoIndexId = ?", { row.id }), row.timeZone);
    }
}
