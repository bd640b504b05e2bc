#include "SidePanelTestSupport.h"

#include "core/categories/SharedCategoryMemberRole.h"
#include "core/categories/SharedCategoryUsecase.h"
#include "core/base/Clock.h"
#include "core/db/ChangeHub.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/lists/SharedCategoryManagePage.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBuffer>
#include <QImage>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;
using MemberAction = SharedCategoryManagePage::MemberAction;

namespace {

// The sharing service, answering from fields and counting the member loads.
class FakeUsecase : public SharedCategoryUsecase
{
public:
    QCoro::Task<std::optional<QString>> getInviteCode(QString) override { co_return inviteCode; }
    QCoro::Task<InviteCodeOutcome> inviteCodeOrReason(QString rootId) override
    {
        if (!refusal.isEmpty()) {
            co_return InviteCodeOutcome { std::nullopt, refusal };
        }
        QCoro::Task<InviteCodeOutcome> plain = SharedCategoryUsecase::inviteCodeOrReason(rootId);
        co_return co_await plain;
    }
    QCoro::Task<QList<SharedCategoryMember>> getMembers(QString) override
    {
        ++loads;
        // The reply tells the members as they were when asked.
        QList<SharedCategoryMember> copy = members;
        if (replyDelayMs > 0) {
            co_await ClockDelay { replyDelayMs };
        }
        co_return copy;
    }
    QCoro::Task<QuitCategoryOutcome> quit(qint64 userId, QString) override
    {
        quits.append(userId);
        co_return QuitCategoryOutcome::success(QStringLiteral("移除成功"));
    }
    QCoro::Task<void> updateMemberRole(SharedCategoryMemberRole role, QString, qint64 userId) override
    {
        roleChanges.append({ role, userId });
        co_return;
    }
    QCoro::Task<JoinCategoryOutcome> joinByCode(QString) override
    {
        co_return JoinCategoryOutcome::failure(QString());
    }

    std::optional<QString> inviteCode;
    QString refusal;
    QList<SharedCategoryMember> members;
    QList<qint64> quits;
    QList<std::pair<SharedCategoryMemberRole, qint64>> roleChanges;
    int loads = 0;
    qint64 replyDelayMs = 0;
};

SharedCategoryMember member(qint64 id, const char *name, SharedCategoryMemberRole role)
{
    SharedCategoryMember m;
    m.userId = id;
    m.username = QString::fromUtf8(name);
    m.isOwner = role == SharedCategoryMemberRole::owner;
    m.isAdmin = role == SharedCategoryMemberRole::admin;
    m.canWrite = role != SharedCategoryMemberRole::viewer;
    return m;
}

// Answers every picture request with a small image and records the addresses asked for.
struct PictureFetcher : ImageFetcher
{
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url) override
    {
        fetched << url.toString();
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return bytes;
    }
    QStringList fetched;
};

class SharedCategoryManagePageTest : public ListsFixture
{
protected:
    SharedCategoryManagePage *open(qint64 ownerId)
    {
        auto *page = new SharedCategoryManagePage(QStringLiteral("root"), QStringLiteral("团队"), ownerId, &usecase, window);
        page->setGeometry(0, 0, 700, 700);
        page->show();
        waitForData();
        return page;
    }
    FakeUsecase usecase;
};

} // namespace

// Who the user is comes from the signed-in record: an address naming the owner as the current
// user gives no owner rights. An admin may change and remove editors and viewers only and may
// leave; a member without a name shows its id; only the owner and admins may invite.
TEST_F(SharedCategoryManagePageTest, RightsFollowTheSignedInUser)
{
    signIn(7);
    usecase.members = { member(1, "老板", SharedCategoryMemberRole::owner), member(7, "我", SharedCategoryMemberRole::admin),
        member(8, "", SharedCategoryMemberRole::editor), member(9, "<b>看</b>", SharedCategoryMemberRole::viewer) };
    const RouteDef *route = nav->findByName(QStringLiteral("sharedCategoryManagePage"));
    ASSERT_NE(route, nullptr);
    QWidget *built = route->build(RouteArgs { { { QStringLiteral("rootCategoryId"), QStringLiteral("root") },
                                                  { QStringLiteral("ownerId"), QStringLiteral("1") },
                                                  { QStringLiteral("currentUserId"), QStringLiteral("1") } },
        {} });
    EXPECT_EQ(static_cast<SharedCategoryManagePage *>(built)->currentUserId(), 7);
    delete built;

    SharedCategoryManagePage *page = open(1);
    EXPECT_EQ(usecase.loads, 1);
    EXPECT_EQ(page->currentRole(), SharedCategoryMemberRole::admin);
    const QList<QList<MemberAction>> expected { {}, { MemberAction::quit }, { MemberAction::role, MemberAction::remove },
        { MemberAction::role, MemberAction::remove } };
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(page->actionsFor(page->members().at(i)), expected.at(i)) << i;
    }
    const QAbstractItemModel *model = page->list()->rowsView()->model();
    EXPECT_EQ(model->index(2, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("8"));
    EXPECT_EQ(model->index(3, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("<b>看</b>"));
    EXPECT_FALSE(page->inviteRow()->isHidden());
    EXPECT_EQ(page->headerTitle()->textFormat(), Qt::PlainText);

    // Removing asks first; confirming removes and reloads.
    page->runAction(3, MemberAction::remove);
    EXPECT_EQ(topTitle(), QStringLiteral("提示"));
    closeBy(QStringLiteral("ok"));
    waitForData();
    EXPECT_EQ(usecase.quits, QList<qint64> { 9 });
    EXPECT_EQ(usecase.loads, 2);

    // A viewer sees no invite row and no buttons on others.
    usecase.members[1] = member(7, "我", SharedCategoryMemberRole::viewer);
    page->loadMembers();
    waitForData();
    EXPECT_TRUE(page->inviteRow()->isHidden());
    EXPECT_EQ(page->actionsFor(page->members().at(2)), QList<MemberAction> {});
}

// The role sheet is titled "修改权限" and has no header buttons: one entry per role the user may
// give, the present one checked; choosing an entry closes the sheet, sends the role and reloads.
TEST_F(SharedCategoryManagePageTest, RoleSheetSendsTheChosenRole)
{
    signIn(1);
    usecase.members = { member(1, "老板", SharedCategoryMemberRole::owner), member(8, "小王", SharedCategoryMemberRole::editor) };
    SharedCategoryManagePage *page = open(1);
    page->runAction(1, MemberAction::role);
    ASSERT_NE(top(), nullptr);
    QLabel *title = top()->findChild<QLabel *>(QStringLiteral("sheetTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("修改权限"));
    EXPECT_EQ(top()->findChild<QWidget *>(QStringLiteral("sheetNegative")), nullptr);
    EXPECT_EQ(top()->findChild<QWidget *>(QStringLiteral("sheetPositive")), nullptr);
    const QList<SharedCategoryMemberRole> roles
        = SharedCategoryRoles::assignableRoles(SharedCategoryMemberRole::owner, SharedCategoryMemberRole::editor);
    ASSERT_GE(roles.size(), 2);
    int viewer = -1;
    for (int i = 0; i < roles.size(); ++i) {
        QWidget *row = top()->findChild<QWidget *>(QStringLiteral("sheetItem%1").arg(i));
        ASSERT_NE(row, nullptr) << i;
        const QList<QLabel *> labels = row->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [&](QLabel *l) { return l->text() == SharedCategoryRoles::label(roles.at(i)); }))
            << i;
        const bool checked
            = std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->pixmap().isNull(); });
        EXPECT_EQ(checked, roles.at(i) == SharedCategoryMemberRole::editor) << i;
        if (roles.at(i) == SharedCategoryMemberRole::viewer) {
            viewer = i;
        }
    }
    ASSERT_GE(viewer, 0);
    click(top()->findChild<QWidget *>(QStringLiteral("sheetItem%1").arg(viewer)));
    waitForData();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(usecase.roleChanges,
        (QList<std::pair<SharedCategoryMemberRole, qint64>> { { SharedCategoryMemberRole::viewer, 8 } }));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("权限已更新"));
    EXPECT_EQ(usecase.loads, 2);
}

// Member changes from a download reload the list once, 600 ms after the last; an invite reply
// without a code shows "未知错误" and no sheet, a refused one the server's reason.
TEST_F(SharedCategoryManagePageTest, DebouncedReloadAndInviteWithoutCode)
{
    signIn(7);
    SharedCategoryManagePage *page = open(7);
    ASSERT_EQ(usecase.loads, 1);
    for (int i = 0; i < 3; ++i) {
        ChangeHub::instance().notify(ChangeHub::Table::CategoryMember);
        settle();
        clock->advance(300);
        settle();
    }
    EXPECT_EQ(usecase.loads, 1);
    clock->advance(600);
    waitForData();
    EXPECT_EQ(usecase.loads, 2);

    page->invite();
    waitForData();
    EXPECT_EQ(top(), nullptr);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("未知错误"));

    // A refusal shows the server's reason.
    usecase.refusal = QStringLiteral("仅管理员可以邀请成员");
    page->invite();
    waitForData();
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(toasts.last().second, QStringLiteral("仅管理员可以邀请成员"));
}

// A member change while a load is under way loads again once it is done: the reply under way,
// asked before the change (just after a join), told of no one, and the list kept saying 暂无成员.
TEST_F(SharedCategoryManagePageTest, AChangeDuringALoadLoadsAgain)
{
    signIn(7);
    usecase.replyDelayMs = 1000;
    SharedCategoryManagePage *page = open(7);
    ASSERT_EQ(usecase.loads, 1);
    ASSERT_TRUE(page->isLoading());
    usecase.members = { member(7, "我", SharedCategoryMemberRole::owner), member(8, "新人", SharedCategoryMemberRole::editor) };
    ChangeHub::instance().notify(ChangeHub::Table::CategoryMember);
    settle();
    clock->advance(600);
    waitForData();
    clock->advance(400);
    waitForData();
    clock->advance(1000);
    waitForData();
    EXPECT_EQ(usecase.loads, 2);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->members().size(), 2);
    auto *none = page->findChild<QLabel *>(QStringLiteral("noMembers"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isHidden());
}

// While the members load, a small progress ring turns at the header's end; a tap on the header
// then does nothing (and loads nothing afterwards), while one after the load reloads.
TEST_F(SharedCategoryManagePageTest, HeaderTapDuringALoadDoesNothing)
{
    signIn(7);
    usecase.replyDelayMs = 1000;
    SharedCategoryManagePage *page = open(7);
    ASSERT_TRUE(page->isLoading());
    auto *ring = page->findChild<QWidget *>(QStringLiteral("memberLoading"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    auto *header = page->findChild<QWidget *>(QStringLiteral("memberHeader"));
    ASSERT_NE(header, nullptr);
    click(header);
    settle();
    clock->advance(1000);
    waitForData();
    ASSERT_FALSE(page->isLoading());
    EXPECT_FALSE(ring->isVisible());
    clock->advance(1000);
    waitForData();
    EXPECT_EQ(usecase.loads, 1);

    click(header);
    settle();
    EXPECT_EQ(usecase.loads, 2);
}

// Each button of a member row is a pill with an icon and its label: wide enough for both, painted
// from the icon at its start, and a press on the icon runs it.
TEST_F(SharedCategoryManagePageTest, MemberButtonsHoldAnIconAndALabel)
{
    signIn(1);
    usecase.members = { member(1, "老板", SharedCategoryMemberRole::owner), member(8, "小王", SharedCategoryMemberRole::editor) };
    SharedCategoryManagePage *page = open(1);
    ASSERT_EQ(page->actionsFor(page->members().at(1)), (QList<MemberAction> { MemberAction::role, MemberAction::remove }));
    const QFontMetrics metrics(ToolkitTheme::font(ToolkitTheme::data().labelLarge));
    const QRect role = page->actionRect(1, MemberAction::role);
    const QRect remove = page->actionRect(1, MemberAction::remove);
    for (const auto &[rect, action] : { std::pair { role, MemberAction::role }, std::pair { remove, MemberAction::remove } }) {
        EXPECT_GE(rect.width(), 14 + 4 + metrics.horizontalAdvance(SharedCategoryManagePage::actionLabel(action)) + 16);
    }
    EXPECT_LT(role.right(), remove.left());
    EXPECT_TRUE(page->actionRect(0, MemberAction::role).isNull());

    // The first column of each pill (inside its rounded ends) that differs from the pill's fill
    // is the icon's, a few pixels from the start: a label alone would begin near the middle.
    const QImage painted = page->list()->rowsView()->viewport()->grab().toImage();
    for (const QRect &pill : { role, remove }) {
        const QColor fill = painted.pixelColor(pill.left() + 7, pill.top() + 4);
        int firstInk = -1;
        for (int x = pill.left() + 7; x < pill.right() - 7 && firstInk < 0; ++x) {
            for (int y = pill.top() + 6; y < pill.bottom() - 6; ++y) {
                const QColor c = painted.pixelColor(x, y);
                if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) > 90) {
                    firstInk = x - pill.left();
                    break;
                }
            }
        }
        EXPECT_GE(firstInk, 9);
        EXPECT_LE(firstInk, 14);
    }

    QTest::mouseClick(page->list()->rowsView()->viewport(), Qt::LeftButton, {}, remove.topLeft() + QPoint(14, 14));
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("提示"));
}

// The bar of the signed-in page: on a small window the back arrow at the left and no close
// button; on a wider one no back arrow and the close button at the right end. Either closes the
// page.
TEST_F(SharedCategoryManagePageTest, BackOnSmallWindowsCloseOnWiderOnes)
{
    signIn(1);
    for (const int width : { 600, 1280 }) {
        SCOPED_TRACE(width);
        const bool small = width < 768;
        window->resize(width, 800);
        settle();
        QPointer<SharedCategoryManagePage> page
            = new SharedCategoryManagePage(QStringLiteral("root"), QStringLiteral("团队"), 1, &usecase);
        PageUtil::openPageForResult(window, page, {});
        waitForData();
        ASSERT_TRUE(page);
        auto *back = page->findChild<QToolButton *>(QStringLiteral("pageBack"));
        auto *close = page->findChild<QToolButton *>(QStringLiteral("appBarClose"));
        ASSERT_TRUE(back && close);
        EXPECT_EQ(back->isVisible(), small);
        EXPECT_EQ(close->isVisible(), !small);
        QToolButton *shown = small ? back : close;
        const int x = shown->mapTo(page.data(), shown->rect().center()).x();
        if (small) {
            EXPECT_LT(x, page->width() / 4);
        } else {
            EXPECT_GT(x, page->width() * 3 / 4);
        }
        click(shown);
        EXPECT_TRUE(processEventsUntil([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull() && top() == nullptr;
        }));
    }
}

// Signed out: only the sign-in text, and the sign-in prompt once.
TEST_F(SharedCategoryManagePageTest, SignedOutShowsOnlyTheSignInPrompt)
{
    open(1);
    EXPECT_EQ(usecase.loads, 0);
    EXPECT_EQ(topTitle(), QStringLiteral("需要登录"));
}

// A member's picture is fetched once, through its thumbnail address, and shown in the row; a
// member without an address and one whose address the picture rule refuses keep the person icon
// and cause no request.
TEST_F(SharedCategoryManagePageTest, MemberPicturesOnlyFromAllowedAddresses)
{
    auto fetcher = std::make_shared<PictureFetcher>();
    ImageUtil::setFetcher(fetcher);
    struct Restore
    {
        ~Restore() { ImageUtil::setFetcher(nullptr); }
    } restore;
    signIn(1);
    const auto withAvatar = [](SharedCategoryMember m, const char *avatar) {
        m.avatar = QString::fromUtf8(avatar);
        return m;
    };
    usecase.members = { withAvatar(member(1, "老板", SharedCategoryMemberRole::owner), "https://img.example/a.png"),
        member(2, "无图", SharedCategoryMemberRole::editor),
        withAvatar(member(3, "外链", SharedCategoryMemberRole::viewer), "file:///etc/passwd") };
    SharedCategoryManagePage *page = open(1);
    ASSERT_EQ(page->members().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->avatarOf(0).isNull(); }, 2000));
    EXPECT_TRUE(page->avatarOf(1).isNull());
    EXPECT_TRUE(page->avatarOf(2).isNull());
    EXPECT_EQ(fetcher->fetched, QStringList { QStringLiteral("https://img.example/a.png?imageView2/1/w/512/h/512") });

    page->loadMembers();
    waitForData();
    EXPECT_EQ(fetcher->fetched.size(), 1);
    EXPECT_FALSE(page->avatarOf(0).isNull());
}
