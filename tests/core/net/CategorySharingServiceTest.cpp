/*
 * Drives the category sharing calls against scripted server replies and checks what each leaves
 * behind locally. A test queues a reply on the scripted Dio, runs the call to its end with drive,
 * then looks at the request sent, the stored sync cursors and the download asked for. The cursors
 * start at 77, so a reset to 0 and an untouched state can be told apart. Calls that change the
 * user's own access must reset the cursors and ask for a forced download; refused calls must do
 * neither.
 */
#include "NetTestSupport.h"

#include "core/sync/CategorySharingService.h"
#include "core/sync/SyncV2All.h"

#include <QJsonArray>

#include <stdexcept>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The clean-up functions below capture nothing, so they report their steps through this pointer. A
// test has to point it at a list of its own before a quit can run them, and the list must outlive
// that quit.
QStringList *g_steps = nullptr;

using Removed = CategorySharingService::LeaveCleanup::Removed;

// Stands in for the local delete. It reports the category and one child as removed, plus a note
// about kept changes, so the tests can follow both results through the service.
QCoro::Task<Removed> deleteSubtree(QString categoryId, qint64 userId)
{
    g_steps->append(QStringLiteral("delete %1 %2").arg(categoryId).arg(userId));
    co_return Removed { { categoryId, QStringLiteral("child") },
        QStringLiteral("1 条未同步的修改已另存到收集箱") };
}

QCoro::Task<Removed> failingDeleteSubtree(QString, qint64)
{
    throw std::runtime_error("disk full");
    // Not reached, but it makes this function a coroutine. The exception is then held by the task
    // and appears when the task is awaited, instead of escaping from the call itself.
    co_return Removed {};
}

QCoro::Task<void> cleanupOrphans(qint64 userId)
{
    g_steps->append(QStringLiteral("orphans %1").arg(userId));
    // Makes the function a coroutine, which is what produces the task it returns.
    co_return;
}

class CategorySharingServiceTest : public NetTest
{
protected:
    // The cursors are written after the base set-up and the sign-in, so each test begins as user
    // 12 with non-zero cursors. The observer keeps only the latest download request.
    void SetUp() override
    {
        NetTest::SetUp();
        DioManager::setInstance(&dio);
        SyncV2All::setPullRequestObserver([this](SyncPullRequest r) { lastPull = r; });
        signIn(12);
        for (const QString &key : CategorySharingService::v2CursorKeys()) {
            drive(SpUtil::putInt(key, 77));
        }
    }
    // The hooks and the observer are static and may refer to this fixture or to a test's local
    // variables, so they are cleared before those go away.
    void TearDown() override
    {
        CategorySharingService::setLeaveCleanup({});
        SyncV2All::setPullRequestObserver({});
        NetTest::TearDown();
    }
    // Needed after a call that succeeded, because the cursors are then 0 and a later "untouched"
    // check would have nothing to tell apart.
    static void restoreCursors()
    {
        for (const QString &key : CategorySharingService::v2CursorKeys()) {
            drive(SpUtil::putInt(key, 77));
        }
    }
    // The fallback of -1 makes a missing key count as not reset: the service has to leave a stored
    // 0, and removing the key is not enough.
    static bool cursorsAreZero()
    {
        for (const QString &key : CategorySharingService::v2CursorKeys()) {
            if (SpUtil::getInt(key, -1) != 0) {
                return false;
            }
        }
        return true;
    }
    // Not the opposite of cursorsAreZero: if only some of the cursors were reset, both give false.
    static bool cursorsUntouched()
    {
        for (const QString &key : CategorySharingService::v2CursorKeys()) {
            if (SpUtil::getInt(key, -1) != 77) {
                return false;
            }
        }
        return true;
    }
    // The failure of a call that must throw CategorySharingException.
    template <typename T> static CategorySharingException failureOf(QCoro::Task<T> task)
    {
        // Only the expected type is caught; an exception of another type leaves this function and
        // fails the test.
        try {
            drive(std::move(task));
        } catch (const CategorySharingException &e) {
            return e;
        }
        ADD_FAILURE() << "no CategorySharingException";
        // Gives the caller something to compare after the failure has been recorded, so its
        // remaining checks still run.
        return CategorySharingException(QString());
    }

    // The download asked for since the last look, if any.
    std::optional<SyncPullRequest> takePull() { return std::exchange(lastPull, std::nullopt); }

    ScriptedDio dio;
    CategorySharingService service;
    const SyncPullRequest forced { .force = true };
    std::optional<SyncPullRequest> lastPull;
};
} // namespace

// Joining: checks before any request, then the server's answer, the owner check, the cursor reset
// and the forced download.
TEST_F(CategorySharingServiceTest, JoinByCode)
{
    struct Refusal
    {
        const char *what;
        // Runs after the sign-in as user 12, so a case can undo that sign-in or queue the reply it
        // needs.
        std::function<void()> arrange;
        QString code;
        QString message;
        // Empty when the service refuses on its own before asking the server, since no reply code
        // exists then.
        std::optional<int> replyCode;
    };
    const QList<Refusal> refusals {
        { "empty code", [] {}, QString(), QStringLiteral("邀请码不能为空"), std::nullopt },
        { "signed out", [this] { signIn(-1, QString()); }, QStringLiteral("c"), QStringLiteral("请先登录"),
            std::nullopt },
        { "user id 0", [this] { signIn(0); }, QStringLiteral("c"), QStringLiteral("请先登录"), std::nullopt },
        { "server refuses", [this] { dio.replyEnvelope(500, QStringLiteral("邀请码已过期")); },
            QStringLiteral("c"), QStringLiteral("邀请码已过期"), 500 },
        { "server says nothing", [this] { dio.replyEnvelope(500, QString()); }, QStringLiteral("c"),
            QStringLiteral("未知错误"), 500 },
        { "offline",
            [this] {
                // The raw reply carries status 0, yet the caller is expected to see code 404 with
                // the generic message.
                dio.replyRaw({ DioManager::RawReply::Kind::Offline, 0, {}, {} });
            },
            QStringLiteral("c"), QStringLiteral("未知错误"), 404 },
    };
    for (const Refusal &r : refusals) {
        // Signs in again for each case, because an earlier one may have signed out or switched to
        // user 0.
        signIn(12);
        dio.asked.clear();
        r.arrange();
        const CategorySharingException e = failureOf(service.joinByCode(r.code));
        EXPECT_EQ(e.message(), r.message) << r.what;
        EXPECT_EQ(e.code(), r.replyCode) << r.what;
        // No restore is needed between the cases, as a refusal must leave the cursors at 77.
        EXPECT_TRUE(cursorsUntouched()) << r.what;
        EXPECT_FALSE(takePull()) << r.what;
    }
    EXPECT_EQ(CategorySharingException(QStringLiteral("参数错误")).toString(),
        QStringLiteral("CategorySharingException(code=null, message=参数错误)"));

    // Blanks are sent as typed; success resets the cursors and asks for a forced download.
    signIn(12);
    dio.asked.clear();
    dio.replyEnvelope(200, "ok", QJsonObject { { "ownerId", 3 }, { "categoryId", "root-1" } });
    // Only an empty code is refused locally. Two blanks pass that check and reach the server
    // unchanged.
    const std::optional<QJsonObject> joined = drive(service.joinByCode(QStringLiteral("  ")));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->value("categoryId").toString(), QStringLiteral("root-1"));
    ASSERT_EQ(dio.asked.size(), 1);
    EXPECT_EQ(dio.asked.first().method, ApiMethod::POST);
    EXPECT_EQ(dio.asked.first().form.value("code").toString(), QStringLiteral("  "));
    EXPECT_TRUE(cursorsAreZero());
    // Taking the request also clears it, so the next check sees only downloads asked for after
    // this point.
    EXPECT_EQ(takePull(), forced);

    // A reply that names the user as the owner is a refusal, after the server's success: no
    // code, the cursors stay and no download is asked for.
    restoreCursors();
    // The owner id equals the signed-in user 12. The service can know this only from the reply, so
    // the refusal comes after a successful request.
    dio.replyEnvelope(200, "ok", QJsonObject { { "ownerId", 12 }, { "categoryId", "own" } });
    const CategorySharingException own = failureOf(service.joinByCode(QStringLiteral("c")));
    EXPECT_EQ(own.message(), QStringLiteral("不能加入自己创建的分类"));
    EXPECT_EQ(own.code(), std::nullopt);
    EXPECT_TRUE(cursorsUntouched());
    EXPECT_FALSE(takePull());

    // An owner id that is not a number is a broken reply, not a refusal.
    dio.replyEnvelope(200, "ok", QJsonObject { { "ownerId", "3" } });
    EXPECT_THROW(drive(service.joinByCode(QStringLiteral("c"))), std::runtime_error);
}

// Leaving clears the local copy, resets the cursors and downloads; removing another member
// changes nothing locally.
TEST_F(CategorySharingServiceTest, QuitAndRemoveMember)
{
    QStringList steps;
    g_steps = &steps;
    CategorySharingService::setLeaveCleanup({
        .deleteCategorySubtreeAndTodos = &deleteSubtree,
        .ensureNotViewingDeletedSharedCategory
        = [&steps](const QStringList &ids) { steps.append(QStringLiteral("leave view ") + ids.join(',')); },
        .cleanupOrphanTodoTagsAndTrobsAfterSharedLeave = &cleanupOrphans,
    });

    dio.replyEnvelope(200, "ok");
    // The signed-in user is 12, so quitting for 34 means removing somebody else: the request is
    // sent, but the hooks, cursors and download stay out of it.
    EXPECT_TRUE(drive(service.quit(QStringLiteral("root"), 34)));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(cursorsUntouched());
    EXPECT_FALSE(takePull());
    EXPECT_EQ(dio.asked.first().form, (QJsonObject { { "categoryId", "root" }, { "quitUserId", 34 } }));

    dio.replyEnvelope(200, "ok");
    EXPECT_TRUE(drive(service.quit(QStringLiteral("root"), 12)));
    // The order matters: the delete runs first because the ids it returns, root and child, are
    // what the view is told to leave. The orphan clean-up comes last.
    EXPECT_EQ(steps, (QStringList { "delete root 12", "leave view root,child", "orphans 12" }));
    EXPECT_EQ(service.keptOnLastLeave(), QStringLiteral("1 条未同步的修改已另存到收集箱"));
    EXPECT_TRUE(cursorsAreZero());
    EXPECT_EQ(takePull(), forced);

    // The server let the user go: a failing local clean-up is logged, the quit reports success
    // and the cursors go back all the same.
    restoreCursors();
    // Replaces the whole set of hooks, so the recording functions from above no longer run and
    // only the failing delete is installed.
    CategorySharingService::setLeaveCleanup({ .deleteCategorySubtreeAndTodos = &failingDeleteSubtree,
        .ensureNotViewingDeletedSharedCategory = {},
        .cleanupOrphanTodoTagsAndTrobsAfterSharedLeave = {} });
    dio.replyEnvelope(200, "ok");
    EXPECT_TRUE(drive(service.quit(QStringLiteral("root"), 12)));
    EXPECT_TRUE(cursorsAreZero());
    EXPECT_EQ(takePull(), forced);
    // The earlier quit had stored a note, so this also shows that the old note is not carried over
    // to a later leave.
    EXPECT_EQ(service.keptOnLastLeave(), QString()) << "nothing is said to be kept by a failed clean-up";

    // Refusals and bad arguments give false; the latter send nothing.
    dio.asked.clear();
    // One reply is enough for three calls: the empty category id and user id 0 are turned down
    // before a request is made, which the count of 1 below confirms.
    dio.replyEnvelope(403, QStringLiteral("无权限"));
    EXPECT_FALSE(drive(service.quit(QStringLiteral("root"), 12)));
    EXPECT_FALSE(drive(service.quit(QString(), 12)));
    EXPECT_FALSE(drive(service.quit(QStringLiteral("root"), 0)));
    EXPECT_EQ(dio.asked.size(), 1);
}

// Unlike quit, which answers false, a role change that fails throws. Bad arguments throw without a
// code and without a request, a failed request carries its code, and a success resets the cursors
// and asks for a forced download.
TEST_F(CategorySharingServiceTest, UpdateMemberRole)
{
    // The empty role is the bad argument here; the category and the user id are valid.
    const CategorySharingException bad
        = failureOf(service.updateMemberRole(QStringLiteral("root"), QString(), 34));
    EXPECT_EQ(bad.toString(), QStringLiteral("CategorySharingException(code=null, message=参数错误)"));
    EXPECT_TRUE(dio.asked.isEmpty());

    dio.replyRaw({ DioManager::RawReply::Kind::Offline, 0, {}, {} });
    const CategorySharingException offline
        = failureOf(service.updateMemberRole(QStringLiteral("root"), "admin", 34));
    EXPECT_EQ(offline.code(), 404);
    EXPECT_EQ(offline.message(), QStringLiteral("未知错误"));
    EXPECT_TRUE(cursorsUntouched());

    dio.replyEnvelope(200, "ok");
    drive(service.updateMemberRole(QStringLiteral("root"), QStringLiteral("editor"), 34));
    EXPECT_EQ(dio.asked.last().form,
        (QJsonObject { { "categoryId", "root" }, { "targetUserId", 34 }, { "role", "editor" } }));
    EXPECT_TRUE(cursorsAreZero());
    EXPECT_EQ(takePull(), forced);
}

// Invite codes and members: none or empty on any failure, no request when signed out.
TEST_F(CategorySharingServiceTest, InviteCodeAndMembers)
{
    dio.replyEnvelope(200, "ok", QJsonObject { { "code", "ABC123" } });
    EXPECT_EQ(drive(service.getInviteCode(QStringLiteral("root"))), QStringLiteral("ABC123"));
    EXPECT_EQ(dio.asked.last().params, (QJsonObject { { "categoryId", "root" } }));
    // A success without data counts as no code, not as an error.
    dio.replyEnvelope(200, "ok");
    EXPECT_EQ(drive(service.getInviteCode(QStringLiteral("root"))), std::nullopt);
    dio.replyRaw({ DioManager::RawReply::Kind::Offline, 0, {}, {} });
    EXPECT_EQ(drive(service.getInviteCode(QStringLiteral("root"))), std::nullopt);
    // A code of the wrong type is the exception to giving none: it throws, as a broken reply does
    // when joining.
    dio.replyEnvelope(200, "ok", QJsonObject { { "code", 5 } });
    EXPECT_THROW(drive(service.getInviteCode(QStringLiteral("root"))), std::runtime_error);
    // A refusal keeps the server's reason for the user to read.
    dio.replyEnvelope(403, "仅管理员可以邀请成员");
    // Makes the same kind of request as getInviteCode, but returns the server's reason next to the
    // missing code, where getInviteCode would give only an empty result.
    const CategorySharingService::InviteCodeReply refused = drive(service.requestInviteCode(QStringLiteral("root")));
    EXPECT_EQ(refused.code, std::nullopt);
    EXPECT_EQ(refused.refusal, QStringLiteral("仅管理员可以邀请成员"));

    // The second member has no name and no owner flag, and must still be listed; its place in the
    // reply is kept.
    const QJsonArray members { QJsonObject { { "userId", 12 }, { "username", "甲" }, { "isOwner", true } },
        QJsonObject { { "userId", 34 }, { "canWrite", false } } };
    dio.replyEnvelope(200, "ok", members);
    const QList<QJsonObject> got = drive(service.getMembers(QStringLiteral("root")));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(1).value("userId").toInt(), 34);
    dio.replyEnvelope(500, "忙");
    EXPECT_TRUE(drive(service.getMembers(QStringLiteral("root"))).isEmpty());

    signIn(-1, QString());
    // Cleared after signing out, so the final check counts only requests made by the two calls
    // below.
    dio.asked.clear();
    EXPECT_EQ(drive(service.getInviteCode(QStringLiteral("root"))), std::nullopt);
    EXPECT_TRUE(drive(service.getMembers(QStringLiteral("root"))).isEmpty());
    EXPECT_TRUE(dio.asked.isEmpty());
}
