// Pictures of the members page of a shared list, signed in as its owner with four members: the
// page, its role sheet, the invite code and the removal notice.
#include "ScreenshotRegistry.h"
#include "ScreenshotSeed.h"

#include "core/categories/SharedCategoryUsecase.h"
#include "ui/lists/SharedCategoryManagePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/PageUtil.h"

#include <QCoro/QCoroTask>
#include <QCoroTimer>
#include <QLabel>

namespace tarnwick::shots {

namespace {

// The sharing calls of the list answered as the server would (no server runs here); with
// `answers` false the member list never comes, as from a server that hangs.
class SharedListUsecase : public SharedCategoryUsecase
{
public:
    explicit SharedListUsecase(bool answers = true)
        : m_answers(answers)
    {
    }
    QCoro::Task<std::optional<QString>> getInviteCode(QString) override { co_return QStringLiteral("K7Q2XM"); }
    QCoro::Task<QList<SharedCategoryMember>> getMembers(QString) override
    {
        if (!m_answers) {
            co_await QCoro::sleepFor(std::chrono::hours(24 * 365));
        }
        QList<SharedCategoryMember> members;
        for (const QJsonObject &json : sharedListMembers()) {
            members.append(SharedCategoryMember::fromJson(json));
        }
        co_return members;
    }
    QCoro::Task<QuitCategoryOutcome> quit(qint64, QString) override
    {
        co_return QuitCategoryOutcome::success(QStringLiteral("移除成功"));
    }
    QCoro::Task<void> updateMemberRole(SharedCategoryMemberRole, QString, qint64) override { co_return; }
    QCoro::Task<JoinCategoryOutcome> joinByCode(QString) override
    {
        co_return JoinCategoryOutcome::failure(QStringLiteral("未知错误"));
    }

private:
    bool m_answers;
};

// How the members page is shown: as the application opens it (over the workspace on a wide
// window, a page of its own on a small one), or filling the window whatever its width, as on a
// small window: the sheets are pictured over that too, where the rows under their rounded corners
// lie as on a small window whatever size the picture is taken at.
enum class Layout { opened, filling };

// The members page, signed in as `asUser`.
SharedCategoryManagePage *openMembersPage(
    ShotContext &c, SharedCategoryUsecase &usecase, qint64 asUser, Layout layout = Layout::opened)
{
    QCoro::waitFor(seedSharedList(asUser));
    c.afterwards([] { QCoro::waitFor(forgetSharedList()); });
    auto *page = new SharedCategoryManagePage(kSharedListId, kSharedListTitle, kSharedListOwner, &usecase);
    if (layout == Layout::filling) {
        page->setAutoFillBackground(true);
        c.place(page, c.page()->rect());
    } else {
        PageUtil::openPageForResult(c.page(), page, {});
    }
    return page;
}

// The page with its members in.
SharedCategoryManagePage *membersPage(
    ShotContext &c, qint64 asUser = kSharedListOwner, Layout layout = Layout::opened)
{
    static SharedListUsecase usecase;
    SharedCategoryManagePage *page = openMembersPage(c, usecase, asUser, layout);
    waitFor([page] { return !page->isLoading() && page->members().size() == 4; });
    return page;
}

// While the members load: the progress ring at the header's end.
void membersLoading(ShotContext &c)
{
    static SharedListUsecase hanging(false);
    openMembersPage(c, hanging, kSharedListOwner);
}

QString loadingLacks(QWidget *shown)
{
    auto *page = qobject_cast<SharedCategoryManagePage *>(shown);
    if (!page) {
        page = shown->findChild<SharedCategoryManagePage *>();
    }
    return page && page->isLoading() ? QString() : QStringLiteral("the page is not loading");
}

QString membersLack(QWidget *shown)
{
    auto *page = qobject_cast<SharedCategoryManagePage *>(shown);
    if (!page) {
        page = shown->findChild<SharedCategoryManagePage *>();
    }
    if (!page || page->isLoading() || page->members().size() != 4) {
        return QStringLiteral("the members have not arrived");
    }
    if (page->avatarOf(1).isNull()) {
        return QStringLiteral("the administrator's picture has not arrived");
    }
    return {};
}

// The row of the editor, whom the owner may give another role or remove.
constexpr int kEditorRow = 2;

// The owner's choices for the editor: the role sheet, the removal notice; and the invite code.
std::function<void(ShotContext &)> roleSheet(Layout layout)
{
    return [layout](ShotContext &c) {
        membersPage(c, kSharedListOwner, layout)->runAction(kEditorRow, SharedCategoryManagePage::MemberAction::role);
    };
}

std::function<void(ShotContext &)> removeNotice(Layout layout)
{
    return [layout](ShotContext &c) {
        membersPage(c, kSharedListOwner, layout)
            ->runAction(kEditorRow, SharedCategoryManagePage::MemberAction::remove);
    };
}

std::function<void(ShotContext &)> invite(Layout layout)
{
    return [layout](ShotContext &c) {
        membersPage(c, kSharedListOwner, layout)->invite();
        waitFor([&c] { return c.window->findChild<QLabel *>(QStringLiteral("inviteCode")) != nullptr; });
    };
}

} // namespace

std::vector<Shot> sharedListShots()
{
    const Screen members { [](ShotContext &c) { membersPage(c); }, QStringLiteral("SharedCategoryManagePage"),
        membersLack };
    const Screen asAdmin { [](ShotContext &c) { membersPage(c, kSharedListAdmin); },
        QStringLiteral("SharedCategoryManagePage"), membersLack };
    const Screen loading { membersLoading, QStringLiteral("SharedCategoryManagePage"), loadingLacks };
    const auto sheet = [](std::function<void(ShotContext &)> open) {
        return Screen { std::move(open), QStringLiteral("sheetFrame") };
    };
    const Screen role = sheet(roleSheet(Layout::opened));
    const Screen roleFilling = sheet(roleSheet(Layout::filling));
    const Screen code = sheet(invite(Layout::opened));
    const Screen codeFilling = sheet(invite(Layout::filling));
    const Screen remove { removeNotice(Layout::opened), QStringLiteral("dialogFrame") };
    const Screen removeFilling { removeNotice(Layout::filling), QStringLiteral("dialogFrame") };
    return {
        { QStringLiteral("shared-list-members"), members },
        { QStringLiteral("dark-shared-list-members"), members, kWide, true },
        { QStringLiteral("narrow-shared-list-members"), members, kNarrow },
        { QStringLiteral("smallest-shared-list-members"), members, QSize(800, 600) },
        { QStringLiteral("medium-shared-list-members"), members, QSize(1000, 750) },
        { QStringLiteral("large-shared-list-members"), members, QSize(1920, 1080) },
        { QStringLiteral("dark-narrow-shared-list-members"), members, kNarrow, true },
        { QStringLiteral("shared-list-members-as-admin"), asAdmin },
        { QStringLiteral("dark-narrow-shared-list-members-as-admin"), asAdmin, kNarrow, true },
        { QStringLiteral("shared-list-members-loading"), loading },
        { QStringLiteral("dark-shared-list-members-loading"), loading, kWide, true },
        // The sheets over the page filling a small window first: the screen the real-window
        // checks open once for each name.
        { QStringLiteral("narrow-shared-list-role-sheet"), roleFilling, kNarrow },
        { QStringLiteral("shared-list-role-sheet"), role },
        { QStringLiteral("dark-shared-list-role-sheet"), role, kWide, true },
        { QStringLiteral("narrow-shared-list-invite"), codeFilling, kNarrow },
        { QStringLiteral("dark-narrow-shared-list-invite"), codeFilling, kNarrow, true },
        { QStringLiteral("shared-list-invite"), code },
        { QStringLiteral("narrow-shared-list-remove-notice"), removeFilling, kNarrow },
        { QStringLiteral("shared-list-remove-notice"), remove },
        { QStringLiteral("dark-shared-list-remove-notice"), remove, kWide, true },
    };
}

} // namespace tarnwick::shots
