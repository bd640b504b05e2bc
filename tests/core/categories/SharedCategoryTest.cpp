#include "CategoryTestSupport.h"

#include "core/categories/ActiveCategoryMemberCountStream.h"
#include "core/categories/SharedCategoryAddAction.h"
#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/categories/SidebarSharedCategoryGrouping.h"
#include "core/sync/CategorySharingService.h"

#include <QJsonDocument>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The server side of sharing, scripted: member lists per root (a reply that takes 1 s of the
// fake clock), a join reply or error, and a record of every call.
class FakeSharing : public CategorySharingService
{
public:
    QCoro::Task<std::optional<QString>> getInviteCode(QString categoryId) override
    {
        calls.append(QStringLiteral("code ") + categoryId);
        co_return QStringLiteral("K7Q2");
    }
    QCoro::Task<QList<QJsonObject>> getMembers(QString categoryId) override
    {
        calls.append(QStringLiteral("members ") + categoryId);
        co_await ClockDelay { 1000 };
        if (failMembers) {
            throw std::runtime_error("网络错误");
        }
        co_return members.value(categoryId);
    }
    QCoro::Task<std::optional<QJsonObject>> joinByCode(QString code) override
    {
        calls.append(QStringLiteral("join ") + code);
        if (joinError) {
            std::rethrow_exception(joinError);
        }
        co_return joinReply;
    }
    QCoro::Task<bool> quit(QString categoryId, qint64 quitUserId) override
    {
        calls.append(QStringLiteral("quit %1 %2").arg(categoryId).arg(quitUserId));
        if (cleanupFails) {
            throw std::runtime_error("清理失败");
        }
        if (cleanupRemovesCategories) {
            QCoro::Task<int> removing = CategoryDao::instance().deleteAll();
            co_await removing;
            m_keptOnLastLeave = keptByCleanup;
        }
        co_return !refuseQuit;
    }
    QCoro::Task<void> updateMemberRole(QString categoryId, QString role, qint64 targetUserId) override
    {
        calls.append(QStringLiteral("role %1 %2 %3").arg(categoryId, role).arg(targetUserId));
        co_return;
    }

    QHash<QString, QList<QJsonObject>> members;
    bool failMembers = false;
    std::optional<QJsonObject> joinReply;
    std::exception_ptr joinError;
    // What quit does after the request: the server's no, the local clean-up (once one exists)
    // removing the categories, or that clean-up failing after the server's yes.
    bool refuseQuit = false;
    bool cleanupRemovesCategories = false;
    bool cleanupFails = false;
    // What that clean-up kept, as the sharing service words it.
    QString keptByCleanup;
    QStringList calls;
};

class SharedCategoryTest : public CategoryDbTest
{
protected:
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        CategorySharingService::setInstance(&sharing);
    }
    void TearDown() override
    {
        CategorySharingService::setInstance(nullptr);
        CategoryDbTest::TearDown();
    }
    // Runs `task` while moving the fake clock, so scripted server delays pass.
    template <typename T> T run(QCoro::Task<T> task)
    {
        QCoro::Task<test::detail::Outcome<T>> wrapped = test::detail::catching(std::move(task));
        while (!wrapped.isReady()) {
            clock->advance(500);
            QCoreApplication::processEvents();
        }
        test::detail::Outcome<T> outcome = QCoro::waitFor(std::move(wrapped));
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*outcome.value);
        }
    }
    FakeSharing sharing;
    SharedCategoryUsecase &usecase = globalProviderContainer().read(sharedCategoryUsecaseProvider);
};
} // namespace

// Members are read strictly where a wrong kind means a broken reply, leniently for the two
// rights; a member whose reply does not mention writing reads as an editor, a text other than
// true, false, 1 and 0 keeps the default.
TEST_F(SharedCategoryTest, MemberParsingAndRoles)
{
    struct Case
    {
        const char *json;
        qint64 userId;
        const char *name;
        SharedCategoryMemberRole role;
    } cases[] = {
        { R"({"userId":7,"username":"小明","avatar":"https://a/b.png","isOwner":true})", 7, "小明",
            SharedCategoryMemberRole::owner },
        { R"({"userId":8,"isAdmin":1})", 8, "", SharedCategoryMemberRole::admin },
        { R"({"userId":8,"isAdmin":"TRUE","canWrite":false})", 8, "", SharedCategoryMemberRole::admin },
        { R"({"userId":9,"isAdmin":"yes","canWrite":true})", 9, "", SharedCategoryMemberRole::editor },
        { R"({"userId":9,"canWrite":"1"})", 9, "", SharedCategoryMemberRole::editor },
        { R"({"userId":9,"canWrite":"0"})", 9, "", SharedCategoryMemberRole::viewer },
        { R"({"userId":9})", 9, "", SharedCategoryMemberRole::editor },
        { R"({"userId":9,"canWrite":null})", 9, "", SharedCategoryMemberRole::editor },
        { R"({"userId":9,"canWrite":"maybe","isAdmin":"maybe"})", 9, "", SharedCategoryMemberRole::editor },
        { R"({"userId":9,"canWrite":0})", 9, "", SharedCategoryMemberRole::viewer },
        { R"({"username":null,"canWrite":2})", -1, "", SharedCategoryMemberRole::editor },
    };
    for (const Case &c : cases) {
        const SharedCategoryMember m = SharedCategoryMember::fromJson(json(c.json));
        EXPECT_EQ(std::tuple(m.userId, m.username, m.role()),
            std::tuple(c.userId, QString::fromUtf8(c.name), c.role))
            << c.json;
    }
    for (const char *broken :
        { R"({"userId":"7"})", R"({"userId":7.5})", R"({"username":3})", R"({"isOwner":1})" }) {
        EXPECT_THROW(SharedCategoryMember::fromJson(json(broken)), std::runtime_error) << broken;
    }

    using R = SharedCategoryMemberRole;
    EXPECT_EQ(SharedCategoryRoles::label(R::admin), QStringLiteral("管理员"));
    EXPECT_EQ(SharedCategoryRoles::description(R::viewer), QStringLiteral("只能查看共享内容"));
    EXPECT_EQ(SharedCategoryRoles::fromText(QStringLiteral("editor")), R::editor);
    EXPECT_EQ(SharedCategoryRoles::assignableRoles(R::owner, R::admin),
        (QList<R> { R::admin, R::editor, R::viewer }));
    EXPECT_EQ(SharedCategoryRoles::assignableRoles(R::admin, R::viewer), (QList<R> { R::editor, R::viewer }));
    EXPECT_TRUE(SharedCategoryRoles::assignableRoles(R::admin, R::admin).isEmpty());
    EXPECT_TRUE(SharedCategoryRoles::assignableRoles(R::editor, R::viewer).isEmpty());
    EXPECT_TRUE(SharedCategoryRoles::canRemove(R::owner, R::admin));
    EXPECT_FALSE(SharedCategoryRoles::canRemove(R::admin, R::admin));
    EXPECT_FALSE(SharedCategoryRoles::canLeave(R::owner));
    EXPECT_TRUE(SharedCategoryRoles::canLeave(R::viewer));
    EXPECT_TRUE(SharedCategoryRoles::canInvite(R::admin));
    EXPECT_FALSE(SharedCategoryRoles::canInvite(R::editor));
    EXPECT_EQ(
        sharedCategoryAddActionLabel(kSharedCategoryAddActions.front()), QStringLiteral("加入共享分类"));
}

// The use case passes calls through and turns every way joining can fail into a text to show.
TEST_F(SharedCategoryTest, UsecaseCallsAndJoinOutcomes)
{
    sharing.members[QStringLiteral("r")] = { json(R"({"userId":3,"username":"甲"})") };
    EXPECT_EQ(run(usecase.getMembers(QStringLiteral("r"))).first().username, QStringLiteral("甲"));
    sharing.members[QStringLiteral("bad")] = { json(R"({"userId":"3"})") };
    EXPECT_THROW(run(usecase.getMembers(QStringLiteral("bad"))), std::runtime_error);
    EXPECT_EQ(drive(usecase.getInviteCode(QStringLiteral("r"))), QStringLiteral("K7Q2"));
    EXPECT_TRUE(drive(usecase.quit(42, QStringLiteral("r"))).done);
    drive(usecase.updateMemberRole(SharedCategoryMemberRole::viewer, QStringLiteral("r"), 42));
    EXPECT_EQ(sharing.calls.mid(2), (QStringList { "code r", "quit r 42", "role r viewer 42" }));

    struct Case
    {
        std::optional<QJsonObject> reply;
        std::exception_ptr error;
        JoinCategoryOutcome outcome;
    } cases[] = {
        { json(R"({"categoryId":"root1","ownerId":9})"), nullptr,
            JoinCategoryOutcome::success({ QStringLiteral("root1") }) },
        { json(R"({"ownerId":9})"), nullptr, JoinCategoryOutcome::success({ QString() }) },
        { std::nullopt, nullptr, JoinCategoryOutcome::failure(QStringLiteral("未知错误")) },
        { std::nullopt,
            std::make_exception_ptr(CategorySharingException(QStringLiteral("邀请码已失效"), 40001)),
            JoinCategoryOutcome::failure(QStringLiteral("邀请码已失效")) },
        { std::nullopt, std::make_exception_ptr(std::runtime_error("ownerId is not an integer")),
            JoinCategoryOutcome::failure(QStringLiteral("ownerId is not an integer")) },
    };
    for (const Case &c : cases) {
        sharing.joinReply = c.reply;
        sharing.joinError = c.error;
        EXPECT_EQ(drive(usecase.joinByCode(QStringLiteral("K7Q2"))), c.outcome);
    }
    sharing.joinError = nullptr;
    sharing.joinReply = json(R"({"categoryId":"x","ownerId":"9"})");
    EXPECT_FALSE(drive(usecase.joinByCode(QStringLiteral("K7Q2"))).isSuccess());

    // The real service refuses before any request while nobody is signed in.
    CategorySharingService::setInstance(nullptr);
    EXPECT_EQ(drive(usecase.joinByCode(QStringLiteral("K7Q2"))),
        JoinCategoryOutcome::failure(QStringLiteral("请先登录")));
}

// One request per root at a time, shared by every caller; a list stays fresh for 180 s unless
// forced; a failure keeps the previous list; a change of user drops every list.
TEST_F(SharedCategoryTest, MembersCache)
{
    setUser(3);
    globalProviderContainer().read(userInfoProvider).set(UserInfo::load());
    SharedCategoryMembersCacheNotifier &cache
        = globalProviderContainer().read(sharedCategoryMembersCacheProvider);
    sharing.members[QStringLiteral("r")] = { json(R"({"userId":3,"username":"甲","canWrite":true})") };
    const auto fetches = [&] { return sharing.calls.count(QStringLiteral("members r")); };

    run(cache.refresh(QStringLiteral("r")));
    EXPECT_EQ(fetches(), 1);
    const qint64 firstFetch = cache.value().fetchedAtMsByRootId.value(QStringLiteral("r"));
    EXPECT_EQ(
        cache.value().membersByRootId.value(QStringLiteral("r")).first().username, QStringLiteral("甲"));
    run(cache.refresh(QStringLiteral("r")));
    EXPECT_EQ(fetches(), 1);
    run(cache.refresh(QString()));
    EXPECT_EQ(sharing.calls.size(), 1);

    // After 180 s the list is fetched again. Two callers during one request, the second forcing:
    // one request, both return.
    clock->advance(SharedCategoryMembersCacheNotifier::kFreshMs);
    QCoro::Task<void> first = cache.refresh(QStringLiteral("r"), false);
    QCoro::Task<void> second = cache.refresh(QStringLiteral("r"), true);
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(fetches(), 2);
    EXPECT_GT(cache.value().fetchedAtMsByRootId.value(QStringLiteral("r")), firstFetch);

    // A failure reaches the caller and keeps what was there; the next refresh tries again.
    clock->advance(SharedCategoryMembersCacheNotifier::kFreshMs);
    const SharedCategoryMembersCacheState before = cache.value();
    sharing.failMembers = true;
    EXPECT_THROW(run(cache.refresh(QStringLiteral("r"))), std::runtime_error);
    EXPECT_EQ(cache.value(), before);
    sharing.failMembers = false;
    run(cache.refresh(QStringLiteral("r")));
    EXPECT_EQ(fetches(), 4);

    // Signing out drops other people's names and pictures.
    setUser(-1);
    globalProviderContainer().read(userInfoProvider).set(UserInfo::load());
    EXPECT_TRUE(cache.value().membersByRootId.isEmpty());
    EXPECT_TRUE(cache.value().fetchedAtMsByRootId.isEmpty());
}

// Active members are counted per root as the member table changes; the side panel files a root
// as personal, shared by the user, or shared with the user.
TEST_F(SharedCategoryTest, MemberCountsAndSidebarGroups)
{
    putMember(QStringLiteral("mine"), 9, 1, 1);
    putMember(QStringLiteral("mine"), 8, 1, 0);
    putMember(QStringLiteral("left"), 9, 3, 1);
    putMember(QString(), 9, 1, 1);
    ActiveCategoryMemberCountStream &counts
        = globalProviderContainer().read(activeCategoryMemberCountByRootIdProvider);
    ASSERT_TRUE(processEventsUntil([&] { return counts.value().has_value(); }));
    EXPECT_EQ(*counts.value(), (QHash<QString, qint64> { { QStringLiteral("mine"), 2 } }));
    putMember(QStringLiteral("solo"), 9, 1, 1);
    CategoryMemberDao::instance().refreshStream();
    EXPECT_TRUE(processEventsUntil(
        [&] { return counts.value() && counts.value()->contains(QStringLiteral("solo")); }));

    const auto root = [](const char *id, qint64 owner) {
        return TreeNode { .id = QString::fromLatin1(id),
            .data = CategoryWithSub { .category
                = CategoryEntity { .categoryIndexId = QString::fromLatin1(id), .ownerId = owner } } };
    };
    const QList<TreeNode> roots { root("plain", 5), root("mine", 5), root("theirs", 9), root("fresh", -1),
        root("solo", 5), TreeNode {} };
    const auto groups = groupRootCategoryNodesForSidebar(5, *counts.value(), roots);
    const auto ids = [](const QList<TreeNode> &nodes) {
        QStringList out;
        for (const TreeNode &n : nodes) {
            out.append(n.id);
        }
        return out;
    };
    EXPECT_EQ(ids(groups.personalRoots), (QStringList { "plain", "fresh", "" }));
    EXPECT_EQ(ids(groups.mySharedRoots), (QStringList { "mine", "solo" }));
    EXPECT_EQ(ids(groups.sharedToMeRoots), QStringList { "theirs" });
}

// Leaving is worded for what happened on this device: "退出成功" once the category has gone from
// it; while its copy stays (no local clean-up ran) the text says so, and the user's own
// membership is forgotten, so nothing here still counts the user a member with rights the
// server took away. Removing someone else, a refusal and a clean-up failing after the server's
// yes each get their own text.
TEST_F(SharedCategoryTest, LeavingClaimsNoMoreThanHappened)
{
    setUser(42);
    putCategory(CategoryEntity {
        .categoryIndexId = QStringLiteral("r"), .title = QStringLiteral("团队"), .ownerId = 7 });
    putMember(QStringLiteral("r"), 42, 1, 1);
    putMember(QStringLiteral("r"), 7, 1, 1, 1);
    const auto member = [](qint64 userId) {
        return drive(CategoryMemberDao::instance().queryOne(QStringLiteral("r"), userId));
    };

    sharing.refuseQuit = true;
    EXPECT_EQ(drive(usecase.quit(42, QStringLiteral("r"))),
        QuitCategoryOutcome::failure(QStringLiteral("未知错误")));
    EXPECT_TRUE(member(42).has_value());
    sharing.refuseQuit = false;

    EXPECT_EQ(drive(usecase.quit(9, QStringLiteral("r"))),
        QuitCategoryOutcome::success(QStringLiteral("移除成功")));
    EXPECT_TRUE(member(42).has_value());

    EXPECT_EQ(drive(usecase.quit(42, QStringLiteral("r"))),
        QuitCategoryOutcome::success(QStringLiteral("已退出共享分类，本设备上仍保留它的副本")));
    EXPECT_TRUE(storedCategory(QStringLiteral("r")).has_value());
    EXPECT_FALSE(member(42).has_value());
    EXPECT_TRUE(member(7).has_value());
    EXPECT_EQ(drive(CategoryMemberDao::instance().queryActiveMemberCountByRootIdOne(QStringLiteral("r"))), 1);

    putMember(QStringLiteral("r"), 42, 1, 1);
    sharing.cleanupFails = true;
    EXPECT_EQ(drive(usecase.quit(42, QStringLiteral("r"))),
        QuitCategoryOutcome::success(QStringLiteral("已退出共享分类，本设备上仍保留它的副本")));
    EXPECT_FALSE(member(42).has_value());
    sharing.cleanupFails = false;

    sharing.cleanupRemovesCategories = true;
    EXPECT_EQ(drive(usecase.quit(42, QStringLiteral("r"))),
        QuitCategoryOutcome::success(QStringLiteral("退出成功")));
    EXPECT_FALSE(storedCategory(QStringLiteral("r")).has_value());

    // What the clean-up kept as the user's own is told in the words of a removal.
    putCategory(CategoryEntity {
        .categoryIndexId = QStringLiteral("r"), .title = QStringLiteral("团队"), .ownerId = 7 });
    sharing.keptByCleanup
        = QStringLiteral("2 条未同步的修改已另存到收集箱，1 个未同步的清单已另存为顶层清单");
    EXPECT_EQ(drive(usecase.quit(42, QStringLiteral("r"))),
        QuitCategoryOutcome::success(
            QStringLiteral("退出成功；2 条未同步的修改已另存到收集箱，1 个未同步的清单已另存为顶层清单。")));
}
