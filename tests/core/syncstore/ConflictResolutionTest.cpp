#include "SyncSessionSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncV2SnapshotNormalizer.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <deque>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

QJsonObject jsonObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Signed in as user 7 on device "D", with a scripted conflict dialog that records what it was
// shown, and the forced downloads and toasts counted.
class ConflictResolutionTest : public SyncSessionTest
{
protected:
    struct Shown
    {
        QList<SyncConflictFieldDiff> diffs;
        QString entityType;
        QJsonObject local;
        QJsonObject server;
    };

    void SetUp() override
    {
        SyncSessionTest::SetUp();
        SyncConflictResolution::resetForTests();
        SyncConflictResolution::setPrompter({ [this] { return hasWindow; },
            [this](QList<SyncConflictFieldDiff> diffs, QString type, QJsonObject local, QJsonObject server) {
                return answer(this, std::move(diffs), std::move(type), local, server);
            } });
        SyncV2All::setPullRequestObserver([this](SyncV2All::PullRequest request) {
            if (request.force) {
                ++forcedDownloads;
            }
        });
        ToastUtil::setSink([this](ToastType, const QString &text) { toasts.append(text); });
    }
    void TearDown() override
    {
        ToastUtil::setSink({});
        SyncConflictResolution::resetForTests();
        SyncSessionTest::TearDown();
    }

    static QCoro::Task<std::optional<SyncConflictResolveAction>> answer(ConflictResolutionTest *self,
        QList<SyncConflictFieldDiff> diffs, QString type, QJsonObject local, QJsonObject server)
    {
        self->shown.append({ diffs, type, local, server });
        if (self->duringDialog) {
            self->duringDialog();
        }
        if (self->answers.empty()) {
            co_return std::nullopt;
        }
        const std::optional<SyncConflictResolveAction> next = self->answers.front();
        self->answers.pop_front();
        co_return next;
    }

    Todo insertTodo(const QString &id, const QString &title, qint64 syncState = 1)
    {
        Todo todo { .todoIndexId = id,
            .title = title,
            .expanded = 1,
            .syncState = syncState,
            .syncTime = 1000,
            .version = 3,
            .userId = 7,
            .ownerId = 7,
            .serverRev = 4,
            .syncConflictState = 1 };
        drive(CoreDataDao::instance().insert(todo, false));
        return *this->todo(id);
    }
    std::optional<Todo> todo(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
    }
    // A conflict row of the user, one fake millisecond after the one before.
    void conflict(
        const QString &type, const QString &id, const QString &mutationId, const QJsonObject &snapshot)
    {
        clock->advance(1);
        drive(dao().setConflictSnapshot(id, type, mutationId, snapshot, 7));
    }
    void step(qint64 userId = 7) { drive(SyncConflictResolution::maybeResolveOneConflictAfterSync(userId)); }

    bool hasWindow = true;
    std::deque<std::optional<SyncConflictResolveAction>> answers;
    std::function<void()> duringDialog;
    QList<Shown> shown;
    int forcedDownloads = 0;
    QStringList toasts;
};

} // namespace

// Server snapshots are put into the local field names: snake case to lower camel case, the
// server's user as the owner, a lower-camel key the snapshot has winning; nested maps and lists
// alike; normalising twice changes nothing.
TEST(SyncV2SnapshotNormalizer, KeysBecomeLocalFieldNames)
{
    const struct
    {
        const char *in;
        const char *out;
    } rows[] = {
        { R"({"user_id":5,"server_rev":9,"serverRev":7})", R"({"ownerId":5,"serverRev":7})" },
        { R"({"serverRev":7,"server_rev":9})", R"({"serverRev":7})" },
        { R"({"Last_modified_by":1})", R"({"LastModifiedBy":1})" },
        { R"({"userId":3})", R"({"userId":3,"ownerId":3})" },
        { R"({"user_id":4,"ownerId":6})", R"({"ownerId":6})" },
        { R"({"__":1,"_a__b_":2})", R"({"aB":2})" },
        { R"({"n":{"x_y":[{"p_q":1}],"1":2},"s":"a_b"})", R"({"n":{"xY":[{"pQ":1}],"1":2},"s":"a_b"})" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in);
        const QJsonObject once = SyncV2SnapshotNormalizer::normalize(jsonObject(row.in));
        EXPECT_EQ(once, jsonObject(row.out));
        EXPECT_EQ(SyncV2SnapshotNormalizer::normalize(once), once);
    }
}

// The step does nothing without a user, without a conflict, or without a window to ask in; a
// conflict left so is offered once a window is there.
TEST_F(ConflictResolutionTest, NothingIsAskedWithoutUserConflictOrWindow)
{
    step();
    step(0);
    insertTodo(QStringLiteral("t1"), QStringLiteral("本机"));
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云端","server_rev":9,"syncState":100})"));
    step(-1);
    hasWindow = false;
    step();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(row(QStringLiteral("m1")).has_value());

    hasWindow = true;
    step();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].entityType, QStringLiteral("todo"));
    EXPECT_EQ(shown[0].diffs.first(),
        (SyncConflictFieldDiff { QStringLiteral("title"), QStringLiteral("本机"), QStringLiteral("云端"),
            SyncConflictFieldDisplayStyle::splitTextDiff }));
    EXPECT_EQ(shown[0].server.value(QStringLiteral("serverRev")).toInteger(), 9);
    EXPECT_TRUE(row(QStringLiteral("m1")).has_value());
    EXPECT_EQ(forcedDownloads, 0);
}

// Rows that cannot be offered are dropped without asking and without a download: a server
// version that is no object, or a record that is gone here.
TEST_F(ConflictResolutionTest, UnusableRowsAreDroppedSilently)
{
    insertTodo(QStringLiteral("t1"), QStringLiteral("a"));
    const char *snapshots[] = { "{}", "", "null", "not json", "[1]" };
    for (const char *text : snapshots) {
        SCOPED_TRACE(text);
        exec(QStringLiteral(
                 "INSERT INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, action, "
                 "baseRev, payloadJson, serverSnapshotJson, state, createdAt, updatedAt) VALUES "
                 "('m', 7, 'todo', 't1', 'upsert', 0, '{}', ?, 'conflict', 1, 1)"),
            { QString::fromLatin1(text) });
        step();
        EXPECT_FALSE(row(QStringLiteral("m")).has_value());
    }
    conflict(QStringLiteral("todo"), QStringLiteral("gone"), QStringLiteral("m2"),
        jsonObject(R"({"todoIndexId":"gone","title":"x"})"));
    step();
    EXPECT_FALSE(row(QStringLiteral("m2")).has_value());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(forcedDownloads, 0);
}

// 稍后 (or a dialog closed without a choice) writes nothing and asks for no download; the conflict
// is offered again at the end of the next run, not held back until the application starts again.
// A row that has no record id cannot be offered and holds back nothing.
TEST_F(ConflictResolutionTest, APutOffConflictComesBackAtTheNextRun)
{
    insertTodo(QStringLiteral("t1"), QStringLiteral("一"));
    exec(QStringLiteral(
             "INSERT INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, action, baseRev, "
             "payloadJson, serverSnapshotJson, state, createdAt, updatedAt) VALUES ('nameless', 7, 'todo', "
             "'', 'upsert', 0, '{}', '{\"title\":\"?\"}', 'conflict', ?, ?)"),
        { clock->nowMs(), clock->nowMs() });
    clock->advance(1);
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云一","syncState":100})"));

    answers = { SyncConflictResolveAction::later, std::nullopt };
    step();
    step();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].local.value(QStringLiteral("todoIndexId")), QStringLiteral("t1"));
    EXPECT_EQ(shown[1].local.value(QStringLiteral("todoIndexId")), QStringLiteral("t1"));
    EXPECT_TRUE(row(QStringLiteral("m1")) && row(QStringLiteral("nameless")));
    EXPECT_EQ(todo(QStringLiteral("t1"))->title, QStringLiteral("一"));
    EXPECT_EQ(forcedDownloads, 0);
    EXPECT_FALSE(SyncConflictResolution::conflictDialogShowing());
}

// 保留云端 writes the server's version whole over the task: this copy's row id, user and sample
// flag kept, a task collapsed, defaults where the server says nothing, in step with the server;
// the conflict row and the task's queued change go, and a forced download follows.
TEST_F(ConflictResolutionTest, KeepServerWritesTheServerVersion)
{
    const Todo before = insertTodo(QStringLiteral("t1"), QStringLiteral("本机"));
    drive(dao().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"), 4, QStringLiteral("D"),
        QStringLiteral("t1"), QStringLiteral("todo"), QJsonObject { { "title", "本机" } }, 7));
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云端","user_id":9,"server_rev":12,"syncState":100,
                      "syncTime":5000,"version":6,"last_modified_device_id":"E","uuid":77})"));
    answers = { SyncConflictResolveAction::keepServer };
    step();

    const Todo after = *todo(QStringLiteral("t1"));
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.title, QStringLiteral("云端"));
    EXPECT_EQ(after.userId, 7);
    EXPECT_EQ(after.ownerId, 9);
    EXPECT_EQ(after.serverRev, 12);
    EXPECT_EQ(after.syncState, 100);
    EXPECT_EQ(after.syncConflictState, 0);
    EXPECT_EQ(after.expanded, 0);
    EXPECT_EQ(after.uuid, 0);
    EXPECT_EQ(after.timeZone, 8);
    EXPECT_EQ(after.timeHour, -1);
    EXPECT_EQ(after.nextRepeatDates, QStringLiteral("[]"));
    EXPECT_EQ(after.lastModifiedDeviceId, QStringLiteral("E"));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(forcedDownloads, 1);
}

// What the server's deletion does to the local copy: a task in the server's trash stays in the
// trash here (-2 with the server's time), one deleted outright goes, and a focus record is always
// written.
TEST_F(ConflictResolutionTest, KeepServerFollowsServerDeletions)
{
    insertTodo(QStringLiteral("trashed"), QStringLiteral("a"));
    insertTodo(QStringLiteral("removed"), QStringLiteral("b"));
    drive(TomatoDao::instance().insertTomato(Tomato { .tomatoIndexId = QStringLiteral("f1"),
        .syncState = 1,
        .userId = 7,
        .syncTime = 1000,
        .version = 1 }));
    const auto keepServer = [](const char *type, const char *id, const char *snapshot) {
        return drive(SyncConflictResolution::resolveConflictByKeepingServer(
            QString::fromLatin1(id), QString::fromLatin1(type), jsonObject(snapshot), 7, {}));
    };
    EXPECT_TRUE(keepServer("todo", "trashed", R"({"syncState":-1,"deleteTime":1234,"title":"a"})"));
    EXPECT_TRUE(keepServer("todo", "removed", R"({"syncState":-1,"deleteTime":0})"));
    EXPECT_TRUE(keepServer("tomato", "f1", R"({"syncState":-1,"server_rev":3})"));
    EXPECT_EQ(todo(QStringLiteral("trashed"))->syncState, -2);
    EXPECT_EQ(todo(QStringLiteral("trashed"))->deleteTime, 1234);
    EXPECT_FALSE(todo(QStringLiteral("removed")).has_value());
    const std::optional<Tomato> focus
        = drive(TomatoDao::instance().getTomatoWithIndexId(QStringLiteral("f1")));
    ASSERT_TRUE(focus.has_value());
    EXPECT_EQ(focus->syncState, -1);
    EXPECT_EQ(focus->serverRev, 3);
}

// A category keeps how it is shown here (expanded, sample) when the server's version is kept;
// a record the device no longer has is created from the server's version.
TEST_F(ConflictResolutionTest, KeepServerKeepsThisCopysViewOfACategory)
{
    drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = QStringLiteral("c1"),
                                             .title = QStringLiteral("本机"),
                                             .expanded = 1,
                                             .syncState = 1,
                                             .syncTime = 10,
                                             .version = 1,
                                             .userId = 7,
                                             .isSample = 1 },
        false));
    EXPECT_TRUE(drive(SyncConflictResolution::resolveConflictByKeepingServer(QStringLiteral("c1"),
        QStringLiteral("category"),
        jsonObject(R"({"title":"云端","expanded":0,"isSample":0,"syncState":100})"), 7, {})));
    const QList<CategoryEntity> list
        = drive(CategoryDao::instance().getCategoryListWithIndexId(QStringLiteral("c1")));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, QStringLiteral("云端"));
    EXPECT_EQ(list[0].expanded, 1);
    EXPECT_EQ(list[0].isSample, 1);
    EXPECT_EQ(list[0].ownerId, 7);
    EXPECT_EQ(list[0].type, 1);

    EXPECT_TRUE(drive(SyncConflictResolution::resolveConflictByKeepingServer(QStringLiteral("new"),
        QStringLiteral("todo"), jsonObject(R"({"title":"新","syncState":100,"server_rev":5})"), 7, {})));
    EXPECT_EQ(todo(QStringLiteral("new"))->serverRev, 5);
}

// An edit made while the dialog was open is neither overwritten by 保留云端 nor lost: it stays
// unsynced, the conflict stays to be asked again with it, and no download is forced.
TEST_F(ConflictResolutionTest, KeepServerLeavesAnEditMadeWhileAsking)
{
    insertTodo(QStringLiteral("t1"), QStringLiteral("本机"));
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云端","syncState":100,"server_rev":9})"));
    duringDialog = [this] {
        Todo t = *todo(QStringLiteral("t1"));
        t.title = QStringLiteral("对话框打开时的修改");
        t.syncTime += 1;
        t.version += 1;
        drive(CoreDataDao::instance().update(t, false));
    };
    answers = { SyncConflictResolveAction::keepServer };
    step();
    EXPECT_EQ(todo(QStringLiteral("t1"))->title, QStringLiteral("对话框打开时的修改"));
    EXPECT_EQ(todo(QStringLiteral("t1"))->syncState, 1);
    EXPECT_TRUE(row(QStringLiteral("m1")).has_value());
    EXPECT_EQ(forcedDownloads, 0);
}

// A move is a difference the user sees by the titles here, an unknown place as unknown, and a
// A task removed from this device while the question was open (a shared category's tree goes
// when the membership ends) is not brought back by either answer: 保留云端 writes nothing and
// 保留本机 sends nothing (here it would fail, with its toast); the question and the task's queued
// change go, and the task's tree stays gone.
TEST_F(ConflictResolutionTest, ARecordGoneWhileAskingStaysGone)
{
    for (const SyncConflictResolveAction choice :
        { SyncConflictResolveAction::keepServer, SyncConflictResolveAction::keepLocal }) {
        SCOPED_TRACE(int(choice));
        insertTodo(QStringLiteral("t1"), QStringLiteral("本机"), 100);
        drive(dao().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"), 4, QStringLiteral("D"),
            QStringLiteral("t1"), QStringLiteral("todo"), QJsonObject { { "title", "本机" } }, 7));
        conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
            jsonObject(R"({"todoIndexId":"t1","title":"云端","categoryIndexId":"shared","syncState":100,
                          "server_rev":9})"));
        duringDialog = [] { exec(QStringLiteral("DELETE FROM Todo WHERE todoIndexId = 't1'")); };
        toasts.clear();
        answers = { choice };
        step();
        EXPECT_FALSE(todo(QStringLiteral("t1")).has_value());
        EXPECT_FALSE(row(QStringLiteral("m1")).has_value());
        EXPECT_TRUE(toasts.isEmpty());
        if (choice == SyncConflictResolveAction::keepServer) {
            EXPECT_EQ(count(), 0);
        }
        exec(QStringLiteral("DELETE FROM SyncV2PendingMutation"));
    }
}

// re-assignment by who it names.
TEST_F(ConflictResolutionTest, MovesAreShownByTheirTitles)
{
    drive(CategoryDao::instance().insert(
        CategoryEntity {
            .categoryIndexId = QStringLiteral("work"), .title = QStringLiteral("工作"), .userId = 7 },
        false));
    Todo t = insertTodo(QStringLiteral("t1"), QStringLiteral("同一个"));
    t.categoryIndexId = QStringLiteral("work");
    t.assignedToUserId = 7;
    drive(CoreDataDao::instance().update(t, false));
    // The server's row: the same task, moved elsewhere and unassigned there.
    QJsonObject server = todo(QStringLiteral("t1"))->toJson().toJsonObject();
    server.insert(QStringLiteral("categoryIndexId"), QStringLiteral("elsewhere"));
    server.insert(QStringLiteral("assignedToUserId"), 0);
    server.insert(QStringLiteral("syncState"), 100);
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"), server);
    step();
    ASSERT_EQ(shown.size(), 1);
    const QList<SyncConflictFieldDiff> &diffs = shown[0].diffs;
    ASSERT_EQ(diffs.size(), 2);
    EXPECT_EQ(diffs[0].field, QStringLiteral("assignedToUserId"));
    EXPECT_EQ(diffs[0].localValue, QStringLiteral("我"));
    EXPECT_EQ(diffs[0].serverValue, QStringLiteral("未指派"));
    EXPECT_EQ(diffs[1].field, QStringLiteral("categoryIndexId"));
    EXPECT_EQ(diffs[1].localValue, QStringLiteral("工作"));
    EXPECT_EQ(diffs[1].serverValue, QStringLiteral("未知清单（elsewhere）"));

    const QList<SyncConflictFieldDiff> inbox
        = drive(SyncConflictResolution::describeReferences(QStringLiteral("todo"),
            { { QStringLiteral("categoryIndexId"), QString(), QStringLiteral("work"),
                  SyncConflictFieldDisplayStyle::fullValue },
                { QStringLiteral("parentIndexId"), QString(), QStringLiteral("t1"),
                    SyncConflictFieldDisplayStyle::fullValue } },
            7));
    EXPECT_EQ(inbox[0].localValue, QStringLiteral("收集箱"));
    EXPECT_EQ(inbox[1].localValue, QStringLiteral("无"));
    EXPECT_EQ(inbox[1].serverValue, QStringLiteral("同一个"));
}

// Task–tag links are settled without asking when both sides link the same task and tag, and a
// server version that names another link only clears the local flag; both ask for a download.
TEST_F(ConflictResolutionTest, LinksSettleWithoutAsking)
{
    const auto link = [](const char *id) {
        drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = QString::fromLatin1(id),
            .todoIndexId = QStringLiteral("t"),
            .tagIndexId = QStringLiteral("g"),
            .syncState = 1,
            .userId = 7,
            .syncConflictState = 1 }));
    };
    link("L1");
    link("L2");
    conflict(QStringLiteral("todo_tag"), QStringLiteral("L1"), QStringLiteral("m1"),
        jsonObject(
            R"({"todoTagsIndexId":" L1 ","todoIndexId":"t","tagIndexId":"g","syncState":100,"server_rev":3})"));
    conflict(QStringLiteral("todo_tag"), QStringLiteral("L2"), QStringLiteral("m2"),
        jsonObject(R"({"todoTagsIndexId":"other","todoIndexId":"t","tagIndexId":"g","syncState":100})"));
    step();
    // Same task, tag and state once the server's 100 is compared with the local 1? No: the
    // states differ, so the first link is a question.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].diffs.first().field, QStringLiteral("relation"));
    shown.clear();

    exec(QStringLiteral("UPDATE TodoTag SET syncState = 100"));
    SyncConflictResolution::resetForTests();
    SyncConflictResolution::setPrompter({ [] { return true; },
        [this](QList<SyncConflictFieldDiff> diffs, QString type, QJsonObject local, QJsonObject server) {
            return answer(this, std::move(diffs), std::move(type), local, server);
        } });
    step();
    step();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(forcedDownloads, 2);
    const QList<TodoTag> l1
        = drive(TodoTagDao::instance().getTodoTagListWithTodoTagIndexIdAnyState(QStringLiteral("L1")));
    const QList<TodoTag> l2
        = drive(TodoTagDao::instance().getTodoTagListWithTodoTagIndexIdAnyState(QStringLiteral("L2")));
    EXPECT_EQ(l1.at(0).serverRev, 3);
    EXPECT_EQ(l1.at(0).syncConflictState, 0);
    EXPECT_EQ(l2.at(0).syncConflictState, 0);
}

// The resolution mutation: its id of eight parts with the device's own sequence (1 on a new
// installation, 1 again after the largest 32-bit value or a bad stored one), delete for a record
// deleted here, the revision the user saw as base, and a link in its wire form.
TEST_F(ConflictResolutionTest, ResolutionMutationShape)
{
    clock->jumpTo(1'700'000'000'500);
    const QStringList parts = SyncConflictResolution::buildResolutionMutationId(
        QStringLiteral("D"), QStringLiteral("t1"), QStringLiteral("todo"), 7)
                                  .split(QLatin1Char(':'));
    ASSERT_EQ(parts.size(), 8);
    EXPECT_EQ(parts.mid(0, 6), (QStringList { "D", "resolve", "7", "todo", "t1", "1700000000500" }));
    EXPECT_EQ(parts[7], QStringLiteral("1"));
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("device_mutation_seq"), 0), 1);
    EXPECT_EQ(SyncV2All::_inferEntityIdFromMutationId(QStringLiteral("todo"), parts.join(QLatin1Char(':'))),
        QStringLiteral("t1"));
    for (const qint64 stored : { qint64(2147483647), qint64(-5) }) {
        SyncConflictResolution::resetForTests();
        drive(SpUtil::putInt(QStringLiteral("device_mutation_seq"), stored));
        EXPECT_EQ(SyncConflictResolution::nextDeviceMutationSeq(), 1) << stored;
    }
    EXPECT_EQ(SyncConflictResolution::nextDeviceMutationSeq(), 2);

    const QJsonObject deletion = SyncConflictResolution::buildResolutionMutation(QStringLiteral("t1"),
        QStringLiteral("todo"), jsonObject(R"({"todoIndexId":"t1","syncState":-1})"), QStringLiteral("M"),
        jsonObject(R"({"server_rev":"12"})"));
    EXPECT_EQ(deletion, jsonObject(R"({"entity_type":"todo","action":"delete","mutation_id":"M",
        "payload":{"todoIndexId":"t1","syncState":-1},"base_rev":12})"));
    EXPECT_FALSE(SyncConflictResolution::buildResolutionMutation(QStringLiteral("t1"), QStringLiteral("todo"),
        jsonObject(R"({"syncState":-2})"), QStringLiteral("M"), jsonObject(R"({"serverRev":0})"))
                     .contains(QStringLiteral("base_rev")));
    const QJsonObject linkMutation
        = SyncConflictResolution::buildResolutionMutation(QStringLiteral("L1"), QStringLiteral("todo_tag"),
            jsonObject(R"({"todoTagIndexId":" ","todoIndexId":"t","syncState":1,"version":"2"})"),
            QStringLiteral("M"), {});
    EXPECT_EQ(linkMutation.value(QStringLiteral("action")), QStringLiteral("upsert"));
    EXPECT_EQ(linkMutation.value(QStringLiteral("payload")).toObject(),
        jsonObject(
            R"({"uuid":0,"todoTagsIndexId":"L1","todoIndexId":"t","tagIndexId":"","version":2,"syncTime":0,
            "syncState":1,"isServerLead":0})"));
    EXPECT_TRUE(SyncConflictResolution::isEffectivelyAppliedForResolution(0, QStringLiteral("applied")));
    EXPECT_TRUE(SyncConflictResolution::isEffectivelyAppliedForResolution(12, QStringLiteral("duplicate")));
    EXPECT_FALSE(SyncConflictResolution::isEffectivelyAppliedForResolution(0, QStringLiteral("duplicate")));
}

// 保留本机 that cannot reach the server changes nothing, asks for no download (the same question
// would come straight back) and tells the user; without a device id nothing is sent at all and no
// sequence number is used.
TEST_F(ConflictResolutionTest, FailedKeepLocalForcesNoDownload)
{
    insertTodo(QStringLiteral("t1"), QStringLiteral("本机"));
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云端","syncState":100,"server_rev":9})"));
    answers = { SyncConflictResolveAction::keepLocal };
    step();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(row(QStringLiteral("m1")).has_value());
    EXPECT_EQ(todo(QStringLiteral("t1"))->syncConflictState, 1);
    EXPECT_EQ(forcedDownloads, 0);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("保留本机版本未能同步，下次同步后会再次询问") });
    EXPECT_FALSE(SyncConflictResolution::conflictDialogShowing());

    drive(SpUtil::putString(QStringLiteral("device_id"), QString()));
    SyncConflictResolution::resetForTests();
    const qint64 seqBefore = SpUtil::getInt(QStringLiteral("device_mutation_seq"), 0);
    EXPECT_EQ(drive(SyncConflictResolution::resolveConflictByKeepingLocal(
                  QStringLiteral("t1"), QStringLiteral("todo"), {}, QStringLiteral("m1"), {}, 7)),
        SyncConflictResolution::KeepLocalOutcome::NotSent);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("device_mutation_seq"), 0), seqBefore);
}

// "Keep this device's version" of a task under a parent still on its way up waits for that
// parent without asking again (sent first, the server would refuse it); a parent the user gave
// up on is not waited for. The keep-local request fails here (no server): that shows it was sent.
TEST_F(ConflictResolutionTest, KeepLocalWaitsForAParentOnItsWay)
{
    const char *const sentFailed = "保留本机版本未能同步，下次同步后会再次询问";
    const struct
    {
        const char *parentState; // the parent's upsert in the queue
        bool waits;
    } rows[] = { { "pending", true }, { "inflight", true }, { "refused", false } };
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.parentState);
        const QString parent = QStringLiteral("p%1").arg(n);
        const QString child = QStringLiteral("c%1").arg(n);
        const QString mutation = QStringLiteral("m%1").arg(n++);
        insertTodo(parent, QStringLiteral("新的上级"), 0);
        drive(db()->rawQuery(QStringLiteral("UPDATE Todo SET serverRev = 0 WHERE todoIndexId = ?"), { parent }));
        drive(dao().upsertPending(QStringLiteral("upsert"), std::nullopt, parent, QStringLiteral("todo"),
            QStringLiteral("up-") + parent, QJsonObject { { "todoIndexId", parent } }, 7));
        drive(db()->rawQuery(QStringLiteral("UPDATE SyncV2PendingMutation SET state = ? WHERE entityId = ?"),
            { QString::fromLatin1(r.parentState), parent }));
        insertTodo(child, QStringLiteral("本机"));
        drive(db()->rawQuery(
            QStringLiteral("UPDATE Todo SET parentIndexId = ? WHERE todoIndexId = ?"), { parent, child }));
        conflict(QStringLiteral("todo"), child, mutation,
            QJsonObject { { "todoIndexId", child }, { "title", "云端" }, { "syncState", 100 }, { "server_rev", 9 } });
        shown.clear();
        toasts.clear();
        answers = { SyncConflictResolveAction::keepLocal };
        step();
        EXPECT_EQ(shown.size(), 1);
        EXPECT_TRUE(row(mutation).has_value());
        EXPECT_EQ(toasts, r.waits ? QStringList() : QStringList { QString::fromUtf8(sentFailed) });
        if (!r.waits) {
            drive(dao().deleteByMutationId(mutation));
            continue;
        }
        // Still on its way: nothing is asked or sent.
        step();
        EXPECT_EQ(shown.size(), 1);
        EXPECT_TRUE(toasts.isEmpty());
        // The parent is on the server: the answer given is carried out.
        drive(db()->rawQuery(QStringLiteral("UPDATE Todo SET serverRev = 5 WHERE todoIndexId = ?"), { parent }));
        step();
        EXPECT_EQ(shown.size(), 1);
        EXPECT_EQ(toasts, QStringList { QString::fromUtf8(sentFailed) });
        drive(dao().deleteByMutationId(mutation));
    }
}

// An error while a choice is applied (a server value of the wrong kind) clears the dialog flag and
// reaches the run; the conflict stays.
TEST_F(ConflictResolutionTest, ErrorsClearTheFlagAndKeepTheConflict)
{
    insertTodo(QStringLiteral("t1"), QStringLiteral("本机"));
    conflict(QStringLiteral("todo"), QStringLiteral("t1"), QStringLiteral("m1"),
        jsonObject(R"({"todoIndexId":"t1","title":"云端","syncState":100,"importantLevel":"高"})"));
    answers = { SyncConflictResolveAction::keepServer };
    EXPECT_ANY_THROW(step());
    EXPECT_FALSE(SyncConflictResolution::conflictDialogShowing());
    EXPECT_TRUE(row(QStringLiteral("m1")).has_value());
    EXPECT_EQ(todo(QStringLiteral("t1"))->title, QStringLiteral("本机"));
}
