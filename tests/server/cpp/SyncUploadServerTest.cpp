#include "ServerTestSupport.h"

#include "core/account/UserDataReset.h"
#include "core/base/FakeClock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryService.h"
#include "core/categories/CoreDataTemplateService.h"
#include "core/categories/TreeNode.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/categories/TagRepository.h"
#include "core/categories/TagService.h"
#include "core/categories/CategoryRepository.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/net/ServerConnectionNotifier.h"
#include "core/net/SocketIOHelper.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/sync/UnsentChanges.h"
#include "core/tasks/CoreDataService.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <deque>
#include <functional>
#include <tuple>
#include <utility>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
const QString kMutate = QStringLiteral("/sync/v2/mutate");

// Assigns the task as the task service does when the user picks an assignee; clears `busy` when
// stored.
QCoro::Task<void> assignTask(QString taskId, qint64 assignee, bool *busy)
{
    const std::optional<Todo> stored = co_await CoreDataDao::instance().queryCoreDataWithIndexId(taskId);
    QCoro::Task<void> assigning = CoreDataService::instance().updateTodoAssignedTo(assignee, *stored);
    co_await assigning;
    *busy = false;
}

// Merges the intent of an edit of `task` into its pending mutation; clears `busy` when merged.
QCoro::Task<void> mergeIntent(Todo task, QString deviceId, qint64 userId, bool *busy)
{
    QJsonObject payload = task.toJson().toJsonObject();
    payload.remove(QStringLiteral("assignedToUserId"));
    QCoro::Task<QString> merging
        = SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
            task.serverRev, deviceId, task.todoIndexId, QStringLiteral("todo"), payload, userId);
    co_await merging;
    *busy = false;
}

// The user's edit of a record in one write, as a repository stores one (its title, stamped as an
// edit); clears `busy` when stored.
QCoro::Task<void> retitleInOneWrite(QString table, QString idColumn, QString id, QString title, bool *busy)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> writing = db->rawUpdate(
        QStringLiteral(
            "UPDATE %1 SET title = ?, syncState = 1, syncTime = syncTime + 1, version = version + 1 "
            "WHERE %2 = ?")
            .arg(table, idColumn),
        { title, id });
    co_await writing;
    *busy = false;
}

// The record's row leaves this device, as the end of a shared list's membership removes its tree;
// clears `busy` when removed.
QCoro::Task<void> removeRow(QString table, QString idColumn, QString id, bool *busy)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> removing
        = db->rawDelete(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, idColumn), { id });
    co_await removing;
    *busy = false;
}

// The user's answer to the next question: a button (true the confirm button, false the cancel
// button), the question closed without a choice, or none (no window to ask).
struct ScriptedAnswer
{
    std::optional<SyncDialogAnswer> answer;
    ScriptedAnswer(bool confirm)
        : answer(confirm ? SyncDialogAnswer::Confirmed : SyncDialogAnswer::Cancelled)
    {
    }
    ScriptedAnswer(std::optional<bool> confirm)
        : answer(confirm ? std::optional(ScriptedAnswer(*confirm).answer) : std::nullopt)
    {
    }
    ScriptedAnswer(std::nullopt_t) { }
    ScriptedAnswer(SyncDialogAnswer given)
        : answer(given)
    {
    }
};

class SyncUploadServerTest : public ServerTest
{
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        DioManager::instance().setOptions({ .retryDelaysMs = {} });
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncUploadEngine::resetForTests();
        userId = uniqueUserId();
        signInOnServer(userId);
        SyncUploadUi::setAsker(
            [this](SyncDialogRequest request) { return answer(this, std::move(request)); });
        // Upload requests are counted, not run: the test runs each upload itself.
        SyncV2All::setPushJob([]() -> QCoro::Task<void> { co_return; });
        SyncV2All::setPushRequestObserver([this] { ++pushRequests; });
    }
    void TearDown() override
    {
        SyncV2All::resetSchedulerForTests();
        SyncV2IntentEnqueueService::setInstance(nullptr);
        SyncUploadUi::setAsker({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }

    // The next scripted answer (none when none is left: no window).
    static QCoro::Task<std::optional<SyncDialogAnswer>> answer(
        SyncUploadServerTest *self, SyncDialogRequest request)
    {
        self->dialogs.append(request);
        if (self->whileAsked) {
            std::exchange(self->whileAsked, {})();
        }
        if (self->answers.empty()) {
            co_return std::nullopt;
        }
        const ScriptedAnswer next = self->answers.front();
        self->answers.pop_front();
        co_return next.answer;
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
    // Edits the task here as the task service would (a newer sync time and version).
    void editHere(const QString &id, std::function<void(Todo &)> change = {})
    {
        Todo t = *todo(id);
        t.syncState = 1;
        t.syncTime += 1;
        t.version += 1;
        if (change) {
            change(t);
        }
        saveTodo(t);
    }
    // The same edit with its upload intent, as the record services make it.
    void editWithIntent(const QString &id, std::function<void(Todo &)> change)
    {
        editHere(id, std::move(change));
        const Todo t = *todo(id);
        QJsonObject payload = t.toJson().toJsonObject();
        payload.remove(QStringLiteral("assignedToUserId"));
        const std::optional<qint64> base
            = t.serverRev >= 1 ? std::optional<qint64>(t.serverRev) : std::nullopt;
        drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(
            QStringLiteral("upsert"), base, deviceId, id, QStringLiteral("todo"), payload, userId));
    }
    std::optional<CategoryEntity> category(const QString &id)
    {
        const QList<CategoryEntity> list = drive(CategoryDao::instance().getCategoryListWithIndexId(id));
        return list.isEmpty() ? std::nullopt : std::optional<CategoryEntity>(list.first());
    }
    void saveCategory(const CategoryEntity &c) { drive(CategoryDao::instance().update(c, false)); }
    // Renames the category here as an edit (a newer sync time and version).
    void renameHere(const QString &id, const QString &title)
    {
        CategoryEntity c = *category(id);
        c.title = title;
        c.syncState = 1;
        c.syncTime += 1;
        c.version += 1;
        saveCategory(c);
    }
    // A category of this user's, new here (titled by its id unless `title` says otherwise).
    void newCategory(const QString &id, const QString &parent, const QString &title = {})
    {
        drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = id,
                                                 .parentIndexId = parent,
                                                 .title = title.isEmpty() ? id : title,
                                                 .syncState = 0,
                                                 .syncTime = 1,
                                                 .version = 1,
                                                 .userId = userId,
                                                 .ownerId = userId },
            false));
    }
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
        const QString &message = {}, bool withSnapshot = true)
    {
        control(QStringLiteral("/__test/sync/script"),
            { { "mutationId", mutationId }, { "errorCode", code }, { "status", status },
                { "errorMessage", message }, { "noSnapshot", !withSnapshot } });
    }
    // The server refuses records whose parent it never stored (and logs every refusal).
    void strictParents() { control(QStringLiteral("/__test/sync/mode"), { { "strictParents", true } }); }
    QJsonArray refusals()
    {
        return control(QStringLiteral("/__test/sync/applied"), { { "userId", userId } })
            .value(QStringLiteral("refused"))
            .toArray();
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
    // The record's row here as a JSON object; empty when it is not here.
    QJsonObject deviceRow(const QString &type, const QString &id)
    {
        const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
        const ResultSet rows = drive(drive(DBHelper::getDB())
                                         ->rawQuery(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                                        .arg(desc->table, QLatin1String(desc->idField)),
                                             { id }));
        return rows.isEmpty() ? QJsonObject {} : rows.rowMap(0).toJsonObject();
    }
    // Another device of the user changes the record on the server on its revision there: `fields`
    // over the id, with the action's sync state.
    void elsewhere(const QString &type, const QString &id, const QString &action, QJsonObject fields)
    {
        const QString idKey = SyncEntityDesc::byType(type)->clientIdKeys.first();
        const qint64 rev = serverRow(type, idKey, id).value(QStringLiteral("server_rev")).toInteger();
        fields.insert(idKey, id);
        const QJsonObject item { { "entity_type", type }, { "action", action },
            { "mutation_id",
                QStringLiteral("other:%1:%2:%3:%4:2").arg(userId).arg(type, id).arg(++elsewhereEdits) },
            { "payload", fields }, { "base_rev", rev } };
        control(QStringLiteral("/__test/sync/apply"),
            { { "userId", userId }, { "deviceId", "other" }, { "mutations", QJsonArray { item } } });
    }
    // A task "父任务" of this user's on the server, with a sub-task, a tag link and a key-task mark.
    void storeTaskWithWhatNamesIt(
        const QString &task, const QString &sub, const QString &tag, const QString &link, const QString &mark)
    {
        storeAs(userId,
            { { QStringLiteral("todo"), task, { { "title", "父任务" } } },
                { QStringLiteral("todo"), sub, { { "title", "子任务" }, { "parentIndexId", task } } },
                { QStringLiteral("tag"), tag, { { "title", tag } } },
                { QStringLiteral("todo_tag"), link,
                    { { "todoTagsIndexId", link }, { "todoIndexId", task }, { "tagIndexId", tag } } },
                { QStringLiteral("trob"), mark,
                    { { "todoIndexId", task }, { "startDate", "2025-04-01 00:00:00.000" } } } });
    }
    // The list is at the top level here and on the server.
    void expectAtTopLevel(const QString &list)
    {
        SCOPED_TRACE(list.toStdString());
        ASSERT_TRUE(category(list));
        EXPECT_EQ(category(list)->parentIndexId, QString());
        EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), list)
                      .value(QStringLiteral("parentIndexId"))
                      .toString(),
            QString());
    }
    // The record is neither on this device (no row, nothing queued) nor on the server.
    void expectGoneEverywhere(const QString &type, const QString &id)
    {
        SCOPED_TRACE(type.toStdString() + " " + id.toStdString());
        const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
        const std::shared_ptr<Database> db = drive(DBHelper::getDB());
        const ResultSet rows = drive(db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                                      .arg(desc->table, QLatin1String(desc->idField)),
            { id }));
        EXPECT_EQ(rows.at(0, 0).integer(), 0) << "left on the device";
        EXPECT_FALSE(pending(type, id));
        // The server names a record as the mutation payload does.
        EXPECT_TRUE(serverRow(type, desc->clientIdKeys.first(), id).isEmpty());
    }
    // No record has two pending rows: one change of a record waits to be sent, beside at most one
    // in flight.
    void expectAtMostOnePendingRowEach()
    {
        const ResultSet twice = drive(
            drive(DBHelper::getDB())
                ->rawQuery(QStringLiteral("SELECT entityId FROM SyncV2PendingMutation WHERE userId = ? "
                                          "AND state = 'pending' GROUP BY entityType, entityId "
                                          "HAVING COUNT(*) > 1"),
                    { userId }));
        EXPECT_TRUE(twice.isEmpty()) << "two pending rows for "
                                     << (twice.isEmpty() ? "" : twice.at(0, 0).text().toStdString());
    }
    // The syncs the user asks for (the sync button), until nothing is left to send.
    void syncUntilSent()
    {
        for (int i = 0; i < 4 && drive(UnsentChanges::any(userId)); ++i) {
            SyncV2All::startUserPushTask();
            push();
            expectAtMostOnePendingRowEach();
        }
    }
    // What the server applied of the record `id` (in order), as its log tells.
    QList<QJsonObject> appliedTo(const QString &id)
    {
        QList<QJsonObject> found;
        const QJsonArray applied = control(QStringLiteral("/__test/sync/applied"), { { "userId", userId } })
                                       .value(QStringLiteral("applied"))
                                       .toArray();
        for (const QJsonValue &entry : applied) {
            if (entry.toObject().value(QStringLiteral("id")).toString() == id) {
                found.append(entry.toObject());
            }
        }
        return found;
    }
    // Nothing is counted as unsent, and a further sync sends nothing and asks nothing.
    void expectSettled()
    {
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
        const int sent = arrivals(kMutate);
        const qsizetype asked = dialogs.size();
        push();
        EXPECT_EQ(arrivals(kMutate), sent);
        EXPECT_EQ(dialogs.size(), asked);
    }
    // No question was asked, the server refused nothing, and nothing is left to send.
    void expectSentWithoutARefusal()
    {
        EXPECT_TRUE(dialogs.isEmpty());
        for (const QJsonValue &r : refusals()) {
            ADD_FAILURE() << "refused: " << qPrintable(QJsonDocument(r.toObject()).toJson());
        }
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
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
    // Records another user stores on the server (each with "syncTime" and "version" 1).
    void storeAs(qint64 author, const QList<std::tuple<QString, QString, QJsonObject>> &records)
    {
        QJsonArray items;
        for (auto [type, id, fields] : records) {
            const SyncEntityDesc *desc = SyncEntityDesc::byType(type);
            fields.insert(QString::fromLatin1(desc->idField), id);
            fields.insert(QStringLiteral("syncTime"), 1);
            fields.insert(QStringLiteral("version"), 1);
            items.append(QJsonObject { { "entity_type", type }, { "action", "upsert" },
                { "mutation_id", QStringLiteral("other:%1:%2:%3:1:1").arg(author).arg(type, id) },
                { "payload", fields } });
        }
        control(QStringLiteral("/__test/sync/apply"),
            { { "userId", author }, { "deviceId", "other" }, { "mutations", items } });
    }
    // A shared category on the server owned by `owner`, with `members` as user -> role.
    void shareCategory(const QString &root, qint64 owner, QJsonObject members)
    {
        members.insert(QString::number(owner), QStringLiteral("owner"));
        control(QStringLiteral("/__test/category"),
            { { "categoryId", root }, { "ownerId", owner }, { "inviteCode", root + "-code" },
                { "members", members } });
    }
    void push() { drive(SyncV2All::push()); }
    // Runs an upload during which `step` starts once, at the run's `at`-th database access (queued
    // before the call being made), and waits until the step clears its flag; false when the run
    // made fewer accesses, so that every moment of it has been tried.
    bool pushWithStepAt(int at, const std::function<void(bool *busy)> &step)
    {
        return withStepAt(at, [this] { push(); }, step);
    }
    // The same around `act`, whatever it does.
    bool withStepAt(int at, const std::function<void()> &act, const std::function<void(bool *busy)> &step)
    {
        int accesses = 0;
        bool busy = false;
        bool started = false;
        Database::setAccessHookForTests([&] {
            if (busy || ++accesses != at) {
                return;
            }
            busy = true;
            started = true;
            step(&busy);
        });
        act();
        Database::setAccessHookForTests({});
        while (busy) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return started;
    }
    // Runs an upload whose mutate request the server holds until the answer is about to be taken;
    // from then on `onAccess` runs at the start of every database access of the run, numbered from
    // 1 (queued before the call being made). A failure it injects ends the run, as a quit would.
    void pushTakingTheAnswerWith(const std::function<void(int)> &onAccess)
    {
        fault(kMutate, QStringLiteral("hold"), 1);
        QCoro::Task<void> run = SyncV2All::push();
        held(kMutate, 1);
        int accesses = 0;
        Database::setAccessHookForTests([&] { onAccess(++accesses); });
        release(kMutate);
        try {
            drive(std::move(run));
        } catch (const std::exception &) {
        }
        Database::setAccessHookForTests({});
    }
    // A shared list of this user's own and a private one, on the server.
    void sharedAndPrivateLists(const QString &root, const QString &other)
    {
        shareCategory(root, userId, {});
        newCategory(root, {});
        newCategory(other, {});
        push();
    }
    // A task in, or a sub-list under, the shared list `root`, on the server, then moved here into the
    // private list `other` (an edit with its upload intent), which the server refuses; its id. The
    // questions and notices so far are forgotten.
    QString movedAcross(bool isTask, const char *name, int n, const QString &root, const QString &other)
    {
        const QString id
            = uid(name) + (isTask ? QStringLiteral("-task") : QStringLiteral("-list")) + QString::number(n);
        if (isTask) {
            newTodo(id);
            Todo t = *todo(id);
            t.categoryIndexId = root;
            saveTodo(t);
            push();
            EXPECT_EQ(todo(id)->syncState, 100);
            editWithIntent(id, [&other](Todo &t) { t.categoryIndexId = other; });
        } else {
            newCategory(id, root);
            push();
            EXPECT_EQ(category(id)->syncState, 100);
            CategoryEntity c = *category(id);
            c.parentIndexId = other;
            c.syncState = 1;
            c.syncTime += 1;
            c.version += 1;
            saveCategory(c);
            queue(QStringLiteral("category"), id);
        }
        dialogs.clear();
        return id;
    }
    // Where the task (its list) or the list (its parent) is, here and on the server, as text a
    // failing check prints.
    std::string placeHere(bool isTask, const QString &id)
    {
        return (isTask ? todo(id)->categoryIndexId : category(id)->parentIndexId).toStdString();
    }
    std::string placeThere(bool isTask, const QString &id)
    {
        const QString type = isTask ? QStringLiteral("todo") : QStringLiteral("category");
        return serverRow(type, SyncEntityDesc::byType(type)->clientIdKeys.first(), id)
            .value(isTask ? QStringLiteral("categoryIndexId") : QStringLiteral("parentIndexId"))
            .toString()
            .toStdString();
    }

    // Record ids are the server's across tests: each test's own.
    QString uid(const char *name) const
    {
        return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(userId);
    }
    void uploaded(const QString &id)
    {
        newTodo(id);
        push();
        ASSERT_EQ(todo(id)->syncState, 100);
    }

    qint64 userId = -1;
    // The upload intents the record services queue as the application installs them (a test that
    // edits through the services uses them).
    SyncV2PendingIntentService intents;
    std::deque<ScriptedAnswer> answers;
    // What the user does while the next question is open.
    std::function<void()> whileAsked;
    // The changes another device made through `elsewhere`, which numbers their mutations.
    int elsewhereEdits = 0;
    QList<SyncDialogRequest> dialogs;
    int pushRequests = 0;
};

// What each result does to the local task, its pending mutation and the user: one row per
// situation, against the server's own rules.
TEST_F(SyncUploadServerTest, TaskResultTable)
{
    using Arrange = std::function<void(SyncUploadServerTest &, const QString &id)>;
    struct Row
    {
        const char *situation;
        Arrange arrange;
        qint64 syncState;
        // Empty: no pending mutation left.
        QString pendingState;
        QString dialogTitle;
        bool repush = false;
    };
    // A scripted result for the task's next mutation, with the user's answer to its dialog.
    const auto scripted
        = [](int code, QString status, std::optional<bool> answer, std::function<void(Todo &)> change) {
              return [=](SyncUploadServerTest &t, const QString &id) {
                  t.answers.push_back(answer);
                  t.script(t.queue(QStringLiteral("todo"), id), code, status, QStringLiteral("无权"));
                  t.editHere(id, change);
              };
          };
    const QString error = QStringLiteral("error");
    const QList<Row> rows {
        { "an edit is applied", [](SyncUploadServerTest &t, const QString &id) { t.editHere(id); }, 100, {},
            {} },
        { "a deletion is confirmed and kept as a tombstone",
            [](SyncUploadServerTest &t, const QString &id) {
                t.editHere(id, [](Todo &d) { d.syncState = -1; });
            },
            -2, {}, {} },
        { "another device changed it first: a conflict keeps the server's version",
            [](SyncUploadServerTest &t, const QString &id) {
                t.editElsewhere(id, QStringLiteral("别处"));
                t.editHere(id, [](Todo &d) { d.title = QStringLiteral("这里"); });
            },
            1, QStringLiteral("conflict"), {} },
        { "an error retried waits as pending", scripted(40300, error, true, {}), 1, QStringLiteral("pending"),
            QStringLiteral("待办同步失败") },
        { "an error given up takes the server's copy from the reply",
            scripted(40300, error, false, {}), 100, {}, QStringLiteral("待办同步失败") },
        { "an error without a window is retried", scripted(40300, error, std::nullopt, {}), 1,
            QStringLiteral("pending"), QStringLiteral("待办同步失败") },
        { "a refused move goes again without the category",
            scripted(
                40112, error, std::nullopt, [](Todo &d) { d.categoryIndexId = QStringLiteral("elsewhere"); }),
            1, QStringLiteral("inflight"), QStringLiteral("无法同步移动"), true },
        { "a refused assignment answered later goes again without the assignee",
            scripted(40116, error, false, [](Todo &d) { d.assignedToUserId = 42; }), 1,
            QStringLiteral("inflight"), QStringLiteral("无法指派"), true },
        { "a duplicate without a revision is a conflict with the server's version",
            scripted(0, QStringLiteral("duplicate"), std::nullopt, {}), 1, QStringLiteral("conflict"), {} },
        { "an unknown status leaves the mutation in flight",
            scripted(0, QStringLiteral("queued"), std::nullopt, {}), 1, QStringLiteral("inflight"), {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const QString id = uid("t") + QString::number(qHash(QString::fromUtf8(row.situation)));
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

// A change the server refuses for good (the notice of 40202 closed) or that the user gives up
// ("放弃") without the server's copy stays on this device as it is and counts as not sent, while
// the server keeps its own version (until that version is downloaded, for a change given up); it
// is neither sent nor asked about again until the record is edited, and then the edit goes up.
TEST_F(SyncUploadServerTest, GivenUpRefusalStaysUnsentUntilTheRecordChanges)
{
    struct Row
    {
        const char *situation;
        QString type;
        int code;
        std::optional<bool> answer;
        QString keptAs;
    };
    const QList<Row> rows {
        { "a category rename refused with 40202, the notice closed", QStringLiteral("category"), 40202, true,
            QStringLiteral("refused") },
        { "a task edit refused without the server's copy, 放弃 pressed", QStringLiteral("todo"), 40300, false,
            QStringLiteral("given_up") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const bool isCategory = row.type == QStringLiteral("category");
        const QString id = uid(isCategory ? "renamed" : "edited");
        const auto title = [&]() { return isCategory ? category(id)->title : todo(id)->title; };
        const auto serverTitle = [&]() {
            return serverRow(
                row.type, isCategory ? QStringLiteral("categoryIndexId") : QStringLiteral("todoIndexId"), id)
                .value(QStringLiteral("title"))
                .toString();
        };
        const auto rename = [&](const QString &to) {
            if (isCategory) {
                CategoryEntity c = *category(id);
                c.title = to;
                c.syncState = 1;
                c.version += 1;
                saveCategory(c);
            } else {
                editHere(id, [&to](Todo &t) { t.title = to; });
            }
        };
        if (isCategory) {
            newCategory(id, {}, QStringLiteral("旧名"));
            push();
        } else {
            uploaded(id);
        }
        const QString before = serverTitle();
        dialogs.clear();
        answers.clear();
        answers.push_back(row.answer);
        script(queue(row.type, id), row.code, QStringLiteral("error"), QStringLiteral("不允许"), isCategory);
        rename(QStringLiteral("新名"));
        push();

        const qint64 state = isCategory ? category(id)->syncState : todo(id)->syncState;
        EXPECT_EQ(state, 1) << "the record must not show as in step with the server";
        EXPECT_EQ(title(), QStringLiteral("新名"));
        EXPECT_EQ(serverTitle(), before);
        EXPECT_TRUE(drive(UnsentChanges::any(userId))) << "the mark must show the change as unsent";
        EXPECT_EQ(drive(UserDataReset::countUnsentChanges(userId)), 1);
        EXPECT_EQ(dialogs.size(), 1);

        const int sent = arrivals(kMutate);
        push();
        EXPECT_EQ(arrivals(kMutate), sent) << "a change given up is not sent again unchanged";
        EXPECT_EQ(dialogs.size(), 1) << "nor asked about again";
        EXPECT_EQ(pending(row.type, id)->state, row.keptAs);

        rename(QStringLiteral("再改"));
        push();
        EXPECT_EQ(isCategory ? category(id)->syncState : todo(id)->syncState, 100);
        EXPECT_EQ(serverTitle(), QStringLiteral("再改"));
        EXPECT_FALSE(pending(row.type, id));
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    }
}

// Changes an editor made offline and gives up once made a viewer (a new title, a deleted task, a
// deleted sub-list) yield to the server's version: the question says the change is dropped, the
// types are downloaded again at once, and each record ends as the server holds it, in step, and
// is never sent or asked about again.
TEST_F(SyncUploadServerTest, ChangesAViewerGivesUpYieldToTheServersVersion)
{
    QList<SyncPullRequest> pulls;
    SyncV2All::setPullRequestObserver([&pulls](SyncPullRequest request) { pulls.append(request); });
    const qint64 owner = uniqueUserId();
    const QString root = uid("shared");
    const QString sub = uid("sub");
    const QString retitled = uid("retitled");
    const QString removed = uid("removed");
    shareCategory(root, owner, { { QString::number(userId), "editor" } });
    storeAs(owner,
        { { QStringLiteral("category"), root, { { "title", "工作" } } },
            { QStringLiteral("category"), sub, { { "title", "子清单" }, { "parentIndexId", root } } },
            { QStringLiteral("todo"), retitled, { { "title", "原标题" }, { "categoryIndexId", root } } },
            { QStringLiteral("todo"), removed, { { "title", "留着" }, { "categoryIndexId", sub } } } });
    drive(SyncV2All::pull());
    ASSERT_EQ(todo(retitled)->syncState, 100);
    ASSERT_EQ(category(sub)->syncState, 100);

    editHere(retitled, [](Todo &t) { t.title = QStringLiteral("改过的标题"); });
    editHere(removed, [](Todo &t) {
        t.syncState = -1;
        t.deleteTime = 1;
    });
    CategoryEntity gone = *category(sub);
    gone.syncState = -1;
    gone.syncTime += 1;
    gone.version += 1;
    saveCategory(gone);
    shareCategory(root, owner, { { QString::number(userId), "viewer" } });
    answers = { false, false, false };
    push();

    ASSERT_EQ(dialogs.size(), 3);
    for (const SyncDialogRequest &question : std::as_const(dialogs)) {
        EXPECT_EQ(question.content, QStringLiteral("只读成员不能修改共享清单"));
        EXPECT_EQ(question.subContent,
            QStringLiteral("选择「重试」将在下次同步时重新尝试；选择「放弃」将丢弃本次未同步的修改。"));
    }
    // Until the server's version is here, what is here still differs from it.
    EXPECT_EQ(todo(retitled)->title, QStringLiteral("改过的标题"));
    EXPECT_TRUE(drive(UnsentChanges::any(userId)));
    ASSERT_FALSE(pulls.isEmpty());
    const QList<SyncPullRequest> asked = pulls;
    for (const SyncPullRequest &request : asked) {
        drive(SyncV2All::pull(request.force));
    }

    EXPECT_EQ(todo(retitled)->title, QStringLiteral("原标题"));
    EXPECT_EQ(todo(retitled)->syncState, 100);
    EXPECT_EQ(todo(removed)->syncState, 100);
    ASSERT_TRUE(category(sub));
    EXPECT_EQ(category(sub)->syncState, 100);
    EXPECT_EQ(category(sub)->title, QStringLiteral("子清单"));
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    EXPECT_FALSE(pending(QStringLiteral("todo"), retitled));
    EXPECT_FALSE(pending(QStringLiteral("todo"), removed));
    EXPECT_FALSE(pending(QStringLiteral("category"), sub));
    const int sent = arrivals(kMutate);
    push();
    EXPECT_EQ(arrivals(kMutate), sent);
    EXPECT_EQ(dialogs.size(), 3);
    SyncV2All::setPullRequestObserver({});
}

// 放弃 of a refused edit of a record the server holds brings the server's version back within the
// same sync, whatever the refusal's code: the copy the refusal carries at once, else the download
// that follows (from the stored cursors, as after a restart). The record is then in step, nothing
// waits or is asked again. An edit made while the question was open is not what was refused: it
// stays and goes up next.
TEST_F(SyncUploadServerTest, AGivenUpEditYieldsToTheServerWhateverTheCode)
{
    QList<SyncPullRequest> pulls;
    SyncV2All::setPullRequestObserver([&pulls](SyncPullRequest request) { pulls.append(request); });
    struct Row
    {
        const char *situation;
        int code;
        bool withCopy;
        bool editWhileAsked = false;
    };
    const QList<Row> rows {
        { "a malformed-change refusal with the server's copy", 40000, true },
        { "a refusal of another code with the server's copy", 40999, true },
        { "a refusal of another code without a copy", 40999, false },
        { "a refusal for want of the right without a copy", 40300, false },
        { "edited again while the question was open", 40999, true, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const QString id = uid("yield") + QString::number(qHash(QString::fromUtf8(row.situation)));
        uploaded(id);
        drive(SyncV2All::pull());
        dialogs.clear();
        pulls.clear();
        answers = { false };
        script(queue(QStringLiteral("todo"), id), row.code, QStringLiteral("error"), QStringLiteral("不允许"),
            row.withCopy);
        editHere(id, [](Todo &t) { t.title = QStringLiteral("放弃的修改"); });
        if (row.editWhileAsked) {
            whileAsked = [this, id] { editHere(id, [](Todo &t) { t.title = QStringLiteral("之后的修改"); }); };
        }
        push();
        for (const SyncPullRequest &request : QList<SyncPullRequest>(pulls)) {
            drive(SyncV2All::pull(request.force));
        }

        EXPECT_EQ(dialogs.size(), 1);
        if (row.editWhileAsked) {
            EXPECT_EQ(todo(id)->title, QStringLiteral("之后的修改"));
            push();
            EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                          .value(QStringLiteral("title"))
                          .toString(),
                QStringLiteral("之后的修改"));
            EXPECT_EQ(todo(id)->syncState, 100);
            continue;
        }
        EXPECT_EQ(todo(id)->title, QStringLiteral("买菜"));
        EXPECT_EQ(todo(id)->syncState, 100);
        EXPECT_FALSE(pending(QStringLiteral("todo"), id));
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
        const int sent = arrivals(kMutate);
        push();
        EXPECT_EQ(arrivals(kMutate), sent);
        EXPECT_EQ(dialogs.size(), 1);
    }
    SyncV2All::setPullRequestObserver({});
}

// A focus record is never downloaded: 放弃 takes the server's copy from the refusal when there is
// one; without one the change stays counted as unsent here and is neither sent nor asked about
// again.
TEST_F(SyncUploadServerTest, AGivenUpFocusRecordTakesTheServersCopyOrStaysUnsent)
{
    for (const bool withCopy : { true, false }) {
        SCOPED_TRACE(withCopy ? "with the server's copy" : "without a copy");
        const QString id = uid("focus") + (withCopy ? QStringLiteral("-copy") : QStringLiteral("-none"));
        drive(TomatoDao::instance().insertTomato(Tomato {
            .tomatoIndexId = id, .focusLength = 1500, .syncState = 0, .userId = userId, .syncTime = 1, .version = 1 }));
        push();
        const auto stored = [&] { return *drive(TomatoDao::instance().getTomatoWithIndexId(id)); };
        ASSERT_EQ(stored().syncState, 100);
        dialogs.clear();
        answers = { false };
        script(queue(QStringLiteral("tomato"), id), 40999, QStringLiteral("error"), QStringLiteral("不允许"),
            withCopy);
        Tomato changed = stored();
        changed.focusLength = 60;
        changed.syncState = 1;
        changed.syncTime += 1;
        changed.version += 1;
        drive(TomatoDao::instance().updateTomato(changed));
        push();

        EXPECT_EQ(stored().focusLength, withCopy ? 1500 : 60);
        EXPECT_EQ(stored().syncState, withCopy ? 100 : 1);
        EXPECT_EQ(drive(UnsentChanges::any(userId)), !withCopy);
        const int sent = arrivals(kMutate);
        push();
        EXPECT_EQ(arrivals(kMutate), sent);
        EXPECT_EQ(dialogs.size(), 1);
    }
}

// A task a viewer made in a shared list, refused for want of the right and given up, was never
// stored by the server and no download ever brings it: it leaves the device with what was made on
// it here and never sent (its sub-task, tag link and key-task mark), without an upload; nothing is
// left unsent, sent again or asked about again, and the user's own tag stays.
TEST_F(SyncUploadServerTest, ACreationAViewerGivesUpLeavesTheDeviceWithWhatWasMadeOnIt)
{
    const qint64 owner = uniqueUserId();
    const QString root = uid("shared");
    shareCategory(root, owner, { { QString::number(userId), "viewer" } });
    storeAs(owner, { { QStringLiteral("category"), root, { { "title", "工作" } } } });
    drive(SyncV2All::pull());
    const QString tag = uid("tag");
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = tag, .title = QStringLiteral("标签"), .syncState = 0, .userId = userId }, false));
    push();
    ASSERT_EQ(drive(TagDao::instance().getTagWithTagIndexId(tag))->syncState, 100);

    const QString task = uid("task");
    const QString sub = uid("sub");
    for (const auto &[id, parent] : { std::pair { task, QString() }, std::pair { sub, task } }) {
        drive(CoreDataDao::instance().insert(Todo { .todoIndexId = id,
                                                 .parentIndexId = parent,
                                                 .categoryIndexId = root,
                                                 .title = QStringLiteral("新任务"),
                                                 .syncState = 0,
                                                 .syncTime = 1000,
                                                 .userId = userId,
                                                 .ownerId = userId },
            false));
    }
    drive(TodoTagDao::instance().insert(
        TodoTag { .todoTagIndexId = uid("link"), .todoIndexId = task, .tagIndexId = tag, .userId = userId }));
    drive(TrobDao::instance().insert(
        Trob { .trobIndexId = uid("mark"), .todoIndexId = task, .syncState = 0, .userId = userId }, false));
    const QList<std::pair<QString, QString>> made { { QStringLiteral("todo"), task },
        { QStringLiteral("todo"), sub }, { QStringLiteral("todo_tag"), uid("link") },
        { QStringLiteral("trob"), uid("mark") } };
    for (const auto &[type, id] : made) {
        queue(type, id);
    }
    answers = { false, false };
    push();

    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.first().content, QStringLiteral("只读成员不能修改共享清单"));
    for (const auto &[type, id] : made) {
        expectGoneEverywhere(type, id);
    }
    EXPECT_TRUE(drive(TagDao::instance().getTagWithTagIndexId(tag)));
    expectSettled();
}

// A link or mark made for a task whose creation was given up, once the task has left (a view that
// still showed the task), can never be stored: it is settled here, never sent, rather than refused
// again and again for want of its task. A link made beside it to a task this device holds goes up.
TEST_F(SyncUploadServerTest, ALinkOrMarkNamingATaskThatLeftIsNeverSent)
{
    strictParents();
    const QString task = uid("leftTask");
    const QString held = uid("heldTask");
    const QString tag = uid("heldTag");
    uploaded(held);
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = tag, .title = QStringLiteral("标签"), .syncState = 0, .userId = userId }, false));
    newTodo(task, 0);
    script(queue(QStringLiteral("todo"), task), 40000, QStringLiteral("error"), QStringLiteral("不允许"));
    answers = { false };
    push();
    ASSERT_EQ(dialogs.size(), 1);
    ASSERT_FALSE(todo(task));

    const QString mark = uid("markLeft");
    const QString link = uid("linkLeft");
    const QString kept = uid("linkKept");
    drive(TrobDao::instance().insert(
        Trob { .trobIndexId = mark, .todoIndexId = task, .syncState = 0, .userId = userId }, false));
    for (const auto &[id, taskId] : { std::pair { link, task }, std::pair { kept, held } }) {
        drive(TodoTagDao::instance().insert(
            TodoTag { .todoTagIndexId = id, .todoIndexId = taskId, .tagIndexId = tag, .userId = userId }));
        queue(QStringLiteral("todo_tag"), id);
    }
    queue(QStringLiteral("trob"), mark);
    push();

    expectGoneEverywhere(QStringLiteral("trob"), mark);
    expectGoneEverywhere(QStringLiteral("todo_tag"), link);
    EXPECT_FALSE(serverRow(QStringLiteral("todo_tag"), QStringLiteral("todoTagsIndexId"), kept).isEmpty());
    for (const QJsonValue &r : refusals()) {
        EXPECT_NE(r.toObject().value(QStringLiteral("code")).toInteger(), 40400)
            << qPrintable(QJsonDocument(r.toObject()).toJson());
    }
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    EXPECT_EQ(dialogs.size(), 1);
}

// A new list the server refuses, retried, and given up days later leaves the device; what the user
// made or moved under it meanwhile, never itself refused, is kept where it can live and goes up as
// the user's own: its tasks (new, never sent, or one the server holds) in the inbox, its sub-list at
// the top level. Nothing the server holds is left naming the list that is gone.
TEST_F(SyncUploadServerTest, AGivenUpCreationKeepsWhatWasMadeOrMovedUnderIt)
{
    const QString list = uid("list");
    const QString held = uid("held");
    uploaded(held);
    newCategory(list, {});
    const QString refused = queue(QStringLiteral("category"), list);
    script(refused, 40000, QStringLiteral("error"), QStringLiteral("不允许"));
    script(refused, 40000, QStringLiteral("error"), QStringLiteral("不允许"));
    answers = { true };
    push();
    ASSERT_EQ(dialogs.size(), 1);
    ASSERT_EQ(pending(QStringLiteral("category"), list)->state, QStringLiteral("pending"));

    // Over the following days: a task made in the list, a sub-list, a task never sent and one the
    // server holds, both moved into it.
    const QString made = uid("made");
    const QString moved = uid("moved");
    const QString sub = uid("sub");
    newTodo(made, 0);
    newTodo(moved, 1);
    for (const QString &id : { made, moved, held }) {
        editHere(id, [&list](Todo &t) { t.categoryIndexId = list; });
    }
    newCategory(sub, list);
    SyncUploadEngine::resetForTests();
    answers = { false };
    push();
    push();

    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(category(list));
    EXPECT_FALSE(pending(QStringLiteral("category"), list));
    EXPECT_TRUE(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), list).isEmpty());
    for (const QString &id : { made, moved, held }) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(todo(id)) << "a task under the list given up is lost";
        EXPECT_EQ(todo(id)->categoryIndexId, QString());
        EXPECT_EQ(todo(id)->syncState, 100);
        const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id);
        ASSERT_FALSE(there.isEmpty());
        EXPECT_EQ(there.value(QStringLiteral("categoryIndexId")).toString(), QString());
    }
    ASSERT_TRUE(category(sub));
    EXPECT_EQ(category(sub)->parentIndexId, QString());
    EXPECT_EQ(category(sub)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), sub)
                  .value(QStringLiteral("parentIndexId"))
                  .toString(),
        QString());
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// A new list, a sub-list in it and a task in the sub-list reach a server that refuses a record
// naming a parent it never stored, in one sync: each waits for its parent's answer, never sent
// beside it.
TEST_F(SyncUploadServerTest, ANewTreeReachesTheServerInOneSync)
{
    strictParents();
    const QString list = uid("tree");
    const QString sub = uid("treesub");
    const QString task = uid("treetask");
    newCategory(list, {});
    newCategory(sub, list);
    newTodo(task, 0);
    editHere(task, [&sub](Todo &t) { t.categoryIndexId = sub; });
    push();
    EXPECT_TRUE(refusals().isEmpty()) << qPrintable(QJsonDocument(refusals()).toJson());
    EXPECT_EQ(category(list)->syncState, 100);
    EXPECT_EQ(category(sub)->syncState, 100);
    EXPECT_EQ(todo(task)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), task)
                  .value(QStringLiteral("categoryIndexId"))
                  .toString(),
        sub);
    // This server would take the sub-list beside its list (it applies a request in order), so only
    // the requests show that the sub-list waited for the list's answer.
    const QJsonArray applied = control(QStringLiteral("/__test/sync/applied"), { { "userId", userId } })
                                   .value(QStringLiteral("applied"))
                                   .toArray();
    const auto requestOf = [&applied](const QString &id) {
        for (const QJsonValue &v : applied) {
            if (v.toObject().value(QStringLiteral("id")).toString() == id) {
                return v.toObject().value(QStringLiteral("request")).toInt();
            }
        }
        return 0;
    };
    ASSERT_GT(requestOf(list), 0);
    EXPECT_GT(requestOf(sub), requestOf(list)) << "the sub-list went in the request of its new list";
    EXPECT_GT(requestOf(task), requestOf(sub));
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// A tree of new tasks three deep, made parent first, goes in full requests, one pass per level:
// the children that wait for their parents take no place in the requests of a pass.
TEST_F(SyncUploadServerTest, ANewTreeOfTasksGoesInFullRequests)
{
    strictParents();
    const QStringList lists { uid("deep-a"), uid("deep-b"), uid("deep-c") };
    for (const QString &list : lists) {
        newCategory(list, {});
    }
    push();
    constexpr int kChains = 100;
    constexpr int kDepth = 3;
    QList<FieldMap> rows;
    for (int c = 0; c < kChains; ++c) {
        QString parent;
        for (int level = 0; level < kDepth; ++level) {
            const QString id = uid("deep") + QStringLiteral("-%1-%2").arg(c).arg(level);
            rows.append(Todo { .todoIndexId = id,
                .parentIndexId = parent,
                .categoryIndexId = lists.at(c % lists.size()),
                .title = id,
                .syncState = 0,
                .syncTime = 1000,
                .version = 1,
                .userId = userId,
                .ownerId = userId }
                            .toJson());
            parent = id;
        }
    }
    drive(drive(DBHelper::getDB())->run<int>([rows](SqlConnection &c) {
        return c.immediateTransaction([&] {
            for (const FieldMap &row : rows) {
                c.execute(SqlBuilder::insert(QStringLiteral("Todo"), row, ConflictAlgorithm::None),
                    SqlBuilder::valuesOf(row));
            }
            return 0;
        });
    }));
    const int before = arrivals(kMutate);
    push();
    const int requests = arrivals(kMutate) - before;
    EXPECT_LE(requests, (kChains * kDepth + 49) / 50 + kDepth);
    EXPECT_TRUE(refusals().isEmpty()) << qPrintable(QJsonDocument(refusals()).toJson());
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// A new list refused and given up leaves nothing naming it, whatever the state of the record that
// named it: a sub-list made in it (never sent beside it) and a task whose earlier upload is still
// unanswered (its row in flight, its sent payload untouched) both move out and reach the server
// where they now are, in the same sync, without a question about them.
TEST_F(SyncUploadServerTest, AGivenUpParentLeavesNothingNamingIt)
{
    strictParents();
    const QString list = uid("gone");
    const QString sub = uid("gonesub");
    const QString inFlight = uid("goneflight");
    uploaded(inFlight);
    editHere(inFlight, [](Todo &t) { t.title = QStringLiteral("路上"); });
    syncFault(QStringLiteral("status"), { { "count", 1 } });
    push();
    const std::optional<SyncV2PendingMutation> sent = pending(QStringLiteral("todo"), inFlight);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->state, QStringLiteral("inflight"));
    toasts.clear();

    newCategory(list, {});
    newCategory(sub, list);
    editHere(inFlight, [&list](Todo &t) { t.categoryIndexId = list; });
    script(queue(QStringLiteral("category"), list), 40900, QStringLiteral("error"), QStringLiteral("暂不接受"));
    answers = { false };
    push();

    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(category(list));
    EXPECT_TRUE(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), list).isEmpty());
    expectAtTopLevel(sub);
    ASSERT_TRUE(todo(inFlight));
    EXPECT_EQ(todo(inFlight)->categoryIndexId, QString());
    const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), inFlight);
    EXPECT_EQ(there.value(QStringLiteral("categoryIndexId")).toString(), QString());
    EXPECT_EQ(there.value(QStringLiteral("title")).toString(), QStringLiteral("路上"));

    // A sub-list the user makes in the list from a view drawn before it left (the choice made, the
    // give-up settled, then the write) takes the top level too, and goes up without a question.
    const QString late = uid("gonelate");
    const qsizetype asked = dialogs.size();
    drive(CategoryService::instance().insert(
        CategoryEntity { .categoryIndexId = late, .parentIndexId = list, .title = late }));
    push();
    expectAtTopLevel(late);
    EXPECT_EQ(dialogs.size(), asked);
    for (const QJsonValue &r : refusals()) {
        EXPECT_NE(r.toObject().value(QStringLiteral("code")).toInteger(), 40400)
            << qPrintable(QJsonDocument(r.toObject()).toJson());
    }
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

namespace {
// Gives up the creation of the parent `id` as the upload's 放弃 does; clears `busy` when done.
QCoro::Task<void> giveUpCreation(
    QString type, QString id, qint64 syncTime, qint64 version, QString mutationId, bool *busy)
{
    QCoro::Task<int> dropping
        = SyncLocalRemoval::dropGivenUpCreation(type, id, syncTime, version, mutationId);
    co_await dropping;
    *busy = false;
}

// A record a writer filed under a parent.
struct Filed
{
    QString type;
    QString id;
};

// Where a record of `type` names a parent of `parentType`.
QString parentField(const QString &parentType, const QString &type)
{
    return parentType == QLatin1String("category") && type == QLatin1String("todo")
        ? QStringLiteral("categoryIndexId")
        : QStringLiteral("parentIndexId");
}
} // namespace

// Every writer that files a record under a list or a task, each raced by the give-up of that
// parent's creation at each of its database accesses in turn (the parent read before it left, the
// give-up between the read and the write, or after the write): the record lands where the give-up
// leaves what was under the parent (a task in the inbox, a sub-task or sub-list at the top level),
// and reaches a server that refuses a record naming a parent it never stored, without a question.
TEST_F(SyncUploadServerTest, ARecordFiledUnderAParentBeingGivenUpLandsWhereItCanLive)
{
    strictParents();
    CoreDataService &tasks = CoreDataService::instance();
    // A task of the user's, new here, filed as given.
    const auto task = [this](const QString &id, const QString &list, const QString &parent) {
        newTodo(id, 0);
        editHere(id, [&](Todo &t) {
            t.categoryIndexId = list;
            t.parentIndexId = parent;
        });
    };
    const auto with = [this](const QString &id) { return TodoWithCategory { .todo = *todo(id) }; };
    struct Writer
    {
        const char *name;
        // "category": a list; "todo": a task.
        const char *parentType;
        // What the user acts on, made before the parent leaves (ids from `tag`); none for a writer
        // that makes its record.
        std::function<void(const QString &parent, const QString &tag)> prepare;
        // The user's act, as the parent's id was read before it left; the records it filed under
        // `parent`.
        std::function<QList<Filed>(const QString &parent, const QString &tag)> write;
    };
    const auto none = [](const QString &, const QString &) {};
    const QList<Writer> writers {
        { "insert", "category", none,
            [&](const QString &list, const QString &tag) {
                drive(tasks.insert(Todo { .todoIndexId = tag, .categoryIndexId = list, .title = tag }));
                return QList<Filed> { { "todo", tag } };
            } },
        { "insertWithTags", "category", none,
            [&](const QString &list, const QString &tag) {
                const QString id = drive(tasks.insertWithTagStringList(
                    Todo { .categoryIndexId = list, .title = tag }, { QStringLiteral("标签") + tag }));
                return QList<Filed> { { "todo", id } };
            } },
        { "template", "category", none,
            [&](const QString &list, const QString &) {
                const QString id = drive(CoreDataTemplateService::instance().applyTemplate(
                    CoreDataTemplate { .title = QStringLiteral("模板"),
                        .contentJson = QStringLiteral(R"({"title":"按模板"})") },
                    list));
                return QList<Filed> { { "todo", id } };
            } },
        { "duplicate", "category", [&](const QString &list, const QString &tag) { task(tag, list, {}); },
            [&](const QString &, const QString &tag) {
                const QString copy = drive(tasks.duplicateTodo(with(tag)));
                return QList<Filed> { { "todo", tag }, { "todo", copy } };
            } },
        { "move", "category",
            [&](const QString &, const QString &tag) {
                task(tag, {}, {});
                task(tag + QStringLiteral("s"), {}, tag);
            },
            [&](const QString &list, const QString &tag) {
                drive(tasks.changeCategory(*todo(tag), list));
                return QList<Filed> { { "todo", tag }, { "todo", tag + QStringLiteral("s") } };
            } },
        { "subList", "category", none,
            [&](const QString &list, const QString &tag) {
                drive(CategoryService::instance().insert(
                    CategoryEntity { .categoryIndexId = tag, .parentIndexId = list, .title = tag }));
                return QList<Filed> { { "category", tag } };
            } },
        { "moveList", "category", [&](const QString &, const QString &tag) { newCategory(tag, {}); },
            [&](const QString &list, const QString &tag) {
                drive(CategoryService::instance().changeParent(
                    TreeNode { .id = tag, .data = CategoryWithSub { .category = *category(tag) } },
                    TreeNode { .id = list }));
                return QList<Filed> { { "category", tag } };
            } },
        { "subTask", "todo", none,
            [&](const QString &parent, const QString &tag) {
                drive(tasks.insert(Todo { .todoIndexId = tag, .parentIndexId = parent, .title = tag }));
                return QList<Filed> { { "todo", tag } };
            } },
        { "duplicateSubTask", "todo",
            [&](const QString &parent, const QString &tag) { task(tag, {}, parent); },
            [&](const QString &, const QString &tag) {
                const QString copy = drive(tasks.duplicateTodo(with(tag)));
                return QList<Filed> { { "todo", tag }, { "todo", copy } };
            } },
        { "mainTask", "todo", [&](const QString &, const QString &tag) { task(tag, {}, {}); },
            [&](const QString &parent, const QString &tag) {
                DetailFieldSaver::instance().save(tag, [parent](Todo &t) { t.parentIndexId = parent; });
                drive(DetailFieldSaver::instance().whenIdle());
                return QList<Filed> { { "todo", tag } };
            } },
    };

    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        const QString parentType = QLatin1String(w.parentType);
        QList<Filed> filed;
        for (int at = 1;; ++at) {
            const QString tag = uid(w.name) + QStringLiteral("-") + QString::number(at);
            const QString parent = QStringLiteral("p") + tag;
            if (parentType == QLatin1String("category")) {
                newCategory(parent, {});
            } else {
                newTodo(parent, 0);
            }
            const QString creation = queue(parentType, parent);
            const QJsonObject made = deviceRow(parentType, parent);
            const qint64 syncTime = made.value(QStringLiteral("syncTime")).toInteger();
            const qint64 version = made.value(QStringLiteral("version")).toInteger();

            w.prepare(parent, tag);
            const bool raced = withStepAt(
                at, [&] { filed += w.write(parent, tag); },
                [&](bool *busy) { giveUpCreation(parentType, parent, syncTime, version, creation, busy); });
            if (!raced) {
                // Every access has been raced: the last give-up comes after the write.
                drive(SyncLocalRemoval::dropGivenUpCreation(parentType, parent, syncTime, version, creation));
                ASSERT_GT(at, 2) << "the writer made no database access";
                break;
            }
            EXPECT_TRUE(deviceRow(parentType, parent).isEmpty()) << "given up at " << at;
        }
        push();
        for (const Filed &f : std::as_const(filed)) {
            SCOPED_TRACE(f.id.toStdString());
            const QString field = parentField(parentType, f.type);
            const QJsonObject here = deviceRow(f.type, f.id);
            const QJsonObject there
                = serverRow(f.type, SyncEntityDesc::byType(f.type)->clientIdKeys.first(), f.id);
            EXPECT_FALSE(here.isEmpty()) << "the record was lost";
            EXPECT_EQ(here.value(field).toString(), QString()) << "filed under a parent that left";
            EXPECT_EQ(here.value(QStringLiteral("syncState")).toInteger(), 100) << "not in step with the server";
            EXPECT_FALSE(there.isEmpty()) << "never reached the server";
            EXPECT_EQ(there.value(field).toString(), QString());
        }
    }
    expectSentWithoutARefusal();
}

// A record filed under a list or task that is gone for good here (a list deleted, with its
// deletion sent or not; a task deleted for good) goes where it can live; under a task in the trash
// it stays, to come back with it. Either way it reaches the server as it lies here.
TEST_F(SyncUploadServerTest, ARecordFiledUnderADeletedParentLandsWhereItCanLive)
{
    strictParents();
    struct Case
    {
        const char *name;
        const char *parentType;
        // Deletes the parent here, which the server holds; then whether its deletion goes up first.
        std::function<void(const QString &)> remove;
        bool sendDeletion;
        bool staysUnder;
    };
    const auto removeList
        = [this](const QString &id) { drive(CategoryRepository::instance().remove(*category(id))); };
    const auto forceDelete = [this](const QString &id) {
        drive(CoreDataService::instance().forceDelete(*todo(id), true, true));
    };
    const auto trash = [this](const QString &id) {
        drive(CoreDataService::instance().deleteTodo(*todo(id), true, true, true));
    };
    const QList<Case> cases {
        { "listDeleted", "category", removeList, false, false },
        { "listDeletionSent", "category", removeList, true, false },
        { "taskDeletedForGood", "todo", forceDelete, true, false },
        { "taskInTrash", "todo", trash, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString parentType = QLatin1String(c.parentType);
        const QString parent = uid(c.name);
        const QString child = parent + QStringLiteral("-c");
        const bool underList = parentType == QLatin1String("category");
        if (underList) {
            newCategory(parent, {});
        } else {
            newTodo(parent, 0);
        }
        push();
        c.remove(parent);
        if (c.sendDeletion) {
            push();
        }
        ASSERT_FALSE(deviceRow(parentType, parent).isEmpty());
        if (underList) {
            drive(CoreDataService::instance().insert(
                Todo { .todoIndexId = child, .categoryIndexId = parent, .title = child }));
            const QString subList = child + QStringLiteral("l");
            drive(CategoryService::instance().insert(
                CategoryEntity { .categoryIndexId = subList, .parentIndexId = parent, .title = subList }));
            push();
            expectAtTopLevel(subList);
        } else {
            drive(CoreDataService::instance().insert(
                Todo { .todoIndexId = child, .parentIndexId = parent, .title = child }));
            push();
        }
        const QString field = parentField(parentType, QStringLiteral("todo"));
        const QString expected = c.staysUnder ? parent : QString();
        ASSERT_TRUE(todo(child));
        EXPECT_EQ(deviceRow(QStringLiteral("todo"), child).value(field).toString(), expected);
        EXPECT_EQ(todo(child)->syncState, 100);
        EXPECT_EQ(
            serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), child).value(field).toString(),
            expected);
    }
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(refusals().isEmpty());
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

namespace {
// An upload run, as the sync queue starts one; clears `busy` when it is over.
QCoro::Task<void> uploadRun(bool *busy)
{
    QCoro::Task<void> running = SyncV2All::push();
    co_await running;
    *busy = false;
}
} // namespace

// The removal of a list that never reached the server, with its sub-list, its tasks and an archived
// task, and the removal of a new tag with its link, each raced by an upload run at each of its
// database accesses in turn: the run finds all of the removal or none of it. Nothing that goes up
// names a list or tag that left, so a server that refuses a record naming a parent it never stored
// refuses nothing, and nothing it holds names what it never had.
TEST_F(SyncUploadServerTest, AnUploadRunDuringARemovalSendsNothingNamingWhatLeft)
{
    strictParents();
    for (const bool isTag : { false, true }) {
        for (int at = 1;; ++at) {
            const QString id = uid(isTag ? "raceTag" : "raceList") + QStringLiteral("-") + QString::number(at);
            SCOPED_TRACE(id.toStdString());
            const QString task = id + QStringLiteral("-t");
            std::function<void()> remove;
            if (isTag) {
                newTodo(task, 0);
                drive(TagDao::instance().insert(Tag { .tagIndexId = id, .title = id, .syncState = 0, .userId = userId }, false));
                drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = id + QStringLiteral("-l"),
                    .todoIndexId = task,
                    .tagIndexId = id,
                    .userId = userId }));
                remove = [&] { drive(TagService::instance().remove(*drive(TagDao::instance().getTagWithTagIndexId(id)))); };
            } else {
                const QString sub = id + QStringLiteral("-s");
                newCategory(id, {});
                newCategory(sub, id);
                const std::pair<QString, std::function<void(Todo &)>> tasks[] = {
                    { task, [&id](Todo &t) { t.categoryIndexId = id; } },
                    { id + QStringLiteral("-a"),
                        [&id](Todo &t) {
                            t.categoryIndexId = id;
                            t.archived = 1;
                        } },
                    { id + QStringLiteral("-st"), [&sub](Todo &t) { t.categoryIndexId = sub; } },
                };
                for (const auto &[taskId, place] : tasks) {
                    newTodo(taskId, 0);
                    editHere(taskId, place);
                }
                remove = [&] {
                    drive(CategoryService::instance().deleteWithSubAndTodo(CategoryWithSub { .category = *category(id) }));
                };
            }
            if (!withStepAt(at, remove, [](bool *busy) { uploadRun(busy); })) {
                ASSERT_GT(at, 2) << "the removal made no database access";
                break;
            }
        }
    }
    push();

    expectSentWithoutARefusal();
    const QJsonObject records = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } });
    const auto held = [&records](const QString &type, const QString &idKey, const QString &id) {
        for (const QJsonValue &row : records.value(type).toArray()) {
            if (row.toObject().value(idKey).toString() == id) {
                return true;
            }
        }
        return false;
    };
    for (const QJsonValue &row : records.value(QStringLiteral("todo")).toArray()) {
        const QString list = row.toObject().value(QStringLiteral("categoryIndexId")).toString();
        EXPECT_TRUE(list.isEmpty() || held(QStringLiteral("category"), QStringLiteral("categoryIndexId"), list))
            << qPrintable(row.toObject().value(QStringLiteral("todoIndexId")).toString()) << " names the list "
            << qPrintable(list) << ", which the server never had";
    }
    for (const QJsonValue &row : records.value(QStringLiteral("todo_tag")).toArray()) {
        const QString tag = row.toObject().value(QStringLiteral("tagIndexId")).toString();
        EXPECT_TRUE(held(QStringLiteral("tag"), QStringLiteral("tagIndexId"), tag))
            << "a link names the tag " << qPrintable(tag) << ", which the server never had";
    }
}

// What a removed list held lands where it can live, against a server that refuses a record naming
// a list it never stored and a move out of a shared tree: records 5.109 leaves in a list (archived,
// abandoned, an archived sub-task of a trashed task, a sub-task whose parent lies elsewhere), which
// leave with a list that never reached the server; a task trashed with a list the server holds and
// restored after the list was deleted; another member's task moved into a new sub-list of a shared
// tree, whose write right is decided while the sub-list is there. A personal list's go to the inbox,
// a shared tree's to the shared list above; nothing is refused or asked about.
TEST_F(SyncUploadServerTest, WhatARemovedListHeldLandsWhereItCanLive)
{
    strictParents();
    const qint64 owner = uniqueUserId();
    const QString root = uid("sharedRoot");
    shareCategory(root, owner, { { QString::number(userId), "editor" } });
    const QString theirs = uid("theirs");
    storeAs(owner,
        { { QStringLiteral("category"), root, { { "title", "共享" } } },
            { QStringLiteral("todo"), theirs, { { "title", "别人的" }, { "categoryIndexId", root } } } });
    drive(SyncV2All::pull());
    ASSERT_TRUE(category(root));
    ASSERT_EQ(todo(theirs)->syncState, 100);

    CoreDataService &tasks = CoreDataService::instance();
    // A task of the user's, new here, as `change` makes it.
    const auto made = [this](const QString &id, std::function<void(Todo &)> change) {
        newTodo(id, 0);
        editHere(id, std::move(change));
    };
    struct Case
    {
        const char *name;
        bool shared;
        // Fills the list `list` (of the tree whose other list is `elsewhere`); the task to follow.
        std::function<QString(const QString &list, const QString &elsewhere, const QString &id)> fill;
        // Whether the list goes up (and its tasks) before it is removed.
        bool listSent = false;
        // What the user does once the list is removed.
        std::function<void(const QString &task)> after = {};
    };
    QList<Case> cases;
    for (const bool shared : { false, true }) {
        cases.append({
            { "archived", shared,
                [&](const QString &list, const QString &, const QString &id) {
                    made(id, [&](Todo &t) {
                        t.categoryIndexId = list;
                        t.archived = 1;
                    });
                    return id;
                } },
            { "abandoned", shared,
                [&](const QString &list, const QString &, const QString &id) {
                    made(id, [&](Todo &t) {
                        t.categoryIndexId = list;
                        t.deprecated = 1;
                    });
                    return id;
                } },
            { "archivedSubTaskOfATrashedTask", shared,
                [&](const QString &list, const QString &, const QString &id) {
                    made(id + QStringLiteral("p"), [&](Todo &t) { t.categoryIndexId = list; });
                    made(id, [&](Todo &t) {
                        t.categoryIndexId = list;
                        t.parentIndexId = id + QStringLiteral("p");
                        t.archived = 1;
                    });
                    return id;
                } },
            { "subTaskOfATaskElsewhere", shared,
                [&](const QString &list, const QString &elsewhere, const QString &id) {
                    made(id + QStringLiteral("p"), [&](Todo &t) { t.categoryIndexId = elsewhere; });
                    made(id, [&](Todo &t) {
                        t.categoryIndexId = list;
                        t.parentIndexId = id + QStringLiteral("p");
                    });
                    return id;
                } },
            { "trashedThenRestored", shared,
                [&](const QString &list, const QString &, const QString &id) {
                    made(id, [&](Todo &t) { t.categoryIndexId = list; });
                    return id;
                },
                true, [&](const QString &task) { drive(tasks.restore(*todo(task), true, true)); } },
        });
    }
    cases.append({ "anotherMembersTask", true, [&](const QString &list, const QString &, const QString &) {
                      drive(tasks.changeCategory(*todo(theirs), list));
                      EXPECT_EQ(todo(theirs)->categoryIndexId, list);
                      return theirs;
                  } });

    for (const Case &c : cases) {
        const QString id = uid(c.name) + (c.shared ? QStringLiteral("-shared") : QStringLiteral("-own"));
        SCOPED_TRACE(id.toStdString());
        const QString list = id + QStringLiteral("-list");
        const QString elsewhere = c.shared ? root : QString();
        newCategory(list, elsewhere);
        const QString task = c.fill(list, elsewhere, id);
        if (c.listSent) {
            push();
            ASSERT_EQ(category(list)->syncState, 100);
            drive(tasks.deleteTodo(*todo(task), true, true, true));
            push();
        }
        drive(CategoryService::instance().deleteWithSubAndTodo(CategoryWithSub { .category = *category(list) }));
        if (c.after) {
            c.after(task);
        }
        push();

        ASSERT_TRUE(todo(task)) << "the task was lost";
        const qint64 state = todo(task)->syncState;
        EXPECT_TRUE(state == 100 || state == -2) << "not in step with the server: " << state;
        EXPECT_EQ(todo(task)->categoryIndexId, elsewhere);
        EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), task)
                      .value(QStringLiteral("categoryIndexId"))
                      .toString(),
            elsewhere);
    }
    EXPECT_TRUE(toasts.isEmpty());
    expectSentWithoutARefusal();
}

// A list deleted while the question about its refused creation was open: its deletion never
// reached the server, and once its creation is retried it is settled here as such, in one
// transaction with what it kept (an archived task) leaving it for where it can live, as with a list
// that leaves with its removal. Until then the archived task waits for the list, so nothing naming
// it goes up live and nothing is refused but the creation.
TEST_F(SyncUploadServerTest, AListDeletedWhileItsCreationWasOutLeavesNothingNamingItOnceSettled)
{
    strictParents();
    ScopedFakeClock clock(1700000000000);
    const QString list = uid("outList");
    const QString kept = list + QStringLiteral("-a");
    newCategory(list, {});
    newTodo(kept, 0);
    editHere(kept, [&list](Todo &t) {
        t.categoryIndexId = list;
        t.archived = 1;
    });
    script(queue(QStringLiteral("category"), list), 40900, QStringLiteral("error"), QStringLiteral("暂不接受"));
    whileAsked = [this, &list] {
        drive(CategoryService::instance().deleteWithSubAndTodo(CategoryWithSub { .category = *category(list) }));
    };
    answers = { true };
    push();
    ASSERT_EQ(dialogs.size(), 1);
    ASSERT_EQ(category(list)->syncState, -1);
    EXPECT_EQ(todo(kept)->categoryIndexId, list);
    EXPECT_TRUE(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), kept).isEmpty())
        << "sent naming a list the server never had";

    clock->advance(SyncV2All::retryBackOffMs(1));
    push();
    push();

    EXPECT_EQ(category(list)->syncState, -2);
    EXPECT_TRUE(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), list).isEmpty());
    EXPECT_EQ(todo(kept)->categoryIndexId, QString());
    EXPECT_EQ(todo(kept)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), kept)
                  .value(QStringLiteral("categoryIndexId"))
                  .toString(),
        QString());
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(refusals().size(), 1) << "refused beyond the list's creation";
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// A new tag refused and given up leaves nothing naming it, whatever the state of the link that
// named it: one made with the tag (held back until the tag's answer), one made while the question
// was open, and one sent by an earlier run and still unanswered (its sent payload goes as it went,
// and its answer, a refusal for want of the tag, is settled without a question). None is left on
// this device or on the server, counted as unsent or asked about again.
TEST_F(SyncUploadServerTest, AGivenUpTagLeavesNoLinkNamingIt)
{
    strictParents();
    const QString task = uid("tagged");
    uploaded(task);
    const QString tag = uid("newTag");
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = tag, .title = QStringLiteral("新标签"), .syncState = 0, .userId = userId }, false));
    const auto link = [this, &task, &tag](const QString &id) {
        const TodoTag made { .todoTagIndexId = id, .todoIndexId = task, .tagIndexId = tag, .userId = userId };
        drive(TodoTagDao::instance().insert(made));
        return drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
            std::nullopt, deviceId, id, QStringLiteral("todo_tag"), SyncV2All::buildTodoTagMutationPayload(made),
            userId));
    };
    const QString held = uid("heldLink");
    const QString flying = uid("flyingLink");
    const QString meanwhile = uid("meanwhileLink");
    link(held);
    ASSERT_EQ(drive(SyncV2PendingMutationDao::instance().markInFlight(
                        { link(flying) }, QStringLiteral("TodoTag"), "todoTagIndexId"))
                  .inFlight.size(),
        1);
    script(queue(QStringLiteral("tag"), tag), 40000, QStringLiteral("error"), QStringLiteral("不允许"));
    whileAsked = [&link, &meanwhile] { link(meanwhile); };
    answers = { false, false };
    push();
    push();

    EXPECT_EQ(dialogs.size(), 1);
    expectGoneEverywhere(QStringLiteral("tag"), tag);
    for (const QString &id : { held, flying, meanwhile }) {
        expectGoneEverywhere(QStringLiteral("todo_tag"), id);
    }
    EXPECT_EQ(todo(task)->syncState, 100);
    expectSettled();
}

// A record the server holds although this device keeps no revision of it (a conflict answered
// without the server's copy resets the revision; an applied change may come back without one) is
// never taken for a creation the server never stored: an edit of it refused and given up leaves
// the record on this device, showing the server's version.
TEST_F(SyncUploadServerTest, ARecordTheServerHoldsWithoutARevisionHereOutlivesAGiveUp)
{
    struct Row
    {
        const char *situation;
        QString status;
        bool uploadedFirst;
    };
    const QList<Row> rows {
        { "a conflict without the server's copy", QStringLiteral("conflict"), true },
        { "a creation applied without a revision", QStringLiteral("applied"), false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const QString id = uid("held") + QString::number(qHash(QString::fromUtf8(row.situation)));
        if (row.uploadedFirst) {
            uploaded(id);
            editHere(id, [](Todo &t) { t.title = QStringLiteral("改过"); });
        } else {
            newTodo(id, 0);
        }
        script(queue(QStringLiteral("todo"), id), 0, row.status, {}, false);
        push();
        ASSERT_EQ(todo(id)->serverRev, 0);

        editHere(id, [](Todo &t) { t.title = QStringLiteral("再改"); });
        script(queue(QStringLiteral("todo"), id), 40000, QStringLiteral("error"), QStringLiteral("不允许"));
        dialogs.clear();
        answers = { false };
        push();
        EXPECT_EQ(dialogs.size(), 1);
        ASSERT_TRUE(todo(id)) << "a record the server holds was deleted by giving up";
        // Giving up yields to the server's version where the server has one to give.
        const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id);
        EXPECT_EQ(todo(id)->title,
            there.isEmpty() ? QStringLiteral("再改") : there.value(QStringLiteral("title")).toString());
    }
}

// Rows kept from before the server's revisions were stored (in step, revision 0) that the server
// holds: a task and a list, each edited or deleted here before the first download. The download
// passes the change over and marks the record as one the server holds, so the deletion is sent (not
// settled here as one the server never saw), and 放弃 of a refusal without the server's copy keeps
// the record: it yields to the server's version, and the list keeps its tasks.
TEST_F(SyncUploadServerTest, ARowFromBeforeRevisionsOutlivesAGiveUp)
{
    for (const QString &type : { QStringLiteral("todo"), QStringLiteral("category") }) {
        for (const bool deleted : { false, true }) {
            SCOPED_TRACE((type + (deleted ? " deleted" : " edited")).toStdString());
            const QString id = uid("old") + type + QString::number(deleted);
            const QString inList = uid("inlist") + QString::number(deleted);
            const bool isList = type == QStringLiteral("category");
            storeAs(userId, { { type, id, { { "title", "买菜" } } } });
            if (isList) {
                storeAs(userId,
                    { { QStringLiteral("todo"), inList,
                        { { "title", "买菜" }, { "categoryIndexId", id } } } });
                newCategory(id, {}, QStringLiteral("买菜"));
                CategoryEntity c = *category(id);
                c.syncState = 100;
                saveCategory(c);
                newTodo(inList, 100);
                editHere(inList, [&id](Todo &t) {
                    t.categoryIndexId = id;
                    t.syncState = 100;
                });
            } else {
                newTodo(id, 100);
            }

            if (isList && deleted) {
                drive(CategoryRepository::instance().remove(*category(id)));
            } else if (isList) {
                renameHere(id, QStringLiteral("这里改的"));
            } else {
                editHere(id, [deleted](Todo &t) {
                    t.title = QStringLiteral("这里改的");
                    t.syncState = deleted ? -1 : 1;
                    t.deleteTime = deleted ? 5 : 0;
                });
            }
            drive(SyncV2All::pull());
            script(queue(type, id), 40300, QStringLiteral("error"), QStringLiteral("无权修改"), false);
            dialogs.clear();
            answers = { false };
            push();
            drive(SyncV2All::pull());

            EXPECT_EQ(dialogs.size(), 1) << "the change never reached the server";
            const QString idKey = SyncEntityDesc::byType(type)->clientIdKeys.first();
            const QJsonObject here = deviceRow(type, id);
            EXPECT_FALSE(here.isEmpty()) << "a record the server holds left this device";
            EXPECT_EQ(here.value(QStringLiteral("title")).toString(), QStringLiteral("买菜"));
            EXPECT_EQ(here.value(QStringLiteral("syncState")).toInteger(), 100);
            EXPECT_EQ(serverRow(type, idKey, id).value(QStringLiteral("syncState")).toInteger(), 100);
            if (isList) {
                EXPECT_EQ(todo(inList)->categoryIndexId, id);
                EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), inList)
                              .value(QStringLiteral("categoryIndexId"))
                              .toString(),
                    id);
            }
            expectSettled();
        }
    }
}

// 放弃 of a change of a record the server never stored ends with the record gone from this device,
// whatever the change: a task made in a shared list whose upload went unanswered, deleted once its
// maker is made a viewer (the resend refused, settled without a question as the deletion replaced
// it, and then the deletion refused and given up), and a sub-list deleted and then edited meanwhile.
// Nothing of them is left counted as unsent, marked or asked about.
TEST_F(SyncUploadServerTest, AGivenUpChangeOfARecordTheServerNeverStoredSettles)
{
    QList<SyncPullRequest> pulls;
    SyncV2All::setPullRequestObserver([&pulls](SyncPullRequest request) { pulls.append(request); });
    const qint64 owner = uniqueUserId();
    const QString root = uid("shared");
    shareCategory(root, owner, { { QString::number(userId), "editor" } });
    storeAs(owner, { { QStringLiteral("category"), root, { { "title", "工作" } } } });
    drive(SyncV2All::pull());
    const QString task = uid("task");
    const QString list = uid("list");
    newTodo(task, 0);
    editHere(task, [&root](Todo &t) { t.categoryIndexId = root; });
    newCategory(list, root);
    syncFault(QStringLiteral("status"), { { "count", 2 } });
    push();
    ASSERT_EQ(pending(QStringLiteral("todo"), task)->state, QStringLiteral("inflight"));
    ASSERT_EQ(pending(QStringLiteral("category"), list)->state, QStringLiteral("inflight"));
    toasts.clear();

    shareCategory(root, owner, { { QString::number(userId), "viewer" } });
    editHere(task, [](Todo &t) {
        t.syncState = -1;
        t.deleteTime = 1;
    });
    CategoryEntity c = *category(list);
    c.syncState = -1;
    c.syncTime += 1;
    c.version += 1;
    saveCategory(c);
    // Edited after its deletion, as the category repository stores an edit of a deleted list.
    c.syncState = 1;
    c.title = QStringLiteral("又改了");
    c.syncTime += 1;
    c.version += 1;
    saveCategory(c);
    answers = { false, false };
    push();
    push();
    const QList<SyncPullRequest> asked = pulls;
    for (const SyncPullRequest &request : asked) {
        drive(SyncV2All::pull(request.force));
    }

    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(todo(task)) << "a task the server never had stays after its deletion was given up";
    EXPECT_FALSE(category(list)) << "a list the server never had stays after its change was given up";
    EXPECT_FALSE(pending(QStringLiteral("todo"), task));
    EXPECT_FALSE(pending(QStringLiteral("category"), list));
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    const int sent = arrivals(kMutate);
    push();
    EXPECT_EQ(arrivals(kMutate), sent);
    EXPECT_EQ(dialogs.size(), 2);
    SyncV2All::setPullRequestObserver({});
}

// A list or tag the server holds without a revision here (a conflict answered without the
// server's copy) and deleted before its revision returns: the deletion is not settled here as one
// the server never saw; it goes up, meets the server's version and, kept, reaches the server once.
TEST_F(SyncUploadServerTest, ADeletionOfARecordHeldWithoutARevisionReachesTheServer)
{
    SyncConflictResolution::setPrompter({ [] { return true; },
        [](QList<SyncConflictFieldDiff>, QString, QJsonObject, QJsonObject)
            -> QCoro::Task<std::optional<SyncConflictResolveAction>> {
            co_return SyncConflictResolveAction::keepLocal;
        } });
    for (const QString &type : { QStringLiteral("category"), QStringLiteral("tag") }) {
        SCOPED_TRACE(type.toStdString());
        const SyncEntityDesc &desc = *SyncEntityDesc::byType(type);
        const QString id = uid("held") + type;
        if (type == QStringLiteral("category")) {
            newCategory(id, {});
        } else {
            drive(TagDao::instance().insert(
                Tag { .tagIndexId = id, .title = id, .syncState = 0, .syncTime = 1, .version = 1, .userId = userId },
                false));
        }
        push();
        const auto stored = [&] {
            return drive(drive(DBHelper::getDB())
                    ->rawQuery(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(desc.table, desc.idField),
                        { id }))
                .rowMap(0);
        };
        ASSERT_EQ(stored().value("syncState").integer(), 100);
        drive(drive(DBHelper::getDB())
                  ->execute(QStringLiteral("UPDATE %1 SET title = '改过', syncState = 1, syncTime = syncTime + 1, "
                                           "version = version + 1 WHERE %2 = ?")
                                .arg(desc.table, desc.idField),
                      { id }));
        script(queue(type, id), 0, QStringLiteral("conflict"), {}, false);
        push();
        ASSERT_EQ(stored().value("serverRev").integer(), 0);

        if (type == QStringLiteral("category")) {
            drive(CategoryRepository::instance().remove(*category(id)));
        } else {
            drive(TagRepository::instance().remove(*drive(TagDao::instance().getTagWithTagIndexId(id))));
        }
        push();
        drive(SyncConflictResolution::maybeResolveOneConflictAfterSync(userId));
        push();

        const QJsonObject there = serverRow(type, QString::fromLatin1(desc.idField), id);
        ASSERT_FALSE(there.isEmpty());
        EXPECT_EQ(there.value(QStringLiteral("syncState")).toInteger(), -1) << "the deletion never reached the server";
        int deletions = 0;
        for (const QJsonValue &v : control(QStringLiteral("/__test/sync/applied"), { { "userId", userId } })
                 .value(QStringLiteral("applied"))
                 .toArray()) {
            deletions += v.toObject().value(QStringLiteral("id")).toString() == id
                && v.toObject().value(QStringLiteral("action")).toString() == QStringLiteral("delete");
        }
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    }
    SyncConflictResolution::resetForTests();
}

// 放弃 of a refusal that carries the server's copy takes that copy, also for a record new here: the
// server holds it. The copy of a task another device put in the trash leaves the server's sub-task,
// tag link and key-task mark as the server has them, here and there, and a sub-task made here stays
// with it: the other device's restore brings the whole task back. The copy of a list another device
// deleted moves out only the task made here and never sent; the tasks the other device trashed with
// it are not moved (no conflict about them).
TEST_F(SyncUploadServerTest, AGivenUpRefusalWithTheServersCopyTakesIt)
{
    const QString trashed = uid("trashed");
    const QString sub = uid("sub");
    const QString tag = uid("tag");
    const QString link = uid("link");
    const QString mark = uid("mark");
    const QString list = uid("list");
    const QString listed = uid("listed");
    storeTaskWithWhatNamesIt(trashed, sub, tag, link, mark);
    storeAs(userId,
        { { QStringLiteral("category"), list, { { "title", "旧清单" } } },
            { QStringLiteral("todo"), listed, { { "title", "清单里的" }, { "categoryIndexId", list } } } });
    drive(SyncV2All::pull());
    ASSERT_EQ(deviceRow(QStringLiteral("trob"), mark).value(QStringLiteral("syncState")).toInteger(), 100);

    // Another device puts the task in the trash, deletes the list with its task, and holds a task
    // this device has made too.
    constexpr qint64 trashedAt = 1'700'000'000'000;
    elsewhere(QStringLiteral("todo"), trashed, QStringLiteral("delete"), { { "deleteTime", trashedAt } });
    elsewhere(QStringLiteral("category"), list, QStringLiteral("delete"), { { "deleteTime", trashedAt } });
    elsewhere(QStringLiteral("todo"), listed, QStringLiteral("delete"), { { "deleteTime", trashedAt } });
    const QString held = uid("servers");
    storeAs(userId, { { QStringLiteral("todo"), held, { { "title", "服务器的" } } } });

    // Here, not yet sent: a sub-task made under the task, a task made in the list, the same new task,
    // and edits of the task and the list, which the server refuses with its copy.
    const QString made = uid("made");
    const QString madeInList = uid("madeinlist");
    newTodo(made, 0);
    editHere(made, [&trashed](Todo &t) { t.parentIndexId = trashed; });
    newTodo(madeInList, 0);
    editHere(madeInList, [&list](Todo &t) { t.categoryIndexId = list; });
    newTodo(held, 0);
    editHere(trashed, [](Todo &t) { t.title = QStringLiteral("这里改的"); });
    renameHere(list, QStringLiteral("这里改名"));
    script(
        queue(QStringLiteral("category"), list), 40900, QStringLiteral("error"), QStringLiteral("暂不接受"));
    for (const QString &id : { trashed, held }) {
        script(queue(QStringLiteral("todo"), id), 40900, QStringLiteral("error"), QStringLiteral("暂不接受"));
    }
    answers = { false, false, false };
    push();
    push();

    EXPECT_EQ(dialogs.size(), 3);
    ASSERT_TRUE(todo(held)) << "the server's record was dropped here as a creation it never stored";
    EXPECT_EQ(todo(held)->title, QStringLiteral("服务器的"));
    EXPECT_EQ(todo(held)->syncState, 100);
    ASSERT_TRUE(todo(trashed));
    EXPECT_EQ(todo(trashed)->syncState, -2);
    EXPECT_EQ(todo(trashed)->deleteTime, trashedAt);
    const auto expectUnderTheTask = [&] {
        for (const auto &[type, id, field] : { std::tuple { QStringLiteral("todo"), sub, "parentIndexId" },
                 std::tuple { QStringLiteral("todo"), made, "parentIndexId" },
                 std::tuple { QStringLiteral("todo_tag"), link, "todoIndexId" },
                 std::tuple { QStringLiteral("trob"), mark, "todoIndexId" } }) {
            SCOPED_TRACE((type + QLatin1Char(' ') + id).toStdString());
            const QJsonObject here = deviceRow(type, id);
            EXPECT_EQ(here.value(QStringLiteral("syncState")).toInteger(), 100);
            EXPECT_EQ(here.value(QLatin1String(field)).toString(), trashed);
            const QJsonObject there = serverRow(type, SyncEntityDesc::byType(type)->clientIdKeys.first(), id);
            EXPECT_EQ(there.value(QStringLiteral("syncState")).toInteger(), 100);
            EXPECT_EQ(there.value(QLatin1String(field)).toString(), trashed);
        }
    };
    expectUnderTheTask();
    EXPECT_EQ(category(list)->syncState, -2);
    EXPECT_EQ(todo(madeInList)->categoryIndexId, QString());
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), madeInList)
                  .value(QStringLiteral("categoryIndexId"))
                  .toString(),
        QString());
    EXPECT_EQ(todo(listed)->categoryIndexId, list);
    EXPECT_EQ(todo(listed)->syncState, 100);
    EXPECT_TRUE(drive(SyncV2PendingMutationDao::instance().queryConflicts(userId)).isEmpty());

    drive(SyncV2All::pull());
    EXPECT_EQ(todo(listed)->syncState, -2);
    elsewhere(QStringLiteral("todo"), trashed, QStringLiteral("upsert"),
        { { "deleteTime", 0 }, { "syncState", 1 } });
    drive(SyncV2All::pull());
    EXPECT_EQ(todo(trashed)->syncState, 100);
    EXPECT_EQ(todo(trashed)->deleteTime, 0);
    expectUnderTheTask();
    EXPECT_TRUE(drive(SyncV2PendingMutationDao::instance().queryConflicts(userId)).isEmpty());
    expectSettled();
}

// 放弃 of a refusal with the server's copy stopped at any step (a failed database access from the
// moment the question is answered, as a quit would leave it) leaves the refusal as it was, asked
// again at the next sync, or the copy taken with its mutation settled; never the copy without the
// mutation settled or a half-settled give-up. Either way the server's sub-task, link and mark stay.
TEST_F(SyncUploadServerTest, AGiveUpStoppedAtAnyStepLeavesTheStateBeforeOrAfter)
{
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        ASSERT_LT(failAt, 100);
        const QString task = uid("task") + QString::number(failAt);
        const QString sub = uid("sub") + QString::number(failAt);
        const QString tag = uid("tag") + QString::number(failAt);
        const QString link = uid("link") + QString::number(failAt);
        const QString mark = uid("mark") + QString::number(failAt);
        storeTaskWithWhatNamesIt(task, sub, tag, link, mark);
        drive(SyncV2All::pull());
        elsewhere(QStringLiteral("todo"), task, QStringLiteral("delete"),
            { { "deleteTime", qint64(1'700'000'000'000) } });
        editHere(task, [](Todo &t) { t.title = QStringLiteral("这里改的"); });
        control(QStringLiteral("/__test/sync/script"),
            { { "mutationId", queue(QStringLiteral("todo"), task) }, { "errorCode", 40900 },
                { "status", "error" }, { "errorMessage", "暂不接受" }, { "count", 5 } });

        int accesses = 0;
        bool fired = false;
        whileAsked = [&] {
            Database::setAccessHookForTests([&] {
                if (++accesses == failAt) {
                    fired = true;
                    throw DbError(10, QStringLiteral("injected failure"));
                }
            });
        };
        answers = { false };
        try {
            push();
        } catch (const std::exception &) {
        }
        Database::setAccessHookForTests({});
        whileAsked = {};

        const std::optional<SyncV2PendingMutation> refusal = pending(QStringLiteral("todo"), task);
        const Todo here = *todo(task);
        const bool before = refusal
            && (refusal->state == QStringLiteral("inflight") || refusal->state == QStringLiteral("pending"))
            && here.title == QStringLiteral("这里改的") && here.syncState == 1;
        const bool after = !refusal && here.title == QStringLiteral("父任务") && here.syncState == -2;
        EXPECT_TRUE(before || after) << "mutation " << (refusal ? refusal->state.toStdString() : "none")
                                     << ", task " << here.title.toStdString() << " " << here.syncState;

        answers = { false };
        push();
        drive(SyncV2All::pull());
        EXPECT_EQ(todo(task)->syncState, -2);
        EXPECT_EQ(todo(task)->title, QStringLiteral("父任务"));
        for (const auto &[type, id] :
            { std::pair { QStringLiteral("todo"), sub }, std::pair { QStringLiteral("todo_tag"), link },
                std::pair { QStringLiteral("trob"), mark } }) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_EQ(deviceRow(type, id).value(QStringLiteral("syncState")).toInteger(), 100);
            EXPECT_EQ(serverRow(type, SyncEntityDesc::byType(type)->clientIdKeys.first(), id)
                          .value(QStringLiteral("syncState"))
                          .toInteger(),
                100);
        }
        EXPECT_FALSE(drive(UnsentChanges::any(userId)));
        if (!fired) {
            break;
        }
    }
}

// A refused move (a task into a list, a list under another, of another shared tree) is put back and
// left out of its resend in one transaction. Stopped at any step of taking the answer (a failed
// database access, as a quit would leave it), the record and its mutation are as before the answer,
// which is taken again at the next sync, or as after it: never put back with the move still to be
// sent, nor the other way round. Either way the user is told once, and the record ends where the
// server keeps it.
TEST_F(SyncUploadServerTest, ARefusedMoveStoppedAtAnyStepLeavesTheStateBeforeOrAfter)
{
    const QString root = uid("shared");
    const QString other = uid("private");
    sharedAndPrivateLists(root, other);
    for (const bool isTask : { true, false }) {
        const QString type = isTask ? QStringLiteral("todo") : QStringLiteral("category");
        const QString field = isTask ? QStringLiteral("categoryIndexId") : QStringLiteral("parentIndexId");
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE(type.toStdString() + " failing at access " + std::to_string(failAt));
            ASSERT_LT(failAt, 100);
            const QString id = movedAcross(isTask, "moved", failAt, root, other);
            bool fired = false;
            pushTakingTheAnswerWith([&](int access) {
                if (access == failAt) {
                    fired = true;
                    throw DbError(10, QStringLiteral("injected failure"));
                }
            });
            const bool toldBeforeTheFailure = !dialogs.isEmpty();

            const std::optional<SyncV2PendingMutation> row = pending(type, id);
            const QJsonObject sent
                = row ? SyncV2PendingMutationDao::safeDecodePayloadJson(row->payloadJson) : QJsonObject {};
            const std::string here = placeHere(isTask, id);
            const bool before = row
                && (row->state == QStringLiteral("inflight") || row->state == QStringLiteral("pending"))
                && sent.value(field).toString() == other && here == other.toStdString();
            const bool after = row && row->state == QStringLiteral("inflight") && !sent.contains(field)
                && here == root.toStdString();
            EXPECT_TRUE(before || after)
                << "mutation " << (row ? row->state.toStdString() : "none")
                << (sent.contains(field) ? " with" : " without") << " the move, here " << here;

            push();
            push();
            EXPECT_EQ(placeHere(isTask, id), root.toStdString());
            EXPECT_EQ(placeThere(isTask, id), root.toStdString());
            EXPECT_EQ(isTask ? todo(id)->syncState : category(id)->syncState, 100);
            EXPECT_EQ(dialogs.size(), 1) << "told of the refused move more than once";
            if (!fired || toldBeforeTheFailure) {
                break;
            }
        }
    }
}

// An edit made here while a refused move's answer is being taken, at any step of it, is neither
// overwritten by the put-back nor told of as restored: the notice says the record is back where the
// server keeps it only when it is. The edit reaches the server, and the record ends there too.
TEST_F(SyncUploadServerTest, AnEditWhileARefusedMoveIsPutBackIsNeitherOverwrittenNorToldAsRestored)
{
    const QString root = uid("shared");
    const QString other = uid("private");
    sharedAndPrivateLists(root, other);
    for (const bool isTask : { true, false }) {
        const QString type = isTask ? QStringLiteral("todo") : QStringLiteral("category");
        const QString restoredSentence
            = isTask ? QStringLiteral("已为你恢复到原清单") : QStringLiteral("已为您恢复到原位置");
        for (int at = 1;; ++at) {
            SCOPED_TRACE(type.toStdString() + " edited at access " + std::to_string(at));
            ASSERT_LT(at, 100);
            const QString id = movedAcross(isTask, "edited", at, root, other);
            bool busy = false;
            bool started = false;
            bool toldBeforeTheEdit = false;
            const QString edited = QStringLiteral("其间的修改 %1").arg(at);
            pushTakingTheAnswerWith([&](int access) {
                if (busy || access != at) {
                    return;
                }
                busy = started = true;
                toldBeforeTheEdit = !dialogs.isEmpty();
                const SyncEntityDesc &desc = *SyncEntityDesc::byType(type);
                retitleInOneWrite(desc.table, QString::fromLatin1(desc.idField), id, edited, &busy);
            });
            while (busy) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (!started) {
                break;
            }
            const QString title = isTask ? todo(id)->title : category(id)->title;
            EXPECT_EQ(title, edited) << "the edit was overwritten";
            if (!dialogs.isEmpty()) {
                EXPECT_EQ(dialogs.first().subContent.contains(restoredSentence),
                    placeHere(isTask, id) == root.toStdString())
                    << dialogs.first().subContent.toStdString() << ", here " << placeHere(isTask, id);
            }

            for (int i = 0; i < 4 && (isTask ? todo(id)->syncState : category(id)->syncState) != 100; ++i) {
                push();
            }
            EXPECT_EQ(placeHere(isTask, id), root.toStdString());
            EXPECT_EQ(placeThere(isTask, id), root.toStdString());
            EXPECT_EQ(isTask ? todo(id)->syncState : category(id)->syncState, 100);
            EXPECT_EQ(isTask
                    ? serverRow(type, QStringLiteral("todoIndexId"), id).value(QStringLiteral("title"))
                    : serverRow(type, QStringLiteral("categoryIndexId"), id).value(QStringLiteral("title")),
                edited);
            if (toldBeforeTheEdit) {
                break;
            }
        }
    }
}

// A move the server refuses (a task into another list, 40112; a list under another, 40205) after
// the user deleted the list it was moved out of: the server's copy names a list that is gone here,
// so the record is not put back under it but goes where a record filed under a gone list goes, as
// an edit of its own that goes up. The notice says where, once; a run later device and server
// agree. In the user's own tree the inbox (a list: the top level), in a shared tree the shared list
// above.
TEST_F(SyncUploadServerTest, ARefusedMoveOffADeletedListGoesWhereItCanLive)
{
    const qint64 owner = uniqueUserId();
    const QString root = uid("movesRoot");
    shareCategory(root, owner, { { QString::number(userId), "editor" } });
    storeAs(owner, { { QStringLiteral("category"), root, { { "title", "共享" } } } });
    drive(SyncV2All::pull());
    ASSERT_TRUE(category(root));
    struct Case
    {
        bool isTask;
        bool shared;
        const char *notice;
    };
    const Case cases[] = {
        { true, false, "原清单已删除，已移到收集箱，其它修改会继续同步。" },
        { true, true, "原清单已删除，已移到「共享」，其它修改会继续同步。" },
        { false, false, "原上级清单已删除，已移到顶层，其它修改会继续同步。" },
        { false, true, "原上级清单已删除，已移到「共享」下，其它修改会继续同步。" },
    };
    for (const Case &c : cases) {
        const QString id = uid(c.isTask ? "movedTask" : "movedList") + (c.shared ? QStringLiteral("-shared") : QString());
        SCOPED_TRACE(id.toStdString());
        const QString type = c.isTask ? QStringLiteral("todo") : QStringLiteral("category");
        const QString from = id + QStringLiteral("-from");
        const QString to = id + QStringLiteral("-to");
        const QString parent = c.shared ? root : QString();
        newCategory(from, parent);
        newCategory(to, parent);
        if (c.isTask) {
            newTodo(id, 0);
            editHere(id, [&from](Todo &t) { t.categoryIndexId = from; });
        } else {
            newCategory(id, from);
        }
        push();
        ASSERT_EQ(placeThere(c.isTask, id), from.toStdString());

        // Offline: the move, then the deletion of the list it left.
        if (c.isTask) {
            drive(CoreDataService::instance().changeCategory(*todo(id), to));
        } else {
            drive(CategoryService::instance().changeParent(
                TreeNode { .id = id, .data = CategoryWithSub { .category = *category(id) } }, TreeNode { .id = to }));
        }
        ASSERT_EQ(placeHere(c.isTask, id), to.toStdString());
        script(queue(type, id), c.isTask ? 40112 : 40205);
        drive(CategoryService::instance().deleteWithSubAndTodo(CategoryWithSub { .category = *category(from) }));
        dialogs.clear();
        push();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs.first().subContent, QString::fromUtf8(c.notice));
        push();
        push();

        EXPECT_EQ(dialogs.size(), 1) << "asked again";
        EXPECT_EQ(placeHere(c.isTask, id), parent.toStdString());
        EXPECT_EQ(placeThere(c.isTask, id), parent.toStdString());
        EXPECT_EQ(c.isTask ? todo(id)->syncState : category(id)->syncState, 100);
    }
    EXPECT_EQ(refusals().size(), std::size(cases)) << "refused beyond the scripted refusals";
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// A refused deletion of a list brings the server's list back here, but only over the list as it was
// read when the refusal is answered: a list that left this device at any moment of that (its shared
// tree lost) is not inserted again.
TEST_F(SyncUploadServerTest, ARefusedDeletionDoesNotBringBackAListThatLeftMeanwhile)
{
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        ASSERT_LT(at, 100);
        const QString id = uid("left") + QString::number(at);
        newCategory(id, {}, QStringLiteral("家庭"));
        push();
        CategoryEntity gone = *category(id);
        gone.syncState = -1;
        gone.version += 1;
        saveCategory(gone);
        script(queue(QStringLiteral("category"), id), 40202, QStringLiteral("error"),
            QStringLiteral("只有创建者可以删除共享清单"));
        dialogs.clear();
        bool busy = false;
        bool started = false;
        bool toldBeforeItLeft = false;
        pushTakingTheAnswerWith([&](int access) {
            if (busy || access != at) {
                return;
            }
            busy = started = true;
            toldBeforeItLeft = !dialogs.isEmpty();
            removeRow(QStringLiteral("Category"), QStringLiteral("categoryIndexId"), id, &busy);
        });
        while (busy) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!started) {
            break;
        }
        EXPECT_FALSE(category(id)) << "the list came back";
        if (toldBeforeItLeft) {
            break;
        }
    }
}

// The mark that the server holds a record without a revision here goes once a writer gives the
// record a revision: the download writing the server's row, or keeping the server's version of a
// conflict.
TEST_F(SyncUploadServerTest, TheServerHeldMarkGoesWithTheRevision)
{
    const auto marks = [this](const QString &id) {
        return drive(drive(DBHelper::getDB())
                         ->rawQuery(QStringLiteral("SELECT 1 FROM SyncV2PendingMutation WHERE userId = ? AND "
                                                   "entityId = ? AND state = 'server_held'"),
                             { userId, id }))
            .rowCount();
    };
    // Applied without a revision, then downloaded after another device's edit.
    const QString downloaded = uid("downloaded");
    newTodo(downloaded, 0);
    script(queue(QStringLiteral("todo"), downloaded), 0, QStringLiteral("applied"), {}, false);
    push();
    ASSERT_EQ(todo(downloaded)->syncState, 100);
    ASSERT_EQ(marks(downloaded), 1);
    uploaded(uid("other"));
    drive(SyncV2All::pull(true));
    editElsewhere(downloaded, QStringLiteral("别处改的"));
    drive(SyncV2All::pull());
    ASSERT_EQ(todo(downloaded)->title, QStringLiteral("别处改的"));
    EXPECT_GE(todo(downloaded)->serverRev, 1);
    EXPECT_EQ(marks(downloaded), 0) << "left after the download gave the record a revision";

    // A conflict without the server's copy, its resend answered with the server's version, kept.
    SyncConflictResolution::setPrompter({ [] { return true; },
        [](QList<SyncConflictFieldDiff>, QString, QJsonObject, QJsonObject)
            -> QCoro::Task<std::optional<SyncConflictResolveAction>> {
            co_return SyncConflictResolveAction::keepServer;
        } });
    const QString kept = uid("kept");
    uploaded(kept);
    editHere(kept, [](Todo &t) { t.title = QStringLiteral("这里改的"); });
    script(queue(QStringLiteral("todo"), kept), 0, QStringLiteral("conflict"), {}, false);
    push();
    ASSERT_EQ(marks(kept), 1);
    push();
    drive(SyncConflictResolution::maybeResolveOneConflictAfterSync(userId));
    EXPECT_EQ(todo(kept)->syncState, 100);
    EXPECT_GE(todo(kept)->serverRev, 1);
    EXPECT_EQ(marks(kept), 0) << "left after keeping the server's version";
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
    SyncConflictResolution::resetForTests();
}

// A change given up is passed over, and an intent queued beside it without an edit is dropped with
// it; an assignment stored at any moment of that run keeps its pending mutation (the only carrier
// of the assignee), so the assignment reaches the server.
TEST_F(SyncUploadServerTest, AnAssignmentStoredWhileAGivenUpChangeIsPassedOverReachesTheServer)
{
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        ASSERT_LT(at, 200);
        const QString id = uid("given-up") + QString::number(at);
        uploaded(id);
        editHere(id, [](Todo &t) { t.title = QStringLiteral("放弃的修改"); });
        script(queue(QStringLiteral("todo"), id), 40000, QStringLiteral("error"), QStringLiteral("不允许"), false);
        answers.push_back(false);
        push();
        ASSERT_EQ(pending(QStringLiteral("todo"), id)->state, QStringLiteral("given_up"));
        queue(QStringLiteral("todo"), id);
        const qint64 assignee = 9100000 + at;
        if (!pushWithStepAt(at, [&](bool *busy) { assignTask(id, assignee, busy); })) {
            break;
        }
        for (int i = 0; i < 3 && todo(id)->syncState != 100; ++i) {
            push();
        }
        EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                      .value(QStringLiteral("assignedToUserId"))
                      .toInteger(),
            assignee);
    }
}

// A change resent without the move the server refused stays in flight while its payload is
// rewritten: an edit's intent merged at any moment of that run waits beside it, so the refused
// move is not sent again and its notice comes once.
TEST_F(SyncUploadServerTest, AnIntentMergedWhileARefusedMoveIsLeftOutDoesNotPutItBack)
{
    const QString root = uid("own-shared");
    const QString other = uid("private");
    shareCategory(root, userId, {});
    newCategory(root, {});
    newCategory(other, {});
    push();
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        ASSERT_LT(at, 200);
        const QString id = uid("moved") + QString::number(at);
        newTodo(id);
        Todo created = *todo(id);
        created.categoryIndexId = root;
        saveTodo(created);
        push();
        ASSERT_EQ(todo(id)->syncState, 100);
        // Out of the shared list: the server refuses it; the first time without its copy, so the
        // place chosen here stays.
        editHere(id, [&other](Todo &t) { t.categoryIndexId = other; });
        const Todo moved = *todo(id);
        script(queue(QStringLiteral("todo"), id), 40112, QStringLiteral("error"), {}, false);
        dialogs.clear();
        // What an intent of an edit merges: the task as it is here, with the refused place.
        if (!pushWithStepAt(at, [&](bool *busy) { mergeIntent(moved, deviceId, userId, busy); })) {
            break;
        }
        push();
        push();
        EXPECT_EQ(dialogs.size(), 1);
        EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                      .value(QStringLiteral("categoryIndexId"))
                      .toString(),
            root);
    }
}

// A refused move or assignment is not refused again: the other changes reach the server, and
// a withdrawn assignment takes the server's (none).
TEST_F(SyncUploadServerTest, RefusedPartsAreLeftOutOfTheResend)
{
    uploaded(uid("move"));
    script(queue(QStringLiteral("todo"), uid("move")), 40116);
    editHere(uid("move"), [](Todo &d) {
        d.title = QStringLiteral("改名");
        d.assignedToUserId = 42;
    });
    answers.push_back(true);
    push();
    EXPECT_EQ(todo(uid("move"))->assignedToUserId, 0);
    push();
    EXPECT_EQ(todo(uid("move"))->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), uid("move"))
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("改名"));
    EXPECT_EQ(dialogs.size(), 1);
}

// Category and tag results: refusals settle or restore, deletions are confirmed per type, and a
// deletion the server never saw is settled here without being sent.
TEST_F(SyncUploadServerTest, CategoryAndTagResults)
{
    newCategory(uid("root"), {});
    newCategory(uid("moved"), {});
    newCategory(uid("refused"), {});
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = uid("tag"), .title = QStringLiteral("标签"), .syncState = 0, .userId = userId },
        false));
    push();
    ASSERT_EQ(category(uid("moved"))->syncState, 100);

    CategoryEntity moved = *category(uid("moved"));
    moved.parentIndexId = uid("root");
    moved.syncState = 1;
    moved.version += 1;
    saveCategory(moved);
    script(queue(QStringLiteral("category"), uid("moved")), 40205);
    CategoryEntity refused = *category(uid("refused"));
    refused.syncState = 1;
    refused.version += 1;
    saveCategory(refused);
    script(queue(QStringLiteral("category"), uid("refused")), 40202, QStringLiteral("error"),
        QStringLiteral("不能移动"));
    newCategory(uid("never-seen"), {});
    CategoryEntity neverSeen = *category(uid("never-seen"));
    neverSeen.syncState = -1;
    saveCategory(neverSeen);
    queue(QStringLiteral("category"), uid("never-seen"));
    Tag tag = *drive(TagDao::instance().getTagWithTagIndexId(uid("tag")));
    tag.syncState = -1;
    drive(TagDao::instance().update(tag, false));
    push();

    // The move is undone to the server's place and the rest of the change goes again.
    EXPECT_EQ(category(uid("moved"))->parentIndexId, QString());
    EXPECT_EQ(pending(QStringLiteral("category"), uid("moved"))->state, QStringLiteral("inflight"));
    EXPECT_EQ(pushRequests, 1);
    // A refusal for good stays unsent here: not sent again, its dialog not shown again.
    EXPECT_EQ(category(uid("refused"))->syncState, 1);
    EXPECT_EQ(pending(QStringLiteral("category"), uid("refused"))->state, QStringLiteral("refused"));
    EXPECT_EQ(category(uid("never-seen"))->syncState, -2);
    EXPECT_FALSE(pending(QStringLiteral("category"), uid("never-seen")));
    EXPECT_TRUE(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), uid("never-seen"))
                    .isEmpty());
    EXPECT_FALSE(drive(TagDao::instance().getTagWithTagIndexId(uid("tag"))));
    QHash<QString, QString> contentByTitle;
    for (const SyncDialogRequest &d : dialogs) {
        contentByTitle.insert(d.title, d.content);
    }
    EXPECT_EQ(
        contentByTitle.value(QStringLiteral("分类移动无法同步")), QStringLiteral("不支持跨清单移动分类。"));
    EXPECT_EQ(contentByTitle.value(QStringLiteral("分类同步异常")),
        QStringLiteral("「%1」同步失败：不能移动").arg(uid("refused")));

    push();
    EXPECT_EQ(category(uid("moved"))->syncState, 100);
    EXPECT_EQ(dialogs.size(), 2);
}

// A refusal is applied to the record only as it was sent: an edit made here while the request was
// out (a new title after a change refused for good, a new place after a refused move, a new
// assignee after a refused assignment, a deletion after a change refused where it is) is neither
// marked as on the server nor undone, and goes up with the next run.
TEST_F(SyncUploadServerTest, AnEditMadeWhileARefusedChangeWasOutIsStillSent)
{
    // An uploaded category's new title, refused where it is, with the run held at its request.
    const auto refusedChangeOut = [this](const QString &id) {
        newCategory(id, {});
        push();
        CategoryEntity c = *category(id);
        c.title = QStringLiteral("被拒的修改");
        c.syncState = 1;
        c.syncTime += 1;
        c.version += 1;
        saveCategory(c);
        script(queue(QStringLiteral("category"), id), 40202);
        fault(kMutate, QStringLiteral("hold"), 1);
        QCoro::Task<void> run = SyncV2All::push();
        held(kMutate, 1);
        return run;
    };
    const QString id = uid("edited-meanwhile");
    QCoro::Task<void> run = refusedChangeOut(id);
    CategoryEntity c = *category(id);
    c.title = QStringLiteral("其间的修改");
    c.syncTime += 1;
    c.version += 1;
    saveCategory(c);
    queue(QStringLiteral("category"), id);
    release(kMutate);
    drive(std::move(run));
    EXPECT_EQ(category(id)->syncState, 1);
    push();
    EXPECT_EQ(category(id)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), id)
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("其间的修改"));

    const QString task = uid("moved-meanwhile");
    newCategory(uid("first-place"), {});
    newCategory(uid("second-place"), {});
    uploaded(task);
    editWithIntent(task, [this](Todo &t) { t.categoryIndexId = uid("first-place"); });
    script(pending(QStringLiteral("todo"), task)->mutationId, 40112);
    fault(kMutate, QStringLiteral("hold"), 1);
    run = SyncV2All::push();
    held(kMutate, 1);
    editWithIntent(task, [this](Todo &t) { t.categoryIndexId = uid("second-place"); });
    release(kMutate);
    drive(std::move(run));
    EXPECT_EQ(todo(task)->categoryIndexId, uid("second-place"));
    push();
    push();
    EXPECT_EQ(todo(task)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), task)
                  .value(QStringLiteral("categoryIndexId"))
                  .toString(),
        uid("second-place"));

    // An assignee chosen while a refused assignment was out is not withdrawn with it. (The same
    // person chosen again still holds the refused assignment: ARefusedAssignmentTheTaskStillHolds…)
    for (const qint64 again : { userId }) {
        const QString assigned = uid("assigned-meanwhile");
        uploaded(assigned);
        const auto assign = [this, &assigned](qint64 who) {
            editHere(assigned, [who](Todo &t) { t.assignedToUserId = who; });
            return drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"),
                todo(assigned)->serverRev, deviceId, assigned, QStringLiteral("todo"),
                QJsonObject { { "assignedToUserId", who } }, userId));
        };
        script(assign(42), 40116);
        fault(kMutate, QStringLiteral("hold"), 1);
        run = SyncV2All::push();
        held(kMutate, 1);
        assign(again);
        release(kMutate);
        drive(std::move(run));
        EXPECT_EQ(todo(assigned)->assignedToUserId, again);
        push();
        push();
        EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), assigned)
                      .value(QStringLiteral("assignedToUserId"))
                      .toInteger(),
            again);
    }

    // A category deleted here while a change of it was out, refused where it is: the refusal is
    // no refused deletion, so the category does not come back and its deletion goes up.
    const QString doomed = uid("deleted-meanwhile");
    run = refusedChangeOut(doomed);
    c = *category(doomed);
    c.syncState = -1;
    c.syncTime += 1;
    c.deleteTime = c.syncTime;
    c.version += 1;
    saveCategory(c);
    queue(QStringLiteral("category"), doomed);
    release(kMutate);
    drive(std::move(run));
    push();
    const std::optional<CategoryEntity> left = category(doomed);
    EXPECT_TRUE(!left || left->syncState == -2) << "state here " << (left ? left->syncState : 0);
    EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), doomed)
                  .value(QStringLiteral("syncState"))
                  .toInt(),
        -1);
}

// A deletion the server refuses (a shared root only its creator may delete) brings the server's
// category back here, where a tombstone would hide for good a category that lives on.
TEST_F(SyncUploadServerTest, RefusedCategoryDeletionBringsTheCategoryBack)
{
    const QString id = uid("kept");
    newCategory(id, {}, QStringLiteral("家庭"));
    push();
    ASSERT_EQ(category(id)->syncState, 100);
    CategoryEntity gone = *category(id);
    gone.syncState = -1;
    gone.version += 1;
    saveCategory(gone);
    script(queue(QStringLiteral("category"), id), 40202, QStringLiteral("error"),
        QStringLiteral("只有创建者可以删除共享清单"));
    push();

    ASSERT_TRUE(category(id));
    EXPECT_EQ(category(id)->syncState, 100);
    EXPECT_EQ(category(id)->title, QStringLiteral("家庭"));
    EXPECT_FALSE(pending(QStringLiteral("category"), id));
    EXPECT_FALSE(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), id).isEmpty());
}

// A category deletion whose upload run fails at any one of its database accesses, then runs
// again, ends deleted on both sides: an answer repeated for a deletion already settled here
// never brings the category back.
TEST_F(SyncUploadServerTest, DeletionSurvivesAFailureAtEveryAccess)
{
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        ASSERT_LT(failAt, 200);
        const QString id = uid("gone") + QString::number(failAt);
        drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = id,
                                                 .title = id,
                                                 .syncState = 0,
                                                 .syncTime = 1,
                                                 .version = 1,
                                                 .userId = userId,
                                                 .ownerId = userId },
            false));
        queue(QStringLiteral("category"), id);
        push();
        CategoryEntity gone = *category(id);
        gone.syncState = -1;
        gone.deleteTime = 5;
        gone.syncTime = 5;
        gone.version += 1;
        saveCategory(gone);
        drive(SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(QStringLiteral("delete"),
            gone.serverRev, deviceId, id, QStringLiteral("category"), QJsonObject {}, userId));

        int accesses = 0;
        bool fired = false;
        Database::setAccessHookForTests([&] {
            if (++accesses == failAt) {
                fired = true;
                throw DbError(10, QStringLiteral("injected failure"));
            }
        });
        try {
            push();
        } catch (const std::exception &) {
        }
        Database::setAccessHookForTests({});
        for (int i = 0; i < 3; ++i) {
            push();
        }
        const std::optional<CategoryEntity> after = category(id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->syncState, -2);
        EXPECT_FALSE(pending(QStringLiteral("category"), id));
        EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), id)
                      .value(QStringLiteral("syncState"))
                      .toInt(),
            -1);
        if (!fired) {
            break;
        }
    }
}

// A reply that never came, a failed request or a reply that cannot be read: the mutation is sent
// again exactly as it was, an edit made meanwhile follows on the revision the server answers,
// nothing conflicts, and the failure is told once with the upload's promise that the change is
// kept and retried (after the client's own toast of a reply it could not read).
TEST_F(SyncUploadServerTest, LostRepliesAreResentUnchanged)
{
    const QString kept = QStringLiteral("，本地修改已保留，下次同步会自动重试");
    const QString unreadable = QStringLiteral("服务器返回的数据无法读取");
    // Two failed deliveries of a lost reply: the network layer may itself resend a request whose
    // connection was dropped.
    const QList<std::tuple<QString, QJsonObject, QList<std::pair<ToastType, QString>>>> rows {
        { QStringLiteral("drop"), { { "count", 2 } }, { { ToastType::warning, QString() } } },
        { QStringLiteral("status"), { { "count", 2 } }, { { ToastType::warning, QString() } } },
        { QStringLiteral("malformed"), { { "count", 1 }, { "shape", "items" } },
            { { ToastType::error, unreadable },
                { ToastType::warning, QStringLiteral("待办同步失败（") + unreadable + QStringLiteral("）") + kept } } },
    };
    for (const auto &[mode, fault, told] : rows) {
        SCOPED_TRACE(mode.toStdString());
        const QString id = uid("lost") + mode;
        newTodo(id);
        const int before = arrivals(kMutate);
        syncFault(mode, fault);
        while (arrivals(kMutate) < before + fault.value(QStringLiteral("count")).toInt()) {
            push();
        }
        const std::optional<SyncV2PendingMutation> sent = pending(QStringLiteral("todo"), id);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->state, QStringLiteral("inflight"));

        editWithIntent(id, [](Todo &d) { d.title = QStringLiteral("新标题"); });
        const ResultSet stillSent = drive(drive(DBHelper::getDB())->rawQuery(
            QStringLiteral("SELECT payloadJson FROM SyncV2PendingMutation WHERE mutationId = ?"),
            { sent->mutationId }));
        ASSERT_FALSE(stillSent.isEmpty());
        EXPECT_EQ(stillSent.at(0, 0).text(), sent->payloadJson);

        push();
        EXPECT_EQ(todo(id)->syncState, 100);
        EXPECT_EQ(todo(id)->syncConflictState, 0);
        EXPECT_FALSE(pending(QStringLiteral("todo"), id));
        EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                      .value(QStringLiteral("title")),
            QStringLiteral("新标题"));
        ASSERT_EQ(toasts.size(), told.size())
            << qPrintable(toasts.value(0).second + QStringLiteral(" | ") + toasts.value(1).second);
        for (qsizetype i = 0; i < told.size(); ++i) {
            EXPECT_EQ(toasts.at(i).first, told.at(i).first) << i;
            if (told.at(i).second.isEmpty()) {
                EXPECT_TRUE(toasts.at(i).second.startsWith(QStringLiteral("待办同步失败")))
                    << qPrintable(toasts.at(i).second);
                EXPECT_TRUE(toasts.at(i).second.endsWith(kept)) << qPrintable(toasts.at(i).second);
            } else {
                EXPECT_EQ(toasts.at(i).second, told.at(i).second);
            }
        }
        toasts.clear();
        SyncUploadEngine::resetForTests();
    }
}

// A resend answered as a duplicate of a delivery whose reply was lost asks for a full download:
// another device may have changed the record since, and a download that passed over that
// version while the change here was unsent has moved its cursor beyond it.
TEST_F(SyncUploadServerTest, DuplicateAnswerAsksForAFullDownload)
{
    QList<SyncPullRequest> pulls;
    SyncV2All::setPullRequestObserver([&pulls](SyncPullRequest request) { pulls.append(request); });
    const QString id = uid("duplicate");
    newTodo(id);
    push();
    EXPECT_TRUE(pulls.isEmpty());
    editHere(id, [](Todo &t) { t.title = QStringLiteral("本机"); });
    queue(QStringLiteral("todo"), id);
    syncFault(QStringLiteral("drop"));
    push();
    editElsewhere(id, QStringLiteral("别处"));
    push();
    EXPECT_EQ(todo(id)->syncState, 100);
    ASSERT_EQ(pulls.size(), 1);
    EXPECT_TRUE(pulls.first().force);
    SyncV2All::setPullRequestObserver({});
}

// What is uploaded follows one rule table, and the unsent-changes indicator agrees with it:
// sample tasks and their key-task marks, templates marked 1 and deleted focus records never go,
// and their queued mutations do not keep the indicator on.
TEST_F(SyncUploadServerTest, UploadRuleTable)
{
    Todo sample { .todoIndexId = uid("sample"), .syncState = 1, .userId = userId, .isSample = 1 };
    drive(CoreDataDao::instance().insert(sample, false));
    drive(TrobDao::instance().insert(
        Trob { .trobIndexId = uid("mark"), .todoIndexId = uid("sample"), .syncState = 1, .userId = userId },
        false));
    drive(CoreDataTemplateDao::instance().insert(
        CoreDataTemplate { .templateIndexId = uid("template"), .userId = userId, .syncState = 1 }, false));
    drive(TomatoDao::instance().insertTomato(
        Tomato { .tomatoIndexId = uid("focus"), .syncState = -1, .userId = userId, .serverRev = 4 }));
    const QList<std::pair<QString, QString>> queued { { QStringLiteral("todo"), uid("sample") },
        { QStringLiteral("trob"), uid("mark") }, { QStringLiteral("template"), uid("template") },
        { QStringLiteral("tomato"), uid("focus") } };
    for (const auto &[type, id] : queued) {
        queue(type, id);
    }
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));

    push();
    EXPECT_EQ(arrivals(kMutate), 0);
    EXPECT_FALSE(drive(TomatoDao::instance().getTomatoWithIndexId(uid("focus"))));
    EXPECT_FALSE(pending(QStringLiteral("tomato"), uid("focus")));

    newTodo(uid("real"));
    queue(QStringLiteral("todo"), uid("real"));
    EXPECT_TRUE(drive(UnsentChanges::any(userId)));
    push();
    EXPECT_FALSE(drive(UnsentChanges::any(userId)));
}

// Every queued mutation is sent or dropped with its reason in the log: a row queued for a record
// the upload never sends (a tag in step with the server that tagging a task queued, sample data,
// a record gone since) goes at the next run instead of waiting for ever.
TEST_F(SyncUploadServerTest, QueuedMutationsNeverSentAreDroppedWithTheirReason)
{
    QStringList logged;
    LogUtil::setSink([&logged](LogUtil::Level, const QString &line) { logged.append(line); });
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = uid("tag"), .title = QStringLiteral("工作"), .syncState = 0, .userId = userId },
        false));
    push();
    ASSERT_EQ(drive(TagDao::instance().getTagWithTagIndexId(uid("tag")))->syncState, 100);
    // Tagging a task with a tag that exists asks for an upload of that tag, changed or not.
    SyncV2PendingIntentService intents;
    drive(intents.enqueueUpsert(uid("tag"), QStringLiteral("tag")));
    ASSERT_GE(pending(QStringLiteral("tag"), uid("tag"))->baseRev, 1);
    drive(CoreDataDao::instance().insert(
        Todo { .todoIndexId = uid("sample"), .syncState = 0, .userId = userId, .isSample = 1 }, false));
    const struct
    {
        QString type;
        QString id;
        QString mutationId;
        QString reason;
    } rows[] = {
        { QStringLiteral("tag"), uid("tag"), pending(QStringLiteral("tag"), uid("tag"))->mutationId,
            QStringLiteral("its record is in step with the server") },
        { QStringLiteral("todo"), uid("sample"), queue(QStringLiteral("todo"), uid("sample")),
            QStringLiteral("its record is not one this upload sends (syncState 0)") },
        { QStringLiteral("category"), uid("gone"), queue(QStringLiteral("category"), uid("gone")),
            QStringLiteral("its record is gone") },
    };
    const int sent = arrivals(kMutate);
    push();
    EXPECT_EQ(arrivals(kMutate), sent);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_FALSE(pending(row.type, row.id));
        EXPECT_TRUE(
            logged.contains(QStringLiteral("sync v2 mutate(%1) dropped a queued mutation that is never "
                                           "sent, %2: mutationId=%3")
                                .arg(row.type, row.reason, row.mutationId)))
            << qPrintable(logged.join(QLatin1Char('\n')));
    }
    LogUtil::setSink({});
}

// A mutation sent and not answered whose record has gone from this device since (removed with a
// shared list lost meanwhile) is not sent again and leaves the queue instead of waiting for ever.
TEST_F(SyncUploadServerTest, AnUnansweredMutationWhoseRecordIsGoneLeavesTheQueue)
{
    const QString id = uid("gone-in-flight");
    newTodo(id);
    // Two lost deliveries: the network layer may itself resend a request whose connection dropped.
    const int before = arrivals(kMutate);
    syncFault(QStringLiteral("drop"), { { "count", 2 } });
    while (arrivals(kMutate) < before + 2) {
        push();
    }
    const std::optional<SyncV2PendingMutation> out = pending(QStringLiteral("todo"), id);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->state, QStringLiteral("inflight"));
    drive(drive(DBHelper::getDB())
              ->rawDelete(QStringLiteral("DELETE FROM Todo WHERE todoIndexId = ?"), { id }));
    const int sent = arrivals(kMutate);
    push();
    EXPECT_EQ(arrivals(kMutate), sent);
    EXPECT_FALSE(pending(QStringLiteral("todo"), id));
}

// Changes whose upload failed while the server did not answer go as soon as it answers again (a
// request that succeeds, the live connection back), not with the next edit or a press of sync.
TEST_F(SyncUploadServerTest, ChangesWaitingGoWhenTheServerAnswersAgain)
{
    ScopedFakeClock clock(1700000000000);
    SyncV2All::setPushJob({});
    SocketIOHelper live;
    struct Regain
    {
        const char *situation;
        std::function<void()> regain;
    };
    const QList<Regain> ways {
        { "a request answered", [] { drive(ServerHealthService::probe(CancelToken())); } },
        { "the live connection back",
            [&live] {
                live.init();
                ASSERT_TRUE(processEventsUntil([&live] { return live.isConnected(); }));
            } },
    };
    int n = 0;
    for (const auto &[situation, regain] : ways) {
        SCOPED_TRACE(situation);
        live.dispose();
        const QString id = uid("outage") + QString::number(++n);
        newTodo(id);
        syncFault(QStringLiteral("status"), { { "status", 503 } });
        push();
        ASSERT_EQ(todo(id)->syncState, 1);
        ASSERT_TRUE(DioManager::isServerUnreachable());

        const int asked = pushRequests;
        regain();
        ASSERT_TRUE(processEventsUntil([&] { return pushRequests > asked; }))
            << "no upload was asked for when the server answered again";
        clock->advance(SyncV2All::kDebounceMs);
        EXPECT_TRUE(processEventsUntil([&] { return todo(id)->syncState == 100; }));
        EXPECT_FALSE(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id).isEmpty());
    }
    live.dispose();
}

// A sign-out between a request and its reply: nothing of the reply is written here, and the
// conflict step that ends a complete run is skipped.
TEST_F(SyncUploadServerTest, SignOutDuringTheRequestAppliesNothing)
{
    int conflictSteps = 0;
    SyncConflictStep::install([&conflictSteps](qint64) -> QCoro::Task<void> {
        ++conflictSteps;
        return []() -> QCoro::Task<void> { co_return; }();
    });
    push();
    EXPECT_EQ(conflictSteps, 1);

    newTodo(uid("held"));
    fault(kMutate, QStringLiteral("hold"), 1);
    QCoro::Task<void> run = SyncV2All::push();
    held(kMutate, 1);
    signIn(-1, {});
    SyncEpoch::raise();
    release(kMutate);
    drive(std::move(run));
    EXPECT_EQ(todo(uid("held"))->syncState, 1);
    EXPECT_EQ(todo(uid("held"))->serverRev, 0);
    EXPECT_EQ(conflictSteps, 1);
    SyncConflictStep::install({});
}

// One malformed result is skipped and resent later; the other results and later types still go.
TEST_F(SyncUploadServerTest, MalformedResultDoesNotHoldTheQueue)
{
    // A result of the wrong kinds, and an applied one whose snapshot holds a stamp that is text.
    for (const char *shape : { "fields", "snapshot" }) {
        SCOPED_TRACE(shape);
        const QString a = uid("a") + QLatin1String(shape);
        const QString b = uid("b") + QLatin1String(shape);
        const QString tag = uid("tag") + QLatin1String(shape);
        newTodo(a);
        newTodo(b);
        drive(TagDao::instance().insert(
            Tag { .tagIndexId = tag, .title = QStringLiteral("标签"), .syncState = 0, .userId = userId }, false));
        syncFault(QStringLiteral("malformed"), { { "shape", shape } });
        push();
        const int synced = (todo(a)->syncState == 100) + (todo(b)->syncState == 100);
        EXPECT_EQ(synced, 1);
        EXPECT_EQ(drive(TagDao::instance().getTagWithTagIndexId(tag))->syncState, 100);
        push();
        EXPECT_EQ(todo(a)->syncState, 100);
        EXPECT_EQ(todo(b)->syncState, 100);
    }
}

// An assignment made between any two database steps of an upload run (the task's pending
// mutation merged while the run reads, merges and marks it in flight) reaches the server, and so
// does the title edited before the run.
TEST_F(SyncUploadServerTest, AnAssignmentMergedBetweenAnyTwoStepsOfARunReachesTheServer)
{
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        ASSERT_LT(at, 200);
        const QString id = uid("assign") + QString::number(at);
        newTodo(id);
        push();
        ASSERT_EQ(todo(id)->syncState, 100);
        editWithIntent(id, [](Todo &t) { t.title = QStringLiteral("新标题"); });
        const qint64 assignee = 9000000 + at;
        const bool assigned = pushWithStepAt(at, [&](bool *busy) { assignTask(id, assignee, busy); });
        // The runs the application asks for afterwards.
        for (int i = 0; i < 3 && todo(id)->syncState != 100; ++i) {
            push();
        }
        const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id);
        EXPECT_EQ(there.value(QStringLiteral("title")).toString(), QStringLiteral("新标题"));
        if (assigned) {
            EXPECT_EQ(there.value(QStringLiteral("assignedToUserId")).toInteger(), assignee);
            EXPECT_EQ(todo(id)->syncState, 100);
        }
        if (!assigned) {
            break;
        }
    }
}

// Focus records stored before an account existed here (owner -1) become the user's and are sent
// by the next upload run.
TEST_F(SyncUploadServerTest, FocusRecordsWithoutAnOwnerAreSent)
{
    drive(TomatoDao::instance().insertTomato(
        Tomato { .tomatoIndexId = uid("legacy"), .focusLength = 1500, .syncState = 0, .userId = -1 }));
    push();
    const std::optional<Tomato> after = drive(TomatoDao::instance().getTomatoWithIndexId(uid("legacy")));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->userId, userId);
    EXPECT_EQ(after->syncState, 100);
    EXPECT_FALSE(serverRow(QStringLiteral("tomato"), QStringLiteral("tomatoIndexId"), uid("legacy")).isEmpty());
}

// A deletion answered by a conflict that carries no server version is sent again on the revision
// it was made on, and reaches the server, for the types that settle here a deletion the server
// never saw.
TEST_F(SyncUploadServerTest, ADeletionAnsweredByAConflictWithoutServerCopyStillReachesTheServer)
{
    const QString tagId = uid("gone-tag");
    const QString categoryId = uid("gone-category");
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = tagId, .title = tagId, .syncState = 0, .syncTime = 1, .version = 1, .userId = userId },
        false));
    newCategory(categoryId, {});
    push();
    Tag tag = *drive(TagDao::instance().getTagWithTagIndexId(tagId));
    tag.syncState = -1;
    tag.syncTime += 1;
    tag.version += 1;
    drive(TagDao::instance().update(tag, false));
    CategoryEntity category = *this->category(categoryId);
    category.syncState = -1;
    category.syncTime += 1;
    category.version += 1;
    saveCategory(category);
    script(queue(QStringLiteral("tag"), tagId), 0, QStringLiteral("conflict"), {}, false);
    script(queue(QStringLiteral("category"), categoryId), 0, QStringLiteral("conflict"), {}, false);
    push();
    push();
    EXPECT_EQ(serverRow(QStringLiteral("tag"), QStringLiteral("tagIndexId"), tagId).value(QStringLiteral("syncState")).toInt(), -1);
    EXPECT_EQ(serverRow(QStringLiteral("category"), QStringLiteral("categoryIndexId"), categoryId)
                  .value(QStringLiteral("syncState"))
                  .toInt(),
        -1);
    EXPECT_FALSE(drive(TagDao::instance().getTagWithTagIndexId(tagId)));
    EXPECT_EQ(this->category(categoryId)->syncState, -2);
}

// A deletion refused and given up at the dialog removes the record only as it was sent: a record
// brought back while the dialog was open stays, and goes up with its edit.
TEST_F(SyncUploadServerTest, AGivenUpDeletionKeepsARecordBroughtBackMeanwhile)
{
    const QString id = uid("revived");
    drive(TagDao::instance().insert(
        Tag { .tagIndexId = id, .title = id, .syncState = 0, .syncTime = 1, .version = 1, .userId = userId },
        false));
    push();
    Tag gone = *drive(TagDao::instance().getTagWithTagIndexId(id));
    gone.syncState = -1;
    gone.syncTime += 1;
    gone.version += 1;
    drive(TagDao::instance().update(gone, false));
    script(queue(QStringLiteral("tag"), id), 40300);
    // While the question is open the user brings the tag back.
    SyncUploadUi::setAsker(
        [this, id](SyncDialogRequest request) -> QCoro::Task<std::optional<SyncDialogAnswer>> {
            dialogs.append(request);
            Tag back = *co_await TagDao::instance().getTagWithTagIndexId(id);
            back.syncState = 1;
            back.title = QStringLiteral("回来了");
            back.syncTime += 1;
            back.version += 1;
            co_await TagDao::instance().update(back, false);
            co_return SyncDialogAnswer::Cancelled;
        });
    push();
    ASSERT_EQ(dialogs.size(), 1);
    const std::optional<Tag> kept = drive(TagDao::instance().getTagWithTagIndexId(id));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, QStringLiteral("回来了"));
    push();
    EXPECT_EQ(serverRow(QStringLiteral("tag"), QStringLiteral("tagIndexId"), id).value(QStringLiteral("title")).toString(),
        QStringLiteral("回来了"));
}

// A refusal that needs the user while the window is hidden (in the tray) asks nothing and holds no
// run: it comes back at a later run, and is asked about once the window shows.
TEST_F(SyncUploadServerTest, RefusalsWaitForAWindowThatCanAsk)
{
    bool visible = false;
    SyncUploadUi::setAsker([this](SyncDialogRequest request) { return answer(this, std::move(request)); },
        [&visible] { return visible; });
    const QString id = uid("hidden");
    uploaded(id);
    editHere(id, [](Todo &t) { t.title = QStringLiteral("等一等"); });
    script(queue(QStringLiteral("todo"), id), 40300, QStringLiteral("error"), {}, true);
    answers.push_back(false);
    push();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(todo(id)->syncState, 1);
    EXPECT_EQ(todo(id)->title, QStringLiteral("等一等"));
    EXPECT_EQ(pending(QStringLiteral("todo"), id)->state, QStringLiteral("pending"));

    visible = true;
    script(pending(QStringLiteral("todo"), id)->mutationId, 40300);
    push();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first().title, QStringLiteral("待办同步失败"));
}

// "重试" means the next sync: the sync the user asks for sends the refused change again at once,
// while the automatic runs of the while after (another record's edit, a reconnect) leave it for its
// wait, so a refusal for good is not asked about at every run. An edit of the record ends the wait.
TEST_F(SyncUploadServerTest, ARetriedRefusalGoesWithTheNextSyncTheUserAsksFor)
{
    ScopedFakeClock clock(1700000000000);
    const QString id = uid("retried");
    uploaded(id);
    editHere(id, [](Todo &t) { t.title = QStringLiteral("重试的修改"); });
    script(queue(QStringLiteral("todo"), id), 40300);
    answers = { true };
    push();
    ASSERT_EQ(dialogs.size(), 1);
    ASSERT_EQ(pending(QStringLiteral("todo"), id)->state, QStringLiteral("pending"));

    const int sent = arrivals(kMutate);
    clock->advance(SyncV2All::retryBackOffMs(1) - 1000);
    push();
    EXPECT_EQ(arrivals(kMutate), sent) << "an automatic run within the wait sent the retried change";

    SyncV2All::startUserPushTask();
    push();
    EXPECT_EQ(arrivals(kMutate), sent + 1) << "the sync the user asked for did not send it";
    EXPECT_EQ(todo(id)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("重试的修改"));
    EXPECT_EQ(dialogs.size(), 1);

    const QString edited = uid("retried-edited");
    uploaded(edited);
    editHere(edited, [](Todo &t) { t.title = QStringLiteral("先被拒"); });
    script(queue(QStringLiteral("todo"), edited), 40300);
    answers = { true };
    push();
    editWithIntent(edited, [](Todo &t) { t.title = QStringLiteral("再改一次"); });
    push();
    EXPECT_EQ(todo(edited)->syncState, 100) << "an edit made since the refusal waited";
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), edited)
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("再改一次"));
}

// A change answered in a run goes with the next run, not again in that one: the mutation left in
// flight by a failed request goes first in the sync the user asks for, is refused and retried, and
// the same run (which passes over the wait) does not send it again and ask the same question twice
// in a row. The next sync the user asks for sends it, and asks once more.
TEST_F(SyncUploadServerTest, ARefusalIsAskedAboutOnceARun)
{
    ScopedFakeClock clock(1700000000000);
    const QString id = uid("asked-once");
    uploaded(id);
    editHere(id, [](Todo &t) { t.title = QStringLiteral("先失败再被拒"); });
    const QString mutationId = queue(QStringLiteral("todo"), id);
    syncFault(QStringLiteral("status"), { { "status", 503 } });
    push();
    ASSERT_EQ(pending(QStringLiteral("todo"), id)->state, QStringLiteral("inflight"));

    // Refused for good (until the third sending).
    control(QStringLiteral("/__test/sync/script"),
        { { "mutationId", mutationId }, { "errorCode", 40300 }, { "status", "error" }, { "count", 2 } });
    answers = { true, true };
    const int sent = arrivals(kMutate);
    SyncV2All::startUserPushTask();
    push();
    EXPECT_EQ(dialogs.size(), 1) << "the same refusal was asked about twice in one run";
    EXPECT_EQ(arrivals(kMutate), sent + 1) << "the retried change went again in the run that answered it";
    EXPECT_EQ(pending(QStringLiteral("todo"), id)->state, QStringLiteral("pending"));

    SyncV2All::startUserPushTask();
    push();
    EXPECT_EQ(dialogs.size(), 2) << "the next sync the user asked for did not send the retried change";
    SyncV2All::startUserPushTask();
    push();
    EXPECT_EQ(todo(id)->syncState, 100);
    EXPECT_EQ(serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id)
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("先失败再被拒"));
    EXPECT_EQ(dialogs.size(), 2);
}

// A refusal of a change that an edit made here while it was out has replaced asks and tells
// nothing, whatever the code: the question or notice would be about a change no longer here. The
// edit goes up next as any edit does. But a refused move (across shared trees) that the record
// still makes after the edit is no change undone: the edit's change sends the whole record, the
// move with it, and would be refused in turn a round trip later, the record moved here and not on
// the server meanwhile. It is put back as the answer is taken, and told once; a move replaced by
// one back where the server keeps the record is settled silently.
TEST_F(SyncUploadServerTest, ARefusalOfAReplacedChangeAsksNothingButAMoveStillMadeIsPutBackAtOnce)
{
    struct Row
    {
        const char *situation;
        QString type;
        int code;
    };
    const QList<Row> rows {
        { "an edit refused, a question of 重试 or 放弃", QStringLiteral("todo"), 40300 },
        { "a move across shared lists", QStringLiteral("todo"), 40112 },
        { "an assignment by someone who is not the creator", QStringLiteral("todo"), 40116 },
        { "a list change refused", QStringLiteral("category"), 40202 },
        { "a list move refused", QStringLiteral("category"), 40205 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.situation);
        const bool isCategory = row.type == QStringLiteral("category");
        const QString id = uid("replaced") + QString::number(row.code);
        const auto rename = [&](const QString &to) {
            if (isCategory) {
                CategoryEntity c = *category(id);
                c.title = to;
                c.syncState = 1;
                c.syncTime += 1;
                c.version += 1;
                saveCategory(c);
            } else {
                editHere(id, [&to](Todo &t) { t.title = to; });
            }
        };
        if (isCategory) {
            newCategory(id, {});
            push();
        } else {
            uploaded(id);
        }
        dialogs.clear();
        rename(QStringLiteral("被拒的修改"));
        script(queue(row.type, id), row.code);
        fault(kMutate, QStringLiteral("hold"), 1);
        QCoro::Task<void> run = SyncV2All::push();
        held(kMutate, 1);
        rename(QStringLiteral("后来的修改"));
        queue(row.type, id);
        release(kMutate);
        drive(std::move(run));
        EXPECT_TRUE(dialogs.isEmpty()) << qPrintable(dialogs.isEmpty() ? QString() : dialogs.first().title);

        push();
        EXPECT_EQ(serverRow(row.type,
                      isCategory ? QStringLiteral("categoryIndexId") : QStringLiteral("todoIndexId"), id)
                      .value(QStringLiteral("title"))
                      .toString(),
            QStringLiteral("后来的修改"));
        EXPECT_EQ(isCategory ? category(id)->syncState : todo(id)->syncState, 100);
        EXPECT_TRUE(dialogs.isEmpty());
    }

    const QString root = uid("shared");
    const QString other = uid("private");
    sharedAndPrivateLists(root, other);
    for (const bool isTask : { true, false }) {
        for (const bool stillMoved : { true, false }) {
            const QString type = isTask ? QStringLiteral("todo") : QStringLiteral("category");
            SCOPED_TRACE(type.toStdString()
                + (stillMoved ? " retitled where it was moved" : " retitled and moved back"));
            const QString id = movedAcross(isTask, stillMoved ? "still-moved" : "moved-back", 0, root, other);
            fault(kMutate, QStringLiteral("hold"), 1);
            QCoro::Task<void> run = SyncV2All::push();
            held(kMutate, 1);
            const QString place = stillMoved ? other : root;
            if (isTask) {
                editWithIntent(id, [&place](Todo &t) {
                    t.title = QStringLiteral("后来的修改");
                    t.categoryIndexId = place;
                });
            } else {
                CategoryEntity c = *category(id);
                c.title = QStringLiteral("后来的修改");
                c.parentIndexId = place;
                c.syncTime += 1;
                c.version += 1;
                saveCategory(c);
                queue(type, id);
            }
            release(kMutate);
            drive(std::move(run));
            if (stillMoved) {
                EXPECT_EQ(placeHere(isTask, id), root.toStdString())
                    << "not put back when the refusal was answered";
                ASSERT_EQ(dialogs.size(), 1);
                EXPECT_TRUE(dialogs.first().subContent.contains(
                    isTask ? QStringLiteral("已为你恢复到原清单") : QStringLiteral("已为您恢复到原位置")))
                    << dialogs.first().subContent.toStdString();
            } else {
                EXPECT_TRUE(dialogs.isEmpty());
            }

            for (int i = 0; i < 3 && (isTask ? todo(id)->syncState : category(id)->syncState) != 100; ++i) {
                push();
            }
            EXPECT_EQ(isTask ? todo(id)->syncState : category(id)->syncState, 100);
            EXPECT_EQ(placeHere(isTask, id), root.toStdString());
            EXPECT_EQ(placeThere(isTask, id), root.toStdString());
            EXPECT_EQ(serverRow(type, SyncEntityDesc::byType(type)->clientIdKeys.first(), id)
                          .value(QStringLiteral("title"))
                          .toString(),
                QStringLiteral("后来的修改"));
            EXPECT_EQ(dialogs.size(), stillMoved ? 1 : 0);
            int refused = 0;
            for (const QJsonValue &r : refusals()) {
                refused += r.toObject().value(QStringLiteral("id")).toString() == id;
            }
            EXPECT_EQ(refused, 1) << "the move was sent again after its refusal";
        }
    }

    // A creation refused with the server's copy (the server holds the record) and deleted here while
    // it was out: the deletion is not settled here as one the server never saw; it goes up, meets
    // the server's version and, kept, reaches the server.
    SyncConflictResolution::setPrompter({ [] { return true; },
        [](QList<SyncConflictFieldDiff>, QString, QJsonObject,
            QJsonObject) -> QCoro::Task<std::optional<SyncConflictResolveAction>> {
            co_return SyncConflictResolveAction::keepLocal;
        } });
    const QString tag = uid("held-tag");
    storeAs(userId, { { QStringLiteral("tag"), tag, QJsonObject { { "title", "别处的标签" } } } });
    drive(TagDao::instance().insert(
        Tag {
            .tagIndexId = tag, .title = tag, .syncState = 0, .syncTime = 1, .version = 1, .userId = userId },
        false));
    script(queue(QStringLiteral("tag"), tag), 40300);
    fault(kMutate, QStringLiteral("hold"), 1);
    QCoro::Task<void> run = SyncV2All::push();
    held(kMutate, 1);
    Tag gone = *drive(TagDao::instance().getTagWithTagIndexId(tag));
    gone.syncState = -1;
    gone.syncTime += 1;
    gone.version += 1;
    drive(TagDao::instance().update(gone, false));
    queue(QStringLiteral("tag"), tag);
    release(kMutate);
    drive(std::move(run));
    push();
    drive(SyncConflictResolution::maybeResolveOneConflictAfterSync(userId));
    push();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(serverRow(QStringLiteral("tag"), QStringLiteral("tagIndexId"), tag)
                  .value(QStringLiteral("syncState"))
                  .toInt(),
        -1)
        << "the deletion never reached the server";
    SyncConflictResolution::resetForTests();
}

// A refused assignment (40116) that the task still holds after an edit made while it was out is
// asked about at once: an ordinary edit never sends the assignee, so settled silently as replaced
// the assignment would vanish at the next answer without a word. An assignment made anew (another
// person, or none) has replaced it, silently. "稍后" ends as for any refused assignment: the change
// goes on without the assignee, and the next applied answer writes the server's here. An
// assignment refused for no special reason and replaced by an edit goes up with that edit.
TEST_F(SyncUploadServerTest, ARefusedAssignmentTheTaskStillHoldsIsAskedAbout)
{
    SyncV2IntentEnqueueService::setInstance(&intents);
    const qint64 refusedAssignee = 42;
    const auto assign = [this](qint64 who) {
        return [this, who](const QString &id) {
            drive(CoreDataService::instance().updateTodoAssignedTo(who, *todo(id)));
        };
    };
    const auto describe = [this](const QString &id) {
        Todo t = *todo(id);
        t.content = QStringLiteral("之后的描述");
        drive(CoreDataService::instance().update(t));
    };
    struct Row
    {
        const char *meanwhile;
        int code;
        std::function<void(const QString &)> edit;
        bool asked;
        qint64 endsWith;
    };
    const Row rows[] = {
        { "the description edited", 40116, describe, true, 0 },
        { "the same person chosen again", 40116, assign(refusedAssignee), true, 0 },
        { "another person chosen", 40116, assign(43), false, 43 },
        { "the assignment withdrawn", 40116, assign(0), false, 0 },
        { "the description edited, the assignment refused for no special reason", 40900, describe, false,
            refusedAssignee },
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.meanwhile);
        const QString id = uid("assign-replaced") + QString::number(++n);
        uploaded(id);
        dialogs.clear();
        answers = { false };
        assign(refusedAssignee)(id);
        script(pending(QStringLiteral("todo"), id)->mutationId, row.code);
        fault(kMutate, QStringLiteral("hold"), 1);
        QCoro::Task<void> run = SyncV2All::push();
        held(kMutate, 1);
        row.edit(id);
        release(kMutate);
        drive(std::move(run));
        EXPECT_EQ(dialogs.size(), row.asked ? 1 : 0);
        if (row.asked && !dialogs.isEmpty()) {
            EXPECT_EQ(dialogs.first().title, QStringLiteral("无法指派"));
        }

        syncUntilSent();
        const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), id);
        EXPECT_EQ(there.value(QStringLiteral("assignedToUserId")).toInteger(), row.endsWith);
        EXPECT_EQ(todo(id)->assignedToUserId, row.endsWith);
        EXPECT_EQ(there.value(QStringLiteral("content")).toString(), todo(id)->content);
        EXPECT_EQ(dialogs.size(), row.asked ? 1 : 0);
        expectSettled();
    }
}

// A change made while a refusal's question is open is never lost, whatever the answer: the record
// is checked again as the answer is taken, and a change made meanwhile replaces the refused one
// and goes up, with the assignment the refused mutation carried. After every step a record has at
// most one pending row; no second question comes; nothing of the refused change of a record
// deleted meanwhile goes up (a deleted task's deletion does).
TEST_F(SyncUploadServerTest, AChangeMadeWhileARefusalIsAskedAboutIsNeverLost)
{
    SyncV2IntentEnqueueService::setInstance(&intents);
    enum class Meanwhile { Assign, Edit, DeleteTask, DeleteNewList };
    const std::pair<const char *, Meanwhile> rows[] = {
        { "the task assigned (its retitle refused)", Meanwhile::Assign },
        { "the task's description edited (its assignment refused)", Meanwhile::Edit },
        { "the task deleted (its retitle refused)", Meanwhile::DeleteTask },
        { "a new list deleted with its task (its creation refused)", Meanwhile::DeleteNewList },
    };
    const std::pair<const char *, ScriptedAnswer> answered[] = {
        { "重试", true },
        { "closed", SyncDialogAnswer::Closed },
        { "放弃", false },
    };
    const qint64 assignee = 8600001;
    const QString refusedTitle = QStringLiteral("被拒的标题");
    const QString description = QStringLiteral("问题开着时写的描述");
    int n = 0;
    for (const auto &[meanwhileName, meanwhile] : rows) {
        for (const auto &[answerName, answer] : answered) {
            SCOPED_TRACE(std::string(meanwhileName) + ", " + answerName);
            const QString task = uid("asked") + QString::number(++n);
            const QString list = uid("asked-list") + QString::number(n);
            dialogs.clear();
            if (meanwhile == Meanwhile::DeleteNewList) {
                newCategory(list, {});
                newTodo(task, 0);
                Todo t = *todo(task);
                t.categoryIndexId = list;
                saveTodo(t);
                script(queue(QStringLiteral("category"), list), 40900);
            } else {
                uploaded(task);
                if (meanwhile == Meanwhile::Edit) {
                    drive(CoreDataService::instance().updateTodoAssignedTo(assignee, *todo(task)));
                } else {
                    Todo t = *todo(task);
                    t.title = refusedTitle;
                    drive(CoreDataService::instance().update(t));
                }
                script(pending(QStringLiteral("todo"), task)->mutationId, 40900);
            }
            const Meanwhile kind = meanwhile;
            whileAsked = [&, kind] {
                switch (kind) {
                case Meanwhile::Assign:
                    drive(CoreDataService::instance().updateTodoAssignedTo(assignee, *todo(task)));
                    break;
                case Meanwhile::Edit: {
                    Todo t = *todo(task);
                    t.content = description;
                    drive(CoreDataService::instance().update(t));
                    break;
                }
                case Meanwhile::DeleteTask:
                    drive(CoreDataService::instance().deleteTodo(*todo(task), false, true, true));
                    break;
                case Meanwhile::DeleteNewList:
                    drive(CategoryService::instance().queryAndDeleteWithSubAndTodo(*category(list)));
                    break;
                }
                expectAtMostOnePendingRowEach();
            };
            answers = { answer };
            push();
            ASSERT_EQ(dialogs.size(), 1);
            expectAtMostOnePendingRowEach();
            syncUntilSent();
            EXPECT_EQ(dialogs.size(), 1) << "asked again: " << dialogs.last().title.toStdString();
            expectSettled();

            const QJsonObject there = serverRow(QStringLiteral("todo"), QStringLiteral("todoIndexId"), task);
            switch (kind) {
            case Meanwhile::Assign:
                EXPECT_EQ(there.value(QStringLiteral("assignedToUserId")).toInteger(), assignee);
                EXPECT_EQ(there.value(QStringLiteral("title")).toString(), refusedTitle);
                break;
            case Meanwhile::Edit:
                EXPECT_EQ(there.value(QStringLiteral("assignedToUserId")).toInteger(), assignee);
                EXPECT_EQ(there.value(QStringLiteral("content")).toString(), description);
                break;
            case Meanwhile::DeleteTask:
            case Meanwhile::DeleteNewList: {
                EXPECT_EQ(there.value(QStringLiteral("syncState")).toInt(), -1)
                    << "the task's deletion never went up";
                for (const QJsonObject &applied : appliedTo(task)) {
                    const QJsonObject data
                        = QJsonDocument::fromJson(applied.value(QStringLiteral("data")).toString().toUtf8())
                              .object();
                    EXPECT_FALSE(applied.value(QStringLiteral("action")) == QStringLiteral("upsert")
                        && data.value(QStringLiteral("title")) == refusedTitle)
                        << "the refused retitle of a task deleted meanwhile went up";
                }
                EXPECT_TRUE(appliedTo(list).isEmpty())
                    << "the refused creation of a list deleted meanwhile went up";
                break;
            }
            }
            if (kind == Meanwhile::DeleteNewList) {
                EXPECT_TRUE(!category(list) || category(list)->syncState == -2) << "the list came back";
            }
        }
    }
}

// Parents reach the server before their children, also when the children's mutations wait in
// flight from an earlier run, when a sub-task is older than its parent, or when the upload of a
// task's category failed in this run: a server that refuses children of unknown parents refuses
// nothing.
TEST_F(SyncUploadServerTest, ParentsReachTheServerFirst)
{
    strictParents();
    // Child categories whose mutations are in flight from a run whose reply was lost, queued
    // before their parent's.
    newCategory(uid("child"), {});
    const QString childMutation = queue(QStringLiteral("category"), uid("child"));
    // Queued long before its parent's: resent in the order of queuing, it would go first.
    drive(drive(DBHelper::getDB())
              ->execute(QStringLiteral("UPDATE SyncV2PendingMutation SET createdAt = 1 WHERE mutationId = ?"),
                  { childMutation }));
    newCategory(uid("parent"), {});
    CategoryEntity child = *category(uid("child"));
    child.parentIndexId = uid("parent");
    saveCategory(child);
    syncFault(QStringLiteral("status"), { { "status", 503 } });
    push();
    // The child never goes beside its unsent parent: it waits for the parent's answer.
    ASSERT_EQ(pending(QStringLiteral("category"), uid("parent"))->state, QStringLiteral("inflight"));
    ASSERT_EQ(pending(QStringLiteral("category"), uid("child"))->state, QStringLiteral("pending"));
    // Left in flight all the same (by a run of an earlier version), both are resent parent first.
    drive(drive(DBHelper::getDB())
              ->execute(QStringLiteral("UPDATE SyncV2PendingMutation SET state = 'inflight', payloadJson = ? "
                                       "WHERE mutationId = ?"),
                  { QString::fromUtf8(QJsonDocument(category(uid("child"))->toJson().toJsonObject())
                                          .toJson(QJsonDocument::Compact)),
                      childMutation }));
    push();
    EXPECT_EQ(category(uid("child"))->syncState, 100);
    EXPECT_EQ(category(uid("parent"))->syncState, 100);

    // A sub-task made before its parent; tasks in a category whose upload fails in this run.
    newTodo(uid("sub"));
    newTodo(uid("top"));
    Todo sub = *todo(uid("sub"));
    sub.parentIndexId = uid("top");
    saveTodo(sub);
    newCategory(uid("later"), {});
    newTodo(uid("in-later"));
    Todo inLater = *todo(uid("in-later"));
    inLater.categoryIndexId = uid("later");
    saveTodo(inLater);
    syncFault(QStringLiteral("status"), { { "status", 500 } });
    push();
    EXPECT_EQ(todo(uid("sub"))->syncState, 100);
    EXPECT_EQ(todo(uid("in-later"))->syncState, 1);
    push();
    EXPECT_EQ(todo(uid("in-later"))->syncState, 100);
    EXPECT_TRUE(refusals().isEmpty()) << QJsonDocument(refusals()).toJson().toStdString();
}

// Only results of mutations in the request, naming the record sent, are taken.
TEST_F(SyncUploadServerTest, ForeignResultsAreIgnored)
{
    newTodo(uid("mine"));
    newTodo(uid("other"));
    const QString mutationId = queue(QStringLiteral("todo"), uid("mine"));
    const SyncV2PendingMutation row = *pending(QStringLiteral("todo"), uid("mine"));
    const QJsonObject otherSnapshot { { "todoIndexId", uid("other") } };
    const QList<QJsonObject> results {
        { { "mutation_id", "not-sent" }, { "status", "applied" }, { "applied_rev", 9 },
            { "clientAppliedSnapshot", otherSnapshot } },
        { { "mutation_id", mutationId }, { "status", "applied" }, { "applied_rev", 9 },
            { "clientAppliedSnapshot", otherSnapshot } },
    };
    SyncUploadEngine::Run run { userId, deviceId, SyncRunCapture::capture() };
    drive(SyncUploadEngine::applyResults(
        *SyncEntityDesc::byType(QStringLiteral("todo")), results, { { mutationId, row } }, &run));
    EXPECT_EQ(todo(uid("mine"))->syncState, 1);
    EXPECT_EQ(todo(uid("other"))->syncState, 1);
    EXPECT_TRUE(pending(QStringLiteral("todo"), uid("mine")));
}
} // namespace

// A task deleted with a category that never reached the server (which goes without a trace) is
// not brought back by an edit of a copy read before: it stays deleted, and the server is never
// sent a live task naming a category it never had.
TEST_F(SyncUploadServerTest, AnEditFromBeforeADeletionLeavesTheTaskDeleted)
{
    strictParents();
    newCategory(uid("gone"), {});
    newTodo(uid("in-gone"), 0);
    Todo t = *todo(uid("in-gone"));
    t.categoryIndexId = uid("gone");
    saveTodo(t);
    const Todo before = *todo(uid("in-gone"));
    drive(CategoryService::instance().queryAndDeleteWithSubAndTodo(*category(uid("gone"))));
    ASSERT_FALSE(category(uid("gone")).has_value());
    Todo stale = before;
    stale.title = QStringLiteral("删除前打开的修改");
    drive(CoreDataService::instance().update(stale));
    push();
    EXPECT_TRUE(refusals().isEmpty()) << QJsonDocument(refusals()).toJson().toStdString();
    const Todo after = *todo(uid("in-gone"));
    EXPECT_EQ(after.syncState, -2);
    EXPECT_NE(after.deleteTime, 0);
    EXPECT_EQ(after.title, QStringLiteral("删除前打开的修改"));
}
